/*
 * Pins down the text and number conversions with tables of inputs and expected results, most of
 * them edge cases: missing digits, overflow, blanks against tabs, and texts at the greatest
 * length. The tests share no state and can run in any order. Loops print the offending input where
 * a failed comparison alone would not show which row it came from.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace selvan {
namespace {

// One row for both number readers; the 16-bit results fit the wider field as well.
struct NumberCase {
  std::string text;
  int32_t expected;
};

// Two failures have to be told apart. "ABC" stops at its first character, nothing is left in front
// of it, and the result is -1; "-" leaves a sign without digits, which gives 0. On decimal
// overflow the last digit is dropped instead of wrapping: 2147483648 becomes 214748364.
TEST(NumberFromTextTest, ReadsTheLongestAcceptedLeadingPart) {
  const NumberCase cases[] = {
      {"", -1},
      {"0", 0},
      {"12AB", 12},
      {"12 ", 12},
      {"  12", 12},
      {"ABC", -1},
      {"-", 0},
      {"+", 0},
      {"   ", 0},
      {"  -", 0},
      {"+5", 5},
      {"-5", -5},
      {"  -5x", -5},
      {"- 5", 0},  // a blank after the sign stops the reading behind the sign
      {"1 2", 1},
      {"\t5", -1},  // a tab is not a blank
      {"5\t", 5},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$", 0},
      {"-$", 0},
      {"$G", 0},
      {"$1G", 1},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<int32_t>::min()},
      {"$7FFFFFFF", 2147483647},
      {"$100000000", 0x10000000},  // the ninth digit would overflow and is dropped
      {"-$FFFFFFFF", 1},
      {"2147483647", 2147483647},
      {"2147483648", 214748364},
      {"-2147483647", -2147483647},
      {"-2147483648", -214748364},
      {"99999999999", 999999999},
      {"007", 7},
      {"1.5", 1},
      {"12-", 12},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

// Values past 16 bits wrap: 70000 - 65536 = 4464, and 40000 has its top bit set, so it reads as
// 40000 - 65536 = -25536.
TEST(SmallNumberFromTextTest, KeepsTheLowSixteenBits) {
  const NumberCase cases[] = {
      {"", -1},          {"ABC", -1},    {"65536", 0},     {"70000", 4464},
      {"40000", -25536}, {"65535", -1},  {"32767", 32767}, {"32768", -32768},
      {"-1", -1},        {"$1FFFF", -1}, {"12", 12},       {"   ", 0},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(SmallNumberFromText(c.text), c.expected) << "text \"" << c.text << "\"";
  }
}

TEST(NumberToTextTest, WritesPlainDecimalDigits) {
  EXPECT_EQ(NumberToText(0), "0");
  EXPECT_EQ(NumberToText(7), "7");
  EXPECT_EQ(NumberToText(-61), "-61");
  EXPECT_EQ(NumberToText(2147483647), "2147483647");
  EXPECT_EQ(NumberToText(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(AppendNumberTest, AppendsBehindExistingText) {
  std::string out = "Age ";
  AppendNumber(out, 33);
  out += ',';
  AppendNumber(out, -5);
  out += ',';
  // The two ends of the 64-bit range give the longest texts, 20 characters with the sign for the
  // lowest.
  AppendNumber(out, std::numeric_limits<int64_t>::min());
  out += ',';
  AppendNumber(out, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(out, "Age 33,-5,-9223372036854775808,9223372036854775807");
}

TEST(AppendNumberTest, GroupsOfThreeDigits) {
  const struct {
    int64_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {6253, "6,253"},
      {-6253, "-6,253"},
      {100000, "100,000"},
      {1234567, "1,234,567"},
      {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"},
  };
  // Commas are placed by the digits still to come, with the sign written beforehand and not
  // counted. In -6253 the comma falls where three digits remain, and 100000 gets none in front
  // though six remain.
  for (const auto& c : cases) {
    std::string out = "is ";
    AppendGroupedNumber(out, c.number);
    EXPECT_EQ(out, std::string("is ") + c.text);
  }
}

// The lowest value is left out because it does not survive the trip: its digits, 2147483648,
// overflow before the sign is applied, so one above it is the lowest that reads back unchanged.
TEST(NumberTextTest, RoundTripsThroughBothDirections) {
  const int32_t numbers[] = {0,
                             1,
                             -1,
                             255,
                             -32768,
                             123456789,
                             std::numeric_limits<int32_t>::max(),
                             std::numeric_limits<int32_t>::min() + 1};
  for (const int32_t n : numbers) EXPECT_EQ(NumberFromText(NumberToText(n)), n) << n;
}

// The cut goes by characters, not by value: "-61" loses its sign, while "-5" already has two
// characters and stays as it is.
TEST(TwoDigitTextTest, KeepsTwoCharacters) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"1993", "93"}, {"7", "07"},  {"12", "12"},  {"", ""},
      {"105", "05"},  {"-5", "-5"}, {"-61", "61"},
  };
  for (const auto& c : cases) EXPECT_EQ(TwoDigitText(c.text), c.expected) << c.text;
}

TEST(TrimTest, RemovesOnlyBlanks) {
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(TrimLeft(""), "");
  EXPECT_EQ(TrimRight(""), "");
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  // A tab in front ends the trimming at once, so the blank behind it stays too.
  EXPECT_EQ(TrimLeft("\t a"), "\t a");
  EXPECT_EQ(TrimRight("a \t"), "a \t");
}

TEST(UpperCaseTest, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(UpperCase("abc xyz ABC 019 {}`@"), "ABC XYZ ABC 019 {}`@");
  // Bytes above 127 pass through unchanged, and the z behind them shows that the conversion
  // carries on past them.
  const std::string accented = "\x84\x81\x94z";  // three accented letters of code page 437
  EXPECT_EQ(UpperCase(accented), "\x84\x81\x94Z");
  EXPECT_EQ(UpperCase(""), "");
}

TEST(PadTextTest, FillsWithBlanksToTheWidth) {
  EXPECT_EQ(PadText("ab", 5, true), "   ab");
  EXPECT_EQ(PadText("ab", 5, false), "ab   ");
  EXPECT_EQ(PadText("ab", 2, true), "ab");
  EXPECT_EQ(PadText("ab", 1, false), "ab");
  EXPECT_EQ(PadText("ab", 0, true), "ab");
  // A negative width is treated as 0, so the text comes back as it was.
  EXPECT_EQ(PadText("ab", -3, false), "ab");
  EXPECT_EQ(PadText("", 3, false), "   ");
}

// Widths above 255 are lowered to 255 before the blanks are counted: for "ab" that leaves 255 - 2
// = 253, whether 300 or 40000 was asked for.
TEST(PadTextTest, StopsAtTheGreatestTextLength) {
  EXPECT_EQ(PadText("ab", 255, true), std::string(253, ' ') + "ab");
  EXPECT_EQ(PadText("ab", 300, true), std::string(253, ' ') + "ab");
  EXPECT_EQ(PadText("ab", 40000, false), "ab" + std::string(253, ' '));
  const std::string long_text(300, 'x');
  EXPECT_EQ(PadText(long_text, 400, false), long_text);  // never cut
}

// Whichever of the three separators comes last decides, so mixed paths work. A path that ends in
// one has an empty name, and dots play no part, neither in a directory nor in the name.
TEST(FileNameOfTest, KeepsTheLastComponentWhole) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"C:\\LISTS\\MAIL.TXT", "MAIL.TXT"},
      {"C:\\BBS\\SELVAN.CFG", "SELVAN.CFG"},
      {"OUT\\REPORTFILE.TEXT", "REPORTFILE.TEXT"},
      {"C:\\LISTS\\BDAY_HEADER.TXT", "BDAY_HEADER.TXT"},
      {"A:NOTES", "NOTES"},
      {"", ""},
      {"C:\\DATA\\LIST.BAK.TXT", "LIST.BAK.TXT"},
      {"/home/sysop/LIST.TXT", "LIST.TXT"},
      {"C:\\DIR/SUB\\X.Y", "X.Y"},
      {"DIR/SUB\\X.Y", "X.Y"},
      {"SELVAN.CFG", "SELVAN.CFG"},
      {"C:\\BBS\\", ""},
      {".PROFILE", ".PROFILE"},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"C:\\D.IR\\FILE", "FILE"},
      {"NAME.", "NAME."},
      {"C:", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameOf(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace selvan
