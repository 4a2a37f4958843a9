/*
 * Runs ScanUserFile from end to end on an in-memory file system and checks the list's bytes, the
 * console transcript and the positions shown by the spinner. A test adds a user file, changes the
 * settings and calls Scan; the order of the expected messages then shows how far the run got.
 * Files and their faults belong to the fixture, so a test can also change the user file between
 * the measuring and the writing pass. The failure tests start with an old list in place, which
 * tells a run that stopped before creating its list from one that stopped later.
 */
#include "report/user_scan.h"

#include <gtest/gtest.h>

#include <numeric>

#include "host/status_file.h"
#include "host_bytes/host_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

using host_bytes::NumberedUsers;
using host_bytes::UserFile;
using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

constexpr const char* kStatus = "C:\\BBS\\STATUS.DAT";
// The scan appends USER.LST to the data directory read from STATUS.DAT, so this path must stay in
// the directory that the fixture's status record names.
constexpr const char* kUsers = "C:\\BBS\\DATA\\USER.LST";
constexpr const char* kOutput = "C:\\LISTS\\MAIL.TXT";
constexpr const char* kHeader = "C:\\BBS\\HEAD.TXT";
constexpr const char* kFooter = "C:\\BBS\\FOOT.TXT";
// The whole text list when no user was selected. A CSV list holds its column names instead.
constexpr const char* kNoMatch = "No users matched the search criteria!\r\n";
// No line break at the end: "Done!" or the bells of an error message follow on the same line.
constexpr const char* kWritingLine = "Reading USER.LST and Writing MAIL.TXT ... ";
constexpr const char* kMeasuringLine = "Reading USER.LST ... ";

// Transcript and spinner add up over the passes and over repeated scans, so a test that checks
// them after a second scan must first put a new console in place.
class UserScanTest : public ::testing::Test {
 protected:
  UserScanTest() {
    settings.config.OUTPUT_PATH = kOutput;
    settings.today = MakeToday({2026, 11, 1});
    // With the name as the only listed field, a user's block is the name's line and an empty line,
    // the form that Blocks builds.
    settings.output_order[1] = 1;  // USER_NAME
    settings.output_count = 1;
    files.AddFile(kStatus, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  }

  // The null default is enough as long as no phone criterion is set.
  bool Scan(const StringTree* exchanges = nullptr) {
    return ScanUserFile(settings, exchanges, files, console);
  }

  std::string Output() const { return files.Contents(kOutput); }

  // The block-layout entries of users listed by name.
  static std::string Blocks(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + "\r\n\r\n";
    return text;
  }
  // Both ends are included. Names stored as "USER 7" are listed as "User 7", so these blocks also
  // fit records written in capitals.
  static std::string NumberedBlocks(int first, int last) {
    std::string text;
    for (int n = first; n <= last; ++n) text += "User " + std::to_string(n) + "\r\n\r\n";
    return text;
  }
  // Both ends are included; Steps(1, 0) is empty, which is what a file without users must give.
  static std::vector<uint32_t> Steps(uint32_t first, uint32_t last) {
    std::vector<uint32_t> steps(last >= first ? last - first + 1 : 0);
    std::iota(steps.begin(), steps.end(), first);
    return steps;
  }

  Settings settings;
  MemoryFileSystem files;
  RecordingConsole console;
};

// The pass starts at record 1, so record 0 takes no spinner step. Block layout needs no column
// widths, hence a single pass and a single open.
TEST_F(UserScanTest, BlockLayoutRun) {
  files.AddFile(kUsers, NumberedUsers(3));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 3));
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  EXPECT_EQ(console.spinner, Steps(1, 3));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);
}

TEST_F(UserScanTest, HostFilesAreOpenedReadOnlyAndTheDefaultModeIsRestored) {
  files.AddFile(kUsers, NumberedUsers(3));
  settings.config.SINGLE_LINE = 1;
  ASSERT_TRUE(Scan());
  // Single-line text is measured and then written, and the user file is closed and opened again
  // between the two passes.
  ASSERT_EQ(files.open_modes.size(), 3u);  // STATUS.DAT, USER.LST, USER.LST again
  for (uint8_t mode : files.open_modes) EXPECT_EQ(mode, 0x40) << int(mode);  // read, deny none
  // The open mode is state of the file system that later opens share, so the sharing set for the
  // user file must not outlast its open.
  EXPECT_EQ(files.OpenMode(), kOpenModeReadWrite);
  EXPECT_EQ(files.Contents(kUsers), NumberedUsers(3));
}

