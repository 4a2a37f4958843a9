// The built program making its list on several threads, on a pseudo-terminal: an ending signal
// that comes while the workers render and the writer waits on the list still ends the process
// by that signal with the terminal restored, since the workers hold the signals back and the
// main thread takes them; a list under a file name then leaves the list of the run before as
// it was, and nothing beside it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulated_terminal.h"
#include "preloaded_shim.h"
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

// The list into a regular file, which the run writes as a new file beside the list of the run
// before; the fault library holds the writes to that new file once it has `kHeldAt` bytes, as a
// disk that stops answering would, so that the run is signalled half way through the list.
constexpr const char* kListIntoAFile =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\nUSER_NUMBER\r\n";
constexpr std::uintmax_t kHeldAt = 100'000;
constexpr const char* kYesterdaysList = "YESTERDAY'S LIST\r\n";

// The names in `dir` that hold the list's name: the list, and any new file of it.
std::vector<std::string> ListFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find("LIST.TXT") != std::string::npos) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The size of the list's new file beside LIST.TXT; 0 while there is none.
std::uintmax_t NewFileSize(const fs::path& dir) {
  for (const std::string& name : ListFiles(dir)) {
    std::error_code error;
    if (name != "LIST.TXT") return fs::file_size(dir / name, error);
  }
  return 0;
}

// On one thread and on several, each signal with a run of its own, the runs side by side.
TEST(ProgramThreadsTest, EndingSignalsWhileTheListsNewFileIsHalfWritten) {
  const PreloadedShim shim;
  ASSERT_FALSE(shim.path().empty()) << "no place without blanks for the fault library";
  struct Run {
    std::string threads;
    int signal_number;
    TempDirectory dir;
    std::unique_ptr<EmulatedTerminal> terminal;
  };
  std::vector<std::unique_ptr<Run>> runs;
  std::vector<EmulatedTerminal*> terminals;
  for (const char* threads : {"1", "2", "8"}) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      auto run = std::make_unique<Run>();
      run->threads = threads;
      run->signal_number = signal_number;
      WriteSampleBbs(run->dir.path(), kUsers);
      WriteFile(run->dir.path() / "SELVAN.CFG", kListIntoAFile);
      WriteFile(run->dir.path() / "LIST.TXT", kYesterdaysList);
      run->terminal = std::make_unique<EmulatedTerminal>(
          TerminalOptions{}, RunSelvanIn(run->dir.path()),
          std::map<std::string, std::string>{
              {"SELVAN_DRIVE_C", run->dir.path().string()},
              {"SELVAN_THREADS", threads},
              {"LD_PRELOAD", shim.path()},
              {"SELVAN_FAULTS", "stall@" + std::to_string(kHeldAt)},
              // The library comes before the sanitizer's runtime, in a sanitizing build.
              {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
      terminals.push_back(run->terminal.get());
      runs.push_back(std::move(run));
    }
  }
  const std::string writing = "Reading USER.LST and Writing LIST.TXT ...";
  for (const auto& run : runs) {
    SCOPED_TRACE(run->threads);
    SCOPED_TRACE(strsignal(run->signal_number));
    EmulatedTerminal& terminal = *run->terminal;
    ASSERT_TRUE(terminal.PumpUntil([&] {
      return NewFileSize(run->dir.path()) == kHeldAt &&
             terminal.RowText(kWindowTop + 1).starts_with(writing);
    })) << terminal.RowText(kWindowTop + 1);
    // The workers go on rendering until every chunk waits for the writer.
    terminal.PumpUntil([] { return false; }, 50);
    ASSERT_EQ(ListFiles(run->dir.path()).size(), 2u);
    terminal.Signal(run->signal_number);
  }
  EmulatedTerminal::FinishAll(terminals);
  for (const auto& run : runs) {
    SCOPED_TRACE(run->threads);
    SCOPED_TRACE(strsignal(run->signal_number));
    EmulatedTerminal& terminal = *run->terminal;
    ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
    EXPECT_EQ(WTERMSIG(terminal.wait_status()), run->signal_number);
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_TRUE(terminal.RowText(kWindowTop + 1).starts_with(writing));
    EXPECT_EQ(terminal.RowText(kWindowTop + 2), "");
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(ListFiles(run->dir.path()), std::vector<std::string>{"LIST.TXT"});
    std::ifstream in(run->dir.path() / "LIST.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kYesterdaysList);
  }
}

}  // namespace
}  // namespace selvan::testing
