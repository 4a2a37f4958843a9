#include "report/field_render.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "report/real_text.h"
#include "support/text.h"

namespace selvan {
namespace {

namespace uf = user_field;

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

}  // namespace

int WidthEntryOfSlot(int slot) {
  if (slot < 1 || slot > kSlotCount) return 0;
  return OutputFieldOf(slot).width_entry;
}

uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  if (slot < 1 || slot > kSlotCount) return 0;
  const OutputField& field = OutputFieldOf(slot);
  AppendText(field, record, options, out);
  return field.width_entry != 0 ? widths[field.width_entry] : field.fixed_width;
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
    const std::size_t length =
        TextLength(OutputFieldOf(kEntrySlots[entry]), record, options, scratch);
    if (length > widths[entry]) widths[entry] = static_cast<uint8_t>(length);
  }
}

}  // namespace selvan
