// The screen console in a real terminal emulator: each case runs the console in a child
// process on a pseudo-terminal and checks the screen that results.
#include "platform/screen_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulated_terminal.h"
#include "platform/console.h"
#include "platform/process.h"
#include "run/title_screen.h"
#include "temp_directory.h"

namespace selvan::testing {
namespace {

// The status of a child that found no screen console (the sanitizers report with 99).
constexpr int kNoScreen = 3;

// A child that drives the screen console of its terminal with `script`; it ends with kNoScreen
// when it finds no screen console.
std::function<void()> WithScreenConsole(std::function<void(Console&)> script) {
  return [script] {
    std::unique_ptr<Console> console = MakeScreenConsole();
    if (!console) _exit(kNoScreen);
    script(*console);
    _exit(0);
  };
}

// The box as a UTF-8 terminal shows it, row by row.
void ExpectTitleRows(const EmulatedTerminal& terminal) {
  std::vector<std::string> box = TitleBoxRows(BoxLines::kUtf8);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(terminal.RowText(row), box[row]) << "row " << row;
  EXPECT_EQ(terminal.RowText(5), "");
  EXPECT_EQ(terminal.RowText(6), "");
}

// The terminal as it was after the run (ExpectTerminalRestored), and the scroll has pushed the
// top row (the box's top line) off the screen.
void ExpectRestoredBelowTheBox(EmulatedTerminal& terminal) {
  ExpectTerminalRestored(terminal);
  EXPECT_EQ(terminal.Char(0, 0), U'║');
}

struct WindowCase {
  int rows;
  int cols;
  int window_bottom;  // the last row of the message window, counting from 0
};

// Thirty short lines, then one of 100 characters, one of exactly 80, and a last one: the window
// scrolls inside its rows, wraps at column 80 whatever the terminal's width, and the title rows
// and the rows below the window never move.
TEST(ScreenConsoleTest, WindowScrollsAndWrapsBelowTheTitle) {
  const WindowCase cases[] = {{25, 80, 23}, {24, 80, 22}, {40, 100, 23}, {12, 80, 10}};
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('A' + i % 26));
  std::string eighty(80, '8');
  std::vector<std::string> lines;
  for (int i = 1; i <= 30; ++i) lines.push_back("Line " + std::to_string(i));

  auto script = [&](Console& console) {
    console.HideCursor();
    console.ShowTitleScreen(TitleBoxLines());
    console.SetMessageWindow();
    for (const std::string& line : lines) console.WriteMessageLine(line);
    console.WriteMessageLine(hundred);
    console.WriteMessageLine(eighty);
    console.WriteMessage("After");
    console.WriteMessageLine("");
    console.RestoreCursor();
  };
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (const WindowCase& c : cases) {
    TerminalOptions options;
    options.rows = c.rows;
    options.cols = c.cols;
    terminals.push_back(std::make_unique<EmulatedTerminal>(options, WithScreenConsole(script)));
    all.push_back(terminals.back().get());
  }
  EmulatedTerminal::FinishAll(all);

  std::vector<std::string> shown = lines;
  shown.push_back(hundred.substr(0, 80));
  shown.push_back(hundred.substr(80));
  shown.push_back(eighty);
  shown.push_back("After");
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    const WindowCase& c = cases[i];
    EmulatedTerminal& terminal = *terminals[i];
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    ASSERT_EQ(ExitCode(terminal), 0);
    ExpectTitleRows(terminal);
    // The last line end scrolled the window: its bottom row is empty and holds the cursor.
    int filled = c.window_bottom - kWindowTop;
    for (int k = 0; k < filled; ++k) {
      EXPECT_EQ(terminal.RowText(kWindowTop + k), shown[shown.size() - filled + k])
          << "row " << kWindowTop + k;
    }
    for (int row = c.window_bottom; row < c.rows; ++row) {
      EXPECT_EQ(terminal.RowText(row), "") << "row " << row;
    }
    EXPECT_EQ(terminal.lines_scrolled_off(), 0);
    EXPECT_EQ(terminal.Cursor().row, c.window_bottom);
    EXPECT_EQ(terminal.Cursor().col, 0);
    EXPECT_FALSE(terminal.used_alternate_screen());
    ExpectRestoredBelowTheBox(terminal);
  }
}

