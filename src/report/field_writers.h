// The writers of the field texts, one for each rule of the field table, shared by the renderer
// and by the report writer, which builds the field writers of each layout on them.
//
// Every writer puts its text straight into the caller's buffer at `out` and returns the end of
// the text. Writers store whole words, so they may write beyond the end of their text, never
// beyond kFieldTextRoom bytes from `out`; and they read a string's whole room, never beyond the
// record. field_slack.h states these rules and checks them for every field of the table.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/output_fields.h"
#include "host/user_record.h"
#include "report/digits.h"
#include "report/field_render.h"
#include "report/field_slack.h"
#include "report/lanes.h"
#include "report/real_text.h"
#include "support/calendar.h"

namespace selvan::field_writers {

namespace uf = user_field;
using digits::LoadText8;
using digits::StoreText8;

inline constexpr uint32_t kLetterBits = (uint32_t{1} << 26) - 1;        // A..Z
inline constexpr uint32_t kSpecialBits = (uint32_t{1} << 24) - 1;       // A..X
inline constexpr uint32_t kConfigurationBits = (uint32_t{1} << 3) - 1;  // A..C

// Texts of up to eight characters, stored whole and cut by their length.
struct ShortText {
  char text[8];
  uint8_t length;
};
inline constexpr ShortText kMaskedPassword = {{'*', '*', '*', '*', '*', '*', '*', '*'}, 8};
inline constexpr ShortText kYesNoTexts[] = {{"Default", 7}, {"Yes", 3}, {"No", 2}};
inline constexpr ShortText kFalseHead = {"False,", 6};
inline constexpr ShortText kTrueHead = {",True,", 6};

inline char* PutShortText(char* out, const ShortText& text) {
  std::memcpy(out, text.text, sizeof text.text);
  return out + text.length;
}

// A lookup table of the decimal text of every byte value, so that number lists are copied rather
// than computed: up to three digits, then the digit count in the last cell.
struct ByteText {
  char digits[3];
  uint8_t length;
};

inline constexpr auto kByteTexts = [] {
  std::array<ByteText, 256> texts{};
  for (unsigned value = 0; value < 256; ++value) {
    ByteText& text = texts[value];
    if (value >= 100) text.digits[text.length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) text.digits[text.length++] = static_cast<char>('0' + value / 10 % 10);
    text.digits[text.length++] = static_cast<char>('0' + value % 10);
  }
  return texts;
}();

// One 4-byte store of the table entry, whatever the digit count: only the digits count, and what
// follows overwrites the rest.
inline char* PutByte(char* out, uint8_t value) {
  std::memcpy(out, &kByteTexts[value], sizeof(ByteText));
  return out + kByteTexts[value].length;
}

// --- Stored texts -------------------------------------------------------------------------

// A string's text is copied 16 bytes at a time over the whole room of its field, whatever its
// length: the copy reads no further than the record holds (field_slack.h, rule 5).
inline std::size_t StoredLength(const uint8_t* field, std::size_t room) {
  return std::min<std::size_t>(field[0], room);
}

inline char* CopyString(char* out, const uint8_t* record, std::size_t offset, std::size_t room) {
  const uint8_t* field = record + offset;
  for (std::size_t i = 0; i < room; i += 16) std::memcpy(out + i, field + 1 + i, 16);
  return out + StoredLength(field, room);
}

// In each byte of `word`, 0x80 when that byte is `low` or more (1 <= low <= 128), else 0: SWAR,
// eight comparisons in one 64-bit addition.
constexpr uint64_t BytesAtLeast(uint64_t word, unsigned low) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = kOnes * 0x80;
  // The low seven bits plus (128 - low) reach bit 7 exactly when they are `low` or more; a byte
  // with its high bit set is above every `low`. No sum carries into the next byte.
  return (((word & ~kHighBits) + kOnes * (128 - low)) | word) & kHighBits;
}

