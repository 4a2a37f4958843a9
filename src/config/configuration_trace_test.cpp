/*
 * Checks the configuration reader's record and the sentences made from it, by reading small sets
 * of lines and looking mostly at what became of the last one. The table kCases pairs such sets
 * with the exact explanation expected; its lines are used a second time, joined into one long
 * file, to show that a reader that records ends with the same settings as one that does not.
 * Further tests look at the kinds of notes, the reasons for ignoring label values, the matching of
 * each keyword and the settings shown with their lines. The edit distance is tested by itself,
 * with and without a bound.
 */
#include "config/configuration_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/blanks.h"
#include "config/configuration.h"
#include "config/output_fields.h"
#include "support/text.h"

namespace selvan {
namespace {

using Lines = std::vector<std::string>;

// Reads `lines` as the lines of a configuration file, recording what was done with each.
ConfigurationTrace Trace(const Lines& lines, Settings& settings) {
  // `settings` is changed in place, line by line, so the caller can inspect the outcome next to
  // the record. Lines build on each other: what an earlier one set is what a later one replaces or
  // leaves standing.
  ConfigurationTrace trace;
  for (const std::string& line : lines) ReadConfigurationLine(line, settings, trace);
  return trace;
}

// Only the last line is explained; those before it merely prepare the settings it meets. `lines`
// must not be empty, since back() is taken of the record.
std::vector<std::string> ExplainLast(const Lines& lines) {
  Settings settings;
  const ConfigurationTrace trace = Trace(lines, settings);
  return ExplainLine(trace.lines.back());
}

// Everything a run takes from the settings, in the configuration's words.
std::vector<std::string> Understood(const Settings& settings) {
  // Flattens the settings into plain strings, so two readings can be compared with one equality
  // and a mismatch prints as readable text: first a "KEYWORD value" entry for each settings
  // keyword, then the position of each output slot, then the output count.
  std::vector<std::string> values;
  for (std::string_view keyword : SettingsKeywords()) {
    values.push_back(std::string(keyword) + " " + SettingValueText(keyword, settings.config));
  }
  // Slots count from 1, so element 0 of the order is left out.
  for (int slot = 1; slot <= kOutputSlots; ++slot) {
    values.push_back(std::to_string(settings.output_order[static_cast<std::size_t>(slot)]));
  }
  values.push_back(std::to_string(settings.output_count));
  return values;
}

// Long enough to show that a path is neither cut by the reader nor shortened in the explanation.
// It must stand above kCases, which uses it while being initialised: objects of one file are
// initialised in the order they are defined.
const std::string kLongPath(240, 'P');

// The comparison is exact: the number of sentences, their order and their wording all count.
struct Case {
  Lines lines;  // the last one is explained
  std::vector<std::string> explained;
};

const Case kCases[] = {
    // Comments and blank lines.
    {{""}, {"blank"}},
    {{"    "}, {"blank"}},
    {{"  % a note"}, {"comment"}},
    // Paths: upper-cased, taken whole; a "=" becomes part of the path.
    {{"status_path c:\\bbs\\data"}, {"sets STATUS_PATH to C:\\BBS\\DATA"}},
    {{"STATUS_PATH = C:\\BBS"},
     {"sets STATUS_PATH to = C:\\BBS",
      "the \"=\" is part of the path: no sign goes between a keyword and its value"}},
    {{"OUTPUT_PATH " + kLongPath}, {"sets OUTPUT_PATH to " + kLongPath}},
    {{"OUTPUT_PATH"}, {"sets OUTPUT_PATH to (empty: standard output)"}},
    // Numeric criteria: bounds, operators outside the table, skipped characters.
    {{"SEARCH_SL >= 300"}, {"sets SEARCH_SL to >= 255", "300 is above 255: taken as 255"}},
    {{"SEARCH_LAST_CALL_DAYS > 99999999999"},
     {"sets SEARCH_LAST_CALL_DAYS to > 2500", "99999999999 is above 2500: taken as 2500"}},
    {{"SEARCH_SL => 50"},
     {"sets SEARCH_SL to = 50",
      "\"=>\" is not an operator of SEARCH_SL: the default operator = stays"}},
    {{"SEARCH_SL >= 50", "SEARCH_SL => 10"},
     {"sets SEARCH_SL to >= 10, in place of line 1",
      "\"=>\" is not an operator of SEARCH_SL: the operator >= of line 1 stays"}},
    {{"SEARCH_SL >= 50", "SEARCH_SL 10"}, {"sets SEARCH_SL to = 10, in place of line 1"}},
    {{"SEARCH_SL -5"},
     {"sets SEARCH_SL to = 5", "\"-\" is neither an operator nor a digit: skipped"}},
    {{"SEARCH_SL >="}, {"sets SEARCH_SL to off", "no digits: the criterion is off"}},
    {{"SEARCH_DSL"}, {"sets SEARCH_DSL to off"}},
    {{"SEARCH_SLL >= 50"},
     {"sets SEARCH_SL to >= 50", "\"SEARCH_SLL\" is read as SEARCH_SL, the keyword it begins with",
      "\"L\" is neither an operator nor a digit: skipped"}},
    // The flag criterion.
    {{"search_ar >= ba"}, {"sets SEARCH_AR to >= AB"}},
    {{"SEARCH_AR > A"},
     {"sets SEARCH_AR to = A",
      "\">\" is not an operator of SEARCH_AR: the default operator = stays"}},
    {{"SEARCH_AR 123"},
     {"sets SEARCH_AR to off", "\"123\" is neither an operator nor a letter A to Z: skipped",
      "no letters: the criterion is off"}},
    // SINGLE_LINE and SEARCH_USER_NUMBER.
    {{"SINGLE_LINE"}, {"sets SINGLE_LINE to 1 (one line per user, columns 1 blank apart)"}},
    {{"SINGLE_LINE yes"},
     {"sets SINGLE_LINE to 1 (one line per user, columns 1 blank apart)",
      "\"YES\" is not a number: it turns the layout on"}},
    {{"SINGLE_LINE 300"},
     {"sets SINGLE_LINE to 255 (one line per user, columns 255 blanks apart)",
      "\"300\" is above 255: taken as 255"}},
    {{"SINGLE_LINE -3"},
     {"sets SINGLE_LINE to 0 (one block per user)", "\"-3\" is no gap of 0 or more: taken as 0"}},
    {{"SEARCH_USER_NUMBER 12"}, {"sets SEARCH_USER_NUMBER to 12 (only the user of record 12)"}},
    {{"SEARCH_USER_NUMBER ABC"},
     {"sets SEARCH_USER_NUMBER to -1 (every user)", "\"ABC\" is not a number: it is taken as -1"}},
    {{"SEARCH_USER_NUMBER 12 13"},
     {"sets SEARCH_USER_NUMBER to 12 (only the user of record 12)",
      "\"13\" behind the number is not read"}},
    {{"SINGLE_LINE 2X"},
     {"sets SINGLE_LINE to 2 (one line per user, columns 2 blanks apart)",
      "\"X\" behind the number is not read"}},
    // Phone criteria: an unknown field, and the first criterion of either kind wins.
    {{"SEARCH_LOCAL_PHONE"}, {"sets SEARCH_LOCAL_PHONE to PHONE (the PHONE field)"}},
    {{"SEARCH_LOCAL_PHONE PHONE 2"},
     {"ignored: SEARCH_LOCAL_PHONE takes PHONE, PHONE2 or EXTRAPHONE, not \"PHONE 2\"; it stays "
      "off (the default)"}},
    {{"SEARCH_REMOTE_PHONE PHONE2", "SEARCH_LOCAL_PHONE EXTRAPHONE"},
     {"ignored: SEARCH_REMOTE_PHONE is set to PHONE2 (the PHONE_2 field) by line 1, and only the "
      "first phone criterion given takes effect"}},
    {{"SEARCH_LOCAL_PHONE", "", "SEARCH_REMOTE_PHONES"},
     {"ignored: SEARCH_LOCAL_PHONE is set to PHONE (the PHONE field) by line 1, and only the first "
      "phone criterion given takes effect",
      "\"SEARCH_REMOTE_PHONES\" is read as SEARCH_REMOTE_PHONE, the keyword it begins with"}},
    {{"SEARCH_LOCAL_PHONE PHONE2", "SEARCH_LOCAL_PHONE"},
     {"sets SEARCH_LOCAL_PHONE to PHONE (the PHONE field), in place of line 1"}},
    // The later keywords.
    {{"OUTPUT_FORMAT CVS"},
     {"ignored: OUTPUT_FORMAT takes TEXT, CSV, JSON or LABELS, not \"CVS\"; it stays TEXT (the "
      "default)"}},
    {{"OUTPUT_ENCODING UTF8", "OUTPUT_ENCODING LATIN1"},
     {"ignored: OUTPUT_ENCODING takes CP437 or UTF8, not \"LATIN1\"; it stays UTF8 (line 1)"}},
    {{"OUTPUT_FORMAT"},
     {"ignored: OUTPUT_FORMAT takes TEXT, CSV, JSON or LABELS, and the line gives none; it stays "
      "TEXT (the default)"}},
    {{"output_format csv"}, {"sets OUTPUT_FORMAT to CSV"}},
    {{"OUTPUT_FORMAT JSON"}, {"sets OUTPUT_FORMAT to JSON (JSON Lines in UTF-8)"}},
    {{"OUTPUT_DATES DOS"}, {"sets OUTPUT_DATES to DOS (MM/DD/YY)"}},
    {{"OUTPUT_DATES US"},
     {"ignored: OUTPUT_DATES takes ISO or DOS, not \"US\"; it stays ISO (YYYY-MM-DD in CSV and "
      "JSON Lines) (the default)"}},
    {{"csv_formulas allow"}, {"sets CSV_FORMULAS to ALLOW (CSV cells as they are)"}},
    {{"CSV_FORMULAS"},
     {"ignored: CSV_FORMULAS takes GUARD or ALLOW, and the line gives none; it stays GUARD (a CSV "
      "cell that would start a formula is text) (the default)"}},
    {{"OUTPUT_FORMAT CSV", "OUTPUT_ENCODING UTF-8"},
     {"ignored: OUTPUT_ENCODING takes CP437 or UTF8, not \"UTF-8\"; it stays UTF8 (the default of "
      "a CSV list) (the default)"}},
    {{"OUTPUT_FORMAT LABELS"}, {"sets OUTPUT_FORMAT to LABELS (address labels as a PDF)"}},
    // The label settings: a bad value is ignored, and the explanation says what the keyword
    // takes; LABEL_SHEET and LABEL_CUSTOM give the same sheet, so either replaces the other.
    {{"label_sheet avery_l7160"}, {"sets LABEL_SHEET to AVERY_L7160"}},
    {{"LABEL_SHEET AVERY_5162"},
     {"ignored: LABEL_SHEET takes AVERY_5160, AVERY_5161, AVERY_5163, AVERY_L7160, AVERY_L7163, "
      "ZWECKFORM_3422, ENVELOPE_10, ENVELOPE_DL or ENVELOPE_C5, not \"AVERY_5162\"; it stays "
      "AVERY_5160 (the default)"}},
    {{"LABEL_CUSTOM 210 297 70 37 3 8 0 0 70 37", "LABEL_SHEET ENVELOPE_DL"},
     {"sets LABEL_SHEET to ENVELOPE_DL, in place of line 1"}},
    {{"LABEL_SHEET ENVELOPE_DL", "LABEL_CUSTOM 210 297 70 37.125 3 8 0 0 70 37.125"},
     {"sets LABEL_CUSTOM to 210 297 70 37.125 3 8 0 0 70 37.125, in place of line 1"}},
    {{"LABEL_CUSTOM 210 297 70 37 4 8 0 0 70 37"},
     {"ignored: \"210 297 70 37 4 8 0 0 70 37\" is out of range: LABEL_CUSTOM takes <page-w> "
      "<page-h> <label-w> <label-h> <cols> <rows> <left> <top> <pitch-x> <pitch-y>: millimetres "
      "with a decimal dot, columns and rows whole numbers up to 100, the labels on a page of at "
      "most 1000 mm each way and not overlapping; it stays (none) (the default)"}},
    {{"LABEL_SKIP 5", "LABEL_SKIP 1000"},
     {"ignored: \"1000\" is out of range: LABEL_SKIP takes a whole number from 0 to 999; it stays "
      "5 (labels of the first sheet used already) (line 1)"}},
    {{"LABEL_OFFSET 1,5 0"},
     {"ignored: LABEL_OFFSET takes <dx> <dy>: millimetres from -10 to 10 each, not \"1,5 0\"; it "
      "stays 0 0 (mm right, down) (the default)"}},
    {{"LABEL_OFFSET -.5 2"}, {"sets LABEL_OFFSET to -0.5 2 (mm right, down)"}},
    {{"LABEL_FONT dejavu serif"}, {"sets LABEL_FONT to DEJAVU SERIF"}},
    {{"LABEL_FONT"},
     {"ignored: LABEL_FONT takes a font family, and the line gives none; it stays Liberation Sans "
      "(the default)"}},
    {{"LABEL_FONT_SIZE 12 8.5"},
     {"sets LABEL_FONT_SIZE to 12 8.5 (points: the largest, the least)"}},
    {{"LABEL_FONT_SIZE 8 9"},
     {"ignored: \"8 9\" is out of range: LABEL_FONT_SIZE takes <max> <min>: points, with 4 <= min "
      "<= max <= 72; it stays 10 7 (points: the largest, the least) (the default)"}},
    {{"LABEL_PADDING 2.25"}, {"sets LABEL_PADDING to 2.25 mm"}},
    {{"LABEL_OUTLINES"}, {"sets LABEL_OUTLINES to on (each label's outline drawn)"}},
    {{"LABEL_HOUSEHOLDS YES"},
     {"sets LABEL_HOUSEHOLDS to on (one label per household)",
      "the rest of the line, \"YES\", is not read: LABEL_HOUSEHOLDS takes no value"}},
    {{"SEARCH_BIRTHDAY_DAYS <= 3000"},
     {"sets SEARCH_BIRTHDAY_DAYS to <= 2500", "3000 is above 2500: taken as 2500",
      "2500 is above 365, the most days there are to a next birthday: the criterion takes every "
      "user or none"}},
    {{"SEARCH_BIRTHDAY_DAYS > 366"},
     {"sets SEARCH_BIRTHDAY_DAYS to > 366",
      "366 is above 365, the most days there are to a next birthday: the criterion takes every "
      "user or none"}},
    {{"SEARCH_BIRTHDAY_DAYS <= 365"}, {"sets SEARCH_BIRTHDAY_DAYS to <= 365"}},
    // Sort keys add up, in file order; a line that is no key changes nothing.
    {{"sort_by user_city_state_zip", "SORT_BY USER_NAME DESCENDING"},
     {"adds a sort key: the list is ordered by USER_CITY_STATE_ZIP ascending, then USER_NAME "
      "descending"}},
    {{"SORT_BY NEXT_BIRTHDAY", "sort_by user_zip descending"},
     {"adds a sort key: the list is ordered by NEXT_BIRTHDAY ascending, then USER_ZIP descending"}},
    {{"SORT_BY NEXT_BIRTHDAYS"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, not \"NEXT_BIRTHDAYS\"; did you mean NEXT_BIRTHDAY?"}},
    {{"SORT_BY USER_NAMES"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, "
      "not \"USER_NAMES\"; did you mean USER_NAME?"}},
    {{"SORT_BY USER_NAME UPWARDS"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, "
      "not \"USER_NAME UPWARDS\""}},
    {{"SORT_BY USER_NAME DESCENDIGN"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, "
      "not \"USER_NAME DESCENDIGN\"; did you mean DESCENDING?"}},
    {{"SORT_BY"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, "
      "and the line gives none"}},
    {{"SORT_BY PASSWORD"},
     {"adds a sort key: the list is ordered by none (the order of the user file)",
      "PASSWORD orders the list only when a SHOW_PASSWORDS line stands in the file"}},
    {{"SORT_BY VOTES", "SORT_BY GENDER", "SORT_BY COLORS", "SORT_BY PHONE", "SORT_BY USER_AGE"},
     {"adds a sort key: the list is ordered by VOTES ascending, then GENDER ascending, then COLORS "
      "ascending, then PHONE ascending",
      "only the first four keys order the list: this one changes nothing"}},
    {{"SHOW_PASSWORDS NO"},
     {"sets SHOW_PASSWORDS to on",
      "the rest of the line, \"NO\", is not read: SHOW_PASSWORDS takes no value"}},
    // Output keywords: positions, prefixes, a keyword listed again.
    {{"user_name"}, {"output field USER_NAME at position 1"}},
    {{"USER_NAMES"},
     {"output field USER_NAME at position 1",
      "\"USER_NAMES\" is read as USER_NAME, the keyword it begins with",
      "the rest of the line, \"S\", is not read: an output field takes no value"}},
    {{"PHONE_2"}, {"output field PHONE_2 at position 1"}},
    {{"PHONE2"},
     {"output field PHONE at position 1",
      "\"PHONE2\" is read as PHONE, the keyword it begins with (did you mean PHONE_2?)",
      "the rest of the line, \"2\", is not read: an output field takes no value"}},
    {{"SECURITY_LEVEL >= 50"},
     {"output field SECURITY_LEVEL at position 1",
      "the rest of the line, \">= 50\", is not read: an output field takes no value"}},
    {{"USER_NAME", "PHONE", "% the name again", "USER_NAME"},
     {"output field USER_NAME at position 3; replaces line 1: position 1 now holds nothing"}},
    // Lines that begin with no keyword, and the keywords nearest their first word.
    {{"SEACH_SL >= 50"}, {"ignored: no keyword begins the line; did you mean SEARCH_SL?"}},
    {{"SEARCH_S >= 50"}, {"ignored: no keyword begins the line; did you mean SEARCH_SL?"}},
    {{"FORWARDED_MAIL"}, {"ignored: no keyword begins the line; did you mean FOWARDED_MAIL?"}},
    {{"OUTPUT_FOOTER C:\\FOOT.TXT"},
     {"ignored: no keyword begins the line; did you mean OUTPUT_FOOTER_PATH?"}},
    {{"EXTRA_NUMBER_5"},
     {"ignored: no keyword begins the line; did you mean EXTRA_NUMBER_1, EXTRA_NUMBER_2 or "
      "EXTRA_NUMBER_3?"}},
    // A hyphen for an underscore, in any case: that keyword is the one offered.
    {{"OUTPUT-ENCODING UTF8"},
     {"ignored: no keyword begins the line; did you mean OUTPUT_ENCODING?"}},
    {{"search-last-call-days < 30"},
     {"ignored: no keyword begins the line; did you mean SEARCH_LAST_CALL_DAYS?"}},
    {{"Output-Footer x.txt"},
     {"ignored: no keyword begins the line; did you mean OUTPUT_FOOTER_PATH?"}},
    {{"SORT_BY user-city-state-zip"},
     {"ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING or "
      "DESCENDING or nothing, not \"USER-CITY-STATE-ZIP\"; did you mean USER_CITY_STATE_ZIP?"}},
    // Prose and comments of other styles are far from every keyword.
    {{"SL >= 50"}, {"ignored: no keyword begins the line"}},
    {{"XYZZY"}, {"ignored: no keyword begins the line"}},
    {{"This list is for the newsletter"}, {"ignored: no keyword begins the line"}},
    {{"-- members only --"}, {"ignored: no keyword begins the line"}},
    {{"# STATUS_PATH C:\\OLD"}, {"ignored: no keyword begins the line"}},
    {{"; USER_NAME"}, {"ignored: no keyword begins the line"}},
    {{"\tUSER_NAME\t"}, {"output field USER_NAME at position 1"}},
};

TEST(ConfigurationTraceTest, EveryLineIsExplainedByWhatTheReaderDidWithIt) {
  for (const Case& c : kCases) {
    // Names the explained line in a failure message; the expectation below is the same source line
    // for all cases and would not tell them apart.
    SCOPED_TRACE(c.lines.back());
    EXPECT_EQ(ExplainLast(c.lines), c.explained);
  }
}

// Each note says what kind of liberty the reader took with the value, for a stricter reading to
// tell from; the texts are those of the explanations above.
TEST(ConfigurationTraceTest, NotesSayWhatKindOfLibertyWasTaken) {
  using enum NoteKind;
  // The kinds are listed in the order the reader records them: "999,9" first leaves the rest
  // unread, then bounds 999. One value may earn two notes: 3000 birthday days are held to 2500,
  // which is still past the 365 a user can have, while 400 is within the bounds and only beyond
  // reach. An empty list means that no note is expected, even where the line was ignored.
  const struct {
    Lines lines;
    std::vector<NoteKind> kinds;
  } cases[] = {
      {{"OUTPUT_PATH " + kLongPath}, {}},
      {{"STATUS_PATH = C:\\BBS"}, {kSignInValue}},
      {{"SEARCH_SL -5"}, {kSkipped}},
      {{"SEARCH_SL >= 50", "SEARCH_SL => 1x0"}, {kUnknownOperator, kSkipped}},
      {{"SEARCH_BIRTHDAY_DAYS 3000"}, {kBounded, kBeyondReach}},
      {{"SEARCH_BIRTHDAY_DAYS 400"}, {kBeyondReach}},
      {{"SEARCH_LAST_CALL_DAYS 400"}, {}},
      {{"SEARCH_AR 123"}, {kSkipped, kNothingTaken}},
      {{"SEARCH_AGE >"}, {kNothingTaken}},
      {{"SINGLE_LINE ON"}, {kNotANumber}},
      {{"SINGLE_LINE 999"}, {kBounded}},
      {{"SINGLE_LINE 999,9"}, {kRestNotRead, kBounded}},
      {{"SEARCH_USER_NUMBER 4B"}, {kRestNotRead}},
      {{"SEARCH_USER_NUMBER NONE"}, {kNotANumber}},
      {{"SEARCH_USER_NUMBER -1"}, {}},
      {{"SHOW_PASSWORDS PLEASE"}, {kRestNotRead}},
      {{"PHONE2"}, {kRestNotRead}},
      {{"SORT_BY PASSWORD"}, {kNoEffect}},
      {{"SEARCH_SL >= 50"}, {}},
      {{"OUTPUT_FORMAT CVS"}, {}},  // ignored: an unknown value is no note but the line's kind
  };
  for (const auto& c : cases) {
    // Fresh settings for each case, so that no operator or value left by the case before can alter
    // the notes.
    Settings settings;
    const ConfigurationTrace trace = Trace(c.lines, settings);
    std::vector<NoteKind> kinds;
    for (const LineNote& note : trace.lines.back().notes) kinds.push_back(note.kind);
    // Comparing the whole list also catches a note too many, which a search for the expected kinds
    // would let pass.
    EXPECT_EQ(kinds, c.kinds) << c.lines.back();
  }
}

// A bad label value is ignored, and the line tells why in a form a stricter reading can tell
// from: none of the values the keyword takes, not of its form, or beyond its range.
TEST(ConfigurationTraceTest, ABadLabelValueIsIgnoredForAReasonOfItsKind) {
  using enum IgnoredBecause;
  // The line between the two number reasons is drawn by form: LABEL_SKIP takes whole numbers from
  // 0 to 999, so 1000 is well formed but out of range, while -1 is not of the form at all. A
  // missing value, as in the last case, also counts as not of the form.
  const struct {
    std::string line;
    IgnoredBecause why;
  } cases[] = {
      {"LABEL_SHEET LETTER", kUnknownValue}, {"LABEL_CUSTOM 1 2 3", kNotOfForm},
      {"LABEL_SKIP -1", kNotOfForm},         {"LABEL_SKIP 1000", kOutOfRange},
      {"LABEL_OFFSET 11 0", kOutOfRange},    {"LABEL_FONT_SIZE TEN 7", kNotOfForm},
      {"LABEL_PADDING 10.5", kOutOfRange},   {"LABEL_PADDING", kNotOfForm},
  };
  for (const auto& c : cases) {
    Settings settings;
    const ConfigurationTrace trace = Trace({c.line}, settings);
    // A reference into `trace`, which lives until the end of this round of the loop.
    const LineEffect& effect = trace.lines.back();
    EXPECT_EQ(effect.kind, LineKind::kIgnored) << c.line;
    EXPECT_EQ(effect.ignored, c.why) << c.line;
    // The whole group of label settings is compared with its defaults, so a reader that stored
    // part of a value before rejecting the rest, say the first number of LABEL_OFFSET 11 0, would
    // fail here.
    EXPECT_EQ(settings.config.labels, LabelSettings()) << c.line;
  }
}

// The recording reader is the reader: with or without a record, the same lines give the same
// settings.
TEST(ConfigurationTraceTest, RecordingChangesNothingThatIsRead) {
  // Joined into one file, the cases meet settings left by all the cases before them, which brings
  // about combinations that no single case has.
  Lines all;
  for (const Case& c : kCases) all.insert(all.end(), c.lines.begin(), c.lines.end());
  // Every beginning of the file is read afresh, from its first line alone up to the whole. A
  // difference therefore shows at the line that causes it, even if a later line would cover it up
  // again. The work grows with the square of the number of lines.
  for (std::size_t end = 1; end <= all.size(); ++end) {
    // Iterators are moved by a signed distance, hence the cast of the unsigned `end`.
    const Lines lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(end));
    Settings recorded;
    const ConfigurationTrace trace = Trace(lines, recorded);
    // One record for each line, blank lines and comments included; line numbers would drift from
    // the file otherwise.
    ASSERT_EQ(trace.lines.size(), lines.size());
    Settings plain;
    for (const std::string& line : lines) {
      // ReadConfigurationLine is handed the line as written, but ApplyConfigurationLine is given
      // it prepared: blanks dropped at both ends, then upper-cased. These steps have to match what
      // the recording reader does, or the comparison would report a difference that lies in the
      // test.
      const std::string normalised = UpperCase(SkipLineBlanks(DropTrailingLineBlanks(line)));
      // The test for emptiness must come first, because front() of an empty string is undefined.
      // Blank lines and comments are left out here, so the recording reader must let them change
      // nothing.
      if (!normalised.empty() && normalised.front() != '%') {
        ApplyConfigurationLine(normalised, plain);
      }
    }
    // Stops at the first beginning that differs: all longer ones contain the same line and could
    // repeat the failure. The message names the last line read.
    ASSERT_EQ(Understood(recorded), Understood(plain)) << lines.back();
  }
}

// Guards the order in which keywords are matched. Some begin with another one, as PHONE_2 does
// with PHONE; if the shorter were tried first, it would take the line, and the record would show
// PHONE as the keyword and PHONE_2 as the longer word.
TEST(ConfigurationTraceTest, EveryKeywordTakesItsOwnLine) {
  for (std::string_view keyword : ConfigurationKeywords()) {
    Settings settings;
    const ConfigurationTrace trace = Trace({std::string(keyword)}, settings);
    const LineEffect& effect = trace.lines.back();
    // A bare keyword may well be ignored, as OUTPUT_FORMAT is for want of a value; it only must
    // not go unrecognised.
    EXPECT_NE(effect.ignored, IgnoredBecause::kNoKeyword) << keyword;
    EXPECT_EQ(effect.keyword, keyword);
    // An empty word means that the keyword covers the line's first word entirely.
    EXPECT_EQ(effect.word, "") << keyword;
  }
  // Each output slot has one keyword of its own, so the full list is the settings keywords plus
  // one for each slot. A keyword missing from the list, or listed twice, would upset the sum and
  // escape the loop above.
  EXPECT_EQ(ConfigurationKeywords().size(), SettingsKeywords().size() + kOutputSlots);
}

TEST(ConfigurationTraceTest, SettingsShowTheirValueAndTheLineThatSetThem) {
  Settings settings;
  const ConfigurationTrace trace =
      Trace({"SEARCH_SL >= 20", "USER_NAME", "SEARCH_SL < 5", "OUTPUT_FORMAT BAD"}, settings);
  const std::vector<SettingShown> shown = DescribeSettings(settings.config, trace);
  // Checked before the loop, which would pass without testing anything if the list were empty.
  ASSERT_EQ(shown.size(), SettingsKeywords().size());
  for (const SettingShown& setting : shown) {
    SCOPED_TRACE(setting.keyword);
    if (setting.keyword == "SEARCH_SL") {
      EXPECT_EQ(setting.value, "< 5");
      EXPECT_EQ(setting.line, 3u);
    } else if (setting.keyword == "STATUS_PATH") {
      EXPECT_EQ(setting.value, "C:\\BBS");
      EXPECT_EQ(setting.line, 0u);  // the default
    } else {
      EXPECT_EQ(setting.line, 0u);  // an ignored value sets nothing
    }
  }
}

TEST(EditDistanceTest, CountsInsertionsDeletionsSubstitutionsAndSwaps) {
  // KITTEN becomes SITTING in three edits: K to S, E to I, and a G added. "Search-SL" against
  // SEARCH_LS costs one, for the swap alone, because case and hyphen are folded before letters are
  // compared. The two cases with an empty text cost one edit for each character of the other.
  const struct {
    std::string_view a, b;
    std::size_t distance;
  } cases[] = {
      {"SEARCH_SL", "SEARCH_SL", 0},
      {"SEACH_SL", "SEARCH_SL", 1},
      {"SEARCH_SLX", "SEARCH_SL", 1},
      {"SEARCH_LS", "SEARCH_SL", 1},  // adjacent letters swapped
      {"SAERCH_SL", "SEARCH_SL", 1},
      {"KITTEN", "SITTING", 3},
      {"output-encoding", "OUTPUT_ENCODING", 0},  // case and - for _ are no edits
      {"Search-SL", "SEARCH_LS", 1},
      {"", "ABC", 3},
      {"ABC", "", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance) << c.a << " " << c.b;
    // The distance must not depend on which text comes first, although the table is filled by rows
    // of one and columns of the other.
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance) << c.b << " " << c.a;
    // With a bound: the distance itself when within it, something above it otherwise.
    for (std::size_t bound = 0; bound <= 4; ++bound) {
      // Bounds from 0 to 4 fall on both sides of each distance in the table. KITTEN and SITTING
      // with bound 2 differ in length by only one, so the check on lengths lets them through and
      // the table has to show that they are too far apart; SEARCH_SLX with bound 0 is turned away
      // by its length alone.
      const std::size_t bounded = EditDistance(c.a, c.b, bound);
      if (c.distance <= bound) {
        EXPECT_EQ(bounded, c.distance) << c.a << " " << c.b << " within " << bound;
      } else {
        // Only "above the bound" is promised once it is passed, so the exact value is not tested:
        // the function may stop early with bound + 1 or finish the table and return the true
        // distance.
        EXPECT_GT(bounded, bound) << c.a << " " << c.b << " within " << bound;
      }
    }
  }
  // A long run of garbage against a keyword stops early and still counts as far.
  EXPECT_GT(EditDistance(std::string(400, 'X'), "SEARCH_SL", 3), 3u);
}

}  // namespace
}  // namespace selvan
