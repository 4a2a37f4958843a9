// Rendering and measuring of all 66 output fields over an arbitrary user record and an
// arbitrary today. Every text must be the one its rule gives (checked against plain models of
// the rules written here), no text may exceed 255 characters or its rule's length, fixed widths
// must be as the field table says, and measuring must raise each entry to exactly the longest
// text and never lower it.
//
// Input: 2 bytes year, 1 byte month, 1 byte day, 1 byte of options, 51 bytes of starting
// widths, then the record (zero-filled to 585 bytes). The record lies in a heap block of exactly
// 585 bytes, so that a sanitizer catches a read past its end.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "fuzz_check.h"
#include "report/field_render.h"

namespace {

namespace uf = selvan::user_field;

// The width entry of each slot (0 for a fixed width) and the fixed widths, as the field table
// gives them.
constexpr std::array<int, 67> kEntryOfSlot = {
    0,  1,  2,  3,  4,  5,  6,  0,  0,  7,  0,  0,  8,  9,  10, 0,  0,  11, 12, 13, 14, 0,  0,
    0,  0,  0,  15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 0,
    34, 35, 36, 37, 38, 39, 40, 0,  41, 42, 43, 0,  0,  44, 45, 46, 47, 48, 49, 50, 51};

int FixedWidth(int slot) {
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

std::string TwoDigits(int value) {
  value %= 100;
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::string ModelDate(uint16_t word) {
  return TwoDigits((word >> 5) & 15) + "/" + TwoDigits(word & 31) + "/" + TwoDigits(word >> 9);
}

std::string ModelTime(uint16_t word) {
  return TwoDigits(word >> 11) + ":" + TwoDigits((word >> 5) & 63) + ":" +
         TwoDigits((word & 31) * 2);
}

std::string ModelProperCase(std::string_view text) {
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

std::string ModelList(const uint8_t* bytes, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += std::to_string(bytes[i]);
  }
  return out;
}

std::string ModelLetters(uint32_t flags, int first_bit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (flags & (1u << (first_bit + i))) out += static_cast<char>('A' + i);
  }
  return out;
}

using u128 = unsigned __int128;

std::string Decimal(u128 value) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

u128 PowerOfTen(int exponent) {
  u128 value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// The whole part of a 48-bit real after rounding to 11 significant digits (or to ten
// decimals, when that comes first), by exact integer arithmetic: the value is M * 2^s with a
// 40-bit M.
std::string ModelRealWhole(const uint8_t* real) {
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

std::string ModelText(int slot, const selvan::UserRecord& r, const selvan::Today& today,
                      bool show_passwords) {
  auto s = [&](selvan::StringField f) { return std::string(r.Get(f)); };
  auto u = [&](auto f) { return std::to_string(r.Get(f)); };
  switch (slot) {
    case 1:
      return ModelProperCase(r.Get(uf::USER_NAME));
    case 2:
      return s(uf::USER_REAL_NAME);
    case 3:
      return s(uf::USER_ADDRESS);
    case 4:
      return s(uf::USER_COMPUTER_TYPE);
    case 5:
      return s(uf::USER_CITY_STATE) + " " + s(uf::USER_ZIP);
    case 6:
      return s(uf::SYSOP_NOTE);
    case 7:
      return ModelDate(r.Get(uf::LAST_CALL_DATE));
    case 8:
      return ModelTime(r.Get(uf::LAST_CALL_TIME));
    case 9: {
      std::string_view password = r.Get(uf::PASSWORD);
      if (password.empty()) return "";
      return show_passwords ? ModelProperCase(password) : "********";
    }
    case 10:
      return s(uf::PHONE);
    case 11:
      return s(uf::PHONE_2);
    case 12:
      return s(uf::EXTRA_STRING_1);
    case 13:
      return s(uf::EXTRA_STRING_2);
    case 14:
      return s(uf::EXTRA_STRING_3);
    case 15:
      return ModelDate(r.Get(uf::EXTRA_DATE_1));
    case 16:
      return ModelDate(r.Get(uf::EXTRA_DATE_2));
    case 17:
      return u(uf::EXTRA_NUMBER_1);
    case 18:
      return u(uf::EXTRA_NUMBER_2);
    case 19:
      return u(uf::EXTRA_NUMBER_3);
    case 20:
      return u(uf::EXTRA_NUMBER_4);
    case 21:
      return std::string(r.Get(uf::EXTRA_CHARACTER_1));
    case 22:
      return std::string(r.Get(uf::EXTRA_CHARACTER_2));
    case 23:
      return std::string(r.Get(uf::EXTRA_CHARACTER_3));
    case 24:
      return std::string(r.Get(uf::EXTRA_CHARACTER_4));
    case 25:
      return s(uf::EXTRA_PHONE);
    case 26:
      return ModelList(r.Get(uf::VOTES), uf::VOTES.count);
    case 27:
      return ModelList(r.Get(uf::CALL_SPREAD), uf::CALL_SPREAD.count);
    case 28:
      return ModelRealWhole(r.Get(uf::TOTAL_TIME_ON));
    case 29:
      return ModelRealWhole(r.Get(uf::UPLOAD_KBYTES));
    case 30:
      return ModelRealWhole(r.Get(uf::DOWNLOAD_KBYTES));
    case 31:
      return "#" + u(uf::USER_NUMBER);
    case 32:
      return u(uf::PRIVATE_POST);
    case 33:
      return u(uf::PUBLIC_POST);
    case 34:
      return u(uf::FEEDBACK);
    case 35:
      return u(uf::TOTAL_NUMBER_OF_CALLS);
    case 36:
      return u(uf::NUMBER_OF_UPLOADS);
    case 37:
      return u(uf::NUMBER_OF_DOWNLOADS);
    case 38:
      return u(uf::FOWARDED_MAIL);
    case 39:
      return u(uf::HIGHEST_BAUD);
    case 40:
      return u(uf::MINUTES_ON_SYSTEM_LAST_CALL);
    case 41:
      return u(uf::MAIL_CREDIT);
    case 42:
      return u(uf::MAIL_DEBIT);
    case 43:
      return u(uf::FILE_POINTS);
    case 44:
      return u(uf::MINUTES_IN_TIME_BANK);
    case 45:
      return ModelDate(r.Get(uf::BIRTHDAY));
    case 46:
      return u(uf::SECURITY_LEVEL);
    case 47:
      return u(uf::DOWNLOAD_SECURITY_LEVEL);
    case 48:
      return u(uf::HELP_LEVEL);
    case 49:
      return u(uf::NUMBER_OS_SCREEN_COLUMNS);
    case 50:
      return u(uf::NUMBER_OF_SCREEN_LINES);
    case 51:
      return u(uf::NUMBER_OF_CALLS_TO_SYSTEM_TODAY);
    case 52:
      return u(uf::ILLEGAL_LOGON_ATTEMPTS);
    case 53:
      return std::string(r.Get(uf::GENDER));
    case 54: {
      int code = r.Get(uf::DEFAULT_YES_NO);
      if (code == 0) return "Default";
      if (code == 1) return "Yes";
      if (code == 2) return "No";
      return std::to_string(code);
    }
    case 55:
      return "@" + ModelLetters(r.Get(uf::ACCESS_RESTRICTION_FLAGS), 1, 26);
    case 56:
      return ModelLetters(r.Get(uf::SPECIAL_FLAGS), 0, 24);
    case 57:
      return ModelDate(r.Get(uf::DATE_FIRST_ON));
    case 58:
      return ModelDate(r.Get(uf::EXPIRATION_DATE));
    case 59: {
      const uint8_t* colors = r.Get(uf::COLORS);
      return "False," + ModelList(colors, 10) + ",True," + ModelList(colors + 10, 10);
    }
    case 60:
      return u(uf::TIME_DEPOSITED_IN_BANK_LAST_CALL);
    case 61:
      return u(uf::TIME_WITHDRAW_FROM_BANK_LAST_CALL);
    case 62:
      return u(uf::ADJUSTED_TIME_DATE_OF_LAST_CALL);
    case 63:
      return ModelLetters(r.Get(uf::CONFIGURATION_FLAGS), 0, 3);
    case 64:
      return u(uf::LAST_MESSAGE_SECTION);
    case 65:
      return u(uf::LAST_FILE_SECTION);
    case 66: {
      const uint16_t birthday = r.Get(uf::BIRTHDAY);
      const int month = (birthday >> 5) & 15, day = birthday & 31;
      int age = today.year - (1900 + (birthday >> 9));
      if (month > today.month || (month == today.month && day > today.day)) --age;
      return std::to_string(age);
    }
  }
  FUZZ_CHECK(false);
  return "";
}

// The longest text each rule can give.
std::size_t LongestText(int slot) {
  switch (slot) {
    case 59:
      return 90;
    case 26:
      return 79;
    case 27:
      return 59;
    case 28:
    case 29:
    case 30:
      return 40;
    default:
      return 60;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::size_t kHeader = 5 + selvan::kWidthEntries;
  if (size < kHeader) return 0;
  const int year = 1980 + (data[0] | (data[1] << 8)) % 121;
  const int month = 1 + data[2] % 12;
  const int day = 1 + data[3] % 31;
  const bool show_passwords = data[4] & 1;
  const selvan::Today today = selvan::MakeToday({year, month, day});
  FUZZ_CHECK(today.year == year && today.month == month && today.day == day);
  FUZZ_CHECK(today.text == TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year));

  selvan::FieldWidths widths{};
  for (int k = 1; k <= selvan::kWidthEntries; ++k) widths[k] = data[4 + k];

  std::unique_ptr<uint8_t[]> bytes(new uint8_t[selvan::kUserRecordSize]);
  const std::size_t stored = std::min(size - kHeader, selvan::kUserRecordSize);
  std::memset(bytes.get(), 0, selvan::kUserRecordSize);
  std::memcpy(bytes.get(), data + kHeader, stored);
  const selvan::UserRecord record(bytes.get());

  selvan::RenderOptions options;
  options.today = &today;
  options.show_passwords = show_passwords;

  // Measuring raises each entry to the longest text, the age entry to the year difference.
  const selvan::FieldWidths before = widths;
  selvan::MeasureFieldWidths(record, widths, options);
  std::string text;
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    const int entry = kEntryOfSlot[slot];
    FUZZ_CHECK(selvan::WidthEntryOfSlot(slot) == entry);
    if (entry == 0) continue;
    std::size_t measured;
    if (slot == 66) {
      const uint16_t birthday = record.Get(uf::BIRTHDAY);
      measured = std::to_string(today.year - (1900 + (birthday >> 9))).size();
    } else {
      measured = ModelText(slot, record, today, show_passwords).size();
    }
    FUZZ_CHECK(widths[entry] >= before[entry]);
    FUZZ_CHECK(widths[entry] == std::max<std::size_t>(before[entry], measured));
  }
  FUZZ_CHECK(widths[0] == before[0]);
  const selvan::FieldWidths measured_once = widths;
  selvan::MeasureFieldWidths(record, widths, options);
  FUZZ_CHECK(widths == measured_once);

  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    text = "left over from before";
    const uint8_t width = selvan::RenderField(slot, record, widths, options, text);
    const std::string expected = ModelText(slot, record, today, show_passwords);
    if (text != expected) {
      std::fprintf(stderr, "slot %d: rendered \"%s\", the rule gives \"%s\"\n", slot, text.c_str(),
                   expected.c_str());
    }
    FUZZ_CHECK(text == expected);
    FUZZ_CHECK(text.size() <= 255 && text.size() <= LongestText(slot));
    const int entry = kEntryOfSlot[slot];
    if (entry == 0) {
      FUZZ_CHECK(width == FixedWidth(slot));
      if (FixedWidth(slot) == 8 || FixedWidth(slot) == 1) FUZZ_CHECK(text.size() == width);
    } else {
      FUZZ_CHECK(width == widths[entry]);
      if (slot != 66) FUZZ_CHECK(text.size() <= width);
    }
  }
  FUZZ_CHECK(std::memcmp(bytes.get(), data + kHeader, stored) == 0);  // the record is only read
  return 0;
}
