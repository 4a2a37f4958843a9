/*
 * Runs ReadTextLines on a file held in memory, with a console that records its calls, and checks
 * which lines reach the action, which spinner counts are shown and which failures come back. The
 * fixture's Read stores the file, opens it and passes every line to an action that keeps it and
 * gives a fixed answer. Faults set on the file beforehand make single operations fail.
 */
#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

// Lines and spinner counts pile up over several reads, so a test that reads again and compares
// them must first reset `lines_`, and `console_` too if it looks at the spinner.
class ReadTextLinesTest : public ::testing::Test {
 protected:
  // Reads `contents` as NOTES.TXT; each line is kept, and `action` tells what follows it.
  Status Read(std::string contents, const LineReadingOptions& options = {},
              LineAction action = LineAction::kGoOn) {
    files_.AddFile("NOTES.TXT", std::move(contents));
    std::unique_ptr<TextInput> input = files_.OpenTextInput("NOTES.TXT").file;
    EXPECT_NE(input, nullptr);
    // A fatal ASSERT cannot be used in a function that returns a value, so the missing file is
    // recorded above and the helper leaves here before the pointer is used.
    if (!input) return Status();
    return ReadTextLines(*input, "NOTES.TXT", console_, options, [&](const std::string& line) {
      // Kept before the answer is given, so the line on which the action stops or halts is counted
      // too.
      lines_.push_back(line);
      return action;
    });
  }

  bool OkRead(std::string contents, const LineReadingOptions& options = {}) {
    return Read(std::move(contents), options).ok();
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
  std::vector<std::string> lines_;
};

TEST_F(ReadTextLinesTest, EveryLineInTurnWithASpinnerStepBeforeIt) {
  ASSERT_TRUE(OkRead("one\r\ntwo\r\n\r\nfour"));
  // The empty third line is handed on like any other, and "four" counts as a line without an end
  // of its own.
  EXPECT_EQ(lines_, (std::vector<std::string>{"one", "two", "", "four"}));
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(console_.transcript, "");  // head and "Done!" are the caller's

  lines_.clear();
  console_ = RecordingConsole();
  // Without head lines the end test comes before the first read, so an empty file gives no line at
  // all.
  ASSERT_TRUE(OkRead(""));
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(console_.spinner.empty());
}

TEST_F(ReadTextLinesTest, HeadLinesAreReadPastTheEndWithoutTheSpinner) {
  LineReadingOptions options;
  options.head_lines = 2;
  ASSERT_TRUE(OkRead("555\r\nnote\r\n123\r\n456\r\n", options));
  EXPECT_EQ(lines_, (std::vector<std::string>{"555", "note", "123", "456"}));
  // Lines one and two are head lines; the count starts at 1 with the third.
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2}));

  // Both head lines are read without an end test, so a file that is too short still gives two
  // lines, the missing ones empty.
  for (const char* contents : {"", "555"}) {
    SCOPED_TRACE(contents);
    lines_.clear();
    console_ = RecordingConsole();
    ASSERT_TRUE(OkRead(contents, options));
    EXPECT_EQ(lines_, (std::vector<std::string>{contents, ""}));
    EXPECT_TRUE(console_.spinner.empty());
  }
}

TEST_F(ReadTextLinesTest, ByteOrderMarkIsDroppedOnlyWhenAskedAndOnlyAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  // With the default options the mark stays in the text as ordinary bytes.
  ASSERT_TRUE(OkRead(mark + "USER_NAME\r\n" + mark + "PHONE\r\n"));
  EXPECT_EQ(lines_, (std::vector<std::string>{mark + "USER_NAME", mark + "PHONE"}));

  LineReadingOptions options;
  options.skip_byte_order_mark = true;
  lines_.clear();
  ASSERT_TRUE(OkRead(mark + "USER_NAME\r\n" + mark + "PHONE\r\n", options));
  EXPECT_EQ(lines_, (std::vector<std::string>{"USER_NAME", mark + "PHONE"}));
  lines_.clear();
  ASSERT_TRUE(
      OkRead("\xEF\xBB"
             "X\r\n",
             options));  // not a whole mark
  EXPECT_EQ(lines_, std::vector<std::string>{"\xEF\xBBX"});
}

TEST_F(ReadTextLinesTest, FailuresComeBackAsValuesAndTheFileIsClosed) {
  using Faults = MemoryFileSystem::Faults;
  const std::string read = "Unable to read NOTES.TXT!";
  const std::string close = "Unable to close NOTES.TXT!";
  struct Case {
    const char* what;
    Faults faults;
    LineAction action;
    std::vector<std::string> messages;
    // How many lines reach the action. A failing read or end test gives 0, since it strikes before
    // the first line is handed on.
    std::size_t lines;
  };
  const Case cases[] = {
      {"read", Faults{.read = true}, LineAction::kGoOn, {read}, 0},
      {"read, then close",
       Faults{.read = true, .close = true},
       LineAction::kGoOn,
       {read, close},
       0},
      {"end test", Faults{.at_end = true}, LineAction::kGoOn, {read}, 0},
      {"end test, then close",
       Faults{.at_end = true, .close = true},
       LineAction::kGoOn,
       {read, close},
       0},
      {"close at the end", Faults{.close = true}, LineAction::kGoOn, {close}, 2},
      // The action has its own failure; the file is closed after it.
      {"stopped", Faults{}, LineAction::kStop, {}, 1},
      {"stopped, then close", Faults{.close = true}, LineAction::kStop, {close}, 1},
      // Halted: the file is not touched again, so a failing close gives nothing.
      {"halted", Faults{.close = true}, LineAction::kHalt, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file system, so that no fault of the case before is carried over.
    files_ = MemoryFileSystem();
    console_ = RecordingConsole();
    lines_.clear();
    files_.AddFile("NOTES.TXT", "");
    // Read adds the file again with its contents; the cases rely on the faults set here outlasting
    // that.
    files_.FaultsFor("NOTES.TXT") = c.faults;
    const Status status = Read("first\r\nsecond\r\n", {}, c.action);
    std::vector<std::string> messages;
    for (const Failure& failure : status.failures()) {
      messages.push_back(FailureMessage(failure));
      EXPECT_EQ(failure.path, "NOTES.TXT");
      EXPECT_EQ(failure.reason, "Input/output error");
    }
    // Order counts: the read failure comes first and the failed close follows it.
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(console_.transcript, "");  // no message of its own
    EXPECT_EQ(lines_.size(), c.lines);
  }
}

}  // namespace
}  // namespace selvan
