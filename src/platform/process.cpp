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

Console* exit_console = nullptr;

// Two buffers for the restore bytes: the main program fills the one not in use and then
// switches `active_buffer`, so a handler always finds a complete sequence.
char restore_bytes[2][kMaxSignalRestoreBytes];
std::size_t restore_length[2] = {0, 0};
volatile sig_atomic_t active_buffer = 0;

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

// Only async-signal-safe calls: write(2) of the prepared bytes and _exit(2).
void EndOnSignal(int signal_number) {
  int buffer = active_buffer;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  WriteAll(STDERR_FILENO, restore_bytes[buffer], restore_length[buffer]);
  _exit(128 + signal_number);
}

}  // namespace

bool OpenMissingStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Every lower descriptor is open by now, so the open takes this one.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      bool moved = dup2(opened, fd) == fd;
      close(opened);
      if (!moved) return false;
    }
  }
  return true;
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
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  // While one handler runs, the others wait: the process ends inside the first one.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    struct sigaction inherited;
    if (sigaction(signal_number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal_number, &action, nullptr);
  }
}

void SetSignalRestoreBytes(std::string_view bytes) {
  if (bytes.size() > kMaxSignalRestoreBytes) return;
  int next = 1 - active_buffer;
  std::memcpy(restore_bytes[next], bytes.data(), bytes.size());
  restore_length[next] = bytes.size();
  // The bytes are in place before a handler can see the switch.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  active_buffer = next;
}

}  // namespace selvan
