/*
 * Checks the label readers, the effective skip, the built-in sheets and the number parser. One
 * table drives all the readers through a common function pointer type, giving each a fresh
 * LabelSettings and comparing it with a copy when the value is refused. The later tests apply
 * several readers to one LabelSettings in turn, where each result builds on the lines before it.
 * The sheet figures are written out a second time, so a change to the built-in table has to be
 * made here too.
 */
#include "config/label_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

using Reader = LabelValue (*)(std::string_view, LabelSettings&);

// One reader call and its expected result; the keyword serves only to name the case in a failure
// message.
struct ValueCase {
  const char* keyword;
  Reader read;
  std::string value;
  LabelValue expected;
};

// Every reader, with a value it takes and the values it refuses; a refused value leaves every
// setting as it was.
TEST(LabelSettingsTest, ReadersTakeGoodValuesAndLeaveTheSettingsOtherwise) {
  // The first custom sheet fills its page exactly across: 2 * 70 + 70 = 210, and 7 * 37 + 37 = 296
  // fits into 297 down. Four columns need 280, and a pitch of 60 is less than the width of 70. The
  // limits themselves are taken, as with offsets of -10 and 10 or equal font sizes.
  const std::vector<ValueCase> cases = {
      {"LABEL_SHEET", ReadLabelSheet, "AVERY_L7163", LabelValue::kTaken},
      {"LABEL_SHEET", ReadLabelSheet, "ENVELOPE_DL", LabelValue::kTaken},
      {"LABEL_SHEET", ReadLabelSheet, "AVERY_5162", LabelValue::kUnknown},
      {"LABEL_SHEET", ReadLabelSheet, "", LabelValue::kUnknown},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3 8 0 0 70 37", LabelValue::kTaken},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3 8 0 0 70", LabelValue::kUnknown},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3 8 0 0 70 37 1", LabelValue::kUnknown},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3.5 8 0 0 70 37", LabelValue::kUnknown},
      {"LABEL_CUSTOM", ReadLabelCustom, "210,0 297 70 37 3 8 0 0 70 37", LabelValue::kUnknown},
      // A fourth column runs off the page; labels closer than their size overlap.
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 4 8 0 0 70 37", LabelValue::kOutOfRange},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3 8 0 0 60 37", LabelValue::kOutOfRange},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 0 37 3 8 0 0 70 37", LabelValue::kOutOfRange},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 0 8 0 0 70 37", LabelValue::kOutOfRange},
      {"LABEL_CUSTOM", ReadLabelCustom, "210 297 70 37 3 8 -1 0 70 37", LabelValue::kOutOfRange},
      {"LABEL_SKIP", ReadLabelSkip, "29", LabelValue::kTaken},
      {"LABEL_SKIP", ReadLabelSkip, "1000", LabelValue::kOutOfRange},
      {"LABEL_SKIP", ReadLabelSkip, "-1", LabelValue::kUnknown},
      {"LABEL_SKIP", ReadLabelSkip, "2 3", LabelValue::kUnknown},
      {"LABEL_OFFSET", ReadLabelOffset, "-10 10", LabelValue::kTaken},
      {"LABEL_OFFSET", ReadLabelOffset, "1.5 -.25", LabelValue::kTaken},
      {"LABEL_OFFSET", ReadLabelOffset, "10.01 0", LabelValue::kOutOfRange},
      {"LABEL_OFFSET", ReadLabelOffset, "2", LabelValue::kUnknown},
      {"LABEL_OFFSET", ReadLabelOffset, "1E1 0", LabelValue::kUnknown},
      {"LABEL_FONT", ReadLabelFont, "DEJAVU SANS", LabelValue::kTaken},
      {"LABEL_FONT", ReadLabelFont, "", LabelValue::kUnknown},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "12 8.5", LabelValue::kTaken},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "9 9", LabelValue::kTaken},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "8 9", LabelValue::kOutOfRange},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "10 3", LabelValue::kOutOfRange},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "73 7", LabelValue::kOutOfRange},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "10", LabelValue::kUnknown},
      {"LABEL_FONT_SIZE", ReadLabelFontSize, "10PT 7", LabelValue::kUnknown},
      {"LABEL_PADDING", ReadLabelPadding, "0", LabelValue::kTaken},
      {"LABEL_PADDING", ReadLabelPadding, "2.5", LabelValue::kTaken},
      {"LABEL_PADDING", ReadLabelPadding, "-1", LabelValue::kOutOfRange},
      {"LABEL_PADDING", ReadLabelPadding, "11", LabelValue::kOutOfRange},
      {"LABEL_PADDING", ReadLabelPadding, "WIDE", LabelValue::kUnknown},
      {"LABEL_OUTLINES", ReadLabelOutlines, "", LabelValue::kTaken},
      {"LABEL_HOUSEHOLDS", ReadLabelHouseholds, "", LabelValue::kTaken},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + c.value);
    LabelSettings settings;
    // Taken after construction, so it holds the defaults that a refused value must leave in place.
    const LabelSettings before = settings;
    EXPECT_EQ(c.read(c.value, settings), c.expected);
    // The outlines and households flags are not compared: their readers have no refusing case.
    if (c.expected != LabelValue::kTaken) {
      EXPECT_EQ(settings.sheet, before.sheet);
      EXPECT_EQ(settings.skip, before.skip);
      EXPECT_EQ(settings.offset_x, before.offset_x);
      EXPECT_EQ(settings.offset_y, before.offset_y);
      EXPECT_EQ(settings.font, before.font);
      EXPECT_EQ(settings.font_max, before.font_max);
      EXPECT_EQ(settings.font_min, before.font_min);
      EXPECT_EQ(settings.padding, before.padding);
    }
  }
}

