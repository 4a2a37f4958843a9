#include <gtest/gtest.h>

#include <numeric>

#include "host/status_file.h"
#include "host_bytes/host_bytes.h"
#include "report/sort_keys.h"
#include "run/list_sink.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

using host_bytes::NumberedUsers;
using host_bytes::UserFile;
using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

constexpr const char* kStatus = "C:\\BBS\\STATUS.DAT";
constexpr const char* kUsers = "C:\\BBS\\DATA\\USER.LST";
constexpr const char* kOutput = "C:\\LISTS\\MAIL.TXT";
constexpr const char* kHeader = "C:\\BBS\\HEAD.TXT";
constexpr const char* kFooter = "C:\\BBS\\FOOT.TXT";
constexpr const char* kNoMatch = "No users matched the search criteria!\r\n";
constexpr const char* kWritingLine = "Reading USER.LST and Writing MAIL.TXT ... ";
constexpr const char* kMeasuringLine = "Reading USER.LST ... ";

// Whether the list's directory holds the list and nothing else (no new file left unfinished).
bool OnlyTheListIn(const MemoryFileSystem& files) {
  for (const std::string& name : files.FileNames()) {
    if (name.starts_with("C:\\LISTS\\") && name != "C:\\LISTS\\MAIL.TXT") return false;
  }
  return true;
}

class WriteListTest : public ::testing::Test {
 protected:
  WriteListTest() {
    settings.config.output_path = kOutput;
    settings.today = MakeToday({2026, 11, 1});
    settings.output_order[1] = 1;  // USER_NAME
    settings.output_count = 1;
    files.AddFile(kStatus, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  }

  bool Scan(const StringTree* exchanges = nullptr) {
    return WriteList(settings, exchanges, files, console, plan);
  }

  std::string Output() const { return files.Contents(kOutput); }

  // The block-layout entries of users listed by name.
  static std::string Blocks(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\n\r\n";
    return text;
  }
  static std::string NumberedBlocks(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) text += "User " + std::to_string(n) + "\r\n\r\n";
    return text;
  }
  static std::vector<uint32_t> Steps(uint32_t first, uint32_t last) {
    std::vector<uint32_t> steps(last >= first ? last - first + 1 : 0);
    std::iota(steps.begin(), steps.end(), first);
    return steps;
  }

  Settings settings;
  MemoryFileSystem files;
  RecordingConsole console;
  RenderPlan plan;  // how the entries are rendered
};

TEST_F(WriteListTest, BlockLayoutRun) {
  files.AddFile(kUsers, NumberedUsers(3));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 3));
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  EXPECT_EQ(console.spinner, Steps(1, 3));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);
}

TEST_F(WriteListTest, HostFilesAreOpenedReadOnly) {
  files.AddFile(kUsers, NumberedUsers(3));
  settings.config.single_line = 1;
  ASSERT_TRUE(Scan());
  ASSERT_EQ(files.open_modes.size(), 3u);  // STATUS.DAT, USER.LST, USER.LST again
  for (uint8_t mode : files.open_modes) EXPECT_EQ(mode, 0x40) << int(mode);  // read, deny none
  EXPECT_EQ(files.Contents(kUsers), NumberedUsers(3));
}

TEST_F(WriteListTest, SingleLineRunMeasuresTheSelectedUsersFirst) {
  settings.config.single_line = 2;
  settings.config.search_sl = {10, NumericOperator::kGreaterOrEqual};
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  auto user = [](int16_t n, const char* name, uint8_t level) {
    return UserRecordBytes().Number(n).Name(name).Set(f::SECURITY_LEVEL, level);
  };
  // The longest name belongs to a user that is not selected: it does not widen the column.
  files.AddFile(kUsers, UserFile({user(1, "AL", 10), user(2, "JOHNNY", 20),
                                  user(3, "A VERY LONG NAME", 0), user(4, "BO", 10)}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\nAl      \r\nJohnny  \r\nBo      \r\nEND\r\n");
  EXPECT_EQ(console.transcript, std::string(kMeasuringLine) + "Done!\n" +
                                    "Adding HEAD.TXT to MAIL.TXT ... Done!\n" + kWritingLine +
                                    "Done!\n" + "Adding FOOT.TXT to MAIL.TXT ... Done!\n");
  // Four records in each pass, one line in each copy.
  EXPECT_EQ(console.spinner, (std::vector<uint32_t>{1, 2, 3, 4, 1, 1, 2, 3, 4, 1}));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 2);
}

TEST_F(WriteListTest, WritingPassReadsTheFileAfresh) {
  settings.config.single_line = 1;
  files.AddFile(kUsers, UserFile({UserRecordBytes().Number(1).Name("ANN")}));
  files.on_record_open = [&](const std::string& path, int open_number) {
    if (path == MemoryFileSystem::Normalise(kUsers) && open_number == 2) {
      files.AddFile(kUsers, UserFile({UserRecordBytes().Number(1).Name("ANNABELLE")}));
    }
  };
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "Annabelle\r\n");  // wider than measured: written whole
}

