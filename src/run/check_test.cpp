/*
 * Holds the check's report against what a run of the same configuration does. The cases that
 * compare the two fill two in-memory file systems alike, give one to RunCheck and the other to
 * RunProgram, and compare exit status, user counts, and the messages with their reason lines. The
 * remaining tests read only the report: its sections, notes and last line. AddBbs supplies the
 * common BBS, and the expected user counts follow from its six records, so a change to those
 * records changes numbers throughout the tests. The small text helpers cut the verdict, the
 * messages and the listed users out of reports, transcripts and lists.
 */
#include "run/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "run/run_program.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

namespace f = host_bytes::user;

// A fixed date keeps anything worked out from today, such as the days to a birthday, the same
// whenever the tests are run.
constexpr CalendarDate kToday{2026, 12, 22};
// Must lie in the directory that AddBbs writes into STATUS.DAT, because the path of USER.LST is
// taken from there. The reports show it spelled exactly like this.
constexpr const char* kUserFile = "C:\\BBS\\DATA\\USER.LST";

// Builds a user record in which only the number, level and phone matter to the searches here. The
// first two groups of the phone decide whether SELVAN.FON makes it local.
host_bytes::UserRecordBytes User(int number, uint8_t level, const char* phone) {
  host_bytes::UserRecordBytes user = host_bytes::User(number, "USER " + std::to_string(number));
  user.Set(f::SECURITY_LEVEL, level).Set(f::PHONE, phone);
  return user;
}

