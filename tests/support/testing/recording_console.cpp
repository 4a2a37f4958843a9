/*
 * Appends each failure to the transcript in turn: a line end or the bells first, then the message
 * and the reason, each ending its line.
 */
#include "testing/recording_console.h"

namespace selvan {

bool RecordingConsole::ShowFailures(const Status& status) {
  for (const Failure& failure : status.failures()) {
    if (failure.kind == FailureKind::kOutOfMemory) transcript.push_back('\n');
    if (failure.kind != FailureKind::kOutOfMemory) transcript.append(kBells);
    transcript.append(FailureMessage(failure)).push_back('\n');
    transcript.append(FailureReasonLine(failure)).push_back('\n');
  }
  return status.ok();
}

}  // namespace selvan
