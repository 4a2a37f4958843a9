// The built program on a pseudo-terminal: what a sysop sees from the title box to the shell
// prompt, after success, after an error and after Ctrl-C in the middle of a scan.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulated_terminal.h"
#include "host_bytes/host_bytes.h"
#include "sample_bbs.h"
#include "temp_directory.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

// The box cell by cell and the colours of rows 1 to 7: white on blue in rows 1 to 6 and 80
// columns, where `white` is the palette entry the terminal type gives for bright white (-1: a
// terminal without colours); every other cell in the terminal's own background.
void ExpectTitleBox(const EmulatedTerminal& terminal, BoxLines lines, int white) {
  const std::vector<std::string> box = TitleBoxRows(lines);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(terminal.RowText(row), box[row]) << "row " << row;
  // SELVAN.EXE fills its 15 columns with five blanks in front; the title has 29 on each side.
  for (int col = 7; col < 12; ++col) EXPECT_EQ(terminal.Char(1, col), U' ');
  EXPECT_EQ(terminal.Char(1, 12), U'S');
  EXPECT_EQ(terminal.Char(3, 29), U' ');
  EXPECT_EQ(terminal.Char(3, 30), U'S');
  EXPECT_EQ(terminal.Char(3, 49), U'e');
  EXPECT_EQ(terminal.Char(3, 50), U' ');
  EXPECT_EQ(terminal.RowText(5), "");
  EXPECT_EQ(terminal.RowText(6), "");
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < terminal.cols(); ++col) {
      VTermScreenCell cell = terminal.Cell(row, col);
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      if (white >= 0 && row < 6 && col < 80) {
        EXPECT_TRUE(IsPaletteColour(cell.fg, white));
        EXPECT_TRUE(IsPaletteColour(cell.bg, 4));
      } else {
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
      }
    }
  }
}

// Independent runs share the one-second title hold: the runs of the tests chosen to run are
// started together in the suite's set-up, and each test checks its own.
struct ScreenRun {
  const char* name;  // the test that checks it
  TerminalOptions options;
  bool with_bbs;
  const char* config = nullptr;     // SELVAN.CFG in place of the sample BBS's
  const char* list_file = nullptr;  // standard output goes to this file, not the terminal
  bool hostile_user = false;        // USER.LST holds kHostileUsers instead
};

// A user whose real name would clear the screen, send the cursor home and set the terminal's
// clipboard (OSC 52, ended by a BEL), between two plain ones.
constexpr const char* kHostileName = "\x1B[2J\x1B[HEVIL\x1B]52;c;aGk=\a";
const char* const kHostileUsers[] = {"ANNE", kHostileName, "BOB"};
constexpr const char* kRealNamesToStandardOutput =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\nSINGLE_LINE\r\nUSER_NUMBER\r\nUSER_REAL_NAME\r\n";

void WriteHostileUsers(const fs::path& dir) {
  std::vector<host_bytes::UserRecordBytes> users(std::size(kHostileUsers));
  for (std::size_t i = 0; i < users.size(); ++i) {
    users[i]
        .Number(static_cast<int16_t>(i + 1))
        .Set(host_bytes::user::USER_REAL_NAME, kHostileUsers[i]);
  }
  WriteFile(dir / "BBS" / "USER.LST", host_bytes::UserFile(users));
}

// The list on standard output: the users' numbers, one line each.
constexpr const char* kListToStandardOutput =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\nSINGLE_LINE\r\nUSER_NUMBER\r\n";
// Address labels, a PDF, on standard output.
constexpr const char* kLabelsToStandardOutput =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH\r\nOUTPUT_FORMAT LABELS\r\nUSER_NUMBER\r\n";