// A small BBS: STATUS.DAT, six users (one of them stale) and SELVAN.FON.
void AddBbs(MemoryFileSystem& files) {
  // The data directory given here leads a run from STATUS.DAT to USER.LST. Without this record
  // neither the check nor a run gets as far as the users.
  files.AddFile("C:\\BBS\\STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  // A record counts only when its number equals its place in the file. The fourth holds number 9,
  // so five users remain, with levels 10, 20, 30, 50 and 60. The stale one has level 99 and a
  // local phone, so taking it by mistake would turn the 3 of SEARCH_SL >= 30, or the 3 of
  // SEARCH_LOCAL_PHONE, into 4.
  files.AddFile(kUserFile, host_bytes::UserFile({
                               User(1, 10, "555-123-0001"),
                               User(2, 20, "555-777-0002"),
                               User(3, 30, "555-123-0003"),
                               User(9, 99, "555-123-0009"),  // stale: its number is not 4
                               User(5, 50, "212-123-0005"),
                               User(6, 60, "555-456-0006"),
                           }));
  // Makes 555-123 and 555-456 local: users 1, 3 and 6. User 2 (555-777) has another exchange and
  // user 5 (212-123) another area code, so these two are the remote ones.
  files.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n456\r\n");
}

// Returns the last line without its line end. For "a\nb\n" `end` is 3, the search back from 2
// finds the line end at 1, and one character from 2 on is "b". With a single line rfind gives
// npos, and the unsigned sums wrap round to start 0 and the whole line.
std::string LastLine(const std::string& report) {
  const std::size_t end = report.size() - 1;  // the report ends with a line end
  return report.substr(report.rfind('\n', end - 1) + 1, end - report.rfind('\n', end - 1) - 1);
}

// The messages a run writes, the bells in front of them taken off, each with the reason line
// under it.
std::vector<std::string> RunMessages(const RecordingConsole& console) {
  // Two entries are added for every message: the text behind the bells, then the whole next line
  // with its indent. The callers compare this flat list with an expected one of the same shape.
  std::vector<std::string> messages;
  std::size_t start = 0;
  // The search goes on behind the three bells just found, so the same message is not met twice.
  // The loop ends when no further group of three follows.
  for (std::size_t bells; (bells = console.transcript.find("\a\a\a", start)) != std::string::npos;
       start = bells + 3) {
    const std::size_t end = console.transcript.find('\n', bells);
    const std::size_t reason_end = console.transcript.find('\n', end + 1);
    messages.push_back(console.transcript.substr(bells + 3, end - bells - 3));
    messages.push_back(console.transcript.substr(end + 1, reason_end - end - 1));
  }
  return messages;
}

// The last `count` lines of a report.
std::string LastLines(const std::string& report, std::size_t count) {
  // `start` stands on a line end, and each step moves it to the one before. For "a\nb\n" and a
  // count of 1 it goes from 3 to 1, and the text from 2 on is "b\n". If the report has fewer lines
  // than asked for, `start` becomes npos and the whole report is returned.
  std::size_t start = report.size() - 1;  // the report ends with a line end
  for (std::size_t i = 0; i < count && start != std::string::npos; ++i) {
    // A line end at position 0 has nothing before it. Without this test `start - 1` would wrap to
    // npos, and rfind would begin again at the end of the report.
    start = start == 0 ? std::string::npos : report.rfind('\n', start - 1);
  }
  return report.substr(start == std::string::npos ? 0 : start + 1);
}

// The users in a list of "#n" lines (block or single-line layout) or CSV rows.
int ListedUsers(const std::string& list, bool csv) {
  // A list without users holds this sentence instead, so it has to be recognised before lines or
  // "#" signs are counted.
  if (list.starts_with("No users matched")) return 0;
  int lines = 0;
  for (std::size_t at = 0; (at = list.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  // Counting rows is right only while no cell contains a line break, which holds for the user
  // numbers that the cases list.
  if (csv) return lines - 1;  // the row of column names
  // One "#" stands for one user, so this count holds only for lists whose other text has none. The
  // configurations counted this way output USER_NUMBER and nothing else.
  int users = 0;
  for (std::size_t at = 0; (at = list.find('#', at)) != std::string::npos; ++at) ++users;
  return users;
}

// The check and a run of the same configuration count the same users.
TEST(CheckTest, CountsTheUsersThatARunLists) {
  // The counts can be worked out from AddBbs: level 30 and above leaves users 3, 5 and 6; level 20
  // and above adds user 2, which makes 4; the remote phones belong to users 2 and 5, both below
  // level 60, which makes 2.
  const struct {
    const char* settings;
    int users;
    // Tells ListedUsers how to count. It is false unless a case sets it, so a new case with
    // OUTPUT_FORMAT CSV has to add `true`.
    bool csv = false;
  } cases[] = {
      {"", 5},
      {"SEARCH_SL >= 30\r\n", 3},
      {"SEARCH_SL >= 30\r\nSINGLE_LINE 2\r\n", 3},
      {"SEARCH_SL > 200\r\n", 0},
      {"SEARCH_LOCAL_PHONE\r\n", 3},
      {"SEARCH_REMOTE_PHONE PHONE\r\nSEARCH_SL < 60\r\n", 2},
      {"SEARCH_USER_NUMBER 3\r\n", 1},
      {"SEARCH_USER_NUMBER 4\r\n", 0},   // the stale record
      {"SEARCH_USER_NUMBER 40\r\n", 0},  // past the end
      {"OUTPUT_FORMAT CSV\r\nSEARCH_SL >= 20\r\n", 4, true},
      {"OUTPUT_FORMAT JSON\r\nSINGLE_LINE\r\nSORT_BY SECURITY_LEVEL DESCENDING\r\n", 5},
      {"SEARCH_BIRTHDAY_DAYS >= 0\r\n", 0},  // nobody has a birthday that is a date
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    // USER_NUMBER closes each configuration because a run needs an output field, and because
    // ListedUsers counts by the "#" of that field.
    const std::string config =
        std::string("OUTPUT_PATH LIST.TXT\r\n") + c.settings + "USER_NUMBER\r\n";
    // One object serves as both `files` and `queries`, so the check's own questions are answered
    // from the same files that it reads.
    MemoryFileSystem checked;
    AddBbs(checked);
    checked.AddFile("SELVAN.CFG", config);
    std::string report;
    // The status is 0 even where no user matches: an empty selection is a successful run, not a
    // stop.
    EXPECT_EQ(RunCheck({}, kToday, checked, checked, report), 0);
    EXPECT_FALSE(checked.HasFile("LIST.TXT"));
    const std::string users = c.users == 1 ? " user" : " users";
    EXPECT_EQ(LastLine(report),
              "check passed: a run would list " + std::to_string(c.users) + users + " in LIST.TXT");

    // The run gets its own files, so nothing that the check did to the first set could influence
    // its list.
    MemoryFileSystem run;
    AddBbs(run);
    run.AddFile("SELVAN.CFG", config);
    RecordingConsole console;
    // Asserted rather than expected, as the list below is only worth reading after a run that
    // succeeded. A failure leaves the whole test, not just this case.
    ASSERT_EQ(RunProgram({}, kToday, run, console), 0) << console.transcript;
    EXPECT_EQ(ListedUsers(run.Contents("LIST.TXT"), c.csv), c.users) << run.Contents("LIST.TXT");
  }
}

// Where a run would stop, the check fails with the message that run writes, and says why.
TEST(CheckTest, FailsWithTheMessageOfTheRunAndTheReason) {
  const struct {
    const char* what;
    // Changes the prepared files to bring about the stop. `{}` makes an empty function, which
    // `prepare` tests for before the call, since calling one throws.
    std::function<void(MemoryFileSystem&)> setup;
    // Because empty means that no file is added, a configuration that exists but has no bytes
    // cannot be expressed as a case here.
    std::string config;               // SELVAN.CFG; none when empty
    // Messages stand at the even places and their reason lines, with the two-space indent, at the
    // odd ones. The number of entries must therefore be even, as the loop below steps by two.
    std::vector<std::string> stop;    // the messages a run stops with, each with its reason line
    // Whole lines without their line ends, indent included. They may stand anywhere in the report
    // except on its first line, as the search wants a line end in front.
    std::vector<std::string> report;  // lines the report holds
  } cases[] = {
      {"no configuration",
       {},
       "",
       {"Unable to access SELVAN.CFG!", "  SELVAN.CFG: No such file or directory"},
       {"  cannot open     No such file or directory"}},
      {"an unreadable configuration",
       [](MemoryFileSystem& files) { files.FaultsFor("SELVAN.CFG").read = true; },
       "USER_NAME\r\n",
       {"Unable to read SELVAN.CFG!", "  SELVAN.CFG: Input/output error"},
       {"  cannot read     Input/output error"}},
      {"a SELVAN.FON that cannot be read to its end",
       [](MemoryFileSystem& files) { files.FaultsFor("SELVAN.FON").at_end = true; },
       "SEARCH_LOCAL_PHONE\r\nUSER_NAME\r\n",
       {"Unable to read SELVAN.FON!", "  SELVAN.FON: Input/output error"},
       {"  cannot read     Input/output error"}},
      {"no output field",
       {},
       "SEARCH_SL > 5\r\n",
       {"No Output Options listed in SELVAN.CFG!",
        "  SELVAN.CFG: no line of it names an output field"},
       {"  none: a run stops, as it needs at least one",
        "    selected      5 (the users a run would list)"}},
      {"no SELVAN.FON",
       [](MemoryFileSystem& files) { files.RemoveFile("SELVAN.FON"); },
       "SEARCH_LOCAL_PHONE\r\nUSER_NAME\r\n",
       {"Unable to access SELVAN.FON!", "  SELVAN.FON: No such file or directory"},
       {"  cannot open     No such file or directory",
        "  SEARCH_LOCAL_PHONE PHONE (the PHONE field): not counted: SELVAN.FON was not read",
        "    selected      not counted: SELVAN.FON was not read"}},
      {"an unreadable SELVAN.FON",
       [](MemoryFileSystem& files) { files.FaultsFor("SELVAN.FON").open = true; },
       "SEARCH_REMOTE_PHONE\r\nUSER_NAME\r\n",
       {"Unable to access SELVAN.FON!", "  SELVAN.FON: Permission denied"},
       {"  cannot open     Permission denied"}},
      {"no STATUS.DAT",
       [](MemoryFileSystem& files) { files.RemoveFile("C:\\BBS\\STATUS.DAT"); },
       "USER_NAME\r\n",
       {"Unable to access STATUS.DAT!", "  C:\\BBS\\STATUS.DAT: No such file or directory"},
       {"  STATUS.DAT      C:\\BBS\\STATUS.DAT", "    path          C:\\BBS\\STATUS.DAT",
        "    cannot open   No such file or directory"}},
      {"a short STATUS.DAT",
       [](MemoryFileSystem& files) { files.AddFile("C:\\BBS\\STATUS.DAT", std::string(100, 'x')); },
       "USER_NAME\r\n",
       {"Unable to read STATUS.DAT!", "  C:\\BBS\\STATUS.DAT: is 100 bytes, not 6,253"},
       {"    cannot read   is 100 bytes, not 6,253"}},
      {"no USER.LST",
       [](MemoryFileSystem& files) { files.RemoveFile(kUserFile); },
       "USER_NAME\r\n",
       {"Unable to access USER.LST!", "  C:\\BBS\\DATA\\USER.LST: No such file or directory"},
       {"  USER.LST        C:\\BBS\\DATA\\USER.LST",
        "    cannot open   No such file or directory"}},
      {"an unreadable USER.LST",
       [](MemoryFileSystem& files) { files.FaultsFor(kUserFile).read = true; },
       "USER_NAME\r\nSINGLE_LINE\r\n",
       {"Unable to read USER.LST!", "  C:\\BBS\\DATA\\USER.LST: Input/output error"},
       {"    cannot read   Input/output error"}},
      {"a list that is USER.LST",
       {},
       "OUTPUT_PATH c:\\bbs\\data\\user.lst\r\nUSER_NAME\r\n",
       // The list is named as written; the input, and the path tried, as found.
       {"Unable to create user.lst!", "  C:\\BBS\\DATA\\USER.LST: is USER.LST, an input"},
       {"  a run would     not create it: is USER.LST, an input (C:\\BBS\\DATA\\USER.LST)"}},
      {"a list that would be its own footer",
       {},
       "OUTPUT_PATH FOOT.TXT\r\nOUTPUT_FOOTER_PATH foot.txt\r\nUSER_NAME\r\n",
       {"Unable to create FOOT.TXT!", "  FOOT.TXT: would become FOOT.TXT, an input"},
       {"  a run would     not create it: would become FOOT.TXT, an input (FOOT.TXT)",
        "    missing: a run skips it without a message"}},
      {"an output that cannot be opened",
       [](MemoryFileSystem& files) {
         files.AddFile("LIST.TXT", "old");
         // The path itself is acceptable here, unlike in the two cases above, where the list would
         // fall on an input. The stop comes from opening the file.
         files.FaultsFor("LIST.TXT").open = true;
       },
       "OUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n",
       {"Unable to create LIST.TXT!", "  LIST.TXT: Permission denied"},
       {"  a run would     not create it: Permission denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Fills the check's files and the run's files in the same way. `setup` comes last because it
    // removes or replaces files that AddBbs has added.
    const auto prepare = [&](MemoryFileSystem& files) {
      AddBbs(files);
      if (!c.config.empty()) files.AddFile("SELVAN.CFG", c.config);
      if (c.setup) c.setup(files);
    };
    MemoryFileSystem checked;
    prepare(checked);
    std::string report;
    EXPECT_EQ(RunCheck({}, kToday, checked, checked, report), 1);
    // The verdict quotes the messages; the reason lines follow it as a run shows them.
    std::string verdict = "check failed: a run would stop with";
    std::string reasons;
    // Several stops are joined into one verdict by " and then ", while their reasons are gathered
    // one to a line in the same order.
    for (std::size_t i = 0; i < c.stop.size(); i += 2) {
      verdict += (i == 0 ? " \"" : " and then \"") + c.stop[i] + "\"";
      reasons += c.stop[i + 1] + "\n";
    }
    // Two entries in `stop` make one reason, so the last 2 lines are compared; four would make 3.
    // The comparison is exact, so nothing may follow the reasons.
    EXPECT_EQ(LastLines(report, c.stop.size() / 2 + 1), verdict + "\n" + reasons) << report;
    for (const std::string& line : c.report) {
      // The line ends on both sides make the match cover a whole line, so a longer line that
      // merely contains the text does not pass.
      EXPECT_NE(report.find("\n" + line + "\n"), std::string::npos) << line << "\n" << report;
    }

    MemoryFileSystem run;
    prepare(run);
    RecordingConsole console;
    EXPECT_EQ(RunProgram({}, kToday, run, console), 1);
    // The complete list is compared, so a further message from the run fails the case just as a
    // missing one does.
    EXPECT_EQ(RunMessages(console), c.stop) << console.transcript;
  }
}

// OUTPUT_PATH without a value sends the list to standard output, and the verdict names that in
// place of a file. The check must still keep the list itself to itself, which the last expectation
// proves.
TEST(CheckTest, AListOnStandardOutput) {
  MemoryFileSystem files;
  AddBbs(files);
  files.AddFile("SELVAN.CFG", "OUTPUT_PATH\r\nUSER_NAME\r\n");
  std::string report;
  EXPECT_EQ(RunCheck({}, kToday, files, files, report), 0);
  EXPECT_NE(report.find("\n  OUTPUT_PATH     (empty: standard output)\n"
                        "  a run would     write the list to standard output\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(LastLine(report), "check passed: a run would list 5 users in standard output");
  EXPECT_EQ(files.standard_output, "");
}

// A header or footer that is not there is skipped by a run without a word, and the check warns
// of it; one that is there but cannot be opened stops a run as one that cannot be read, and the
// check says so, with the reason, where a run would meet it: the header before the users are
// counted, the footer after.
TEST(CheckTest, AHeaderOrFooterThatCannotBeOpenedStopsARun) {
  for (const char* keyword : {"OUTPUT_HEADER_PATH", "OUTPUT_FOOTER_PATH"}) {
    for (const bool there : {true, false}) {
      SCOPED_TRACE(std::string(keyword) + (there ? " there" : " missing"));
      const auto prepare = [&](MemoryFileSystem& files) {
        AddBbs(files);
        // A file that is there but refuses to open stops the run, while one that was not added is
        // only left out. The fault makes the difference between the two.
        if (there) {
          files.AddFile("HEAD.TXT", "TOP\r\n");
          files.FaultsFor("HEAD.TXT").open = true;
        }
        files.AddFile("SELVAN.CFG", "OUTPUT_PATH LIST.TXT\r\n" + std::string(keyword) +
                                        " HEAD.TXT\r\nUSER_NAME\r\n");
      };
      MemoryFileSystem checked;
      prepare(checked);
      std::string report;
      EXPECT_EQ(RunCheck({}, kToday, checked, checked, report), there ? 1 : 0);
      // "OUTPUT_" has seven characters, so index 7 is the H of HEADER or the F of FOOTER. Both
      // labels have six letters, so the column of spaces behind them is the same.
      const std::string label = keyword[7] == 'H' ? "header" : "footer";
      EXPECT_NE(report.find("\n  " + label + "          HEAD.TXT\n    path          HEAD.TXT\n" +
                            (there ? "    cannot be opened (Permission denied): a run stops with "
                                     "\"Unable to read HEAD.TXT!\"\n"
                                   : "    missing: a run skips it without a message\n")),
                std::string::npos)
          << report;
      // A stop ends the report with the verdict and its reason line, two lines in all. A pass ends
      // with the verdict alone, which counts the missing file as a warning.
      EXPECT_EQ(LastLines(report, there ? 2 : 1),
                there ? "check failed: a run would stop with \"Unable to read HEAD.TXT!\"\n"
                        "  HEAD.TXT: Permission denied\n"
                      : "check passed with 1 warning: a run would list 5 users in LIST.TXT\n");
      // Expected in all four combinations: the check goes on to count the users even after finding
      // a header that would stop the run.
      EXPECT_NE(report.find("\n    selected      5 (the users a run would list)\n"),
                std::string::npos);

      MemoryFileSystem run;
      prepare(run);
      RecordingConsole console;
      EXPECT_EQ(RunProgram({}, kToday, run, console), there ? 1 : 0);
      if (there) {
        EXPECT_EQ(RunMessages(console),
                  (std::vector<std::string>{"Unable to read HEAD.TXT!",
                                            "  HEAD.TXT: Permission denied"}));
        // The stop has to come before the list is created, so that a failed run leaves no partial
        // list behind.
        EXPECT_FALSE(run.HasFile("LIST.TXT"));
      }
    }
  }
}

// HEAD.TXT exists and can be opened here, so the note in the report comes from the JSON format and
// not from a fault of the file. The verdict carries no warning either, as leaving the header out
// is normal for this layout.
TEST(CheckTest, AJsonLinesListOpensNoHeaderOrFooter) {
  MemoryFileSystem files;
  AddBbs(files);
  files.AddFile("HEAD.TXT", "TOP\r\n");
  files.AddFile("SELVAN.CFG",
                "OUTPUT_PATH LIST.JSN\r\nOUTPUT_FORMAT JSON\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\n"
                "USER_NAME\r\n");
  std::string report;
  EXPECT_EQ(RunCheck({}, kToday, files, files, report), 0);
  EXPECT_NE(report.find("\n  header          HEAD.TXT\n"
                        "    not copied into a JSON Lines list: a run does not open it\n"
                        "  footer          (none)\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(LastLine(report), "check passed: a run would list 5 users in LIST.JSN");
}

// The Output section says how the list's texts are written for its layout: the encoding, the
// form of the dates and the formula guard, and notes code page 437 chosen for a CSV list.
TEST(CheckTest, TellsTheEncodingDatesAndFormulaGuardOfTheLayout) {
  const struct {
    const char* settings;
    std::vector<std::string> lines;  // the layout, encoding, dates and formulas lines, and notes
  } cases[] = {
      {"",
       {"  layout          TEXT: one block per user",
        "  encoding        code page 437 (the default of the text layouts)",
        "  dates           MM/DD/YY (the text layouts keep their dates)",
        "  formulas        not guarded: only the cells of a CSV list are"}},
      {"OUTPUT_FORMAT CSV\r\nOUTPUT_ENCODING UTF8\r\n",
       {"  layout          CSV: a row of column names, then one row per user",
        "  encoding        UTF-8 (OUTPUT_ENCODING, line 3)",
        "  dates           YYYY-MM-DD, empty for no date (OUTPUT_DATES ISO, the default)",
        "  formulas        guarded: a cell that begins with = + - @, a tab or CR, and is no "
        "number, is quoted behind an apostrophe (CSV_FORMULAS GUARD, the default)"}},
      {"OUTPUT_FORMAT CSV\r\n",
       {"  layout          CSV: a row of column names, then one row per user",
        "  encoding        UTF-8 (the default of a CSV list)",
        "  dates           YYYY-MM-DD, empty for no date (OUTPUT_DATES ISO, the default)",
        "  formulas        guarded: a cell that begins with = + - @, a tab or CR, and is no "
        "number, is quoted behind an apostrophe (CSV_FORMULAS GUARD, the default)"}},
      {"OUTPUT_FORMAT CSV\r\nOUTPUT_DATES DOS\r\nCSV_FORMULAS ALLOW\r\n",
       {"  layout          CSV: a row of column names, then one row per user",
        "  encoding        UTF-8 (the default of a CSV list)",
        "  dates           MM/DD/YY (OUTPUT_DATES DOS, line 3)",
        "  formulas        allowed: cells are written as they are, and a spreadsheet runs those "
        "that begin with = + - @ (CSV_FORMULAS ALLOW, line 4)"}},
      {"OUTPUT_FORMAT JSON\r\nOUTPUT_DATES DOS\r\n",
       {"  layout          JSON Lines: one object per user and line",
        "  encoding        UTF-8 (a JSON Lines list always is)",
        "  dates           MM/DD/YY (OUTPUT_DATES DOS, line 3)",
        "  formulas        not guarded: only the cells of a CSV list are"}},
      {"OUTPUT_FORMAT CSV\r\nOUTPUT_ENCODING CP437\r\n",
       {"  layout          CSV: a row of column names, then one row per user",
        "  encoding        code page 437 (OUTPUT_ENCODING, line 3)",
        "  dates           YYYY-MM-DD, empty for no date (OUTPUT_DATES ISO, the default)",
        "  formulas        guarded: a cell that begins with = + - @, a tab or CR, and is no "
        "number, is quoted behind an apostrophe (CSV_FORMULAS GUARD, the default)",
        "  note            the CSV list is in code page 437, as OUTPUT_ENCODING CP437 asks: "
        "today's spreadsheets and csvkit read it right only when told so"}},
      {"OUTPUT_FORMAT JSON\r\nOUTPUT_ENCODING CP437\r\nSINGLE_LINE\r\n",
       {"  layout          JSON Lines: one object per user and line",
        "  encoding        UTF-8 (a JSON Lines list always is)",
        "  dates           YYYY-MM-DD, empty for no date (OUTPUT_DATES ISO, the default)",
        "  formulas        not guarded: only the cells of a CSV list are"}},
      {"SINGLE_LINE 2\r\nOUTPUT_ENCODING UTF8\r\n",
       {"  layout          TEXT: one aligned line per user",
        "  encoding        UTF-8 (OUTPUT_ENCODING, line 3)",
        "  dates           MM/DD/YY (the text layouts keep their dates)",
        "  formulas        not guarded: only the cells of a CSV list are"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    MemoryFileSystem files;
    AddBbs(files);
    files.AddFile("SELVAN.CFG",
                  std::string("OUTPUT_PATH LIST.TXT\r\n") + c.settings + "USER_NAME\r\n");
    std::string report;
    EXPECT_EQ(RunCheck({}, kToday, files, files, report), 0);
    const std::size_t from = report.find("  a run would ");
    const std::size_t to = report.find("\n\nDrives\n");
    // Both positions must be found before they are used: substr throws when its start is npos,
    // which would hide the real reason for the failure.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string expected;
    for (const std::string& line : c.lines) expected += "\n" + line;
    // Skips the rest of the "a run would" line and stops on its line end. The piece up to the
    // blank line before Drives thus has the form of `expected`: a line end before each line and
    // none after the last. Being exact, it also catches a code page 437 note where none belongs.
    const std::size_t after = report.find('\n', from);
    EXPECT_EQ(report.substr(after, to - after), expected);
  }
}

// The lines a run does not read as written are warnings, listed above the verdict; with
// --strict the first of them stops a run once the configuration is read, before anything is made
// and before the run's other stops, and the check fails with the message of that run. Under the
// message, as under every stop, the configuration's path and what is wrong: the warning.
TEST(CheckTest, WarningsAndWhatAStrictRunMakesOfThem) {
  const struct {
    const char* what;
    std::string config;  // behind "OUTPUT_PATH LIST.TXT"
    // In the order of the lines, without the indent that the report adds. The first one also
    // supplies the reason line of a strict stop.
    std::vector<std::string> warnings;
    std::string strict_stop;  // the message of a strict run; none: it succeeds
    // The counts show what is left of a faulty line. SERCH_SL is ignored, so all 5 users stay;
    // "SEARCH_SL => 30" keeps the operator =, so only user 3, at level 30, is listed.
    std::string lenient_verdict;
    std::string lenient_reason;  // the line under a check that fails without --strict
  } cases[] = {
      {"a slip in a keyword",
       "SERCH_SL >= 30\r\nUSER_NAME\r\n",
       {"line 2: ignored: no keyword begins the line; did you mean SEARCH_SL?"},
       "Line 2 of SELVAN.CFG is not read as written: ignored: no keyword begins the line; did "
       "you mean SEARCH_SL?",
       "check passed with 1 warning: a run would list 5 users in LIST.TXT",
       ""},
      {"two faulty lines: the first stops a strict run",
       "USER_NAME\r\nSECURITY_LEVEL >= 50\r\nSEARCH_SL => 30\r\n",
       {"line 3: the rest of the line, \">= 50\", is not read: an output field takes no value",
        "line 4: \"=>\" is not an operator of SEARCH_SL: the default operator = stays"},
       "Line 3 of SELVAN.CFG is not read as written: the rest of the line, \">= 50\", is not "
       "read: an output field takes no value",
       "check passed with 2 warnings: a run would list 1 user in LIST.TXT",
       ""},
      {"a header that does not exist",
       "OUTPUT_HEADER_PATH HEAD.TXT\r\nUSER_NAME\r\n",
       {"line 2: HEAD.TXT does not exist: a run leaves the header out without a word"},
       "Line 2 of SELVAN.CFG is not read as written: HEAD.TXT does not exist: a run leaves the "
       "header out without a word",
       "check passed with 1 warning: a run would list 5 users in LIST.TXT",
       ""},
      {"a JSON Lines list opens no header",
       "OUTPUT_FORMAT JSON\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\nUSER_NAME\r\n",
       {},
       "",
       "check passed: a run would list 5 users in LIST.TXT",
       ""},
      {"a strict stop comes before the missing output fields",
       "USER_NAMME\r\n",
       {"line 2: ignored: no keyword begins the line; did you mean USER_NAME?"},
       "Line 2 of SELVAN.CFG is not read as written: ignored: no keyword begins the line; did "
       "you mean USER_NAME?",
       "check failed: a run would stop with \"No Output Options listed in SELVAN.CFG!\"",
       "  SELVAN.CFG: no line of it names an output field"},
      {"and before SELVAN.FON",
       "SEARCH_LOCAL_PHONE PHONE\r\nUSER_NAME\r\nSEARCH_LOCAL_PHONE PHONE\r\n",
       {"line 4: line 2 sets SEARCH_LOCAL_PHONE too, and this line replaces it: keep one of the "
        "two"},
       "Line 4 of SELVAN.CFG is not read as written: line 2 sets SEARCH_LOCAL_PHONE too, and "
       "this line replaces it: keep one of the two",
       "check failed: a run would stop with \"Unable to access SELVAN.FON!\"",
       "  SELVAN.FON: No such file or directory"},
      {"a configuration read as written",
       "SEARCH_SL >= 30\r\nSORT_BY USER_NAME\r\nUSER_NAME\r\n% USER_NAMME\r\n",
       {},
       "",
       "check passed: a run would list 3 users in LIST.TXT",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string config = "OUTPUT_PATH LIST.TXT\r\n" + c.config;
    const auto prepare = [&](MemoryFileSystem& files) {
      AddBbs(files);
      // Lets the case with SEARCH_LOCAL_PHONE stop without --strict as well, which shows that a
      // strict stop comes before that one. The other cases do not search by phone and so do not
      // miss the file.
      files.RemoveFile("SELVAN.FON");
      files.AddFile("SELVAN.CFG", config);
    };
    MemoryFileSystem checked;
    prepare(checked);
    std::string report;
    const bool stops = c.lenient_verdict.starts_with("check failed");
    EXPECT_EQ(RunCheck({}, kToday, checked, checked, report), stops ? 1 : 0);
    EXPECT_EQ(LastLines(report, stops ? 2 : 1),
              c.lenient_verdict + "\n" + (stops ? c.lenient_reason + "\n" : ""));
    std::string listed;
    for (const std::string& warning : c.warnings) listed += "  " + warning + "\n";
    if (c.warnings.empty()) {
      EXPECT_EQ(report.find("\nWarnings\n"), std::string::npos) << report;
    } else {
      // The list is enclosed by its heading and the blank line before the verdict, so an
      // additional, missing or reordered warning fails the match.
      EXPECT_NE(report.find("\nWarnings\n" + listed + "\ncheck "), std::string::npos) << report;
    }

    // Strict, the check fails where a strict run stops, and says the same.
    // The reason line of a strict stop: the first warning without its line number.
    const std::string first = c.warnings.empty() ? "line 0: " : c.warnings.front();
    const std::string strict_reason = "  SELVAN.CFG: " + first.substr(first.find(": ") + 2);
    const std::string strict_verdict =
        c.strict_stop.empty() ? c.lenient_verdict + "\n" + (stops ? c.lenient_reason + "\n" : "")
                              : "check failed: a run would stop with \"" + c.strict_stop + "\"\n" +
                                    strict_reason + "\n";
    // && binds more tightly than ?:, so 0 is expected only when there is neither a strict stop nor
    // an ordinary one. The line count below follows the same condition.
    EXPECT_EQ(RunCheck({}, kToday, checked, checked, report, true),
              c.strict_stop.empty() && !stops ? 0 : 1);
    EXPECT_EQ(LastLines(report, c.strict_stop.empty() && !stops ? 1 : 2), strict_verdict);
    EXPECT_FALSE(checked.HasFile("LIST.TXT"));

    MemoryFileSystem run;
    prepare(run);
    RecordingConsole console;
    RunOptions strict;
    strict.strict = true;
    const int status = RunProgram({}, kToday, run, console, strict);
    if (c.strict_stop.empty()) continue;
    EXPECT_EQ(status, 1);
    // The whole transcript is compared. "Done!" in front of the bells shows that the configuration
    // was read to its end first, and the absence of other text shows that no later step had begun.
    EXPECT_EQ(console.transcript,
              "Reading SELVAN.CFG ... Done!\n\a\a\a" + c.strict_stop + "\n" + strict_reason + "\n");
    EXPECT_FALSE(run.HasFile("LIST.TXT")) << "a strict run made its list";
  }
}

// The argument is in lower case, and the report shows the name in upper case next to the spelling
// given. No SELVAN.CFG is added, so the status 0 also proves that the named file was the one read.
TEST(CheckTest, NamesTheConfigurationAsARunDoes) {
  MemoryFileSystem files;
  AddBbs(files);
  files.AddFile("C:\\CFG\\MY.CFG", "USER_NAME\r\n");
  std::string report;
  EXPECT_EQ(RunCheck({"c:\\cfg\\my.cfg"}, kToday, files, files, report), 0);
  EXPECT_NE(report.find("  name            C:\\CFG\\MY.CFG\n"
                        "  given as        c:\\cfg\\my.cfg\n"),
            std::string::npos)
      << report;
  // The heading uses only the last part of the path, unlike the name line above it.
  EXPECT_NE(report.find("\nLines of MY.CFG\n"), std::string::npos);
}

}  // namespace
}  // namespace selvan
