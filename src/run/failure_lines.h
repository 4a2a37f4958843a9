// How a run shows the failure it stops with.
#pragma once

#include "platform/console.h"
#include "support/failure.h"

namespace selvan {

// Writes the message line of each failure in turn: three bells and the message, or, for a stop
// for want of memory, an empty line and the message.
void ShowFailures(Console& console, const Status& status);

}  // namespace selvan
