/*
 * Pins down how the two criterion parsers read well-formed, jumbled and senseless text. Table
 * tests give each text a fresh criterion and check the operator and value that result. The other
 * tests parse several texts into one criterion, because what a parser leaves alone shows only
 * against an earlier state. Flags builds the expected flag sets from letters, and its own bit
 * positions are checked against plain numbers.
 */
#include "config/criteria.h"

#include <gtest/gtest.h>

#include <string>

namespace selvan {
namespace {

// The flag set of the letters of `letters` (A to Z, or "@" and "[" to "_" for codes 64, 91 to
// 95), each at bit (code - 64).
uint32_t Flags(std::string_view letters) {
  uint32_t set = 0;
  // The shift must stay within 0 to 31, which is why the letters may run only from "@" (64) to "_"
  // (95).
  for (const char c : letters) set |= uint32_t{1} << (c - '@');
  return set;
}

// Digits are joined across whatever separates them: "1.5" reads as 15, and "1,000" as 1000, which
// the upper bound then cuts to 255. In "5>0=" the two operator characters join to ">=" in the same
// way.
TEST(ParseNumericCriterionTest, GathersOperatorAndDigitsWhereverTheyStand) {
  const struct {
    std::string text;
    NumericOperator op;
    int32_t value;
  } cases[] = {
      {">= 50", NumericOperator::kGreaterOrEqual, 50},
      {"50 >=", NumericOperator::kGreaterOrEqual, 50},
      {"5>0=", NumericOperator::kGreaterOrEqual, 50},
      {"50", NumericOperator::kEqual, 50},
      {"", NumericOperator::kEqual, -1},
      {">", NumericOperator::kGreater, -1},
      {"<", NumericOperator::kLess, -1},
      {"< 10", NumericOperator::kLess, 10},
      {"<= 10", NumericOperator::kLessOrEqual, 10},
      {"= 10", NumericOperator::kEqual, 10},
      {"<> 10", NumericOperator::kNotEqual, 10},
      {"> 10", NumericOperator::kGreater, 10},
      {"-5", NumericOperator::kEqual, 5},  // the sign is skipped
      {"1,000", NumericOperator::kEqual, 255},
      {"1.5", NumericOperator::kEqual, 15},
      {"AGE 21 YEARS", NumericOperator::kEqual, 21},
      {"0", NumericOperator::kEqual, 0},
      {"007", NumericOperator::kEqual, 7},
      {"256", NumericOperator::kEqual, 255},
      {"99999999999999999999", NumericOperator::kEqual, 255},  // too long for 32 bits
      {"$FF", NumericOperator::kEqual, -1},  // no hexadecimal here: no digit, so off
      {"$10", NumericOperator::kEqual, 10},
  };
  for (const auto& c : cases) {
    // A new criterion for each case, so that no operator carries over from the case before.
    NumericCriterion criterion;
    ParseNumericCriterion(c.text, criterion, 0, 255);
    EXPECT_EQ(criterion.op, c.op) << "text \"" << c.text << "\"";
    EXPECT_EQ(criterion.value, c.value) << "text \"" << c.text << "\"";
  }
}

// The order of the characters counts: "=>" has those of ">=" but is not an operator. The value is
// still replaced although the operator is not.
TEST(ParseNumericCriterionTest, UnknownOperatorKeepsTheEarlierOne) {
  // The element type is std::string and not auto, because `unknown + " 50"` would not compile for
  // two C strings.
  for (const std::string unknown : {"=>", "=<", "><", "==", ">>", "<<", "<=>", ">=="}) {
    NumericCriterion fresh;
    ParseNumericCriterion(unknown + " 50", fresh, 0, 255);
    EXPECT_EQ(fresh.op, NumericOperator::kEqual) << unknown;  // the default
    EXPECT_EQ(fresh.value, 50) << unknown;

    // Starting from ">=" shows that the operator is really kept; the fresh criterion above would
    // look the same if it were reset to equal.
    NumericCriterion earlier;
    ParseNumericCriterion(">= 50", earlier, 0, 255);
    ParseNumericCriterion(unknown + " 10", earlier, 0, 255);
    EXPECT_EQ(earlier.op, NumericOperator::kGreaterOrEqual) << unknown;
    EXPECT_EQ(earlier.value, 10) << unknown;
  }
}

TEST(ParseNumericCriterionTest, ALaterLineReplacesTheEarlierOne) {
  NumericCriterion criterion;
  ParseNumericCriterion(">= 50", criterion, 0, 255);
  ParseNumericCriterion("10", criterion, 0, 255);  // no operator text: back to equal
  EXPECT_EQ(criterion.op, NumericOperator::kEqual);
  EXPECT_EQ(criterion.value, 10);

  ParseNumericCriterion("<", criterion, 0, 255);  // no digits: off, whatever the operator
  EXPECT_EQ(criterion.op, NumericOperator::kLess);
  EXPECT_EQ(criterion.value, -1);
}

// The bounds themselves are allowed values, as 2500 shows, and a number below the range rises to
// the lower bound: 3 in 5..10 gives 5. The last two cases use the widest upper bound, so that the
// result of reading the digits is seen uncut.
TEST(ParseNumericCriterionTest, BoundsTheValue) {
  const struct {
    std::string text;
    int32_t low, high, value;
  } cases[] = {
      {"2501", 0, 2500, 2500},
      {"2500", 0, 2500, 2500},
      {"300", 0, 2500, 300},
      {"1,000", 0, 255, 255},
      {"3", 5, 10, 5},
      {"0", 1, 10, 1},
      {"2147483647", 0, 2147483647, 2147483647},
      {"2147483648", 0, 2147483647, 214748364},  // the digit that overflows is dropped
  };
  for (const auto& c : cases) {
    NumericCriterion criterion;
    ParseNumericCriterion(c.text, criterion, c.low, c.high);
    EXPECT_EQ(criterion.value, c.value) << c.text << " in " << c.low << ".." << c.high;
  }
}

// Order and repetition of letters make no difference, since each letter only sets its bit. The
// whole alphabet fills bits 1 to 26, which is 0x07FFFFFE. Where an unknown operator such as "=>"
// expects kEqual, that is the default of the fresh criterion being kept.
TEST(ParseFlagCriterionTest, GathersLettersAndOperator) {
  const struct {
    std::string text;
    FlagOperator op;
    uint32_t flags;
  } cases[] = {
      {"ABC", FlagOperator::kEqual, Flags("ABC")},
      {"CBA", FlagOperator::kEqual, Flags("ABC")},
      {">= A", FlagOperator::kInclude, Flags("A")},
      {"<= AB", FlagOperator::kWithin, Flags("AB")},
      {"<> AB", FlagOperator::kDiffer, Flags("AB")},
      {"= Z", FlagOperator::kEqual, Flags("Z")},
      {"A>B=", FlagOperator::kInclude, Flags("AB")},
      {"> A", FlagOperator::kEqual, Flags("A")},  // a lone ">" is no flag operator
      {"< A", FlagOperator::kEqual, Flags("A")},
      {"=> A", FlagOperator::kEqual, Flags("A")},
      {"123", FlagOperator::kEqual, 0},
      {"", FlagOperator::kEqual, 0},
      {">= 1", FlagOperator::kInclude, 0},
      {"@[\\]^_ ab", FlagOperator::kEqual, 0},  // only A to Z are letters here
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", FlagOperator::kEqual, 0x07FFFFFEu},
      {"A, A, A", FlagOperator::kEqual, Flags("A")},
  };
  for (const auto& c : cases) {
    FlagCriterion criterion;
    ParseFlagCriterion(c.text, criterion);
    EXPECT_EQ(criterion.op, c.op) << "text \"" << c.text << "\"";
    EXPECT_EQ(criterion.flags, c.flags) << "text \"" << c.text << "\"";
  }
  // Flags and the parser compute a bit by the same expression, so comparing them would not notice
  // a shift common to both. These fixed values do.
  EXPECT_EQ(Flags("A"), 2u);
  EXPECT_EQ(Flags("Z"), uint32_t{1} << 26);
}

TEST(ParseFlagCriterionTest, ALaterLineReplacesTheSetAndKeepsAnUnknownOperator) {
  FlagCriterion criterion;
  ParseFlagCriterion(">= AB", criterion);
  // A lone ">" is unknown here, so kInclude stays, while the set changes from A and B to C alone.
  ParseFlagCriterion("> C", criterion);
  EXPECT_EQ(criterion.op, FlagOperator::kInclude);
  EXPECT_EQ(criterion.flags, Flags("C"));
  ParseFlagCriterion("<=", criterion);  // an empty set turns the criterion off
  EXPECT_EQ(criterion.op, FlagOperator::kWithin);
  EXPECT_EQ(criterion.flags, 0u);
  // An empty operator text is not an unknown one: it resets kWithin to kEqual where ">" would have
  // kept it.
  ParseFlagCriterion("D", criterion);
  EXPECT_EQ(criterion.op, FlagOperator::kEqual);
  EXPECT_EQ(criterion.flags, Flags("D"));
}

}  // namespace
}  // namespace selvan
