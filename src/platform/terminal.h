// Choosing and making the console for this process: the screen console when standard error is
// a terminal of at least 80 columns whose TERM is not dumb, the plain console otherwise.
#pragma once

#include <memory>

#include "platform/console.h"

namespace selvan {

std::unique_ptr<Console> MakeConsole();

}  // namespace selvan
