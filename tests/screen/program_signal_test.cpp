// The built program and the signals a Unix user sends it, on a pseudo-terminal and off it:
// every ending signal ends the process by that signal with the terminal restored, SIGPIPE on
// the list ends the run quietly, one Ctrl-C stops a shell loop, and Ctrl-Z stops the run and
// `fg` brings its screen back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulated_terminal.h"
#include "sample_bbs.h"
#include "temp_directory.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

// A configuration whose header is a FIFO: the run creates its list, opens the header and then
// copies each line when the test writes it, so the test holds the run half way through.
constexpr const char* kSlowHeaderConfig =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\nUSER_NUMBER\r\n";
constexpr const char* kHeaderHead = "Adding HEAD.TXT to SELVAN.TXT ... ";
// The same as a row of the screen shows it, without the trailing blank.
constexpr const char* kHeaderHeadShown = "Adding HEAD.TXT to SELVAN.TXT ...";

// The list on standard output.
constexpr const char* kListToStandardOutput =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\nUSER_NUMBER\r\n";

// The writing end of the header FIFO of `dir`.
class SlowHeader {
 public:
  explicit SlowHeader(const fs::path& dir) : path_(dir / "HEAD.TXT") {
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  ~SlowHeader() { Close(); }
  SlowHeader(const SlowHeader&) = delete;
  SlowHeader& operator=(const SlowHeader&) = delete;

  // True once the FIFO is open for writing, which it can be only after the program opened it
  // for reading.
  bool Open() {
    if (fd_ < 0) fd_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    return fd_ >= 0;
  }
  void Write(const std::string& text) {
    if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot write the header");
    }
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  fs::path path_;
  int fd_ = -1;
};

// The list of the run before, which a run stopped half way leaves as it was.
constexpr const char* kYesterdaysList = "YESTERDAY'S LIST\r\n";

// A BBS with the slow header and the list of the run before, in a directory of its own.
struct HeldBbs {
  HeldBbs() {
    WriteSampleBbs(dir.path(), 4);
    WriteFile(dir.path() / "SELVAN.CFG", kSlowHeaderConfig);
    WriteFile(dir.path() / "SELVAN.TXT", kYesterdaysList);
    header = std::make_unique<SlowHeader>(dir.path());
  }
  std::map<std::string, std::string> Environment() const {
    return {{"SELVAN_DRIVE_C", dir.path().string()}, {"BBS", dir.path().string()}};
  }
  // The names of the directory that hold the list's name: the list, and any new file of it.
  std::vector<std::string> ListFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("SELVAN.TXT") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // While the list is half written, its new file stands beside the old one.
  bool HalfWritten() const { return ListFiles().size() == 2; }
  // After a stop: the old list as it was, alone.
  void ExpectTheOldListAlone() const {
    EXPECT_EQ(ListFiles(), std::vector<std::string>{"SELVAN.TXT"});
    std::ifstream in(dir.path() / "SELVAN.TXT", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kYesterdaysList);
  }
  TempDirectory dir;
  std::unique_ptr<SlowHeader> header;
};

// The program off the terminal: standard input /dev/null, standard error into a file, and
// standard output into a file or (`closed_pipe`) a pipe whose reader is gone. `ignore_sigpipe`:
// started with SIGPIPE ignored, as a caller may leave it.
class PlainRun {
 public:
  PlainRun(const fs::path& dir, bool closed_pipe = false, bool ignore_sigpipe = false)
      : console_(dir / "console.txt") {
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ != 0) return;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP}) {
      signal(signal_number, SIG_DFL);
    }
    if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (chdir(dir.c_str()) != 0) _exit(126);
    int input = open("/dev/null", O_RDONLY);
    int error = open(console_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int output = -1;
    if (closed_pipe) {
      int ends[2];
      if (pipe(ends) != 0) _exit(126);
      close(ends[0]);
      output = ends[1];
    } else {
      output = open("LIST.OUT", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (input < 0 || error < 0 || output < 0 || dup2(input, 0) != 0 || dup2(output, 1) != 1 ||
        dup2(error, 2) != 2) {
      _exit(126);
    }
    clearenv();
    setenv("PATH", "/usr/bin:/bin", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("SELVAN_DRIVE_C", dir.c_str(), 1);
    execl(SELVAN_BINARY, "selvan", static_cast<char*>(nullptr));
    _exit(127);
  }
  ~PlainRun() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  PlainRun(const PlainRun&) = delete;
  PlainRun& operator=(const PlainRun&) = delete;

  // What the program has written to standard error so far.
  std::string Console() const { return ReadWhole(console_); }
  void Signal(int signal_number) const { kill(pid_, signal_number); }
  // Waits until `ready` holds, up to ten seconds.
  static bool WaitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 1000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
  }
  // The wait status of the ended program.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }

  static std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  fs::path console_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// A child that runs the built program on a pipe whose reader is gone, or (`ignore_sigpipe`)
// the same with SIGPIPE ignored.
std::function<void()> RunSelvanOnAClosedPipe(const fs::path& dir, bool ignore_sigpipe) {
  return [dir, ignore_sigpipe] {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[1], 1) != 1) _exit(126);
    close(ends[0]);
    close(ends[1]);
    if (ignore_sigpipe) signal(SIGPIPE, SIG_IGN);
    RunSelvanIn(dir)();
  };
}