const ScreenRun kRuns[] = {
    {"SuccessInUtf8", {}, true},
    {"SuccessOutsideUtf8OnAnEightColourTerminal", TerminalOf("xterm", "C"), true},
    {"BoxThroughTheAlternateSetUnderTheCLocale", TerminalOf("vt100", "C", true), true},
    {"AsciiBoxOnATerminalWithoutAnAlternateSet", TerminalOf("xterm-r5", "C", true), true},
    {"LightTerminalShowsItsOwnBackgroundAfterTheRun", LightTerminal(), true},
    {"ErrorRingsThreeTimesAndLeavesTheMessage", {}, false},
    {"SuccessOnAWiderAndTallerTerminal", TerminalOf("xterm-256color", "C.UTF-8", {}, 40, 100),
     true},
    {"SuccessOnTwentyFourRows", TerminalOf("xterm-256color", "C.UTF-8", {}, 24), true},
    {"ListOnTheTerminalComesWithPlainLines", {}, true, kListToStandardOutput},
    {"ListOnStandardOutputElsewhereKeepsTheScreen", {}, true, kListToStandardOutput, "LIST.OUT"},
    {"PdfOfLabelsIsNotWrittenOntoTheTerminal", {}, true, kLabelsToStandardOutput},
    {"PdfOfLabelsOnStandardOutputElsewhere", {}, true, kLabelsToStandardOutput, "LIST.PDF"},
    {"ControlCharactersOfAUserAreWrittenOutOnTheTerminal",
     {},
     true,
     kRealNamesToStandardOutput,
     nullptr,
     true},
    {"ControlCharactersOfAUserStayInAListElsewhere",
     {},
     true,
     kRealNamesToStandardOutput,
     "LIST.OUT",
     true},
};

class ProgramScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    std::vector<EmulatedTerminal*> all;
    for (int i = 0; i < suite->total_test_count(); ++i) {
      const ::testing::TestInfo* test = suite->GetTestInfo(i);
      if (!test->should_run()) continue;
      const ScreenRun& run = FindRun(test->name());
      auto dir = std::make_unique<TempDirectory>();
      if (run.with_bbs) WriteSampleBbs(dir->path(), 4);
      if (run.config != nullptr) WriteFile(dir->path() / "SELVAN.CFG", run.config);
      if (run.hostile_user) WriteHostileUsers(dir->path());
      names_.push_back(run.name);
      terminals_.push_back(std::make_unique<EmulatedTerminal>(
          run.options, RunSelvanIn(dir->path(), run.list_file),
          std::map<std::string, std::string>{{"SELVAN_DRIVE_C", dir->path().string()}}));
      all.push_back(terminals_.back().get());
      dirs_.push_back(std::move(dir));
    }
    EmulatedTerminal::FinishAll(all);
  }
  static void TearDownTestSuite() {
    terminals_.clear();
    dirs_.clear();
    names_.clear();
  }

  static const ScreenRun& FindRun(const std::string& name) {
    for (const ScreenRun& run : kRuns) {
      if (name == run.name) return run;
    }
    throw std::logic_error("no run for " + name);
  }

  // The run of the test now running.
  static EmulatedTerminal& Terminal() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (name == names_[i]) return *terminals_[i];
    }
    throw std::logic_error("no run for " + name);
  }

  // A run that succeeded: the box, two progress lines, the prompt's row right below them.
  // `hides_cursor`: the terminal type can hide the cursor.
  static void ExpectSuccess(EmulatedTerminal& terminal, BoxLines lines, int white,
                            bool hides_cursor = true) {
    ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
    ExpectTitleBox(terminal, lines, white);
    EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
    EXPECT_EQ(terminal.RowText(kWindowTop + 1),
              "Reading USER.LST and Writing SELVAN.TXT ... Done!");
    for (int row = kWindowTop + 2; row < terminal.rows(); ++row) {
      EXPECT_EQ(terminal.RowText(row), "") << "row " << row;
    }
    EXPECT_EQ(terminal.bells(), 0);
    // Hidden before the title, shown again at the end.
    const std::vector<bool> hidden_then_shown = {false, true};
    EXPECT_EQ(terminal.visibility_changes(),
              hides_cursor ? hidden_then_shown : std::vector<bool>());
    EXPECT_EQ(terminal.Cursor().row, kWindowTop + 2);
    EXPECT_EQ(terminal.Cursor().col, 0);
    ExpectTerminalRestored(terminal);
  }

  // The directory of the run of the test now running.
  static const fs::path& Directory() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (name == names_[i]) return dirs_[i]->path();
    }
    throw std::logic_error("no run for " + name);
  }

  static std::vector<std::string> names_;
  static std::vector<std::unique_ptr<TempDirectory>> dirs_;
  static std::vector<std::unique_ptr<EmulatedTerminal>> terminals_;
};

