/*
 * Checks the comparisons of numbers and flag sets twice over: directly, with tables of expected
 * results for each operator, and through criteria parsed from text as the configuration writes
 * them. The direct tests also pass operator values outside the tables, which must give false. The
 * parsed ones show how an absent value, a zero and an unknown operator in the text change which
 * users are chosen.
 */
#include "report/criteria_match.h"

#include <gtest/gtest.h>

#include <string>

namespace selvan {
namespace {

// The flag set of the letters of `letters` (A to Z, or "@" and "[" to "_" for codes 64, 91 to
// 95), each at bit (code - 64).
uint32_t Flags(std::string_view letters) {
  uint32_t set = 0;
  // "A" is code 65 and sets bit 1, so "AB" gives 2 + 4 = 6; "@" sets bit 0 and "_" bit 31. Codes
  // outside 64 to 95 must not be passed, since the shift would leave the 32 bits.
  for (const char c : letters) set |= uint32_t{1} << (c - '@');
  return set;
}

TEST(CompareNumericTest, EveryOperatorBelowOnAndAboveTheValue) {
  // Expected results for the user values 49, 50 and 51 against the configured 50.
  const struct {
    NumericOperator op;
    // One value on each side of the configured one and the value itself are enough to tell all six
    // operators apart.
    bool below, on, above;
  } cases[] = {
      {NumericOperator::kLess, true, false, false},
      {NumericOperator::kLessOrEqual, true, true, false},
      {NumericOperator::kEqual, false, true, false},
      {NumericOperator::kNotEqual, true, false, true},
      {NumericOperator::kGreaterOrEqual, false, true, true},
      {NumericOperator::kGreater, false, false, true},
      {static_cast<NumericOperator>(0), false, false, false},
      {static_cast<NumericOperator>(7), false, false, false},
      {static_cast<NumericOperator>(-1), false, false, false},
  };
  for (const auto& c : cases) {
    // The operator is printed as a number, which also works for the values that have no name.
    EXPECT_EQ(CompareNumeric(c.op, 49, 50), c.below) << static_cast<int>(c.op);
    EXPECT_EQ(CompareNumeric(c.op, 50, 50), c.on) << static_cast<int>(c.op);
    EXPECT_EQ(CompareNumeric(c.op, 51, 50), c.above) << static_cast<int>(c.op);
  }
  // Signed comparison: a negative age is below every value.
  EXPECT_TRUE(CompareNumeric(NumericOperator::kLess, -61, 0));
  EXPECT_FALSE(CompareNumeric(NumericOperator::kGreaterOrEqual, -1, 0));
}

TEST(NumericCriterionHoldsTest, OffHoldsForEveryUser) {
  NumericCriterion off;
  // An operator without a number leaves the criterion off, so the ">" plays no part and even
  // values outside 0 to 255 hold.
  ParseNumericCriterion(">", off, 0, 255);
  for (const int32_t user : {-32768, -1, 0, 255, 40000})
    EXPECT_TRUE(NumericCriterionHolds(off, user));
}

TEST(NumericCriterionHoldsTest, ParsedCriteriaChooseUsers) {
  NumericCriterion at_least_50;
  ParseNumericCriterion(">= 50", at_least_50, 0, 255);
  // 49 and 50 lie on either side of the limit and show that the limit itself is included.
  EXPECT_FALSE(NumericCriterionHolds(at_least_50, 49));
  EXPECT_TRUE(NumericCriterionHolds(at_least_50, 50));
  EXPECT_TRUE(NumericCriterionHolds(at_least_50, 255));

  NumericCriterion below_zero;  // no security level is below 0
  // The value 0 is in range, so this criterion is on; it simply holds for nobody, unlike one that
  // is off, which holds for everybody.
  ParseNumericCriterion("< 0", below_zero, 0, 255);
  for (const int32_t level : {0, 1, 255}) EXPECT_FALSE(NumericCriterionHolds(below_zero, level));

  NumericCriterion equal_to_50;  // "=>" is no operator: the default "=" stays
  ParseNumericCriterion("=> 50", equal_to_50, 0, 255);
  EXPECT_TRUE(NumericCriterionHolds(equal_to_50, 50));
  EXPECT_FALSE(NumericCriterionHolds(equal_to_50, 51));

  NumericCriterion zero;  // 0 is a value, not "off"
  ParseNumericCriterion("0", zero, 0, 2500);
  EXPECT_TRUE(NumericCriterionHolds(zero, 0));
  EXPECT_FALSE(NumericCriterionHolds(zero, 1));
}

TEST(CompareFlagsTest, SetRelations) {
  // Bits 1 and 2, the value 6. Each user set below is compared with it.
  const uint32_t ab = Flags("AB");
  const struct {
    std::string user;
    // "ABC" shows the difference between the two directions: C lies outside {A, B}, so it is not
    // within, but A and B are both there, so it does include them.
    bool within, equal, differ, include;  // against the configured set {A, B}
  } cases[] = {
      {"", true, false, true, false},    {"A", true, false, true, false},
      {"AB", true, true, false, true},   {"ABC", false, false, true, true},
      {"C", false, false, true, false},  {"BC", false, false, true, false},
      {"@", false, false, true, false},  {"AB@", false, false, true, true},
      {"AB_", false, false, true, true}, {"[", false, false, true, false},
  };
  for (const auto& c : cases) {
    const uint32_t user = Flags(c.user);
    EXPECT_EQ(CompareFlags(FlagOperator::kWithin, user, ab), c.within) << c.user;
    EXPECT_EQ(CompareFlags(FlagOperator::kEqual, user, ab), c.equal) << c.user;
    EXPECT_EQ(CompareFlags(FlagOperator::kDiffer, user, ab), c.differ) << c.user;
    EXPECT_EQ(CompareFlags(FlagOperator::kInclude, user, ab), c.include) << c.user;
    // 0 and 5 are no flag operators, and they must give false even for the set that equals the
    // configured one.
    EXPECT_FALSE(CompareFlags(static_cast<FlagOperator>(0), user, ab)) << c.user;
    EXPECT_FALSE(CompareFlags(static_cast<FlagOperator>(5), user, ab)) << c.user;
  }
  // All 32 members count: the highest bit stands for code 95.
  EXPECT_FALSE(CompareFlags(FlagOperator::kEqual, ab | 0x80000000u, ab));
  // The user lacks bit 31, so the set is not included although A and B are there.
  EXPECT_FALSE(CompareFlags(FlagOperator::kInclude, ab, ab | 0x80000000u));
}

TEST(FlagCriterionHoldsTest, EmptySetHoldsWhateverTheOperator) {
  // None of these texts names a flag, so the set stays empty and the criterion is off, with or
  // without an operator in front.
  for (const std::string text : {"", "123", "<=", ">=", "<>", "= 9"}) {
    FlagCriterion criterion;
    ParseFlagCriterion(text, criterion);
    for (const uint32_t user : {0u, Flags("A"), Flags("XYZ"), 0xFFFFFFFFu}) {
      // Tried with no flags, some flags and all 32, since an operator applied to the empty set
      // would treat these users differently.
      EXPECT_TRUE(FlagCriterionHolds(criterion, user)) << text;
    }
  }
}

TEST(FlagCriterionHoldsTest, ParsedCriteriaChooseUsers) {
  FlagCriterion has_a;
  // Between sets ">=" means "includes": A must be there, and the Q of "AQ" does not matter.
  ParseFlagCriterion(">= A", has_a);
  EXPECT_TRUE(FlagCriterionHolds(has_a, Flags("A")));
  EXPECT_TRUE(FlagCriterionHolds(has_a, Flags("AQ")));
  EXPECT_FALSE(FlagCriterionHolds(has_a, Flags("Q")));
  EXPECT_FALSE(FlagCriterionHolds(has_a, 0));

  FlagCriterion among_ab;
  // "<=" means "within": one flag outside A and B, such as the C of "BC", is enough to fail.
  ParseFlagCriterion("<= AB", among_ab);
  EXPECT_TRUE(FlagCriterionHolds(among_ab, 0));  // no flag at all is among them
  EXPECT_TRUE(FlagCriterionHolds(among_ab, Flags("B")));
  EXPECT_FALSE(FlagCriterionHolds(among_ab, Flags("BC")));
  // "@" is bit 0, a flag like the others, and not an empty set.
  EXPECT_FALSE(FlagCriterionHolds(among_ab, Flags("@")));

  FlagCriterion not_ab;
  ParseFlagCriterion("<> AB", not_ab);
  EXPECT_TRUE(FlagCriterionHolds(not_ab, 0));
  // "<>" compares whole sets. "ABC" holds both A and B and still passes, because C makes it a
  // different set.
  EXPECT_TRUE(FlagCriterionHolds(not_ab, Flags("ABC")));
  EXPECT_FALSE(FlagCriterionHolds(not_ab, Flags("AB")));

  FlagCriterion exactly_a;  // "> A": the default "=" stays
  ParseFlagCriterion("> A", exactly_a);
  EXPECT_TRUE(FlagCriterionHolds(exactly_a, Flags("A")));
  // Were ">" taken as "includes", "AB" would pass here.
  EXPECT_FALSE(FlagCriterionHolds(exactly_a, Flags("AB")));
  EXPECT_FALSE(FlagCriterionHolds(exactly_a, Flags("A@")));
}

}  // namespace
}  // namespace selvan
