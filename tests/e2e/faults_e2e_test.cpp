// The built program against files that fail, hold nonsense or sit at the limits, and a disk
// that fills: every fault ends with its message and exit status 1 (or, where the program
// defines a plain result, with that result), and the host's files are byte for byte and
// timestamp for timestamp what they were. Tests run as root, so nothing is made unreadable by
// its permissions: directories, devices and files of odd lengths stand in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;
namespace ub = host_bytes::user;
using host_bytes::kUserRecordLength;
using host_bytes::UserFileOfNames;
using host_bytes::UserRecordBytes;

constexpr const char* kConfigDone = "Reading SELVAN.CFG ... Done!\n";
constexpr const char* kNoMatch = "No users matched the search criteria!\r\n";

// The lines of a list, each without its CR LF; `rest` gets what follows the last CR LF.
std::vector<std::string> CrLfLines(const std::string& list, std::string& rest) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = list.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(list.substr(start, end - start));
  }
  rest = list.substr(start);
  return lines;
}

// A status record; the alternative path is stored as far as its field has room.
std::string StatusRecord(std::string_view data_path, std::string_view alt_path = "",
                         uint8_t check = 0) {
  return host_bytes::StatusRecord(data_path,
                                  alt_path.substr(0, host_bytes::status::AltDataPath.room), check)
      .bytes();
}

// Everything below a directory: kind, bytes and modification time of every entry.
struct EntryState {
  bool directory = false;
  std::string contents;
  int64_t mtime_ns = 0;
  bool operator==(const EntryState&) const = default;
};

std::map<std::string, EntryState> Snapshot(const fs::path& root, const TempDir& reader) {
  std::map<std::string, EntryState> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    EntryState state;
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) == 0) {
      state.mtime_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    }
    state.directory = entry.is_directory();
    const std::string relative = fs::relative(entry.path(), reader.path()).string();
    if (entry.is_regular_file()) state.contents = reader.Read(relative);
    entries[fs::relative(entry.path(), root).string()] = std::move(state);
  }
  return entries;
}

class FaultsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("c/BBS/STATUS.DAT", StatusRecord("C:\\BBS\\DATA\\"));
    dir_.Write("c/BBS/DATA/USER.LST", UserFileOfNames({"ANNE SMITH", "BOB JONES"}));
    fs::create_directories(Work());
  }

  fs::path Work() const { return dir_.path() / "work"; }
  fs::path Host() const { return dir_.path() / "c"; }

  void WriteConfig(const std::string& lines) { dir_.Write("work/SELVAN.CFG", lines); }
  void WriteHost(const std::string& name, const std::string& contents) {
    dir_.Write("c/BBS/" + name, contents);
  }
  // Puts a directory where a host file was.
  void MakeHostDirectory(const std::string& name) {
    fs::remove(Host() / "BBS" / name);
    fs::create_directories(Host() / "BBS" / name);
  }

  // Runs selvan in work/ with drive C: on c/ and checks that nothing of the host changed.
  ProcessResult Run(std::map<std::string, std::string> environment = {}) {
    environment["SELVAN_DRIVE_C"] = Host().string();
    ProcessOptions options;
    options.directory = Work();
    options.environment = std::move(environment);
    const auto before = Snapshot(Host(), dir_);
    ProcessResult result = RunSelvan({}, options);
    EXPECT_TRUE(Snapshot(Host(), dir_) == before) << "the host's files changed";
    return result;
  }

  // The names in work/ (SELVAN.CFG and whatever the run left there).
  std::vector<std::string> WorkEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string ReadWork(const std::string& name) const { return dir_.Read("work/" + name); }

  static std::string Config(const std::string& extra = "") {
    return "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\n" + extra + "USER_NAME\r\n";
  }

  TempDir dir_;
};

using Entries = std::vector<std::string>;