std::vector<std::string> ProgramScreenTest::names_;
std::vector<std::unique_ptr<TempDirectory>> ProgramScreenTest::dirs_;
std::vector<std::unique_ptr<EmulatedTerminal>> ProgramScreenTest::terminals_;

TEST_F(ProgramScreenTest, SuccessInUtf8) {
  ExpectSuccess(Terminal(), BoxLines::kUtf8, 15);
}

TEST_F(ProgramScreenTest, SuccessOutsideUtf8OnAnEightColourTerminal) {
  ExpectSuccess(Terminal(), BoxLines::kAlternate, 7);
}

// LANG=C (sudo, ssh, env -i) on a UTF-8 terminal: the box in the alternate character set's
// single lines, nothing but ASCII sent.
TEST_F(ProgramScreenTest, BoxThroughTheAlternateSetUnderTheCLocale) {
  EmulatedTerminal& terminal = Terminal();
  ExpectSuccess(terminal, BoxLines::kAlternate, -1, false);
  const std::string& output = terminal.output();
  EXPECT_TRUE(std::all_of(output.begin(), output.end(),
                          [](char byte) { return static_cast<uint8_t>(byte) < 128; }));
}

TEST_F(ProgramScreenTest, AsciiBoxOnATerminalWithoutAnAlternateSet) {
  ExpectSuccess(Terminal(), BoxLines::kAscii, -1, false);
}

// Black on white: after the run only the box is coloured; every other cell, the messages',
// the gap's and row 25's, shows the terminal's own white.
TEST_F(ProgramScreenTest, LightTerminalShowsItsOwnBackgroundAfterTheRun) {
  EmulatedTerminal& terminal = Terminal();
  ExpectSuccess(terminal, BoxLines::kUtf8, 15);
  for (int row = 6; row < terminal.rows(); ++row) {
    for (int col = 0; col < terminal.cols(); ++col) {
      VTermScreenCell cell = terminal.Cell(row, col);
      ASSERT_EQ(terminal.Shown(cell.bg), (Rgb{255, 255, 255})) << row << "," << col;
      if (terminal.Char(row, col) != U' ') {
        ASSERT_EQ(terminal.Shown(cell.fg), (Rgb{0, 0, 0})) << row << "," << col;
      }
    }
  }
}

TEST_F(ProgramScreenTest, SuccessOnAWiderAndTallerTerminal) {
  ExpectSuccess(Terminal(), BoxLines::kUtf8, 15);
}

TEST_F(ProgramScreenTest, SuccessOnTwentyFourRows) {
  ExpectSuccess(Terminal(), BoxLines::kUtf8, 15);
}

TEST_F(ProgramScreenTest, ErrorRingsThreeTimesAndLeavesTheMessage) {
  EmulatedTerminal& terminal = Terminal();
  EXPECT_EQ(ExitCode(terminal), 1);
  ExpectTitleBox(terminal, BoxLines::kUtf8, 15);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Unable to access SELVAN.CFG!");
  // Under it the path tried and the reason, on as many rows as it takes.
  const std::string reason =
      "  " + (Directory() / "SELVAN.CFG").string() + ": No such file or directory";
  const int reason_rows = static_cast<int>(reason.size() + terminal.cols() - 1) / terminal.cols();
  for (int row = 0; row < reason_rows; ++row) {
    EXPECT_EQ(terminal.RowText(kWindowTop + 1 + row),
              reason.substr(static_cast<std::size_t>(row * terminal.cols()),
                            static_cast<std::size_t>(terminal.cols())));
  }
  EXPECT_EQ(terminal.RowText(kWindowTop + 1 + reason_rows), "");
  EXPECT_EQ(terminal.bells(), 3);
  EXPECT_EQ(terminal.visibility_changes(), (std::vector<bool>{false, true}));
  EXPECT_EQ(terminal.Cursor().row, kWindowTop + 1 + reason_rows);
  EXPECT_EQ(terminal.Cursor().col, 0);
  ExpectTerminalRestored(terminal);
}

