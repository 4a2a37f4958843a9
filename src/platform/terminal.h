// Choosing and making the console for this process: the screen console when standard error is
// a terminal of at least 80 columns whose TERM is not dumb, the plain console otherwise.
#pragma once

#include <functional>
#include <memory>

#include "platform/console.h"

namespace selvan {

// `list_to_standard_output` is asked only when the screen console would be chosen and standard
// output is a terminal: when the list goes there, the plain console is chosen instead, with
// whole lines, so that the list reads top to bottom on the terminal and is not written into
// the screen layout.
std::unique_ptr<Console> MakeConsole(const std::function<bool()>& list_to_standard_output);

// The plain console on standard error, whatever it is: for `selvan --check`, whose report goes
// to standard output.
std::unique_ptr<Console> MakePlainConsole();

// Whether standard output is a terminal.
bool StandardOutputIsATerminal();

}  // namespace selvan