TEST_F(FaultsE2eTest, ListOnAFullDevice) {
  // A short list fails when it is flushed before "Done!", a long one while users are written,
  // a short header before its own "Done!".
  dir_.Write("work/HEAD.TXT", "TOP\r\n");
  struct Case {
    std::size_t users;
    const char* header;
    const char* tail;
  } cases[] = {
      {2, "", "Reading USER.LST and Writing FULL ... \a\a\aUnable to write FULL!\n"},
      {6000, "", "Reading USER.LST and Writing FULL ... \a\a\aUnable to write FULL!\n"},
      {2, "OUTPUT_HEADER_PATH HEAD.TXT\r\n",
       "Adding HEAD.TXT to FULL ... \a\a\aUnable to write FULL!\n"},
  };
  const std::string reason = ReasonLine("/dev/full", "No space left on device");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.users) + " " + c.header);
    std::vector<std::string> names(c.users, std::string(30, 'N'));
    WriteHost("DATA/USER.LST", UserFileOfNames(names));
    WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH D:\\FULL\r\nUSER_NAME\r\n" +
                std::string(c.header));
    ProcessResult result = Run({{"SELVAN_DRIVE_D", "/dev"}});
    EXPECT_EQ(result.standard_error, std::string(kConfigDone) + c.tail + reason);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(WorkEntries(), (Entries{"HEAD.TXT", "SELVAN.CFG"}));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

TEST_F(FaultsE2eTest, ListThatCannotBeCreated) {
  fs::create_directories(Work() / "LIST.TXT");
  struct Case {
    const char* output_path;
    const char* name;
    fs::path path;
    const char* reason;
  } cases[] = {
      // a directory that does not exist
      {"NOWHERE\\LIST.TXT", "LIST.TXT", Work() / "NOWHERE/LIST.TXT", "No such file or directory"},
      // a directory of that name
      {"LIST.TXT", "LIST.TXT", Work() / "LIST.TXT", "Is a directory"},
      // below a host file
      {"C:\\BBS\\DATA\\USER.LST\\X.TXT", "X.TXT", Host() / "BBS/DATA/USER.LST/X.TXT",
       "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_path);
    WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH " + std::string(c.output_path) +
                "\r\nUSER_NAME\r\n");
    ProcessResult result = Run();
    EXPECT_EQ(result.standard_error, std::string(kConfigDone) + "\a\a\aUnable to create " + c.name +
                                         "!\n" + ReasonLine(c.path, c.reason));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(WorkEntries(), (Entries{"LIST.TXT", "SELVAN.CFG"}));
    EXPECT_TRUE(fs::is_empty(Work() / "LIST.TXT"));
  }
}

