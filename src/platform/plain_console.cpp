#include "platform/plain_console.h"

#include <cstdlib>

#include "support/cp437.h"

namespace selvan {

void PlainConsole::Put(std::string_view text) {
  // Standard error is unbuffered: one call per message keeps it to one write.
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream_);
}

void PlainConsole::WriteMessage(std::string_view text) {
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
  if (utf8_) {
    AppendCp437AsUtf8(scratch_, text);
  } else {
    scratch_.append(text);
  }
  scratch_.push_back('\n');
  Put(scratch_);
  std::fflush(stream_);
}

void PlainConsole::RestoreCursor() {
  std::fflush(stream_);
}

bool LocaleIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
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
