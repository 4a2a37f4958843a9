// A pseudo-terminal with a terminal emulator on its far side: a child process writes to the
// terminal as to any other, and the test reads back the screen a person would see, cell by
// cell, with its colours, the cursor, the bells and the lines scrolled off the top.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvan::testing {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct TerminalOptions {
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::string lang = "C.UTF-8";
  // Whether the emulator decodes UTF-8; unset, it does when `lang` names UTF-8.
  std::optional<bool> utf8;
  // The terminal's own colours, for text that asks for none: the emulator's light grey on
  // black unless set.
  std::optional<Rgb> default_foreground;
  std::optional<Rgb> default_background;
};

// A terminal of `rows` by `cols` of type `term` under locale `lang`; the emulator decodes UTF-8
// as `utf8` says, or as the locale says when it is unset.
inline TerminalOptions TerminalOf(std::string term, std::string lang,
                                  std::optional<bool> utf8 = std::nullopt, int rows = 25,
                                  int cols = 80) {
  TerminalOptions options;
  options.term = std::move(term);
  options.lang = std::move(lang);
  options.utf8 = utf8;
  options.rows = rows;
  options.cols = cols;
  return options;
}

// A light terminal: black text on white.
inline TerminalOptions LightTerminal() {
  TerminalOptions options;
  options.default_foreground = Rgb{0, 0, 0};
  options.default_background = Rgb{255, 255, 255};
  return options;
}

class EmulatedTerminal {
 public:
  // Starts `child` in a new process whose standard streams are the terminal, with an
  // environment of TERM and LANG only (plus `environment`). `child` must not return: it ends
  // with _exit or exec.
  EmulatedTerminal(const TerminalOptions& options, const std::function<void()>& child,
                   const std::map<std::string, std::string>& environment = {});
  ~EmulatedTerminal();
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // Feeds what the child wrote until `ready` holds or `timeout_ms` passes; false on timeout
  // or when the child closed the terminal first.
  bool PumpUntil(const std::function<bool()>& ready, int timeout_ms = 10000);
  // Feeds everything until the child has ended and closed the terminal, then reaps it.
  void Finish(int timeout_ms = 20000);
  // Finishes several terminals at once, so that their children run side by side.
  static void FinishAll(const std::vector<EmulatedTerminal*>& terminals, int timeout_ms = 20000);

  void Signal(int signal_number) const;
  // Sends `keys` as if they were typed on the terminal: a Ctrl-C ("\x03") or Ctrl-Z ("\x1a")
  // reaches the terminal's foreground process group as its signal.
  void Type(std::string_view keys) const;
  // Feeds `bytes` to the emulator as if they came from the terminal's side (a shell after the
  // program, say).
  void Feed(std::string_view bytes);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  VTermScreenCell Cell(int row, int col) const;
  // The first character of the cell; a blank for an empty cell.
  char32_t Char(int row, int col) const;
  // The row as UTF-8, trailing blanks removed.
  std::string RowText(int row) const;
  VTermPos Cursor() const;
  // A colour of a cell as the terminal shows it, its own colours included.
  Rgb Shown(VTermColor colour) const;
  // Every cell, its colours and attributes, and the cursor: equal when the screen looks the
  // same.
  std::string Picture() const;
  bool cursor_visible() const { return cursor_visible_; }
  // Every change of cursor visibility, in order.
  const std::vector<bool>& visibility_changes() const { return visibility_changes_; }
  int bells() const { return bells_; }
  int lines_scrolled_off() const { return lines_scrolled_off_; }
  bool used_alternate_screen() const { return used_alternate_screen_; }
  // The raw wait status of the ended child.
  int wait_status() const { return wait_status_; }
  // Everything the child wrote.
  const std::string& output() const { return output_; }

 private:
  // Reads what is there now (waiting up to timeout_ms for something); false at the end.
  bool PumpOnce(int timeout_ms);
  void Reap();

  static int OnSetTermProp(VTermProp prop, VTermValue* value, void* self);
  static int OnBell(void* self);
  static int OnPushLine(int cols, const VTermScreenCell* cells, void* self);

  int rows_;
  int cols_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool at_end_ = false;
  bool reaped_ = false;
  int wait_status_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  std::vector<bool> visibility_changes_;
  int bells_ = 0;
  int lines_scrolled_off_ = 0;
  bool used_alternate_screen_ = false;
  std::string output_;
};

// True when the colour is entry `index` of the terminal's palette.
bool IsPaletteColour(const VTermColor& colour, int index);

// The exit code of the finished program, or -1 when a signal ended it.
inline int ExitCode(const EmulatedTerminal& terminal) {
  int status = terminal.wait_status();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first row of the message window: row 8, counting from 0.
inline constexpr int kWindowTop = 7;

// How the box is drawn: its own characters in UTF-8, the alternate character set's single
// lines (which this emulator shows as Unicode lines), or ASCII.
enum class BoxLines { kUtf8, kAlternate, kAscii };

// The five rows of the title box as the terminal shows them.
std::vector<std::string> TitleBoxRows(BoxLines lines);

// After the run a shell finds the terminal as it was: the cursor shown, the normal screen, its
// own colours and no bold for new text, and line ends from the row the cursor was left on
// scroll the whole screen by one row.
void ExpectTerminalRestored(EmulatedTerminal& terminal);

// One of the four spinner characters as a UTF-8 terminal shows them.
inline bool IsWheelChar(char32_t c) {
  return c == U'─' || c == U'\\' || c == U'│' || c == U'/';
}

// The spinner characters a UTF-8 terminal was sent between the first `head` in `output` and
// the "Done!" that follows it, in order: one for every redraw of the spinner.
std::u32string WheelFrames(const std::string& output, const std::string& head);

// True when every frame is the one after the frame before it on the wheel.
bool FramesInOrder(const std::u32string& frames);

}  // namespace selvan::testing
