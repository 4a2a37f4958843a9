#include "report/field_render.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "report/real_text.h"
#include "support/text.h"

namespace selvan {
namespace {

namespace uf = user_field;

// How a slot's text is made.
enum class Rule : uint8_t {
  kString,      // as stored
  kProperCase,  // proper-cased string
  kPassword,    // masked, or proper-cased when passwords are shown
  kCityLine,    // city, a blank, ZIP
  kDate,        // MM/DD/YY
  kTime,        // hh:mm:ss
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
  kAge,
};

struct SlotRule {
  Rule rule;
  uint16_t offset;      // of the stored field
  uint8_t size;         // room of a string, element count of a number list
  uint8_t entry;        // width entry owned, 0 for a fixed width
  uint8_t fixed_width;  // the width when no entry is owned
};

constexpr SlotRule Text(Rule rule, StringField f, int entry) {
  return {rule, static_cast<uint16_t>(f.offset), static_cast<uint8_t>(f.room),
          static_cast<uint8_t>(entry), 0};
}
constexpr SlotRule Phone(StringField f) {
  return {Rule::kString, static_cast<uint16_t>(f.offset), static_cast<uint8_t>(f.room), 0, 12};
}
constexpr SlotRule Measured(Rule rule, std::size_t offset, int entry) {
  return {rule, static_cast<uint16_t>(offset), 0, static_cast<uint8_t>(entry), 0};
}
constexpr SlotRule Fixed(Rule rule, std::size_t offset, int width) {
  return {rule, static_cast<uint16_t>(offset), 0, 0, static_cast<uint8_t>(width)};
}
constexpr SlotRule List(BytesField f, int entry) {
  return {Rule::kNumberList, static_cast<uint16_t>(f.offset), static_cast<uint8_t>(f.count),
          static_cast<uint8_t>(entry), 0};
}

constexpr int kSlotCount = 66;
constexpr int kDateWidth = 8;
constexpr int kCharacterWidth = 1;

// Slot 1..66 in output keyword order; index 0 unused.
constexpr SlotRule kSlots[kSlotCount + 1] = {
    {},
    Text(Rule::kProperCase, uf::USER_NAME, 1),
    Text(Rule::kString, uf::USER_REAL_NAME, 2),
    Text(Rule::kString, uf::USER_ADDRESS, 3),
    Text(Rule::kString, uf::USER_COMPUTER_TYPE, 4),
    Measured(Rule::kCityLine, uf::USER_CITY_STATE.offset, 5),
    Text(Rule::kString, uf::SYSOP_NOTE, 6),
    Fixed(Rule::kDate, uf::LAST_CALL_DATE.offset, kDateWidth),
    Fixed(Rule::kTime, uf::LAST_CALL_TIME.offset, kDateWidth),
    Text(Rule::kPassword, uf::PASSWORD, 7),
    Phone(uf::PHONE),
    Phone(uf::PHONE_2),
    Text(Rule::kString, uf::EXTRA_STRING_1, 8),
    Text(Rule::kString, uf::EXTRA_STRING_2, 9),
    Text(Rule::kString, uf::EXTRA_STRING_3, 10),
    Fixed(Rule::kDate, uf::EXTRA_DATE_1.offset, kDateWidth),
    Fixed(Rule::kDate, uf::EXTRA_DATE_2.offset, kDateWidth),
    Measured(Rule::kUnsigned16, uf::EXTRA_NUMBER_1.offset, 11),
    Measured(Rule::kUnsigned16, uf::EXTRA_NUMBER_2.offset, 12),
    Measured(Rule::kUnsigned16, uf::EXTRA_NUMBER_3.offset, 13),
    Measured(Rule::kUnsigned16, uf::EXTRA_NUMBER_4.offset, 14),
    Fixed(Rule::kCharacter, uf::EXTRA_CHARACTER_1.offset, kCharacterWidth),
    Fixed(Rule::kCharacter, uf::EXTRA_CHARACTER_2.offset, kCharacterWidth),
    Fixed(Rule::kCharacter, uf::EXTRA_CHARACTER_3.offset, kCharacterWidth),
    Fixed(Rule::kCharacter, uf::EXTRA_CHARACTER_4.offset, kCharacterWidth),
    Phone(uf::EXTRA_PHONE),
    List(uf::VOTES, 15),
    List(uf::CALL_SPREAD, 16),
    Measured(Rule::kReal, uf::TOTAL_TIME_ON.offset, 17),
    Measured(Rule::kReal, uf::UPLOAD_KBYTES.offset, 18),
    Measured(Rule::kReal, uf::DOWNLOAD_KBYTES.offset, 19),
    Measured(Rule::kUserNumber, uf::USER_NUMBER.offset, 20),
    Measured(Rule::kUnsigned16, uf::PRIVATE_POST.offset, 21),
    Measured(Rule::kUnsigned16, uf::PUBLIC_POST.offset, 22),
    Measured(Rule::kUnsigned16, uf::FEEDBACK.offset, 23),
    Measured(Rule::kUnsigned16, uf::TOTAL_NUMBER_OF_CALLS.offset, 24),
    Measured(Rule::kUnsigned16, uf::NUMBER_OF_UPLOADS.offset, 25),
    Measured(Rule::kUnsigned16, uf::NUMBER_OF_DOWNLOADS.offset, 26),
    Measured(Rule::kSigned16, uf::FOWARDED_MAIL.offset, 27),
    Measured(Rule::kUnsigned16, uf::HIGHEST_BAUD.offset, 28),
    Measured(Rule::kUnsigned16, uf::MINUTES_ON_SYSTEM_LAST_CALL.offset, 29),
    Measured(Rule::kUnsigned16, uf::MAIL_CREDIT.offset, 30),
    Measured(Rule::kUnsigned16, uf::MAIL_DEBIT.offset, 31),
    Measured(Rule::kUnsigned16, uf::FILE_POINTS.offset, 32),
    Measured(Rule::kUnsigned16, uf::MINUTES_IN_TIME_BANK.offset, 33),
    Fixed(Rule::kDate, uf::BIRTHDAY.offset, kDateWidth),
    Measured(Rule::kUnsigned8, uf::SECURITY_LEVEL.offset, 34),
    Measured(Rule::kUnsigned8, uf::DOWNLOAD_SECURITY_LEVEL.offset, 35),
    Measured(Rule::kUnsigned8, uf::HELP_LEVEL.offset, 36),
    Measured(Rule::kUnsigned8, uf::NUMBER_OS_SCREEN_COLUMNS.offset, 37),
    Measured(Rule::kUnsigned8, uf::NUMBER_OF_SCREEN_LINES.offset, 38),
    Measured(Rule::kUnsigned8, uf::NUMBER_OF_CALLS_TO_SYSTEM_TODAY.offset, 39),
    Measured(Rule::kUnsigned8, uf::ILLEGAL_LOGON_ATTEMPTS.offset, 40),
    Fixed(Rule::kCharacter, uf::GENDER.offset, kCharacterWidth),
    Measured(Rule::kYesNo, uf::DEFAULT_YES_NO.offset, 41),
    Measured(Rule::kAccessFlags, uf::ACCESS_RESTRICTION_FLAGS.offset, 42),
    Measured(Rule::kSpecialFlags, uf::SPECIAL_FLAGS.offset, 43),
    Fixed(Rule::kDate, uf::DATE_FIRST_ON.offset, kDateWidth),
    Fixed(Rule::kDate, uf::EXPIRATION_DATE.offset, kDateWidth),
    Measured(Rule::kColors, uf::COLORS.offset, 44),
    Measured(Rule::kUnsigned8, uf::TIME_DEPOSITED_IN_BANK_LAST_CALL.offset, 45),
    Measured(Rule::kUnsigned8, uf::TIME_WITHDRAW_FROM_BANK_LAST_CALL.offset, 46),
    Measured(Rule::kSigned16, uf::ADJUSTED_TIME_DATE_OF_LAST_CALL.offset, 47),
    Measured(Rule::kConfigurationFlags, uf::CONFIGURATION_FLAGS.offset, 48),
    Measured(Rule::kUnsigned16, uf::LAST_MESSAGE_SECTION.offset, 49),
    Measured(Rule::kUnsigned16, uf::LAST_FILE_SECTION.offset, 50),
    Measured(Rule::kAge, uf::BIRTHDAY.offset, 51),
};

// The slot that owns each width entry; index 0 unused.
constexpr auto kEntrySlots = [] {
  std::array<uint8_t, kWidthEntries + 1> slots{};
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    if (kSlots[slot].entry != 0) slots[kSlots[slot].entry] = static_cast<uint8_t>(slot);
  }
  return slots;
}();

// Entries are handed out in slot order, one per measured slot, 1 to 51 without a gap.
constexpr bool EntriesFollowSlots() {
  int next = 1;
  for (int slot = 1; slot <= kSlotCount; ++slot) {
    const SlotRule& rule = kSlots[slot];
    if (rule.entry == 0) {
      if (rule.fixed_width == 0) return false;
      continue;
    }
    if (rule.entry != next++) return false;
  }
  return next == kWidthEntries + 1;
}
static_assert(EntriesFollowSlots());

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

void AppendText(const SlotRule& rule, const UserRecord& record, const RenderOptions& options,
                std::string& out) {
  switch (rule.rule) {
    case Rule::kString:
      out.append(record.Get(StringField{rule.offset, rule.size}));
      return;
    case Rule::kProperCase:
      AppendProperCase(out, record.Get(StringField{rule.offset, rule.size}));
      return;
    case Rule::kPassword: {
      const std::string_view password = record.Get(StringField{rule.offset, rule.size});
      if (options.show_passwords) {
        AppendProperCase(out, password);
      } else if (!password.empty()) {
        out.append(kMaskedPassword);
      }
      return;
    }
    case Rule::kCityLine:
      out.append(record.Get(uf::USER_CITY_STATE));
      out += ' ';
      out.append(record.Get(uf::USER_ZIP));
      return;
    case Rule::kDate:
      AppendDateText(out, record.Get(DateField{rule.offset}));
      return;
    case Rule::kTime:
      AppendTimeText(out, record.Get(TimeField{rule.offset}));
      return;
    case Rule::kUnsigned8:
      AppendByte(out, record.Get(U8Field{rule.offset}));
      return;
    case Rule::kUnsigned16:
      AppendNumber(out, record.Get(U16Field{rule.offset}));
      return;
    case Rule::kSigned16:
      AppendNumber(out, record.Get(S16Field{rule.offset}));
      return;
    case Rule::kUserNumber:
      out += '#';
      AppendNumber(out, record.Get(S16Field{rule.offset}));
      return;
    case Rule::kCharacter:
      out.append(record.Get(CharField{rule.offset}));
      return;
    case Rule::kNumberList:
      AppendNumberList(out, record.Get(BytesField{rule.offset, rule.size}), rule.size);
      return;
    case Rule::kReal:
      AppendRealWholeText(out, record.Get(RealField{rule.offset}));
      return;
    case Rule::kYesNo: {
      const int8_t code = record.Get(uf::DEFAULT_YES_NO);
      if (code >= 0 && code <= 2) {
        out.append(kYesNoTexts[code]);
      } else {
        AppendNumber(out, code);
      }
      return;
    }
    case Rule::kAccessFlags:
      // Bit n of the stored flags is character code 64 + n; only A..Z are flags.
      out += '@';
      AppendFlagLetters(out, record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1, 26, 'A');
      return;
    case Rule::kSpecialFlags:
      AppendFlagLetters(out, record.Get(uf::SPECIAL_FLAGS), 24, 'A');
      return;
    case Rule::kConfigurationFlags:
      AppendFlagLetters(out, record.Get(uf::CONFIGURATION_FLAGS), 3, 'A');
      return;
    case Rule::kColors: {
      const uint8_t* colors = record.Get(uf::COLORS);
      out.append(kFalseHead);
      AppendNumberList(out, colors, 10);
      out.append(kTrueHead);
      AppendNumberList(out, colors + 10, 10);
      return;
    }
    case Rule::kAge:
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
std::size_t TextLength(const SlotRule& rule, const UserRecord& record, const RenderOptions& options,
                       std::string& scratch) {
  switch (rule.rule) {
    case Rule::kString:
    case Rule::kProperCase:
      return record.Get(StringField{rule.offset, rule.size}).size();
    case Rule::kPassword: {
      const std::size_t stored = record.Get(StringField{rule.offset, rule.size}).size();
      return options.show_passwords || stored == 0 ? stored : kMaskedPassword.size();
    }
    case Rule::kCityLine:
      return record.Get(uf::USER_CITY_STATE).size() + 1 + record.Get(uf::USER_ZIP).size();
    case Rule::kUnsigned8:
      return kByteTexts[record.Get(U8Field{rule.offset})].length;
    case Rule::kUnsigned16:
      return NumberLength(record.Get(U16Field{rule.offset}));
    case Rule::kSigned16:
      return NumberLength(record.Get(S16Field{rule.offset}));
    case Rule::kUserNumber:
      return 1 + NumberLength(record.Get(S16Field{rule.offset}));
    case Rule::kNumberList:
      return NumberListLength(record.Get(BytesField{rule.offset, rule.size}), rule.size);
    case Rule::kYesNo: {
      const int8_t code = record.Get(uf::DEFAULT_YES_NO);
      if (code >= 0 && code <= 2) return kYesNoTexts[code].size();
      return NumberLength(code);
    }
    case Rule::kAccessFlags:
      return 1 + std::popcount((record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & kLetterBits);
    case Rule::kSpecialFlags:
      return std::popcount(record.Get(uf::SPECIAL_FLAGS) & kSpecialBits);
    case Rule::kConfigurationFlags:
      return std::popcount(record.Get(uf::CONFIGURATION_FLAGS) & kConfigurationBits);
    case Rule::kColors: {
      const uint8_t* colors = record.Get(uf::COLORS);
      return kFalseHead.size() + NumberListLength(colors, 10) + kTrueHead.size() +
             NumberListLength(colors + 10, 10);
    }
    case Rule::kAge:
      if (options.today == nullptr) return 0;
      return NumberLength(YearDifference(record.Get(uf::BIRTHDAY), *options.today));
    case Rule::kDate:
    case Rule::kTime:
    case Rule::kCharacter:
    case Rule::kReal:
      break;
  }
  scratch.clear();
  AppendText(rule, record, options, scratch);
  return scratch.size();
}

}  // namespace

int WidthEntryOfSlot(int slot) {
  if (slot < 1 || slot > kSlotCount) return 0;
  return kSlots[slot].entry;
}

uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  if (slot < 1 || slot > kSlotCount) return 0;
  const SlotRule& rule = kSlots[slot];
  AppendText(rule, record, options, out);
  return rule.entry != 0 ? widths[rule.entry] : rule.fixed_width;
}

uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  out.clear();
  return AppendField(slot, record, widths, options, out);
}

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options) {
  std::string scratch;  // only the reals are rendered to be measured
  for (int entry = 1; entry <= kWidthEntries; ++entry) {
    const std::size_t length = TextLength(kSlots[kEntrySlots[entry]], record, options, scratch);
    if (length > widths[entry]) widths[entry] = static_cast<uint8_t>(length);
  }
}

}  // namespace selvan
