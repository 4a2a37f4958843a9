/*
 * Runs LoadExchanges over SELVAN.FON texts held in memory and checks what a load leaves behind:
 * the console transcript, the spinner steps and the keys of the tree. The fixture keeps one file
 * system, console and tree for a test, and its Load() puts the text in place before the call.
 * Failures are tested apart, with fresh objects for each case and faults injected into the file.
 */
#include "config/exchange_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

// The entire transcript of a load that succeeds; it is compared for equality, so one extra
// character of output fails a test.
constexpr const char* kDone = "Reading SELVAN.FON ... Done!\n";

// Every key of the tree, in order.
std::vector<std::string> Keys(const StringTree& tree) {
  std::vector<std::string> keys;
  // A std::function instead of auto, since the lambda has to call itself by name.
  std::function<void(const TreeNode*)> walk = [&](const TreeNode* node) {
    if (!node) return;
    walk(node->left);
    keys.push_back(node->key);
    // An entry is stored as both key and data, so each visited node is checked on the way.
    EXPECT_EQ(node->data, node->key);
    walk(node->right);
  };
  walk(tree.root());
  return keys;
}

class LoadExchangesTest : public ::testing::Test {
 protected:
  bool Load(std::string contents) {
    files_.AddFile("SELVAN.FON", std::move(contents));
    return console_.ShowFailures(LoadExchanges(files_, console_, tree_));
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
  StringTree tree_;
};

TEST_F(LoadExchangesTest, EntriesAreAreaCodeDashExchange) {
  ASSERT_TRUE(Load("555\r\nlocal exchanges\r\n123\r\n456\r\n"));
  EXPECT_EQ(console_.transcript, kDone);
  // The spinner gets the running count of exchange lines; the area code and the note line do not
  // step it.
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2}));
  EXPECT_TRUE(tree_.loaded());
  EXPECT_EQ(Keys(tree_), (std::vector<std::string>{"555-123", "555-456"}));
  EXPECT_TRUE(tree_.FindKey("555-456"));
  EXPECT_FALSE(tree_.FindKey("555-789"));
}

TEST_F(LoadExchangesTest, ByteOrderMarkAtTheStartIsNotPartOfTheAreaCode) {
  // The literals are broken after \xBF because a hex escape takes in every hex digit that follows,
  // here 555 or 456. Only the mark at the very start is dropped; the one before 456 stays in its
  // entry.
  ASSERT_TRUE(
      Load("\xEF\xBB\xBF"
           "555\r\nlocal exchanges\r\n123\r\n\xEF\xBB\xBF"
           "456\r\n"));
  EXPECT_EQ(console_.transcript, kDone);
  EXPECT_EQ(Keys(tree_), (std::vector<std::string>{"555-123",
                                                   "555-\xEF\xBB\xBF"
                                                   "456"}));
}

TEST_F(LoadExchangesTest, LinesAreTakenExactlyAsRead) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> keys;
    std::size_t spinner_steps;
  };
  // Steps count exchange lines, not distinct keys: an empty line and a repeated exchange each step
  // once and each make an entry. Text after Ctrl-Z makes neither.
  const Case cases[] = {
      {"second line is never an entry", "555\r\n123\r\n456\r\n", {"555-456"}, 1},
      {"blanks, tabs and case kept", " 555\r\n\r\n123 \r\nab\t\r\n", {" 555-123 ", " 555-ab\t"}, 2},
      {"empty exchange line", "555\r\nx\r\n\r\n123\r\n", {"555-", "555-123"}, 2},
      {"repeated exchange", "555\r\nx\r\n123\r\n123\r\n", {"555-123", "555-123"}, 2},
      {"last line without line end", "555\r\nx\r\n123\r\n456", {"555-123", "555-456"}, 2},
      {"Ctrl-Z ends the list",
       "555\r\nx\r\n123\r\n\x1A"
       "456\r\n",
       {"555-123"},
       1},
      {"lone LF and lone CR", "555\nx\n123\r456\n", {"555-123", "555-456"}, 2},
      {"only the area code", "555\r\n", {}, 0},
      {"area code without line end", "555", {}, 0},
      {"area code and note", "555\r\nnote\r\n", {}, 0},
      {"empty file", "", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh console for each case, so the transcript and the steps compared below belong to this
    // load alone.
    console_ = RecordingConsole{};
    tree_.ReleaseTree();
    ASSERT_TRUE(Load(c.contents));
    EXPECT_EQ(console_.transcript, kDone);
    EXPECT_EQ(console_.spinner.size(), c.spinner_steps);
    EXPECT_TRUE(tree_.loaded());
    EXPECT_EQ(Keys(tree_), c.keys);
  }
}