TEST_F(WriteListTest, NobodySelectedGivesTheNoMatchLine) {
  settings.config.single_line = 3;
  settings.config.search_sl = {200, NumericOperator::kEqual};
  files.AddFile(kOutput, std::string(10000, 'x'));
  files.AddFile(kUsers, NumberedUsers(5));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
}

TEST_F(WriteListTest, CsvRunHasNoMeasuringPass) {
  settings.config.output_format = OutputFormat::kCsv;
  settings.config.single_line = 2;
  files.AddFile(kUsers, NumberedUsers(3));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "USER_NAME\r\nUser 1\r\nUser 2\r\nUser 3\r\n");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  EXPECT_EQ(console.spinner, Steps(1, 3));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);

  // Nobody selected: the column names alone, and the console reports the run as always.
  console = RecordingConsole();
  settings.config.search_sl = {200, NumericOperator::kEqual};
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "USER_NAME\r\n");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
}

TEST_F(WriteListTest, BatchEdges) {
  const int counts[] = {0, 1, 50, 51, 52, 102, 103};
  for (int count : counts) {
    SCOPED_TRACE(count);
    console = RecordingConsole();
    files.AddFile(kUsers, NumberedUsers(count));
    ASSERT_TRUE(Scan());
    EXPECT_EQ(Output(), count == 0 ? std::string(kNoMatch) : NumberedBlocks(1, count));
    EXPECT_EQ(console.spinner, Steps(1, count));
  }
}

TEST_F(WriteListTest, EmptyFileAndTrailingPartialRecord) {
  files.AddFile(kUsers, "");
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
  EXPECT_TRUE(console.spinner.empty());

  console = RecordingConsole();
  std::string partial = UserRecordBytes().Number(3).Name("PARTIAL").bytes().substr(0, 584);
  files.AddFile(kUsers, NumberedUsers(2) + partial);
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 2));
  EXPECT_EQ(console.spinner, Steps(1, 2));
}

TEST_F(WriteListTest, InvalidRecordsAreSkippedButCounted) {
  for (int16_t stored : {0, -1, 9}) {
    SCOPED_TRACE(stored);
    console = RecordingConsole();
    std::vector<UserRecordBytes> users;
    for (int16_t n = 1; n <= 8; ++n) {
      users.push_back(
          UserRecordBytes().Number(n == 7 ? stored : n).Name("USER " + std::to_string(n)));
    }
    files.AddFile(kUsers, UserFile(users));
    ASSERT_TRUE(Scan());
    EXPECT_EQ(Output(), NumberedBlocks(1, 6) + NumberedBlocks(8, 8));
    EXPECT_EQ(console.spinner, Steps(1, 8));
  }
}

TEST_F(WriteListTest, InvalidLastRecordOfABatchDoesNotEndAFullScan) {
  // Record 51, the last of the first batch, carries the number -1, the number asked for.
  settings.config.search_user_number = -1;
  std::vector<UserRecordBytes> users;
  for (int16_t n = 1; n <= 60; ++n) {
    users.push_back(UserRecordBytes().Number(n == 51 ? -1 : n).Name("USER " + std::to_string(n)));
  }
  files.AddFile(kUsers, UserFile(users));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 50) + NumberedBlocks(52, 60));
}

TEST_F(WriteListTest, PositionsFrom32768OnAreNeverValid) {
  // 65,538 records: a running number of 16 bits would come back to 1 at the last one.
  std::string file(65538 * host_bytes::kUserRecordLength, '\0');
  auto put = [&](std::size_t position, const UserRecordBytes& record) {
    file.replace(position * host_bytes::kUserRecordLength, host_bytes::kUserRecordLength,
                 record.bytes());
  };
  put(1, UserRecordBytes().Number(1).Name("FIRST"));
  put(32767, UserRecordBytes().Number(32767).Name("HIGHEST"));
  put(32768, UserRecordBytes().Number(-32768).Name("NEGATIVE"));
  put(65537, UserRecordBytes().Number(1).Name("WRAPPED"));
  files.AddFile(kUsers, std::move(file));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), Blocks({"First", "Highest"}));
  ASSERT_EQ(console.spinner.size(), 65537u);
  EXPECT_EQ(console.spinner.back(), 65537u);
}

