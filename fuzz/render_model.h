// A plain model of the texts of the 68 output fields, written from their rules and read from
// the raw bytes of a user record at the offsets of tools/host_bytes (not through the program's
// record accessors), with the single-line width of every field. The field rendering target and
// the whole-run target compare the program's texts with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host_bytes/host_bytes.h"

namespace selvan::fuzz {

// Today's date as the texts need it: the full year.
struct ModelToday {
  int year = 0;
  int month = 0;
  int day = 0;
};

// The width entry of each slot (0 for a fixed width), as the field table gives them.
inline constexpr std::array<int, 69> kModelEntryOfSlot = {
    0,  1,  2,  3,  4,  5,  6,  0,  0,  7,  0,  0,  8,  9,  10, 0,  0,  11, 12, 13, 14, 0,  0,
    0,  0,  0,  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 0,
    34, 35, 36, 37, 38, 39, 40, 0,  41, 42, 43, 0,  0,  44, 45, 46, 47, 48, 49, 50, 51, 52, 53};

// The fixed single-line width of a slot; -1 for a slot whose column is measured.
inline int ModelFixedWidth(int slot) {
  switch (slot) {
    case 7:
    case 8:
    case 15:
    case 16:
    case 45:
    case 57:
    case 58:
      return 8;
    case 10:
    case 11:
    case 25:
      return 12;
    case 21:
    case 22:
    case 23:
    case 24:
    case 53:
      return 1;
    default:
      return -1;
  }
}

namespace render_rules {

inline std::string TwoDigits(int value) {
  value %= 100;
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

inline std::string Date(uint16_t word) {
  return TwoDigits((word >> 5) & 15) + "/" + TwoDigits(word & 31) + "/" + TwoDigits(word >> 9);
}

// YYYY-MM-DD with the year 1900 plus the stored one; empty for a day the calendar lacks.
inline std::string IsoDate(uint16_t word) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = 1900 + (word >> 9);
  const int month = (word >> 5) & 15;
  const int day = word & 31;
  if (month < 1 || month > 12 || day < 1) return "";
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return "";
  return std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
}

inline std::string Time(uint16_t word) {
  return TwoDigits(word >> 11) + ":" + TwoDigits((word >> 5) & 63) + ":" +
         TwoDigits((word & 31) * 2);
}

inline std::string ProperCase(std::string_view text) {
  std::string out(text);
  bool word_start = true;
  for (char& c : out) {
    uint8_t code = static_cast<uint8_t>(c);
    if (code < 65) {
      word_start = true;
    } else {
      if (code <= 90 && !word_start) c = static_cast<char>(code + 32);
      word_start = false;
    }
  }
  return out;
}

inline std::string List(const uint8_t* bytes, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += std::to_string(bytes[i]);
  }
  return out;
}

inline std::string Letters(uint32_t flags, int first_bit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (flags & (1u << (first_bit + i))) out += static_cast<char>('A' + i);
  }
  return out;
}

using u128 = unsigned __int128;

