#include "platform/screen_console.h"

#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locale_text.h"
#include "platform/plain_console.h"
#include "platform/process.h"
#include "support/cp437.h"

// The terminfo header defines object-like macros for every capability name (lines, columns,
// clear_screen, ...), so it comes after every other header and those names are not used below.
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace selvan {

namespace {

// The screen as the program has always drawn it: an 80-column title area of seven rows and the
// message window below it.
constexpr int kScreenWidth = 80;
constexpr int kTitleRows = 5;
constexpr int kWindowTop = 7;  // row 8, counting rows from 0
constexpr int kClassicRows = 25;

// The spinner is redrawn at most once in this time (20 frames a second), each redraw showing
// the next frame of the wheel, however many calls came in between. The clock is looked at
// about once in kClockLookNanoseconds: after every call while calls come slowly, after up to
// kMaxCallsPerLook calls while they come fast, so that a call costs a few stores.
constexpr int64_t kSpinnerFrameNanoseconds = 50'000'000;
constexpr int64_t kClockLookNanoseconds = 5'000'000;
constexpr uint32_t kMaxCallsPerLook = 64;

// The glyphs code page 437 shows for the control bytes 1 to 31 (BEL sounds instead, CR, LF and
// BS move the cursor) and for byte 127.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t kDeleteGlyph = U'\u2302';

// Code page 437's line-drawing characters, bytes 179 to 218, by the names the alternate
// character set gives its lines (terminfo's acsc: q horizontal, x vertical, l k m j the
// corners, t u w v the tees, n the cross). That set has single lines only: a double or mixed
// line is drawn with its single counterpart.
constexpr uint8_t kFirstLineByte = 0xB3;
constexpr std::string_view kLineNames = "xuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl";

// The same lines in ASCII, for a terminal without the alternate character set.
char AsciiLine(char name) {
  if (name == 'q') return '-';
  if (name == 'x') return '|';
  return '+';
}

// How one code page 437 character is drawn in one cell.
struct Glyph {
  std::string text;
  bool alternate = false;  // `text` is meant for the alternate character set
};
using Glyphs = std::array<Glyph, 256>;

// tputs hands every byte to a plain function; it lands in the buffer of the one screen console.
std::string* tputs_sink = nullptr;

int PutToSink(int byte) {
  tputs_sink->push_back(static_cast<char>(byte));
  return byte;
}

// A string capability of the terminal, or null when it has none.
const char* Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return nullptr;
  return value;
}

int64_t SystemMonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void HoldOneSecond() {
  timespec rest = {1, 0};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

// The capabilities the console uses; everything but cup and csr may be missing.
struct TerminalStrings {
  const char* cup = nullptr;
  const char* csr = nullptr;
  const char* clear = nullptr;
  const char* el = nullptr;
  const char* ind = nullptr;
  const char* bel = nullptr;
  const char* civis = nullptr;
  const char* cnorm = nullptr;
  const char* sgr0 = nullptr;
  const char* op = nullptr;
  const char* bold = nullptr;
  const char* foreground = nullptr;  // setaf, or setf
  const char* background = nullptr;  // setab, or setb
  bool ansi_colours = true;          // setaf/setab number colours the ANSI way (blue = 4)
  int colours = 0;
  // The alternate character set: how to enter and leave it, what makes it usable, and which
  // of its characters the terminal has (pairs of a name and the character that draws it).
  const char* smacs = nullptr;
  const char* rmacs = nullptr;
  const char* enacs = nullptr;
  const char* acsc = nullptr;
};

// How each code page 437 byte is drawn: in UTF-8 in a UTF-8 locale. Otherwise the lines (the
// box, two of the spinner's frames) through the terminal's alternate character set, or in
// ASCII where it has none, and every other character in the locale's character set, "?" where
// it has no such character. Control bytes never reach the terminal as controls.
Glyphs MakeGlyphs(bool utf8, const TerminalStrings& t) {
  std::u32string code_points(256, U' ');
  for (int byte = 0; byte < 256; ++byte) {
    char32_t& code_point = code_points[static_cast<std::size_t>(byte)];
    if (byte < 32) {
      code_point = kControlGlyphs[byte];
    } else if (byte == 127) {
      code_point = kDeleteGlyph;
    } else {
      code_point = Cp437CodePoint(static_cast<uint8_t>(byte));
    }
  }
  Glyphs glyphs;
  if (utf8) {
    for (std::size_t byte = 0; byte < 256; ++byte) AppendUtf8(glyphs[byte].text, code_points[byte]);
    return glyphs;
  }
  const std::vector<std::string> local = EncodeInLocale(code_points);
  for (std::size_t byte = 0; byte < 256; ++byte) {
    bool shown = !local[byte].empty();
    for (char c : local[byte]) {
      if (static_cast<uint8_t>(c) < 32 || c == 127) shown = false;
    }
    glyphs[byte].text = shown ? local[byte] : "?";
  }
  std::array<char, 128> alternate{};
  if (t.smacs != nullptr && t.rmacs != nullptr && t.acsc != nullptr) {
    for (const char* pair = t.acsc; pair[0] != '\0' && pair[1] != '\0'; pair += 2) {
      if (static_cast<uint8_t>(pair[0]) < 128) alternate[static_cast<uint8_t>(pair[0])] = pair[1];
    }
  }
  for (std::size_t i = 0; i < kLineNames.size(); ++i) {
    const char name = kLineNames[i];
    Glyph& glyph = glyphs[kFirstLineByte + i];
    const char drawn = alternate[static_cast<uint8_t>(name)];
    glyph.alternate = drawn != '\0';
    glyph.text = std::string(1, glyph.alternate ? drawn : AsciiLine(name));
  }
  return glyphs;
}

// Bytes for the terminal, and whether the alternate character set is on at their end.
struct Output {
  std::string bytes;
  bool alternate = false;
};

class ScreenConsole : public Console {
 public:
  ScreenConsole(int fd, int rows, const Glyphs& glyphs, const TerminalStrings& strings,
                SteadyClock clock)
      : fd_(fd), rows_(rows), glyphs_(glyphs), t_(strings), clock_(clock) {
    // On a terminal of fewer than 25 rows the window ends on its last row but one, as row 24
    // does on the classic screen.
    window_bottom_ = rows_ >= kClassicRows ? kClassicRows - 2 : rows_ - 2;
    window_cells_.assign(static_cast<std::size_t>(window_bottom_ - kWindowTop + 1),
                         std::string(kScreenWidth, ' '));
    for (const Glyph& glyph : glyphs_) uses_alternate_ = uses_alternate_ || glyph.alternate;
    if (t_.colours >= 8 && t_.foreground != nullptr && t_.background != nullptr) {
      int white = t_.colours >= 16 ? 15 : 7;
      int blue = t_.ansi_colours ? 4 : 1;
      title_colours_ = Colours(white, blue);
      // White on black is drawn in the terminal's own colours, so that a light terminal is
      // not left painted black; bold stands for the bright white.
      window_colours_ =
          CapabilityBytes(t_.sgr0 != nullptr ? t_.sgr0 : t_.op) + CapabilityBytes(t_.bold);
    }
    UpdateSignalBytes();
  }

  ~ScreenConsole() override { Flush(); }

  void HideCursor() override {
    restored_ = false;
    cursor_hidden_ = true;
    Emit(out_, t_.civis);
    Flush();
    UpdateSignalBytes();
  }

  // Idempotent: the run's end and the process's way out both restore.
  void RestoreCursor() override {
    if (restored_ && !spinner_pending_) return;
    restored_ = true;
    cursor_hidden_ = false;
    DrawPendingSpinner();
    if (drawn_) {
      EndAlternate(out_);
      out_.bytes += RestoreSequence();
      row_ = RestoreRow();
      col_ = 0;
      row_used_ = false;
    } else {
      EndAlternate(out_);
      Emit(out_, t_.sgr0);
      Emit(out_, t_.cnorm);
    }
    Flush();
    UpdateSignalBytes();
  }

  void ShowTitleScreen(const TitleBox& box) override {
    restored_ = false;
    DrawPendingSpinner();
    title_ = box;
    title_shown_ = true;
    for (std::string& row : window_cells_) row.assign(kScreenWidth, ' ');
    DrawTitle(out_, box);
    Move(out_, kWindowTop, 0);
    row_ = kWindowTop;
    col_ = 0;
    row_used_ = false;
    drawn_ = true;
    Flush();
    UpdateSignalBytes();
    HoldOneSecond();
  }

  void SetMessageWindow() override {
    restored_ = false;
    DrawPendingSpinner();
    EndAlternate(out_);
    if (uses_alternate_) Emit(out_, t_.enacs);
    out_.bytes += window_colours_;
    out_.bytes += Parameterised(t_.csr, kWindowTop, window_bottom_);
    Move(out_, kWindowTop, 0);
    row_ = kWindowTop;
    col_ = 0;
    row_used_ = false;
    drawn_ = true;
    window_set_ = true;
    Flush();
    UpdateSignalBytes();
  }

  void WriteMessage(std::string_view text) override {
    Put(text);
    Flush();
    UpdateSignalBytes();
  }

  void WriteMessageLine(std::string_view text) override {
    Put(text);
    LineEnd();
    Flush();
    UpdateSignalBytes();
  }

  // The count does not choose the frame: the wheel turns one frame with every redraw, so that
  // it is seen to turn whatever the number of calls between redraws.
  void AdvanceSpinner(uint32_t) override {
    if (++calls_since_look_ < calls_per_look_) return;
    calls_since_look_ = 0;
    const int64_t now = clock_();
    const int64_t since_look = now - last_look_;
    last_look_ = now;
    if (since_look > kClockLookNanoseconds) {
      calls_per_look_ = 1;
    } else if (since_look < kClockLookNanoseconds / 2 && calls_per_look_ < kMaxCallsPerLook) {
      calls_per_look_ *= 2;
    }
    if (now - last_flush_ < kSpinnerFrameNanoseconds) return;
    spinner_frame_ = (spinner_frame_ + 1) % kSpinnerWheel.size();
    spinner_char_ = kSpinnerWheel[spinner_frame_];
    spinner_pending_ = true;
    Flush();
    UpdateSignalBytes();
  }

 private:
  // Appends the terminal's bytes for a capability without parameters.
  static void Emit(Output& out, const char* capability) {
    if (capability == nullptr) return;
    tputs_sink = &out.bytes;
    tputs(capability, 1, PutToSink);
  }

  static std::string CapabilityBytes(const char* capability) {
    Output out;
    Emit(out, capability);
    return out.bytes;
  }

  std::string Parameterised(const char* capability, int first, int second) {
    std::string text;
    if (capability == nullptr) return text;
    tputs_sink = &text;
    tputs(tparm(capability, first, second), 1, PutToSink);
    return text;
  }

  std::string Colours(int foreground, int background) {
    std::string text;
    tputs_sink = &text;
    tputs(tparm(t_.foreground, foreground), 1, PutToSink);
    tputs(tparm(t_.background, background), 1, PutToSink);
    return text;
  }

  void Move(Output& out, int row, int col) { out.bytes += Parameterised(t_.cup, row, col); }

  // Back to the normal character set, before anything that may not expect the alternate one:
  // other attributes, the end of a write, the bytes of a signal handler.
  void EndAlternate(Output& out) {
    if (!out.alternate) return;
    Emit(out, t_.rmacs);
    out.alternate = false;
  }

  // One code page 437 character in one cell.
  void AppendCell(Output& out, uint8_t byte) {
    const Glyph& glyph = glyphs_[byte];
    if (glyph.alternate != out.alternate) {
      Emit(out, glyph.alternate ? t_.smacs : t_.rmacs);
      out.alternate = glyph.alternate;
    }
    out.bytes += glyph.text;
  }

  // The whole screen cleared in the window's colours, the box in rows 1 to 5 and a blue row 6,
  // the cursor where the last blank of row 7 left it.
  void DrawTitle(Output& out, const TitleBox& box) {
    EndAlternate(out);
    if (uses_alternate_) Emit(out, t_.enacs);
    Emit(out, t_.sgr0);
    out.bytes += window_colours_;
    if (t_.clear != nullptr) {
      Emit(out, t_.clear);
    } else {
      for (int row = 0; row < rows_; ++row) {
        Move(out, row, 0);
        Emit(out, t_.el);
      }
    }
    out.bytes += title_colours_;
    for (int row = 0; row < kTitleRows; ++row) {
      Move(out, row, 0);
      std::string_view line = box[static_cast<std::size_t>(row)];
      for (std::size_t i = 0; i < line.size() && i < kScreenWidth; ++i) {
        AppendCell(out, static_cast<uint8_t>(line[i]));
      }
    }
    EndAlternate(out);
    Move(out, kTitleRows, 0);
    out.bytes.append(kScreenWidth, ' ');
    out.bytes += window_colours_;
    Move(out, kTitleRows + 1, 0);
    out.bytes.append(kScreenWidth, ' ');
  }

  // Draws `byte` at the cursor and keeps it in the window's copy.
  void DrawAtCursor(uint8_t byte) {
    AppendCell(out_, byte);
    if (window_set_ && row_ >= kWindowTop && row_ <= window_bottom_ && col_ < kScreenWidth) {
      window_cells_[static_cast<std::size_t>(row_ - kWindowTop)][static_cast<std::size_t>(col_)] =
          static_cast<char>(byte);
    }
  }

  void Put(std::string_view text) {
    restored_ = false;
    if (!window_set_) SetMessageWindow();
    // A new line of work may come at another pace: the clock is looked at after its first call.
    calls_per_look_ = 1;
    calls_since_look_ = 0;
    for (char c : text) {
      auto byte = static_cast<uint8_t>(c);
      switch (byte) {
        case '\a':
          if (t_.bel != nullptr) {
            Emit(out_, t_.bel);
          } else {
            out_.bytes.push_back('\a');
          }
          break;
        case '\n':
          LineEnd();
          break;
        case '\r':
          col_ = 0;
          Move(out_, row_, col_);
          break;
        case '\b':
          if (col_ > 0) {
            col_ = col_ > kScreenWidth - 1 ? kScreenWidth - 1 : col_ - 1;
            Move(out_, row_, col_);
          }
          break;
        default:
          // The window is 80 columns wide on any terminal: the 81st character starts a new row.
          if (col_ >= kScreenWidth) LineEnd();
          DrawAtCursor(byte);
          ++col_;
          row_used_ = true;
          break;
      }
    }
  }

  // Column 1 of the next row; on the window's last row the window scrolls and rows above it
  // stay where they are.
  void LineEnd() {
    if (row_ < window_bottom_) {
      ++row_;
      Move(out_, row_, 0);
    } else {
      row_ = window_bottom_;
      Move(out_, row_, 0);
      if (t_.ind != nullptr) {
        Emit(out_, t_.ind);
      } else {
        out_.bytes.push_back('\n');
      }
      if (window_set_) {
        window_cells_.erase(window_cells_.begin());
        window_cells_.emplace_back(kScreenWidth, ' ');
      }
    }
    col_ = 0;
    row_used_ = false;
  }

  // A redraw of the spinner: its character in the cell behind the head, then back onto it.
  void DrawPendingSpinner() {
    if (!spinner_pending_) return;
    spinner_pending_ = false;
    if (col_ >= kScreenWidth) LineEnd();
    DrawAtCursor(static_cast<uint8_t>(spinner_char_));
    row_used_ = true;
    Move(out_, row_, col_);
  }

  // Writes the buffer in full, in the normal character set. The signals whose handlers write
  // to the terminal wait meanwhile, so that their bytes never land inside an escape sequence.
  void Flush() {
    DrawPendingSpinner();
    EndAlternate(out_);
    last_flush_ = clock_();
    if (out_.bytes.empty()) return;
    SignalsHeld held;
    const char* data = out_.bytes.data();
    std::size_t size = out_.bytes.size();
    while (size > 0) {
      ssize_t written = write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        break;  // the terminal is gone; nothing more can be shown
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    out_.bytes.clear();
  }

  // The row that follows the last message, where the shell prompt is to appear.
  int RestoreRow() const { return row_used_ ? row_ + 1 : row_; }

  // The whole screen scrolls again, colours and cursor are the terminal's own, and the cursor
  // stands at the start of the row after the last message.
  std::string RestoreSequence() {
    std::string text = Parameterised(t_.csr, 0, rows_ - 1);
    tputs_sink = &text;
    if (t_.sgr0 != nullptr) tputs(t_.sgr0, 1, PutToSink);
    if (t_.cnorm != nullptr) tputs(t_.cnorm, 1, PutToSink);
    text += Parameterised(t_.cup, RestoreRow(), 0);
    return text;
  }

  // The screen set up again after a stop, as it stood: the cursor hidden, the title box, the
  // window's scroll region, its rows and the cursor where it was.
  std::string ResumeSequence() {
    Output out;
    if (cursor_hidden_) Emit(out, t_.civis);
    if (!drawn_) return out.bytes;
    if (title_shown_) {
      DrawTitle(out, title_);
    } else {
      if (uses_alternate_) Emit(out, t_.enacs);
      Emit(out, t_.sgr0);
      out.bytes += window_colours_;
    }
    if (window_set_) {
      out.bytes += Parameterised(t_.csr, kWindowTop, window_bottom_);
      for (std::size_t i = 0; i < window_cells_.size(); ++i) {
        const std::string& cells = window_cells_[i];
        std::size_t end = cells.find_last_not_of(' ');
        Move(out, kWindowTop + static_cast<int>(i), 0);
        if (!title_shown_) Emit(out, t_.el);
        if (end == std::string::npos) continue;
        for (std::size_t col = 0; col <= end; ++col) {
          AppendCell(out, static_cast<uint8_t>(cells[col]));
        }
      }
      EndAlternate(out);
    }
    Move(out, row_, col_);
    return out.bytes;
  }

  // Keeps the bytes of the signal handlers in step with the screen. The restore bytes are
  // rebuilt only when the row they would put the cursor on changes; after a restore there is
  // nothing to set up again.
  void UpdateSignalBytes() {
    SetSignalResumeBytes(restored_ ? std::string() : ResumeSequence());
    int key = drawn_ ? RestoreRow() : -1;
    if (key == restore_key_) return;
    restore_key_ = key;
    if (drawn_) {
      SetSignalRestoreBytes(RestoreSequence());
      return;
    }
    std::string text;
    tputs_sink = &text;
    if (t_.sgr0 != nullptr) tputs(t_.sgr0, 1, PutToSink);
    if (t_.cnorm != nullptr) tputs(t_.cnorm, 1, PutToSink);
    SetSignalRestoreBytes(text);
  }

  int fd_;
  int rows_;
  Glyphs glyphs_;
  TerminalStrings t_;
  bool uses_alternate_ = false;
  int window_bottom_ = 0;
  std::string title_colours_;   // white on blue
  std::string window_colours_;  // white on black: the terminal's own, in bold

  Output out_;
  int row_ = 0;  // the cursor, counted from 0; col_ reaches 80 after the window's last column
  int col_ = 0;
  bool row_used_ = false;  // something is drawn on the cursor's row
  bool drawn_ = false;     // the screen shows the title or messages
  bool window_set_ = false;
  bool restored_ = false;  // nothing has been drawn since the last RestoreCursor
  bool cursor_hidden_ = false;
  int restore_key_ = -2;
  // What the screen shows, to draw it again after a stop: the box and the window's rows, in
  // code page 437.
  TitleBox title_;
  bool title_shown_ = false;
  std::vector<std::string> window_cells_;

  SteadyClock clock_;
  bool spinner_pending_ = false;  // a redraw of the spinner waits for the next flush
  std::size_t spinner_frame_ = 0;
  char spinner_char_ = ' ';
  uint32_t calls_per_look_ = 1;
  uint32_t calls_since_look_ = 0;
  int64_t last_look_ = 0;
  int64_t last_flush_ = 0;
};

}  // namespace

std::unique_ptr<Console> MakeScreenConsole(SteadyClock clock) {
  constexpr int fd = STDERR_FILENO;
  if (!isatty(fd)) return nullptr;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return nullptr;
  int status = 0;
  if (setupterm(term, fd, &status) != OK) return nullptr;

  int width = 0;
  int height = 0;
  winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) == 0) {
    width = size.ws_col;
    height = size.ws_row;
  }
  if (width <= 0) width = tigetnum("cols");
  if (height <= 0) height = tigetnum("lines");
  if (height <= 0) height = kClassicRows - 1;
  // The title takes seven rows; the window needs at least one row under it and one to spare.
  if (width < kScreenWidth || height < kWindowTop + 2) return nullptr;

  TerminalStrings t;
  t.cup = Capability("cup");
  t.csr = Capability("csr");
  if (t.cup == nullptr || t.csr == nullptr) return nullptr;
  t.clear = Capability("clear");
  t.el = Capability("el");
  t.ind = Capability("ind");
  t.bel = Capability("bel");
  t.civis = Capability("civis");
  t.cnorm = Capability("cnorm");
  t.sgr0 = Capability("sgr0");
  t.op = Capability("op");
  t.bold = Capability("bold");
  t.colours = tigetnum("colors");
  t.foreground = Capability("setaf");
  t.background = Capability("setab");
  if (t.foreground == nullptr || t.background == nullptr) {
    t.foreground = Capability("setf");
    t.background = Capability("setb");
    t.ansi_colours = false;
  }
  t.smacs = Capability("smacs");
  t.rmacs = Capability("rmacs");
  t.enacs = Capability("enacs");
  t.acsc = Capability("acsc");
  // NO_COLOR, set and not empty, is how a user tells programs that colour by default to leave
  // it: the same screen in the terminal's own colours.
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') t.colours = 0;
  return std::make_unique<ScreenConsole>(fd, height, MakeGlyphs(LocaleIsUtf8(), t), t,
                                         clock != nullptr ? clock : SystemMonotonicNanoseconds);
}

}  // namespace selvan
