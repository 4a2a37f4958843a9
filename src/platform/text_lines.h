// Reading a text file line by line under a progress line: the spinner turns once a line, and a
// failed read or close comes back as the failure that every text file reader gives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/file_system.h"
#include "support/failure.h"

namespace selvan {

// What the action taken on a line asks for next.
enum class LineAction : uint8_t {
  kGoOn,  // the next line
  kStop,  // stop: the action has a failure of its own; the file is closed and the reading fails
  kHalt,  // stop where it is: the file is left to its owner and the reading fails
};

struct LineReadingOptions {
  // Lines read before the first end-of-file test, without a turn of the spinner (reading past
  // the end gives empty lines): the area code and the note line of SELVAN.FON.
  uint32_t head_lines = 0;
  // Drops a UTF-8 byte-order mark (EF BB BF) at the start of the first line.
  bool skip_byte_order_mark = false;
};

// Reads `input` to its end (the physical end or Ctrl-Z), handing every line to `take_line`, and
// closes it; `name` is the file's short name for the failures. Before each line after the head
// lines is handed on, the spinner turns with the count 1, 2, 3, ...
//
// A failed read or end-of-file test gives "read <name>" and closes the file; a close that then
// fails follows it as "close <name>". A failed close at the end gives "close <name>". After
// kStop the result holds only a close that failed then, and after kHalt nothing: the action's
// own failure is its caller's, who puts it first. The caller writes the head of the progress
// line before and its "Done!" after.
[[nodiscard]] Status ReadTextLines(
    TextInput& input, std::string_view name, Console& console, const LineReadingOptions& options,
    const std::function<LineAction(const std::string& line)>& take_line);

}  // namespace selvan
