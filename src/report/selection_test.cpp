/*
 * Checks the selection of users by building records field by field, setting criteria in a
 * SearchConfig and comparing the answer of SelectUser with the expected one. Tables of cases walk
 * the operators and their boundaries, while smaller tests combine criteria or call
 * DaysSinceLastCall and PhoneKey directly. The fixtures hold the settings, the current day and the
 * exchange tree, and Selected joins them into a context at each call. A test therefore changes
 * these members first and calls Selected afterwards.
 */
#include "report/selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host_bytes/host_bytes.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

// GoogleTest builds a new fixture for each test, so a test starts with default settings and no
// exchanges. Within one test the members keep their values, which is why the loops below reset
// config themselves.
class SelectionTest : public ::testing::Test {
 protected:
  bool Selected(const UserRecordBytes& user) {
    // The tree is handed over only once it is loaded; until then the context carries a null
    // pointer, and the selection treats no exchange as local.
    SelectionContext context{&config, &today, exchanges.loaded() ? &exchanges : nullptr};
    return SelectUser(UserRecord(user.data()), context);
  }

  SearchConfig config;
  Today today = MakeToday({2026, 11, 1});
  StringTree exchanges;
};

TEST_F(SelectionTest, EveryUserPassesWhenNoCriterionIsSet) {
  EXPECT_TRUE(Selected(UserRecordBytes()));
  UserRecordBytes busy;
  // With the criteria off none of these values may matter: the level is the highest a byte holds,
  // the birthday lies after today and the last call is decades back.
  busy.Set(f::SECURITY_LEVEL, 255)
      .Set(f::DOWNLOAD_SECURITY_LEVEL, 7)
      .SetAccessFlags("ACZ")
      .Set(f::BIRTHDAY, 2030, 1, 1)
      .Set(f::LAST_CALL_DATE, 1980, 1, 1)
      .Set(f::PHONE, "555-123-4567");
  EXPECT_TRUE(Selected(busy));
}

