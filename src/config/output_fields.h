// The 68 output fields, one row each: the keyword that lists the field, its slot (the index into
// OutputOrder), the rule that makes its text, the stored field it is made from and its width in
// the single-line layout. The configuration reader matches lines against the keywords in the
// order derived below; the renderer and the report writer read the rest.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "config/settings.h"
#include "host/user_record.h"

namespace selvan {

// Entries of FieldWidths: one per field whose column is as wide as its widest text.
inline constexpr int kWidthEntries = 53;

// How a field's text is made.
enum class FieldRule : uint8_t {
  kString,      // as stored
  kProperCase,  // proper-cased string
  kPassword,    // masked, or proper-cased when passwords are shown
  kCityLine,    // USER_CITY_STATE, a blank, USER_ZIP
  kDate,        // packed date as MM/DD/YY
  kTime,        // packed time as hh:mm:ss
  kUnsigned8,
  kUnsigned16,
  kSigned16,
  kUserNumber,   // "#" and the signed number
  kCharacter,    // the one stored byte
  kNumberList,   // the bytes of an array joined by commas
  kReal,         // whole part of a 48-bit real
  kYesNo,        // "Default", "Yes", "No", or the code itself
  kAccessFlags,  // "@" and the letters A..Z set
  kSpecialFlags,
  kConfigurationFlags,
  kColors,
  kAge,  // whole years since BIRTHDAY
};

// The kind of value behind a field's text.
enum class ValueKind : uint8_t { kText, kUnsigned, kSigned, kReal, kDate, kTime, kAge };

constexpr ValueKind ValueKindOf(FieldRule rule) {
  switch (rule) {
    case FieldRule::kUnsigned8:
    case FieldRule::kUnsigned16:
      return ValueKind::kUnsigned;
    case FieldRule::kSigned16:
    case FieldRule::kUserNumber:
      return ValueKind::kSigned;
    case FieldRule::kReal:
      return ValueKind::kReal;
    case FieldRule::kDate:
      return ValueKind::kDate;
    case FieldRule::kTime:
      return ValueKind::kTime;
    case FieldRule::kAge:
      return ValueKind::kAge;
    default:
      return ValueKind::kText;
  }
}

struct OutputField {
  std::string_view keyword;
  uint8_t slot;  // 1..68
  FieldRule rule;
  // The stored field it is made from; the city line also reads USER_ZIP, the age BIRTHDAY.
  uint16_t offset;
  uint8_t size;         // room of a string, element count of a number list; 0 otherwise
  uint8_t width_entry;  // the FieldWidths entry it owns, 1..53; 0 for a fixed width
  uint8_t fixed_width;  // the width when it owns no entry
};

namespace output_field_rows {

constexpr OutputField Row(std::string_view keyword, int slot, FieldRule rule, std::size_t offset,
                          std::size_t size, int entry, int fixed_width) {
  return {keyword,
          static_cast<uint8_t>(slot),
          rule,
          static_cast<uint16_t>(offset),
          static_cast<uint8_t>(size),
          static_cast<uint8_t>(entry),
          static_cast<uint8_t>(fixed_width)};
}
constexpr OutputField Text(std::string_view keyword, int slot, FieldRule rule, StringField f,
                           int entry) {
  return Row(keyword, slot, rule, f.offset, f.room, entry, 0);
}
// The phone fields are as wide as the room of PHONE and PHONE_2.
constexpr OutputField Phone(std::string_view keyword, int slot, StringField f) {
  return Row(keyword, slot, FieldRule::kString, f.offset, f.room, 0, 12);
}
constexpr OutputField Measured(std::string_view keyword, int slot, FieldRule rule,
                               std::size_t offset, int entry) {
  return Row(keyword, slot, rule, offset, 0, entry, 0);
}
constexpr OutputField Fixed(std::string_view keyword, int slot, FieldRule rule, std::size_t offset,
                            int width) {
  return Row(keyword, slot, rule, offset, 0, 0, width);
}
constexpr OutputField List(std::string_view keyword, int slot, BytesField f, int entry) {
  return Row(keyword, slot, FieldRule::kNumberList, f.offset, f.count, entry, 0);
}

constexpr int kDateWidth = 8;       // the dates and the time always have 8 characters
constexpr int kCharacterWidth = 1;  // the characters

using enum FieldRule;
namespace uf = user_field;

inline constexpr std::array<OutputField, kOutputSlots> kRows = {
    Text("USER_NAME", 1, kProperCase, uf::USER_NAME, 1),
    Text("USER_REAL_NAME", 2, kString, uf::USER_REAL_NAME, 2),
    Text("USER_ADDRESS", 3, kString, uf::USER_ADDRESS, 3),
    Text("USER_COMPUTER_TYPE", 4, kString, uf::USER_COMPUTER_TYPE, 4),
    Measured("USER_CITY_STATE_ZIP", 5, kCityLine, uf::USER_CITY_STATE.offset, 5),
    Text("SYSOP_NOTE", 6, kString, uf::SYSOP_NOTE, 6),
    Fixed("LAST_CALL_DATE", 7, kDate, uf::LAST_CALL_DATE.offset, kDateWidth),
    Fixed("LAST_CALL_TIME", 8, kTime, uf::LAST_CALL_TIME.offset, kDateWidth),
    Text("PASSWORD", 9, kPassword, uf::PASSWORD, 7),
    Phone("PHONE", 10, uf::PHONE),
    Phone("PHONE_2", 11, uf::PHONE_2),
    Text("EXTRA_STRING_1", 12, kString, uf::EXTRA_STRING_1, 8),
    Text("EXTRA_STRING_2", 13, kString, uf::EXTRA_STRING_2, 9),
    Text("EXTRA_STRING_3", 14, kString, uf::EXTRA_STRING_3, 10),
    Fixed("EXTRA_DATE_1", 15, kDate, uf::EXTRA_DATE_1.offset, kDateWidth),
    Fixed("EXTRA_DATE_2", 16, kDate, uf::EXTRA_DATE_2.offset, kDateWidth),
    Measured("EXTRA_NUMBER_1", 17, kUnsigned16, uf::EXTRA_NUMBER_1.offset, 11),
    Measured("EXTRA_NUMBER_2", 18, kUnsigned16, uf::EXTRA_NUMBER_2.offset, 12),
    Measured("EXTRA_NUMBER_3", 19, kUnsigned16, uf::EXTRA_NUMBER_3.offset, 13),
    Measured("EXTRA_NUMBER_4", 20, kUnsigned16, uf::EXTRA_NUMBER_4.offset, 14),
    Fixed("EXTRA_CHARACTER_1", 21, kCharacter, uf::EXTRA_CHARACTER_1.offset, kCharacterWidth),
    Fixed("EXTRA_CHARACTER_2", 22, kCharacter, uf::EXTRA_CHARACTER_2.offset, kCharacterWidth),
    Fixed("EXTRA_CHARACTER_3", 23, kCharacter, uf::EXTRA_CHARACTER_3.offset, kCharacterWidth),
    Fixed("EXTRA_CHARACTER_4", 24, kCharacter, uf::EXTRA_CHARACTER_4.offset, kCharacterWidth),
    Phone("EXTRA_PHONE", 25, uf::EXTRA_PHONE),
    List("VOTES", 26, uf::VOTES, 15),
    List("CALL_SPREAD", 27, uf::CALL_SPREAD, 16),
    Measured("TOTAL_TIME_ON", 28, kReal, uf::TOTAL_TIME_ON.offset, 17),
    Measured("UPLOAD_KBYTES", 29, kReal, uf::UPLOAD_KBYTES.offset, 18),
    Measured("DOWNLOAD_KBYTES", 30, kReal, uf::DOWNLOAD_KBYTES.offset, 19),
    Measured("USER_NUMBER", 31, kUserNumber, uf::USER_NUMBER.offset, 20),
    Measured("PRIVATE_POST", 32, kUnsigned16, uf::PRIVATE_POST.offset, 21),
    Measured("PUBLIC_POST", 33, kUnsigned16, uf::PUBLIC_POST.offset, 22),
    Measured("FEEDBACK", 34, kUnsigned16, uf::FEEDBACK.offset, 23),
    Measured("TOTAL_NUMBER_OF_CALLS", 35, kUnsigned16, uf::TOTAL_NUMBER_OF_CALLS.offset, 24),
    Measured("NUMBER_OF_UPLOADS", 36, kUnsigned16, uf::NUMBER_OF_UPLOADS.offset, 25),
    Measured("NUMBER_OF_DOWNLOADS", 37, kUnsigned16, uf::NUMBER_OF_DOWNLOADS.offset, 26),
    Measured("FOWARDED_MAIL", 38, kSigned16, uf::FOWARDED_MAIL.offset, 27),
    Measured("HIGHEST_BAUD", 39, kUnsigned16, uf::HIGHEST_BAUD.offset, 28),
    Measured("MINUTES_ON_SYSTEM_LAST_CALL", 40, kUnsigned16, uf::MINUTES_ON_SYSTEM_LAST_CALL.offset,
             29),
    Measured("MAIL_CREDIT", 41, kUnsigned16, uf::MAIL_CREDIT.offset, 30),
    Measured("MAIL_DEBIT", 42, kUnsigned16, uf::MAIL_DEBIT.offset, 31),
    Measured("FILE_POINTS", 43, kUnsigned16, uf::FILE_POINTS.offset, 32),
    Measured("MINUTES_IN_TIME_BANK", 44, kUnsigned16, uf::MINUTES_IN_TIME_BANK.offset, 33),
    Fixed("BIRTHDAY", 45, kDate, uf::BIRTHDAY.offset, kDateWidth),
    Measured("SECURITY_LEVEL", 46, kUnsigned8, uf::SECURITY_LEVEL.offset, 34),
    Measured("DOWNLOAD_SECURITY_LEVEL", 47, kUnsigned8, uf::DOWNLOAD_SECURITY_LEVEL.offset, 35),
    Measured("HELP_LEVEL", 48, kUnsigned8, uf::HELP_LEVEL.offset, 36),
    Measured("NUMBER_OS_SCREEN_COLUMNS", 49, kUnsigned8, uf::NUMBER_OS_SCREEN_COLUMNS.offset, 37),
    Measured("NUMBER_OF_SCREEN_LINES", 50, kUnsigned8, uf::NUMBER_OF_SCREEN_LINES.offset, 38),
    Measured("NUMBER_OF_CALLS_TO_SYSTEM_TODAY", 51, kUnsigned8,
             uf::NUMBER_OF_CALLS_TO_SYSTEM_TODAY.offset, 39),
    Measured("ILLEGAL_LOGON_ATTEMPTS", 52, kUnsigned8, uf::ILLEGAL_LOGON_ATTEMPTS.offset, 40),
    Fixed("GENDER", 53, kCharacter, uf::GENDER.offset, kCharacterWidth),
    Measured("DEFAULT_YES_NO", 54, kYesNo, uf::DEFAULT_YES_NO.offset, 41),
    Measured("ACCESS_RESTRICTION_FLAGS", 55, kAccessFlags, uf::ACCESS_RESTRICTION_FLAGS.offset, 42),
    Measured("SPECIAL_FLAGS", 56, kSpecialFlags, uf::SPECIAL_FLAGS.offset, 43),
    Fixed("DATE_FIRST_ON", 57, kDate, uf::DATE_FIRST_ON.offset, kDateWidth),
    Fixed("EXPIRATION_DATE", 58, kDate, uf::EXPIRATION_DATE.offset, kDateWidth),
    Measured("COLORS", 59, kColors, uf::COLORS.offset, 44),
    Measured("TIME_DEPOSITED_IN_BANK_LAST_CALL", 60, kUnsigned8,
             uf::TIME_DEPOSITED_IN_BANK_LAST_CALL.offset, 45),
    Measured("TIME_WITHDRAW_FROM_BANK_LAST_CALL", 61, kUnsigned8,
             uf::TIME_WITHDRAW_FROM_BANK_LAST_CALL.offset, 46),
    Measured("ADJUSTED_TIME_DATE_OF_LAST_CALL", 62, kSigned16,
             uf::ADJUSTED_TIME_DATE_OF_LAST_CALL.offset, 47),
    Measured("CONFIGURATION_FLAGS", 63, kConfigurationFlags, uf::CONFIGURATION_FLAGS.offset, 48),
    Measured("LAST_MESSAGE_SECTION", 64, kUnsigned16, uf::LAST_MESSAGE_SECTION.offset, 49),
    Measured("LAST_FILE_SECTION", 65, kUnsigned16, uf::LAST_FILE_SECTION.offset, 50),
    Measured("USER_AGE", 66, kAge, uf::BIRTHDAY.offset, 51),
    // The two halves of the city line, for a mail merge or a mailing sorted by postal code.
    // USER_CITY_STATE begins USER_CITY_STATE_ZIP, which is tried first, being the earlier slot.
    Text("USER_CITY_STATE", 67, kString, uf::USER_CITY_STATE, 52),
    Text("USER_ZIP", 68, kString, uf::USER_ZIP, 53),
};

}  // namespace output_field_rows

// The output fields in slot order: slot s is kOutputFields[s - 1].
inline constexpr const std::array<OutputField, kOutputSlots>& kOutputFields =
    output_field_rows::kRows;

// The row of slot `slot` (1..68).
constexpr const OutputField& OutputFieldOf(int slot) {
  return kOutputFields[static_cast<std::size_t>(slot - 1)];
}

// The slots in the order in which a line is tried against their keywords: slot order, except
// that a keyword that is the beginning of later ones is tried after them, the longer first, so
// that every keyword can be reached (PHONE_2 is tried before PHONE, which begins it).
inline constexpr std::array<uint8_t, kOutputSlots> kOutputMatchOrder = [] {
  // Each slot moves behind the last later slot whose keyword it begins.
  std::array<int, kOutputSlots + 1> anchor{};
  for (const OutputField& field : kOutputFields) {
    anchor[field.slot] = field.slot;
    for (const OutputField& later : kOutputFields) {
      if (later.slot > field.slot && later.keyword.starts_with(field.keyword)) {
        anchor[field.slot] = later.slot;
      }
    }
  }
  std::array<uint8_t, kOutputSlots> order{};
  for (int i = 0; i < kOutputSlots; ++i) order[i] = static_cast<uint8_t>(i + 1);
  std::sort(order.begin(), order.end(), [&](uint8_t a, uint8_t b) {
    if (anchor[a] != anchor[b]) return anchor[a] < anchor[b];
    const std::size_t length_a = OutputFieldOf(a).keyword.size();
    const std::size_t length_b = OutputFieldOf(b).keyword.size();
    if (length_a != length_b) return length_a > length_b;
    return a < b;
  });
  return order;
}();

namespace output_field_rows {

// Every row holds its own slot, and the width entries are handed out in slot order, one per
// field without a fixed width, 1 to 53 without a gap.
constexpr bool RowsAreInSlotOrder() {
  int next_entry = 1;
  for (int i = 0; i < kOutputSlots; ++i) {
    const OutputField& row = kRows[static_cast<std::size_t>(i)];
    if (row.slot != i + 1 || row.keyword.empty()) return false;
    if (row.width_entry == 0) {
      if (row.fixed_width == 0) return false;
    } else if (row.width_entry != next_entry++) {
      return false;
    }
  }
  return next_entry == kWidthEntries + 1;
}
static_assert(RowsAreInSlotOrder());

// No keyword is tried after one that begins it, so every keyword reaches its own slot.
constexpr bool EveryKeywordIsReachable() {
  for (int i = 0; i < kOutputSlots; ++i) {
    for (int j = i + 1; j < kOutputSlots; ++j) {
      if (OutputFieldOf(kOutputMatchOrder[j])
              .keyword.starts_with(OutputFieldOf(kOutputMatchOrder[i]).keyword)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(EveryKeywordIsReachable());

static_assert(OutputFieldOf(kPasswordSlot).keyword == "PASSWORD");

// NEXT_BIRTHDAY names no output field, so SORT_BY reads it as nothing else.
constexpr bool NextBirthdayIsNoOutputKeyword() {
  for (const OutputField& field : kRows) {
    if (field.keyword == kNextBirthdayKeyword) return false;
  }
  return true;
}
static_assert(NextBirthdayIsNoOutputKeyword());

}  // namespace output_field_rows

// The keyword that names a sort key in a SORT_BY line.
constexpr std::string_view SortKeyName(const SortKey& key) {
  return key.value == SortValue::kNextBirthday ? kNextBirthdayKeyword
                                               : OutputFieldOf(key.slot).keyword;
}

}  // namespace selvan
