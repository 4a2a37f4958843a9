// The console for a terminal, driven through its terminfo description: the title box at the
// top, rows 8 to 24 as a scrolling message window, the spinner in one cell, the bell, and no
// cursor during the run. The screen is not taken over: the messages stay visible afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/console.h"

namespace selvan {

// A steady clock in nanoseconds, by which the spinner keeps its pace.
using SteadyClock = int64_t (*)();

// The screen console for standard error, or null when it is not a usable terminal. Without
// colours when the environment's NO_COLOR is set and not empty.
// `clock` null: the system's monotonic clock.
std::unique_ptr<Console> MakeScreenConsole(SteadyClock clock = nullptr);

}  // namespace selvan
