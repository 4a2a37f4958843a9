/*
 * Checks packed date and time words, day counts, ages and the days to the next birthday against
 * tables of expected values, and against counts worked out here step by step. Dates are turned
 * into words by Pack or PackTime where a word is needed, and into today's record by MakeToday, so
 * no result depends on the system clock. The tests share helpers but no state, so they can run in
 * any order. Checks inside loops mostly print the date in hand, because the line alone would not
 * tell which row failed.
 */
#include "support/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/text.h"

namespace selvan {
namespace {

// The packed date word of a full year (1900..2027), month and day.
uint16_t Pack(int year, int month, int day) {
  // No field is masked, so a month past 15 or a day past 31 would spill into the field above it.
  // For 6/27/1993 the parts are 93 << 9 = 47616, 6 << 5 = 192 and 27, together 47835, which is
  // 0xBADB.
  return static_cast<uint16_t>(((year - 1900) << 9) | (month << 5) | day);
}

// The last argument is the field as stored, in steps of two seconds: 13, 45 and 15 pack to 0x6DAF,
// the time 13:45:30.
uint16_t PackTime(int hours, int minutes, int seconds_field) {
  return static_cast<uint16_t>((hours << 11) | (minutes << 5) | seconds_field);
}

// The century years matter here: 1600 and 2000 divide by 400 and are leap years, 1900 and 2100 do
// not and are none. A plain every-fourth-year rule would pass all the other rows.
TEST(CalendarTest, LeapYearsFollowTheGregorianRule) {
  for (const int year : {1992, 1996, 2000, 2024, 1600}) EXPECT_TRUE(IsLeapYear(year)) << year;
  for (const int year : {1900, 1993, 2100, 2026, 1985}) EXPECT_FALSE(IsLeapYear(year)) << year;
}

TEST(CalendarTest, MonthLengthsComeFromTheMonthTable) {
  EXPECT_EQ(MonthLength(2, 1992), 29);
  EXPECT_EQ(MonthLength(2, 1993), 28);
  EXPECT_EQ(MonthLength(2, 2000), 29);
  EXPECT_EQ(MonthLength(2, 1900), 28);
  EXPECT_EQ(MonthLength(11, 1993), 30);
  EXPECT_EQ(MonthLength(1, 1993), 31);
  EXPECT_EQ(MonthLength(12, 1992), 31);
  EXPECT_EQ(MonthLength(13, 1992), -1);
  EXPECT_EQ(MonthLength(15, 1993), -1);
  EXPECT_EQ(MonthLength(0, 1993), -1);
}

TEST(CalendarTest, DaysBeforeMonth) {
  EXPECT_EQ(DaysBeforeMonth(0, 1993), 0);
  EXPECT_EQ(DaysBeforeMonth(1, 1993), 0);
  EXPECT_EQ(DaysBeforeMonth(2, 1992), 31);
  EXPECT_EQ(DaysBeforeMonth(3, 1992), 60);
  EXPECT_EQ(DaysBeforeMonth(3, 1993), 59);
  EXPECT_EQ(DaysBeforeMonth(13, 1993), 365);
  EXPECT_EQ(DaysBeforeMonth(13, 1992), 366);
  // Month 13 counts as -1 day, so the sum drops from 366 to 365. Month 16 of 1993 takes in months
  // 13, 14 and 15: 365 - 3 = 362.
  EXPECT_EQ(DaysBeforeMonth(14, 1992), 365);
  EXPECT_EQ(DaysBeforeMonth(16, 1993), 362);
}

// The last row shows all the parts: 42 years from 1985 give 42 * 365 + 10 leap days = 15340, the
// months before month 15 give 365 - 2 = 363, and day 31 adds 30, which makes 15733.
TEST(CalendarTest, DayNumbersCountFromJanuaryFirst1985) {
  const struct {
    int year, month, day;
    int32_t expected;
  } cases[] = {
      {1985, 1, 1, 0},      {1985, 1, 2, 1},     {1985, 12, 31, 364},   {1986, 1, 1, 365},
      {1992, 2, 29, 2615},  {1992, 3, 1, 2616},  {1988, 3, 1, 1155},    {1993, 6, 27, 3099},
      {1999, 12, 31, 5477}, {1993, 2, 30, 2982},  // counts as 2 March 1993
      {1993, 3, 2, 2982},   {1992, 13, 1, 2922}, {1993, 1, 1, 2922},    {1992, 14, 1, 2921},
      {1984, 12, 31, 0},    {1900, 0, 0, 0},     {1905, 6, 27, 0},      {2000, 1, 1, 5478},
      {2000, 3, 1, 5538},   {2001, 1, 1, 5844},  {2026, 12, 22, 15330}, {2027, 15, 31, 15733},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DayNumber(c.year, c.month, c.day), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
    // The packed overload must give the same count, so every row has to fit the word: years 1900
    // to 2027, months up to 15, days up to 31.
    EXPECT_EQ(DayNumber(Pack(c.year, c.month, c.day)), c.expected)
        << c.month << "/" << c.day << "/" << c.year;
  }
}

// The day count worked one year at a time, with month lengths read from the text of the month
// table (an empty text past its end reading -1), as the arithmetic was first laid down.
int32_t DayNumberByYears(int year, int month, int day) {
  const std::string table = "312831303130313130313031";
  int32_t total = 0;
  for (int y = 1985; y < year; ++y) total += IsLeapYear(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) {
    // The month field goes up to 15, so m can reach 14, whose offset 26 lies past the 24
    // characters of the table; substr would throw there, hence the test before it.
    const std::string_view pair = 2 * m - 2 < static_cast<int>(table.size())
                                      ? std::string_view(table).substr(2 * m - 2, 2)
                                      : std::string_view();
    total += NumberFromText(pair) + (m == 2 && IsLeapYear(year) ? 1 : 0);
  }
  // Day 1 adds nothing and day 0 takes one away, so 00/00/1985 counts as -1 here and DayNumber has
  // to match that too.
  total += day - 1;
  // For years before 1985 the year loop adds nothing and the total would be a day within the year,
  // so it is replaced by 0.
  return year < 1985 ? 0 : total;
}

TEST(CalendarTest, DayNumberAgreesWithTheYearByYearCountForEveryPackedDate) {
  // The counter is an int because a 16-bit one would wrap from 0xFFFF to 0 and the loop would not
  // end.
  for (int word = 0; word <= 0xFFFF; ++word) {
    const PackedDate date = UnpackDate(static_cast<uint16_t>(word));
    ASSERT_EQ(DayNumber(static_cast<uint16_t>(word)),
              DayNumberByYears(date.year, date.month, date.day))
        << date.month << "/" << date.day << "/" << date.year;
  }
}

TEST(CalendarTest, UnpacksTheFieldsOfADateWord) {
  const PackedDate date = UnpackDate(0xBADB);
  EXPECT_EQ(date.year, 1993);
  EXPECT_EQ(date.month, 6);
  EXPECT_EQ(date.day, 27);
  const PackedDate last = UnpackDate(0xFFFF);
  EXPECT_EQ(last.year, 2027);
  EXPECT_EQ(last.month, 15);
  EXPECT_EQ(last.day, 31);
}

// The text keeps only the last two digits of the year, so year field 105 must print as 05 and not
// as 105.
TEST(CalendarTest, DateTexts) {
  const struct {
    uint16_t word;
    std::string expected;
  } cases[] = {
      {0xBADB, "06/27/93"},
      {0, "00/00/00"},
      {Pack(2005, 3, 5), "03/05/05"},  // year field 105
      {Pack(2000, 12, 31), "12/31/00"},
      {0xFFFF, "15/31/27"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateText(c.word), c.expected) << c.word;
    // Starting with text already in the string shows that the function appends and does not
    // overwrite.
    std::string out = "x";
    AppendDateText(out, c.word);
    EXPECT_EQ(out, "x" + c.expected);
  }
}

// Fields print as they stand, without a check against the clock: all bits set gives hour 31,
// minute 63 and 31 * 2 = 62 seconds.
TEST(CalendarTest, TimeTexts) {
  const struct {
    uint16_t word;
    std::string expected;
  } cases[] = {
      {0x6DAF, "13:45:30"},
      {0, "00:00:00"},
      {PackTime(9, 5, 31), "09:05:62"},
      {0xFFFF, "31:63:62"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeText(c.word), c.expected) << c.word;
    std::string out = "t=";
    AppendTimeText(out, c.word);
    EXPECT_EQ(out, "t=" + c.expected);
  }
}

TEST(CalendarTest, DaysSince1970CountGregorianDaysBothWays) {
  EXPECT_EQ(DaysSince1970(1970, 1, 1), 0);
  EXPECT_EQ(DaysSince1970(1969, 12, 31), -1);
  // 15 years of 365 days make 5475, and the leap days of 1972, 1976, 1980 and 1984 bring it to
  // 5479. This is also the distance between the two day counts compared below.
  EXPECT_EQ(DaysSince1970(1985, 1, 1), 5479);
  EXPECT_EQ(DaysSince1970(2000, 2, 29), 11016);
  EXPECT_EQ(DaysSince1970(2000, 3, 1), 11017);
  EXPECT_EQ(DaysSince1970(2026, 12, 24) * 86400, 1798070400);
  EXPECT_EQ(DaysSince1970(2100, 3, 1) - DaysSince1970(2100, 2, 28), 1);  // no leap day
  const CalendarDate last = DateOfDaysSince1970(2932896);
  // Year, month and day are folded into one number, so a single comparison covers all three.
  EXPECT_EQ(last.year * 10000 + last.month * 100 + last.day, 99991231);
  // Day after day, the count and the day numbers of the user record agree.
  int64_t days = DaysSince1970(1985, 1, 1);
  for (int year = 1985; year <= 2027; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= MonthLength(month, year); ++day) {
        ASSERT_EQ(DaysSince1970(year, month, day), days) << year << "-" << month << "-" << day;
        ASSERT_EQ(days - 5479, DayNumber(year, month, day));
        const CalendarDate back = DateOfDaysSince1970(days);
        ASSERT_EQ(back.year * 10000 + back.month * 100 + back.day,
                  year * 10000 + month * 100 + day);
        // The count is never reset at a month or year end, so a day skipped or counted twice at
        // any such edge fails on the next date.
        ++days;
      }
    }
  }
}

