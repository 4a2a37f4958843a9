// The one way out of the process: the console is restored first, whatever ends the run.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace selvan {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is not open, so that
// no file the run opens later takes the place of standard input, output or error (a program
// started with `>&- 2>&-` would otherwise write its messages into the list). False when one
// of them could not be opened.
[[nodiscard]] bool OpenMissingStandardStreams();

// The console to restore when the process ends (normally or by SIGINT, SIGTERM or SIGHUP).
void SetExitConsole(Console* console);

// Restores the console, flushes standard streams and ends the process with `code`.
[[noreturn]] void ExitProgram(int code);

// Installs handlers that end the process with 128 + the signal number after restoring the
// console.
void InstallSignalHandlers();

// The bytes a signal handler writes to standard error before the process ends, so that a
// terminal is left in its normal state. Kept current by the screen console; at most
// kMaxSignalRestoreBytes long (longer sequences are ignored). Not for use inside a handler.
inline constexpr std::size_t kMaxSignalRestoreBytes = 256;
void SetSignalRestoreBytes(std::string_view bytes);

}  // namespace selvan
