#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace selvan {

namespace {

// The signals that end the run: from the terminal (Ctrl-C, Ctrl-\, a closed terminal), from
// kill, from a reader that went away (SIGPIPE) and from a file size limit (SIGXFSZ).
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};

Console* exit_console = nullptr;
// OpenMissingStandardStreams put /dev/null in the place of standard output.
bool standard_output_was_closed = false;

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Bytes for a handler to write. Two buffers: the main program fills the one not in use and
// then switches `active_`, so a handler always finds a complete sequence.
template <std::size_t kCapacity>
class HandlerBytes {
 public:
  void Set(std::string_view bytes) {
    if (bytes.size() > kCapacity) return;
    const int next = 1 - active_;
    std::memcpy(bytes_[next], bytes.data(), bytes.size());
    length_[next] = bytes.size();
    // The bytes are in place before a handler can see the switch.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    active_ = next;
  }

  // Async-signal-safe.
  void Write(int fd) const {
    const int buffer = active_;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    WriteAll(fd, bytes_[buffer], length_[buffer]);
  }

 private:
  char bytes_[2][kCapacity];
  std::size_t length_[2] = {0, 0};
  volatile sig_atomic_t active_ = 0;
};

HandlerBytes<kMaxSignalRestoreBytes> restore_bytes;
HandlerBytes<kMaxSignalResumeBytes> resume_bytes;

// The files to remove; a place is taken while `used` is set, and its path is complete before.
struct UnfinishedFile {
  char path[kMaxUnfinishedPathBytes + 1];
  volatile sig_atomic_t used;
};
UnfinishedFile unfinished_files[kMaxUnfinishedFiles];

void RemoveUnfinishedFiles() {
  for (const UnfinishedFile& file : unfinished_files) {
    if (file.used == 0) continue;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    unlink(file.path);
  }
}

// The signals every handler holds back while it runs: the ending ones and SIGTSTP, so that
// one handler's bytes never land in the middle of another's.
sigset_t HandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kEndingSignals) sigaddset(&set, signal_number);
  sigaddset(&set, SIGTSTP);
  return set;
}

// Raises `signal_number` again with its default action: the process ends, or stops and goes
// on from here after SIGCONT. The signal is held while its handler runs, so it is pending
// until it is let through at the end.
void RaiseWithDefaultAction(int signal_number) {
  struct sigaction default_action;
  std::memset(&default_action, 0, sizeof default_action);
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void EndOnSignal(int signal_number);
void StopOnSignal(int signal_number);

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  action.sa_mask = HandledSignals();
  // A run that goes on after a stop finds its reads and writes restarted, not failed.
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

// Only async-signal-safe calls: unlink(2), write(2) of the prepared bytes, sigaction(2),
// raise(3) and sigprocmask(2).
void EndOnSignal(int signal_number) {
  RemoveUnfinishedFiles();
  restore_bytes.Write(STDERR_FILENO);
  RaiseWithDefaultAction(signal_number);
  _exit(128 + signal_number);  // only if the default action did not end the process
}

void StopOnSignal(int signal_number) {
  const int saved_errno = errno;
  restore_bytes.Write(STDERR_FILENO);
  RaiseWithDefaultAction(signal_number);
  // Continued (or never stopped: the default action of a stop signal does nothing in an
  // orphaned process group). The handler is put back before the screen is drawn again.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  Install(signal_number, StopOnSignal);
  resume_bytes.Write(STDERR_FILENO);
  errno = saved_errno;
}

}  // namespace

bool OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Every lower descriptor is open by now, so the open takes this one.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (fd == STDOUT_FILENO) standard_output_was_closed = true;
    if (opened != fd) {
      bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
  }
  return true;
}

bool StandardOutputWasClosed() {
  return standard_output_was_closed;
}

bool WriteStandardStreams(std::string_view output, std::string_view error) {
  std::fwrite(output.data(), 1, output.size(), stdout);
  std::fwrite(error.data(), 1, error.size(), stderr);
  return std::fflush(stdout) == 0;
}

bool WriteStandardOutput(std::string_view bytes, std::string& reason) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
      std::fflush(stdout) == 0) {
    return true;
  }
  reason = std::strerror(errno);
  return false;
}

void SetExitConsole(Console* console) {
  exit_console = console;
}

[[noreturn]] void ExitProgram(int code) {
  if (exit_console != nullptr) exit_console->RestoreCursor();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(code);
}

void InstallSignalHandlers() {
  auto install_unless_ignored = [](int signal_number, void (*handler)(int)) {
    struct sigaction inherited;
    if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      return;
    }
    Install(signal_number, handler);
  };
  for (int signal_number : kEndingSignals) install_unless_ignored(signal_number, EndOnSignal);
  install_unless_ignored(SIGTSTP, StopOnSignal);
}

SignalsHeld::SignalsHeld() {
  const sigset_t handled = HandledSignals();
  sigprocmask(SIG_BLOCK, &handled, &previous_);
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void SetSignalRestoreBytes(std::string_view bytes) {
  restore_bytes.Set(bytes);
}

void SetSignalResumeBytes(std::string_view bytes) {
  resume_bytes.Set(bytes);
}

bool RegisterUnfinishedFile(std::string_view path) {
  if (path.empty() || path.size() > kMaxUnfinishedPathBytes ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  for (UnfinishedFile& file : unfinished_files) {
    if (file.used != 0) continue;
    std::memcpy(file.path, path.data(), path.size());
    file.path[path.size()] = '\0';
    // The path is whole before a handler can see the place taken.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    file.used = 1;
    return true;
  }
  return false;
}

void ForgetUnfinishedFile(std::string_view path) {
  for (UnfinishedFile& file : unfinished_files) {
    if (file.used == 0 || std::strlen(file.path) != path.size() ||
        std::memcmp(file.path, path.data(), path.size()) != 0) {
      continue;
    }
    file.used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return;
  }
}

}  // namespace selvan
