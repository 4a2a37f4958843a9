#include "run/run_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/memory_file_system.h"
#include "support/recording_console.h"

namespace selvan {
namespace {

constexpr CalendarDate kToday{2026, 12, 22};

// A status file whose data path is C:\BBS\DATA\ (no check of the data path).
std::string StatusFile() {
  std::string record(6253, '\0');
  const std::string path = "C:\\BBS\\DATA\\";
  record[814] = static_cast<char>(path.size());
  std::memcpy(record.data() + 815, path.data(), path.size());
  return record;
}

// A user file of record 0 and `users` users named USER<n>.
std::string UserFile(int users) {
  std::string file(585 * static_cast<std::size_t>(users + 1), '\0');
  for (int n = 1; n <= users; ++n) {
    char* record = file.data() + 585 * n;
    std::string name = "USER" + std::to_string(n);
    record[0] = static_cast<char>(name.size());
    std::memcpy(record + 1, name.data(), name.size());
    record[464] = static_cast<char>(n & 0xFF);
    record[465] = static_cast<char>(n >> 8);
  }
  return file;
}

class RunProgramTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args = {}) {
    return RunProgram(args, kToday, files_, console_);
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
};

TEST_F(RunProgramTest, MissingConfigurationStopsWithStatusOneAndRestoresTheCursor) {
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript, "\a\a\aUnable to access SELVAN.CFG!\n");
  EXPECT_EQ(console_.titles, 1);
  EXPECT_FALSE(console_.cursor_hidden);
  EXPECT_EQ(console_.restores, 1);
}

TEST_F(RunProgramTest, ConfigurationWithoutOutputKeywordsStops) {
  files_.AddFile("SELVAN.CFG", "");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n");
}

TEST_F(RunProgramTest, WholeRunWritesTheListAndSucceeds) {
  files_.AddFile("SELVAN.CFG", "OUTPUT_PATH C:\\OUT\\LIST.TXT\r\nUSER_NAME\r\n");
  files_.AddFile("C:\\BBS\\STATUS.DAT", StatusFile());
  files_.AddFile("C:\\BBS\\DATA\\USER.LST", UserFile(2));
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n"
            "Reading USER.LST and Writing LIST.TXT ... Done!\n");
  EXPECT_EQ(files_.Contents("C:\\OUT\\LIST.TXT"), "User1\r\n\r\nUser2\r\n\r\n");
  EXPECT_EQ(console_.restores, 1);
}

TEST_F(RunProgramTest, FailureAfterTheExchangesWereLoadedStillEndsCleanly) {
  files_.AddFile("SELVAN.CFG", "SEARCH_LOCAL_PHONE\r\nUSER_NAME\r\n");
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n"
            "Reading SELVAN.FON ... Done!\n"
            "\a\a\aUnable to access STATUS.DAT!\n");
  EXPECT_EQ(console_.restores, 1);
}

}  // namespace
}  // namespace selvan