TEST(LabelSettingsTest, TakenValuesLandInTheirSettings) {
  LabelSettings settings;
  // The defaults come first, before any reader has changed them.
  EXPECT_EQ(settings.sheet.name, "AVERY_5160");
  EXPECT_EQ(settings.font, "Liberation Sans");
  EXPECT_EQ(settings.font_max, 10);
  EXPECT_EQ(settings.font_min, 7);
  EXPECT_DOUBLE_EQ(settings.padding, 1.6);

  // These figures pass the fit check: across, 4.7625 + 2 * 69.85 + 66.675 = 211.1375 of 215.9;
  // down, 12.7 + 9 * 25.4 + 25.4 = 266.7 of 279.4.
  ASSERT_EQ(ReadLabelCustom("215.9 279.4 66.675 25.4 3 10 4.7625 12.7 69.85 25.4", settings),
            LabelValue::kTaken);
  EXPECT_EQ(settings.sheet.name, "CUSTOM");
  // Parsed fractions are compared with EXPECT_DOUBLE_EQ, which allows a few units in the last
  // place, because the parser adds them up digit by digit.
  EXPECT_DOUBLE_EQ(settings.sheet.label_width, 66.675);
  EXPECT_DOUBLE_EQ(settings.sheet.left, 4.7625);
  EXPECT_EQ(settings.sheet.columns, 3);
  EXPECT_EQ(settings.sheet.rows, 10);
  EXPECT_FALSE(settings.sheet.envelope);

  ASSERT_EQ(ReadLabelOffset("-1.25 0.5", settings), LabelValue::kTaken);
  EXPECT_DOUBLE_EQ(settings.offset_x, -1.25);
  EXPECT_DOUBLE_EQ(settings.offset_y, 0.5);
  ASSERT_EQ(ReadLabelFontSize("12 8.5", settings), LabelValue::kTaken);
  EXPECT_EQ(settings.font_max, 12);
  EXPECT_EQ(settings.font_min, 8.5);
  // Blanks at both ends are dropped, while the one inside the family name stays.
  ASSERT_EQ(ReadLabelFont("  DEJAVU SANS ", settings), LabelValue::kTaken);
  EXPECT_EQ(settings.font, "DEJAVU SANS");
  ASSERT_EQ(ReadLabelOutlines("", settings), LabelValue::kTaken);
  ASSERT_EQ(ReadLabelHouseholds("", settings), LabelValue::kTaken);
  EXPECT_TRUE(settings.outlines);
  EXPECT_TRUE(settings.households);
}

// A skip the sheet cannot hold is not used: the sheet may be named after the skip.
TEST(LabelSettingsTest, SkipAppliesOnlyWithinOneSheet) {
  LabelSettings settings;
  // The default sheet has 3 * 10 = 30 labels, so 29 is the highest skip that still leaves one to
  // print on.
  ASSERT_EQ(ReadLabelSkip("29", settings), LabelValue::kTaken);
  EXPECT_EQ(EffectiveLabelSkip(settings), 29);
  ASSERT_EQ(ReadLabelSheet("AVERY_5163", settings), LabelValue::kTaken);  // 10 a sheet
  // The stored skip is still 29; only the effective one falls to 0, since 29 is not below 2 * 5 =
  // 10.
  EXPECT_EQ(EffectiveLabelSkip(settings), 0);
  // The highest skip that this sheet allows.
  ASSERT_EQ(ReadLabelSkip("9", settings), LabelValue::kTaken);
  EXPECT_EQ(EffectiveLabelSkip(settings), 9);
}

