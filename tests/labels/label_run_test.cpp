// Address labels through the run's own steps on the in-memory file system: what a run makes of
// OUTPUT_FORMAT LABELS, its console lines and its failures, the labels gathered in list order
// and joined into households, the PDF's creation date, and what `selvan --check` says of them.
// The PDFs' contents are read back with poppler's tools in the end-to-end tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "host_bytes/host_bytes.h"
#include "run/check.h"
#include "run/label_list.h"
#include "run/label_sink.h"
#include "run/run_program.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

namespace f = host_bytes::user;

constexpr CalendarDate kToday{2026, 12, 24};
constexpr int64_t kChristmasEve = 1798070400;  // 2026-12-24 00:00:00 UTC
constexpr const char* kUserFile = "C:\\BBS\\DATA\\USER.LST";
constexpr const char* kConfigLine = "Reading SELVAN.CFG ... Done!\n";
constexpr const char* kFields = "USER_REAL_NAME\r\nUSER_ADDRESS\r\nUSER_CITY_STATE_ZIP\r\n";

struct Person {
  const char* name;  // USER_NAME; the real name is the same in mixed case
  const char* real_name;
  const char* address;
  const char* city;
  int level;
};

// Two households (the Smiths, written two ways, and the Youngs), a user without an address and
// one whose name runs past any label.
const Person kPeople[] = {
    {"ANNE SMITH", "Anne Smith", "12 Oak St", "Millbrook, MN", 30},
    {"CARL YOUNG", "Carl Young", "5 Elm Ave", "Tamarack, MN", 10},
    {"BOB SMITH", "Bob Smith", "12  OAK ST", "MILLBROOK, MN", 20},
    {"NOBODY HOME", "Nobody Home", "", "Millbrook, MN", 40},
    {"DAN YOUNG", "Dan Young", "5 Elm Ave", "Tamarack, MN", 50},
    {"W", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "1 Long Rd", "Far, MN", 60},
};