inline std::string Decimal(u128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

inline u128 PowerOfTen(int exponent) {
  u128 value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// The whole part of a 48-bit real after rounding to 11 significant digits (or to ten
// decimals, when that comes first), by exact integer arithmetic: the value is M * 2^s with a
// 40-bit M.
inline std::string RealWhole(const uint8_t* real) {
  const bool negative = real[5] & 0x80;
  const std::string sign = negative ? "-" : "";
  if (real[0] == 0) return sign + "0";
  uint64_t fraction = 0;
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | real[i];
  fraction &= (uint64_t{1} << 39) - 1;
  const u128 mantissa = (u128{1} << 39) | fraction;
  const int shift = real[0] - 129 - 39;

  // The position of the leading decimal digit, D (the value lies in [10^D, 10^(D+1))); the last
  // digit kept is at position D - 10, or at the tenth decimal when that is higher.
  u128 whole = shift >= 0 ? mantissa << shift : (-shift < 64 ? mantissa >> -shift : 0);
  int keep;  // the position of the last digit kept
  if (whole == 0) {
    keep = -10;
  } else {
    keep = std::max(static_cast<int>(Decimal(whole).size()) - 1 - 10, -10);
  }
  u128 rounded_whole;
  if (keep >= 0) {
    // Round at a digit of the whole part: the value is A / B.
    const u128 numerator = shift >= 0 ? mantissa << shift : mantissa;
    const u128 denominator = shift >= 0 ? u128{1} : u128{1} << -shift;
    const u128 unit = PowerOfTen(keep) * denominator;
    u128 kept = numerator / unit;
    if (2 * (numerator % unit) >= unit) ++kept;
    rounded_whole = kept * PowerOfTen(keep);
  } else {
    // Round at the decimal -keep places behind the point; here the value is below 10^10, so
    // the shift is negative.
    const int places = -keep;
    if (-shift > 120) {
      rounded_whole = 0;
    } else {
      const u128 scaled = mantissa * PowerOfTen(places);
      const u128 denominator = u128{1} << -shift;
      u128 kept = scaled / denominator;
      if (2 * (scaled % denominator) >= denominator) ++kept;
      rounded_whole = kept / PowerOfTen(places);
    }
  }
  return sign + Decimal(rounded_whole);
}

// Raw reads of the stored fields: little-endian, strings by their length byte trusted up to
// the field's room.
struct RawRecord {
  const uint8_t* bytes;

  std::string Text(host_bytes::TextAt f) const {
    const std::size_t length = std::min<std::size_t>(bytes[f.offset], f.room);
    return std::string(reinterpret_cast<const char*>(bytes) + f.offset + 1, length);
  }
  std::string Char(host_bytes::CharAt f) const {
    return std::string(1, static_cast<char>(bytes[f.offset]));
  }
  uint16_t Word(std::size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  std::string Unsigned(host_bytes::WordAt f) const { return std::to_string(Word(f.offset)); }
  std::string Unsigned(host_bytes::ByteAt f) const { return std::to_string(bytes[f.offset]); }
  std::string Signed(host_bytes::WordAt f) const {
    return std::to_string(static_cast<int16_t>(Word(f.offset)));
  }
  uint16_t Date(host_bytes::DateAt f) const { return Word(f.offset); }
  uint32_t Bits(host_bytes::BytesAt f) const {
    uint32_t bits = 0;
    for (std::size_t i = 0; i < f.count && i < 4; ++i)
      bits |= uint32_t{bytes[f.offset + i]} << (8 * i);
    return bits;
  }
};

inline int YearDifference(uint16_t birthday, const ModelToday& today) {
  return today.year - (1900 + (birthday >> 9));
}

inline int Age(uint16_t birthday, const ModelToday& today) {
  const int month = (birthday >> 5) & 15;
  const int day = birthday & 31;
  int age = YearDifference(birthday, today);
  if (month > today.month || (month == today.month && day > today.day)) --age;
  return age;
}

}  // namespace render_rules

// The text of output field `slot` (1..68) of the record `bytes` (585 bytes); with `iso_dates`
// the dates as a CSV or JSON Lines list writes them.
inline std::string ModelFieldText(int slot, const uint8_t* bytes, const ModelToday& today,
                                  bool show_passwords, bool iso_dates = false) {
  namespace u = host_bytes::user;
  using namespace render_rules;
  const RawRecord r{bytes};
  const auto date_text = [iso_dates](uint16_t word) {
    return iso_dates ? IsoDate(word) : render_rules::Date(word);
  };
  switch (slot) {
    case 1:
      return ProperCase(r.Text(u::USER_NAME));
    case 2:
      return r.Text(u::USER_REAL_NAME);
    case 3:
      return r.Text(u::USER_ADDRESS);
    case 4:
      return r.Text(u::USER_COMPUTER_TYPE);
    case 5:
      return r.Text(u::USER_CITY_STATE) + " " + r.Text(u::USER_ZIP);
    case 6:
      return r.Text(u::SYSOP_NOTE);
    case 7:
      return date_text(r.Date(u::LAST_CALL_DATE));
    case 8:
      return Time(r.Word(u::LAST_CALL_TIME.offset));
    case 9: {
      const std::string password = r.Text(u::PASSWORD);
      if (password.empty()) return "";
      return show_passwords ? ProperCase(password) : "********";
    }
    case 10:
      return r.Text(u::PHONE);
    case 11:
      return r.Text(u::PHONE_2);
    case 12:
      return r.Text(u::EXTRA_STRING_1);
    case 13:
      return r.Text(u::EXTRA_STRING_2);
    case 14:
      return r.Text(u::EXTRA_STRING_3);
    case 15:
      return date_text(r.Date(u::EXTRA_DATE_1));
    case 16:
      return date_text(r.Date(u::EXTRA_DATE_2));
    case 17:
      return r.Unsigned(u::EXTRA_NUMBER_1);
    case 18:
      return r.Unsigned(u::EXTRA_NUMBER_2);
    case 19:
      return r.Unsigned(u::EXTRA_NUMBER_3);
    case 20:
      return r.Unsigned(u::EXTRA_NUMBER_4);
    case 21:
      return r.Char(u::EXTRA_CHARACTER_1);
    case 22:
      return r.Char(u::EXTRA_CHARACTER_2);
    case 23:
      return r.Char(u::EXTRA_CHARACTER_3);
    case 24:
      return r.Char(u::EXTRA_CHARACTER_4);
    case 25:
      return r.Text(u::EXTRA_PHONE);
    case 26:
      return List(bytes + u::VOTES.offset, u::VOTES.count);
    case 27:
      return List(bytes + u::CALL_SPREAD.offset, u::CALL_SPREAD.count);
    case 28:
      return RealWhole(bytes + u::TOTAL_TIME_ON.offset);
    case 29:
      return RealWhole(bytes + u::UPLOAD_KBYTES.offset);
    case 30:
      return RealWhole(bytes + u::DOWNLOAD_KBYTES.offset);
    case 31:
      return "#" + r.Signed(u::USER_NUMBER);
    case 32:
      return r.Unsigned(u::PRIVATE_POST);
    case 33:
      return r.Unsigned(u::PUBLIC_POST);
    case 34:
      return r.Unsigned(u::FEEDBACK);
    case 35:
      return r.Unsigned(u::TOTAL_NUMBER_OF_CALLS);
    case 36:
      return r.Unsigned(u::NUMBER_OF_UPLOADS);
    case 37:
      return r.Unsigned(u::NUMBER_OF_DOWNLOADS);
    case 38:
      return r.Signed(u::FOWARDED_MAIL);
    case 39:
      return r.Unsigned(u::HIGHEST_BAUD);
    case 40:
      return r.Unsigned(u::MINUTES_ON_SYSTEM_LAST_CALL);
    case 41:
      return r.Unsigned(u::MAIL_CREDIT);
    case 42:
      return r.Unsigned(u::MAIL_DEBIT);
    case 43:
      return r.Unsigned(u::FILE_POINTS);
    case 44:
      return r.Unsigned(u::MINUTES_IN_TIME_BANK);
    case 45:
      return date_text(r.Date(u::BIRTHDAY));
    case 46:
      return r.Unsigned(u::SECURITY_LEVEL);
    case 47:
      return r.Unsigned(u::DOWNLOAD_SECURITY_LEVEL);
    case 48:
      return r.Unsigned(u::HELP_LEVEL);
    case 49:
      return r.Unsigned(u::NUMBER_OS_SCREEN_COLUMNS);
    case 50:
      return r.Unsigned(u::NUMBER_OF_SCREEN_LINES);
    case 51:
      return r.Unsigned(u::NUMBER_OF_CALLS_TO_SYSTEM_TODAY);
    case 52:
      return r.Unsigned(u::ILLEGAL_LOGON_ATTEMPTS);
    case 53:
      return r.Char(u::GENDER);
    case 54: {
      const int code = static_cast<int8_t>(bytes[u::DEFAULT_YES_NO.offset]);
      if (code == 0) return "Default";
      if (code == 1) return "Yes";
      if (code == 2) return "No";
      return std::to_string(code);
    }
    case 55:
      return "@" + Letters(r.Bits(u::ACCESS_RESTRICTION_FLAGS), 1, 26);
    case 56:
      return Letters(r.Bits(u::SPECIAL_FLAGS), 0, 24);
    case 57:
      return date_text(r.Date(u::DATE_FIRST_ON));
    case 58:
      return date_text(r.Date(u::EXPIRATION_DATE));
    case 59: {
      const uint8_t* colors = bytes + u::COLORS.offset;
      return "False," + List(colors, 10) + ",True," + List(colors + 10, 10);
    }
    case 60:
      return r.Unsigned(u::TIME_DEPOSITED_IN_BANK_LAST_CALL);
    case 61:
      return r.Unsigned(u::TIME_WITHDRAW_FROM_BANK_LAST_CALL);
    case 62:
      return r.Signed(u::ADJUSTED_TIME_DATE_OF_LAST_CALL);
    case 63:
      return Letters(r.Bits(u::CONFIGURATION_FLAGS), 0, 3);
    case 64:
      return r.Unsigned(u::LAST_MESSAGE_SECTION);
    case 65:
      return r.Unsigned(u::LAST_FILE_SECTION);
    case 66:
      return std::to_string(Age(r.Date(u::BIRTHDAY), today));
    case 67:
      return r.Text(u::USER_CITY_STATE);
    case 68:
      return r.Text(u::USER_ZIP);
  }
  FUZZ_CHECK(false);
  return "";
}

// The length that the measuring pass takes for a slot with a width entry: its text's, except
// that the age's column is measured on the year difference.
inline std::size_t ModelMeasuredLength(int slot, const uint8_t* bytes, const ModelToday& today,
                                       bool show_passwords) {
  if (slot == 66) {
    const render_rules::RawRecord r{bytes};
    return std::to_string(render_rules::YearDifference(r.Date(host_bytes::user::BIRTHDAY), today))
        .size();
  }
  return ModelFieldText(slot, bytes, today, show_passwords).size();
}

}  // namespace selvan::fuzz