// The box white on blue in rows 1 to 6 and 80 columns; row 7 and the messages in the
// terminal's own colours, the messages in bold for the bright white.
TEST(ScreenConsoleTest, TitleColoursFillEightyColumns) {
  TerminalOptions options;
  options.rows = 30;
  options.cols = 100;
  EmulatedTerminal terminal(options, WithScreenConsole([](Console& console) {
                              console.ShowTitleScreen(TitleBoxLines());
                              console.SetMessageWindow();
                              console.WriteMessageLine("First");
                              console.RestoreCursor();
                            }));
  terminal.Finish();
  ASSERT_EQ(ExitCode(terminal), 0);
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 100; ++col) {
      VTermScreenCell cell = terminal.Cell(row, col);
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      if (col < 80 && row < 6) {
        EXPECT_TRUE(IsPaletteColour(cell.fg, 15));
        EXPECT_TRUE(IsPaletteColour(cell.bg, 4));
      } else {
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
      }
    }
  }
  EXPECT_EQ(terminal.RowText(7), "First");
  VTermScreenCell text = terminal.Cell(7, 0);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&text.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&text.bg));
  EXPECT_EQ(text.attrs.bold, 1u);
}

// On a light terminal (black on white) nothing is left painted black after the run: only the
// box is coloured, every other cell shows the terminal's own white, and the messages its own
// black text.
TEST(ScreenConsoleTest, LightTerminalKeepsItsOwnBackground) {
  const Rgb black{0, 0, 0};
  const Rgb white{255, 255, 255};
  EmulatedTerminal terminal(LightTerminal(), WithScreenConsole([](Console& console) {
                              console.HideCursor();
                              console.ShowTitleScreen(TitleBoxLines());
                              console.SetMessageWindow();
                              console.WriteMessage("Reading A ... ");
                              console.AdvanceSpinner(1);
                              console.WriteMessageLine("Done!");
                              console.WriteMessageLine("\a\a\aUnable to read B!");
                              console.RestoreCursor();
                            }));
  terminal.Finish();
  ASSERT_EQ(ExitCode(terminal), 0);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading A ... Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 1), "Unable to read B!");
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int col = 0; col < terminal.cols(); ++col) {
      VTermScreenCell cell = terminal.Cell(row, col);
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      if (row < 6) {
        EXPECT_TRUE(IsPaletteColour(cell.bg, 4));
      } else {
        EXPECT_EQ(terminal.Shown(cell.bg), white);
      }
      if (row >= kWindowTop && terminal.Char(row, col) != U' ') {
        EXPECT_EQ(terminal.Shown(cell.fg), black);
        EXPECT_EQ(cell.attrs.bold, 1u);
      }
    }
  }
  ExpectRestoredBelowTheBox(terminal);
}

// NO_COLOR set and not empty: the same screen, every cell in the terminal's own colours.
TEST(ScreenConsoleTest, NoColorLeavesTheTerminalsColours) {
  struct Case {
    const char* no_color;  // null: unset
    bool coloured;
  } cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"no", false}};
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (const Case& c : cases) {
    const char* no_color = c.no_color;
    terminals.push_back(std::make_unique<EmulatedTerminal>(TerminalOptions{}, [no_color] {
      if (no_color != nullptr) setenv("NO_COLOR", no_color, 1);
      WithScreenConsole([](Console& console) {
        console.ShowTitleScreen(TitleBoxLines());
        console.SetMessageWindow();
        console.WriteMessageLine("First");
        console.RestoreCursor();
      })();
    }));
    all.push_back(terminals.back().get());
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EmulatedTerminal& terminal = *terminals[i];
    SCOPED_TRACE(cases[i].no_color == nullptr ? "unset" : cases[i].no_color);
    ASSERT_EQ(ExitCode(terminal), 0);
    ExpectTitleRows(terminal);
    EXPECT_EQ(terminal.RowText(kWindowTop), "First");
    EXPECT_EQ(terminal.Cell(kWindowTop, 0).attrs.bold, cases[i].coloured ? 1u : 0u);
    for (int row = 0; row <= kWindowTop; ++row) {
      for (int col = 0; col < 80; col += 13) {
        VTermScreenCell cell = terminal.Cell(row, col);
        SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
        if (cases[i].coloured && row < 6) {
          EXPECT_TRUE(IsPaletteColour(cell.fg, 15));
          EXPECT_TRUE(IsPaletteColour(cell.bg, 4));
        } else {
          EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
          EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        }
      }
    }
    ExpectTerminalRestored(terminal);
  }
}