TEST_F(UserScanTest, SingleLineRunMeasuresTheSelectedUsersFirst) {
  settings.config.SINGLE_LINE = 2;
  // Levels 10, 20 and 10 pass; level 0 does not.
  settings.config.SEARCH_SL = {10, kNumericGreaterOrEqual};
  settings.config.OUTPUT_HEADER_PATH = kHeader;
  settings.config.OUTPUT_FOOTER_PATH = kFooter;
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  auto user = [](int16_t n, const char* name, uint8_t level) {
    return UserRecordBytes().Number(n).Name(name).Set(f::SECURITY_LEVEL, level);
  };
  // The longest name belongs to a user that is not selected: it does not widen the column.
  files.AddFile(kUsers, UserFile({user(1, "AL", 10), user(2, "JOHNNY", 20),
                                  user(3, "A VERY LONG NAME", 0), user(4, "BO", 10)}));
  ASSERT_TRUE(Scan());
  // The longest selected name has 6 letters and SINGLE_LINE adds 2 spaces, so every user line is 8
  // characters wide: "Al" gets 6 spaces, "Johnny" gets 2.
  EXPECT_EQ(Output(), "TOP\r\nAl      \r\nJohnny  \r\nBo      \r\nEND\r\n");
  // Measuring comes before the list is created, the header is copied while it is created, and the
  // footer follows the "Done!" of the writing pass.
  EXPECT_EQ(console.transcript, std::string(kMeasuringLine) + "Done!\n" +
                                    "Adding HEAD.TXT to MAIL.TXT ... Done!\n" + kWritingLine +
                                    "Done!\n" + "Adding FOOT.TXT to MAIL.TXT ... Done!\n");
  // Four records in each pass, one line in each copy.
  EXPECT_EQ(console.spinner, (std::vector<uint32_t>{1, 2, 3, 4, 1, 1, 2, 3, 4, 1}));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 2);
}

TEST_F(UserScanTest, WritingPassReadsTheFileAfresh) {
  settings.config.SINGLE_LINE = 1;
  files.AddFile(kUsers, UserFile({UserRecordBytes().Number(1).Name("ANN")}));
  // Changes the file between the passes, as a host might. The column was measured from ANN as 3
  // letters and 1 space, too narrow for the 9 letters that the second pass finds.
  files.on_record_open = [&](const std::string& path, int open_number) {
    if (path == MemoryFileSystem::Normalise(kUsers) && open_number == 2) {
      files.AddFile(kUsers, UserFile({UserRecordBytes().Number(1).Name("ANNABELLE")}));
    }
  };
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "Annabelle\r\n");  // wider than measured: written whole
}

TEST_F(UserScanTest, NobodySelectedGivesTheNoMatchLine) {
  settings.config.SINGLE_LINE = 3;
  settings.config.SEARCH_SL = {200, kNumericEqual};
  // Far longer than the new list, so anything left of the old content would show in the
  // comparison.
  files.AddFile(kOutput, std::string(10000, 'x'));
  files.AddFile(kUsers, NumberedUsers(5));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
}

TEST_F(UserScanTest, CsvRunHasNoMeasuringPass) {
  // Only text output is measured; with CSV the SINGLE_LINE value below must bring neither a second
  // pass nor padding.
  settings.config.OUTPUT_FORMAT = OutputFormat::kCsv;
  settings.config.SINGLE_LINE = 2;
  files.AddFile(kUsers, NumberedUsers(3));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "USER_NAME\r\nUser 1\r\nUser 2\r\nUser 3\r\n");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  EXPECT_EQ(console.spinner, Steps(1, 3));
  EXPECT_EQ(files.record_opens[MemoryFileSystem::Normalise(kUsers)], 1);

  // Nobody selected: the column names alone, and the console reports the run as always.
  console = RecordingConsole();
  settings.config.SEARCH_SL = {200, kNumericEqual};
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "USER_NAME\r\n");
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
}