// Each criterion with each of its operators, on either side of its boundary.
TEST_F(SelectionTest, CriteriaAndTheirOperators) {
  // A row holds two functions, one that sets a criterion and one that fills the record, so it
  // touches only the fields it is about and the rest keep their defaults.
  struct Case {
    const char* what;
    std::function<void(SearchConfig&)> criterion;
    std::function<void(UserRecordBytes&)> user;
    bool selected;
  };
  auto sl = [](int32_t value, NumericOperator op) {
    // The inner function captures by value because it runs in the loop, long after the parameters
    // of the outer one are gone.
    return [=](SearchConfig& c) { c.search_sl = {value, op}; };
  };
  auto dsl = [](int32_t value, NumericOperator op) {
    return [=](SearchConfig& c) { c.search_dsl = {value, op}; };
  };
  auto age = [](int32_t value, NumericOperator op) {
    return [=](SearchConfig& c) { c.search_age = {value, op}; };
  };
  auto days = [](int32_t value, NumericOperator op) {
    return [=](SearchConfig& c) { c.search_last_call_days = {value, op}; };
  };
  auto ar = [](uint32_t flags, FlagOperator op) {
    return [=](SearchConfig& c) { c.search_ar = {flags, op}; };
  };
  auto level = [](uint8_t v) { return [=](UserRecordBytes& r) { r.Set(f::SECURITY_LEVEL, v); }; };
  auto dlevel = [](uint8_t v) {
    return [=](UserRecordBytes& r) { r.Set(f::DOWNLOAD_SECURITY_LEVEL, v); };
  };
  auto flags = [](const char* letters) {
    return [=](UserRecordBytes& r) { r.SetAccessFlags(letters); };
  };
  auto born = [](int y, int m, int d) {
    return [=](UserRecordBytes& r) { r.Set(f::BIRTHDAY, y, m, d); };
  };
  auto called = [](int y, int m, int d) {
    return [=](UserRecordBytes& r) { r.Set(f::LAST_CALL_DATE, y, m, d); };
  };
  // The letter A is bit 1, not bit 0, so {A,C} is 2 + 8 = 10.
  constexpr uint32_t A = 1u << 1, B = 1u << 2, C = 1u << 3;

  // The dates are counted from the fixture's 1 November 2026. 2 October is 29 + 1 = 30 days back,
  // so "> 30" rejects it and accepts 1 October at 31. Someone born on 1 November 1960 is 66 that
  // day, someone born a day later still 65. The levels 200 and 250 would turn negative if the byte
  // were read as signed, and 200 would then fail ">= 50". The operators cast from 9 and 7 match no
  // enumerator and must reject, even though the record's value equals the criterion's.
  const Case cases[] = {
      {"SL 0 = is a working criterion", sl(0, NumericOperator::kEqual), level(0), true},
      {"SL 0 = rejects 1", sl(0, NumericOperator::kEqual), level(1), false},
      {"SL < below", sl(10, NumericOperator::kLess), level(9), true},
      {"SL < at", sl(10, NumericOperator::kLess), level(10), false},
      {"SL <= at", sl(10, NumericOperator::kLessOrEqual), level(10), true},
      {"SL <= above", sl(10, NumericOperator::kLessOrEqual), level(11), false},
      {"SL <> at", sl(10, NumericOperator::kNotEqual), level(10), false},
      {"SL <> other", sl(10, NumericOperator::kNotEqual), level(3), true},
      {"SL >= a high byte is not negative", sl(50, NumericOperator::kGreaterOrEqual), level(200),
       true},
      {"SL >= below", sl(50, NumericOperator::kGreaterOrEqual), level(49), false},
      {"SL > at", sl(50, NumericOperator::kGreater), level(50), false},
      {"SL > above", sl(50, NumericOperator::kGreater), level(255), true},
      {"SL unknown operator fails", sl(10, static_cast<NumericOperator>(9)), level(10), false},
      {"DSL = ", dsl(20, NumericOperator::kEqual), dlevel(20), true},
      {"DSL = other", dsl(20, NumericOperator::kEqual), dlevel(21), false},
      {"DSL > high byte", dsl(100, NumericOperator::kGreater), dlevel(250), true},
      {"AR empty set with <> is off", ar(0, FlagOperator::kDiffer), flags("QZ"), true},
      {"AR {A,B} <= no flags", ar(A | B, FlagOperator::kWithin), flags(""), true},
      {"AR {A,B} <= A and C", ar(A | B, FlagOperator::kWithin), flags("AC"), false},
      {"AR {A,B} >= A, B and C", ar(A | B, FlagOperator::kInclude), flags("ABC"), true},
      {"AR {A,B} >= A alone", ar(A | B, FlagOperator::kInclude), flags("A"), false},
      {"AR {A,C} = equal", ar(A | C, FlagOperator::kEqual), flags("CA"), true},
      {"AR {A,C} = more", ar(A | C, FlagOperator::kEqual), flags("ACZ"), false},
      {"AR {A} <> differ", ar(A, FlagOperator::kDiffer), flags("B"), true},
      {"AR {A} <> same", ar(A, FlagOperator::kDiffer), flags("A"), false},
      {"AR unknown operator", ar(A, static_cast<FlagOperator>(7)), flags("A"), false},
      {"age on the birthday", age(66, NumericOperator::kEqual), born(1960, 11, 1), true},
      {"age the day before the birthday", age(66, NumericOperator::kEqual), born(1960, 11, 2),
       false},
      {"age the day before the birthday is one less", age(65, NumericOperator::kEqual),
       born(1960, 11, 2), true},
      {"age across the century", age(30, NumericOperator::kGreaterOrEqual), born(1996, 1, 1), true},
      {"age too young", age(30, NumericOperator::kGreaterOrEqual), born(2000, 1, 1), false},
      {"age < for a child", age(18, NumericOperator::kLess), born(2015, 5, 5), true},
      {"days 0 for a call today", days(0, NumericOperator::kEqual), called(2026, 11, 1), true},
      {"days > 30 at 30", days(30, NumericOperator::kGreater), called(2026, 10, 2), false},
      {"days > 30 at 31", days(30, NumericOperator::kGreater), called(2026, 10, 1), true},
      {"days <= 7", days(7, NumericOperator::kLessOrEqual), called(2026, 10, 25), true},
      {"days <= 7 at 8", days(7, NumericOperator::kLessOrEqual), called(2026, 10, 24), false},
      {"days from the last century", days(2500, NumericOperator::kGreater), called(1999, 12, 31),
       true},
      {"a call after today is negative days", days(0, NumericOperator::kLess), called(2026, 11, 5),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the reset the criterion of an earlier row would stay on and could reject this row's
    // user.
    config = SearchConfig();
    c.criterion(config);
    UserRecordBytes user;
    c.user(user);
    EXPECT_EQ(Selected(user), c.selected);
  }
}

TEST_F(SelectionTest, EveryCriterionMustHold) {
  config.search_sl = {10, NumericOperator::kGreaterOrEqual};
  config.search_age = {18, NumericOperator::kGreaterOrEqual};
  UserRecordBytes user;
  user.Set(f::SECURITY_LEVEL, 20).Set(f::BIRTHDAY, 1990, 1, 1);
  EXPECT_TRUE(Selected(user));
  // Only the level fails now; the age still holds.
  user.Set(f::SECURITY_LEVEL, 5);
  EXPECT_FALSE(Selected(user));
  // The level is put back so that the age alone rejects: born in January 2020, the user is 6.
  user.Set(f::SECURITY_LEVEL, 20).Set(f::BIRTHDAY, 2020, 1, 1);
  EXPECT_FALSE(Selected(user));
}

TEST_F(SelectionTest, BirthdayWindowAcrossTheTurnOfTheYearAndLeapDays) {
  struct Case {
    CalendarDate today;
    NumericCriterion window;
    int year, month, day;  // the birthday
    bool selected;
  };
  const NumericCriterion within_30 = {30, NumericOperator::kLessOrEqual};
  // From 20 December it is 11 days to the end of the year, so 19 January is 11 + 19 = 30 days away
  // and 20 January is 31. The rows with impossible dates use operators that a careless result
  // would satisfy: a negative number differs from 5 and is less than 2500, and a result of 0 would
  // pass ">= 0".
  const Case cases[] = {
      {{2026, 12, 20}, within_30, 1960, 12, 20, true},  // today: 0 days
      {{2026, 12, 20}, within_30, 1960, 12, 31, true},
      {{2026, 12, 20}, within_30, 1960, 1, 19, true},  // 30 days, in the new year
      {{2026, 12, 20}, within_30, 1960, 1, 20, false},
      {{2026, 12, 20}, within_30, 1960, 12, 19, false},  // yesterday: 364 days
      {{2026, 12, 20}, {364, NumericOperator::kEqual}, 1960, 12, 19, true},
      {{2027, 2, 27}, {1, NumericOperator::kEqual}, 1960, 2, 29, true},   // 28 February 2027
      {{2027, 3, 1}, {365, NumericOperator::kEqual}, 1960, 2, 29, true},  // 29 February 2028
      {{2028, 2, 28}, {1, NumericOperator::kEqual}, 1960, 2, 29, true},
      // A birthday that is no date never matches, whatever the criterion.
      {{2026, 12, 20}, {5, NumericOperator::kNotEqual}, 1961, 2, 29, false},
      {{2026, 12, 20}, {2500, NumericOperator::kLess}, 1960, 4, 31, false},
      {{2026, 12, 20}, {0, NumericOperator::kGreaterOrEqual}, 1960, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day) + " on " +
                 std::to_string(c.today.month) + "/" + std::to_string(c.today.day));
    today = MakeToday(c.today);
    config = SearchConfig();
    config.search_birthday_days = c.window;
    UserRecordBytes user;
    // The word is packed by hand so that days outside the calendar can be stored: years since 1900
    // from bit 9, the month from bit 5, the day below. 29 February 1960 is 60 * 512 + 2 * 32 + 29
    // = 30813.
    user.SetWord(f::BIRTHDAY,
                 static_cast<uint16_t>(((c.year - 1900) << 9) | (c.month << 5) | c.day));
    EXPECT_EQ(Selected(user), c.selected);
  }
  // Off, every user passes, a birthday that is no date too.
  config = SearchConfig();
  EXPECT_TRUE(Selected(UserRecordBytes()));
}

