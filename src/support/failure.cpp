/*
 * Turns a Failure into the two lines shown for it: the kind picks the words of the message, and
 * the second line gives the path and the reason.
 */
#include "support/failure.h"

#include "support/display_text.h"
#include "support/text.h"

namespace selvan {

std::string FailureMessage(const Failure& failure) {
  const char* what = "";
  switch (failure.kind) {
    case FailureKind::kAccess:
      what = "Unable to access ";
      break;
    case FailureKind::kRead:
      what = "Unable to read ";
      break;
    case FailureKind::kWrite:
      what = "Unable to write ";
      break;
    case FailureKind::kCreate:
      what = "Unable to create ";
      break;
    case FailureKind::kClose:
      what = "Unable to close ";
      break;
    case FailureKind::kNoOutputOptions:
      what = "No Output Options listed in ";
      break;
    // The braces keep the local string inside this case; without them the jump to the next label
    // would pass its initialization and not compile.
    case FailureKind::kNotReadAsWritten: {
      std::string message = "Line ";
      AppendNumber(message, failure.line);
      return message + " of " + failure.file + " is not read as written: " + failure.reason;
    }
    case FailureKind::kOutOfMemory:
      return "Out of memory space!!!  System Halted";
  }
  std::string message(what);
  message.append(failure.file).push_back('!');
  return message;
}

std::string FailureReasonLine(const Failure& failure) {
  std::string line = "  ";
  // Only the path is translated; the reason is appended unchanged.
  if (!failure.path.empty()) line.append(SystemTextAsCp437(failure.path)).append(": ");
  line.append(failure.reason);
  return line;
}

}  // namespace selvan