TEST(LabelSheetTest, BuiltInSheetsHaveTheirMakersFigures) {
  struct Expected {
    const char* name;
    double page_width, page_height;
    int columns, rows;
    double label_width, label_height, left, top, pitch_x, pitch_y;
  };
  const Expected sheets[] = {
      {"AVERY_5160", 215.9, 279.4, 3, 10, 66.68, 25.40, 4.78, 12.70, 69.85, 25.40},
      {"AVERY_5161", 215.9, 279.4, 2, 10, 101.6, 25.4, 3.96, 12.70, 106.36, 25.40},
      {"AVERY_5163", 215.9, 279.4, 2, 5, 101.6, 50.8, 3.96, 12.70, 106.36, 50.80},
      {"AVERY_L7160", 210, 297, 3, 7, 63.5, 38.1, 7.20, 15.15, 66.04, 38.10},
      {"AVERY_L7163", 210, 297, 2, 7, 99.06, 38.1, 4.67, 15.15, 101.6, 38.10},
      {"ZWECKFORM_3422", 210, 297, 3, 8, 70, 35, 0, 8.43, 70, 35},
      // Envelopes: the block is the right half of the lower half.
      {"ENVELOPE_10", 241.3, 104.775, 1, 1, 120.65, 52.3875, 120.65, 52.3875, 120.65, 52.3875},
      {"ENVELOPE_DL", 220, 110, 1, 1, 110, 55, 110, 55, 110, 55},
      {"ENVELOPE_C5", 229, 162, 1, 1, 114.5, 81, 114.5, 81, 114.5, 81},
  };
  // Every name below must be found, and the names differ, so equal counts mean that no built-in
  // sheet goes unchecked. A new sheet fails here until it gets a row.
  ASSERT_EQ(std::size(sheets), kLabelSheets.size());
  for (const Expected& e : sheets) {
    SCOPED_TRACE(e.name);
    const LabelSheet* sheet = FindLabelSheet(e.name);
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->page_width, e.page_width);
    EXPECT_DOUBLE_EQ(sheet->page_height, e.page_height);
    EXPECT_EQ(sheet->columns, e.columns);
    EXPECT_EQ(sheet->rows, e.rows);
    EXPECT_DOUBLE_EQ(sheet->label_width, e.label_width);
    EXPECT_DOUBLE_EQ(sheet->label_height, e.label_height);
    EXPECT_DOUBLE_EQ(sheet->left, e.left);
    EXPECT_DOUBLE_EQ(sheet->top, e.top);
    EXPECT_DOUBLE_EQ(sheet->pitch_x, e.pitch_x);
    EXPECT_DOUBLE_EQ(sheet->pitch_y, e.pitch_y);
    // Holds because each label grid in the table has two or three columns; a built-in label sheet
    // with a single column would need another way to tell envelopes.
    EXPECT_EQ(sheet->envelope, e.columns == 1);
    // Several sheets use up their page exactly: ZWECKFORM_3422 is 2 * 70 + 70 = 210 wide, and
    // ENVELOPE_DL is 110 + 110 = 220.
    EXPECT_TRUE(LabelSheetFits(*sheet));
    // An envelope is landscape.
    if (sheet->envelope) {
      EXPECT_GT(sheet->page_width, sheet->page_height);
    }
  }
  EXPECT_EQ(FindLabelSheet("avery_5160"), nullptr);  // values come upper-cased
}

TEST(LabelSettingsTest, NumbersAreDecimalsWithADot) {
  struct Case {
    const char* word;
    bool read;
    double value;
  };
  // A digit is needed on at least one side of the dot. A comma, a second dot, an exponent or a
  // word such as INF refuses the text, although strtod would read the last two.
  const Case cases[] = {{"66.68", true, 66.68}, {"-2", true, -2},  {"+3.5", true, 3.5},
                        {".5", true, 0.5},      {"7.", true, 7},   {"", false, 0},
                        {".", false, 0},        {"-", false, 0},   {"1,5", false, 0},
                        {"1.2.3", false, 0},    {"1e3", false, 0}, {"INF", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // Matches no expected value, so a parser that reports success without storing a number is
    // caught.
    double value = -99;
    EXPECT_EQ(ParseLabelNumber(c.word, value), c.read);
    // For a refused word only the return value is checked; the figure in its row is a filler.
    if (c.read) {
      EXPECT_DOUBLE_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace selvan
