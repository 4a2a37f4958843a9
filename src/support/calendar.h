// Dates of the user record and today's date: texts, day counts and ages.
//
// Packed date words keep the year counted from 1900 (0..127); all arithmetic here uses the full
// year, so that ages and day counts stay right after 1999. Day numbers count from 1 January 1985
// (day 0); every date before 1985 has day number 0. Months and days are not checked against the
// calendar: a month past 12 is worked through the month table like any other.
#pragma once

#include <cstdint>
#include <string>

namespace selvan {

// A date as the system clock gives it, with the full year.
struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Today's date, taken once per run.
struct Today {
  std::string text;  // MM/DD/YY
  int year = 0;      // full year, for example 2026
  int month = 0;
  int day = 0;
  int32_t day_number = 0;
};

// The fields of a packed date word: bits 0-4 day, 5-8 month, 9-15 year from 1900.
struct PackedDate {
  int year = 0;  // full year: 1900 + the stored year
  int month = 0;
  int day = 0;
};

PackedDate UnpackDate(uint16_t word);

bool IsLeapYear(int year);
// Days of month `month` in `year` by the month table; -1 for months past 12 (and below 1).
int MonthLength(int month, int year);
// Sum of MonthLength of the months before `month`; 0 for month 1 or less.
int DaysBeforeMonth(int month, int year);
// Days since 1 January 1985 (day 0); 0 for every year before 1985.
int32_t DayNumber(int year, int month, int day);
int32_t DayNumber(uint16_t packed_date);

// MM/DD/YY of a packed date word; hh:mm:ss of a packed time word. Each appends to `out`.
void AppendDateText(std::string& out, uint16_t packed_date);
void AppendTimeText(std::string& out, uint16_t packed_time);
std::string DateText(uint16_t packed_date);
std::string TimeText(uint16_t packed_time);

// Today's full year minus the birth year.
int YearDifference(uint16_t birthday, const Today& today);
// Age in whole years on today's date: the year difference, less one while this year's birthday
// (month, then day) is still to come.
int Age(uint16_t birthday, const Today& today);

// Days from today to the next birthday: 0 on the birthday itself, up to 365. This year's
// birthday counts while it is today or still to come, otherwise next year's; a 29 February
// birthday falls on 28 February in a year without that day. -1 when the birthday is no date:
// its month is not 1 to 12, or its day is 0 or past that month's end in the birth year.
int DaysUntilBirthday(uint16_t birthday, const Today& today);

// Today's date record, made from the system date.
Today MakeToday(const CalendarDate& date);

// Days from 1 January 1970 to a date of the Gregorian calendar (negative before it), for time
// stamps in seconds since then.
int64_t DaysSince1970(int year, int month, int day);
// The date that many days from 1 January 1970.
CalendarDate DateOfDaysSince1970(int64_t days);

}  // namespace selvan