TEST_F(WriteListTest, SingleUserMode) {
  struct Case {
    int32_t number;
    std::string output;
    std::vector<uint32_t> spinner;
  };
  // Records 1 to 10 after record 0: a record count of 11.
  const Case cases[] = {
      {5, NumberedBlocks(5, 5), {5}},
      {1, NumberedBlocks(1, 1), {1}},
      {10, NumberedBlocks(10, 10), {10}},
      {11, kNoMatch, {}},  // not below the record count: nobody
      {900, kNoMatch, {}},
      {0, NumberedBlocks(1, 10), Steps(1, 10)},
      {-3, NumberedBlocks(1, 10), Steps(1, 10)},
  };
  files.AddFile(kUsers, NumberedUsers(10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    console = RecordingConsole();
    settings.config.search_user_number = c.number;
    ASSERT_TRUE(Scan());
    EXPECT_EQ(Output(), c.output);
    EXPECT_EQ(console.spinner, c.spinner);
    EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  }
}

TEST_F(WriteListTest, SingleUserModeChecksTheUserAndTheCriteria) {
  std::vector<UserRecordBytes> users;
  for (int16_t n = 1; n <= 6; ++n) users.push_back(UserRecordBytes().Number(n).Name("X"));
  users[4] = UserRecordBytes().Number(0).Name("STALE");  // record 5 is not a user
  files.AddFile(kUsers, UserFile(users));
  settings.config.search_user_number = 5;
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);

  users[4] = UserRecordBytes().Number(5).Name("FIVE").Set(f::SECURITY_LEVEL, 9);
  files.AddFile(kUsers, UserFile(users));
  settings.config.single_line = 1;
  console = RecordingConsole();
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "Five \r\n");
  EXPECT_EQ(console.spinner, (std::vector<uint32_t>{5, 5}));

  settings.config.search_sl = {10, NumericOperator::kGreaterOrEqual};
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
}

TEST_F(WriteListTest, PhoneCriteriaUseTheExchangeTree) {
  StringTree exchanges;
  exchanges.InitTree();
  ASSERT_TRUE(exchanges.InsertKey("555-123", "555-123"));
  files.AddFile(kUsers,
                UserFile({UserRecordBytes().Number(1).Name("NEAR").Set(f::PHONE, "555-123-0001"),
                          UserRecordBytes().Number(2).Name("FAR").Set(f::PHONE, "555-777-0002")}));
  settings.config.search_local_phone = PhoneSelector::kPhone;
  ASSERT_TRUE(Scan(&exchanges));
  EXPECT_EQ(Output(), Blocks({"Near"}));
  settings.config.search_local_phone = PhoneSelector::kOff;
  settings.config.search_remote_phone = PhoneSelector::kPhone;
  ASSERT_TRUE(Scan(&exchanges));
  EXPECT_EQ(Output(), Blocks({"Far"}));
}

// Sorted lists: the scan's console line, spinner and widths are those of an unsorted run.
class SortedListTest : public WriteListTest {
 protected:
  SortedListTest() {
    settings.config.output_header_path = kHeader;
    settings.config.output_footer_path = kFooter;
    files.AddFile(kHeader, "TOP\r\n");
    files.AddFile(kFooter, "END\r\n");
    settings.output_order[46] = 2;  // SECURITY_LEVEL
    settings.output_count = 2;
  }
  static UserRecordBytes User(int16_t n, const char* name, uint8_t level) {
    return UserRecordBytes().Number(n).Name(name).Set(f::SECURITY_LEVEL, level);
  }
  void Sort(std::vector<SortKey> keys) { settings.config.sort_by = std::move(keys); }
};

