/*
 * Runs a child process on a pseudo-terminal and plays its output into a libvterm screen whose
 * text, colours, cursor and bells a test can read. The constructor sets up the emulator and then
 * forks; PumpOnce does all reading from the child, and both waiting loops go through it. Each
 * chunk goes to the raw log and to the emulator, whose callbacks update the counters during that
 * write. Nothing is read in the background, so the screen is only as current as the last pump, and
 * the wait status means something only after Finish or FinishAll. The free functions at the end
 * build expected rows and check spinner frames and the state left behind.
 */
#include "emulated_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace selvan::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait for ever". Less than a whole
// millisecond also counts as 0, which callers take as the deadline reached.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// The first byte carries the length mark and the top bits, each later byte six more bits. U+2500
// takes the three-byte branch: 0xE2, 0x94, 0x80, the bytes WheelFrames searches for.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(const TerminalOptions& options,
                                   const std::function<void()>& child,
                                   const std::map<std::string, std::string>& environment)
    : rows_(options.rows), cols_(options.cols) {
  vterm_ = vterm_new(rows_, cols_);
  std::string lang = options.lang;
  // An explicit setting wins over the locale, so a test can pair LANG=C with a terminal that
  // decodes UTF-8. The locale match is case-sensitive.
  bool utf8 = options.utf8.value_or(lang.find("UTF-8") != std::string::npos ||
                                    lang.find("utf8") != std::string::npos);
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vterm_);
  if (options.default_foreground || options.default_background) {
    VTermState* state = vterm_obtain_state(vterm_);
    VTermColor foreground;
    VTermColor background;
    // Both colours are read first because they can only be set as a pair: one left unset in the
    // options keeps the emulator's value.
    vterm_state_get_default_colors(state, &foreground, &background);
    if (const auto& c = options.default_foreground) {
      vterm_color_rgb(&foreground, c->red, c->green, c->blue);
    }
    if (const auto& c = options.default_background) {
      vterm_color_rgb(&background, c->red, c->green, c->blue);
    }
    vterm_state_set_default_colors(state, &foreground, &background);
  }
  // Without an alternate buffer libvterm refuses the switch before telling OnSetTermProp, and
  // used_alternate_screen_ would stay false whatever the child did.
  vterm_screen_enable_altscreen(screen_, 1);
  callbacks_.settermprop = &EmulatedTerminal::OnSetTermProp;
  callbacks_.bell = &EmulatedTerminal::OnBell;
  callbacks_.sb_pushline = &EmulatedTerminal::OnPushLine;
  // libvterm keeps this pointer rather than a copy, so the table is a member and lives as long as
  // the screen. `this` comes back as `self` in the callbacks.
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
  // The reset itself reports the cursor as visible; dropping that leaves only the changes the
  // child makes.
  visibility_changes_.clear();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // The child gets the terminal as its standard streams and as its controlling terminal in a new
  // session, with the size already set when it starts. That is why a typed Ctrl-C reaches it as a
  // signal.
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // A child of a background job may have inherited ignored or blocked signals; a terminal's
    // program starts with the defaults.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP}) {
      signal(signal_number, SIG_DFL);
    }
    // The blocked mask is separate from the handlers and survives exec, so it has to be emptied as
    // well.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // SIGQUIT and SIGXFSZ end a process with a core dump; the tests leave none behind.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    clearenv();
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", lang.c_str(), 1);
    setenv("PATH", "/usr/bin:/bin", 1);
    // Set last and with overwrite on, so a test can replace TERM, LANG or PATH too.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    child();
    // Reached only if child() returns, as after a failed exec. _exit skips the exit handlers and
    // stream buffers copied from the test process, which would otherwise run or be written twice.
    _exit(127);
  }
}

EmulatedTerminal::~EmulatedTerminal() {
  // Once reaped, the process number may belong to another process, so it is no longer signalled.
  // The waitpid after the kill leaves no zombie.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

// True means "not at the end", not "something was read": a timeout and an interrupted call return
// true as well, so callers keep their own deadline. One call reads at most 4096 bytes, and the
// end, once seen, is remembered.
bool EmulatedTerminal::PumpOnce(int timeout_ms) {
  if (at_end_) return false;
  pollfd ready{master_, POLLIN, 0};
  int polled = poll(&ready, 1, timeout_ms);
  if (polled < 0 && errno == EINTR) return true;
  if (polled <= 0) return true;
  char buffer[4096];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) {  // EIO once every holder of the terminal's other side has closed it
    at_end_ = true;
    return false;
  }
  output_.append(buffer, static_cast<std::size_t>(got));
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(got));
  return true;
}

