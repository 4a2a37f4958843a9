#include "support/calendar.h"

#include <algorithm>

#include "support/text.h"

namespace selvan {
namespace {

constexpr int kFirstYear = 1985;  // day number 0 is 1 January of this year

// Days of the months of a common year, January first.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Days of the months before month m + 1 of a common year: kDaysBefore[m] for m = 0..12.
constexpr int kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Leap years among 1 to year (year >= 0).
int LeapYearsThrough(int year) {
  return year / 4 - year / 100 + year / 400;
}

// Writes the last two decimal digits of a value from 0 up at `p`.
void PutTwoDigits(char* p, int value) {
  value %= 100;
  p[0] = static_cast<char>('0' + value / 10);
  p[1] = static_cast<char>('0' + value % 10);
}

// Appends three two-digit values joined by `separator`, as one append.
void AppendTriple(std::string& out, int first, int second, int third, char separator) {
  char text[8];
  PutTwoDigits(text, first);
  text[2] = separator;
  PutTwoDigits(text + 3, second);
  text[5] = separator;
  PutTwoDigits(text + 6, third);
  out.append(text, sizeof text);
}

}  // namespace

PackedDate UnpackDate(uint16_t word) {
  return PackedDate{1900 + (word >> 9), (word >> 5) & 15, word & 31};
}

bool IsLeapYear(int year) {
  if (year % 4 != 0) return false;
  if (year % 100 != 0) return true;
  return year % 400 == 0;
}

int MonthLength(int month, int year) {
  // Months outside the table read as the number of an empty text.
  if (month < 1 || month > 12) return -1;
  return kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int DaysBeforeMonth(int month, int year) {
  if (month <= 1) return 0;
  // The twelve months of the table, then -1 for every month past them.
  const int table_months = month - 1 < 12 ? month - 1 : 12;
  int days = kDaysBefore[table_months];
  if (table_months >= 2 && IsLeapYear(year)) ++days;
  if (month - 1 > 12) days -= month - 1 - 12;
  return days;
}

int32_t DayNumber(int year, int month, int day) {
  if (year < kFirstYear) return 0;
  const int whole_years = year - kFirstYear;
  const int leap_days = LeapYearsThrough(year - 1) - LeapYearsThrough(kFirstYear - 1);
  return 365 * whole_years + leap_days + DaysBeforeMonth(month, year) + day - 1;
}

int32_t DayNumber(uint16_t packed_date) {
  const PackedDate date = UnpackDate(packed_date);
  return DayNumber(date.year, date.month, date.day);
}

void AppendDateText(std::string& out, uint16_t packed_date) {
  const PackedDate date = UnpackDate(packed_date);
  AppendTriple(out, date.month, date.day, date.year - 1900, '/');
}

void AppendTimeText(std::string& out, uint16_t packed_time) {
  AppendTriple(out, packed_time >> 11, (packed_time >> 5) & 63, (packed_time & 31) * 2, ':');
}

std::string DateText(uint16_t packed_date) {
  std::string text;
  AppendDateText(text, packed_date);
  return text;
}

std::string TimeText(uint16_t packed_time) {
  std::string text;
  AppendTimeText(text, packed_time);
  return text;
}

int YearDifference(uint16_t birthday, const Today& today) {
  return today.year - UnpackDate(birthday).year;
}

int Age(uint16_t birthday, const Today& today) {
  const PackedDate birth = UnpackDate(birthday);
  int age = today.year - birth.year;
  if (birth.month > today.month || (birth.month == today.month && birth.day > today.day)) --age;
  return age;
}

int DaysUntilBirthday(uint16_t birthday, const Today& today) {
  const PackedDate birth = UnpackDate(birthday);
  if (birth.month < 1 || birth.month > 12) return -1;
  if (birth.day < 1 || birth.day > MonthLength(birth.month, birth.year)) return -1;
  // The day of the year (1 for 1 January) of the birthday in `year`.
  auto birthday_in = [&](int year) {
    const int day = std::min(birth.day, MonthLength(birth.month, year));
    return DaysBeforeMonth(birth.month, year) + day;
  };
  const int today_in_year = DaysBeforeMonth(today.month, today.year) + today.day;
  const int this_year = birthday_in(today.year);
  if (this_year >= today_in_year) return this_year - today_in_year;
  const int days_in_year = IsLeapYear(today.year) ? 366 : 365;
  return days_in_year - today_in_year + birthday_in(today.year + 1);
}

Today MakeToday(const CalendarDate& date) {
  Today today;
  today.text = TwoDigitText(NumberToText(date.month));
  today.text += '/';
  today.text += TwoDigitText(NumberToText(date.day));
  today.text += '/';
  today.text += TwoDigitText(NumberToText(date.year));
  today.year = date.year;
  today.month = date.month;
  today.day = date.day;
  today.day_number = DayNumber(date.year, date.month, date.day);
  return today;
}

int64_t DaysSince1970(int year, int month, int day) {
  // Years counted from March, so that the leap day ends a year; eras of 400 years repeat.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t year_of_era = y - era * 400;
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

CalendarDate DateOfDaysSince1970(int64_t days) {
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t day_of_era = z - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;  // from March
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year), month, day};
}

}  // namespace selvan
