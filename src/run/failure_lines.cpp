/*
 * Writes a status's failures to the console in order, each message behind the bells, or after an
 * empty line for out of memory.
 */
#include "run/failure_lines.h"

#include <string>

namespace selvan {

void ShowFailures(Console& console, const Status& status) {
  for (const Failure& failure : status.failures()) {
    if (failure.kind == FailureKind::kOutOfMemory) {
      console.WriteMessageLine("");
      console.WriteMessageLine(FailureMessage(failure));
    } else {
      console.WriteMessageLine(std::string(kBells) + FailureMessage(failure));
    }
  }
}

}  // namespace selvan