// Proper-casing by SWAR, eight characters a 64-bit word: a capital letter becomes small when the
// byte before it is 'A' or more (a letter, or a byte above 'Z'); bytes below 'A' start a word, and
// so does the beginning of the text.
inline char* WriteProperCased(char* out, const uint8_t* record, std::size_t offset,
                              std::size_t room) {
  const uint8_t* text = record + offset + 1;
  uint64_t before = 0;  // the byte in front of the next word of text
  for (std::size_t i = 0; i < room; i += 8) {
    const uint64_t word = LoadText8(text + i);
    const uint64_t previous = word << 8 | before;
    before = word >> 56;
    const uint64_t lower =
        BytesAtLeast(previous, 'A') & BytesAtLeast(word, 'A') & ~BytesAtLeast(word, 'Z' + 1);
    StoreText8(out + i, word | lower >> 2);  // 0x80 >> 2 is the case bit 0x20
  }
  return out + StoredLength(record + offset, room);
}

inline char* WriteString(const FieldStep& step, const uint8_t* record, char* out) {
  return CopyString(out, record, step.offset, step.size);
}

inline char* WriteProperCase(const FieldStep& step, const uint8_t* record, char* out) {
  return WriteProperCased(out, record, step.offset, step.size);
}

inline char* WritePassword(const FieldStep& step, const uint8_t* record, char* out) {
  if (step.options->show_passwords) return WriteProperCased(out, record, step.offset, step.size);
  const bool stored = StoredLength(record + step.offset, step.size) != 0;
  PutShortText(out, kMaskedPassword);
  return out + (stored ? kMaskedPassword.length : 0);
}

inline char* WriteCityLine(const FieldStep&, const uint8_t* record, char* out) {
  out = CopyString(out, record, uf::USER_CITY_STATE.offset, uf::USER_CITY_STATE.room);
  *out++ = ' ';
  return CopyString(out, record, uf::USER_ZIP.offset, uf::USER_ZIP.room);
}

inline char* WriteCharacter(const FieldStep& step, const uint8_t* record, char* out) {
  *out = static_cast<char>(record[step.offset]);
  return out + 1;
}

// --- Dates and times ----------------------------------------------------------------------

// Three two-digit parts (each 0..127, written modulo 100) from the lookup table of two digits,
// joined by `separator`, in one 8-byte store.
inline char* PutTriple(char* out, unsigned first, unsigned second, unsigned third, char separator) {
  const uint64_t glue = uint64_t{static_cast<uint8_t>(separator)};
  StoreText8(out, uint64_t{digits::kTwoDigits[first]} | glue << 16 |
                      uint64_t{digits::kTwoDigits[second]} << 24 | glue << 40 |
                      uint64_t{digits::kTwoDigits[third]} << 48);
  return out + 8;
}

// A little-endian word of the record, read in one load on machines of that byte order.
inline uint16_t Word(const uint8_t* record, std::size_t offset) {
  uint16_t word;
  std::memcpy(&word, record + offset, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    word = static_cast<uint16_t>(word >> 8 | word << 8);
  }
  return word;
}

// The days of each month, January first, February of a common year.
inline constexpr uint8_t kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Whether a packed date is a day of the calendar: month 1 to 12, day 1 to the month's end.
inline bool IsCalendarDate(uint16_t word) {
  const unsigned month = (word >> 5) & 15;
  const unsigned day = word & 31;
  if (month < 1 || month > 12 || day < 1) return false;
  if (day <= kMonthDays[month]) return true;
  return month == 2 && day == 29 && IsLeapYear(1900 + (word >> 9));
}

// YYYY-MM-DD, the year 1900 plus the stored one (1900 to 2027); nothing when the word is no
// date, empty or impossible.
inline char* PutIsoDate(char* out, uint16_t word) {
  if (!IsCalendarDate(word)) return out;
  const unsigned year = word >> 9;
  const uint64_t dash = '-';
  StoreText8(out, uint64_t{digits::kTwoDigits[year < 100 ? 19 : 20]} |
                      uint64_t{digits::kTwoDigits[year]} << 16 | dash << 32 |
                      uint64_t{digits::kTwoDigits[(word >> 5) & 15]} << 40 | dash << 56);
  digits::PutTwoDigits(out + 8, word & 31);
  return out + 10;
}

inline char* WriteDate(const FieldStep& step, const uint8_t* record, char* out) {
  const uint16_t word = Word(record, step.offset);
  if (step.options->iso_dates) return PutIsoDate(out, word);
  return PutTriple(out, (word >> 5) & 15, word & 31, word >> 9, '/');
}