TEST_F(FaultsE2eTest, HeaderOrFooterThatIsADirectory) {
  // A directory opens, but no line of it can be read.
  fs::create_directories(Work() / "HEADER.TXT");
  fs::create_directories(Work() / "FOOTER.TXT");

  WriteConfig(Config("OUTPUT_HEADER_PATH HEADER.TXT\r\n"));
  ProcessResult result = Run();
  EXPECT_EQ(result.standard_error,
            std::string(kConfigDone) +
                "Adding HEADER.TXT to LIST.TXT ... \a\a\aUnable to read HEADER.TXT!\n" +
                ReasonLine(Work() / "HEADER.TXT", "Is a directory"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(fs::exists(Work() / "LIST.TXT"));  // begun, and gone again

  WriteConfig(Config("OUTPUT_FOOTER_PATH FOOTER.TXT\r\n"));
  result = Run();
  EXPECT_EQ(result.standard_error,
            std::string(kConfigDone) + "Reading USER.LST and Writing LIST.TXT ... Done!\n" +
                "Adding FOOTER.TXT to LIST.TXT ... \a\a\aUnable to read FOOTER.TXT!\n" +
                ReasonLine(Work() / "FOOTER.TXT", "Is a directory"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(WorkEntries(), (Entries{"FOOTER.TXT", "HEADER.TXT", "SELVAN.CFG"}));
}

// Too few descriptors (`ulimit -n`): with USER.LST open and the list's new file made, the
// header cannot be opened; one fewer, and the new file cannot be made. Either stops the run,
// and yesterday's list stays as it was, alone.
TEST_F(FaultsE2eTest, TooFewDescriptorsForTheListOrItsHeader) {
#ifdef SELVAN_SANITIZING_BUILD
  // Its check of each object's dynamic type opens a pipe; with no descriptor left, it takes
  // every object for one of another type.
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  dir_.Write("work/HEAD.TXT", "TOP\r\n");
  WriteConfig(Config("OUTPUT_HEADER_PATH HEAD.TXT\r\n"));
  const struct {
    rlim_t limit;
    std::string lines;
  } cases[] = {
      {4, "\a\a\aUnable to create LIST.TXT!\n" +
              ReasonLine(Work() / "LIST.TXT", "Too many open files")},
      {5,
       "\a\a\aUnable to read HEAD.TXT!\n" + ReasonLine(Work() / "HEAD.TXT", "Too many open files")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    dir_.Write("work/LIST.TXT", "YESTERDAY'S LIST\r\n");
    ProcessOptions options;
    options.directory = Work();
    options.environment = {{"SELVAN_DRIVE_C", Host().string()}};
    options.open_file_limit = c.limit;
    const ProcessResult result = RunSelvan({}, options);
    EXPECT_EQ(result.standard_error, std::string(kConfigDone) + c.lines);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(ReadWork("LIST.TXT"), "YESTERDAY'S LIST\r\n");
    EXPECT_EQ(WorkEntries(), (Entries{"HEAD.TXT", "LIST.TXT", "SELVAN.CFG"}));
  }
}

TEST_F(FaultsE2eTest, StatusFileThatCannotBeRead) {
  // A record file must be a file: a directory in its place is refused when it is opened.
  struct Case {
    const char* what;
    std::string contents;  // unused with `directory`
    bool directory;
    const char* message;
    const char* reason;
  } cases[] = {
      {"empty", "", false, "Unable to read STATUS.DAT!", "is 0 bytes, not 6,253"},
      {"one byte short",
       StatusRecord("C:\\BBS\\DATA\\").substr(0, host_bytes::kStatusRecordLength - 1), false,
       "Unable to read STATUS.DAT!", "is 6,252 bytes, not 6,253"},
      {"a directory", "", true, "Unable to access STATUS.DAT!", "Is a directory"},
  };
  WriteConfig(Config());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.directory) {
      MakeHostDirectory("STATUS.DAT");
    } else {
      WriteHost("STATUS.DAT", c.contents);
    }
    ProcessResult result = Run();
    EXPECT_EQ(result.standard_error, std::string(kConfigDone) + "\a\a\a" + c.message + "\n" +
                                         ReasonLine(Host() / "BBS/STATUS.DAT", c.reason));
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(WorkEntries(), Entries{"SELVAN.CFG"});
  }
}

TEST_F(FaultsE2eTest, StatusFilePathsOfNulAndFfBytes) {
  // Path fields of 255 characters: the chosen one is cut to 79 and names no user file. A real
  // path followed by NUL bytes must not open that path.
  const std::string nul(255, '\0');
  const std::string ff(255, '\xFF');
  std::string real_then_nul = "C:\\BBS\\DATA\\USER.LST";
  real_then_nul.resize(255, '\0');
  // A name of NUL bytes is tried nowhere; one of FF bytes, cut to its field's room or to 79,
  // is tried from the current directory.
  const std::string no_file = "  the name holds a NUL byte, so it names no file\n";
  const std::string data_ff =
      ReasonLine(Work() / (std::string(79, '\xFF') + "USER.LST"), "No such file or directory");
  const std::string alt_ff =
      ReasonLine(Work() / (std::string(51, '\xFF') + "USER.LST"), "No such file or directory");
  struct Case {
    const char* what;
    std::string status;
    std::string reason;
  } cases[] = {
      {"data path of NUL bytes", StatusRecord(nul, ff, 0), no_file},
      {"data path of FF bytes", StatusRecord(ff, nul, 0), data_ff},
      {"checked, alternative of FF bytes", StatusRecord(nul, ff, 1), alt_ff},
      {"checked, alternative of NUL bytes", StatusRecord(ff, nul, 255), no_file},
      {"a real user file, then NUL bytes", StatusRecord(real_then_nul, real_then_nul, 0), no_file},
  };
  WriteConfig(Config());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHost("STATUS.DAT", c.status);
    ProcessResult result = Run();
    EXPECT_EQ(result.standard_error,
              std::string(kConfigDone) + "\a\a\aUnable to access USER.LST!\n" + c.reason);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(WorkEntries(), Entries{"SELVAN.CFG"});
  }
}

TEST_F(FaultsE2eTest, UserFileWithoutWholeUsers) {
  // No record to examine is not an error: the list says that nobody matched.
  struct Case {
    const char* what;
    std::string contents;
  } cases[] = {
      {"empty", ""},
      {"a partial record", std::string(300, 'U')},
      {"the template and a partial record",
       host_bytes::UserFile({}) + host_bytes::User(1, "ANNE").bytes().substr(0, 584)},
  };
  WriteConfig(Config());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHost("DATA/USER.LST", c.contents);
    ProcessResult result = Run();
    EXPECT_EQ(result.standard_error,
              std::string(kConfigDone) + "Reading USER.LST and Writing LIST.TXT ... Done!\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(ReadWork("LIST.TXT"), kNoMatch);
  }
}

TEST_F(FaultsE2eTest, UserFileThatIsADirectory) {
  MakeHostDirectory("DATA/USER.LST");
  WriteConfig(Config("SINGLE_LINE\r\n"));
  ProcessResult result = Run();
  EXPECT_EQ(result.standard_error, std::string(kConfigDone) + "\a\a\aUnable to access USER.LST!\n" +
                                       ReasonLine(Host() / "BBS/DATA/USER.LST", "Is a directory"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(WorkEntries(), Entries{"SELVAN.CFG"});
}

TEST_F(FaultsE2eTest, UserFileOfMoreThan65535Records) {
  // Only positions below 32,768 can hold a valid user; the running number does not wrap, so
  // the records at 65,537 to 65,539, which carry the numbers 1 to 3, are never listed.
  const std::size_t records = 65540;
  std::string file(records * kUserRecordLength, '\0');
  for (std::size_t position = 1; position < records; ++position) {
    const bool valid = position <= 3;
    const UserRecordBytes record =
        host_bytes::User(valid || position >= 32768 ? static_cast<int>(position) : 0,
                         (valid ? "USER " : "NOT ") + std::to_string(position));
    file.replace(position * kUserRecordLength, kUserRecordLength, record.bytes());
  }
  WriteHost("DATA/USER.LST", file);
  for (const char* single_line : {"", "SINGLE_LINE\r\n"}) {
    SCOPED_TRACE(single_line);
    WriteConfig(Config(single_line));
    ProcessResult result = Run();
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(ReadWork("LIST.TXT"), *single_line ? "User 1 \r\nUser 2 \r\nUser 3 \r\n"
                                                 : "User 1\r\n\r\nUser 2\r\n\r\nUser 3\r\n\r\n");
  }
}

TEST_F(FaultsE2eTest, UserRecordsWithEveryLengthByte255) {
  // Every byte 255 but the user number: each string is read as the room of its field only.
  std::vector<UserRecordBytes> records(3);
  for (int position = 1; position <= 3; ++position) {
    records[position - 1].Fill(0, kUserRecordLength, 0xFF).Number(position);
  }
  WriteHost("DATA/USER.LST", host_bytes::UserFile(records));
  std::string all_fields;
  for (const char* keyword : {"USER_NAME", "PHONE", "EXTRA_PHONE", "EXTRA_STRING_3", "COLORS",
                              "VOTES", "USER_CITY_STATE_ZIP", "TOTAL_TIME_ON", "USER_AGE"}) {
    all_fields += std::string(keyword) + "\r\n";
  }
  WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\n" + all_fields);
  ProcessResult result = Run();
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  const std::string list = ReadWork("LIST.TXT");
  std::string rest;
  const std::vector<std::string> lines = CrLfLines(list, rest);
  ASSERT_EQ(rest, "");  // every line ends with CR LF
  ASSERT_EQ(lines.size(), 3u * 10u);
  for (int user = 0; user < 3; ++user) {
    SCOPED_TRACE(user);
    const std::vector<std::string> block(lines.begin() + user * 10, lines.begin() + user * 10 + 10);
    EXPECT_EQ(block[0], std::string(36, '\xFF'));
    EXPECT_EQ(block[1], std::string(12, '\xFF'));
    EXPECT_EQ(block[2], std::string(15, '\xFF'));
    EXPECT_EQ(block[3], std::string(40, '\xFF'));
    EXPECT_EQ(block[4].size(), 90u);
    EXPECT_EQ(block[5].size(), 79u);
    EXPECT_EQ(block[6], std::string(30, '\xFF') + " " + std::string(10, '\xFF'));
    EXPECT_EQ(block[7].front(), '-');
    EXPECT_FALSE(block[8].empty());
    EXPECT_EQ(block[9], "");
  }
}

TEST_F(FaultsE2eTest, ConfigurationOfNonsense) {
  std::mt19937 random(6);
  std::string garbage(64 * 1024, '\0');
  // No Ctrl-Z, which would end the file at once: all 64 KiB are read.
  for (char& c : garbage) {
    c = static_cast<char>(random() & 0xFF);
    if (c == '\x1a') c = '\x1b';
  }
  // A byte string that holds no output keyword lists nothing; the same bytes with one keyword
  // line in the middle make a list.
  struct Case {
    const char* what;
    std::string contents;
    bool lists;
  } cases[] = {
      {"binary garbage", garbage, false},
      {"NUL bytes", std::string(100000, '\0'), false},
      {"binary garbage with a keyword line",
       garbage.substr(0, 30000) + "\rUSER_NAME\r" + garbage.substr(30000), true},
      {"one line of a megabyte", "USER_NAME" + std::string(1 << 20, 'X'), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConfig(c.contents);
    ProcessResult result = Run();
    if (c.lists) {
      // The garbage leaves the settings at their defaults, so the list is SELVAN.TXT.
      EXPECT_EQ(result.exit_status, 0) << result.standard_error;
      EXPECT_EQ(ReadWork("SELVAN.TXT"), "Anne Smith\r\n\r\nBob Jones\r\n\r\n");
    } else {
      EXPECT_EQ(result.standard_error,
                std::string(kConfigDone) + "\a\a\aNo Output Options listed in SELVAN.CFG!\n" +
                    ReasonLine(Work() / "SELVAN.CFG", "no line of it names an output field"));
      EXPECT_EQ(result.exit_status, 1);
    }
    fs::remove(Work() / "SELVAN.TXT");
  }
}

TEST_F(FaultsE2eTest, ConfigurationOfManyLines) {
  // 100,000 lines, the keyword last; then a path value of a megabyte: the line is cut to 255
  // characters, and the path is the 243 of them behind the keyword, named whole.
  std::string lines;
  for (int i = 0; i < 100000; ++i) lines += "% comment line " + std::to_string(i) + "\r\n";
  WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\n" + lines + "USER_NAME\r\n");
  ProcessResult result = Run();
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(ReadWork("LIST.TXT"), "Anne Smith\r\n\r\nBob Jones\r\n\r\n");

  WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH " + std::string(1 << 20, 'P') +
              "\r\nUSER_NAME\r\n");
  result = Run();
  EXPECT_EQ(result.standard_error, std::string(kConfigDone) + "Reading USER.LST and Writing " +
                                       std::string(243, 'P') + " ... Done!\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadWork(std::string(243, 'P')), "Anne Smith\r\n\r\nBob Jones\r\n\r\n");
}

TEST_F(FaultsE2eTest, ThreeHundredOutputKeywords) {
  // The first 66 keywords over and over, 300 lines: every field is written once, at the position
  // of its last line, so keywords 37 to 66 (last seen in the fourth round) come before 1 to 36.
  const auto& keywords = host_bytes::kOutputKeywords;
  std::string config = "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\n";
  for (int i = 0; i < 300; ++i) config += std::string(keywords[i % 66]) + "\r\n";
  WriteConfig(config);
  UserRecordBytes user = host_bytes::User(1, "ANNE SMITH");
  user.Set(ub::NUMBER_OF_DOWNLOADS, 4242);  // slot 37
  WriteHost("DATA/USER.LST", host_bytes::UserFile({user}));

  ProcessResult result = Run();
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  const std::string list = ReadWork("LIST.TXT");
  std::string rest;
  const std::vector<std::string> lines = CrLfLines(list, rest);
  ASSERT_EQ(rest, "");           // every line ends with CR LF
  ASSERT_EQ(lines.size(), 67u);  // 66 fields and the empty line after the user
  EXPECT_EQ(lines[0], "4242");
  EXPECT_EQ(lines[30], "Anne Smith");  // slot 1 comes 31st
  EXPECT_EQ(lines[66], "");
}

TEST_F(FaultsE2eTest, ExchangeFileOfManyExchanges) {
  // 100,000 exchanges in increasing order, the worst order for an unbalanced tree; the user's
  // exchange is the last one.
  std::string exchanges = "555\r\nthe local exchanges\r\n";
  for (int i = 0; i < 100000; ++i) exchanges += std::to_string(100000 + i) + "\r\n";
  exchanges += "123\r\n";
  dir_.Write("work/SELVAN.FON", exchanges);
  UserRecordBytes local = host_bytes::User(1, "ANNE SMITH");
  local.Set(ub::PHONE, "555-123-4567");
  UserRecordBytes remote = host_bytes::User(2, "BOB JONES");
  remote.Set(ub::PHONE, "555-999-4567");
  WriteHost("DATA/USER.LST", host_bytes::UserFile({local, remote}));
  WriteConfig(Config("SEARCH_LOCAL_PHONE PHONE\r\n"));

  ProcessResult result = Run();
  EXPECT_EQ(result.standard_error, std::string(kConfigDone) + "Reading SELVAN.FON ... Done!\n" +
                                       "Reading USER.LST and Writing LIST.TXT ... Done!\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(ReadWork("LIST.TXT"), "Anne Smith\r\n\r\n");
}

}  // namespace
}  // namespace selvan::testing
