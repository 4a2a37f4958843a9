#include "support/failure.h"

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
    case FailureKind::kOutOfMemory:
      return "Out of memory space!!!  System Halted";
  }
  std::string message(what);
  message.append(failure.file).push_back('!');
  return message;
}

}  // namespace selvan