inline char* WriteTime(const FieldStep& step, const uint8_t* record, char* out) {
  const uint16_t word = Word(record, step.offset);
  return PutTriple(out, word >> 11, (word >> 5) & 63, (word & 31) * 2, ':');
}

// --- Numbers ------------------------------------------------------------------------------

inline char* WriteUnsigned8(const FieldStep& step, const uint8_t* record, char* out) {
  return PutByte(out, record[step.offset]);
}

inline char* WriteUnsigned16(const FieldStep& step, const uint8_t* record, char* out) {
  return digits::WriteUpTo5(out, Word(record, step.offset));
}

inline char* PutSigned16(char* out, int value) {
  *out = '-';
  out += value < 0;
  return digits::WriteUpTo5(out, static_cast<uint32_t>(value < 0 ? -value : value));
}

inline char* WriteSigned16(const FieldStep& step, const uint8_t* record, char* out) {
  return PutSigned16(out, static_cast<int16_t>(Word(record, step.offset)));
}

inline char* WriteUserNumber(const FieldStep& step, const uint8_t* record, char* out) {
  *out = '#';
  return PutSigned16(out + 1, static_cast<int16_t>(Word(record, step.offset)));
}

// A lookup table of the text of every byte value followed by a comma, as one four-byte store, and
// its length.
struct ListItem {
  char text[4];
  uint32_t length;
};

inline constexpr auto kListItems = [] {
  std::array<ListItem, 256> items{};
  for (std::size_t value = 0; value < items.size(); ++value) {
    const ByteText& number = kByteTexts[value];
    for (std::size_t i = 0; i < number.length; ++i) items[value].text[i] = number.digits[i];
    items[value].text[number.length] = ',';
    items[value].length = number.length + 1u;
  }
  return items;
}();

inline char* PutListItem(char* out, uint8_t value) {
  const ListItem& item = kListItems[value];
  std::memcpy(out, item.text, sizeof item.text);
  return out + item.length;
}

inline char* PutNumberList(char* out, const uint8_t* bytes, std::size_t count) {
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) out = PutListItem(PutListItem(out, bytes[i]), bytes[i + 1]);
  if (i < count) out = PutListItem(out, bytes[i]);
  return count == 0 ? out : out - 1;  // no comma behind the last number
}

// The length of NumberList's text: a digit and a comma for each number but the last, one more
// digit for each from 10 up and another for each from 100 up, counted 16 lanes at a time (the
// lanes behind the list are masked off).
inline std::size_t NumberListLength(const uint8_t* bytes, std::size_t count) {
  std::size_t length = count == 0 ? 0 : 2 * count - 1;
  for (std::size_t i = 0; i < count; i += lanes::kLanes) {
    const lanes::Bytes block = lanes::Bytes::Load(bytes + i);
    lanes::Mask tens = block.AtLeast(10);
    lanes::Mask hundreds = block.AtLeast(100);
    if (count - i < lanes::kLanes) {
      const lanes::Mask list = lanes::Mask::FirstLanes(count - i);
      tens &= list;
      hundreds &= list;
    }
    length += CountSet(tens, hundreds);
  }
  return length;
}

inline char* WriteNumberList(const FieldStep& step, const uint8_t* record, char* out) {
  return PutNumberList(out, record + step.offset, step.size);
}

inline char* WriteReal(const FieldStep& step, const uint8_t* record, char* out) {
  return WriteRealWholeText(out, record + step.offset);
}

inline char* WriteYesNo(const FieldStep&, const uint8_t* record, char* out) {
  const int8_t code = static_cast<int8_t>(record[uf::DEFAULT_YES_NO.offset]);
  if (code >= 0 && code <= 2) return PutShortText(out, kYesNoTexts[code]);
  return PutSigned16(out, code);  // a code without a text of its own shows as its number
}

