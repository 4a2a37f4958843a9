// The one way out of the process: the console is restored first, whatever ends the run.
//
// A signal that ends the run (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ) removes the
// unfinished files, leaves the terminal in its normal state and then ends the process by that
// same signal, so that whoever waits for it (a shell loop, make, a supervisor) sees which
// signal it was. SIGTSTP (Ctrl-Z) leaves the terminal in its normal state, stops the process,
// and on SIGCONT sets the screen up again.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace selvan {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is not open, so that
// no file the run opens later takes the place of standard input, output or error (a program
// started with `>&- 2>&-` would otherwise write its messages into the list). False when one
// of them could not be opened.
[[nodiscard]] bool OpenMissingStandardStreams();
// True when OpenMissingStandardStreams found standard output closed: what is written there
// reaches no one.
bool StandardOutputWasClosed();

// Writes `output` to standard output and `error` to standard error, in that order, standard
// output flushed last; false when standard output could not be flushed.
[[nodiscard]] bool WriteStandardStreams(std::string_view output, std::string_view error);

// Writes `bytes` to standard output and flushes it; false, with the system's reason in
// `reason`, when they did not all reach it.
[[nodiscard]] bool WriteStandardOutput(std::string_view bytes, std::string& reason);

// The console to restore when the process ends by itself.
void SetExitConsole(Console* console);

// Restores the console, flushes standard streams and ends the process with `code`.
[[noreturn]] void ExitProgram(int code);

// Installs the handlers of the ending signals and of SIGTSTP. A signal that was ignored when
// the process started (nohup, a background job, a SIGPIPE ignored by the caller) stays ignored.
void InstallSignalHandlers();

// While one lives, the signals whose handlers write to the terminal wait, so that their bytes
// never land inside an escape sequence that the program is writing.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// The bytes a signal handler writes to standard error when a signal ends or stops the run,
// so that a terminal is left in its normal state. Kept current by the screen console; at most
// kMaxSignalRestoreBytes long (longer sequences are ignored). Not for use inside a handler.
inline constexpr std::size_t kMaxSignalRestoreBytes = 256;
void SetSignalRestoreBytes(std::string_view bytes);

// The bytes written to standard error when the process goes on after a stop: the screen set
// up and drawn again as it stood. Kept current by the screen console; at most
// kMaxSignalResumeBytes long (longer ones are ignored). Not for use inside a handler.
inline constexpr std::size_t kMaxSignalResumeBytes = 16384;
void SetSignalResumeBytes(std::string_view bytes);

// Files that a signal ending the run removes before it restores the terminal: a file the run
// is still writing, that must not stay behind half made. A path is registered before the file
// is created and forgotten once the file is complete (renamed into place) or removed. Relative
// paths count from the working directory. The paths are kept in fixed storage, so that the
// handlers need nothing but unlink(2).
inline constexpr std::size_t kMaxUnfinishedFiles = 4;
inline constexpr std::size_t kMaxUnfinishedPathBytes = 4095;
// False, and nothing registered, when the path is empty, longer than kMaxUnfinishedPathBytes,
// holds a NUL byte or every place is taken: a signal would then leave the file behind.
[[nodiscard]] bool RegisterUnfinishedFile(std::string_view path);
// Forgets one registration of `path`; nothing when it is not registered.
void ForgetUnfinishedFile(std::string_view path);

}  // namespace selvan
