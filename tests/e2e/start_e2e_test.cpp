// The built program started the ways shells, daemons and schedulers start it: with standard
// streams closed, and with options on its command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

constexpr const char* kConsoleLines =
    "Reading SELVAN.CFG ... Done!\nReading USER.LST and Writing LIST.TXT ... Done!\n";
constexpr const char* kList = "Anne Smith\r\n\r\nBob Jones\r\n\r\n";

class StartE2eTest : public ::testing::Test {
 protected:
  StartE2eTest() {
    dir_.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\").bytes());
    dir_.Write("c/BBS/USER.LST", host_bytes::UserFileOfNames({"ANNE SMITH", "BOB JONES"}));
    fs::create_directories(dir_.path() / "work");
  }

  ProcessResult Run(const std::vector<std::string>& args, const std::vector<int>& closed = {}) {
    const std::string status = dir_.Read("c/BBS/STATUS.DAT");
    const std::string users = dir_.Read("c/BBS/USER.LST");
    ProcessOptions options;
    options.directory = dir_.path() / "work";
    options.environment = {{"SELVAN_DRIVE_C", (dir_.path() / "c").string()}};
    options.closed_descriptors = closed;
    ProcessResult result = RunSelvan(args, options);
    EXPECT_EQ(dir_.Read("c/BBS/STATUS.DAT"), status) << "STATUS.DAT changed";
    EXPECT_EQ(dir_.Read("c/BBS/USER.LST"), users) << "USER.LST changed";
    return result;
  }

  void WriteConfig(const std::string& contents) { dir_.Write("work/SELVAN.CFG", contents); }
  std::string ReadWork(const std::string& name) const { return dir_.Read("work/" + name); }
  std::vector<std::string> WorkEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path() / "work")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
};

// Started with standard streams closed (`selvan <&- >&- 2>&-`), the run still writes its
// messages to standard error (or nowhere) and its list to its file, never one into the other.
TEST_F(StartE2eTest, ClosedStandardStreams) {
  const std::vector<int> cases[] = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  for (const std::vector<int>& closed : cases) {
    std::string names;
    for (int fd : closed) names += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + names);
    fs::remove(dir_.path() / "work" / "LIST.TXT");
    ProcessResult result = Run({}, closed);
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(ReadWork("LIST.TXT"), kList);
    const bool error_open = std::find(closed.begin(), closed.end(), 2) == closed.end();
    EXPECT_EQ(result.standard_error, error_open ? kConsoleLines : "");
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"LIST.TXT", "SELVAN.CFG"}));
  }

  // A list meant for a closed standard output would reach no one: writing it fails, even when
  // it holds no byte (JSON Lines, nobody selected), and no file takes it.
  for (const char* settings : {"", "OUTPUT_FORMAT JSON\r\nSEARCH_SL > 200\r\n"}) {
    SCOPED_TRACE(settings);
    WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\n" + std::string(settings) + "USER_NAME\r\n");
    fs::remove(dir_.path() / "work" / "LIST.TXT");
    ProcessResult result = Run({}, {1});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              "Reading SELVAN.CFG ... Done!\nReading USER.LST and Writing standard output ... "
              "\a\a\aUnable to write standard output!\n"
              "  standard output: was closed when the run began\n");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"SELVAN.CFG"});
  }
}

// An unknown option is refused before anything is read or written.
TEST_F(StartE2eTest, UnknownOptionsAreRefused) {
  WriteConfig("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  for (const Args& args : {Args{"-x"}, Args{"--list"}, Args{"SELVAN.CFG", "-v"}}) {
    SCOPED_TRACE(args.back());
    ProcessResult result = Run(args);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.standard_error,
              "selvan: unknown option '" + args.back() + "'\nTry 'selvan --help'.\n");
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(WorkEntries(), Args{"SELVAN.CFG"});
  }
}

// "--" ends the options: a configuration whose name begins with "-" can still be named.
TEST_F(StartE2eTest, DoubleDashEndsTheOptions) {
  dir_.Write("work/-my.cfg", "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  ProcessResult result = Run({"--", "-my.cfg"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error,
            "Reading -MY.CFG ... Done!\nReading USER.LST and Writing LIST.TXT ... Done!\n");
  EXPECT_EQ(ReadWork("LIST.TXT"), kList);

  // Two names after it are two names.
  result = Run({"--", "-my.cfg", "-my.cfg"});
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_EQ(result.standard_error,
            "selvan: one configuration file at most (got 2)\nTry 'selvan --help'.\n");
}

}  // namespace
}  // namespace selvan::testing