TEST_F(SortedListTest, ConsoleAndWidthsAreThoseOfAnUnsortedRun) {
  // Record 3 is not a user at its position.
  files.AddFile(kUsers, UserFile({User(1, "CAROL", 30), User(2, "AL", 10), User(9, "STALE", 99),
                                  User(4, "BOB", 30), User(5, "DAVE", 10)}));
  for (uint8_t gap : {0, 2}) {
    SCOPED_TRACE(gap);
    settings.config.single_line = gap;
    Sort({});
    console = RecordingConsole();
    ASSERT_TRUE(Scan());
    const std::string unsorted_transcript = console.transcript;
    const std::vector<uint32_t> unsorted_spinner = console.spinner;

    Sort({{46, true}, {1, false}});  // level descending, then name
    console = RecordingConsole();
    ASSERT_TRUE(Scan());
    EXPECT_EQ(console.transcript, unsorted_transcript);
    // A sorted single-line list reads the file once, on its measuring line, and writes the list
    // from what it kept there: its writing line has no spinner of its own.
    std::vector<uint32_t> one_pass = Steps(1, 5);
    one_pass.insert(one_pass.end(), {1, 1});  // the lines of the header and the footer
    EXPECT_EQ(console.spinner, gap == 0 ? unsorted_spinner : one_pass);
    EXPECT_EQ(Output(), gap == 0 ? "TOP\r\nBob\r\n30\r\n\r\nCarol\r\n30\r\n\r\n"
                                   "Al\r\n10\r\n\r\nDave\r\n10\r\n\r\nEND\r\n"
                                 : "TOP\r\nBob    30  \r\nCarol  30  \r\n"
                                   "Al     10  \r\nDave   10  \r\nEND\r\n");
  }
}

TEST_F(SortedListTest, NobodySelectedGivesTheNoMatchLine) {
  settings.config.search_sl = {200, NumericOperator::kEqual};
  Sort({{1, false}});
  files.AddFile(kUsers, NumberedUsers(5));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), std::string("TOP\r\n") + kNoMatch + "END\r\n");
}

// The user file is read once, by the scan: the list is the file as the scan found it, whatever
// the host writes into it while the list is written.
TEST_F(SortedListTest, TheListIsTheFileAsTheScanFoundIt) {
  settings.config.search_sl = {10, NumericOperator::kGreaterOrEqual};
  Sort({{1, true}});  // by name, descending
  const std::string before = UserFile({User(1, "ANN", 10), User(2, "BEN", 10), User(3, "CID", 10),
                                       User(4, "DOT", 10), User(5, "EVE", 10)});
  struct Case {
    const char* what;
    std::string after;
  };
  const Case cases[] = {
      {"record 4 no longer user 4, record 2 now below the level",
       UserFile({User(1, "ANN", 10), User(2, "BEN", 5), User(3, "CID", 10), User(0, "DOT", 10),
                 User(5, "EVE", 10)})},
      {"the file cut short behind record 3",
       UserFile({User(1, "ANN", 10), User(2, "BEN", 10), User(3, "CID", 10)})},
      {"a user renamed", UserFile({User(1, "ANN", 10), User(2, "ZOE", 10), User(3, "CID", 10),
                                   User(4, "DOT", 10), User(5, "EVE", 10)})},
      {"every user gone", NumberedUsers(0)},
  };
  settings.output_order[46] = 0;
  settings.output_count = 1;
  for (const bool single_line : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(single_line);
      settings.config.single_line = single_line ? 1 : 0;
      files.AddFile(kUsers, before);
      std::vector<int64_t> seeks;
      files.on_record_seek = [&](const std::string&, int64_t record) {
        seeks.push_back(record);
        return true;
      };
      // The one read of the scan takes in the whole file; then the host writes it.
      files.after_record_read = [&](const std::string& path, std::size_t) {
        if (path == MemoryFileSystem::Normalise(kUsers)) files.RewriteFile(kUsers, c.after);
      };
      console = RecordingConsole();
      ASSERT_TRUE(Scan());
      EXPECT_EQ(seeks, std::vector<int64_t>{1});
      EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);
      EXPECT_EQ(Output(),
                single_line ? "TOP\r\nEve \r\nDot \r\nCid \r\nBen \r\nAnn \r\nEND\r\n"
                            : "TOP\r\n" + Blocks({"Eve", "Dot", "Cid", "Ben", "Ann"}) + "END\r\n");
      files.record_opens.clear();
    }
  }
}