TEST_F(SelectionTest, BirthdayWindowHoldsBesideTheOtherCriteria) {
  today = MakeToday({2026, 12, 20});
  config.search_birthday_days = {30, NumericOperator::kLessOrEqual};
  config.search_sl = {10, NumericOperator::kGreaterOrEqual};
  config.search_age = {18, NumericOperator::kGreaterOrEqual};
  UserRecordBytes user;
  // 5 January is 11 + 5 = 16 days ahead, and the user is 36, so all three criteria hold.
  user.Set(f::SECURITY_LEVEL, 20).Set(f::BIRTHDAY, 1990, 1, 5);
  EXPECT_TRUE(Selected(user));
  user.Set(f::SECURITY_LEVEL, 5);
  EXPECT_FALSE(Selected(user));
  // 5 February is 11 + 31 + 5 = 47 days ahead; level and age hold again, so only the window
  // rejects.
  user.Set(f::SECURITY_LEVEL, 20).Set(f::BIRTHDAY, 1990, 2, 5);
  EXPECT_FALSE(Selected(user));
}

TEST(DaysSinceLastCallTest, CountsFullYearsAcrossTheCentury) {
  Today new_year = MakeToday({2000, 1, 15});
  // The record's bytes are a temporary that lasts until the end of the full expression, so they
  // are still there while the days are counted.
  EXPECT_EQ(
      DaysSinceLastCall(UserRecord(UserRecordBytes().Set(f::LAST_CALL_DATE, 1999, 12, 31).data()),
                        new_year),
      15);
  EXPECT_EQ(DaysSinceLastCall(
                UserRecord(UserRecordBytes().Set(f::LAST_CALL_DATE, 2000, 1, 15).data()), new_year),
            0);
  // A last call after today is a plain negative number, not a wrapped one.
  EXPECT_EQ(DaysSinceLastCall(
                UserRecord(UserRecordBytes().Set(f::LAST_CALL_DATE, 2000, 1, 25).data()), new_year),
            -10);
  // 1 January 1985 to 1 January 2026: 41 years, ten of them leap years.
  EXPECT_EQ(
      DaysSinceLastCall(UserRecord(UserRecordBytes().Set(f::LAST_CALL_DATE, 1985, 1, 1).data()),
                        MakeToday({2026, 1, 1})),
      41 * 365 + 10);
  // Dates before 1985 all count as its first day; a zero date too.
  EXPECT_EQ(
      DaysSinceLastCall(UserRecord(UserRecordBytes().Set(f::LAST_CALL_DATE, 1980, 6, 1).data()),
                        MakeToday({1985, 2, 1})),
      31);
  // A record without a last call date thus looks like a very old call and passes a criterion such
  // as more than 30 days on a present-day list.
  EXPECT_EQ(DaysSinceLastCall(UserRecord(UserRecordBytes().data()), MakeToday({1985, 2, 1})), 31);
}