void AddBbs(MemoryFileSystem& files) {
  files.AddFile("C:\\BBS\\STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  std::vector<host_bytes::UserRecordBytes> users;
  int number = 0;
  for (const Person& person : kPeople) {
    host_bytes::UserRecordBytes user = host_bytes::User(++number, person.name);
    user.Set(f::USER_REAL_NAME, person.real_name)
        .Set(f::USER_ADDRESS, person.address)
        .Set(f::USER_CITY_STATE, person.city)
        .Set(f::USER_ZIP, "55812")
        .Set(f::SECURITY_LEVEL, person.level);
    users.push_back(user);
  }
  files.AddFile(kUserFile, host_bytes::UserFile(users));
}

bool IsPdf(std::string_view bytes) {
  return bytes.starts_with("%PDF-") && bytes.ends_with("%%EOF\n");
}

// The creation date in the document's information, as cairo writes it.
std::string CreationDate(const std::string& pdf) {
  const std::size_t at = pdf.find("/CreationDate (");
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + std::string_view("/CreationDate (").size();
  std::string date = pdf.substr(start, pdf.find(')', start) - start);
  if (date.starts_with("D:")) date.erase(0, 2);
  return date;
}

// The messages a run writes, the bells in front of them taken off.
std::vector<std::string> Messages(const RecordingConsole& console) {
  std::vector<std::string> messages;
  std::size_t start = 0;
  for (std::size_t bells; (bells = console.transcript.find("\a\a\a", start)) != std::string::npos;
       start = bells + 3) {
    const std::size_t end = console.transcript.find('\n', bells);
    messages.push_back(console.transcript.substr(bells + 3, end - bells - 3));
  }
  return messages;
}

// SOURCE_DATE_EPOCH as a test sets it, and as it was once the test is over.
class SourceDateEpoch {
 public:
  explicit SourceDateEpoch(const char* value) {
    if (const char* was = getenv("SOURCE_DATE_EPOCH")) was_ = was;
    Set(value);
  }
  ~SourceDateEpoch() { Set(was_ ? was_->c_str() : nullptr); }
  static void Set(const char* value) {
    if (value == nullptr) {
      unsetenv("SOURCE_DATE_EPOCH");
    } else {
      setenv("SOURCE_DATE_EPOCH", value, 1);
    }
  }

 private:
  std::optional<std::string> was_;
};

class LabelRunTest : public ::testing::Test {
 protected:
  LabelRunTest() { AddBbs(files); }

  int Run(const std::string& config) {
    files.AddFile("SELVAN.CFG", config);
    console = RecordingConsole();
    return RunProgram({}, kToday, files, console);
  }

  MemoryFileSystem files;
  RecordingConsole console;
};

// One pass, no measuring even with SINGLE_LINE, no header or footer copied, SELVAN.PDF when no
// path is given.
TEST_F(LabelRunTest, ARunWritesThePdfInOnePassWithoutHeaderOrFooter) {
  files.AddFile("HEAD.TXT", "TOP OF THE LIST\r\n");
  files.AddFile("FOOT.TXT", "END OF THE LIST\r\n");
  ASSERT_EQ(Run(std::string("OUTPUT_FORMAT LABELS\r\nSINGLE_LINE 2\r\nOUTPUT_ENCODING UTF8\r\n"
                            "OUTPUT_HEADER_PATH HEAD.TXT\r\nOUTPUT_FOOTER_PATH FOOT.TXT\r\n") +
                kFields),
            0)
      << console.transcript;
  EXPECT_EQ(console.transcript,
            std::string(kConfigLine) + "Reading USER.LST and Writing SELVAN.PDF ... Done!\n");
  const std::string pdf = files.Contents("SELVAN.PDF");
  EXPECT_TRUE(IsPdf(pdf)) << pdf.substr(0, 100);
  EXPECT_EQ(pdf.find("TOP OF THE LIST"), std::string::npos);
  EXPECT_EQ(pdf.find("END OF THE LIST"), std::string::npos);
  EXPECT_EQ(files.Contents("HEAD.TXT"), "TOP OF THE LIST\r\n");
}

// The same users give the same bytes: the creation date is SOURCE_DATE_EPOCH, or else today at
// midnight, never the time of the run.
TEST_F(LabelRunTest, TheSameUsersGiveTheSameBytes) {
  const std::string config = std::string("OUTPUT_FORMAT LABELS\r\n") + kFields;
  std::vector<std::string> pdfs;
  for (const char* epoch : {"1798070400", "1798070400", static_cast<const char*>(nullptr),
                            static_cast<const char*>(nullptr)}) {
    SourceDateEpoch set(epoch);
    ASSERT_EQ(Run(config), 0) << console.transcript;
    pdfs.push_back(files.Contents("SELVAN.PDF"));
  }
  EXPECT_EQ(pdfs[0], pdfs[1]);
  EXPECT_EQ(pdfs[2], pdfs[3]);
  // Christmas Eve in both cases: today is that day.
  EXPECT_EQ(CreationDate(pdfs[0]), "20261224000000Z");
  EXPECT_EQ(pdfs[0], pdfs[2]);
  {
    SourceDateEpoch set("1798156799");  // the last second of Christmas Eve
    ASSERT_EQ(Run(config), 0);
    EXPECT_EQ(CreationDate(files.Contents("SELVAN.PDF")), "20261224235959Z");
  }
}

// Enough users that their lines are shaped on several threads: the PDF is the same as on one
// (and the threads share nothing they should not, in the ThreadSanitizer build).
TEST(LabelSinkTest, ManyUsersAreDrawnOnThreadsAsOnOne) {
  MemoryFileSystem files;
  files.AddFile("C:\\BBS\\STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  std::vector<host_bytes::UserRecordBytes> users;
  for (int number = 1; number <= 800; ++number) {
    const std::string n = std::to_string(number);
    host_bytes::UserRecordBytes user = host_bytes::User(number, "USER " + n);
    user.Set(f::USER_REAL_NAME, "User Number " + n)
        .Set(f::USER_ADDRESS, n + " Long Street")
        .Set(f::USER_CITY_STATE, "Town " + std::to_string(number % 97) + ", MN")
        .Set(f::USER_ZIP, "55" + n);
    users.push_back(user);
  }
  files.AddFile(kUserFile, host_bytes::UserFile(users));
  files.AddFile("SELVAN.CFG",
                std::string("OUTPUT_FORMAT LABELS\r\nSORT_BY USER_ZIP\r\n") + kFields);
  Settings settings;
  StringTree exchanges;
  RecordingConsole console;
  ASSERT_TRUE(ReadConfiguration({}, kToday, files, console, settings, exchanges).ok());
  std::vector<std::string> pdfs;
  for (const int threads : {1, 4}) {
    LabelSink sink(settings, files, threads, "1798070400");
    ASSERT_TRUE(RunPipeline(settings, nullptr, files, console, sink).ok()) << console.transcript;
    pdfs.push_back(files.Contents("SELVAN.PDF"));
  }
  EXPECT_TRUE(IsPdf(pdfs[0]));
  EXPECT_TRUE(pdfs[0] == pdfs[1]) << "the PDF differs with the number of threads";
}

TEST(LabelCreationTimeTest, SourceDateEpochWhenItIsANumberOfSecondsElseTodayAtMidnight) {
  const Today today = MakeToday(kToday);
  const struct {
    const char* epoch;
    int64_t seconds;
    bool from_environment;
  } cases[] = {
      {nullptr, kChristmasEve, false},
      {"0", 0, true},
      {"1700000000", 1700000000, true},
      {"253402300799", 253402300799, true},  // 9999-12-31 23:59:59
      {"253402300800", kChristmasEve, false},
      {"99999999999999999999999", kChristmasEve, false},
      {"", kChristmasEve, false},
      {"-1", kChristmasEve, false},
      {" 1700000000", kChristmasEve, false},
      {"1700000000.5", kChristmasEve, false},
  };
  for (const auto& c : cases) {
    const CreationTime time = LabelCreationTime(c.epoch, today);
    const std::string shown = c.epoch == nullptr ? "(not set)" : c.epoch;
    EXPECT_EQ(time.seconds, c.seconds) << shown;
    EXPECT_EQ(time.from_environment, c.from_environment) << shown;
    EXPECT_EQ(time.ignored, c.epoch != nullptr && !c.from_environment ? c.epoch : "") << shown;
  }
}

// A PDF on standard output is written where it is not a terminal, and refused onto one.
TEST_F(LabelRunTest, APdfIsNotWrittenToATerminal) {
  const std::string config = std::string("OUTPUT_PATH\r\nOUTPUT_FORMAT LABELS\r\n") + kFields;
  ASSERT_EQ(Run(config), 0) << console.transcript;
  EXPECT_TRUE(IsPdf(files.standard_output));

  files.standard_output_is_terminal = true;
  files.standard_output = "";
  EXPECT_EQ(Run(config), 1);
  EXPECT_EQ(Messages(console), std::vector<std::string>{"Unable to write standard output!"});
  EXPECT_EQ(files.standard_output, "");

  // A text list still goes to the terminal.
  EXPECT_EQ(Run(std::string("OUTPUT_PATH\r\n") + kFields), 0) << console.transcript;
  EXPECT_TRUE(files.standard_output.starts_with("Anne Smith\r\n"));
}

// The failure that stops a run that writes labels is a value: its message names the list, the
// line under it says where and why, and the last good PDF stays as it was, alone, whatever
// stops the run: a full disk, a PDF that cannot be closed or made, an unreadable user file.
TEST_F(LabelRunTest, FailuresNameTheListAndLeaveTheLastGoodPdf) {
  const std::string config = std::string("OUTPUT_PATH MAIL.PDF\r\nOUTPUT_FORMAT LABELS\r\n") +
                             "SORT_BY USER_NAME\r\n" + kFields;
  ASSERT_EQ(Run(config), 0) << console.transcript;
  const std::string good = files.Contents("MAIL.PDF");
  ASSERT_TRUE(IsPdf(good));
  const std::vector<std::string> names = files.FileNames();
  const std::string writing =
      std::string(kConfigLine) + "Reading USER.LST and Writing MAIL.PDF ... ";
  using Faults = MemoryFileSystem::Faults;
  const struct {
    const char* what;
    const char* path;  // whose faults
    Faults faults;
    std::string transcript;
  } cases[] = {
      {"a full disk", "MAIL.PDF", Faults{.write_limit = 100},
       writing + "\a\a\aUnable to write MAIL.PDF!\n  MAIL.PDF: No space left on device\n"},
      {"a close that fails", "MAIL.PDF", Faults{.close = true},
       writing + "Done!\n\a\a\aUnable to close MAIL.PDF!\n  MAIL.PDF: Input/output error\n"},
      {"no new file", "MAIL.PDF", Faults{.create = true},
       std::string(kConfigLine) +
           "\a\a\aUnable to create MAIL.PDF!\n  MAIL.PDF: Permission denied\n"},
      {"a PDF that cannot take its name", "MAIL.PDF", Faults{.put_in_place = true},
       writing + "Done!\n\a\a\aUnable to create MAIL.PDF!\n  MAIL.PDF: Input/output error\n"},
      {"an unreadable USER.LST", kUserFile, Faults{.read = true},
       writing + "\a\a\aUnable to read USER.LST!\n  C:\\BBS\\DATA\\USER.LST: Input/output error\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    files.FaultsFor(c.path) = c.faults;
    EXPECT_EQ(Run(config), 1);
    EXPECT_EQ(console.transcript, c.transcript);
    EXPECT_EQ(files.Contents("MAIL.PDF"), good);
    EXPECT_EQ(files.FileNames(), names);
    files.FaultsFor(c.path) = {};
  }
}

// The labels as the run gathers them: in list order, households joined when asked, users
// without a line left out.
class LabelListTest : public ::testing::Test {
 protected:
  // The first line of every label placed, in the order placed, and the users of the labels.
  void Draw(const std::string& settings_lines) {
    MemoryFileSystem files;
    AddBbs(files);
    files.AddFile("SELVAN.CFG", settings_lines);
    StringTree exchanges;
    RecordingConsole console;
    ASSERT_TRUE(ReadConfiguration({}, kToday, files, console, settings, exchanges).ok());
    list.emplace(settings);
    // The users in the order a run hands them on: sorted by level when asked.
    std::vector<int> order = {0, 1, 2, 3, 4, 5};
    if (!settings.config.sort_by.empty()) order = {1, 2, 0, 3, 4, 5};
    const std::string bytes = files.Contents(kUserFile);
    for (const int k : order) {
      const auto* record =
          reinterpret_cast<const uint8_t*>(bytes.data()) + (k + 1) * kUserRecordSize;
      ASSERT_TRUE(list->Add(UserRecord(record)));
    }
    std::string error;
    ASSERT_EQ(list->Draw(
                  {}, [](std::string_view) { return true; }, error),
              LabelList::Drawn::kDone)
        << error;
    if (list->report().plan.no_labels) return;  // the one page that says so
    for (const PlacedLabel& placed : list->report().plan.placed) {
      firsts.push_back(list->label(placed.label).lines.front());
      users.push_back(list->first_user(placed.label));
    }
  }

  Settings settings;
  std::optional<LabelList> list;
  std::vector<std::string> firsts;
  std::vector<int32_t> users;
};

TEST_F(LabelListTest, LabelsFollowTheListOrder) {
  Draw(std::string("OUTPUT_FORMAT LABELS\r\nSORT_BY SECURITY_LEVEL\r\n") + kFields);
  EXPECT_EQ(firsts,
            (std::vector<std::string>{"Carl Young", "Bob Smith", "Anne Smith", "Nobody Home",
                                      "Dan Young", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}));
  EXPECT_EQ(users, (std::vector<int32_t>{2, 3, 1, 4, 5, 6}));
  EXPECT_EQ(list->users(), 6u);
  EXPECT_EQ(list->saved(), 0u);
  // The long name is shrunk to the least size and cut.
  EXPECT_EQ(list->report().plan.cut_labels, std::vector<uint32_t>{5});
  EXPECT_EQ(list->report().plan.smallest_size, 7);
}

TEST_F(LabelListTest, HouseholdsShareTheLabelOfTheirFirstUser) {
  Draw(std::string("OUTPUT_FORMAT LABELS\r\nLABEL_HOUSEHOLDS\r\nSORT_BY SECURITY_LEVEL\r\n") +
       kFields);
  EXPECT_EQ(firsts,
            (std::vector<std::string>{"Carl Young & Dan Young", "Bob Smith & Anne Smith",
                                      "Nobody Home", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}));
  EXPECT_EQ(users, (std::vector<int32_t>{2, 3, 4, 6}));
  EXPECT_EQ(list->label(1).lines[1], "12  OAK ST");  // the first user's spelling
  EXPECT_EQ(list->users(), 6u);
  EXPECT_EQ(list->saved(), 2u);
}

TEST_F(LabelListTest, UsersWithoutALineGetNoLabel) {
  // Only the sysop's note is listed, and nobody has one: the page that says so.
  Draw("OUTPUT_FORMAT LABELS\r\nSYSOP_NOTE\r\n");
  EXPECT_EQ(list->users(), 0u);
  EXPECT_TRUE(list->report().plan.no_labels);
  EXPECT_EQ(list->report().plan.pages, 1u);
}

// What the check says of the labels, found by drawing them as a run would, into no file.
class LabelCheckTest : public ::testing::Test {
 protected:
  LabelCheckTest() { AddBbs(files); }

  int Check(const std::string& config) {
    files.AddFile("SELVAN.CFG", config);
    return RunCheck({}, kToday, files, files, report);
  }
  void ExpectLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << line << "\n" << report;
    }
  }
  std::string LastLine() const {
    const std::size_t end = report.rfind('\n', report.size() - 2);
    return report.substr(end + 1, report.size() - end - 2);
  }
  // The verdict and, where a run would stop, the line a run writes under its message.
  std::string Verdict() const {
    const std::size_t start = report.rfind("\ncheck ") + 1;
    return report.substr(start, report.size() - start - 1);
  }

  MemoryFileSystem files;
  std::string report;
};

TEST_F(LabelCheckTest, TheSheetTheFontTheCountsAndTheCutUsers) {
  SourceDateEpoch unset(nullptr);
  EXPECT_EQ(Check(std::string("OUTPUT_FORMAT LABELS\r\nLABEL_SKIP 29\r\nLABEL_HOUSEHOLDS\r\n"
                              "SINGLE_LINE\r\nLABEL_OFFSET 1.5 -2\r\n") +
                  kFields),
            0);
  ExpectLines({
      "  sheet           AVERY_5160: Letter, 215.9 x 279.4 mm, 3 x 10 labels of 66.68 x 25.4 mm",
      "  placed          the first 4.78 mm from the left and 12.7 mm from the top, the next "
      "69.85 mm across and 25.4 mm down",
      "  offset          everything moved 1.5 mm right and -2 mm down (LABEL_OFFSET)",
      "  skip            29 labels of the first sheet used already: the first user goes to "
      "label 30",
      "  sizes           10 to 7 points, in steps of half a point; padding 1.6 mm",
      "  not applied     SINGLE_LINE (line 4) does not apply to a PDF of labels",
      "  created         2026-12-24 00:00:00 UTC (today)",
      "  labels          4 labels on 2 pages",
      "  households      2 labels saved: 6 users with a label on 4",
      "  shrunk          1 label, the smallest to 7 points",
      "  cut             1 label with lines cut to \"\xE2\x80\xA6\" or left out: #6 "
      "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW",
  });
  // The font file fontconfig chose, and the family it holds.
  EXPECT_NE(report.find("\n  font            /"), std::string::npos) << report;
  EXPECT_EQ(report.find("\n  warning "), std::string::npos) << report;
  EXPECT_NE(report.find("\n  PDF             "), std::string::npos) << report;
  EXPECT_EQ(LastLine(), "check passed: a run would list 6 users in SELVAN.PDF");
  EXPECT_FALSE(files.HasFile("SELVAN.PDF"));
}

TEST_F(LabelCheckTest, WhatDoesNotApplyAndASkipNotUsed) {
  SourceDateEpoch set("1700000000");
  files.AddFile("HEAD.TXT", "TOP\r\n");
  EXPECT_EQ(Check(std::string("OUTPUT_FORMAT LABELS\r\nLABEL_SHEET ENVELOPE_DL\r\n"
                              "LABEL_SKIP 1\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\n"
                              "OUTPUT_ENCODING UTF8\r\nLABEL_FONT NO SUCH FAMILY AT ALL\r\n") +
                  kFields),
            0);
  ExpectLines({
      "  header          HEAD.TXT",
      "    not copied into a PDF of labels: a run does not open it",
      "  sheet           ENVELOPE_DL: an envelope of 220 x 110 mm, one a page, the long side "
      "across",
      "  address         in the lower right quarter, 110 x 55 mm",
      "  skip            LABEL_SKIP 1 is not used: the sheet holds 1 label",
      "  not applied     OUTPUT_HEADER_PATH (line 4) and OUTPUT_ENCODING (line 5) do not apply "
      "to a PDF of labels",
      "  created         2023-11-14 22:13:20 UTC (SOURCE_DATE_EPOCH)",
      "  labels          6 labels on 6 pages",
  });
  // fontconfig falls back to a family that is installed: the check says so.
  EXPECT_NE(report.find("\n  warning         no font of the family \"NO SUCH FAMILY AT ALL\" is "
                        "installed: fontconfig chose "),
            std::string::npos)
      << report;
}

TEST_F(LabelCheckTest, NobodySelectedAndAPdfOntoATerminal) {
  SourceDateEpoch set("soon");
  files.standard_output_is_terminal = true;
  EXPECT_EQ(
      Check(std::string("OUTPUT_PATH\r\nOUTPUT_FORMAT LABELS\r\nSEARCH_SL > 200\r\n") + kFields),
      1);
  ExpectLines({
      "  a run would     not write to standard output: a PDF is not written to a terminal",
      "  created         2026-12-24 00:00:00 UTC (today: SOURCE_DATE_EPOCH \"soon\" is no number "
      "of seconds)",
      "  labels          none: 1 page with \"No users matched the search criteria!\"",
  });
  EXPECT_EQ(Verdict(),
            "check failed: a run would stop with \"Unable to write standard output!\"\n"
            "  standard output: a PDF is not written to a terminal");

  files.standard_output_is_terminal = false;
  EXPECT_EQ(Check(std::string("OUTPUT_PATH\r\nOUTPUT_FORMAT LABELS\r\n") + kFields), 0);
  ExpectLines({"  a run would     write the PDF to standard output"});
  EXPECT_EQ(files.standard_output, "");
}

// Where the steps stop before the labels, the check says so and draws nothing.
TEST_F(LabelCheckTest, ARunThatStopsBeforeTheLabels) {
  files.FaultsFor(kUserFile).read = true;
  EXPECT_EQ(Check(std::string("OUTPUT_FORMAT LABELS\r\n") + kFields), 1);
  ExpectLines({"  not drawn: a run stops before it draws the labels"});
  EXPECT_EQ(Verdict(),
            "check failed: a run would stop with \"Unable to read USER.LST!\"\n"
            "  C:\\BBS\\DATA\\USER.LST: Input/output error");
}

}  // namespace
}  // namespace selvan