// Texts that run on beyond the bytes the order keeps are compared whole, from the records the
// scan kept; a read that fails during the scan stops the run before any user is written.
TEST_F(SortedListTest, LongTextTiesAndReadFailures) {
  const std::string head(kSortTextPrefix, 'X');
  files.AddFile(kUsers, UserFile({User(1, "ONE", 0).Set(f::USER_REAL_NAME, head + "B"),
                                  User(2, "TWO", 0).Set(f::USER_REAL_NAME, head + "A")}));
  Sort({{2, false}});
  settings.output_order[46] = 0;
  settings.output_count = 1;
  std::vector<int64_t> seeks;
  files.on_record_seek = [&](const std::string&, int64_t record) {
    seeks.push_back(record);
    return true;
  };
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\n" + Blocks({"Two", "One"}) + "END\r\n");
  EXPECT_EQ(seeks, std::vector<int64_t>{1});

  // A bad spot in the first batch or in a later one, in either layout.
  files.AddFile(kUsers, NumberedUsers(120));
  for (const bool single_line : {false, true}) {
    for (const int64_t bad_record : {1, 51, 52, 120}) {
      SCOPED_TRACE(bad_record);
      SCOPED_TRACE(single_line);
      settings.config.single_line = single_line ? 1 : 0;
      files.FaultsFor(kUsers).bad_byte = bad_record * int64_t{kUserRecordSize} + 7;
      files.AddFile(kOutput, "OLD LIST");
      console = RecordingConsole();
      EXPECT_FALSE(Scan());
      // The measuring line of a single-line list is where its scan reads the file.
      EXPECT_EQ(console.transcript, (single_line ? std::string(kMeasuringLine)
                                                 : "Adding HEAD.TXT to MAIL.TXT ... Done!\n" +
                                                       std::string(kWritingLine)) +
                                        "\a\a\aUnable to read USER.LST!\n"
                                        "  C:\\BBS\\DATA\\USER.LST: Input/output error\n");
      EXPECT_EQ(Output(), "OLD LIST");
      EXPECT_TRUE(OnlyTheListIn(files));
      // The spinner turned for every record examined before the bad batch (after the line of
      // the header, where the list is made first).
      std::vector<uint32_t> spinner = single_line ? std::vector<uint32_t>{} : Steps(1, 1);
      const std::vector<uint32_t> examined =
          Steps(1, static_cast<uint32_t>((bad_record - 1) / 51 * 51));
      spinner.insert(spinner.end(), examined.begin(), examined.end());
      EXPECT_EQ(console.spinner, spinner);
    }
  }
}

// However many users a chunk of entries holds, the list is the same, made from one pass over
// the file in batches of 51 records.
TEST_F(SortedListTest, ListsLongerThanAChunk) {
  settings.output_order[46] = 0;
  settings.output_count = 1;
  files.AddFile(kUsers, NumberedUsers(120));
  std::vector<std::size_t> reads;
  files.after_record_read = [&](const std::string& path, std::size_t records) {
    if (path == MemoryFileSystem::Normalise(kUsers)) reads.push_back(records);
  };
  std::string backwards;
  for (int n = 120; n >= 1; --n) backwards += NumberedBlocks(n, n);
  Sort({{31, true}});
  for (const std::size_t chunk_users : {kRenderChunkUsers, std::size_t{120}, std::size_t{119},
                                        std::size_t{50}, std::size_t{7}, std::size_t{1}}) {
    SCOPED_TRACE(chunk_users);
    plan.chunk_users = chunk_users;
    reads.clear();
    ASSERT_TRUE(Scan());
    EXPECT_EQ(Output(), "TOP\r\n" + backwards + "END\r\n");
    EXPECT_EQ(reads, (std::vector<std::size_t>{51, 51, 18}));
  }
}

// The file may grow while it is scanned: the users beyond what its length promised are kept
// and listed too.
TEST_F(SortedListTest, FileThatGrowsDuringTheScan) {
  settings.output_order[46] = 0;
  settings.output_count = 1;
  files.AddFile(kUsers, NumberedUsers(2));
  int seeks = 0;
  files.on_record_seek = [&](const std::string&, int64_t) {
    if (++seeks == 1) files.RewriteFile(kUsers, NumberedUsers(400));
    return true;
  };
  std::string backwards;
  for (int n = 400; n >= 1; --n) backwards += NumberedBlocks(n, n);
  Sort({{31, true}});
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\n" + backwards + "END\r\n");
}