// The spinner turns in the cell behind the head with the cursor on it, hidden; "Done!"
// overwrites it; BEL rings and takes no cell; control bytes show as their glyphs.
TEST(ScreenConsoleTest, SpinnerCellBellsAndControlBytes) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  EmulatedTerminal terminal({}, WithScreenConsole([&](Console& console) {
                              close(go[1]);
                              console.HideCursor();
                              console.ShowTitleScreen(TitleBoxLines());
                              console.SetMessageWindow();
                              console.WriteMessage("Reading TEST.DAT ... ");
                              for (uint32_t count = 1; count <= 64; ++count) {
                                console.AdvanceSpinner(count);
                                usleep(2000);
                              }
                              char byte;
                              if (read(go[0], &byte, 1) != 1) _exit(98);
                              console.WriteMessageLine("Done!");
                              console.WriteMessageLine("\a\a\aUnable to read TEST.DAT!");
                              console.WriteMessage("a\x01\x1b[31mb");
                              console.RestoreCursor();
                            }));
  close(go[0]);
  const int head = static_cast<int>(std::string("Reading TEST.DAT ... ").size());
  ASSERT_TRUE(terminal.PumpUntil([&] {
    return IsWheelChar(terminal.Char(kWindowTop, head)) && terminal.Cursor().row == kWindowTop &&
           terminal.Cursor().col == head;
  })) << terminal.RowText(kWindowTop);
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_EQ(terminal.Char(kWindowTop, head + 1), U' ');
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  terminal.Finish();

  ASSERT_EQ(ExitCode(terminal), 0);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading TEST.DAT ... Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 1), "Unable to read TEST.DAT!");
  EXPECT_EQ(terminal.bells(), 3);
  EXPECT_EQ(terminal.RowText(kWindowTop + 2), "a☺←[31mb");
  EXPECT_FALSE(IsPaletteColour(terminal.Cell(kWindowTop + 2, 7).fg, 1));
  EXPECT_EQ(terminal.Cursor().row, kWindowTop + 3);
  EXPECT_EQ(terminal.Cursor().col, 0);
  ExpectRestoredBelowTheBox(terminal);
}

// The test's own clock: it moves only when the script moves it.
int64_t test_clock_now = 0;
int64_t TestClock() {
  return test_clock_now;
}

