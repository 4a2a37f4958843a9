#include "platform/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

class ReadTextLinesTest : public ::testing::Test {
 protected:
  // Reads `contents` as NOTES.TXT; each line is kept, and `action` tells what follows it.
  bool Read(std::string contents, const LineReadingOptions& options = {},
            LineAction action = LineAction::kGoOn) {
    files_.AddFile("NOTES.TXT", std::move(contents));
    std::unique_ptr<TextInput> input = files_.OpenTextInput("NOTES.TXT").file;
    if (!input) return false;
    return ReadTextLines(*input, "NOTES.TXT", console_, options, [&](const std::string& line) {
      lines_.push_back(line);
      return action;
    });
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
  std::vector<std::string> lines_;
};

TEST_F(ReadTextLinesTest, EveryLineInTurnWithASpinnerStepBeforeIt) {
  ASSERT_TRUE(Read("one\r\ntwo\r\n\r\nfour"));
  EXPECT_EQ(lines_, (std::vector<std::string>{"one", "two", "", "four"}));
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(console_.transcript, "");  // head and "Done!" are the caller's

  lines_.clear();
  console_ = RecordingConsole();
  ASSERT_TRUE(Read(""));
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(console_.spinner.empty());
}

TEST_F(ReadTextLinesTest, HeadLinesAreReadPastTheEndWithoutTheSpinner) {
  LineReadingOptions options;
  options.head_lines = 2;
  ASSERT_TRUE(Read("555\r\nnote\r\n123\r\n456\r\n", options));
  EXPECT_EQ(lines_, (std::vector<std::string>{"555", "note", "123", "456"}));
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2}));

  for (const char* contents : {"", "555"}) {
    SCOPED_TRACE(contents);
    lines_.clear();
    console_ = RecordingConsole();
    ASSERT_TRUE(Read(contents, options));
    EXPECT_EQ(lines_, (std::vector<std::string>{contents, ""}));
    EXPECT_TRUE(console_.spinner.empty());
  }
}

TEST_F(ReadTextLinesTest, ByteOrderMarkIsDroppedOnlyWhenAskedAndOnlyAtTheStart) {
  const std::string mark = "\xEF\xBB\xBF";
  ASSERT_TRUE(Read(mark + "USER_NAME\r\n" + mark + "PHONE\r\n"));
  EXPECT_EQ(lines_, (std::vector<std::string>{mark + "USER_NAME", mark + "PHONE"}));

  LineReadingOptions options;
  options.skip_byte_order_mark = true;
  lines_.clear();
  ASSERT_TRUE(Read(mark + "USER_NAME\r\n" + mark + "PHONE\r\n", options));
  EXPECT_EQ(lines_, (std::vector<std::string>{"USER_NAME", mark + "PHONE"}));
  lines_.clear();
  ASSERT_TRUE(
      Read("\xEF\xBB"
           "X\r\n",
           options));  // not a whole mark
  EXPECT_EQ(lines_, std::vector<std::string>{"\xEF\xBBX"});
}

TEST_F(ReadTextLinesTest, FailuresWriteTheirMessagesAndCloseTheFile) {
  using Faults = MemoryFileSystem::Faults;
  struct Case {
    const char* what;
    Faults faults;
    LineAction action;
    const char* transcript;
    std::size_t lines;
  };
  const Case cases[] = {
      {"read", Faults{.read = true}, LineAction::kGoOn, "\a\a\aUnable to read NOTES.TXT!\n", 0},
      {"read, then close", Faults{.read = true, .close = true}, LineAction::kGoOn,
       "\a\a\aUnable to read NOTES.TXT!\n\a\a\aUnable to close NOTES.TXT!\n", 0},
      {"end test", Faults{.at_end = true}, LineAction::kGoOn, "\a\a\aUnable to read NOTES.TXT!\n",
       0},
      {"end test, then close", Faults{.at_end = true, .close = true}, LineAction::kGoOn,
       "\a\a\aUnable to read NOTES.TXT!\n\a\a\aUnable to close NOTES.TXT!\n", 0},
      {"close at the end", Faults{.close = true}, LineAction::kGoOn,
       "\a\a\aUnable to close NOTES.TXT!\n", 2},
      // The action has written its own message; the file is closed after it.
      {"stopped", Faults{}, LineAction::kStop, "", 1},
      {"stopped, then close", Faults{.close = true}, LineAction::kStop,
       "\a\a\aUnable to close NOTES.TXT!\n", 1},
      // Halted: the file is not touched again, so a failing close says nothing.
      {"halted", Faults{.close = true}, LineAction::kHalt, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFileSystem();
    console_ = RecordingConsole();
    lines_.clear();
    files_.AddFile("NOTES.TXT", "");
    files_.FaultsFor("NOTES.TXT") = c.faults;
    EXPECT_FALSE(Read("first\r\nsecond\r\n", {}, c.action));
    EXPECT_EQ(console_.transcript, c.transcript);
    EXPECT_EQ(lines_.size(), c.lines);
  }
}

}  // namespace
}  // namespace selvan
