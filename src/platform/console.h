// The console services every part of the run writes its progress and errors through.
//
// All console text is code page 437 and goes to standard error. Two realisations exist: the
// plain one (pipes, log files, cron, dumb terminals) and the screen one (a terminal: title box,
// message window of rows 8 to 24, spinner cell, hidden cursor).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace selvan {

// The four spinner characters in code page 437: horizontal line, backslash, vertical line, slash.
inline constexpr std::string_view kSpinnerWheel = "\xC4\\\xB3/";

// Three BEL characters: the start of every error message, sounding the bell.
inline constexpr std::string_view kBells = "\a\a\a";

// The five lines of the title box, each exactly 80 code page 437 characters.
using TitleBox = std::array<std::string, 5>;

class Console {
 public:
  virtual ~Console() = default;

  virtual void HideCursor() = 0;
  // Shows the terminal's cursor again and leaves the terminal in its normal state.
  virtual void RestoreCursor() = 0;
  // Draws the title box in rows 1 to 5 (white on blue, row 6 blue, row 7 black) and holds it
  // for a second. The plain console shows nothing and does not wait.
  virtual void ShowTitleScreen(const TitleBox& box) = 0;
  // Makes rows 8 to 24 the window for every later message, cursor at its top-left corner.
  virtual void SetMessageWindow() = 0;
  // Writes `text` at the cursor without ending the line.
  virtual void WriteMessage(std::string_view text) = 0;
  // Writes `text` and ends the line.
  virtual void WriteMessageLine(std::string_view text) = 0;
  // Draws wheel character `count` mod 4 in the cell behind the last message and steps back.
  virtual void AdvanceSpinner(uint32_t count) = 0;
};

// A console that shows nothing: for reading files without a word, and the base of consoles
// that keep only some of what is written.
class SilentConsole : public Console {
 public:
  void HideCursor() override {}
  void RestoreCursor() override {}
  void ShowTitleScreen(const TitleBox&) override {}
  void SetMessageWindow() override {}
  void WriteMessage(std::string_view) override {}
  void WriteMessageLine(std::string_view) override {}
  void AdvanceSpinner(uint32_t) override {}
};

}  // namespace selvan