// The list goes to standard output, which is the terminal: plain lines, no title box, no
// window, no hold. Each progress line is written whole once it ends, so the list reads top to
// bottom between them, and the prompt follows it.
TEST_F(ProgramScreenTest, ListOnTheTerminalComesWithPlainLines) {
  EmulatedTerminal& terminal = Terminal();
  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  const std::vector<std::string> rows = {"Reading SELVAN.CFG ... Done!",
                                         "Reading USER.LST ... Done!",
                                         "#1",
                                         "#2",
                                         "#3",
                                         "Reading USER.LST and Writing standard output ... Done!"};
  for (int row = 0; row < terminal.rows(); ++row) {
    EXPECT_EQ(terminal.RowText(row), row < 6 ? rows[row] : "") << "row " << row;
  }
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_TRUE(terminal.visibility_changes().empty());
  EXPECT_EQ(terminal.Cursor().row, 6);
  EXPECT_EQ(terminal.Cursor().col, 0);
  ExpectTerminalRestored(terminal);
}

// The same configuration with standard output in a file: the list is not on the terminal, so
// the screen is drawn as always.
TEST_F(ProgramScreenTest, ListOnStandardOutputElsewhereKeepsTheScreen) {
  EmulatedTerminal& terminal = Terminal();
  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  ExpectTitleBox(terminal, BoxLines::kUtf8, 15);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 1), "Reading USER.LST ... Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 2),
            "Reading USER.LST and Writing standard output ... Done!");
  std::ifstream in(Directory() / "LIST.OUT", std::ios::binary);
  std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(list, "#1 \r\n#2 \r\n#3 \r\n");
  ExpectTerminalRestored(terminal);
}

// The list on the terminal with a user whose name holds escape sequences: they are shown
// written out, as --check shows them, and act on nothing: the screen is not cleared, no bell
// rings, nothing is sent beyond the text.
TEST_F(ProgramScreenTest, ControlCharactersOfAUserAreWrittenOutOnTheTerminal) {
  EmulatedTerminal& terminal = Terminal();
  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  const std::vector<std::string> rows = {"Reading SELVAN.CFG ... Done!",
                                         "Reading USER.LST ... Done!",
                                         "#1 ANNE",
                                         "#2 \\x1B[2J\\x1B[HEVIL\\x1B]52;c;aGk=\\x07",
                                         "#3 BOB",
                                         "Reading USER.LST and Writing standard output ... Done!"};
  for (int row = 0; row < terminal.rows(); ++row) {
    EXPECT_EQ(terminal.RowText(row), row < 6 ? rows[row] : "") << "row " << row;
  }
  EXPECT_EQ(terminal.bells(), 0);
  EXPECT_EQ(terminal.output().find("\x1B[2J"), std::string::npos);
  EXPECT_EQ(terminal.output().find("\x1B]52"), std::string::npos);
  ExpectTerminalRestored(terminal);
}

// The same list into a file keeps the bytes the BBS stored.
TEST_F(ProgramScreenTest, ControlCharactersOfAUserStayInAListElsewhere) {
  EmulatedTerminal& terminal = Terminal();
  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  std::ifstream in(Directory() / "LIST.OUT", std::ios::binary);
  std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(list.find(std::string("#2 ") + kHostileName + " \r\n"), std::string::npos) << list;
}

// Ctrl-C while the spinner turns: the terminal comes back clean under the messages, and the
// process ends by SIGINT.
TEST(ProgramSignalTest, InterruptInTheMiddleOfAScan) {
  TempDirectory dir;
  WriteSampleBbs(dir.path(), 4, 20'000'000);
  EmulatedTerminal terminal({}, RunSelvanIn(dir.path()), {{"SELVAN_DRIVE_C", dir.path().string()}});
  const std::string head = "Reading USER.LST and Writing SELVAN.TXT ... ";
  const int cell = static_cast<int>(head.size());
  ASSERT_TRUE(terminal.PumpUntil([&] {
    return terminal.RowText(kWindowTop + 1).starts_with(head) &&
           IsWheelChar(terminal.Char(kWindowTop + 1, cell));
  })) << terminal.RowText(kWindowTop + 1);
  // The spinner turns in the cell behind the head, the cursor on it and hidden.
  EXPECT_FALSE(terminal.cursor_visible());
  EXPECT_EQ(terminal.Cursor().row, kWindowTop + 1);
  EXPECT_EQ(terminal.Cursor().col, cell);
  terminal.Type("\x03");  // Ctrl-C: SIGINT to the foreground process group
  terminal.Finish();

  ASSERT_TRUE(WIFSIGNALED(terminal.wait_status())) << terminal.wait_status();
  EXPECT_EQ(WTERMSIG(terminal.wait_status()), SIGINT);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
  EXPECT_EQ(terminal.Cursor().row, kWindowTop + 2);
  EXPECT_EQ(terminal.Cursor().col, 0);
  ExpectTerminalRestored(terminal);
}