// Each redraw shows the next frame, whatever the counts given and however many calls come
// between redraws, and there are no more than 20 redraws a second.
TEST(ScreenConsoleTest, SpinnerTurnsOneFrameEachRedraw) {
  EmulatedTerminal terminal({}, [] {
    std::unique_ptr<Console> console = MakeScreenConsole(TestClock);
    if (!console) _exit(kNoScreen);
    console->SetMessageWindow();
    // Twelve calls 60 ms apart, every count a multiple of four.
    console->WriteMessage("Reading A ... ");
    for (uint32_t n = 1; n <= 12; ++n) {
      test_clock_now += 60'000'000;
      console->AdvanceSpinner(32 * n);
    }
    console->WriteMessageLine("Done!");
    // A thousand calls 1 ms apart: one second.
    console->WriteMessage("Reading B ... ");
    for (uint32_t n = 1; n <= 1000; ++n) {
      test_clock_now += 1'000'000;
      console->AdvanceSpinner(n);
    }
    console->WriteMessageLine("Done!");
    // A hundred thousand calls at one moment: no redraw.
    console->WriteMessage("Reading C ... ");
    for (uint32_t n = 1; n <= 100'000; ++n) console->AdvanceSpinner(n);
    console->WriteMessageLine("Done!");
    console->RestoreCursor();
    _exit(0);
  });
  terminal.Finish();
  ASSERT_EQ(ExitCode(terminal), 0);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading A ... Done!");
  const std::u32string a = WheelFrames(terminal.output(), "Reading A ... ");
  EXPECT_EQ(a, U"\\│/─\\│/─\\│/─");
  const std::u32string b = WheelFrames(terminal.output(), "Reading B ... ");
  EXPECT_TRUE(FramesInOrder(b));
  EXPECT_GE(b.size(), 15u);
  EXPECT_LE(b.size(), 20u);
  EXPECT_EQ(WheelFrames(terminal.output(), "Reading C ... "), U"");
}

// Whatever signal ends the run, the unfinished file is removed, the terminal restored, and
// the process ends by that same signal. A file registered and forgotten again stays.
TEST(ScreenConsoleTest, EndingSignalsRemoveTheUnfinishedFileAndRestoreTheTerminal) {
  struct Case {
    int signal_number;
    bool during_title;  // during the title's hold, before any message
  } cases[] = {
      {SIGINT, true},  // first, since the others are awaited during its one-second hold
      {SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},
      {SIGQUIT, false}, {SIGPIPE, false}, {SIGXFSZ, false},
  };
  const int head = static_cast<int>(std::string("Reading B ... ").size());
  TempDirectory dir;
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const std::string unfinished = (dir.path() / ("unfinished " + std::to_string(i))).string();
    const std::string finished = (dir.path() / ("finished " + std::to_string(i))).string();
    terminals.push_back(std::make_unique<EmulatedTerminal>(
        TerminalOptions{}, WithScreenConsole([unfinished, finished](Console& console) {
          for (const std::string& path : {unfinished, finished}) {
            if (!RegisterUnfinishedFile(path)) _exit(97);
            std::ofstream(path) << "half";
          }
          ForgetUnfinishedFile(finished);
          SetExitConsole(&console);
          InstallSignalHandlers();
          console.HideCursor();
          console.ShowTitleScreen(TitleBoxLines());
          console.SetMessageWindow();
          console.WriteMessageLine("Reading A ... Done!");
          console.WriteMessage("Reading B ... ");
          for (uint32_t count = 1;; ++count) {
            console.AdvanceSpinner(count);
            usleep(100);
          }
        })));
    all.push_back(terminals.back().get());
  }
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EmulatedTerminal& terminal = *terminals[i];
    ASSERT_TRUE(terminal.PumpUntil([&] {
      return cases[i].during_title ? terminal.RowText(4).starts_with("╚")
                                   : IsWheelChar(terminal.Char(kWindowTop + 1, head));
    }));
    EXPECT_FALSE(terminal.cursor_visible());
    terminal.Signal(cases[i].signal_number);
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EmulatedTerminal& terminal = *terminals[i];
    SCOPED_TRACE(std::string(strsignal(cases[i].signal_number)) +
                 (cases[i].during_title ? " during the title" : " during the spinner"));
    ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
    EXPECT_EQ(WTERMSIG(terminal.wait_status()), cases[i].signal_number);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / ("unfinished " + std::to_string(i))));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / ("finished " + std::to_string(i))));
    if (cases[i].during_title) {
      EXPECT_EQ(terminal.RowText(kWindowTop), "");
      EXPECT_EQ(terminal.Cursor().row, kWindowTop);
    } else {
      EXPECT_EQ(terminal.RowText(kWindowTop), "Reading A ... Done!");
      EXPECT_EQ(terminal.Cursor().row, kWindowTop + 2);
    }
    EXPECT_EQ(terminal.Cursor().col, 0);
    ExpectRestoredBelowTheBox(terminal);
  }
}

// A signal the parent ignored (nohup, a background job, a caller that ignores SIGPIPE) stays
// ignored; the others are handled.
TEST(ScreenConsoleTest, InheritedIgnoredSignalsStayIgnored) {
  constexpr int kStillRunning = 42;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP};
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (int ignored : signals) {
    terminals.push_back(std::make_unique<EmulatedTerminal>(TerminalOptions{}, [&signals, ignored] {
      signal(ignored, SIG_IGN);
      InstallSignalHandlers();
      raise(ignored);
      for (int other : signals) {
        struct sigaction action;
        sigaction(other, nullptr, &action);
        bool ignoring = action.sa_handler == SIG_IGN;
        bool handled = action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL;
        if (other == ignored ? !ignoring : !handled) _exit(other);
      }
      _exit(kStillRunning);
    }));
    all.push_back(terminals.back().get());
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EXPECT_EQ(ExitCode(*terminals[i]), kStillRunning) << strsignal(signals[i]);
  }
}

