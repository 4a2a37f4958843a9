// Whole runs of the built program against a small host directory written here byte by byte:
// the list it writes, its console lines, its exit status, and that the host's files are never
// changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;
using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

constexpr const char* kStatusFile = "c/bbs/STATUS.DAT";
constexpr const char* kUserFile = "c/bbs/data/USER.LST";
constexpr const char* kConfigLine = "Reading SELVAN.CFG ... Done!\n";
constexpr const char* kWritingLine = "Reading USER.LST and Writing LIST.TXT ... ";

UserRecordBytes User(int16_t number, const char* name, uint8_t level, const char* phone) {
  UserRecordBytes user;
  user.Number(number).Name(name).Set(f::SECURITY_LEVEL, level).Set(f::PHONE, phone);
  return user;
}

class RunE2eTest : public ::testing::Test {
 protected:
  RunE2eTest() {
    dir_.Write(kStatusFile, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
    // Records 1 to 5; record 4 is stale (its number is not its position).
    dir_.Write(kUserFile, host_bytes::UserFile({
                              User(1, "JOHN SMITH", 20, "555-123-4567"),
                              User(2, "MARY O'BRIEN", 5, "555-777-0001"),
                              User(3, "AL", 30, "555-456-9999"),
                              User(9, "STALE RECORD", 99, "555-123-0000"),
                              User(5, "ANNE-MARIE JONES", 10, "212-123-4567"),
                          }));
    environment_["SELVAN_DRIVE_C"] = (dir_.path() / "c").string();
  }

  // Runs the program in the temporary directory with `config` as SELVAN.CFG (and `args`), then
  // checks that the host's files are as they were.
  ProcessResult Run(const std::string& config, const std::vector<std::string>& args = {}) {
    dir_.Write("SELVAN.CFG", config);
    const std::string status = dir_.Read(kStatusFile);
    const std::string users = dir_.Read(kUserFile);
    ProcessOptions options;
    options.directory = dir_.path();
    options.environment = environment_;
    ProcessResult result = RunSelvan(args, options);
    EXPECT_EQ(dir_.Read(kStatusFile), status) << "STATUS.DAT changed";
    EXPECT_EQ(dir_.Read(kUserFile), users) << "USER.LST changed";
    return result;
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_.path() / name); }

  TempDir dir_;
  std::map<std::string, std::string> environment_;
};

constexpr const char* kPlainConfig =
    "STATUS_PATH C:\\BBS\r\n"
    "OUTPUT_PATH LIST.TXT\r\n"
    "SEARCH_SL >= 10\r\n"
    "USER_NAME\r\n"
    "PHONE\r\n"
    "USER_NUMBER\r\n";

TEST_F(RunE2eTest, BlockLayout) {
  ProcessResult result = Run(kPlainConfig);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) + kWritingLine + "Done!\n");
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(dir_.Read("LIST.TXT"),
            "John Smith\r\n555-123-4567\r\n#1\r\n\r\n"
            "Al\r\n555-456-9999\r\n#3\r\n\r\n"
            "Anne-Marie Jones\r\n212-123-4567\r\n#5\r\n\r\n");
}

TEST_F(RunE2eTest, SingleLineLayoutWithHeaderAndFooter) {
  dir_.Write("HEAD.TXT", "USERS OF THE BOARD\r\n");
  dir_.Write("FOOT.TXT", "-- END --");
  ProcessResult result = Run(std::string(kPlainConfig) +
                             "SINGLE_LINE 2\r\n"
                             "OUTPUT_HEADER_PATH HEAD.TXT\r\n"
                             "OUTPUT_FOOTER_PATH FOOT.TXT\r\n"
                             "USER_NAME\r\n");  // listed again: its first position stays empty
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) +
                                       "Reading USER.LST ... Done!\n"
                                       "Adding HEAD.TXT to LIST.TXT ... Done!\n" +
                                       kWritingLine +
                                       "Done!\n"
                                       "Adding FOOT.TXT to LIST.TXT ... Done!\n");
  // Columns: the phone's fixed 12, the widest number (#5, 2) and name (16), each plus 2.
  EXPECT_EQ(dir_.Read("LIST.TXT"),
            "USERS OF THE BOARD\r\n"
            "555-123-4567  #1  John Smith        \r\n"
            "555-456-9999  #3  Al                \r\n"
            "212-123-4567  #5  Anne-Marie Jones  \r\n"
            "-- END --\r\n");
}

