#include "platform/screen_console.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
  const char* foreground = nullptr;  // setaf, or setf
  const char* background = nullptr;  // setab, or setb
  bool ansi_colours = true;          // setaf/setab number colours the ANSI way (blue = 4)
  int colours = 0;
};

class ScreenConsole : public Console {
 public:
  ScreenConsole(int fd, int rows, bool utf8, const TerminalStrings& strings, SteadyClock clock)
      : fd_(fd), rows_(rows), utf8_(utf8), t_(strings), clock_(clock) {
    // On a terminal of fewer than 25 rows the window ends on its last row but one, as row 24
    // does on the classic screen.
    window_bottom_ = rows_ >= kClassicRows ? kClassicRows - 2 : rows_ - 2;
    if (t_.colours >= 8 && t_.foreground != nullptr && t_.background != nullptr) {
      int white = t_.colours >= 16 ? 15 : 7;
      int blue = t_.ansi_colours ? 4 : 1;
      white_on_black_ = Colours(white, 0);
      white_on_blue_ = Colours(white, blue);
    }
    UpdateRestoreBytes();
  }

  ~ScreenConsole() override { Flush(); }

  void HideCursor() override {
    restored_ = false;
    Emit(t_.civis);
    Flush();
  }

  // Idempotent: the run's end and the process's way out both restore.
  void RestoreCursor() override {
    if (restored_ && !spinner_pending_) return;
    restored_ = true;
    DrawPendingSpinner();
    if (drawn_) {
      out_ += RestoreSequence();
      row_ = RestoreRow();
      col_ = 0;
      row_used_ = false;
    } else {
      Emit(t_.sgr0);
      Emit(t_.cnorm);
    }
    Flush();
    UpdateRestoreBytes();
  }

  void ShowTitleScreen(const TitleBox& box) override {
    restored_ = false;
    DrawPendingSpinner();
    Emit(t_.sgr0);
    out_ += white_on_black_;
    if (t_.clear != nullptr) {
      Emit(t_.clear);
    } else {
      for (int row = 0; row < rows_; ++row) {
        Move(row, 0);
        Emit(t_.el);
      }
    }
    out_ += white_on_blue_;
    for (int row = 0; row < kTitleRows; ++row) {
      Move(row, 0);
      std::string_view line = box[static_cast<std::size_t>(row)];
      for (std::size_t i = 0; i < line.size() && i < kScreenWidth; ++i) {
        AppendCell(static_cast<uint8_t>(line[i]));
      }
    }
    Move(kTitleRows, 0);
    out_.append(kScreenWidth, ' ');
    out_ += white_on_black_;
    Move(kTitleRows + 1, 0);
    out_.append(kScreenWidth, ' ');
    Move(kWindowTop, 0);
    row_ = kWindowTop;
    col_ = 0;
    row_used_ = false;
    drawn_ = true;
    Flush();
    UpdateRestoreBytes();
    HoldOneSecond();
  }

  void SetMessageWindow() override {
    restored_ = false;
    DrawPendingSpinner();
    out_ += white_on_black_;
    out_ += Parameterised(t_.csr, kWindowTop, window_bottom_);
    Move(kWindowTop, 0);
    row_ = kWindowTop;
    col_ = 0;
    row_used_ = false;
    drawn_ = true;
    window_set_ = true;
    Flush();
    UpdateRestoreBytes();
  }

  void WriteMessage(std::string_view text) override {
    Put(text);
    Flush();
    UpdateRestoreBytes();
  }

  void WriteMessageLine(std::string_view text) override {
    Put(text);
    LineEnd();
    Flush();
    UpdateRestoreBytes();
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
  }

 private:
  void Emit(const char* capability) {
    if (capability == nullptr) return;
    tputs_sink = &out_;
    tputs(capability, 1, PutToSink);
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

  void Move(int row, int col) { out_ += Parameterised(t_.cup, row, col); }

  // One code page 437 character in one cell: UTF-8 in a UTF-8 locale, else the byte itself.
  // Control bytes never reach the terminal as controls.
  void AppendCell(uint8_t byte) {
    if (utf8_) {
      if (byte < 32) {
        AppendUtf8(out_, kControlGlyphs[byte]);
      } else if (byte == 127) {
        AppendUtf8(out_, kDeleteGlyph);
      } else if (byte < 128) {
        out_.push_back(static_cast<char>(byte));
      } else {
        AppendUtf8(out_, Cp437CodePoint(byte));
      }
    } else {
      // Bytes 128 to 159 would be C1 controls on an eight-bit terminal.
      bool control = byte < 32 || (byte >= 127 && byte < 160);
      out_.push_back(control ? '?' : static_cast<char>(byte));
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
            Emit(t_.bel);
          } else {
            out_.push_back('\a');
          }
          break;
        case '\n':
          LineEnd();
          break;
        case '\r':
          col_ = 0;
          Move(row_, col_);
          break;
        case '\b':
          if (col_ > 0) {
            col_ = col_ > kScreenWidth - 1 ? kScreenWidth - 1 : col_ - 1;
            Move(row_, col_);
          }
          break;
        default:
          // The window is 80 columns wide on any terminal: the 81st character starts a new row.
          if (col_ >= kScreenWidth) LineEnd();
          AppendCell(byte);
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
      Move(row_, 0);
    } else {
      row_ = window_bottom_;
      Move(row_, 0);
      if (t_.ind != nullptr) {
        Emit(t_.ind);
      } else {
        out_.push_back('\n');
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
    AppendCell(static_cast<uint8_t>(spinner_char_));
    row_used_ = true;
    Move(row_, col_);
  }

  // Writes the buffer in full. The three ending signals wait meanwhile, so that the bytes a
  // signal handler writes never land inside an escape sequence.
  void Flush() {
    DrawPendingSpinner();
    last_flush_ = clock_();
    if (out_.empty()) return;
    sigset_t ending, previous;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    const char* data = out_.data();
    std::size_t size = out_.size();
    while (size > 0) {
      ssize_t written = write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        break;  // the terminal is gone; nothing more can be shown
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    out_.clear();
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

  // Keeps the bytes of the signal handlers in step with the screen; rebuilt only when the row
  // they would put the cursor on changes.
  void UpdateRestoreBytes() {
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
  bool utf8_;
  TerminalStrings t_;
  int window_bottom_ = 0;
  std::string white_on_black_;
  std::string white_on_blue_;

  std::string out_;
  int row_ = 0;  // the cursor, counted from 0; col_ reaches 80 after the window's last column
  int col_ = 0;
  bool row_used_ = false;  // something is drawn on the cursor's row
  bool drawn_ = false;     // the screen shows the title or messages
  bool window_set_ = false;
  bool restored_ = false;  // nothing has been drawn since the last RestoreCursor
  int restore_key_ = -2;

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
  t.colours = tigetnum("colors");
  t.foreground = Capability("setaf");
  t.background = Capability("setab");
  if (t.foreground == nullptr || t.background == nullptr) {
    t.foreground = Capability("setf");
    t.background = Capability("setb");
    t.ansi_colours = false;
  }
  // NO_COLOR, set and not empty, is how a user tells programs that colour by default to leave
  // it: the same screen in the terminal's own colours.
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && *no_color != '\0') t.colours = 0;
  return std::make_unique<ScreenConsole>(fd, height, LocaleIsUtf8(), t,
                                         clock != nullptr ? clock : SystemMonotonicNanoseconds);
}

}  // namespace selvan