// The bits of `bits` that are set: a SWAR population count (sums of bit pairs, then of nibbles,
// then of bytes by one multiplication), without a call to a library function where the
// processor has no instruction for it.
constexpr std::size_t CountBits(uint32_t bits) {
  bits -= (bits >> 1) & 0x55555555u;
  bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
  return (((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}
static_assert(CountBits(0) == 0 && CountBits(0xFFFFFFFFu) == 32 && CountBits(0x80000001u) == 2);

// The letters 'A' + n of the bits n of `bits` that are set, in order.
inline char* PutLetters(char* out, uint32_t bits) {
  for (; bits != 0; bits &= bits - 1) *out++ = static_cast<char>('A' + std::countr_zero(bits));
  return out;
}

inline char* WriteAccessFlags(const FieldStep&, const uint8_t* record, char* out) {
  // Bit n of the stored flags is character code 64 + n; only A..Z are flags.
  *out = '@';
  return PutLetters(out + 1,
                    (UserRecord(record).Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & kLetterBits);
}

inline char* WriteSpecialFlags(const FieldStep&, const uint8_t* record, char* out) {
  return PutLetters(out, UserRecord(record).Get(uf::SPECIAL_FLAGS) & kSpecialBits);
}

inline char* WriteConfigurationFlags(const FieldStep&, const uint8_t* record, char* out) {
  return PutLetters(out, UserRecord(record).Get(uf::CONFIGURATION_FLAGS) & kConfigurationBits);
}

inline char* WriteColors(const FieldStep&, const uint8_t* record, char* out) {
  const uint8_t* colors = record + uf::COLORS.offset;
  out = PutNumberList(PutShortText(out, kFalseHead), colors, 10);
  return PutNumberList(PutShortText(out, kTrueHead), colors + 10, 10);
}

inline char* WriteAge(const FieldStep& step, const uint8_t* record, char* out) {
  // Without today's date there is no age to give.
  if (step.options->today == nullptr) return out;
  return digits::WriteSigned(out, Age(Word(record, uf::BIRTHDAY.offset), *step.options->today));
}

// Calls `visit.template operator()<kWrite, kClass, kRule>()` with the writer and the text class
// of `rule` and the rule itself, so that callers can build functions of their own around each
// writer at compile time.
template <typename Visit>
constexpr auto WithRule(FieldRule rule, Visit&& visit) {
  using enum FieldRule;
  using enum TextClass;
  switch (rule) {
    case kString:
      return visit.template operator()<WriteString, kStored, kString>();
    case kProperCase:
      return visit.template operator()<WriteProperCase, kStored, kProperCase>();
    case kPassword:
      return visit.template operator()<WritePassword, kStored, kPassword>();
    case kCityLine:
      return visit.template operator()<WriteCityLine, kStored, kCityLine>();
    case kDate:
      return visit.template operator()<WriteDate, kAscii, kDate>();
    case kTime:
      return visit.template operator()<WriteTime, kAscii, kTime>();
    case kUnsigned8:
      return visit.template operator()<WriteUnsigned8, kAscii, kUnsigned8>();
    case kUnsigned16:
      return visit.template operator()<WriteUnsigned16, kAscii, kUnsigned16>();
    case kSigned16:
      return visit.template operator()<WriteSigned16, kAscii, kSigned16>();
    case kUserNumber:
      return visit.template operator()<WriteUserNumber, kAscii, kUserNumber>();
    case kCharacter:
      return visit.template operator()<WriteCharacter, kStored, kCharacter>();
    case kNumberList:
      return visit.template operator()<WriteNumberList, kList, kNumberList>();
    case kReal:
      return visit.template operator()<WriteReal, kAscii, kReal>();
    case kYesNo:
      return visit.template operator()<WriteYesNo, kAscii, kYesNo>();
    case kAccessFlags:
      return visit.template operator()<WriteAccessFlags, kAscii, kAccessFlags>();
    case kSpecialFlags:
      return visit.template operator()<WriteSpecialFlags, kAscii, kSpecialFlags>();
    case kConfigurationFlags:
      return visit.template operator()<WriteConfigurationFlags, kAscii, kConfigurationFlags>();
    case kColors:
      return visit.template operator()<WriteColors, kList, kColors>();
    case kAge:
      break;
  }
  return visit.template operator()<WriteAge, kAscii, kAge>();
}

}  // namespace selvan::field_writers
