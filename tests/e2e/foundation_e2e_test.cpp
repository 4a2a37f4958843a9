// The built program started as a process: finding and reading its configuration, and the
// messages and exit status of the configuration's failures, as a batch file or cron job sees
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "process_runner.h"

namespace selvan::testing {
namespace {

class FoundationE2eTest : public ::testing::Test {
 protected:
  ProcessResult Run(const std::vector<std::string>& args,
                    std::map<std::string, std::string> environment = {}) {
    ProcessOptions options;
    options.directory = dir_.path();
    options.environment = std::move(environment);
    return RunSelvan(args, options);
  }

  TempDir dir_;
};

TEST_F(FoundationE2eTest, EmptyDirectoryHasNoConfiguration) {
  ProcessResult result = Run({});
  EXPECT_EQ(result.standard_error,
            "\a\a\aUnable to access SELVAN.CFG!\n" +
                ReasonLine(dir_.path() / "SELVAN.CFG", "No such file or directory"));
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(FoundationE2eTest, ConfigurationWithoutOutputKeywords) {
  for (const char* name : {"SELVAN.CFG", "selvan.cfg"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    dir.Write(name, "");
    ProcessOptions options;
    options.directory = dir.path();
    ProcessResult result = RunSelvan({}, options);
    // The path is the file found, as it is spelt.
    EXPECT_EQ(result.standard_error,
              "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n" +
                  ReasonLine(dir.path() / name, "no line of it names an output field"));
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.exit_status, 1);
  }
}

TEST_F(FoundationE2eTest, ConfigurationThatCannotBeRead) {
  // A directory opens for reading but gives no lines: the error lands behind the head.
  std::filesystem::create_directory(dir_.path() / "SELVAN.CFG");
  ProcessResult result = Run({});
  EXPECT_EQ(result.standard_error, "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n" +
                                       ReasonLine(dir_.path() / "SELVAN.CFG", "Is a directory"));
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(FoundationE2eTest, ConfigurationNamedWithDriveAndDirectory) {
  dir_.Write("c/cfg/my.cfg", "% a list of nothing\r\nstatus_path c:\\bbs\r\n");
  dir_.Write("SELVAN.CFG", "USER_NAME\r\n");  // not read
  const std::map<std::string, std::string> drive = {
      {"SELVAN_DRIVE_C", (dir_.path() / "c").string()}};

  ProcessResult result = Run({"c:\\cfg\\my.cfg"}, drive);
  EXPECT_EQ(result.standard_error,
            "Reading MY.CFG ... Done!\n\a\a\aNo Output Options listed in MY.CFG!\n" +
                ReasonLine(dir_.path() / "c/cfg/my.cfg", "no line of it names an output field"));
  EXPECT_EQ(result.exit_status, 1);

  // A name that finds no file keeps its upper case.
  result = Run({"C:/CFG/NONE.CFG"}, drive);
  EXPECT_EQ(result.standard_error,
            "\a\a\aUnable to access NONE.CFG!\n" +
                ReasonLine(dir_.path() / "c/cfg/NONE.CFG", "No such file or directory"));
  EXPECT_EQ(result.exit_status, 1);
}

// Two names (a *.cfg the shell expanded) are a usage error: nothing is read or written, and a
// check says no more.
TEST_F(FoundationE2eTest, TwoConfigurationNamesAreAUsageError) {
  dir_.Write("A.CFG", "OUTPUT_PATH A.TXT\r\nUSER_NAME\r\n");
  dir_.Write("B.CFG", "OUTPUT_PATH B.TXT\r\nUSER_NAME\r\n");
  dir_.Write("SELVAN.CFG", "OUTPUT_PATH SELVAN.TXT\r\nUSER_NAME\r\n");
  const auto before = Snapshot(dir_.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"A.CFG", "B.CFG"}, {"--check", "A.CFG", "B.CFG"}}) {
    SCOPED_TRACE(args.front());
    ProcessResult result = Run(args);
    EXPECT_EQ(result.standard_error,
              "selvan: one configuration file at most (got 2)\nTry 'selvan --help'.\n");
    EXPECT_EQ(result.standard_output, "");
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed or was made";
  }
}

// --strict: a line that is not read as written stops the run once the configuration is read,
// before any other file is opened or made, and the check fails with the same message; the line
// under it names the configuration by its absolute path and says the warning again.
TEST_F(FoundationE2eTest, StrictStopsAtALineNotReadAsWritten) {
  dir_.Write("NEWS.CFG",
             "STATUS_PATH BBS\r\nOUTPUT_PATH NEWS.TXT\r\nOUTPUT_FORMAT CVS\r\nUSER_NAME\r\n");
  const auto before = Snapshot(dir_.path());
  const std::string stop =
      "Line 3 of NEWS.CFG is not read as written: ignored: OUTPUT_FORMAT takes TEXT, CSV, JSON "
      "or LABELS, not \"CVS\"; it stays TEXT (the default)";
  const std::string reason = ReasonLine(dir_.path() / "NEWS.CFG",
                                        "ignored: OUTPUT_FORMAT takes TEXT, CSV, JSON or LABELS, "
                                        "not \"CVS\"; it stays TEXT (the default)");
  ProcessResult result = Run({"--strict", "news.cfg"});
  EXPECT_EQ(result.standard_error, "Reading NEWS.CFG ... Done!\n\a\a\a" + stop + "\n" + reason);
  EXPECT_EQ(result.exit_status, 1);

  result = Run({"news.cfg", "--check", "--strict"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_TRUE(result.standard_output.ends_with("\ncheck failed: a run would stop with \"" + stop +
                                               "\"\n" + reason))
      << result.standard_output;
  EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed or was made";

  // Without --strict the run goes on, to the first stop it meets.
  result = Run({"news.cfg"});
  EXPECT_EQ(result.standard_error,
            "Reading NEWS.CFG ... Done!\n\a\a\aUnable to access STATUS.DAT!\n" +
                ReasonLine(dir_.path() / "BBS" / "STATUS.DAT", "No such file or directory"));
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(FoundationE2eTest, PhoneCriterionWithoutExchangeFile) {
  dir_.Write("SELVAN.CFG", "SEARCH_REMOTE_PHONE PHONE2\nUSER_NAME\n");
  ProcessResult result = Run({});
  EXPECT_EQ(result.standard_error,
            "Reading SELVAN.CFG ... Done!\n\a\a\aUnable to access SELVAN.FON!\n" +
                ReasonLine(dir_.path() / "SELVAN.FON", "No such file or directory"));
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(FoundationE2eTest, HelpAndVersionAnswerOnStandardOutput) {
  ProcessResult help = Run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_EQ(help.standard_error, "");
  EXPECT_NE(help.standard_output.find("SELVAN_DRIVE_"), std::string::npos) << help.standard_output;
  EXPECT_NE(help.standard_output.find("Exit status"), std::string::npos) << help.standard_output;
  ProcessResult short_help = Run({"-h"});
  EXPECT_EQ(short_help.exit_status, 0);
  EXPECT_EQ(short_help.standard_output, help.standard_output);

  for (const char* option : {"--version", "-V"}) {
    ProcessResult version = Run({option});
    EXPECT_EQ(version.exit_status, 0);
    EXPECT_EQ(version.standard_error, "");
    EXPECT_EQ(version.standard_output, "selvan 1.0\n");
  }
}

}  // namespace
}  // namespace selvan::testing