// A path of the configuration is used whole, however long: cut to 79 characters, each of these
// would name another file.
TEST_F(RunE2eTest, PathsLongerThan79CharactersAreUsedWhole) {
  const std::string status_dir =
      "BOARD/THE_DIRECTORY_OF_THE_BOARDS_OWN_STATUS_FILE/AND_ONE_LEVEL_BELOW_IT_FOR_GOOD_MEASURE";
  const std::string lists = "LISTS_OF_THE_MEMBERS_WHO_ASKED_FOR_THE_NEWSLETTER_BY_MAIL";
  const std::string header = lists + "/THE_HEADER_OF_EVERY_NEWSLETTER_LIST.TXT";
  const std::string list = lists + "/THE_MEMBERS_WHO_ASKED_FOR_THE_NEWSLETTER.TXT";
  const auto dos = [](std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
  };
  ASSERT_GT(dos("C:\\" + status_dir).size(), 79u);
  ASSERT_GT(dos(header).size(), 79u);
  ASSERT_GT(dos(list).size(), 79u);
  dir_.Write("c/" + status_dir + "/STATUS.DAT",
             host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  dir_.Write(header, "NEWSLETTER\r\n");
  ProcessResult result =
      Run("STATUS_PATH C:\\" + dos(status_dir) + "\r\nOUTPUT_PATH " + dos(list) +
          "\r\nOUTPUT_HEADER_PATH " + dos(header) + "\r\nSEARCH_SL >= 20\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(dir_.Read(list), "NEWSLETTER\r\nJohn Smith\r\n\r\nAl\r\n\r\n");
}

// The list is a file the run creates, and takes the case its name is written in; an existing
// file or directory of that name in another case is found as every name is, and the list takes
// its place there. Messages and the check's OUTPUT_PATH name the list as written; the check's
// path and verdict, and the line under a stop, the path of the file that is (or would be)
// written.
TEST_F(RunE2eTest, TheListTakesTheCaseItsNameIsWrittenIn) {
  const struct {
    const char* what;
    std::vector<std::string> before;  // entries made first: "name/" a directory, "name" a file
    const char* output_path;
    const char* list;                // where the list is then, relative to the directory
    std::vector<std::string> after;  // every entry of the directory but SELVAN.CFG and c/
  } cases[] = {
      {"a new list", {}, "active50.csv", "active50.csv", {"active50.csv"}},
      {"a new list in capitals", {}, "MAIL.TXT", "MAIL.TXT", {"MAIL.TXT"}},
      {"an old list in another case", {"mail.txt"}, "MAIL.TXT", "mail.txt", {"mail.txt"}},
      {"a directory in another case",
       {"Lists/"},
       "LISTS\\Week.txt",
       "Lists/Week.txt",
       {"Lists", "Lists/Week.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& entry : c.before) {
      if (entry.ends_with('/')) {
        fs::create_directory(dir_.path() / entry);
      } else {
        dir_.Write(entry, "the old list\r\n");
        fs::permissions(dir_.path() / entry, fs::perms(0640));
      }
    }
    const std::string config =
        "STATUS_PATH C:\\BBS\r\noutput_path " + std::string(c.output_path) + "\r\nUSER_NAME\r\n";
    const std::string written =
        std::string(c.output_path).substr(std::string(c.output_path).find_last_of('\\') + 1);
    const std::string list_path = (dir_.path() / c.list).string();

    ProcessResult result = Run(config, {"--check"});
    EXPECT_EQ(result.exit_status, 0) << result.standard_output;
    EXPECT_NE(result.standard_output.find("\n  OUTPUT_PATH     " + std::string(c.output_path) +
                                          "\n  path            " + list_path + "\n"),
              std::string::npos)
        << result.standard_output;
    EXPECT_TRUE(result.standard_output.ends_with("\ncheck passed: a run would list 4 users in " +
                                                 list_path + "\n"))
        << result.standard_output;

    result = Run(config);
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_error, std::string(kConfigLine) + "Reading USER.LST and Writing " +
                                         written + " ... Done!\n");
    EXPECT_EQ(dir_.Read(c.list),
              "John Smith\r\n\r\nMary O'Brien\r\n\r\nAl\r\n\r\nAnne-Marie Jones\r\n\r\n");
    std::vector<std::string> entries;
    for (const auto& [entry, state] : Snapshot(dir_.path())) {
      if (entry != "SELVAN.CFG" && entry != "c" && !entry.starts_with("c/")) {
        entries.push_back(entry);
      }
    }
    EXPECT_EQ(entries, c.after);
    // A new list is its owner's alone; a replaced one keeps its mode.
    EXPECT_EQ(fs::status(list_path).permissions(),
              fs::perms(c.before.empty() || c.before[0].ends_with('/') ? 0600 : 0640));
    for (const std::string& entry : c.after) fs::remove_all(dir_.path() / entry);
  }

  // A PDF of labels is a list like any other.
  ProcessResult result =
      Run("STATUS_PATH C:\\BBS\r\nOUTPUT_FORMAT LABELS\r\nOUTPUT_PATH Labels.pdf\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(result.standard_error,
            std::string(kConfigLine) + "Reading USER.LST and Writing Labels.pdf ... Done!\n");
  EXPECT_TRUE(dir_.Read("Labels.pdf").starts_with("%PDF-"));
  EXPECT_FALSE(Exists("LABELS.PDF"));
  fs::remove(dir_.path() / "Labels.pdf");

  // The list's place is taken by a directory: the message names the list as written, the line
  // under it the directory that is there.
  fs::create_directory(dir_.path() / "mail.txt");
  result = Run("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH MAIL.TXT\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) + "\a\a\aUnable to create MAIL.TXT!\n" +
                                       ReasonLine(dir_.path() / "mail.txt", "Is a directory"));
}

TEST_F(RunE2eTest, NobodySelected) {
  dir_.Write("LIST.TXT", std::string(10000, 'x'));
  ProcessResult result =
      Run("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\n"
          "SEARCH_SL > 200\r\nSINGLE_LINE\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir_.Read("LIST.TXT"), "No users matched the search criteria!\r\n");
}

TEST_F(RunE2eTest, OneUserByNumber) {
  ProcessResult result = Run(std::string(kPlainConfig) + "SEARCH_USER_NUMBER 3\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir_.Read("LIST.TXT"), "Al\r\n555-456-9999\r\n#3\r\n\r\n");

  // Record 4 exists but holds no user 4; 6 lies beyond the file.
  for (const char* number : {"4", "6"}) {
    SCOPED_TRACE(number);
    result = Run(std::string(kPlainConfig) + "SEARCH_USER_NUMBER " + number + "\r\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(dir_.Read("LIST.TXT"), "No users matched the search criteria!\r\n");
  }
}

TEST_F(RunE2eTest, LocalAndRemotePhones) {
  dir_.Write("SELVAN.FON", "555\r\nlocal exchanges of the board\r\n123\r\n456\r\n");
  const std::string config = "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n";
  ProcessResult result = Run(config + "SEARCH_LOCAL_PHONE PHONE\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error,
            std::string(kConfigLine) + "Reading SELVAN.FON ... Done!\n" + kWritingLine + "Done!\n");
  EXPECT_EQ(dir_.Read("LIST.TXT"), "John Smith\r\n\r\nAl\r\n\r\n");

  result = Run(config + "SEARCH_REMOTE_PHONE\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir_.Read("LIST.TXT"), "Mary O'Brien\r\n\r\nAnne-Marie Jones\r\n\r\n");
}

TEST_F(RunE2eTest, PhoneCriterionWithoutExchangeFile) {
  ProcessResult result = Run(std::string(kPlainConfig) + "SEARCH_LOCAL_PHONE PHONE\r\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error,
            std::string(kConfigLine) + "\a\a\aUnable to access SELVAN.FON!\n" +
                ReasonLine(dir_.path() / "SELVAN.FON", "No such file or directory"));
  EXPECT_FALSE(Exists("LIST.TXT"));
}

TEST_F(RunE2eTest, ListOnStandardOutput) {
  ProcessResult result =
      Run("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\nSEARCH_SL = 30\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_output, "Al\r\n\r\n");
  EXPECT_EQ(result.standard_error,
            std::string(kConfigLine) + "Reading USER.LST and Writing standard output ... Done!\n");
}

TEST_F(RunE2eTest, HostFileFailures) {
  struct Case {
    const char* what;
    const std::string* status;  // STATUS.DAT's contents; null: no such file
    bool user_file;
    std::string lines;
  };
  const std::string status = host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes();
  const std::string users = dir_.Read(kUserFile);
  const std::string short_status = status.substr(0, 6000);
  const Case cases[] = {
      {"no STATUS.DAT", nullptr, true,
       "\a\a\aUnable to access STATUS.DAT!\n" +
           ReasonLine(dir_.path() / kStatusFile, "No such file or directory")},
      {"short STATUS.DAT", &short_status, true,
       "\a\a\aUnable to read STATUS.DAT!\n" +
           ReasonLine(dir_.path() / kStatusFile, "is 6,000 bytes, not 6,253")},
      {"no USER.LST", &status, false,
       "\a\a\aUnable to access USER.LST!\n" +
           ReasonLine(dir_.path() / kUserFile, "No such file or directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir_.path() / kStatusFile);
    std::filesystem::remove(dir_.path() / kUserFile);
    if (c.status) dir_.Write(kStatusFile, *c.status);
    if (c.user_file) dir_.Write(kUserFile, users);
    dir_.Write("LIST.TXT", "OLD LIST");
    ProcessResult result = Run(kPlainConfig);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error, std::string(kConfigLine) + c.lines);
    EXPECT_EQ(dir_.Read("LIST.TXT"), "OLD LIST");  // left alone: the list was not begun
  }
}

TEST_F(RunE2eTest, OutputDirectoryMissing) {
  ProcessResult result = Run(std::string(kPlainConfig) + "OUTPUT_PATH C:\\NOWHERE\\LIST.TXT\r\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error,
            std::string(kConfigLine) + "\a\a\aUnable to create LIST.TXT!\n" +
                ReasonLine(dir_.path() / "c/NOWHERE/LIST.TXT", "No such file or directory"));
}

TEST_F(RunE2eTest, OutputOnAFullDevice) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  environment_["SELVAN_DRIVE_D"] = "/dev";
  const std::string config = std::string(kPlainConfig) + "OUTPUT_PATH D:\\FULL\r\n";
  // A short list waits in the buffer until the end of the scan: the full disk shows before
  // "Done!".
  ProcessResult result = Run(config);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) +
                                       "Reading USER.LST and Writing FULL ... "
                                       "\a\a\aUnable to write FULL!\n" +
                                       ReasonLine("/dev/full", "No space left on device"));

  // A long one fills the buffer while the users are written.
  std::vector<UserRecordBytes> many;
  for (int16_t n = 1; n <= 3000; ++n) many.push_back(User(n, "A USER OF THE BOARD", 50, "555"));
  dir_.Write(kUserFile, host_bytes::UserFile(many));
  result = Run(config);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) +
                                       "Reading USER.LST and Writing FULL ... "
                                       "\a\a\aUnable to write FULL!\n" +
                                       ReasonLine("/dev/full", "No space left on device"));
}

TEST_F(RunE2eTest, FailedFooterLeavesTheListOfTheRunBefore) {
  // A directory opens like a file but cannot be read.
  std::filesystem::create_directories(dir_.path() / "FOOTDIR");
  dir_.Write("HEAD.TXT", "TOP\r\n");
  dir_.Write("LIST.TXT", "YESTERDAY'S LIST\r\n");
  ProcessResult result = Run(std::string(kPlainConfig) +
                             "OUTPUT_HEADER_PATH HEAD.TXT\r\nOUTPUT_FOOTER_PATH FOOTDIR\r\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.standard_error, std::string(kConfigLine) +
                                       "Adding HEAD.TXT to LIST.TXT ... Done!\n" + kWritingLine +
                                       "Done!\n"
                                       "Adding FOOTDIR to LIST.TXT ... "
                                       "\a\a\aUnable to read FOOTDIR!\n" +
                                       ReasonLine(dir_.path() / "FOOTDIR", "Is a directory"));
  // The whole of the new list was written, but without its footer it is not the list asked
  // for: it goes, and the one of the run before stays, the only file of its name.
  EXPECT_EQ(dir_.Read("LIST.TXT"), "YESTERDAY'S LIST\r\n");
  std::vector<std::string> lists;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find("LIST.TXT") != std::string::npos) lists.push_back(name);
  }
  EXPECT_EQ(lists, std::vector<std::string>{"LIST.TXT"});
}

}  // namespace
}  // namespace selvan::testing
