/*
 * Messages go to one stream, as they are or translated from code page 437. With whole lines on,
 * text gathers in open_line_ until WriteMessageLine ends the line or RestoreCursor shows what is
 * left, so a run must finish with RestoreCursor. The locale check uses no state of the class.
 */
#include "platform/plain_console.h"

#include <cstdlib>

#include "support/cp437.h"

namespace selvan {

void PlainConsole::Put(std::string_view text) {
  // Standard error is unbuffered: one call per message keeps it to one write.
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream_);
}

void PlainConsole::Append(std::string& out, std::string_view text) const {
  if (utf8_) {
    AppendCp437AsUtf8(out, text);
  } else {
    out.append(text);
  }
}

void PlainConsole::WriteMessage(std::string_view text) {
  if (whole_lines_) {
    Append(open_line_, text);
    return;
  }
  if (!utf8_) {
    Put(text);
    return;
  }
  scratch_.clear();
  AppendCp437AsUtf8(scratch_, text);
  Put(scratch_);
}

void PlainConsole::WriteMessageLine(std::string_view text) {
  scratch_.clear();
  // The swap takes the held head and leaves open_line_ empty for the next line.
  scratch_.swap(open_line_);
  Append(scratch_, text);
  scratch_.push_back('\n');
  Put(scratch_);
  std::fflush(stream_);
}

void PlainConsole::RestoreCursor() {
  // A line that never ended is shown as far as it got.
  if (!open_line_.empty()) {
    Put(open_line_);
    open_line_.clear();
  }
  std::fflush(stream_);
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable with a value decides, even when it names no UTF-8.
    if (value == nullptr || *value == '\0') continue;
    std::string folded(value);
    for (char& c : folded) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded.find("utf-8") != std::string::npos || folded.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace selvan
