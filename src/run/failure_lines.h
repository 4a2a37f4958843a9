// How a run shows the failure it stops with.
#pragma once

#include <string>

#include "platform/console.h"
#include "support/failure.h"

namespace selvan {

// Writes the lines of each failure in turn: three bells and the message, or, for a stop for
// want of memory, an empty line and the message; then the path tried and the reason.
inline void ShowFailures(Console& console, const Status& status) {
  for (const Failure& failure : status.failures()) {
    if (failure.kind == FailureKind::kOutOfMemory) {
      console.WriteMessageLine("");
      console.WriteMessageLine(FailureMessage(failure));
    } else {
      console.WriteMessageLine(std::string(kBells) + FailureMessage(failure));
    }
    console.WriteMessageLine(FailureReasonLine(failure));
  }
}

}  // namespace selvan