// A shell on the terminal running `script`, with the program's path in $SELVAN.
std::function<void()> RunShell(const std::string& script) {
  return [script] {
    setenv("SELVAN", SELVAN_BINARY, 1);
    execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  };
}

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

// Each ending signal while the list is half written (its new file made beside the list of the
// run before, the header being copied into it): the process ends by that signal, the terminal
// is restored under the messages, nothing more is said, the new file is gone and the old list
// is as it was.
TEST(ProgramSignalTest, EndingSignalsWhileTheListIsHalfWrittenOnTheTerminal) {
  std::vector<std::unique_ptr<HeldBbs>> bbses;
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    bbses.push_back(std::make_unique<HeldBbs>());
    terminals.push_back(std::make_unique<EmulatedTerminal>(
        TerminalOptions{}, RunSelvanIn(bbses.back()->dir.path()), bbses.back()->Environment()));
    all.push_back(terminals.back().get());
  }
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EmulatedTerminal& terminal = *terminals[i];
    HeldBbs& bbs = *bbses[i];
    ASSERT_TRUE(terminal.PumpUntil([&] {
      return bbs.header->Open() && terminal.RowText(kWindowTop + 1) == kHeaderHeadShown;
    })) << terminal.RowText(kWindowTop + 1);
    bbs.header->Write("LINE 1\r\n");
    terminal.PumpUntil([] { return false; }, 100);
    ASSERT_TRUE(bbs.HalfWritten());
    terminal.Signal(kEndingSignals[i]);
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EmulatedTerminal& terminal = *terminals[i];
    SCOPED_TRACE(strsignal(kEndingSignals[i]));
    ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
    EXPECT_EQ(WTERMSIG(terminal.wait_status()), kEndingSignals[i]);
    EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
    EXPECT_EQ(terminal.RowText(kWindowTop + 1), kHeaderHeadShown);
    EXPECT_EQ(terminal.RowText(kWindowTop + 2), "");
    EXPECT_EQ(terminal.bells(), 0);
    EXPECT_EQ(terminal.Cursor().row, kWindowTop + 2);
    EXPECT_EQ(terminal.Cursor().col, 0);
    ExpectTerminalRestored(terminal);
    bbses[i]->ExpectTheOldListAlone();
  }
}

