// The runner of the end-to-end tests: a child that cannot start its program fails the test with
// the reason, instead of handing back an exit status for the test to compare with the program's.
#include "process_runner.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

// Runs `program` and expects the one failure "could not run <program> as uid <uid>: <reason>".
void ExpectNotStarted(const std::string& program, const ProcessOptions& options, uid_t uid,
                      const std::string& reason) {
  ProcessResult result;
  EXPECT_NONFATAL_FAILURE(
      result = RunProcess(program, {}, options),
      "could not run " + program + " as uid " + std::to_string(uid) + ": " + reason);
  EXPECT_EQ(result.exit_status, kCouldNotStart);
  EXPECT_EQ(result.standard_output, "");
  EXPECT_EQ(result.standard_error, "");
}

TEST(ProcessRunnerTest, AChildThatCannotStartItsProgramSaysWhy) {
  TempDir dir;
  dir.Write("TEXT", "not a program\n");
  const std::string text = (dir.path() / "TEXT").string();
  struct Case {
    std::string program;
    fs::path directory;
    std::string reason;
  } cases[] = {
      {(dir.path() / "NONE").string(), {}, "No such file or directory"},
      {text, {}, "Permission denied"},
      {SELVAN_BINARY, dir.path() / "GONE",
       "cannot enter " + (dir.path() / "GONE").string() + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " in " + c.directory.string());
    ProcessOptions options;
    options.directory = c.directory;
    options.standard_input = "input that nobody reads\n";
    ExpectNotStarted(c.program, options, geteuid(), c.reason);
  }
}

// The fault of a checkout in a private directory: the other account cannot reach the program
// there. The runner names the program and the account, and the reason.
TEST(ProcessRunnerTest, AProgramBelowAPrivateDirectoryIsOutOfAnotherAccountsReach) {
  std::string why;
  if (!CanRunAs(kNobody, why)) GTEST_SKIP() << why;
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  const fs::path program = dir.path() / "bin" / "selvan";
  fs::create_directories(program.parent_path());
  fs::copy_file(SELVAN_BINARY, program);
  ASSERT_EQ(chmod(program.parent_path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  ProcessOptions options;
  options.run_as = kNobody;
  ExpectNotStarted(program.string(), options, kNobody, "Permission denied");

  // Run by this account, the same copy starts.
  options.run_as.reset();
  EXPECT_EQ(RunProcess(program.string(), {"--version"}, options).exit_status, 0);
}

}  // namespace
}  // namespace selvan::testing