// A header that comes slowly, a line every 100 ms through a pipe: the wheel turns with the
// lines, every redraw showing the next frame.
TEST(ProgramSpinnerTest, TurnsWhileAHeaderComesSlowly) {
  TempDirectory dir;
  WriteSampleBbs(dir.path(), 4);
  WriteFile(dir.path() / "SELVAN.CFG",
            "STATUS_PATH C:\\BBS\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\nUSER_NUMBER\r\n");
  const fs::path header = dir.path() / "HEAD.TXT";
  ASSERT_EQ(mkfifo(header.c_str(), 0644), 0);
  constexpr int kLines = 10;
  std::thread feeder([&header] {
    // The program opens the pipe after the title's hold; until then there is no reader.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 2000; ++tries) {
      fd = open(header.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) usleep(10'000);
    }
    if (fd < 0) return;
    for (int line = 1; line <= kLines; ++line) {
      usleep(100'000);
      const std::string text = "LINE " + std::to_string(line) + "\r\n";
      if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) break;
    }
    close(fd);
  });
  EmulatedTerminal terminal({}, RunSelvanIn(dir.path()), {{"SELVAN_DRIVE_C", dir.path().string()}});
  terminal.Finish();
  feeder.join();

  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  const std::string head = "Adding HEAD.TXT to SELVAN.TXT ... ";
  EXPECT_EQ(terminal.RowText(kWindowTop + 1), head + "Done!");
  const std::u32string frames = WheelFrames(terminal.output(), head);
  EXPECT_GE(frames.size(), static_cast<std::size_t>(kLines / 2)) << frames.size();
  EXPECT_TRUE(FramesInOrder(frames));
  std::ifstream in(dir.path() / "SELVAN.TXT", std::ios::binary);
  std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(list.starts_with("LINE 1\r\n")) << list;
}

// A PDF's bytes would garble the terminal: the run refuses them there, with the plain lines of a
// list on the terminal, three bells and status 1, and writes nothing but its lines.
TEST_F(ProgramScreenTest, PdfOfLabelsIsNotWrittenOntoTheTerminal) {
  EmulatedTerminal& terminal = Terminal();
  EXPECT_EQ(ExitCode(terminal), 1) << terminal.output();
  EXPECT_EQ(terminal.RowText(0), "Reading SELVAN.CFG ... Done!");
  EXPECT_EQ(terminal.RowText(1), "Unable to write standard output!");
  EXPECT_EQ(terminal.RowText(2), "  standard output: a PDF is not written to a terminal");
  for (int row = 3; row < terminal.rows(); ++row) {
    EXPECT_EQ(terminal.RowText(row), "") << "row " << row;
  }
  EXPECT_EQ(terminal.bells(), 3);
  EXPECT_EQ(terminal.output().find("%PDF"), std::string::npos);
  ExpectTerminalRestored(terminal);
}

// Standard output in a file: the PDF goes there, and the screen is drawn as always.
TEST_F(ProgramScreenTest, PdfOfLabelsOnStandardOutputElsewhere) {
  EmulatedTerminal& terminal = Terminal();
  ASSERT_EQ(ExitCode(terminal), 0) << terminal.output();
  ExpectTitleBox(terminal, BoxLines::kUtf8, 15);
  EXPECT_EQ(terminal.RowText(kWindowTop), "Reading SELVAN.CFG ... Done!");
  EXPECT_EQ(terminal.RowText(kWindowTop + 1),
            "Reading USER.LST and Writing standard output ... Done!");
  std::ifstream in(Directory() / "LIST.PDF", std::ios::binary);
  std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 20);
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace selvan::testing
