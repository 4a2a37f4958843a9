// A frozen copy of the field texts and the list lines as they were written before the renderer
// was rewritten for speed. Only the names of the public functions and the namespace differ from
// the program's code of that time; the conversions it called from other parts of the program
// (number and date texts, the UTF-8 bytes of a character) are copied in as well, so that later
// changes to them do not move the reference.
#include "reference_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

#include "config/output_fields.h"
#include "support/calendar.h"
#include "support/cp437.h"

namespace selvan::reference {
namespace {

namespace uf = user_field;

// support/text.cpp
void AppendNumber(std::string& out, int64_t number) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

// support/calendar.cpp
void PutTwoDigits(char* p, int value) {
  value %= 100;
  p[0] = static_cast<char>('0' + value / 10);
  p[1] = static_cast<char>('0' + value % 10);
}

void AppendTriple(std::string& out, int first, int second, int third, char separator) {
  char text[8];
  PutTwoDigits(text, first);
  text[2] = separator;
  PutTwoDigits(text + 3, second);
  text[5] = separator;
  PutTwoDigits(text + 6, third);
  out.append(text, sizeof text);
}

void AppendDateText(std::string& out, uint16_t packed_date) {
  const PackedDate date = UnpackDate(packed_date);
  AppendTriple(out, date.month, date.day, date.year - 1900, '/');
}

void AppendTimeText(std::string& out, uint16_t packed_time) {
  AppendTriple(out, packed_time >> 11, (packed_time >> 5) & 63, (packed_time & 31) * 2, ':');
}

// support/cp437.cpp
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  for (const char c : text) AppendUtf8(out, Cp437CodePoint(static_cast<uint8_t>(c)));
}

// report/real_text.cpp
using u128 = unsigned __int128;

constexpr int kKeptDigits = 11;  // significant digits kept
constexpr int kDecimals = 10;    // digits after the decimal point

// 10^0 .. 10^38, every power below 2^127.
constexpr auto kPowersOfTen = [] {
  std::array<u128, 39> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

int DigitCount(u128 value) {
  int digits = 0;
  while (digits < static_cast<int>(kPowersOfTen.size()) && value >= kPowersOfTen[digits]) {
    ++digits;
  }
  return digits;
}

// Writes the digits of `value` in front of `p` and returns the first of them.
char* WriteDigits(char* p, uint64_t value) {
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return p;
}

// Values of 2^64 and more are split at 10^19, so the digits come from 64-bit divisions.
void AppendDecimal(std::string& out, u128 value) {
  constexpr uint64_t kLowUnit = 10'000'000'000'000'000'000u;  // 10^19
  char digits[40];
  char* const end = digits + sizeof digits;
  char* p = end;
  while (value > UINT64_MAX) {
    char* const low_end = p;
    p = WriteDigits(p, static_cast<uint64_t>(value % kLowUnit));
    while (low_end - p < 19) *--p = '0';
    value /= kLowUnit;
  }
  p = WriteDigits(p, static_cast<uint64_t>(value));
  out.append(p, end);
}

// The stored value is M * 2^e with the 40-bit mantissa M = 2^39 + F and e = E - 168, so that
// every value lies below 2^127: unsigned 128-bit arithmetic holds every step exactly.
void AppendRealWholeText(std::string& out, const uint8_t* bytes) {
  if (bytes[5] & 0x80) out += '-';
  const int exponent = bytes[0];
  if (exponent == 0) {
    out += '0';
    return;
  }
  uint64_t mantissa = uint64_t{1} << 39;
  mantissa |= uint64_t{bytes[5] & 0x7Fu} << 32;
  mantissa |= uint64_t{bytes[4]} << 24 | uint64_t{bytes[3]} << 16 | uint64_t{bytes[2]} << 8 |
              uint64_t{bytes[1]};
  const u128 m = mantissa;
  const int e = exponent - 168;  // -167 .. 87
  const int s = e < 0 ? -e : 0;  // bits below the binary point

  const u128 whole = e >= 0 ? m << e : (s < 40 ? m >> s : 0);
  const int whole_digits = DigitCount(whole);

  if (whole_digits > kKeptDigits) {
    // Digits are dropped from the whole part: round half up at 10^k, zeros behind.
    const int k = whole_digits - kKeptDigits;
    const u128 unit = kPowersOfTen[k];  // even, since k >= 1
    // floor(value / unit + 1/2); for e < 0 here, s is at most 3 and k at most 2.
    u128 rounded;
    if (e < 0) {
      rounded = (mantissa + ((static_cast<uint64_t>(unit) / 2) << s)) /
                (static_cast<uint64_t>(unit) << s);
    } else if (whole <= UINT64_MAX / 2) {
      rounded = (static_cast<uint64_t>(whole) + static_cast<uint64_t>(unit) / 2) /
                static_cast<uint64_t>(unit);
    } else {
      rounded = (whole + unit / 2) / unit;
    }
    AppendDecimal(out, rounded);
    out.append(static_cast<std::size_t>(k), '0');
    return;
  }

  // All whole digits are kept (here e < 0); keep `decimals` digits behind the point, the
  // fewer of ten and what the 11 significant digits leave, and round half up behind them.
  const int decimals = whole_digits == 0 ? kDecimals : kKeptDigits - whole_digits;
  // floor(m * 10^decimals / 2^s + 1/2) = floor((2 * m * 10^decimals + 2^s) / 2^(s + 1)).
  // 2 * m * 10^10 < 2^75, so for s of 75 or more the result is 0; otherwise it is below 10^12.
  uint64_t rounded = 0;
  if (s < 75) {
    rounded = static_cast<uint64_t>(((m * kPowersOfTen[decimals]) * 2 + (u128{1} << s)) >> (s + 1));
  }
  AppendDecimal(out, rounded / static_cast<uint64_t>(kPowersOfTen[decimals]));
}

// report/field_render.cpp
constexpr int kSlotCount = kOutputSlots;

// The slot that owns each width entry; index 0 unused.
constexpr auto kEntrySlots = [] {
  std::array<uint8_t, kWidthEntries + 1> slots{};
  for (const OutputField& field : kOutputFields) {
    if (field.width_entry != 0) slots[field.width_entry] = field.slot;
  }
  return slots;
}();

constexpr std::string_view kMaskedPassword = "********";
constexpr std::string_view kYesNoTexts[] = {"Default", "Yes", "No"};
constexpr std::string_view kFalseHead = "False,";
constexpr std::string_view kTrueHead = ",True,";
constexpr uint32_t kLetterBits = (uint32_t{1} << 26) - 1;        // A..Z
constexpr uint32_t kSpecialBits = (uint32_t{1} << 24) - 1;       // A..X
constexpr uint32_t kConfigurationBits = (uint32_t{1} << 3) - 1;  // A..C

// The decimal text of every byte value, so that number lists are copied rather than computed:
// up to three digits, then the digit count in the last cell.
struct ByteText {
  char digits[3];
  uint8_t length;
};

constexpr auto kByteTexts = [] {
  std::array<ByteText, 256> texts{};
  for (unsigned value = 0; value < 256; ++value) {
    ByteText& text = texts[value];
    if (value >= 100) text.digits[text.length++] = static_cast<char>('0' + value / 100);
    if (value >= 10) text.digits[text.length++] = static_cast<char>('0' + value / 10 % 10);
    text.digits[text.length++] = static_cast<char>('0' + value % 10);
  }
  return texts;
}();

void AppendByte(std::string& out, uint8_t value) {
  out.append(kByteTexts[value].digits, kByteTexts[value].length);
}

constexpr std::size_t kLongestList = 20;  // VOTES

void AppendNumberList(std::string& out, const uint8_t* bytes, std::size_t count) {
  char text[kLongestList * 4];  // three digits and a comma each
  char* p = text;
  for (std::size_t i = 0; i < count && i < kLongestList; ++i) {
    const ByteText& number = kByteTexts[bytes[i]];
    // Four bytes are always copied; only the digits count, a comma overwrites the rest.
    std::memcpy(p, &number, sizeof number);
    p += number.length;
    *p++ = ',';
  }
  out.append(text, p == text ? p : p - 1);
}

// The length of NumberList's text.
std::size_t NumberListLength(const uint8_t* bytes, std::size_t count) {
  std::size_t length = count == 0 ? 0 : count - 1;
  for (std::size_t i = 0; i < count; ++i) length += kByteTexts[bytes[i]].length;
  return length;
}

// First letter of each word kept as it is, later capitals made small. Every byte below 'A'
// starts a new word; bytes from 'A' up, including those above 'Z', are letters.
void AppendProperCase(std::string& out, std::string_view text) {
  const std::size_t start = out.size();
  out.append(text);
  bool word_start = true;
  for (std::size_t i = start; i < out.size(); ++i) {
    const auto code = static_cast<unsigned char>(out[i]);
    if (code < 'A') {
      word_start = true;
      continue;
    }
    if (!word_start && code <= 'Z') out[i] = static_cast<char>(code + 32);
    word_start = false;
  }
}

// The letters first_letter, first_letter + 1, ... of the bits 0..count-1 of `flags` that are
// set.
void AppendFlagLetters(std::string& out, uint32_t flags, int count, char first_letter) {
  for (int bit = 0; bit < count; ++bit) {
    if ((flags >> bit) & 1) out += static_cast<char>(first_letter + bit);
  }
}

void AppendText(const OutputField& field, const UserRecord& record, const RenderOptions& options,
                std::string& out) {
  switch (field.rule) {
    case FieldRule::kString:
      out.append(record.Get(StringField{field.offset, field.size}));
      return;
    case FieldRule::kProperCase:
      AppendProperCase(out, record.Get(StringField{field.offset, field.size}));
      return;
    case FieldRule::kPassword: {
      const std::string_view password = record.Get(StringField{field.offset, field.size});
      if (options.show_passwords) {
        AppendProperCase(out, password);
      } else if (!password.empty()) {
        out.append(kMaskedPassword);
      }
      return;
    }
    case FieldRule::kCityLine:
      out.append(record.Get(uf::USER_CITY_STATE));
      out += ' ';
      out.append(record.Get(uf::USER_ZIP));
      return;
    case FieldRule::kDate:
      AppendDateText(out, record.Get(DateField{field.offset}));
      return;
    case FieldRule::kTime:
      AppendTimeText(out, record.Get(TimeField{field.offset}));
      return;
    case FieldRule::kUnsigned8:
      AppendByte(out, record.Get(U8Field{field.offset}));
      return;
    case FieldRule::kUnsigned16:
      AppendNumber(out, record.Get(U16Field{field.offset}));
      return;
    case FieldRule::kSigned16:
      AppendNumber(out, record.Get(S16Field{field.offset}));
      return;
    case FieldRule::kUserNumber:
      out += '#';
      AppendNumber(out, record.Get(S16Field{field.offset}));
      return;
    case FieldRule::kCharacter:
      out.append(record.Get(CharField{field.offset}));
      return;
    case FieldRule::kNumberList:
      AppendNumberList(out, record.Get(BytesField{field.offset, field.size}), field.size);
      return;
    case FieldRule::kReal:
      AppendRealWholeText(out, record.Get(RealField{field.offset}));
      return;
    case FieldRule::kYesNo: {
      const int8_t code = record.Get(uf::DEFAULT_YES_NO);
      if (code >= 0 && code <= 2) {
        out.append(kYesNoTexts[code]);
      } else {
        AppendNumber(out, code);
      }
      return;
    }
    case FieldRule::kAccessFlags:
      // Bit n of the stored flags is character code 64 + n; only A..Z are flags.
      out += '@';
      AppendFlagLetters(out, record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1, 26, 'A');
      return;
    case FieldRule::kSpecialFlags:
      AppendFlagLetters(out, record.Get(uf::SPECIAL_FLAGS), 24, 'A');
      return;
    case FieldRule::kConfigurationFlags:
      AppendFlagLetters(out, record.Get(uf::CONFIGURATION_FLAGS), 3, 'A');
      return;
    case FieldRule::kColors: {
      const uint8_t* colors = record.Get(uf::COLORS);
      out.append(kFalseHead);
      AppendNumberList(out, colors, 10);
      out.append(kTrueHead);
      AppendNumberList(out, colors + 10, 10);
      return;
    }
    case FieldRule::kAge:
      // Without today's date there is no age to give.
      if (options.today != nullptr) {
        AppendNumber(out, Age(record.Get(uf::BIRTHDAY), *options.today));
      }
      return;
  }
}

// Characters in the decimal text of `value`.
uint8_t NumberLength(int value) {
  uint8_t length = value < 0 ? 2 : 1;
  for (unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value; magnitude >= 10;
       magnitude /= 10) {
    ++length;
  }
  return length;
}

// The length of the text AppendText makes for a measured slot, worked out without making it
// where that is cheap: the measuring pass asks for 51 lengths of every selected user. The age
// slot gives the length of the year difference, which is what its column is measured on.
std::size_t TextLength(const OutputField& field, const UserRecord& record,
                       const RenderOptions& options, std::string& scratch) {
  switch (field.rule) {
    case FieldRule::kString:
    case FieldRule::kProperCase:
      return record.Get(StringField{field.offset, field.size}).size();
    case FieldRule::kPassword: {
      const std::size_t stored = record.Get(StringField{field.offset, field.size}).size();
      return options.show_passwords || stored == 0 ? stored : kMaskedPassword.size();
    }
    case FieldRule::kCityLine:
      return record.Get(uf::USER_CITY_STATE).size() + 1 + record.Get(uf::USER_ZIP).size();
    case FieldRule::kUnsigned8:
      return kByteTexts[record.Get(U8Field{field.offset})].length;
    case FieldRule::kUnsigned16:
      return NumberLength(record.Get(U16Field{field.offset}));
    case FieldRule::kSigned16:
      return NumberLength(record.Get(S16Field{field.offset}));
    case FieldRule::kUserNumber:
      return 1 + NumberLength(record.Get(S16Field{field.offset}));
    case FieldRule::kNumberList:
      return NumberListLength(record.Get(BytesField{field.offset, field.size}), field.size);
    case FieldRule::kYesNo: {
      const int8_t code = record.Get(uf::DEFAULT_YES_NO);
      if (code >= 0 && code <= 2) return kYesNoTexts[code].size();
      return NumberLength(code);
    }
    case FieldRule::kAccessFlags:
      return 1 + std::popcount((record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & kLetterBits);
    case FieldRule::kSpecialFlags:
      return std::popcount(record.Get(uf::SPECIAL_FLAGS) & kSpecialBits);
    case FieldRule::kConfigurationFlags:
      return std::popcount(record.Get(uf::CONFIGURATION_FLAGS) & kConfigurationBits);
    case FieldRule::kColors: {
      const uint8_t* colors = record.Get(uf::COLORS);
      return kFalseHead.size() + NumberListLength(colors, 10) + kTrueHead.size() +
             NumberListLength(colors + 10, 10);
    }
    case FieldRule::kAge:
      if (options.today == nullptr) return 0;
      return NumberLength(YearDifference(record.Get(uf::BIRTHDAY), *options.today));
    case FieldRule::kDate:
    case FieldRule::kTime:
    case FieldRule::kCharacter:
    case FieldRule::kReal:
      break;
  }
  scratch.clear();
  AppendText(field, record, options, scratch);
  return scratch.size();
}

// report/report_writer.cpp
constexpr std::string_view kCsvSpecials = ",\"\r\n";

void AppendEncoded(std::string& line, std::string_view text, bool utf8) {
  if (utf8) {
    AppendCp437AsUtf8(line, text);
  } else {
    line.append(text);
  }
}

void PadField(std::string& line, std::size_t length, uint8_t width, int gap) {
  if (gap == 0) {
    line.append("\r\n");
    return;
  }
  std::size_t column = std::size_t{width} + static_cast<std::size_t>(gap);
  if (length < column) line.append(column - length, ' ');
}

void WriteField(std::string& line, std::string_view text, uint8_t width, int gap, bool utf8) {
  AppendEncoded(line, text, utf8);
  PadField(line, text.size(), width, gap);
}

void AppendCsvField(std::string& line, std::string_view text, bool utf8) {
  if (text.find_first_of(kCsvSpecials) == std::string_view::npos) {
    AppendEncoded(line, text, utf8);
    return;
  }
  line.push_back('"');
  std::size_t start = 0;
  for (std::size_t quote; (quote = text.find('"', start)) != std::string_view::npos;
       start = quote + 1) {
    AppendEncoded(line, text.substr(start, quote + 1 - start), utf8);
    line.push_back('"');
  }
  AppendEncoded(line, text.substr(start), utf8);
  line.push_back('"');
}

}  // namespace

uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  out.clear();
  if (slot < 1 || slot > kSlotCount) return 0;
  const OutputField& field = OutputFieldOf(slot);
  AppendText(field, record, options, out);
  return field.width_entry != 0 ? widths[field.width_entry] : field.fixed_width;
}

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options) {
  std::string scratch;
  for (int entry = 1; entry <= kWidthEntries; ++entry) {
    const std::size_t length =
        TextLength(OutputFieldOf(kEntrySlots[entry]), record, options, scratch);
    if (length > widths[entry]) widths[entry] = static_cast<uint8_t>(length);
  }
}

std::string UserLine(const std::vector<uint8_t>& slots, const UserRecord& record,
                     const FieldWidths& widths, const RenderOptions& options,
                     const LineLayout& layout) {
  std::string line;
  std::string field;
  if (layout.csv) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      reference::RenderField(slots[i], record, widths, options, field);
      if (i > 0) line.push_back(',');
      AppendCsvField(line, field, layout.utf8);
    }
  } else {
    for (uint8_t slot : slots) {
      const uint8_t width = reference::RenderField(slot, record, widths, options, field);
      WriteField(line, field, width, layout.gap, layout.utf8);
    }
  }
  line.append("\r\n");
  return line;
}

}  // namespace selvan::reference
