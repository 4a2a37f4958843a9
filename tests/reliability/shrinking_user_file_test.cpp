// The host may write its user file while the list is made. With the single-line layout the file
// is read twice, and the writing pass must see the file as it is by then: fewer users, more
// users, a partial record, nothing at all, or no file. The run ends cleanly in every case, with
// the widths of the measuring pass. A file that the host cuts short while a pass reads it (a
// pack of the user file) is no list of its users: the run stops, says how far the file went,
// and leaves the list of the run before as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "run/list_sink.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

constexpr const char* kUserFile = "C:\\BBS\\DATA\\USER.LST";
constexpr const char* kBothPasses =
    "Reading USER.LST ... Done!\nReading USER.LST and Writing LIST.TXT ... Done!\n";

using host_bytes::UserFileOfNames;

class ShrinkingUserFileTest : public ::testing::Test {
 protected:
  ShrinkingUserFileTest() {
    Reset();
    settings_.config.status_path = "C:\\BBS";
    settings_.config.output_path = "LIST.TXT";
    settings_.config.single_line = 1;
    settings_.output_order[1] = 1;  // USER_NAME only
    settings_.output_count = 1;
    settings_.today = MakeToday({2026, 11, 1});
  }

  // A fresh host directory whose status file points to C:\BBS\DATA\, and a fresh console.
  void Reset() {
    files_ = MemoryFileSystem();
    console_ = RecordingConsole();
    files_.AddFile("C:\\BBS\\STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  }

  // Runs the scan on `before`; the second open of the user file finds `after` (no file when
  // absent).
  bool Scan(const std::string& before, const std::optional<std::string>& after) {
    files_.AddFile(kUserFile, before);
    files_.on_record_open = [this, after](const std::string& path, int open_number) {
      if (path != MemoryFileSystem::Normalise(kUserFile) || open_number != 2) return;
      if (after) {
        files_.AddFile(kUserFile, *after);
      } else {
        files_.RemoveFile(kUserFile);
      }
    };
    return WriteList(settings_, nullptr, files_, console_);
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
  Settings settings_;
};

TEST_F(ShrinkingUserFileTest, WritingPassSeesTheFileAsItIsThen) {
  const std::string two = UserFileOfNames({"AL", "CHRISTOPHER"});
  const std::string three = UserFileOfNames({"AL", "CHRISTOPHER", "BERNADETTE"});
  // Its number is not its position.
  const std::string invalid = host_bytes::UserFile({host_bytes::User(7, "NOT AT 1")});
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::string list;
  } cases[] = {
      // The measured width of 11 stays, though the user who had it has gone.
      {"shrinks", two, UserFileOfNames({"AL"}), "Al          \r\n"},
      {"grows", UserFileOfNames({"AL"}), three, "Al \r\nChristopher\r\nBernadette\r\n"},
      {"shrinks to the template", two, UserFileOfNames({}),
       "No users matched the search criteria!\r\n"},
      {"shrinks to a partial record", two, two.substr(0, host_bytes::kUserRecordLength + 100),
       "No users matched the search criteria!\r\n"},
      {"becomes empty", two, "", "No users matched the search criteria!\r\n"},
      {"gets a partial record more", two, two + std::string(300, 'X'),
       "Al          \r\nChristopher \r\n"},
      {"is rewritten with invalid users", two, invalid,
       "No users matched the search criteria!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    ASSERT_TRUE(Scan(c.before, c.after)) << console_.transcript;
    EXPECT_EQ(console_.transcript, kBothPasses);
    EXPECT_EQ(files_.Contents("LIST.TXT"), c.list);
    EXPECT_EQ(files_.record_opens[MemoryFileSystem::Normalise(kUserFile)], 2);
  }
}

// Cut short while a pass reads it, after its first batch of 51 records or before its one
// record: "shorter than when the run began", with the whole records it still held (record 0
// counted) and those it held when it was opened.
TEST_F(ShrinkingUserFileTest, UserFileCutShortWhileAPassReadsIt) {
  std::vector<std::string> names;
  for (int i = 1; i <= 120; ++i) names.push_back("USER " + std::to_string(i));
  const std::string users = UserFileOfNames(names);  // 121 records
  const std::size_t record = host_bytes::kUserRecordLength;
  const std::string measuring = "Reading USER.LST ... ";
  const std::string writing = "Reading USER.LST and Writing LIST.TXT ... ";
  const std::string stop = "\a\a\aUnable to read USER.LST!\n  C:\\BBS\\DATA\\USER.LST: ";
  const struct {
    const char* what;
    uint8_t single_line;
    int32_t user_number;
    bool sorted;
    int pass;                // the open of the user file whose pass sees the cut (1 or 2)
    std::string cut_to;      // the file from the moment of the cut on
    std::string transcript;  // up to the stop
    const char* counts;
  } cases[] = {
      {"blocks, to 60 records", 0, 0, false, 1, users.substr(0, 60 * record), writing,
       "(60 of 121 records)"},
      {"blocks, to 60 records and a part", 0, 0, false, 1, users.substr(0, 60 * record + 300),
       writing, "(60 of 121 records)"},
      {"blocks, to nothing", 0, 0, false, 1, "", writing, "(0 of 121 records)"},
      {"measuring pass", 1, 0, false, 1, users.substr(0, 60 * record), measuring,
       "(60 of 121 records)"},
      {"writing pass after the measuring", 1, 0, false, 2, users.substr(0, 60 * record),
       measuring + "Done!\n" + writing, "(60 of 121 records)"},
      {"the scan of a sorted list", 0, 0, true, 1, users.substr(0, 60 * record), writing,
       "(60 of 121 records)"},
      {"the scan of a sorted single-line list, on its measuring line", 1, 0, true, 1,
       users.substr(0, 60 * record), measuring, "(60 of 121 records)"},
      {"the one user asked for", 0, 100, false, 1, users.substr(0, 60 * record), writing,
       "(60 of 121 records)"},
  };
  for (const auto& c : cases) {
    // The same stop, at the same record, on one thread and on several.
    std::vector<uint32_t> spinner_of_one;
    for (const int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(threads);
      Reset();
      RenderPlan plan;
      plan.threads = threads;
      plan.chunk_users = 7;
      settings_.config.single_line = c.single_line;
      settings_.config.search_user_number = c.user_number;
      settings_.config.sort_by.clear();
      if (c.sorted) settings_.config.sort_by.push_back(SortKey{1});  // by USER_NAME
      files_.AddFile(kUserFile, users);
      files_.AddFile("LIST.TXT", "YESTERDAY'S LIST\r\n");
      int opens = 0;
      files_.on_record_open = [&](const std::string& path, int) {
        if (path == MemoryFileSystem::Normalise(kUserFile)) ++opens;
      };
      bool cut = false;
      files_.on_record_read = [&](const std::string& path, int64_t at) {
        // After the first batch, or as the one record is read.
        if (cut || opens != c.pass || path != MemoryFileSystem::Normalise(kUserFile)) return;
        if (at > 1 || c.user_number > 0) {
          files_.RewriteFile(kUserFile, c.cut_to);
          cut = true;
        }
      };
      EXPECT_FALSE(WriteList(settings_, nullptr, files_, console_, plan));
      EXPECT_TRUE(cut);
      EXPECT_EQ(console_.transcript,
                c.transcript + stop + "shorter than when the run began " + c.counts + "\n");
      EXPECT_EQ(files_.Contents("LIST.TXT"), "YESTERDAY'S LIST\r\n");
      EXPECT_EQ(files_.FileNames(), (std::vector<std::string>{"C:\\BBS\\DATA\\USER.LST",
                                                              "C:\\BBS\\STATUS.DAT", "LIST.TXT"}));
      if (threads == 1) spinner_of_one = console_.spinner;
      EXPECT_EQ(console_.spinner, spinner_of_one);
    }
  }
}

TEST_F(ShrinkingUserFileTest, UserFileThatVanishesBetweenThePasses) {
  EXPECT_FALSE(Scan(UserFileOfNames({"AL", "CHRISTOPHER"}), std::nullopt));
  EXPECT_EQ(console_.transcript,
            "Reading USER.LST ... Done!\n\a\a\aUnable to access USER.LST!\n"
            "  C:\\BBS\\DATA\\USER.LST: No such file or directory\n");
  EXPECT_FALSE(files_.HasFile("LIST.TXT"));  // the list is made only after the reopen
}

}  // namespace
}  // namespace selvan