// The condition is tested before any reading, so one that already holds succeeds even with a
// timeout of 0.
bool EmulatedTerminal::PumpUntil(const std::function<bool()>& ready, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!ready()) {
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    // Slices of at most 50 ms let a condition that depends on something besides the output be
    // tested again while the child is silent. For the same reason it gets one more test at the
    // end.
    if (!PumpOnce(left > 50 ? 50 : left) && !ready()) return false;
  }
  return true;
}

// Blocks until the child has ended. Later calls do nothing, so the stored status stays.
void EmulatedTerminal::Reap() {
  if (reaped_) return;
  int status = 0;
  if (waitpid(pid_, &status, 0) == pid_) wait_status_ = status;
  reaped_ = true;
}

void EmulatedTerminal::Finish(int timeout_ms) {
  FinishAll({this}, timeout_ms);
}

// All terminals are drained in one loop under one deadline, since a child whose terminal buffer is
// full stops until someone reads. An empty list returns at once.
void EmulatedTerminal::FinishAll(const std::vector<EmulatedTerminal*>& terminals, int timeout_ms) {
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Rebuilt each round without the terminals that have ended; waiting[i] belongs to owners[i].
    std::vector<pollfd> waiting;
    std::vector<EmulatedTerminal*> owners;
    for (EmulatedTerminal* terminal : terminals) {
      if (terminal->at_end_) continue;
      waiting.push_back({terminal->master_, POLLIN, 0});
      owners.push_back(terminal);
    }
    if (waiting.empty()) break;
    int left = RemainingMs(deadline);
    if (left == 0) {
      for (EmulatedTerminal* terminal : owners) {
        // Output still unread is dropped here, and the wait status then normally shows SIGKILL.
        kill(terminal->pid_, SIGKILL);
        terminal->at_end_ = true;
      }
      break;
    }
    if (poll(waiting.data(), waiting.size(), left > 100 ? 100 : left) <= 0) continue;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      if (waiting[i].revents != 0) owners[i]->PumpOnce(0);
    }
  }
  // Reaping waits for the loop to end, because a blocking waitpid on one child would leave the
  // others undrained.
  for (EmulatedTerminal* terminal : terminals) terminal->Reap();
}

// Goes to the child process alone, whereas a typed Ctrl-C goes to the whole foreground group. Call
// it before the child is reaped.
void EmulatedTerminal::Signal(int signal_number) const {
  kill(pid_, signal_number);
}

// A write may take only part of the keys, so the rest is sent in further rounds.
void EmulatedTerminal::Type(std::string_view keys) const {
  while (!keys.empty()) {
    ssize_t written = write(master_, keys.data(), keys.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("cannot type on the terminal");
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
}

// These bytes don't enter output_, which holds only what the child wrote, but the callbacks still
// count their bells and scrolled lines.
void EmulatedTerminal::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

VTermScreenCell EmulatedTerminal::Cell(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  return cell;
}

char32_t EmulatedTerminal::Char(int row, int col) const {
  VTermScreenCell cell = Cell(row, col);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

// Empty cells and written blanks look alike here, so a row of either gives "".
std::string EmulatedTerminal::RowText(int row) const {
  std::string text;
  for (int col = 0; col < cols_; ++col) AppendUtf8(text, Char(row, col));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

VTermPos EmulatedTerminal::Cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos;
}

// Taken by value because the conversion rewrites the colour in place; default colours come out as
// the terminal's own.
Rgb EmulatedTerminal::Shown(VTermColor colour) const {
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return {colour.rgb.red, colour.rgb.green, colour.rgb.blue};
}

// Meant for comparing, not for reading: each cell is its character, six raw colour bytes and one
// attribute byte. Bold with a single underline gives 1 | 0 | 4 = 5. The cursor ends the string, as
// in "9,0+" when visible.
std::string EmulatedTerminal::Picture() const {
  std::string picture;
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < cols_; ++col) {
      VTermScreenCell cell = Cell(row, col);
      AppendUtf8(picture, Char(row, col));
      Rgb fg = Shown(cell.fg);
      Rgb bg = Shown(cell.bg);
      for (uint8_t part : {fg.red, fg.green, fg.blue, bg.red, bg.green, bg.blue}) {
        picture.push_back(static_cast<char>(part));
      }
      picture.push_back(
          static_cast<char>(cell.attrs.bold | cell.attrs.reverse << 1 | cell.attrs.underline << 2));
    }
    picture.push_back('\n');
  }
  VTermPos at = Cursor();
  picture += std::to_string(at.row) + "," + std::to_string(at.col) + (cursor_visible_ ? "+" : "-");
  return picture;
}

int EmulatedTerminal::OnSetTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* terminal = static_cast<EmulatedTerminal*>(self);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    terminal->cursor_visible_ = value->boolean != 0;
    terminal->visibility_changes_.push_back(terminal->cursor_visible_);
  } else if (prop == VTERM_PROP_ALTSCREEN && value->boolean) {
    terminal->used_alternate_screen_ = true;
  }
  return 1;
}