TEST(ProgramSignalTest, EndingSignalsWhileTheListIsHalfWrittenOffTheTerminal) {
  for (int signal_number : kEndingSignals) {
    SCOPED_TRACE(strsignal(signal_number));
    HeldBbs bbs;
    PlainRun run(bbs.dir.path());
    ASSERT_TRUE(PlainRun::WaitUntil([&] {
      return bbs.header->Open() && run.Console().ends_with(kHeaderHead);
    })) << run.Console();
    bbs.header->Write("LINE 1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(bbs.HalfWritten());
    run.Signal(signal_number);
    const int status = run.Wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(run.Console(), std::string("Reading SELVAN.CFG ... Done!\n") + kHeaderHead);
    bbs.ExpectTheOldListAlone();
  }
}

// The list on standard output into a reader that went away (`selvan | head`): the run ends
// by SIGPIPE without a word. When the caller ignores SIGPIPE it stays ignored: the write
// fails, and that is an error with its message and status 1.
TEST(ProgramSignalTest, BrokenPipeOnTheList) {
  for (bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it comes");
    TempDirectory on_terminal;
    WriteSampleBbs(on_terminal.path(), 4);
    WriteFile(on_terminal.path() / "SELVAN.CFG", kListToStandardOutput);
    EmulatedTerminal terminal({}, RunSelvanOnAClosedPipe(on_terminal.path(), ignored),
                              {{"SELVAN_DRIVE_C", on_terminal.path().string()}});
    terminal.Finish();
    if (ignored) {
      EXPECT_EQ(ExitCode(terminal), 1);
      EXPECT_EQ(terminal.bells(), 3);
    } else {
      ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
      EXPECT_EQ(WTERMSIG(terminal.wait_status()), SIGPIPE);
      EXPECT_EQ(terminal.bells(), 0);
    }
    EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
    ExpectTerminalRestored(terminal);

    TempDirectory off_terminal;
    WriteSampleBbs(off_terminal.path(), 4);
    WriteFile(off_terminal.path() / "SELVAN.CFG", kListToStandardOutput);
    PlainRun run(off_terminal.path(), true, ignored);
    const int status = run.Wait();
    if (ignored) {
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_TRUE(run.Console().ends_with(
          "\a\a\aUnable to write standard output!\n  standard output: Broken pipe\n"))
          << run.Console();
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << status;
      EXPECT_EQ(WTERMSIG(status), SIGPIPE);
      EXPECT_EQ(run.Console().find('\a'), std::string::npos) << run.Console();
    }
  }
}

// `for i in 1 2 3; do selvan; done` and one Ctrl-C, typed on the terminal, while the first run
// scans: the loop does not go on to the second run, with job control (each run in a process
// group of its own, the one in front of the terminal) as an interactive shell has it, and
// without (the shell and the run in one group, both given the SIGINT).
TEST(ProgramSignalTest, OneCtrlCStopsAShellLoop) {
  const struct {
    const char* name;
    const char* set_up;
  } cases[] = {{"job control", "set -m; "}, {"no job control", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    WriteSampleBbs(dir.path(), 4, 20'000'000);
    const std::string script = std::string(c.set_up) +
                               "cd \"$BBS\"; for i in 1 2 3; do \"$SELVAN\"; " +
                               "echo \"Run $i ended with status $?\"; done; echo \"Loop ended\"";
    EmulatedTerminal terminal(
        {}, RunShell(script),
        {{"SELVAN_DRIVE_C", dir.path().string()}, {"BBS", dir.path().string()}});
    const std::string head = "Reading USER.LST and Writing SELVAN.TXT ... ";
    ASSERT_TRUE(terminal.PumpUntil([&] {
      return terminal.RowText(kWindowTop + 1).starts_with(head) &&
             IsWheelChar(terminal.Char(kWindowTop + 1, static_cast<int>(head.size())));
    })) << terminal.RowText(kWindowTop + 1);
    terminal.Type("\x03");
    // A loop that went on would show the next run's title box, and its first line.
    terminal.PumpUntil([&] { return terminal.output().find("Run 1 ended") != std::string::npos; },
                       3000);
    terminal.Finish(3000);
    EXPECT_EQ(terminal.output().find("Run 1 ended"), std::string::npos) << terminal.output();
    EXPECT_EQ(terminal.output().find("Loop ended"), std::string::npos);
    const int status = terminal.wait_status();
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) ||
                (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT))
        << status;
  }
}

// Ctrl-Z while the run is held half way: the terminal is the shell's again (the cursor shown,
// the whole screen scrolling, its own colours); `fg` sets the screen up again as it stood, the
// run goes on where it was, and it ends as always.
TEST(ProgramSignalTest, CtrlZStopsTheRunAndFgDrawsItsScreenAgain) {
  HeldBbs bbs;
  EmulatedTerminal terminal({},
                            RunShell("set -m; cd \"$BBS\"; \"$SELVAN\"; read -r line; fg; "
                                     "echo \"The run ended with status $?\""),
                            bbs.Environment());
  ASSERT_TRUE(terminal.PumpUntil([&] {
    return bbs.header->Open() && terminal.RowText(kWindowTop + 1) == kHeaderHeadShown;
  })) << terminal.RowText(kWindowTop + 1);
  bbs.header->Write("LINE 1\r\n");
  terminal.PumpUntil([] { return false; }, 300);
  const std::string before = terminal.Picture();
  EXPECT_FALSE(terminal.cursor_visible());

  terminal.Type("\x1a");
  ASSERT_TRUE(terminal.PumpUntil([&] {
    for (int row = kWindowTop; row < terminal.rows(); ++row) {
      if (terminal.RowText(row).find("Stopped") != std::string::npos) return true;
    }
    return false;
  })) << terminal.output();
  ExpectTerminalRestored(terminal);

  terminal.Type("\n");
  EXPECT_TRUE(terminal.PumpUntil([&] { return terminal.Picture() == before; }))
      << terminal.output();
  for (int line = 2; line <= 5; ++line) bbs.header->Write("LINE " + std::to_string(line) + "\r\n");
  bbs.header->Close();
  terminal.Finish();
  EXPECT_EQ(ExitCode(terminal), 0) << terminal.output();
  EXPECT_NE(terminal.output().find("The run ended with status 0"), std::string::npos);
  EXPECT_EQ(terminal.RowText(kWindowTop + 1), std::string(kHeaderHead) + "Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 2), "Reading USER.LST and Writing SELVAN.TXT ... Done!");
  const std::string list = PlainRun::ReadWhole(bbs.dir.path() / "SELVAN.TXT");
  EXPECT_TRUE(list.starts_with("LINE 1\r\nLINE 2\r\nLINE 3\r\nLINE 4\r\nLINE 5\r\n#1")) << list;
  EXPECT_EQ(bbs.ListFiles(), std::vector<std::string>{"SELVAN.TXT"});
}

}  // namespace
}  // namespace selvan::testing