TEST_F(SortedListTest, SingleUserModeAndPasswordKeys) {
  settings.config.search_user_number = 2;
  Sort({{1, false}});
  files.AddFile(kUsers, NumberedUsers(3));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\nUser 2\r\n0\r\n\r\nEND\r\n");

  // SORT_BY PASSWORD orders only with SHOW_PASSWORDS: the keys in effect are the scan's.
  settings.config.search_user_number = 0;
  settings.output_order[46] = 0;
  settings.output_count = 1;
  files.AddFile(kUsers, UserFile({User(1, "ANN", 0).Set(f::PASSWORD, "ZZZ"),
                                  User(2, "BEN", 0).Set(f::PASSWORD, "AAA")}));
  Sort({{9, false}});
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\nAnn\r\n\r\nBen\r\n\r\nEND\r\n");
  settings.config.show_passwords = true;
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\nBen\r\n\r\nAnn\r\n\r\nEND\r\n");
}

// JSON Lines: the users' lines alone, no measuring pass, no header or footer.
TEST_F(WriteListTest, JsonLinesRun) {
  settings.config.output_format = OutputFormat::kJson;
  settings.config.single_line = 3;
  settings.config.output_encoding = OutputEncoding::kCp437;  // no effect: always UTF-8
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  // Not even opened: a header and footer that cannot be read give no message.
  files.FaultsFor(kHeader).read = true;
  files.FaultsFor(kFooter).read = true;
  files.AddFile(kUsers, UserFile({UserRecordBytes().Number(1).Name("J\x94RG \"JR\""),
                                  UserRecordBytes().Number(2).Name("ANN")}));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "{\"USER_NAME\":\"J\xc3\xb6rg \\\"Jr\\\"\"}\n{\"USER_NAME\":\"Ann\"}\n");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  EXPECT_EQ(console.spinner, Steps(1, 2));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);

  // Sorted, by name.
  settings.config.sort_by = {{1, false}};
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "{\"USER_NAME\":\"Ann\"}\n{\"USER_NAME\":\"J\xc3\xb6rg \\\"Jr\\\"\"}\n");

  // Nobody selected: an existing file is emptied and stays empty.
  files.AddFile(kOutput, std::string(1000, 'x'));
  settings.config.search_sl = {200, NumericOperator::kEqual};
  console = RecordingConsole();
  ASSERT_TRUE(Scan());
  EXPECT_TRUE(files.HasFile(kOutput));
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");

  // An empty OUTPUT_PATH: the lines go to standard output.
  settings.config.search_sl = NumericCriterion();
  settings.config.output_path = "";
  ASSERT_TRUE(Scan());
  EXPECT_EQ(files.standard_output,
            "{\"USER_NAME\":\"Ann\"}\n{\"USER_NAME\":\"J\xc3\xb6rg \\\"Jr\\\"\"}\n");
}

// The failures: each writes its lines, and the list that was there stays as it was.
class WriteListFailureTest : public WriteListTest {
 protected:
  WriteListFailureTest() {
    files.AddFile(kUsers, NumberedUsers(3));
    files.AddFile(kOutput, "OLD LIST");
  }
  MemoryFileSystem::Faults& UserFileFaults() { return files.FaultsFor(kUsers); }
  // The old list keeps its bytes, and nothing else is left in its directory.
  bool OutputUntouched() const { return Output() == "OLD LIST" && OnlyTheListIn(files); }
};