// The first batch holds users 1 to 51, the second 52 to 102. A batch that is not full ends the
// pass, so with 51 or 102 users it takes one more read, which finds nothing, to reach the end.
TEST_F(UserScanTest, BatchEdges) {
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

TEST_F(UserScanTest, EmptyFileAndTrailingPartialRecord) {
  // Not even record 0 is there, yet the run succeeds: the first read brings no records, which is
  // an end and not an error.
  files.AddFile(kUsers, "");
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
  EXPECT_TRUE(console.spinner.empty());

  console = RecordingConsole();
  // One byte short of the 585 of a record. Only whole records are examined, so this user gets no
  // spinner step either.
  std::string partial = UserRecordBytes().Number(3).Name("PARTIAL").bytes().substr(0, 584);
  files.AddFile(kUsers, NumberedUsers(2) + partial);
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 2));
  EXPECT_EQ(console.spinner, Steps(1, 2));
}

TEST_F(UserScanTest, InvalidRecordsAreSkippedButCounted) {
  // Record 7 belongs to a user only if it stores the number 7. The position advances past it all
  // the same, so record 8 still matches its own number.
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

// Only a number above 0 asks for one user. With -1 the scan is a full one: record 51 is skipped
// like any other record whose number is not its position, and the next batch brings users 52 to
// 60.
TEST_F(UserScanTest, InvalidLastRecordOfABatchDoesNotEndAFullScan) {
  // Record 51, the last of the first batch, carries the number -1, the number asked for.
  settings.config.SEARCH_USER_NUMBER = -1;
  std::vector<UserRecordBytes> users;
  for (int16_t n = 1; n <= 60; ++n) {
    users.push_back(UserRecordBytes().Number(n == 51 ? -1 : n).Name("USER " + std::to_string(n)));
  }
  files.AddFile(kUsers, UserFile(users));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), NumberedBlocks(1, 50) + NumberedBlocks(52, 60));
}

TEST_F(UserScanTest, PositionsFrom32768OnAreNeverValid) {
  // 65,538 records: a running number of 16 bits would come back to 1 at the last one.
  std::string file(65538 * host_bytes::kUserRecordLength, '\0');
  auto put = [&](std::size_t position, const UserRecordBytes& record) {
    // Replaces exactly one record's length, so the records after it keep their positions.
    file.replace(position * host_bytes::kUserRecordLength, host_bytes::kUserRecordLength,
                 record.bytes());
  };
  put(1, UserRecordBytes().Number(1).Name("FIRST"));
  put(32767, UserRecordBytes().Number(32767).Name("HIGHEST"));
  // The number 32,768 stored in 16 signed bits reads as -32,768, which the wide position does not
  // equal.
  put(32768, UserRecordBytes().Number(-32768).Name("NEGATIVE"));
  // 65,537 is 65,536 + 1, so a position cut to 16 bits would be 1 here and would match this
  // record.
  put(65537, UserRecordBytes().Number(1).Name("WRAPPED"));
  files.AddFile(kUsers, std::move(file));
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), Blocks({"First", "Highest"}));
  ASSERT_EQ(console.spinner.size(), 65537u);
  EXPECT_EQ(console.spinner.back(), 65537u);
}

// With 11 records the last user is 10: asking for 10 examines that one record, asking for 11
// examines none. Zero and negative numbers scan all ten.
TEST_F(UserScanTest, SingleUserMode) {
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
    settings.config.SEARCH_USER_NUMBER = c.number;
    ASSERT_TRUE(Scan());
    EXPECT_EQ(Output(), c.output);
    EXPECT_EQ(console.spinner, c.spinner);
    // The messages are the same whether or not the number asked for names a user.
    EXPECT_EQ(console.transcript, std::string(kWritingLine) + "Done!\n");
  }
}

TEST_F(UserScanTest, SingleUserModeChecksTheUserAndTheCriteria) {
  std::vector<UserRecordBytes> users;
  for (int16_t n = 1; n <= 6; ++n) users.push_back(UserRecordBytes().Number(n).Name("X"));
  // Index 4 is record 5, as record 0 is not in this vector. The record is examined, but its stored
  // number 0 is not its position.
  users[4] = UserRecordBytes().Number(0).Name("STALE");  // record 5 is not a user
  files.AddFile(kUsers, UserFile(users));
  settings.config.SEARCH_USER_NUMBER = 5;
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);

  users[4] = UserRecordBytes().Number(5).Name("FIVE").Set(f::SECURITY_LEVEL, 9);
  files.AddFile(kUsers, UserFile(users));
  settings.config.SINGLE_LINE = 1;
  console = RecordingConsole();
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), "Five \r\n");
  // The measuring pass and the writing pass each examine only record 5.
  EXPECT_EQ(console.spinner, (std::vector<uint32_t>{5, 5}));

  // The level of 9 set above is below 10: being asked for by number does not exempt a user from
  // the criteria.
  settings.config.SEARCH_SL = {10, kNumericGreaterOrEqual};
  ASSERT_TRUE(Scan());
  EXPECT_EQ(Output(), kNoMatch);
}