TEST(CalendarTest, MakeTodayKeepsTheFullYearBesideTheText) {
  const Today today = MakeToday(CalendarDate{2001, 3, 5});
  EXPECT_EQ(today.text, "03/05/01");
  EXPECT_EQ(today.year, 2001);
  EXPECT_EQ(today.month, 3);
  EXPECT_EQ(today.day, 5);
  EXPECT_EQ(today.day_number, DayNumber(2001, 3, 5));

  EXPECT_EQ(MakeToday(CalendarDate{1993, 6, 27}).text, "06/27/93");
  EXPECT_EQ(MakeToday(CalendarDate{1993, 6, 27}).day_number, 3099);
  EXPECT_EQ(MakeToday(CalendarDate{2005, 11, 9}).text, "11/09/05");
  EXPECT_EQ(MakeToday(CalendarDate{1985, 1, 1}).day_number, 0);
}

// The month decides before the day: on 6/27 a birthday on 5/31 has passed although 31 is more than
// 27, while 6/28 is still to come. A birth date later in the current year gives age -1, not 0.
TEST(CalendarTest, AgesAndYearDifferences) {
  const struct {
    CalendarDate today;
    uint16_t birthday;
    int year_difference;
    int age;
  } cases[] = {
      {{1993, 6, 27}, Pack(1960, 12, 31), 33, 32},
      {{1993, 6, 27}, Pack(1960, 6, 27), 33, 33},  // birthday today
      {{1993, 6, 27}, Pack(1960, 6, 28), 33, 32},  // birthday tomorrow
      {{1993, 6, 27}, Pack(1960, 5, 31), 33, 33},
      {{1993, 6, 27}, Pack(1960, 6, 26), 33, 33},
      {{1993, 6, 27}, Pack(1993, 7, 1), 0, -1},
      {{2000, 1, 15}, Pack(1960, 12, 31), 40, 39},
      {{2026, 12, 22}, Pack(1960, 6, 27), 66, 66},
      {{2026, 12, 22}, Pack(1960, 12, 23), 66, 65},
      {{2026, 12, 22}, Pack(1960, 12, 22), 66, 66},
      {{2026, 1, 1}, 0, 126, 126},                  // an unset birthday reads as 00/00/1900
      {{2026, 12, 22}, Pack(2010, 13, 1), 16, 15},  // a month past 12 is still to come
  };
  for (const auto& c : cases) {
    const Today today = MakeToday(c.today);
    EXPECT_EQ(YearDifference(c.birthday, today), c.year_difference)
        << DateText(c.birthday) << " on " << today.text;
    EXPECT_EQ(Age(c.birthday, today), c.age) << DateText(c.birthday) << " on " << today.text;
  }
}

