// The one way out of the process: the console is restored first, whatever ends the run.
#pragma once

#include "platform/console.h"

namespace selvan {

// The console to restore when the process ends (normally or by SIGINT, SIGTERM or SIGHUP).
void SetExitConsole(Console* console);

// Restores the console, flushes standard streams and ends the process with `code`.
[[noreturn]] void ExitProgram(int code);

// Installs handlers that end the process with 128 + the signal number after restoring the
// console.
void InstallSignalHandlers();

}  // namespace selvan
