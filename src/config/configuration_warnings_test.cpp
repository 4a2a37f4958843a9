/*
 * Checks the exact wording and line numbers of the warnings by running small configurations
 * through the real line reader. WarningsOf feeds the lines to ReadConfigurationLine, which fills a
 * trace, and LineWarnings turns that trace into the list compared here. The first test is a table
 * of configurations with their complete expected lists. The second adds faults by hand with
 * AddFault to a list made the same way, and checks both order and joining.
 */
#include "config/configuration_warnings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "config/configuration.h"

namespace selvan {

// GoogleTest finds this by argument-dependent lookup, so it stands in the namespace of
// ConfigurationWarning and not in the unnamed one below, whose names that lookup would miss.
// Without it a failed comparison would print the raw bytes of a warning.
void PrintTo(const ConfigurationWarning& warning, std::ostream* out) {
  *out << "line " << warning.line << ": " << warning.text;
}

namespace {

using Lines = std::vector<std::string>;

std::vector<ConfigurationWarning> WarningsOf(const Lines& lines) {
  Settings settings;
  ConfigurationTrace trace;
  for (const std::string& line : lines) ReadConfigurationLine(line, settings, trace);
  return LineWarnings(trace);
}

TEST(LineWarningsTest, EachLineNotReadAsWrittenGivesOneWarningNamingAllItsFaults) {
  const struct {
    Lines lines;
    // The complete list in line order, so a warning too many fails a case just as a missing one
    // does.
    std::vector<ConfigurationWarning> warnings;
  } cases[] = {
      // A slip in a keyword: the line is ignored, and a run lists everybody.
      {{"SERCH_SL >= 100"}, {{1, "ignored: no keyword begins the line; did you mean SEARCH_SL?"}}},
      {{"OUTPUT-ENCODING UTF8"},
       {{1, "ignored: no keyword begins the line; did you mean OUTPUT_ENCODING?"}}},
      {{"OUTPUT_FOOTER FOOT.TXT"},
       {{1, "ignored: no keyword begins the line; did you mean OUTPUT_FOOTER_PATH?"}}},
      // A keyword read from the beginning of a longer word.
      {{"SEARCH_SLL >= 50"},
       {{1,
         "\"SEARCH_SLL\" is read as SEARCH_SL, the keyword it begins with; \"L\" is neither an "
         "operator nor a digit: skipped"}}},
      {{"PHONE2"},
       {{1,
         "\"PHONE2\" is read as PHONE, the keyword it begins with (did you mean PHONE_2?); the "
         "rest of the line, \"2\", is not read: an output field takes no value"}}},
      // A value not read whole.
      {{"SECURITY_LEVEL >= 50"},
       {{1, "the rest of the line, \">= 50\", is not read: an output field takes no value"}}},
      {{"SHOW_PASSWORDS YES"},
       {{1, "the rest of the line, \"YES\", is not read: SHOW_PASSWORDS takes no value"}}},
      {{"SEARCH_USER_NUMBER 12 13"}, {{1, "\"13\" behind the number is not read"}}},
      {{"SEARCH_AR 123"},
       {{1,
         "\"123\" is neither an operator nor a letter A to Z: skipped; no letters: the criterion "
         "is off"}}},
      {{"STATUS_PATH = C:\\BBS"},
       {{1, "the \"=\" is part of the path: no sign goes between a keyword and its value"}}},
      // A value outside its keyword's table or range.
      {{"OUTPUT_FORMAT CVS"},
       {{1,
         "ignored: OUTPUT_FORMAT takes TEXT, CSV, JSON or LABELS, not \"CVS\"; it stays TEXT (the "
         "default)"}}},
      {{"SEARCH_SL >= 300"}, {{1, "300 is above 255: taken as 255"}}},
      {{"SEARCH_SL => 50"},
       {{1, "\"=>\" is not an operator of SEARCH_SL: the default operator = stays"}}},
      {{"SINGLE_LINE YES"}, {{1, "\"YES\" is not a number: it turns the layout on"}}},
      {{"SORT_BY USER_NAMES"},
       {{1,
         "ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
         "DESCENDING or "
         "nothing, not \"USER_NAMES\"; did you mean USER_NAME?"}}},
      {{"SORT_BY PASSWORD"},
       {{1, "PASSWORD orders the list only when a SHOW_PASSWORDS line stands in the file"}}},
      {{"SEARCH_BIRTHDAY_DAYS <= 400"},
       {{1,
         "400 is above 365, the most days there are to a next birthday: the criterion takes "
         "every user or none"}}},
      {{"SEARCH_REMOTE_PHONE", "SEARCH_LOCAL_PHONE"},
       {{2,
         "ignored: SEARCH_REMOTE_PHONE is set to PHONE (the PHONE field) by line 1, and only the "
         "first phone criterion given takes effect"}}},
      // A line that replaces an earlier one.
      {{"SEARCH_SL >= 50", "% the level again", "SEARCH_SL 60"},
       {{3, "line 1 sets SEARCH_SL too, and this line replaces it: keep one of the two"}}},
      {{"USER_NAME", "PHONE", "USER_NAME"},
       {{3,
         "line 1 lists USER_NAME too, and this line takes its place: position 1 now holds "
         "nothing"}}},
      // Several lines, one warning each, every fault of a line in its one warning.
      {{"SERCH_SL 5", "USER_NAME", "USER_NAMES"},
       {{1, "ignored: no keyword begins the line; did you mean SEARCH_SL?"},
        {3,
         "\"USER_NAMES\" is read as USER_NAME, the keyword it begins with; the rest of the line, "
         "\"S\", is not read: an output field takes no value; line 2 lists USER_NAME too, and "
         "this line takes its place: position 1 now holds nothing"}}},
      // Lines read as written, and prose or comments of another style far from every keyword.
      {{"% the newsletter", "", "STATUS_PATH C:\\BBS", "SEARCH_SL >= 50", "SEARCH_DSL",
        "SEARCH_LOCAL_PHONE", "SEARCH_BIRTHDAY_DAYS <= 365", "SINGLE_LINE", "SINGLE_LINE",
        "SORT_BY USER_NAME DESCENDING", "SORT_BY USER_NAME", "USER_NAME", "PHONE_2",
        "This is the list of the newsletter", "-- members only --", "# OUTPUT_PATH OLD.TXT",
        "; USER_NAME", "REM old"},
       {{9, "line 8 sets SINGLE_LINE too, and this line replaces it: keep one of the two"}}},
  };
  for (const auto& c : cases) {
    // A failure is labelled with the last line of its case, so every case needs at least one line:
    // back() on an empty vector is undefined.
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(WarningsOf(c.lines), c.warnings);
  }
}

TEST(LineWarningsTest, FaultsFoundElsewhereJoinTheWarningOfTheirLine) {
  std::vector<ConfigurationWarning> warnings =
      WarningsOf({"USER_NAME", "SERCH_SL 5", "X", "PHONE2"});
  // The faults are added in descending line order, so the list stays sorted only if AddFault finds
  // the place itself and does not append at the end.
  AddFault(warnings, 3, "third");
  AddFault(warnings, 2, "second");
  AddFault(warnings, 1, "first");
  // An assertion that ends the test, since the checks below index the list up to element 3.
  ASSERT_EQ(warnings.size(), 4u);
  EXPECT_EQ(warnings[0], (ConfigurationWarning{1, "first"}));
  EXPECT_EQ(warnings[1].text,
            "ignored: no keyword begins the line; did you mean SEARCH_SL?; second");
  EXPECT_EQ(warnings[2], (ConfigurationWarning{3, "third"}));
  EXPECT_EQ(warnings[3].line, 4u);
}

}  // namespace
}  // namespace selvan