TEST_F(LoadExchangesTest, EntryIsCutTo255Characters) {
  // 200 + 1 + 100 characters make 301; the cut at 255 leaves the area code, the dash and the first
  // 54 characters of the exchange.
  const std::string area(200, 'A');
  const std::string exchange(100, 'E');
  ASSERT_TRUE(Load(area + "\r\nx\r\n" + exchange + "\r\n"));
  ASSERT_EQ(Keys(tree_), std::vector<std::string>{(area + "-" + exchange).substr(0, 255)});
}

TEST_F(LoadExchangesTest, SpinnerStepsOncePerExchangeLine) {
  std::string contents = "555\r\nnote\r\n";
  for (int n = 0; n < 300; ++n) contents += std::to_string(100 + n) + "\r\n";
  ASSERT_TRUE(Load(contents));
  // 300 lines take the count past 255, so a counter one byte wide would fail here.
  std::vector<uint32_t> expected;
  for (uint32_t n = 1; n <= 300; ++n) expected.push_back(n);
  EXPECT_EQ(console_.spinner, expected);
  EXPECT_TRUE(tree_.FindKey("555-100"));
  EXPECT_TRUE(tree_.FindKey("555-399"));
  EXPECT_EQ(Keys(tree_).size(), 300u);
}

TEST_F(LoadExchangesTest, RefillsATreeThatHeldEntries) {
  // This key must be gone after the load, not merged with the new entry.
  ASSERT_TRUE(tree_.InsertKey("999-999", "999-999"));
  ASSERT_TRUE(Load("555\r\nx\r\n123\r\n"));
  EXPECT_EQ(Keys(tree_), std::vector<std::string>{"555-123"});
}

TEST(LoadExchangesFailureTest, Transcripts) {
  struct Case {
    const char* name;
    bool present;
    MemoryFileSystem::Faults faults;
    const char* transcript;
    // Whether the tree is loaded() afterwards: false when the file did not open, true for a later
    // fault, although the load fails.
    bool tree_made;
  };
  using Faults = MemoryFileSystem::Faults;
  // A failed read does not skip the close: where both fail, both messages appear, the read's
  // first. "Done!" appears in none of these, not even when only the close fails.
  const Case cases[] = {
      {"missing", false, Faults{},
       "\a\a\aUnable to access SELVAN.FON!\n  SELVAN.FON: No such file or directory\n", false},
      {"open", true, Faults{.open = true},
       "\a\a\aUnable to access SELVAN.FON!\n  SELVAN.FON: Permission denied\n", false},
      {"read", true, Faults{.read = true},
       "Reading SELVAN.FON ... \a\a\aUnable to read SELVAN.FON!\n  SELVAN.FON: Input/output "
       "error\n",
       true},
      {"read and close", true, Faults{.read = true, .close = true},
       "Reading SELVAN.FON ... \a\a\aUnable to read SELVAN.FON!\n  SELVAN.FON: Input/output error\n"
       "\a\a\aUnable to close SELVAN.FON!\n  SELVAN.FON: Input/output error\n",
       true},
      {"end test", true, Faults{.at_end = true},
       "Reading SELVAN.FON ... \a\a\aUnable to read SELVAN.FON!\n  SELVAN.FON: Input/output "
       "error\n",
       true},
      {"end test and close", true, Faults{.at_end = true, .close = true},
       "Reading SELVAN.FON ... \a\a\aUnable to read SELVAN.FON!\n  SELVAN.FON: Input/output error\n"
       "\a\a\aUnable to close SELVAN.FON!\n  SELVAN.FON: Input/output error\n",
       true},
      {"close", true, Faults{.close = true},
       "Reading SELVAN.FON ... \a\a\aUnable to close SELVAN.FON!\n  SELVAN.FON: Input/output "
       "error\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    RecordingConsole console;
    if (c.present) {
      files.AddFile("SELVAN.FON", "555\r\nnote\r\n123\r\n");
      // Faults go to a file that was added; the missing case rests on no file being there.
      files.FaultsFor("SELVAN.FON") = c.faults;
    }
    StringTree tree;
    EXPECT_FALSE(console.ShowFailures(LoadExchanges(files, console, tree)));
    EXPECT_EQ(console.transcript, c.transcript);
    EXPECT_EQ(tree.loaded(), c.tree_made);
  }
}

}  // namespace
}  // namespace selvan