// Every stop after the list was begun, at each moment it can strike, on one thread or several,
// sorted or not: the run says where and why in both lines, the list that was there keeps every
// byte, nothing is left beside it, and no input changes.
TEST_F(WriteListFailureTest, TheOldListSurvivesEveryStop) {
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  const std::string users = NumberedUsers(6000);  // more than the output buffer holds
  const std::string entries = NumberedBlocks(1, 6000);
  const std::string status = files.Contents(kStatus);
  const std::string adding_header = "Adding HEAD.TXT to MAIL.TXT ... ";
  const std::string adding_footer = "Adding FOOT.TXT to MAIL.TXT ... ";
  const std::string header_done = adding_header + "Done!\n";
  const std::string users_done = std::string(kWritingLine) + "Done!\n";
  const std::string full = "  C:\\LISTS\\MAIL.TXT: No space left on device\n";
  const std::string list_fault = "  C:\\LISTS\\MAIL.TXT: Input/output error\n";
  const std::string user_fault = "  C:\\BBS\\DATA\\USER.LST: Input/output error\n";
  using Faults = MemoryFileSystem::Faults;
  const struct {
    const char* moment;
    const char* path;  // whose faults
    Faults faults;
    std::string transcript;
  } cases[] = {
      {"the new file cannot be made", kOutput, Faults{.create = true},
       "\a\a\aUnable to create MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: Permission denied\n"},
      {"the disk fills while the header is copied", kOutput, Faults{.write_limit = 2},
       adding_header + "\a\a\aUnable to write MAIL.TXT!\n" + full},
      {"the disk fills while the users are written", kOutput, Faults{.write_limit = 1000},
       header_done + kWritingLine + "\a\a\aUnable to write MAIL.TXT!\n" + full},
      {"the disk fills at the last user", kOutput,
       Faults{.write_limit = static_cast<int64_t>(5 + entries.size() - 1)},
       header_done + kWritingLine + "\a\a\aUnable to write MAIL.TXT!\n" + full},
      {"the disk fills while the footer is copied", kOutput,
       Faults{.write_limit = static_cast<int64_t>(5 + entries.size() + 2)},
       header_done + users_done + adding_footer + "\a\a\aUnable to write MAIL.TXT!\n" + full},
      {"the whole list cannot be closed", kOutput, Faults{.close = true},
       header_done + users_done + adding_footer + "Done!\n\a\a\aUnable to close MAIL.TXT!\n" +
           list_fault},
      {"the whole list cannot take its name", kOutput, Faults{.put_in_place = true},
       header_done + users_done + adding_footer + "Done!\n\a\a\aUnable to create MAIL.TXT!\n" +
           list_fault},
      {"the header cannot be read", kHeader, Faults{.read = true},
       adding_header + "\a\a\aUnable to read HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: Input/output error\n"},
      {"USER.LST cannot be read", kUsers, Faults{.read = true},
       header_done + kWritingLine + "\a\a\aUnable to read USER.LST!\n" + user_fault},
      {"USER.LST cannot be closed", kUsers, Faults{.close = true},
       header_done + kWritingLine + "\a\a\aUnable to close USER.LST!\n" + user_fault},
      {"the footer cannot be read", kFooter, Faults{.read = true},
       header_done + users_done + adding_footer +
           "\a\a\aUnable to read FOOT.TXT!\n  C:\\BBS\\FOOT.TXT: Input/output error\n"},
  };
  // The BBS's files and yesterday's list, afresh for each run.
  const auto refill = [&] {
    files = MemoryFileSystem();
    files.AddFile(kStatus, status);
    files.AddFile(kUsers, users);
    files.AddFile(kHeader, "TOP\r\n");
    files.AddFile(kFooter, "END\r\n");
    files.AddFile(kOutput, "OLD LIST");
  };
  for (const auto& c : cases) {
    for (const int threads : {1, 2, 3, 8}) {
      for (const bool sorted : {false, true}) {
        SCOPED_TRACE(c.moment);
        SCOPED_TRACE(threads);
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        plan.threads = threads;
        plan.chunk_users = 7;
        settings.config.sort_by.clear();
        if (sorted) settings.config.sort_by.push_back({31, true});  // by user number, descending
        refill();
        console = RecordingConsole();
        files.FaultsFor(c.path) = c.faults;
        EXPECT_FALSE(Scan());
        EXPECT_EQ(console.transcript, c.transcript);
        EXPECT_TRUE(OutputUntouched());
        EXPECT_EQ(files.Contents(kUsers), users);
        EXPECT_EQ(files.Contents(kHeader), "TOP\r\n");
        EXPECT_EQ(files.Contents(kFooter), "END\r\n");
        EXPECT_EQ(files.Contents(kStatus), status);
      }
    }
  }
  plan = RenderPlan();
  settings.config.sort_by.clear();
  // Without a fault the same run replaces the list, and nothing is left beside it.
  refill();
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "TOP\r\n" + entries + "END\r\n");
  EXPECT_TRUE(OnlyTheListIn(files));
}