TEST_F(UserScanTest, PhoneCriteriaUseTheExchangeTree) {
  StringTree exchanges;
  exchanges.InitTree();
  // The key is the first seven characters of a phone number, so 555-123-0001 is found in the tree
  // and 555-777-0002 is not.
  ASSERT_TRUE(exchanges.InsertKey("555-123", "555-123"));
  files.AddFile(kUsers,
                UserFile({UserRecordBytes().Number(1).Name("NEAR").Set(f::PHONE, "555-123-0001"),
                          UserRecordBytes().Number(2).Name("FAR").Set(f::PHONE, "555-777-0002")}));
  settings.config.SEARCH_LOCAL_PHONE = kPhone;
  ASSERT_TRUE(Scan(&exchanges));
  EXPECT_EQ(Output(), Blocks({"Near"}));
  // The local criterion is turned off so that the remote one, which selects phones whose exchange
  // is not in the tree, is tested alone.
  settings.config.SEARCH_LOCAL_PHONE = kPhoneOff;
  settings.config.SEARCH_REMOTE_PHONE = kPhone;
  ASSERT_TRUE(Scan(&exchanges));
  EXPECT_EQ(Output(), Blocks({"Far"}));
  // ScanUserFile gets the tree through a const pointer, so filling it before the scans and
  // releasing it after the last one is up to the test.
  exchanges.ReleaseTree();
}

// The failures: each writes its lines and leaves any list as far as it was written.
class UserScanFailureTest : public UserScanTest {
 protected:
  UserScanFailureTest() {
    files.AddFile(kUsers, NumberedUsers(3));
    files.AddFile(kOutput, "OLD LIST");
  }
  // Returns a reference, so a fault set through it stays set for later scans until it is cleared.
  MemoryFileSystem::Faults& UserFileFaults() { return files.FaultsFor(kUsers); }
  // Creating the list empties it, so the old text is proof that the run stopped before that step.
  bool OutputUntouched() const { return Output() == "OLD LIST"; }
};

TEST_F(UserScanFailureTest, StatusFileMissingOrShort) {
  files.RemoveFile(kStatus);
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, "\a\a\aUnable to access STATUS.DAT!\n");
  EXPECT_TRUE(OutputUntouched());

  console = RecordingConsole();
  // Cut short, the status file can still be opened but not read whole, which gives the other
  // message.
  files.AddFile(kStatus, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes().substr(0, 6252));
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, "\a\a\aUnable to read STATUS.DAT!\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(UserScanFailureTest, UserFileMissing) {
  files.RemoveFile(kUsers);
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, "\a\a\aUnable to access USER.LST!\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(UserScanFailureTest, UserFileGoneBeforeTheWritingPass) {
  settings.config.SINGLE_LINE = 1;
  files.on_record_open = [&](const std::string& path, int open_number) {
    if (path == MemoryFileSystem::Normalise(kUsers) && open_number == 2) files.RemoveFile(kUsers);
  };
  EXPECT_FALSE(Scan());
  // The measuring pass has already reported "Done!"; the error comes from the second open, before
  // the list is created.
  EXPECT_EQ(console.transcript,
            std::string(kMeasuringLine) + "Done!\n\a\a\aUnable to access USER.LST!\n");
  EXPECT_TRUE(OutputUntouched());
}