int EmulatedTerminal::OnBell(void* self) {
  ++static_cast<EmulatedTerminal*>(self)->bells_;
  return 1;
}

int EmulatedTerminal::OnPushLine(int, const VTermScreenCell*, void* self) {
  ++static_cast<EmulatedTerminal*>(self)->lines_scrolled_off_;
  return 1;
}

// A default colour can be stored as a palette index too, so the default marks are ruled out first.
// An RGB colour never matches, even if it looks the same.
bool IsPaletteColour(const VTermColor& colour, int index) {
  return VTERM_COLOR_IS_INDEXED(&colour) && !VTERM_COLOR_IS_DEFAULT_FG(&colour) &&
         !VTERM_COLOR_IS_DEFAULT_BG(&colour) && colour.indexed.idx == index;
}

std::vector<std::string> TitleBoxRows(BoxLines lines) {
  // std::string(n, c) repeats a single byte, and the line characters take three in UTF-8.
  auto repeat = [](const char* text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
  };
  // 11 + 22 + 45 = 78 columns, and the title's 29 + 20 + 29 = 78; the two borders make 80.
  const std::string version =
      std::string(11, ' ') + "SELVAN.EXE Version 1.0" + std::string(45, ' ');
  const std::string title = std::string(29, ' ') + "Selvan for BBS v2.6e" + std::string(29, ' ');
  switch (lines) {
    case BoxLines::kUtf8:
      return {"╔" + repeat("═", 78) + "╗", "║" + version + "║", "╟" + repeat("─", 78) + "╢",
              "║" + title + "║", "╚" + repeat("═", 78) + "╝"};
    case BoxLines::kAlternate:
      return {"┌" + repeat("─", 78) + "┐", "│" + version + "│", "├" + repeat("─", 78) + "┤",
              "│" + title + "│", "└" + repeat("─", 78) + "┘"};
    case BoxLines::kAscii:
      break;
  }
  return {"+" + std::string(78, '-') + "+", "|" + version + "|", "+" + std::string(78, '-') + "+",
          "|" + title + "|", "+" + std::string(78, '-') + "+"};
}

// Changes the screen, so compare its contents before calling this.
void ExpectTerminalRestored(EmulatedTerminal& terminal) {
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_FALSE(terminal.used_alternate_screen());
  VTermPos at = terminal.Cursor();
  // New text shows which colours and attributes are still switched on. The cursor is read
  // beforehand because the character moves it.
  terminal.Feed("$");
  VTermScreenCell cell = terminal.Cell(at.row, at.col);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  EXPECT_EQ(cell.attrs.bold, 0u);
  int before = terminal.lines_scrolled_off();
  // From row 9 of 25, 15 line feeds reach the last row and the 16th scrolls: 25 - 9 = 16, for
  // exactly one line pushed off.
  terminal.Feed(std::string(static_cast<std::size_t>(terminal.rows() - at.row), '\n'));
  EXPECT_EQ(terminal.lines_scrolled_off(), before + 1);
}

// Empty when the head or the "Done!" after it is missing.
std::u32string WheelFrames(const std::string& output, const std::string& head) {
  const std::size_t start = output.find(head);
  std::u32string frames;
  if (start == std::string::npos) return frames;
  const std::size_t end = output.find("Done!", start);
  if (end == std::string::npos) return frames;
  // Between the head and "Done!" come only the spinner's characters and cursor movements,
  // which hold neither a backslash nor a slash.
  const std::string drawn = output.substr(start + head.size(), end - start - head.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // The index moves by single bytes, yet each line character counts once, since its second and
    // third bytes can't begin a match.
    if (drawn.compare(i, 3, "\u2500") == 0) frames += U'─';
    if (drawn.compare(i, 3, "\u2502") == 0) frames += U'│';
    if (drawn[i] == '\\') frames += U'\\';
    if (drawn[i] == '/') frames += U'/';
  }
  return frames;
}

bool FramesInOrder(const std::u32string& frames) {
  const std::u32string wheel = U"─\\│/";
  for (std::size_t i = 1; i < frames.size(); ++i) {
    // The remainder closes the circle: after '/' at index 3 comes (3 + 1) % 4 = 0, '─'. A repeated
    // frame fails; no frames or a single one pass.
    if (frames[i] != wheel[(wheel.find(frames[i - 1]) + 1) % wheel.size()]) return false;
  }
  return true;
}

}  // namespace selvan::testing