// Characters are counted, not digits: the hyphen takes one of the seven places.
TEST(PhoneKeyTest, FirstSevenCharacters) {
  EXPECT_EQ(PhoneKey("555-123-4567"), "555-123");
  EXPECT_EQ(PhoneKey("555-123"), "555-123");
  EXPECT_EQ(PhoneKey("555-12"), "555-12");
  EXPECT_EQ(PhoneKey(""), "");
}

class PhoneSelectionTest : public SelectionTest {
 protected:
  void SetUp() override {
    // The tree must be set up before keys go in. The entries are seven characters long because a
    // lookup never asks for more than that. ASSERT_TRUE needs a function returning void, and a
    // failure here keeps the test body from running.
    exchanges.InitTree();
    for (const char* entry : {"555-123", "555-456"}) ASSERT_TRUE(exchanges.InsertKey(entry, entry));
  }

  // A user whose three phone fields are in other exchanges except the one given.
  static UserRecordBytes UserWith(host_bytes::TextAt field, std::string_view phone) {
    UserRecordBytes user;
    user.Set(f::PHONE, "555-999-0001").Set(f::PHONE_2, "555-999-0002");
    // The chosen field is set last, so it replaces its 555-999 number. The other two stay in an
    // exchange the tree lacks, so looking in the wrong field would show up with the local user.
    user.Set(f::EXTRA_PHONE, "555-999-0003").Set(field, phone);
    return user;
  }
};