// Day numbers must keep rising past 1999: 1 January 2000 is 5478 and the day before is 5477, so
// the difference is 1.
TEST(CalendarTest, DaysSinceLastCallStayRightAcrossTheCentury) {
  const Today today = MakeToday(CalendarDate{2026, 12, 22});
  EXPECT_EQ(today.day_number - DayNumber(Pack(2026, 12, 22)), 0);
  EXPECT_EQ(today.day_number - DayNumber(Pack(2026, 12, 1)), 21);
  EXPECT_EQ(today.day_number - DayNumber(Pack(1999, 12, 31)), 15330 - 5477);
  const Today new_year = MakeToday(CalendarDate{2000, 1, 1});
  EXPECT_EQ(new_year.day_number - DayNumber(Pack(1999, 12, 31)), 1);
}

TEST(CalendarTest, DaysUntilBirthdayAroundTheTurnOfTheYearAndLeapDays) {
  const struct {
    CalendarDate today;
    uint16_t birthday;
    int days;
  } cases[] = {
      {{2026, 12, 31}, Pack(1960, 12, 31), 0},  // the birthday itself
      {{2026, 12, 31}, Pack(1960, 1, 1), 1},    // tomorrow, next year
      {{2026, 12, 30}, Pack(1960, 1, 29), 30},
      {{2026, 12, 30}, Pack(1960, 1, 30), 31},
      {{2027, 1, 1}, Pack(1960, 12, 31), 364},
      {{2028, 1, 1}, Pack(1960, 12, 31), 365},  // a leap year: the most there can be
      {{2027, 1, 1}, Pack(1960, 1, 1), 0},
      {{2027, 1, 2}, Pack(1960, 1, 1), 364},
      // 29 February: on 28 February in a year without it.
      {{2027, 2, 27}, Pack(1960, 2, 29), 1},
      {{2027, 2, 28}, Pack(1960, 2, 29), 0},
      {{2027, 3, 1}, Pack(1960, 2, 29), 365},  // next on 29 February 2028
      {{2028, 2, 28}, Pack(1960, 2, 29), 1},
      {{2028, 2, 29}, Pack(1960, 2, 29), 0},
      {{2028, 2, 29}, Pack(1960, 2, 28), 365},
      {{2028, 3, 1}, Pack(1960, 2, 29), 364},  // 28 February 2029
      {{2099, 3, 1}, Pack(1960, 2, 29), 364},  // 2100 is no leap year
      {{2100, 2, 28}, Pack(1960, 2, 29), 0},
      {{1999, 12, 31}, Pack(2000, 1, 1), 1},  // a birthday after today's year counts the same
      // No date: never within any number of days.
      {{2027, 6, 1}, Pack(1961, 2, 29), -1},  // 1961 has no 29 February
      {{2027, 6, 1}, Pack(1960, 4, 31), -1},
      {{2027, 6, 1}, Pack(1960, 0, 5), -1},
      {{2027, 6, 1}, Pack(1960, 13, 5), -1},
      {{2027, 6, 1}, Pack(1960, 15, 5), -1},
      {{2027, 6, 1}, Pack(1960, 6, 0), -1},
      {{2027, 6, 1}, 0, -1},  // an unset birthday, 00/00/00
  };
  for (const auto& c : cases) {
    const Today today = MakeToday(c.today);
    // The message spells out the full year because the text of today's date would show 2100 as 00.
    EXPECT_EQ(DaysUntilBirthday(c.birthday, today), c.days)
        << DateText(c.birthday) << " on " << today.year << "-" << today.month << "-" << today.day;
  }
}

