// The console for pipes, log files, cron jobs and dumb terminals: messages are written to
// standard error as they are (BEL included), line ends as "\n"; the spinner and the title box
// write nothing. Code page 437 text is shown as UTF-8 when the locale's character set is UTF-8.
//
// With `whole_lines`, a message line is written only once it ends (its head and "Done!" in one
// write), so that the list going to the same terminal never lands in the middle of one.
#pragma once

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace selvan {

class PlainConsole : public Console {
 public:
  PlainConsole(std::FILE* stream, bool utf8, bool whole_lines = false)
      : stream_(stream), utf8_(utf8), whole_lines_(whole_lines) {}

  void HideCursor() override {}
  void RestoreCursor() override;
  void ShowTitleScreen(const TitleBox&) override {}
  void SetMessageWindow() override {}
  void WriteMessage(std::string_view text) override;
  void WriteMessageLine(std::string_view text) override;
  void AdvanceSpinner(uint32_t) override {}

 private:
  void Put(std::string_view text);
  // Adds `text` to `out`, in UTF-8 when the locale asks for it.
  void Append(std::string& out, std::string_view text) const;

  std::FILE* stream_;
  bool utf8_;
  bool whole_lines_;
  std::string scratch_;
  std::string open_line_;  // with whole_lines: the line written so far, not yet shown
};

// True when the locale's character set (LC_ALL, LC_CTYPE, LANG) is UTF-8.
bool LocaleIsUtf8();

}  // namespace selvan
