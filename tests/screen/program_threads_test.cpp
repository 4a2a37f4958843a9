// The built program making its list on several threads, on a pseudo-terminal: an ending signal
// that comes while the workers render and the writer waits on the list still ends the process
// by that signal with the terminal restored, since the workers hold the signals back and the
// main thread takes them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "emulated_terminal.h"
#include "sample_bbs.h"
#include "temp_directory.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

// The list goes into a FIFO that the test stops reading, so that the run's writer waits on it
// half way through a list longer than the FIFO holds.
constexpr const char* kListIntoAFifo =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.PIP\r\nUSER_NAME\r\nUSER_NUMBER\r\n";
constexpr int kUsers = 20000;

TEST(ProgramThreadsTest, EndingSignalsWhileThreadsWriteTheList) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempDirectory dir;
    WriteSampleBbs(dir.path(), kUsers);
    WriteFile(dir.path() / "SELVAN.CFG", kListIntoAFifo);
    const fs::path fifo = dir.path() / "LIST.PIP";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EmulatedTerminal terminal(TerminalOptions{}, RunSelvanIn(dir.path()),
                              {{"SELVAN_DRIVE_C", dir.path().string()}, {"SELVAN_THREADS", "8"}});
    // The run opens the FIFO once the user file is open; the test takes the first bytes of the
    // list and then no more.
    int reader = -1;
    std::string taken;
    ASSERT_TRUE(terminal.PumpUntil([&] {
      if (reader < 0) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
      char bytes[4096];
      if (reader >= 0 && taken.size() < 8192) {
        const ssize_t got = read(reader, bytes, sizeof bytes);
        if (got > 0) taken.append(bytes, static_cast<std::size_t>(got));
      }
      return taken.size() >= 8192;
    }));
    // The FIFO fills up and the writer waits.
    terminal.PumpUntil([] { return false; }, 200);
    EXPECT_EQ(terminal.RowText(kWindowTop + 1).rfind("Reading USER.LST and Writing LIST.PIP", 0),
              0u)
        << terminal.RowText(kWindowTop + 1);
    terminal.Signal(signal_number);
    terminal.Finish();
    close(reader);
    ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
    EXPECT_EQ(WTERMSIG(terminal.wait_status()), signal_number);
    EXPECT_EQ(terminal.bells(), 0);
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(taken.rfind("\r\n#1\r\n\r\n\r\n#2\r\n\r\n", 0), 0u) << taken.substr(0, 40);
  }
}

}  // namespace
}  // namespace selvan::testing