// Against a walk through the calendar a day at a time, for every day of four years (a leap
// year among them) and birthdays on the edges of the months.
TEST(CalendarTest, DaysUntilBirthdayAgreesWithADayByDayWalk) {
  // Month lengths are worked out separately from MonthLength, so that an error there cannot hide
  // on both sides of the comparison.
  auto days_in = [](int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  };
  // These are packed below with 1980, a leap year; in a common year 2/29 would be no date and the
  // answer would be -1.
  const int birthdays[][2] = {{1, 1}, {1, 31}, {2, 28}, {2, 29}, {3, 1}, {6, 30}, {12, 31}};
  for (int year = 2023; year <= 2026; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= days_in(year, month); ++day) {
        const Today today = MakeToday({year, month, day});
        for (const auto& birthday : birthdays) {
          int y = year, m = month, d = day, walked = 0;
          for (;;) {
            // Worked out again at each step because y can change on the way: from 3/1/2023 the
            // 2/29 birthday is met on 29 February 2024, after 365 steps, not on the 28th.
            const int birth_day = std::min(birthday[1], days_in(y, birthday[0]));
            // Tested before the step, so a birthday today gives 0. The walk ends because each
            // listed birthday, once cut to the month's length, occurs in every year.
            if (m == birthday[0] && d == birth_day) break;
            ++walked;
            // From 12/31/2026 the day becomes 32, so it turns to 1, month 13 turns to 1 and the
            // year to 2027: one step to a 1/1 birthday.
            if (++d > days_in(y, m)) {
              d = 1;
              if (++m > 12) {
                m = 1;
                ++y;
              }
            }
          }
          ASSERT_EQ(DaysUntilBirthday(Pack(1980, birthday[0], birthday[1]), today), walked)
              << birthday[0] << "/" << birthday[1] << " on " << year << "-" << month << "-" << day;
        }
      }
    }
  }
}

}  // namespace
}  // namespace selvan