// Outside a UTF-8 locale the box and the spinner are drawn through the terminal's alternate
// character set, in single lines, or in ASCII on a terminal without one; other characters in
// the locale's character set, "?" where it has none (C: ASCII only).
TEST(ScreenConsoleTest, LinesOutsideUtf8) {
  struct Case {
    const char* name;
    TerminalOptions options;
    BoxLines lines;
  } cases[] = {
      {"vt100 on a UTF-8 terminal", TerminalOf("vt100", "C", true), BoxLines::kAlternate},
      {"xterm, eight bits", TerminalOf("xterm", "C"), BoxLines::kAlternate},
      {"no alternate set", TerminalOf("xterm-r5", "C", true), BoxLines::kAscii},
      {"POSIX locale", TerminalOf("xterm-256color", "POSIX", true), BoxLines::kAlternate},
  };
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (const Case& c : cases) {
    terminals.push_back(std::make_unique<EmulatedTerminal>(c.options, [] {
      std::unique_ptr<Console> console = MakeScreenConsole(TestClock);
      if (!console) _exit(kNoScreen);
      console->HideCursor();
      console->ShowTitleScreen(TitleBoxLines());
      console->SetMessageWindow();
      // Each frame of the wheel stays behind on a row of its own.
      for (int frame = 0; frame < 4; ++frame) {
        console->WriteMessage("S");
        test_clock_now += 60'000'000;
        console->AdvanceSpinner(1);
        console->WriteMessageLine("");
      }
      console->WriteMessageLine("Caf\x82 \x9C\x35 \xB0 \x01 \xC9\xCD\xBB");
      console->RestoreCursor();
      _exit(0);
    }));
    all.push_back(terminals.back().get());
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    const Case& c = cases[i];
    EmulatedTerminal& terminal = *terminals[i];
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ExitCode(terminal), 0);
    const std::vector<std::string> box = TitleBoxRows(c.lines);
    for (int row = 0; row < 5; ++row) EXPECT_EQ(terminal.RowText(row), box[row]) << row;
    const bool ascii = c.lines == BoxLines::kAscii;
    const std::vector<std::string> frames = ascii ? std::vector<std::string>{"\\", "|", "/", "-"}
                                                  : std::vector<std::string>{"\\", "│", "/", "─"};
    for (int frame = 0; frame < 4; ++frame) {
      EXPECT_EQ(terminal.RowText(kWindowTop + frame), "S" + frames[frame]) << frame;
    }
    EXPECT_EQ(terminal.RowText(kWindowTop + 4), ascii ? "Caf? ?5 ? ? +-+" : "Caf? ?5 ? ? ┌─┐");
    // Nothing but ASCII reached the terminal, and the alternate set was left at the end.
    const std::string& output = terminal.output();
    EXPECT_TRUE(std::all_of(output.begin(), output.end(),
                            [](char byte) { return static_cast<uint8_t>(byte) < 128; }));
    terminal.Feed("q");
    EXPECT_EQ(terminal.Char(terminal.Cursor().row, terminal.Cursor().col - 1), U'q');
    ExpectTerminalRestored(terminal);
  }
}

// Ctrl-Z leaves the terminal as the shell wants it; when the run goes on, the screen is set up
// again and drawn as it stood: the box, the window's rows (scrolled ones too), the spinner's
// cell, the hidden cursor in its place. Here the stop itself does not happen (the child's
// process group has no shell to continue it, so the system lets it run on), which shows the
// two halves back to back; a real stop is tried with the program under a shell.
TEST(ScreenConsoleTest, StopAndGoOnDrawsTheScreenAgain) {
  struct Case {
    const char* name;
    TerminalOptions options;
    bool hides_cursor;  // the terminal type can hide the cursor (vt100 cannot)
    char32_t side;      // the box's side as the terminal shows it
  } cases[] = {
      {"UTF-8", {}, true, U'║'},
      {"vt100, C locale", TerminalOf("vt100", "C", true), false, U'│'},
  };
  const int head = static_cast<int>(std::string("Reading B ... ").size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    EmulatedTerminal terminal(
        c.options, WithScreenConsole([&](Console& console) {
          close(go[1]);
          SetExitConsole(&console);
          InstallSignalHandlers();
          console.HideCursor();
          console.ShowTitleScreen(TitleBoxLines());
          console.SetMessageWindow();
          for (int line = 1; line <= 20; ++line) {
            console.WriteMessageLine("Line " + std::to_string(line) + " \xB3\x82");
          }
          console.WriteMessage("Reading B ... ");
          for (uint32_t count = 1; count < 200; ++count) {
            console.AdvanceSpinner(count);
            usleep(1000);
          }
          char byte;
          if (read(go[0], &byte, 1) != 1) _exit(98);
          console.WriteMessageLine("Done!");
          console.RestoreCursor();
        }));
    close(go[0]);
    ASSERT_TRUE(terminal.PumpUntil([&] {
      return terminal.RowText(kWindowTop + 16).starts_with("Reading B ... ") &&
             terminal.Char(kWindowTop + 16, head) != U' ';
    })) << terminal.RowText(kWindowTop + 16);
    // Once the spinner stops turning, the screen stands still.
    terminal.PumpUntil([] { return false; }, 400);
    const std::string before = terminal.Picture();
    const std::size_t visibility = terminal.visibility_changes().size();
    // What a shell shows meanwhile.
    terminal.Feed("\x1b[r\x1b[m\x1b[2J\x1b[H[1]+  Stopped\r\n$ fg\r\n");
    terminal.Signal(SIGTSTP);
    EXPECT_TRUE(terminal.PumpUntil([&] { return terminal.Picture() == before; }, 5000));
    // Shown for the shell, hidden again for the run.
    const std::vector<bool> shown_then_hidden = {true, false};
    EXPECT_EQ(std::vector<bool>(terminal.visibility_changes().begin() + visibility,
                                terminal.visibility_changes().end()),
              c.hides_cursor ? shown_then_hidden : std::vector<bool>());
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    terminal.Finish();
    ASSERT_EQ(ExitCode(terminal), 0);
    // The window still scrolls below the box.
    EXPECT_EQ(terminal.RowText(kWindowTop + 15), "Reading B ... Done!");
    EXPECT_EQ(terminal.RowText(kWindowTop), c.options.lang == "C" ? "Line 6 │?" : "Line 6 │é");
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(terminal.Char(0, 0), c.side);
  }
}