// SINGLE_LINE decides which pass meets the fault. At 1 the measuring pass fails and the old list
// survives; at 0 the writing pass fails, after the list was created and emptied.
TEST_F(UserScanFailureTest, CountSeekAndReadFailures) {
  struct Case {
    const char* what;
    bool count, seek, read;
    uint8_t single_line;
    int32_t number;
    std::string transcript;
    bool output_created;
  };
  const std::string read_error = "\a\a\aUnable to read USER.LST!\n";
  // The record count is asked for only when a single user is wanted, so both count cases need a
  // number above 0.
  const Case cases[] = {
      {"count", true, false, false, 0, 2, kWritingLine + read_error, true},
      {"count, measuring", true, false, false, 1, 2, kMeasuringLine + read_error, false},
      {"seek", false, true, false, 0, 0, kWritingLine + read_error, true},
      {"seek, one user", false, true, false, 0, 2, kWritingLine + read_error, true},
      {"read", false, false, true, 0, 0, kWritingLine + read_error, true},
      {"read, measuring", false, false, true, 1, 0, kMeasuringLine + read_error, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console = RecordingConsole();
    files.AddFile(kOutput, "OLD LIST");
    // All three faults are assigned for each case, which also clears those of the case before.
    UserFileFaults().count = c.count;
    UserFileFaults().seek = c.seek;
    UserFileFaults().read = c.read;
    settings.config.SINGLE_LINE = c.single_line;
    settings.config.SEARCH_USER_NUMBER = c.number;
    EXPECT_FALSE(Scan());
    EXPECT_EQ(console.transcript, c.transcript);
    EXPECT_EQ(Output(), c.output_created ? "" : "OLD LIST");
  }
}

TEST_F(UserScanFailureTest, ReadFailureLeavesTheHeaderInTheList) {
  settings.config.OUTPUT_HEADER_PATH = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  UserFileFaults().read = true;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to MAIL.TXT ... Done!\n" +
                                    std::string(kWritingLine) + "\a\a\aUnable to read USER.LST!\n");
  // The header was copied while the list was created, and giving up the list does not remove what
  // it holds.
  EXPECT_EQ(Output(), "TOP\r\n");
}

TEST_F(UserScanFailureTest, OutputThatCannotBeCreated) {
  files.FaultsFor(kOutput).open = true;
  // The list is created only after measuring, so this run completes one pass and fails before the
  // writing line appears.
  settings.config.SINGLE_LINE = 1;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript,
            std::string(kMeasuringLine) + "Done!\n\a\a\aUnable to create MAIL.TXT!\n");
}

TEST_F(UserScanFailureTest, FullDiskWhileWritingUsers) {
  // The blocks come to 76,893 bytes, so the buffer must be emptied during the pass and the write
  // error stops the scan there.
  files.AddFile(kUsers, NumberedUsers(6000));  // more than the output buffer holds
  files.FaultsFor(kOutput).write_limit = 100;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "\a\a\aUnable to write MAIL.TXT!\n");
  EXPECT_EQ(Output(), NumberedBlocks(1, 6000).substr(0, 100));
}

TEST_F(UserScanFailureTest, ShortListOnAFullDiskFailsBeforeDone) {
  // The whole list fits in the buffer; it is handed to the file before "Done!".
  files.FaultsFor(kOutput).write_limit = 10;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "\a\a\aUnable to write MAIL.TXT!\n");
  // Each of the three blocks is 10 bytes long, so exactly the first user reaches the disk.
  EXPECT_EQ(Output(), NumberedBlocks(1, 3).substr(0, 10));
}

TEST_F(UserScanFailureTest, UserFileThatCannotBeClosed) {
  UserFileFaults().close = true;
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript, std::string(kWritingLine) + "\a\a\aUnable to close USER.LST!\n");
  EXPECT_EQ(Output(), NumberedBlocks(1, 3));  // what was written stays

  // The close fault is still set. In this scan the first close comes after measuring, before the
  // list is created, so the old list must survive.
  console = RecordingConsole();
  files.AddFile(kOutput, "OLD LIST");
  settings.config.SINGLE_LINE = 1;  // the close before the second pass
  EXPECT_FALSE(Scan());
  EXPECT_EQ(console.transcript,
            std::string(kMeasuringLine) + "Done!\n\a\a\aUnable to close USER.LST!\n");
  EXPECT_TRUE(OutputUntouched());
}

TEST_F(UserScanFailureTest, OutputThatCannotBeClosed) {
  files.FaultsFor(kOutput).close = true;
  EXPECT_FALSE(Scan());
  // "Done!" appears because the list was already flushed without error; the close comes after it,
  // and its failure still makes the run fail.
  EXPECT_EQ(console.transcript,
            std::string(kWritingLine) + "Done!\n\a\a\aUnable to close MAIL.TXT!\n");
}

}  // namespace
}  // namespace selvan