TEST_F(WriteListFailureTest, StatusFileMissingOrShort) {
  files.RemoveFile(kStatus);
  EXPECT_FALSE(Scan());
  EXPECT_EQ(
      console.transcript,
      "\a\a\aUnable to access STATUS.DAT!\n  C:\\BBS\\STATUS.DAT: No such file or directory\n");
  EXPECT_TRUE(OutputUntouched());

  console = RecordingConsole();
  files.AddFile(kStatus, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes().substr(0, 6252));
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to read STATUS.DAT!\n  C:\\BBS\\STATUS.DAT: is 6,252 bytes, not 6,253\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, UserFileMissing) {
  files.RemoveFile(kUsers);
  EXPECT_FALSE(Scan());
  EXPECT_EQ(
      console.transcript,
      "\a\a\aUnable to access USER.LST!\n  C:\\BBS\\DATA\\USER.LST: No such file or directory\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, UserFileGoneBeforeTheWritingPass) {
  settings.config.single_line = 1;
  files.on_record_open = [&](const std::string& path, int open_number) {
    if (path == MemoryFileSystem::Normalise(kUsers) && open_number == 2) files.RemoveFile(kUsers);
  };
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kMeasuringLine) +
                                    "Done!\n\a\a\aUnable to access USER.LST!\n"
                                    "  C:\\BBS\\DATA\\USER.LST: No such file or directory\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, CountSeekAndReadFailures) {
  struct Case {
    const char* what;
    bool count, seek, read;
    uint8_t single_line;
    int32_t number;
    std::string transcript;
  };
  const std::string read_error =
      "\a\a\aUnable to read USER.LST!\n  C:\\BBS\\DATA\\USER.LST: Input/output error\n";
  const Case cases[] = {
      // The records are counted as the file is opened, before anything is read.
      {"count", true, false, false, 0, 2, read_error},
      {"count, measuring", true, false, false, 1, 2, read_error},
      {"seek", false, true, false, 0, 0, kWritingLine + read_error},
      {"seek, one user", false, true, false, 0, 2, kWritingLine + read_error},
      {"read", false, false, true, 0, 0, kWritingLine + read_error},
      {"read, measuring", false, false, true, 1, 0, kMeasuringLine + read_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console = RecordingConsole();
    files.AddFile(kOutput, "OLD LIST");
    UserFileFaults().count = c.count;
    UserFileFaults().seek = c.seek;
    UserFileFaults().read = c.read;
    settings.config.single_line = c.single_line;
    settings.config.search_user_number = c.number;
    EXPECT_FALSE(Scan());
    EXPECT_EQ(console.transcript, c.transcript);
    EXPECT_TRUE(OutputUntouched());
  }
}

TEST_F(WriteListFailureTest, ReadFailureAfterTheHeaderLeavesTheOldList) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  UserFileFaults().read = true;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to MAIL.TXT ... Done!\n" +
                                    std::string(kWritingLine) +
                                    "\a\a\aUnable to read USER.LST!\n"
                                    "  C:\\BBS\\DATA\\USER.LST: Input/output error\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, OutputThatCannotBeCreated) {
  files.FaultsFor(kOutput).open = true;
  settings.config.single_line = 1;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(
      console.transcript,
      std::string(kMeasuringLine) +
          "Done!\n\a\a\aUnable to create MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: Permission denied\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, FullDiskWhileWritingUsers) {
  files.AddFile(kUsers, NumberedUsers(6000));  // more than the output buffer holds
  files.FaultsFor(kOutput).write_limit = 100;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) +
                                    "\a\a\aUnable to write MAIL.TXT!\n"
                                    "  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, ShortListOnAFullDiskFailsBeforeDone) {
  // The whole list fits in the buffer; it is handed to the file before "Done!".
  files.FaultsFor(kOutput).write_limit = 10;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) +
                                    "\a\a\aUnable to write MAIL.TXT!\n"
                                    "  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, UserFileThatCannotBeClosed) {
  UserFileFaults().close = true;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) +
                                    "\a\a\aUnable to close USER.LST!\n"
                                    "  C:\\BBS\\DATA\\USER.LST: Input/output error\n");
  EXPECT_TRUE(OutputUntouched());  // the list was whole, but the run failed

  console = RecordingConsole();
  files.AddFile(kOutput, "OLD LIST");
  settings.config.single_line = 1;  // the close before the second pass
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kMeasuringLine) +
                                    "Done!\n\a\a\aUnable to close USER.LST!\n"
                                    "  C:\\BBS\\DATA\\USER.LST: Input/output error\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(WriteListFailureTest, OutputThatCannotBeClosed) {
  files.FaultsFor(kOutput).close = true;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(
      console.transcript,
      std::string(kWritingLine) +
          "Done!\n\a\a\aUnable to close MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: Input/output error\n");
  EXPECT_TRUE(OutputUntouched());
}

}  // namespace
}  // namespace selvan
