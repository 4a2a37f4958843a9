/*
 * Checks how configuration lines become settings, at two levels. The plain tests mostly hand lines
 * to ApplyConfigurationLine through Apply, so line ends, the length limit, the byte-order mark and
 * FinishSettings play no part in them. The fixture tests put a file into a memory file system, run
 * ReadConfiguration over it and compare the console transcript, the spinner counts and the
 * settings. Slots appear as bare numbers (1 USER_NAME, 10 PHONE, 11 PHONE_2, 66 USER_AGE), which
 * the first test ties to their keywords. An entry of output_order is the position at which that
 * slot was listed, and 0 means it was not listed.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration_trace.h"
#include "config/output_fields.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

// The date is passed in rather than taken from the clock, so the text "12/22/26" expected of
// settings_.today holds on whatever day the tests run.
constexpr CalendarDate kToday{2026, 12, 22};

// The settings made by handing `lines` to the keyword handler in order.
Settings Apply(const std::vector<std::string>& lines) {
  Settings settings;
  for (const std::string& line : lines) ApplyConfigurationLine(line, settings);
  return settings;
}

// The numbers 1 to `last`, which is what the recorded spinner holds when a file of `last` lines
// was read and each line was counted once: Counts(3) is {1, 2, 3}.
std::vector<uint32_t> Counts(uint32_t last) {
  std::vector<uint32_t> counts;
  for (uint32_t n = 1; n <= last; ++n) counts.push_back(n);
  return counts;
}

// Every test gets its own fixture. Within one test the console keeps adding to its transcript and
// spinner, so a test that reads twice and compares them puts a new console in between. The
// settings need no such care, because ReadConfiguration sets them back to the defaults once the
// file is open.
class ReadConfigurationTest : public ::testing::Test {
 protected:
  // Reads `contents` as SELVAN.CFG.
  bool Read(std::string contents) {
    // Tests that call Read in a loop rely on AddFile replacing the contents stored under the same
    // name before.
    files_.AddFile("SELVAN.CFG", std::move(contents));
    return ReadArgs({});
  }
  // True when it went well; the failures are shown on the console as a run shows them.
  bool ReadArgs(const std::vector<std::string>& args) {
    // The trace and the strict finder stay at their null defaults, so these tests go through the
    // reader that records nothing.
    return console_.ShowFailures(
        ReadConfiguration(args, kToday, files_, console_, settings_, exchanges_));
  }

  MemoryFileSystem files_;
  RecordingConsole console_;
  Settings settings_;
  // Filled only when the configuration sets a phone criterion; otherwise loaded() stays false,
  // which several tests use to show that SELVAN.FON was left alone.
  StringTree exchanges_;
};

// ---------------------------------------------------------------------------------------------
// Output keywords

TEST(OutputKeywordsTest, AreDistinctUpperCaseNamesInSlotOrder) {
  // insert() returns false in its second member for a keyword already seen, so a keyword given to
  // two slots fails by name. Of two equal keywords the later one could not be reached, since the
  // first match takes the line.
  std::set<std::string_view> seen;
  for (const OutputField& field : kOutputFields) {
    const std::string_view keyword = field.keyword;
    ASSERT_FALSE(keyword.empty());
    // Lines are upper-cased before they are matched, so a keyword with a lower-case letter in it
    // would match no line at all.
    for (char c : keyword)
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    EXPECT_TRUE(seen.insert(keyword).second) << keyword;
  }
  // Fixed points of the slot numbering. The other tests index output_order with these numbers, so
  // a field inserted in the middle of the table shows up here first.
  EXPECT_EQ(OutputFieldOf(1).keyword, "USER_NAME");
  EXPECT_EQ(OutputFieldOf(10).keyword, "PHONE");
  EXPECT_EQ(OutputFieldOf(11).keyword, "PHONE_2");
  EXPECT_EQ(OutputFieldOf(25).keyword, "EXTRA_PHONE");
  EXPECT_EQ(OutputFieldOf(38).keyword, "FOWARDED_MAIL");
  EXPECT_EQ(OutputFieldOf(45).keyword, "BIRTHDAY");
  EXPECT_EQ(OutputFieldOf(49).keyword, "NUMBER_OS_SCREEN_COLUMNS");
  EXPECT_EQ(OutputFieldOf(61).keyword, "TIME_WITHDRAW_FROM_BANK_LAST_CALL");
  EXPECT_EQ(OutputFieldOf(66).keyword, "USER_AGE");
  EXPECT_EQ(OutputFieldOf(67).keyword, "USER_CITY_STATE");
  EXPECT_EQ(OutputFieldOf(68).keyword, "USER_ZIP");
}

TEST(OutputKeywordsTest, AreTriedInSlotOrderWithPhone2BeforePhone) {
  std::vector<int> expected;
  for (int slot = 1; slot <= kOutputSlots; ++slot) expected.push_back(slot);
  // Indexes 9 and 10 hold slots 10 and 11, PHONE and PHONE_2. A line is taken by the first keyword
  // it begins with, and PHONE_2 begins with PHONE, so in plain slot order slot 11 would never be
  // reached.
  std::swap(expected[9], expected[10]);
  EXPECT_EQ(std::vector<int>(kOutputMatchOrder.begin(), kOutputMatchOrder.end()), expected);
}

// Guards against one keyword hiding another: a new keyword that is the beginning of a later one,
// or a settings keyword tried before the output keywords, would take the line and leave the
// expected slot at 0.
TEST(ApplyConfigurationLineTest, EveryOutputKeywordReachesItsOwnSlot) {
  for (int slot = 1; slot <= kOutputSlots; ++slot) {
    Settings settings = Apply({std::string(OutputFieldOf(slot).keyword)});
    for (int other = 1; other <= kOutputSlots; ++other) {
      // The expected position is 1 because each round starts from new settings, and the first
      // output line raises output_count from 0 to 1 and stores that number in its slot.
      EXPECT_EQ(settings.output_order[other], other == slot ? 1 : 0)
          << OutputFieldOf(slot).keyword << " in slot " << other;
    }
    EXPECT_EQ(settings.output_count, 1);
  }
}

// A keyword needs no blank after it, so PHONE2 and USER_NAMES are taken by PHONE and USER_NAME. It
// must stand at the start, however: XUSER_NAME matches nothing, and SEARCH_LOCAL_PHONE does not
// reach PHONE. USER_CITY is shorter than every keyword it resembles and so matches none.
TEST(ApplyConfigurationLineTest, LineIsTakenByTheFirstKeywordItBeginsWith) {
  struct Case {
    const char* line;
    int slot;  // 0: no output keyword
  };
  const Case cases[] = {
      {"PHONE_2", 11},
      {"PHONE_2 HOME", 11},
      {"PHONE", 10},
      {"PHONE2", 10},
      {"PHONE 2", 10},
      {"USER_NAMES", 1},
      {"USER_NAME = YES", 1},
      {"USER_AGE", 66},
      {"PASSWORDS", 9},
      {"EXTRA_PHONE", 25},
      // The city line's halves: the whole city line is the earlier slot, tried first.
      {"USER_CITY_STATE_ZIP", 5},
      {"USER_CITY_STATE_ZIP_CODE", 5},
      {"USER_CITY_STATE", 67},
      {"USER_CITY_STATE ZIP", 67},
      {"USER_CITY_STATE_ZI", 67},
      {"USER_ZIP", 68},
      {"USER_ZIPCODE", 68},
      {"USER_CITY", 0},
      {"USER", 0},
      {"XUSER_NAME", 0},
      {"SEARCH_LOCAL_PHONE", 0},
      {"SHOW_PASSWORDS", 0},
      {"LAST_CALL", 0},
  };
  for (const Case& c : cases) {
    Settings settings = Apply({c.line});
    for (int slot = 1; slot <= kOutputSlots; ++slot) {
      // All slots are compared, not just the expected one, so a line that reached a second slot
      // would fail as well. For a case with slot 0 every entry must stay 0.
      EXPECT_EQ(settings.output_order[slot], slot == c.slot ? 1 : 0) << c.line << " slot " << slot;
    }
    EXPECT_EQ(settings.output_count, c.slot ? 1 : 0) << c.line;
  }
}

// Slot 1 first gets position 1, PHONE gets 2, and the third line overwrites slot 1 with 3. So
// output_count is the highest position handed out, not the number of fields listed, and code that
// walks the positions must expect gaps.
TEST(ApplyConfigurationLineTest, RepeatedOutputKeywordTakesANewPosition) {
  Settings settings = Apply({"USER_NAME", "PHONE", "USER_NAME"});
  EXPECT_EQ(settings.output_order[1], 3);
  EXPECT_EQ(settings.output_order[10], 2);
  EXPECT_EQ(settings.output_count, 3);
  // Position 1 is held by no slot any more.
  for (int slot = 1; slot <= kOutputSlots; ++slot) EXPECT_NE(settings.output_order[slot], 1);
}

// The 256 lines give slot 1 the positions 1 to 256 in turn, and the last one stays. Kept in a
// byte, 256 would wrap to 0, which means not listed, and the two fields after it would come out as
// 1 and 2.
TEST(ApplyConfigurationLineTest, MoreThan255OutputLinesKeepTheirOrder) {
  std::vector<std::string> lines(256, "USER_NAME");
  lines.push_back("PHONE");
  lines.push_back("USER_AGE");
  Settings settings = Apply(lines);
  EXPECT_EQ(settings.output_order[1], 256);
  EXPECT_EQ(settings.output_order[10], 257);
  EXPECT_EQ(settings.output_order[66], 258);
  EXPECT_EQ(settings.output_count, 258);
}

// ---------------------------------------------------------------------------------------------
// Settings keywords

TEST(ApplyConfigurationLineTest, PathsAreTrimmedOnTheLeftAndTakenWhole) {
  // 203 characters in all, to show that the keyword handler cuts no path; the limit of 255
  // characters belongs to the file reader, which Apply does not use.
  const std::string long_path = "C:\\" + std::string(200, 'A');
  Settings settings = Apply({
      "STATUS_PATH C:\\BBS\\DATA",
      "OUTPUT_PATH= C:\\LIST.TXT",
      "OUTPUT_HEADER_PATHC:\\HEAD.TXT",
      "OUTPUT_FOOTER_PATH   " + long_path,
  });
  // Only blanks are dropped between keyword and value. That is why the equals sign stays in the
  // next path, and why OUTPUT_HEADER_PATHC:\HEAD.TXT still splits correctly right after the
  // keyword.
  EXPECT_EQ(settings.config.status_path, "C:\\BBS\\DATA");
  EXPECT_EQ(settings.config.output_path, "= C:\\LIST.TXT");  // the separator is kept
  EXPECT_EQ(settings.config.output_header_path, "C:\\HEAD.TXT");
  EXPECT_EQ(settings.config.output_footer_path, long_path);
  EXPECT_EQ(settings.output_count, 0);

  // A later line of the same keyword overwrites; an empty value empties the path.
  settings = Apply({"STATUS_PATH C:\\ONE", "STATUS_PATH C:\\TWO", "OUTPUT_PATH"});
  EXPECT_EQ(settings.config.status_path, "C:\\TWO");
  // An empty value is not the same as no line: without the line the path would be the default
  // SELVAN.TXT.
  EXPECT_EQ(settings.config.output_path, "");
}

// Keywords and values are read without regard to case, and an existing file is found so; the
// list is a file the run creates, and its name keeps the case it is written in, as a line of
// any case writes it.
TEST(ApplyConfigurationLineTest, TheListsNameKeepsItsCaseAndEveryOtherValueIsUpperCased) {
  // Goes through ReadConfigurationLine so that the value noted in the trace can be compared with
  // the one in the settings; both must come from the same form of the line.
  Settings settings;
  ConfigurationTrace trace;
  for (const char* line :
       {"status_path c:\\bbs\\data", "output_header_path Head.txt", "Output_Format labels",
        "\tOutput_Path\tLists\\Active50.pdf \t", "user_name"}) {
    ReadConfigurationLine(line, settings, trace);
  }
  EXPECT_EQ(settings.config.status_path, "C:\\BBS\\DATA");
  EXPECT_EQ(settings.config.output_header_path, "HEAD.TXT");
  EXPECT_EQ(settings.config.output_format, OutputFormat::kLabels);
  // The value is cut from the line as written at the length of the keyword. That works because the
  // upper-cased form has the same length, so the value begins at the same byte in both. The tabs
  // and the blank around line and value are gone.
  EXPECT_EQ(settings.config.output_path, "Lists\\Active50.pdf");
  EXPECT_EQ(settings.output_count, 1);
  ASSERT_EQ(trace.lines.size(), 5u);
  EXPECT_EQ(trace.lines[3].keyword, "OUTPUT_PATH");
  EXPECT_EQ(trace.lines[3].value, "Lists\\Active50.pdf");
  EXPECT_EQ(trace.lines[1].value, "HEAD.TXT");

  // The reader without a trace reads the same.
  EXPECT_EQ(Apply({"output_path mail.txt"}).config.output_path, "mail.txt");
}

// ReadConfiguration starts from these values, so they are what a configuration gets for each
// keyword it leaves out.
TEST(ApplyConfigurationLineTest, DefaultsOfANewSettingsRecord) {
  Settings settings;
  const SearchConfig& config = settings.config;
  EXPECT_EQ(config.status_path, "C:\\BBS");
  EXPECT_EQ(config.output_path, "SELVAN.TXT");
  EXPECT_EQ(config.output_header_path, "");
  EXPECT_EQ(config.output_footer_path, "");
  EXPECT_EQ(config.search_ar.flags, 0u);
  EXPECT_EQ(config.search_ar.op, FlagOperator::kEqual);
  for (const NumericCriterion* criterion :
       {&config.search_sl, &config.search_dsl, &config.search_age, &config.search_last_call_days,
        &config.search_birthday_days}) {
    // -1 marks a criterion as off. It cannot be 0, because 0 is a value a line may ask for, as
    // SEARCH_BIRTHDAY_DAYS 0 does further down.
    EXPECT_EQ(criterion->value, -1);
    EXPECT_EQ(criterion->op, NumericOperator::kEqual);
  }
  EXPECT_EQ(config.single_line, 0);
  EXPECT_EQ(config.search_local_phone, PhoneSelector::kOff);
  EXPECT_EQ(config.search_remote_phone, PhoneSelector::kOff);
  // A new record holds 0 here, while a SEARCH_USER_NUMBER line without a usable number stores -1,
  // so the two cases stay distinct.
  EXPECT_EQ(config.search_user_number, 0);
  EXPECT_FALSE(config.show_passwords);
  EXPECT_EQ(config.output_format, OutputFormat::kText);
  EXPECT_FALSE(config.output_encoding.has_value());  // the layout's own
  // EncodingOf works out the encoding from the layout when no line has set one, and the default
  // layout is text.
  EXPECT_EQ(EncodingOf(config), OutputEncoding::kCp437);
  EXPECT_EQ(config.output_dates, OutputDates::kIso);
  EXPECT_EQ(config.csv_formulas, CsvFormulas::kGuard);
  EXPECT_TRUE(config.sort_by.empty());
}

// Values above a criterion's range are lowered to its limit, not refused: 300 becomes 255 for a
// level and 3000 becomes 2500 for days. The operator is kept as it was written.
TEST(ApplyConfigurationLineTest, CriteriaGoToTheirFieldsWithTheirBounds) {
  Settings settings = Apply({
      "SEARCH_SL >= 300",
      "SEARCH_DSL < 20",
      "SEARCH_AGE <> 21",
      "SEARCH_LAST_CALL_DAYS > 3000",
      "SEARCH_AR >= AB",
  });
  const SearchConfig& config = settings.config;
  EXPECT_EQ(config.search_sl.value, 255);
  EXPECT_EQ(config.search_sl.op, NumericOperator::kGreaterOrEqual);
  EXPECT_EQ(config.search_dsl.value, 20);
  EXPECT_EQ(config.search_dsl.op, NumericOperator::kLess);
  EXPECT_EQ(config.search_age.value, 21);
  EXPECT_EQ(config.search_age.op, NumericOperator::kNotEqual);
  EXPECT_EQ(config.search_last_call_days.value, 2500);
  EXPECT_EQ(config.search_last_call_days.op, NumericOperator::kGreater);
  // Letter A is bit 1 and B is bit 2, so AB gives 2 + 4 = 6, and bit 0 is not used for A. For
  // flags the operator >= means that the user's flags include these, not that they are greater.
  EXPECT_EQ(config.search_ar.flags, (1u << 1) | (1u << 2));
  EXPECT_EQ(config.search_ar.op, FlagOperator::kInclude);
  EXPECT_EQ(settings.output_count, 0);
}

// The number is read from the first digits after the blanks, and what follows them is dropped, so
// 12AB gives 12. A value that does not begin with a digit, such as ALL or =5, gives -1.
TEST(ApplyConfigurationLineTest, SearchUserNumber) {
  struct Case {
    const char* line;
    int32_t number;
  };
  const Case cases[] = {
      {"SEARCH_USER_NUMBER 12", 12},  {"SEARCH_USER_NUMBER   7", 7},   {"SEARCH_USER_NUMBER", -1},
      {"SEARCH_USER_NUMBER ALL", -1}, {"SEARCH_USER_NUMBER 12AB", 12}, {"SEARCH_USER_NUMBER=5", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply({c.line}).config.search_user_number, c.number) << c.line;
  }
}

// The result is the gap between columns, with 0 for off. The keyword alone gives 1, and so does a
// word, even NO. Numbers are held within 0 to 255, so -5 gives 0 and 70000 gives 255. A dollar
// sign starts a hexadecimal number, so $10 is 16. The values + and = 4 give 0.
TEST(ApplyConfigurationLineTest, SingleLineValues) {
  struct Case {
    const char* line;
    int gap;
  };
  const Case cases[] = {
      {"SINGLE_LINE", 1},       {"SINGLE_LINE 3", 3},     {"SINGLE_LINE 0", 0},
      {"SINGLE_LINE YES", 1},   {"SINGLE_LINE NO", 1},    {"SINGLE_LINE -5", 0},
      {"SINGLE_LINE 300", 255}, {"SINGLE_LINE 255", 255}, {"SINGLE_LINE 70000", 255},
      {"SINGLE_LINE   2", 2},   {"SINGLE_LINE2", 2},      {"SINGLE_LINE 12AB", 12},
      {"SINGLE_LINE $10", 16},  {"SINGLE_LINE +", 0},     {"SINGLE_LINE = 4", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Apply({c.line}).config.single_line, c.gap) << c.line;
  }
  // A later 0 turns the single-line layout off again, so the last line counts.
  EXPECT_EQ(Apply({"SINGLE_LINE 4", "SINGLE_LINE 0"}).config.single_line, 0);
}

// The names of the selectors have no underscore, unlike the output keywords, and must match the
// value whole: PHONE2 is known, while PHONE_2 and PHONE 2 are not. An unknown name leaves the
// selector as it stood, which is why the order of the lines matters in the longer cases.
TEST(ApplyConfigurationLineTest, PhoneSelectorRules) {
  struct Case {
    std::vector<std::string> lines;
    PhoneSelector local;
    PhoneSelector remote;
  };
  const Case cases[] = {
      {{"SEARCH_LOCAL_PHONE"}, PhoneSelector::kPhone, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE PHONE"}, PhoneSelector::kPhone, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE PHONE2"}, PhoneSelector::kPhone2, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONEPHONE2"}, PhoneSelector::kPhone2, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE   EXTRAPHONE"}, PhoneSelector::kExtraPhone, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE PHONE 2"}, PhoneSelector::kOff, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE PHONE_2"}, PhoneSelector::kOff, PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE EXTRA_PHONE"}, PhoneSelector::kOff, PhoneSelector::kOff},
      {{"SEARCH_REMOTE_PHONE"}, PhoneSelector::kOff, PhoneSelector::kPhone},
      {{"SEARCH_REMOTE_PHONE EXTRAPHONE"}, PhoneSelector::kOff, PhoneSelector::kExtraPhone},
      // The first phone criterion that takes effect wins over one of the other kind.
      {{"SEARCH_REMOTE_PHONE PHONE2", "SEARCH_LOCAL_PHONE EXTRAPHONE"},
       PhoneSelector::kOff,
       PhoneSelector::kPhone2},
      {{"SEARCH_LOCAL_PHONE", "SEARCH_REMOTE_PHONE PHONE2"},
       PhoneSelector::kPhone,
       PhoneSelector::kOff},
      // One that did not take effect leaves the way open.
      {{"SEARCH_LOCAL_PHONE HOME", "SEARCH_REMOTE_PHONE"},
       PhoneSelector::kOff,
       PhoneSelector::kPhone},
      // A later line of the same kind replaces the selector, unless its name is unknown.
      {{"SEARCH_LOCAL_PHONE PHONE2", "SEARCH_LOCAL_PHONE EXTRAPHONE"},
       PhoneSelector::kExtraPhone,
       PhoneSelector::kOff},
      {{"SEARCH_LOCAL_PHONE PHONE2", "SEARCH_LOCAL_PHONE HOME"},
       PhoneSelector::kPhone2,
       PhoneSelector::kOff},
      {{"SEARCH_REMOTE_PHONE PHONE2", "SEARCH_REMOTE_PHONE"},
       PhoneSelector::kOff,
       PhoneSelector::kPhone},
  };
  for (const Case& c : cases) {
    Settings settings = Apply(c.lines);
    EXPECT_EQ(settings.config.search_local_phone, c.local) << c.lines.back();
    EXPECT_EQ(settings.config.search_remote_phone, c.remote) << c.lines.back();
    // A phone line shut out by its rival is not taken by its settings keyword and is tried against
    // the output keywords next. It must match none of them, or the refused criterion would add a
    // column to the list.
    EXPECT_EQ(settings.output_count, 0) << c.lines.back();
  }
}

// The presence of the keyword is the whole setting, so SHOW_PASSWORDS NO turns it on as well.
// SHOW_PASSWORD is one letter short of the keyword, and a line has to contain the keyword in full
// to be taken.
TEST(ApplyConfigurationLineTest, ShowPasswordsIgnoresItsValue) {
  EXPECT_FALSE(Apply({}).config.show_passwords);
  EXPECT_TRUE(Apply({"SHOW_PASSWORDS"}).config.show_passwords);
  EXPECT_TRUE(Apply({"SHOW_PASSWORDS NO"}).config.show_passwords);
  EXPECT_FALSE(Apply({"SHOW_PASSWORD"}).config.show_passwords);
  EXPECT_EQ(Apply({"SHOW_PASSWORDS"}).output_count, 0);
}

// The encoding in force: the line's, or without one UTF-8 for CSV and code page 437 for the text
// layouts, whichever line sets the layout and wherever it stands.
TEST(ApplyConfigurationLineTest, OutputFormatAndEncoding) {
  struct Case {
    std::vector<std::string> lines;
    OutputFormat format;
    OutputEncoding encoding;
  };
  // A value not known whole changes nothing: XML after CSV leaves CSV, and CP-437 leaves the
  // encoding unset, so the CSV line after it still brings UTF-8. JSON without an encoding line
  // gives code page 437, as the text layout does.
  const Case cases[] = {
      {{"OUTPUT_FORMAT CSV"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT   CSV", "OUTPUT_FORMAT TEXT"}, OutputFormat::kText, OutputEncoding::kCp437},
      {{"OUTPUT_FORMATCSV"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT CSV", "OUTPUT_FORMAT XML"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT CSV", "OUTPUT_FORMAT"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT CSV", "OUTPUT_ENCODING CP437"}, OutputFormat::kCsv, OutputEncoding::kCp437},
      {{"OUTPUT_ENCODING CP437", "OUTPUT_FORMAT CSV"}, OutputFormat::kCsv, OutputEncoding::kCp437},
      {{"OUTPUT_ENCODING CP-437", "OUTPUT_FORMAT CSV"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT = CSV"}, OutputFormat::kText, OutputEncoding::kCp437},
      {{"OUTPUT_ENCODING UTF8"}, OutputFormat::kText, OutputEncoding::kUtf8},
      {{"OUTPUT_ENCODING UTF8", "OUTPUT_ENCODING CP437"},
       OutputFormat::kText,
       OutputEncoding::kCp437},
      {{"OUTPUT_ENCODING UTF8", "OUTPUT_ENCODING UTF-8"},
       OutputFormat::kText,
       OutputEncoding::kUtf8},
      {{"OUTPUT_ENCODING UTF-8"}, OutputFormat::kText, OutputEncoding::kCp437},
      {{"OUTPUT_FORMAT CSV", "OUTPUT_ENCODING UTF8"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMAT JSON"}, OutputFormat::kJson, OutputEncoding::kCp437},
      {{"OUTPUT_FORMAT  JSON", "OUTPUT_ENCODING UTF8"}, OutputFormat::kJson, OutputEncoding::kUtf8},
      {{"OUTPUT_FORMATJSON"}, OutputFormat::kJson, OutputEncoding::kCp437},
      {{"OUTPUT_FORMAT JSON", "OUTPUT_FORMAT JSONL"}, OutputFormat::kJson, OutputEncoding::kCp437},
      {{"OUTPUT_FORMAT JSON LINES"}, OutputFormat::kText, OutputEncoding::kCp437},
      {{"OUTPUT_FORMAT JSON", "OUTPUT_FORMAT CSV"}, OutputFormat::kCsv, OutputEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    Settings settings = Apply(c.lines);
    EXPECT_EQ(settings.config.output_format, c.format) << c.lines.back();
    // Compared through EncodingOf and not through the stored field, since the field stays empty
    // until a line sets it. This is what lets the format line stand before or after the encoding
    // line with the same result.
    EXPECT_EQ(EncodingOf(settings.config), c.encoding) << c.lines.back();
    // Every keyword here begins with OUTPUT_, so this makes sure that none of the lines was taken
    // for OUTPUT_PATH.
    EXPECT_EQ(settings.config.output_path, "SELVAN.TXT") << c.lines.back();
    EXPECT_EQ(settings.output_count, 0) << c.lines.back();
  }
}

TEST(ApplyConfigurationLineTest, SearchBirthdayDaysIsReadAsTheOtherDayCriterion) {
  struct Case {
    std::vector<std::string> lines;
    int32_t value;
    NumericOperator op;
  };
  // Each line replaces both value and operator. After >= 50, the line with a bare 10 gives equal
  // to 10, not at least 10. The operator is stored even when no digits follow and the criterion
  // stays off, and => is read as >=.
  const Case cases[] = {
      {{"SEARCH_BIRTHDAY_DAYS <= 30"}, 30, NumericOperator::kLessOrEqual},
      {{"SEARCH_BIRTHDAY_DAYS 0"}, 0, NumericOperator::kEqual},
      {{"SEARCH_BIRTHDAY_DAYS < 3000"}, 2500, NumericOperator::kLess},
      {{"SEARCH_BIRTHDAY_DAYS >"}, -1, NumericOperator::kGreater},  // no digits: off
      {{"SEARCH_BIRTHDAY_DAYS"}, -1, NumericOperator::kEqual},
      {{"SEARCH_BIRTHDAY_DAYS_SOON 7"}, 7, NumericOperator::kEqual},  // matched by its beginning
      {{"SEARCH_BIRTHDAY_DAYS >= 50", "SEARCH_BIRTHDAY_DAYS => 10"},
       10,
       NumericOperator::kGreaterOrEqual},
      {{"SEARCH_BIRTHDAY_DAYS >= 50", "SEARCH_BIRTHDAY_DAYS 10"}, 10, NumericOperator::kEqual},
  };
  for (const Case& c : cases) {
    Settings settings = Apply(c.lines);
    EXPECT_EQ(settings.config.search_birthday_days.value, c.value) << c.lines.back();
    EXPECT_EQ(settings.config.search_birthday_days.op, c.op) << c.lines.back();
    // The two day criteria share their limit of 2500 and their way of reading, so this shows that
    // a birthday line does not land in the field of the other.
    EXPECT_EQ(settings.config.search_last_call_days.value, -1) << c.lines.back();
    EXPECT_EQ(settings.output_count, 0) << c.lines.back();
  }
}

// OUTPUT_DATES and CSV_FORMULAS take their words whole; another value leaves them as they were.
TEST(ApplyConfigurationLineTest, OutputDatesAndCsvFormulas) {
  struct Case {
    std::vector<std::string> lines;
    OutputDates dates;
    CsvFormulas formulas;
  };
  // The cases with a DOS or ALLOW line before a bad value are the telling ones: they show that the
  // earlier choice stays, where a fall back to the default would give ISO or GUARD. The last case
  // shows that the two settings do not touch each other.
  const Case cases[] = {
      {{"OUTPUT_DATES DOS"}, OutputDates::kDos, CsvFormulas::kGuard},
      {{"output_dates dos", "OUTPUT_DATES ISO"}, OutputDates::kIso, CsvFormulas::kGuard},
      {{"OUTPUT_DATES DOS", "OUTPUT_DATES US"}, OutputDates::kDos, CsvFormulas::kGuard},
      {{"OUTPUT_DATES DOS", "OUTPUT_DATES"}, OutputDates::kDos, CsvFormulas::kGuard},
      {{"OUTPUT_DATESDOS"}, OutputDates::kDos, CsvFormulas::kGuard},
      {{"OUTPUT_DATES ISO 8601"}, OutputDates::kIso, CsvFormulas::kGuard},
      {{"CSV_FORMULAS ALLOW"}, OutputDates::kIso, CsvFormulas::kAllow},
      {{"CSV_FORMULAS ALLOW", "CSV_FORMULAS GUARD"}, OutputDates::kIso, CsvFormulas::kGuard},
      {{"CSV_FORMULAS ALLOW", "CSV_FORMULAS NO"}, OutputDates::kIso, CsvFormulas::kAllow},
      {{"CSV_FORMULAS ALLOWED"}, OutputDates::kIso, CsvFormulas::kGuard},
      {{"CSV_FORMULAS ALLOW", "OUTPUT_DATES DOS"}, OutputDates::kDos, CsvFormulas::kAllow},
  };
  for (const Case& c : cases) {
    Settings settings = Apply(c.lines);
    EXPECT_EQ(settings.config.output_dates, c.dates) << c.lines.back();
    EXPECT_EQ(settings.config.csv_formulas, c.formulas) << c.lines.back();
    EXPECT_EQ(settings.output_count, 0) << c.lines.back();
  }
}

TEST(ApplyConfigurationLineTest, SortByLines) {
  // Slot numbers of the output fields, since a sort key names its field by slot.
  constexpr uint8_t kName = 1, kCity = 5, kPassword = 9, kPhone = 10, kPhone2 = 11, kAge = 66,
                    kCityState = 67, kZip = 68;
  struct Case {
    std::vector<std::string> lines;
    // A key is the slot, whether it is descending, and the kind of value. The next birthday is not
    // an output field, so its key has slot 0 and is told apart by the kind.
    std::vector<SortKey> keys;
  };
  // Unlike the keyword at the start of a line, the field name after SORT_BY must match a whole
  // word, so USER_NAMES is refused here although a line beginning with it lists slot 1. The
  // direction is optional and must be the full word ASCENDING or DESCENDING.
  const Case cases[] = {
      {{"SORT_BY USER_NAME"}, {{kName, false}}},
      {{"SORT_BY USER_NAME ASCENDING"}, {{kName, false}}},
      {{"SORT_BY   USER_NAME   DESCENDING"}, {{kName, true}}},
      {{"SORT_BYUSER_AGE"}, {{kAge, false}}},  // no separator needed
      {{"SORT_BY PHONE_2 DESCENDING"}, {{kPhone2, true}}},
      {{"SORT_BY PHONE"}, {{kPhone, false}}},
      {{"SORT_BY USER_ZIP"}, {{kZip, false}}},
      {{"SORT_BY USER_CITY_STATE DESCENDING"}, {{kCityState, true}}},
      {{"SORT_BY NEXT_BIRTHDAY"}, {kNextBirthdaySortKey}},
      {{"SORT_BY NEXT_BIRTHDAY DESCENDING", "SORT_BY USER_NAME"},
       {{0, true, SortValue::kNextBirthday}, {kName, false}}},
      {{"SORT_BY NEXT_BIRTHDAYS"}, {}},
      {{"SORT_BY NEXT_BIRTH"}, {}},
      {{"SORT_BY\tUSER_NAME\tDESCENDING"}, {{kName, true}}},  // a tab is a blank
      // Ignored: a keyword not matched whole, a phone-selector name, a third word, an unknown
      // direction, nothing.
      {{"SORT_BY USER_NAMES"}, {}},
      {{"SORT_BY PHONE2"}, {}},
      {{"SORT_BY USER_NAME DESCENDING NOW"}, {}},
      {{"SORT_BY USER_NAME\tDESCENDING\tNOW"}, {}},
      {{"SORT_BY USER_NAME DOWN"}, {}},
      {{"SORT_BY USER_NAME ASC"}, {}},
      {{"SORT_BY"}, {}},
      {{"SORT_BY DESCENDING"}, {}},
      // The first four valid lines, in file order; an ignored line takes no place, a key given
      // twice takes two.
      {{"SORT_BY USER_AGE", "SORT_BY NONSENSE", "SORT_BY USER_NAME DESCENDING", "SORT_BY USER_AGE",
        "SORT_BY USER_CITY_STATE_ZIP", "SORT_BY PHONE"},
       {{kAge, false}, {kName, true}, {kAge, false}, {kCity, false}}},
      // PASSWORD only with SHOW_PASSWORDS, wherever that stands; otherwise it takes no place.
      {{"SORT_BY PASSWORD", "SORT_BY USER_NAME"}, {{kName, false}}},
      {{"SORT_BY PASSWORD DESCENDING", "SORT_BY USER_NAME", "SHOW_PASSWORDS"},
       {{kPassword, true}, {kName, false}}},
      {{"SHOW_PASSWORDS", "SORT_BY PASSWORD"}, {{kPassword, false}}},
      {{"SORT_BY PASSWORD", "SORT_BY USER_NAME", "SORT_BY USER_AGE", "SORT_BY PHONE",
        "SORT_BY PASSWORD", "SORT_BY PHONE_2"},
       {{kName, false}, {kAge, false}, {kPhone, false}, {kPhone2, false}}},
      {{"SORT_BY PASSWORD", "SORT_BY USER_NAME", "SORT_BY USER_AGE", "SORT_BY PHONE",
        "SORT_BY PASSWORD", "SORT_BY PHONE_2", "SHOW_PASSWORDS"},
       {{kPassword, false}, {kName, false}, {kAge, false}, {kPhone, false}}},
  };
  for (const Case& c : cases) {
    Settings settings = Apply(c.lines);
    // SortKeys chooses the keys when it is called, which is why SHOW_PASSWORDS may follow the sort
    // lines. Of PASSWORD, USER_NAME, USER_AGE, PHONE, PASSWORD, PHONE_2 it returns the first four
    // when passwords are shown; when they are not, both PASSWORD keys drop out and PHONE_2 moves
    // up to fourth. More than four keys must therefore be stored.
    EXPECT_EQ(SortKeys(settings.config), c.keys) << c.lines.front();
    // SORT_BY lists nothing.
    EXPECT_EQ(settings.output_count, 0) << c.lines.front();
  }
}

// With 1000 lines of each kind, the record has to stay bounded and still answer both ways, whether
// passwords turn out to be shown or not.
TEST(ApplyConfigurationLineTest, ManySortByLinesKeepTheRecordSmall) {
  std::vector<std::string> lines(1000, "SORT_BY PASSWORD");
  lines.insert(lines.end(), 1000, "SORT_BY USER_NAME");
  Settings settings = Apply(lines);
  // Four keys of each kind are enough. With passwords shown the first four lines count, and
  // without them the first four that are not PASSWORD, so further lines of either kind cannot
  // change the result.
  EXPECT_LE(settings.config.sort_by.size(), 2 * kMaxSortKeys);
  EXPECT_EQ(SortKeys(settings.config), std::vector<SortKey>(4, SortKey{1, false}));
  // Switched on directly in the same record, after every line was handled, to show that the
  // password keys were kept all along.
  settings.config.show_passwords = true;
  EXPECT_EQ(SortKeys(settings.config), std::vector<SortKey>(4, SortKey{9, false}));
}

// ---------------------------------------------------------------------------------------------
// The file name

TEST(ConfigurationFileNameTest, OneArgumentNamesTheFile) {
  EXPECT_EQ(ConfigurationFileName({}), "SELVAN.CFG");
  // Upper-cased like the other names that are looked up; the directory stays part of the name.
  EXPECT_EQ(ConfigurationFileName({"c:\\bbs\\my.cfg"}), "C:\\BBS\\MY.CFG");
  EXPECT_EQ(ConfigurationFileName({"other.cfg", "more.cfg"}), "SELVAN.CFG");
}

// The file is opened by its full upper-cased path, while the progress line shows only the last
// component.
TEST_F(ReadConfigurationTest, OneArgumentIsReadWithItsShortName) {
  files_.AddFile("C:\\BBS\\MY.CFG", "USER_NAME\r\n");
  files_.AddFile("SELVAN.CFG", "");  // not read
  ASSERT_TRUE(ReadArgs({"c:\\bbs\\my.cfg"}));
  EXPECT_EQ(console_.transcript, "Reading MY.CFG ... Done!\n");
  EXPECT_EQ(settings_.output_order[1], 1);
}

// Only SELVAN.CFG exists here, so a reader that tried the first argument would fail to open it.
TEST_F(ReadConfigurationTest, TwoArgumentsReadTheDefaultFile) {
  files_.AddFile("SELVAN.CFG", "PHONE\r\n");
  ASSERT_TRUE(ReadArgs({"c:\\bbs\\my.cfg", "other"}));
  EXPECT_EQ(console_.transcript, "Reading SELVAN.CFG ... Done!\n");
  EXPECT_EQ(settings_.output_order[10], 1);
}

TEST(ReadOutputPathTest, ReadsTheFileQuietlyWithoutTheExchanges) {
  MemoryFileSystem files;
  // A marker that no configuration here sets, so a failed call that wrote to the result would be
  // noticed.
  std::string output_path = "unchanged";
  EXPECT_FALSE(ReadOutputPath({}, files, output_path));  // no file
  EXPECT_EQ(output_path, "unchanged");

  // A phone criterion without SELVAN.FON: the exchanges are not read, so nothing fails.
  files.AddFile("SELVAN.CFG", "\xEF\xBB\xBFOUTPUT_PATH\r\nSEARCH_LOCAL_PHONE\r\nUSER_NAME\r\n");
  ASSERT_TRUE(ReadOutputPath({}, files, output_path));
  // This also proves that the byte-order mark was skipped: as part of the first line it would keep
  // OUTPUT_PATH from matching, and the result would be the default SELVAN.TXT.
  EXPECT_EQ(output_path, "");

  files.AddFile("C:\\MY.CFG", "% the list\r\noutput_path c:\\lists\\mail.txt\r\n");
  ASSERT_TRUE(ReadOutputPath({"c:\\my.cfg"}, files, output_path));
  EXPECT_EQ(output_path, "c:\\lists\\mail.txt");  // the list's name as written
  // With two arguments the name falls back to SELVAN.CFG, whose OUTPUT_PATH line is empty, so the
  // result changes back from the path just read.
  ASSERT_TRUE(ReadOutputPath({"c:\\my.cfg", "two"}, files, output_path));  // SELVAN.CFG
  EXPECT_EQ(output_path, "");

  files.AddFile("C:\\NONE.CFG", "");
  // A file that lists no output field is good enough here. ReadConfiguration would refuse it, but
  // that check comes after the lines are read and is not part of this look ahead.
  ASSERT_TRUE(ReadOutputPath({"c:\\none.cfg"}, files, output_path));
  EXPECT_EQ(output_path, "SELVAN.TXT");  // the default

  // A PDF of labels that no line names is SELVAN.PDF, wherever the format's line stands; one
  // that a line names, even as standard output, keeps that name.
  for (const auto& [config, path] : std::initializer_list<std::pair<const char*, const char*>>{
           {"OUTPUT_FORMAT LABELS\r\nUSER_NAME\r\n", "SELVAN.PDF"},
           {"USER_NAME\r\nOUTPUT_FORMAT LABELS\r\n", "SELVAN.PDF"},
           {"OUTPUT_FORMAT LABELS\r\nOUTPUT_FORMAT CSV\r\n", "SELVAN.TXT"},
           {"OUTPUT_FORMAT LABELS\r\nOUTPUT_PATH SELVAN.TXT\r\n", "SELVAN.TXT"},
           {"OUTPUT_PATH\r\nOUTPUT_FORMAT LABELS\r\n", ""},
           {"OUTPUT_PATH c:\\mail.pdf\r\nOUTPUT_FORMAT LABELS\r\n", "c:\\mail.pdf"},
       }) {
    // The name depends on the finished settings, which FinishSettings completes after the last
    // line, so LABELS followed by CSV ends with SELVAN.TXT. A line that names SELVAN.TXT keeps it
    // although that equals the default, so whether a line named the list matters, not just the
    // text of the path.
    files.AddFile("C:\\LABELS.CFG", config);
    ASSERT_TRUE(ReadOutputPath({"c:\\labels.cfg"}, files, output_path));
    EXPECT_EQ(output_path, path) << config;
  }

  files.FaultsFor("C:\\NONE.CFG").read = true;
  files.AddFile("C:\\NONE.CFG", "OUTPUT_PATH\r\n");
  output_path = "unchanged";
  // The file opens and then fails while being read. The path is copied out only after a complete
  // reading, so the caller's string stays as it was.
  EXPECT_FALSE(ReadOutputPath({"c:\\none.cfg"}, files, output_path));
  EXPECT_EQ(output_path, "unchanged");
}

// ---------------------------------------------------------------------------------------------
// Reading the file

TEST_F(ReadConfigurationTest, LinesAreNormalisedBeforeTheKeywordsAreTried) {
  ASSERT_TRUE(
      Read("  status_path c:\\bbs\\data   \r\n"
           "user_name\r\n"
           "\tPHONE\r\n"
           "   Phone_2 \t \r\n"));
  EXPECT_EQ(console_.transcript, "Reading SELVAN.CFG ... Done!\n");
  // The path is upper-cased and has lost the blanks on both sides, the three before the line end
  // included. The positions below follow the order of the lines, not the order of the slots.
  EXPECT_EQ(settings_.config.status_path, "C:\\BBS\\DATA");
  EXPECT_EQ(settings_.output_order[1], 1);
  EXPECT_EQ(settings_.output_order[10], 2);
  EXPECT_EQ(settings_.output_order[11], 3);
  EXPECT_EQ(settings_.output_count, 3);
}

// A tab counts as a blank wherever the reader looks for one: around the line, in front of a
// value and between its words; inside a word it stays part of it.
TEST_F(ReadConfigurationTest, TabsAreBlanks) {
  const struct {
    std::string line;
    std::string_view keyword;
    // Blanks between words are shown as one space, so a tab on each side of >= still reads as ">=
    // 50". In a path the tab is part of the value and stays.
    std::string value;  // as the settings listing shows it
  } cases[] = {
      {"STATUS_PATH\tC:\\BBS", "STATUS_PATH", "C:\\BBS"},
      {"OUTPUT_PATH TAB.TXT\t", "OUTPUT_PATH", "TAB.TXT"},
      {"\t OUTPUT_HEADER_PATH\t\tHEAD.TXT \t", "OUTPUT_HEADER_PATH", "HEAD.TXT"},
      {"OUTPUT_PATH MY\tLIST.TXT", "OUTPUT_PATH", "MY\tLIST.TXT"},
      {"SEARCH_SL\t>=\t50", "SEARCH_SL", ">= 50"},
      {"SEARCH_AR\t>=\tAB", "SEARCH_AR", ">= AB"},
      {"SINGLE_LINE\t3", "SINGLE_LINE", "3 (one line per user, columns 3 blanks apart)"},
      {"SEARCH_USER_NUMBER\t12", "SEARCH_USER_NUMBER", "12 (only the user of record 12)"},
      {"SEARCH_LOCAL_PHONE\tPHONE2\t", "SEARCH_LOCAL_PHONE", "PHONE2 (the PHONE_2 field)"},
      {"OUTPUT_FORMAT\tCSV", "OUTPUT_FORMAT", "CSV"},
      {"SORT_BY\tUSER_NAME\tDESCENDING", "SORT_BY", "USER_NAME descending"},
  };
  // Needed for the SEARCH_LOCAL_PHONE case alone: it sets a phone criterion, and the reading would
  // fail without the exchange file.
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    // The USER_NAME line is there because a configuration that lists no output field is refused.
    // Settings of the round before do not linger, since each reading starts from the defaults.
    ASSERT_TRUE(Read(c.line + "\r\nUSER_NAME\r\n")) << console_.transcript;
    EXPECT_EQ(SettingValueText(c.keyword, settings_.config), c.value);
  }
}

TEST_F(ReadConfigurationTest, CommentsAndBlankLinesAreSkippedButAdvanceTheSpinner) {
  // A percent sign makes a comment only as the first character after the blanks. In the last line
  // it comes later, so USER_NAME is taken and the rest of the line has no effect.
  ASSERT_TRUE(
      Read("% USER_AGE\r\n"
           "     \r\n"
           "\r\n"
           "   %USER_AGE\r\n"
           "USER_NAME % comment\r\n"));
  // Five counts for five lines: the spinner follows the lines read, whether or not they do
  // anything.
  EXPECT_EQ(console_.spinner, Counts(5));
  EXPECT_EQ(settings_.output_order[66], 0);
  EXPECT_EQ(settings_.output_order[1], 1);
  EXPECT_EQ(settings_.output_count, 1);
}

TEST_F(ReadConfigurationTest, EveryLineEndIsALineEnd) {
  // Each of these must read as the same three lines. In the last one, anything after the Ctrl-Z is
  // not read, and the line it cuts off still counts although no line end follows.
  const char* files[] = {
      "SINGLE_LINE 3\r\nUSER_NAME\r\nUSER_AGE\r\n",
      "SINGLE_LINE 3\nUSER_NAME\nUSER_AGE\n",
      "SINGLE_LINE 3\rUSER_NAME\rUSER_AGE\r",
      "SINGLE_LINE 3\r\nUSER_NAME\nUSER_AGE",  // the last line without a line end
      "SINGLE_LINE 3\rUSER_NAME\r\nUSER_AGE\x1A"
      "PHONE\r\n",  // Ctrl-Z ends the file
  };
  for (const char* contents : files) {
    SCOPED_TRACE(testing::PrintToString(std::string(contents)));
    // The spinner would otherwise hold the counts of the earlier files too, and the comparison
    // with 1, 2, 3 would fail from the second round on.
    console_ = RecordingConsole{};
    ASSERT_TRUE(Read(contents));
    // Exactly three counts show that a carriage return with its line feed is one line end; taken
    // as two, they would add empty lines that are counted.
    EXPECT_EQ(console_.spinner, Counts(3));
    EXPECT_EQ(settings_.config.single_line, 3);
    EXPECT_EQ(settings_.output_order[1], 1);
    EXPECT_EQ(settings_.output_order[66], 2);
    EXPECT_EQ(settings_.output_order[10], 0);
    EXPECT_EQ(settings_.output_count, 2);
  }
}

TEST_F(ReadConfigurationTest, ByteOrderMarkAtTheStartIsNotPartOfTheFirstLine) {
  ASSERT_TRUE(Read("\xEF\xBB\xBFSTATUS_PATH D:\\HOST\r\nUSER_NAME\r\n\xEF\xBB\xBFUSER_AGE\r\n"));
  EXPECT_EQ(console_.transcript, "Reading SELVAN.CFG ... Done!\n");
  EXPECT_EQ(console_.spinner, Counts(3));
  EXPECT_EQ(settings_.config.status_path, "D:\\HOST");
  EXPECT_EQ(settings_.output_order[1], 1);
  // Anywhere else the three bytes are characters of their line, which then begins with no
  // keyword.
  EXPECT_EQ(settings_.output_order[66], 0);
}

TEST_F(ReadConfigurationTest, OnlyTheFirst255CharactersOfALineAreRead) {
  // The cut falls inside PHONE_2, so the line reads as PHONE; the rest of a long line is
  // skipped, not read as a line of its own.
  const std::string phone_line = std::string(250, ' ') + "PHONE_2" + std::string(43, 'X');
  // USER_AGE begins at character 256, just past the limit. If the tail were read as a line of its
  // own, slot 66 would be set.
  const std::string skipped_tail = std::string(255, 'X') + "USER_AGE";
  ASSERT_TRUE(Read(phone_line + "\r\n" + skipped_tail + "\r\nUSER_NAME\r\n"));
  EXPECT_EQ(phone_line.size(), 300u);
  EXPECT_EQ(console_.spinner, Counts(3));
  // 250 blanks and the five letters of PHONE make up the 255 characters; the _2 falls behind the
  // cut.
  EXPECT_EQ(settings_.output_order[10], 1);
  EXPECT_EQ(settings_.output_order[11], 0);
  EXPECT_EQ(settings_.output_order[66], 0);
  // Position 2, right after PHONE, so the line of X characters took no position; the three counts
  // above show that each long line was counted once.
  EXPECT_EQ(settings_.output_order[1], 2);

  // A 255-character line is whole.
  console_ = RecordingConsole{};
  // 248 blanks and the 7 characters of PHONE_2 are exactly 255, so the limit itself is still
  // inside the line.
  ASSERT_TRUE(Read(std::string(248, ' ') + "PHONE_2\r\n"));
  EXPECT_EQ(settings_.output_order[11], 1);
}

TEST_F(ReadConfigurationTest, SpinnerCountsEveryLineWithoutWrapping) {
  std::string contents;
  // Even numbers give a field and odd ones a comment, so 150 of the 300 lines are output lines.
  // 300 is more than a byte holds, so a count kept in one would start over at 256.
  for (int n = 0; n < 300; ++n) contents += n % 2 ? "% note\r\n" : "USER_NAME\r\n";
  ASSERT_TRUE(Read(contents));
  EXPECT_EQ(console_.spinner, Counts(300));
  EXPECT_EQ(settings_.output_count, 150);
  EXPECT_EQ(settings_.output_order[1], 150);
}

TEST_F(ReadConfigurationTest, StartsFromTheDefaultsAndTakesToday) {
  // Leftovers that a reading must not keep: the file names neither a path nor passwords nor slot
  // 5, so these could survive only if the settings were not replaced first.
  settings_.config.status_path = "D:\\OLD";
  settings_.config.show_passwords = true;
  settings_.output_order[5] = 9;
  settings_.output_count = 9;
  ASSERT_TRUE(Read("USER_AGE\r\n"));
  EXPECT_EQ(settings_.config.status_path, "C:\\BBS");
  EXPECT_FALSE(settings_.config.show_passwords);
  EXPECT_EQ(settings_.output_order[5], 0);
  // Position 1 and not 10: the count also starts again from 0.
  EXPECT_EQ(settings_.output_order[66], 1);
  EXPECT_EQ(settings_.output_count, 1);
  EXPECT_EQ(settings_.today.text, "12/22/26");
  EXPECT_EQ(settings_.today.year, 2026);
  EXPECT_EQ(settings_.today.month, 12);
  EXPECT_EQ(settings_.today.day, 22);
  // The message window is set once per reading, before the file is opened.
  EXPECT_EQ(console_.windows, 1);
  EXPECT_FALSE(exchanges_.loaded());
}

// ---------------------------------------------------------------------------------------------
// Failures

TEST_F(ReadConfigurationTest, FailureTranscripts) {
  struct Case {
    const char* name;
    const char* contents;  // nullptr: no file
    // Which operations on the file fail; with none set the file behaves normally.
    MemoryFileSystem::Faults faults;
    const char* transcript;
  };
  using Faults = MemoryFileSystem::Faults;
  // The transcripts show how far each reading came. A file that cannot be opened gives no
  // "Reading" line. A failure to read or close leaves that line without "Done!", and when both
  // fail, both are reported in that order. A file read well but listing no field gets "Done!"
  // first and then the refusal, so that check follows the whole reading. A SORT_BY line does not
  // count as listing its field.
  const Case cases[] = {
      {"missing", nullptr, Faults{},
       "\a\a\aUnable to access SELVAN.CFG!\n  SELVAN.CFG: No such file or directory\n"},
      {"open", "USER_NAME\r\n", Faults{.open = true},
       "\a\a\aUnable to access SELVAN.CFG!\n  SELVAN.CFG: Permission denied\n"},
      {"read", "USER_NAME\r\n", Faults{.read = true},
       "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"},
      {"read and close", "USER_NAME\r\n", Faults{.read = true, .close = true},
       "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"
       "\a\a\aUnable to close SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"},
      {"end test", "USER_NAME\r\n", Faults{.at_end = true},
       "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"},
      {"end test and close", "USER_NAME\r\n", Faults{.at_end = true, .close = true},
       "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"
       "\a\a\aUnable to close SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"},
      {"close", "USER_NAME\r\n", Faults{.close = true},
       "Reading SELVAN.CFG ... \a\a\aUnable to close SELVAN.CFG!\n"
       "  SELVAN.CFG: Input/output error\n"},
      {"empty", "", Faults{},
       "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n"
       "  SELVAN.CFG: no line of it names an output field\n"},
      {"settings only", "STATUS_PATH C:\\BBS\r\n% USER_NAME\r\nTELEPHONE\r\n", Faults{},
       "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n"
       "  SELVAN.CFG: no line of it names an output field\n"},
      {"sort keys only", "SORT_BY USER_NAME\r\nsort_by user_age descending\r\n", Faults{},
       "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n"
       "  SELVAN.CFG: no line of it names an output field\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // New for every case, in place of the fixture's own, so neither the faults nor the transcript
    // of one case carries over to the next.
    MemoryFileSystem files;
    RecordingConsole console;
    // A null leaves the file out altogether, while the empty string makes a file without lines;
    // the two fail in different ways.
    if (c.contents) {
      files.AddFile("SELVAN.CFG", c.contents);
      files.FaultsFor("SELVAN.CFG") = c.faults;
    }
    Settings settings;
    StringTree exchanges;
    EXPECT_FALSE(
        console.ShowFailures(ReadConfiguration({}, kToday, files, console, settings, exchanges)));
    EXPECT_EQ(console.transcript, c.transcript);
    // Holds for the missing file too, because the window is set before the attempt to open it.
    EXPECT_EQ(console.windows, 1);
    EXPECT_FALSE(exchanges.loaded());
  }
}

TEST_F(ReadConfigurationTest, FailuresNameTheLastComponentOfTheArgument) {
  // The message itself uses the short name, and the line below it gives the full upper-cased path,
  // so a sysop with several files of one name can tell which was meant.
  EXPECT_FALSE(ReadArgs({"c:\\bbs\\cfg\\mine.cfg"}));
  EXPECT_EQ(
      console_.transcript,
      "\a\a\aUnable to access MINE.CFG!\n  C:\\BBS\\CFG\\MINE.CFG: No such file or directory\n");

  console_ = RecordingConsole{};
  // The same file now exists but holds only a comment, which takes the other way to a failure: the
  // names must be given in the same two forms there.
  files_.AddFile("C:\\BBS\\CFG\\MINE.CFG", "% nothing\r\n");
  EXPECT_FALSE(ReadArgs({"c:\\bbs\\cfg\\mine.cfg"}));
  EXPECT_EQ(console_.transcript,
            "Reading MINE.CFG ... Done!\n\a\a\aNo Output Options listed in MINE.CFG!\n"
            "  C:\\BBS\\CFG\\MINE.CFG: no line of it names an output field\n");
}

// ---------------------------------------------------------------------------------------------
// The exchange file

TEST_F(ReadConfigurationTest, PhoneCriterionLoadsTheExchanges) {
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  ASSERT_TRUE(Read("SEARCH_REMOTE_PHONE\r\nUSER_NAME\r\n"));
  EXPECT_EQ(console_.transcript, "Reading SELVAN.CFG ... Done!\nReading SELVAN.FON ... Done!\n");
  // 1 and 2 are the two lines of SELVAN.CFG. The count starts again for SELVAN.FON, where the
  // three lines give a single step.
  EXPECT_EQ(console_.spinner, (std::vector<uint32_t>{1, 2, 1}));
  EXPECT_TRUE(exchanges_.loaded());
  // The entry is found under 555 and 123 joined by a hyphen.
  EXPECT_TRUE(exchanges_.FindKey("555-123"));
}

TEST_F(ReadConfigurationTest, WithoutPhoneCriterionTheExchangeFileIsNeverOpened) {
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  // Any attempt to open the exchange file would now fail the reading, so success means that it was
  // not tried. HOME is no known selector, so the SEARCH_LOCAL_PHONE line sets no criterion.
  files_.FaultsFor("SELVAN.FON").open = true;
  ASSERT_TRUE(Read("SEARCH_LOCAL_PHONE HOME\r\nUSER_NAME\r\n"));
  EXPECT_EQ(console_.transcript, "Reading SELVAN.CFG ... Done!\n");
  EXPECT_FALSE(exchanges_.loaded());
}

TEST_F(ReadConfigurationTest, MissingExchangeFileStopsAfterTheConfigurationLine) {
  // The configuration itself is read to its end and reported with "Done!"; the failure belongs to
  // the exchange file and carries its name.
  EXPECT_FALSE(Read("SEARCH_LOCAL_PHONE PHONE2\r\nUSER_NAME\r\n"));
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n\a\a\aUnable to access SELVAN.FON!\n"
            "  SELVAN.FON: No such file or directory\n");
  EXPECT_FALSE(exchanges_.loaded());
}

TEST_F(ReadConfigurationTest, OutputCheckComesBeforeTheExchanges) {
  // The exchange file is present and good, so the failure can come only from the missing output
  // field, and the transcript has no line about reading SELVAN.FON.
  files_.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
  EXPECT_FALSE(Read("SEARCH_LOCAL_PHONE\r\n"));
  EXPECT_EQ(console_.transcript,
            "Reading SELVAN.CFG ... Done!\n\a\a\aNo Output Options listed in SELVAN.CFG!\n"
            "  SELVAN.CFG: no line of it names an output field\n");
  EXPECT_FALSE(exchanges_.loaded());
}

}  // namespace
}  // namespace selvan