TEST_F(PhoneSelectionTest, LocalAndRemoteLookAtTheChosenField) {
  struct Case {
    PhoneSelector selector;
    host_bytes::TextAt field;
  };
  const Case cases[] = {{PhoneSelector::kPhone, f::PHONE},
                        {PhoneSelector::kPhone2, f::PHONE_2},
                        {PhoneSelector::kExtraPhone, f::EXTRA_PHONE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.selector));
    UserRecordBytes local = UserWith(c.field, "555-456-0000");
    UserRecordBytes distant = UserWith(c.field, "555-789-0000");
    config = SearchConfig();
    config.search_local_phone = c.selector;
    EXPECT_TRUE(Selected(local));
    EXPECT_FALSE(Selected(distant));
    // The local criterion has to be cleared first: with both on the same field every user would be
    // rejected.
    config = SearchConfig();
    config.search_remote_phone = c.selector;
    EXPECT_FALSE(Selected(local));
    EXPECT_TRUE(Selected(distant));
  }
}

TEST_F(PhoneSelectionTest, KeyIsTheWholeFirstSevenCharacters) {
  config.search_local_phone = PhoneSelector::kPhone;
  EXPECT_TRUE(Selected(UserWith(f::PHONE, "555-123")));
  EXPECT_FALSE(Selected(UserWith(f::PHONE, "555-12")));  // shorter: used whole
  // The key is compared as it is written; a blank in place of the hyphen makes it another
  // exchange.
  EXPECT_FALSE(Selected(UserWith(f::PHONE, "555 123-4567")));
  EXPECT_FALSE(Selected(UserWith(f::PHONE, "")));
}

TEST_F(PhoneSelectionTest, PhoneTestComesAfterTheOtherCriteria) {
  config.search_local_phone = PhoneSelector::kPhone;
  config.search_sl = {10, NumericOperator::kEqual};
  UserRecordBytes user = UserWith(f::PHONE, "555-123-0000");
  user.Set(f::SECURITY_LEVEL, 10);
  EXPECT_TRUE(Selected(user));
  // The phone stays in a listed exchange, so this rejection comes from the level alone.
  user.Set(f::SECURITY_LEVEL, 11);
  EXPECT_FALSE(Selected(user));
}

TEST_F(SelectionTest, EmptyExchangeListSelectsNobodyLocalAndEverybodyRemote) {
  // No key is inserted, so each lookup fails: that rejects under the local criterion and passes
  // under the remote one.
  exchanges.InitTree();
  UserRecordBytes user;
  user.Set(f::PHONE, "555-123-4567");
  config.search_local_phone = PhoneSelector::kPhone;
  EXPECT_FALSE(Selected(user));
  config = SearchConfig();
  config.search_remote_phone = PhoneSelector::kPhone;
  EXPECT_TRUE(Selected(user));
}

}  // namespace
}  // namespace selvan