// The one way out restores the console; restoring twice leaves the cursor where the first
// restore put it.
TEST(ScreenConsoleTest, ExitProgramRestoresOnce) {
  EmulatedTerminal terminal({}, WithScreenConsole([](Console& console) {
                              SetExitConsole(&console);
                              console.HideCursor();
                              console.ShowTitleScreen(TitleBoxLines());
                              console.SetMessageWindow();
                              console.WriteMessage("Reading A ... ");
                              console.RestoreCursor();
                              ExitProgram(1);
                            }));
  terminal.Finish();
  EXPECT_EQ(ExitCode(terminal), 1);
  EXPECT_EQ(terminal.visibility_changes(), (std::vector<bool>{false, true}));
  EXPECT_EQ(terminal.Cursor().row, kWindowTop + 1);
  EXPECT_EQ(terminal.Cursor().col, 0);
  ExpectRestoredBelowTheBox(terminal);
}

// Pipes, dumb and missing terminal types, and terminals too small for the screen keep the
// plain console.
TEST(ScreenConsoleTest, NoScreenConsoleWhereTheScreenCannotBeShown) {
  struct Case {
    const char* name;
    int rows;
    int cols;
    const char* term;
    bool redirect;
    bool screen;  // a screen console is made
  } cases[] = {
      {"80x25 xterm", 25, 80, "xterm", false, true},
      {"stderr to a file", 25, 80, "xterm", true, false},
      {"dumb", 25, 80, "dumb", false, false},
      {"no TERM", 25, 80, "", false, false},
      {"unknown TERM", 25, 80, "no-such-terminal", false, false},
      {"79 columns", 25, 79, "xterm", false, false},
      {"8 rows", 8, 80, "xterm", false, false},
      {"9 rows", 9, 80, "xterm", false, true},
  };
  std::vector<std::unique_ptr<EmulatedTerminal>> terminals;
  std::vector<EmulatedTerminal*> all;
  for (const Case& c : cases) {
    TerminalOptions options;
    options.rows = c.rows;
    options.cols = c.cols;
    options.term = c.term;
    bool redirect = c.redirect;
    bool unset = *c.term == '\0';
    terminals.push_back(std::make_unique<EmulatedTerminal>(options, [redirect, unset] {
      if (unset) unsetenv("TERM");
      if (redirect) dup2(open("/dev/null", O_WRONLY), 2);
      _exit(MakeScreenConsole() ? 0 : kNoScreen);
    }));
    all.push_back(terminals.back().get());
  }
  EmulatedTerminal::FinishAll(all);
  for (std::size_t i = 0; i < terminals.size(); ++i) {
    EXPECT_EQ(ExitCode(*terminals[i]), cases[i].screen ? 0 : kNoScreen) << cases[i].name;
  }
}

}  // namespace
}  // namespace selvan::testing
