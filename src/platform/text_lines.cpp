#include "platform/text_lines.h"

namespace selvan {

namespace {

// After a failure: the file is closed, and a close that fails is a failure of its own.
Status CloseAfterFailure(TextInput& input, std::string_view name) {
  if (input.Close()) return Status();
  return Status(FailureOf(FailureKind::kClose, name, input.error()));
}

Status ReadFailed(TextInput& input, std::string_view name) {
  Status failed(FailureOf(FailureKind::kRead, name, input.error()));
  return failed.Then(CloseAfterFailure(input, name));
}

}  // namespace

Status ReadTextLines(TextInput& input, std::string_view name, Console& console,
                     const LineReadingOptions& options,
                     const std::function<LineAction(const std::string& line)>& take_line) {
  // The mark is dropped before the first line is read, so that line keeps its full 255
  // characters and a file of nothing but the mark has no line at all.
  if (options.skip_byte_order_mark && !input.SkipByteOrderMark()) return ReadFailed(input, name);
  std::string line;
  uint32_t lines_read = 0;
  uint32_t spinner_count = 1;
  for (;;) {
    const bool head_line = lines_read < options.head_lines;
    if (!head_line) {
      bool at_end = false;
      if (!input.AtEnd(at_end)) return ReadFailed(input, name);
      if (at_end) break;
    }
    if (!input.ReadLine(line)) return ReadFailed(input, name);
    ++lines_read;
    if (!head_line) console.AdvanceSpinner(spinner_count++);
    switch (take_line(line)) {
      case LineAction::kGoOn:
        break;
      case LineAction::kStop:
        return CloseAfterFailure(input, name);
      case LineAction::kHalt:
        return Status();
    }
  }
  if (!input.Close()) return Status(FailureOf(FailureKind::kClose, name, input.error()));
  return Status();
}

}  // namespace selvan
