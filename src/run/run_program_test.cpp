/*
 * Runs the whole job against files in memory and a console that records what it is told, then
 * compares exit status, transcript and written list. Each test gets a fresh fixture, so it adds
 * just the files its run should find; a file left out is how a failure is provoked.
 */
#include "run/run_program.h"

#include <gtest/gtest.h>

#include <string>

#include "host_bytes/host_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

// Handed to the run as its date, so results do not depend on the machine's clock.
constexpr CalendarDate kToday{2026, 12, 22};

class RunProgramTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args = {}) { return RunProgram(args, kToday, files_, console_); }

  MemoryFileSystem files_;
  RecordingConsole console_;
};

TEST_F(RunProgramTest, MissingConfigurationStopsWithStatusOneAndRestoresTheCursor) {
  // With no arguments the run looks for SELVAN.CFG, which was not added.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript,
            "\a\a\aUnable to access SELVAN.CFG!\n  SELVAN.CFG: No such file or directory\n");
  EXPECT_EQ(console_.titles, 1);
  EXPECT_FALSE(console_.cursor_hidden);
  // Success and fatal stop each restore the cursor on their own path; a count of 1 catches a path
  // doing it twice.
  EXPECT_EQ(console_.restores, 1);
}

TEST_F(RunProgramTest, ConfigurationWithoutOutputKeywordsStops) {
  files_.AddFile("SELVAN.CFG", "");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n"
            "  SELVAN.CFG: no line of it names an output field\n");
}

TEST_F(RunProgramTest, WholeRunWritesTheListAndSucceeds) {
  files_.AddFile("SELVAN.CFG", "OUTPUT_PATH C:\\OUT\\LIST.TXT\r\nUSER_NAME\r\n");
  // The data path C:\BBS\DATA\, unchecked; users named USER1 and USER2.
  files_.AddFile("C:\\BBS\\STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  files_.AddFile("C:\\BBS\\DATA\\USER.LST", host_bytes::NumberedUsers(2, "USER"));
  EXPECT_EQ(Run(), 0);
  // A single pass over USER.LST shows here: this layout needs no measuring pass, which would add
  // its own line.
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n"
            "Reading USER.LST and Writing LIST.TXT ... Done!\n");
  EXPECT_EQ(files_.Contents("C:\\OUT\\LIST.TXT"), "User1\r\n\r\nUser2\r\n\r\n");
  EXPECT_EQ(console_.restores, 1);
}

TEST_F(RunProgramTest, FailureAfterTheExchangesWereLoadedStillEndsCleanly) {
  files_.AddFile("SELVAN.CFG", "SEARCH_LOCAL_PHONE\r\nUSER_NAME\r\n");
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  // STATUS.DAT is absent, so the steps stop before any list is opened.
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n"
            "Reading SELVAN.FON ... Done!\n"
            "\a\a\aUnable to access STATUS.DAT!\n"
            "  C:\\BBS\\STATUS.DAT: No such file or directory\n");
  EXPECT_EQ(console_.restores, 1);
}

}  // namespace
}  // namespace selvan
