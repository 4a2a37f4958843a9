#include "report/field_render.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "report/digits.h"
#include "report/real_text.h"

namespace selvan {
namespace {

namespace uf = user_field;
using digits::LoadText8;
using digits::StoreText8;

constexpr uint32_t kLetterBits = (uint32_t{1} << 26) - 1;        // A..Z
constexpr uint32_t kSpecialBits = (uint32_t{1} << 24) - 1;       // A..X
constexpr uint32_t kConfigurationBits = (uint32_t{1} << 3) - 1;  // A..C

// Texts of up to eight characters, stored whole and cut by their length.
struct ShortText {
  char text[8];
  uint8_t length;
};
constexpr ShortText kMaskedPassword = {{'*', '*', '*', '*', '*', '*', '*', '*'}, 8};
constexpr ShortText kYesNoTexts[] = {{"Default", 7}, {"Yes", 3}, {"No", 2}};
constexpr ShortText kFalseHead = {"False,", 6};
constexpr ShortText kTrueHead = {",True,", 6};

char* PutShortText(char* out, const ShortText& text) {
  std::memcpy(out, text.text, sizeof text.text);
  return out + text.length;
}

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

// Four bytes are always copied; only the digits count, and what follows overwrites the rest.
char* PutByte(char* out, uint8_t value) {
  std::memcpy(out, &kByteTexts[value], sizeof(ByteText));
  return out + kByteTexts[value].length;
}

// --- Stored texts -------------------------------------------------------------------------

// A string's text is copied 16 bytes at a time over the whole room of its field, whatever its
// length: the copy reads no further than the record holds (checked below for every string).
constexpr std::size_t RoundUp(std::size_t size, std::size_t unit) {
  return (size + unit - 1) / unit * unit;
}

constexpr bool ReadsInsideTheRecord(std::size_t offset, std::size_t room) {
  return offset + 1 + RoundUp(room, 16) <= kUserRecordSize;
}

constexpr bool StringCopiesStayInTheRecord() {
  for (const OutputField& field : kOutputFields) {
    const bool string = field.rule == FieldRule::kString || field.rule == FieldRule::kProperCase ||
                        field.rule == FieldRule::kPassword;
    if (string && !ReadsInsideTheRecord(field.offset, field.size)) return false;
    // The texts of a number list are four bytes each: the longest list fits the field room.
    if (field.rule == FieldRule::kNumberList && (field.size < 2 || field.size * 4 > 100)) {
      return false;
    }
  }
  return ReadsInsideTheRecord(uf::USER_CITY_STATE.offset, uf::USER_CITY_STATE.room) &&
         ReadsInsideTheRecord(uf::USER_ZIP.offset, uf::USER_ZIP.room);
}
static_assert(StringCopiesStayInTheRecord());

std::size_t StoredLength(const uint8_t* field, std::size_t room) {
  return std::min<std::size_t>(field[0], room);
}

char* CopyString(char* out, const uint8_t* record, std::size_t offset, std::size_t room) {
  const uint8_t* field = record + offset;
  for (std::size_t i = 0; i < room; i += 16) std::memcpy(out + i, field + 1 + i, 16);
  return out + StoredLength(field, room);
}

// In each byte of `word`, 0x80 when that byte is `low` or more (1 <= low <= 128), else 0.
constexpr uint64_t BytesAtLeast(uint64_t word, unsigned low) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = kOnes * 0x80;
  // The low seven bits plus (128 - low) reach bit 7 exactly when they are `low` or more; a byte
  // with its high bit set is above every `low`. No sum carries into the next byte.
  return (((word & ~kHighBits) + kOnes * (128 - low)) | word) & kHighBits;
}

// Proper-casing, eight characters at a time: a capital letter becomes small when the byte
// before it is 'A' or more (a letter, or a byte above 'Z'); bytes below 'A' start a word, and
// so does the beginning of the text.
char* WriteProperCased(char* out, const uint8_t* record, std::size_t offset, std::size_t room) {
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

char* WriteString(const FieldStep& step, const uint8_t* record, char* out) {
  return CopyString(out, record, step.offset, step.size);
}

char* WriteProperCase(const FieldStep& step, const uint8_t* record, char* out) {
  return WriteProperCased(out, record, step.offset, step.size);
}

char* WritePassword(const FieldStep& step, const uint8_t* record, char* out) {
  if (step.options->show_passwords) return WriteProperCased(out, record, step.offset, step.size);
  const bool stored = StoredLength(record + step.offset, step.size) != 0;
  PutShortText(out, kMaskedPassword);
  return out + (stored ? kMaskedPassword.length : 0);
}

char* WriteCityLine(const FieldStep&, const uint8_t* record, char* out) {
  out = CopyString(out, record, uf::USER_CITY_STATE.offset, uf::USER_CITY_STATE.room);
  *out++ = ' ';
  return CopyString(out, record, uf::USER_ZIP.offset, uf::USER_ZIP.room);
}

char* WriteCharacter(const FieldStep& step, const uint8_t* record, char* out) {
  *out = static_cast<char>(record[step.offset]);
  return out + 1;
}

// --- Dates and times ----------------------------------------------------------------------

// Three two-digit parts (each 0..127, written modulo 100) joined by `separator`.
char* PutTriple(char* out, unsigned first, unsigned second, unsigned third, char separator) {
  const uint64_t glue = uint64_t{static_cast<uint8_t>(separator)};
  StoreText8(out, uint64_t{digits::kTwoDigits[first]} | glue << 16 |
                      uint64_t{digits::kTwoDigits[second]} << 24 | glue << 40 |
                      uint64_t{digits::kTwoDigits[third]} << 48);
  return out + 8;
}

// A little-endian word of the record.
uint16_t Word(const uint8_t* record, std::size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

char* WriteDate(const FieldStep& step, const uint8_t* record, char* out) {
  const uint16_t word = Word(record, step.offset);
  return PutTriple(out, (word >> 5) & 15, word & 31, word >> 9, '/');
}

char* WriteTime(const FieldStep& step, const uint8_t* record, char* out) {
  const uint16_t word = Word(record, step.offset);
  return PutTriple(out, word >> 11, (word >> 5) & 63, (word & 31) * 2, ':');
}

// --- Numbers ------------------------------------------------------------------------------

char* WriteUnsigned8(const FieldStep& step, const uint8_t* record, char* out) {
  return PutByte(out, record[step.offset]);
}

char* WriteUnsigned16(const FieldStep& step, const uint8_t* record, char* out) {
  return digits::WriteUpTo5(out, Word(record, step.offset));
}

char* PutSigned16(char* out, int value) {
  *out = '-';
  out += value < 0;
  return digits::WriteUpTo5(out, static_cast<uint32_t>(value < 0 ? -value : value));
}

char* WriteSigned16(const FieldStep& step, const uint8_t* record, char* out) {
  return PutSigned16(out, static_cast<int16_t>(Word(record, step.offset)));
}

char* WriteUserNumber(const FieldStep& step, const uint8_t* record, char* out) {
  *out = '#';
  return PutSigned16(out + 1, static_cast<int16_t>(Word(record, step.offset)));
}

// The text of every byte value followed by a comma, as one four-byte store, and its length.
struct ListItem {
  char text[4];
  uint32_t length;
};

constexpr auto kListItems = [] {
  std::array<ListItem, 256> items{};
  for (std::size_t value = 0; value < items.size(); ++value) {
    const ByteText& number = kByteTexts[value];
    for (std::size_t i = 0; i < number.length; ++i) items[value].text[i] = number.digits[i];
    items[value].text[number.length] = ',';
    items[value].length = number.length + 1u;
  }
  return items;
}();

char* PutNumberList(char* out, const uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const ListItem& item = kListItems[bytes[i]];
    std::memcpy(out, item.text, sizeof item.text);
    out += item.length;
  }
  return count == 0 ? out : out - 1;  // no comma behind the last number
}

// The length of NumberList's text.
std::size_t NumberListLength(const uint8_t* bytes, std::size_t count) {
  std::size_t length = count == 0 ? 0 : count - 1;
  for (std::size_t i = 0; i < count; ++i) length += 1u + (bytes[i] >= 10) + (bytes[i] >= 100);
  return length;
}

char* WriteNumberList(const FieldStep& step, const uint8_t* record, char* out) {
  return PutNumberList(out, record + step.offset, step.size);
}

char* WriteReal(const FieldStep& step, const uint8_t* record, char* out) {
  return WriteRealWholeText(out, record + step.offset);
}

char* WriteYesNo(const FieldStep&, const uint8_t* record, char* out) {
  const int8_t code = static_cast<int8_t>(record[uf::DEFAULT_YES_NO.offset]);
  if (code >= 0 && code <= 2) return PutShortText(out, kYesNoTexts[code]);
  return PutSigned16(out, code);  // a code without a text of its own shows as its number
}

// The letters 'A' + n of the bits n of `bits` that are set, in order.
char* PutLetters(char* out, uint32_t bits) {
  for (; bits != 0; bits &= bits - 1) *out++ = static_cast<char>('A' + std::countr_zero(bits));
  return out;
}

char* WriteAccessFlags(const FieldStep&, const uint8_t* record, char* out) {
  // Bit n of the stored flags is character code 64 + n; only A..Z are flags.
  *out = '@';
  return PutLetters(out + 1,
                    (UserRecord(record).Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & kLetterBits);
}

char* WriteSpecialFlags(const FieldStep&, const uint8_t* record, char* out) {
  return PutLetters(out, UserRecord(record).Get(uf::SPECIAL_FLAGS) & kSpecialBits);
}

char* WriteConfigurationFlags(const FieldStep&, const uint8_t* record, char* out) {
  return PutLetters(out, UserRecord(record).Get(uf::CONFIGURATION_FLAGS) & kConfigurationBits);
}

char* WriteColors(const FieldStep&, const uint8_t* record, char* out) {
  const uint8_t* colors = record + uf::COLORS.offset;
  out = PutNumberList(PutShortText(out, kFalseHead), colors, 10);
  return PutNumberList(PutShortText(out, kTrueHead), colors + 10, 10);
}

char* WriteAge(const FieldStep& step, const uint8_t* record, char* out) {
  // Without today's date there is no age to give.
  if (step.options->today == nullptr) return out;
  return digits::WriteSigned(out, Age(Word(record, uf::BIRTHDAY.offset), *step.options->today));
}

// --- Lengths for the measuring pass -------------------------------------------------------

using LengthOfText = std::size_t (*)(const OutputField&, const UserRecord&, const RenderOptions&);

std::size_t StringLength(const OutputField& field, const UserRecord& record, const RenderOptions&) {
  return StoredLength(record.bytes() + field.offset, field.size);
}

std::size_t PasswordLength(const OutputField& field, const UserRecord& record,
                           const RenderOptions& options) {
  const std::size_t stored = StoredLength(record.bytes() + field.offset, field.size);
  return options.show_passwords || stored == 0 ? stored : kMaskedPassword.length;
}

std::size_t CityLineLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  return record.Get(uf::USER_CITY_STATE).size() + 1 + record.Get(uf::USER_ZIP).size();
}

std::size_t Unsigned8Length(const OutputField& field, const UserRecord& record,
                            const RenderOptions&) {
  return kByteTexts[record.Get(U8Field{field.offset})].length;
}

std::size_t Unsigned16Length(const OutputField& field, const UserRecord& record,
                             const RenderOptions&) {
  return static_cast<std::size_t>(digits::CountUpTo5(record.Get(U16Field{field.offset})));
}

std::size_t Signed16Length(const OutputField& field, const UserRecord& record,
                           const RenderOptions&) {
  return static_cast<std::size_t>(digits::SignedLength(record.Get(S16Field{field.offset})));
}

std::size_t UserNumberLength(const OutputField& field, const UserRecord& record,
                             const RenderOptions& options) {
  return 1 + Signed16Length(field, record, options);
}

std::size_t NumberListLengthOf(const OutputField& field, const UserRecord& record,
                               const RenderOptions&) {
  return NumberListLength(record.Get(BytesField{field.offset, field.size}), field.size);
}

std::size_t YesNoLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  const int8_t code = record.Get(uf::DEFAULT_YES_NO);
  if (code >= 0 && code <= 2) return kYesNoTexts[code].length;
  return static_cast<std::size_t>(digits::SignedLength(code));
}

std::size_t AccessFlagsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  return 1 + static_cast<std::size_t>(
                 std::popcount((record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & kLetterBits));
}

std::size_t SpecialFlagsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  return static_cast<std::size_t>(std::popcount(record.Get(uf::SPECIAL_FLAGS) & kSpecialBits));
}

std::size_t ConfigurationFlagsLength(const OutputField&, const UserRecord& record,
                                     const RenderOptions&) {
  return static_cast<std::size_t>(
      std::popcount(record.Get(uf::CONFIGURATION_FLAGS) & kConfigurationBits));
}

std::size_t ColorsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  const uint8_t* colors = record.Get(uf::COLORS);
  return kFalseHead.length + NumberListLength(colors, 10) + kTrueHead.length +
         NumberListLength(colors + 10, 10);
}

// The age column is measured on the year difference, not on the age.
std::size_t AgeLength(const OutputField&, const UserRecord& record, const RenderOptions& options) {
  if (options.today == nullptr) return 0;
  return static_cast<std::size_t>(
      digits::SignedLength(YearDifference(record.Get(uf::BIRTHDAY), *options.today)));
}

FieldStep StepOf(const OutputField& field, const RenderOptions* options);

// The texts whose length takes as much work as the text: made, then counted.
std::size_t WrittenLength(const OutputField& field, const UserRecord& record,
                          const RenderOptions& options) {
  char text[kFieldTextRoom];
  const FieldStep step = StepOf(field, &options);
  return static_cast<std::size_t>(step.write(step, record.bytes(), text) - text);
}

// --- The rules ----------------------------------------------------------------------------

struct Rule {
  FieldTextWriter write;
  LengthOfText length;
  TextClass text_class;
};

constexpr Rule RuleOf(FieldRule rule) {
  using enum FieldRule;
  using enum TextClass;
  switch (rule) {
    case kString:
      return {WriteString, StringLength, kStored};
    case kProperCase:
      return {WriteProperCase, StringLength, kStored};
    case kPassword:
      return {WritePassword, PasswordLength, kStored};
    case kCityLine:
      return {WriteCityLine, CityLineLength, kStored};
    case kDate:
      return {WriteDate, WrittenLength, kAscii};
    case kTime:
      return {WriteTime, WrittenLength, kAscii};
    case kUnsigned8:
      return {WriteUnsigned8, Unsigned8Length, kAscii};
    case kUnsigned16:
      return {WriteUnsigned16, Unsigned16Length, kAscii};
    case kSigned16:
      return {WriteSigned16, Signed16Length, kAscii};
    case kUserNumber:
      return {WriteUserNumber, UserNumberLength, kAscii};
    case kCharacter:
      return {WriteCharacter, WrittenLength, kStored};
    case kNumberList:
      return {WriteNumberList, NumberListLengthOf, kList};
    case kReal:
      return {WriteReal, WrittenLength, kAscii};
    case kYesNo:
      return {WriteYesNo, YesNoLength, kAscii};
    case kAccessFlags:
      return {WriteAccessFlags, AccessFlagsLength, kAscii};
    case kSpecialFlags:
      return {WriteSpecialFlags, SpecialFlagsLength, kAscii};
    case kConfigurationFlags:
      return {WriteConfigurationFlags, ConfigurationFlagsLength, kAscii};
    case kColors:
      return {WriteColors, ColorsLength, kList};
    case kAge:
      return {WriteAge, AgeLength, kAscii};
  }
  return {WriteString, StringLength, kStored};
}

FieldStep StepOf(const OutputField& field, const RenderOptions* options) {
  const Rule rule = RuleOf(field.rule);
  return {rule.write,        options,           field.offset,   field.size,
          field.width_entry, field.fixed_width, rule.text_class};
}

bool ValidSlot(int slot) {
  return slot >= 1 && slot <= kOutputSlots;
}

}  // namespace

FieldStep FieldStepOf(int slot, const RenderOptions* options) {
  return StepOf(OutputFieldOf(slot), options);
}

int WidthEntryOfSlot(int slot) {
  if (!ValidSlot(slot)) return 0;
  return OutputFieldOf(slot).width_entry;
}

uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  if (!ValidSlot(slot)) return 0;
  const FieldStep step = FieldStepOf(slot, &options);
  char text[kFieldTextRoom];
  out.append(text, step.write(step, record.bytes(), text));
  return FieldWidth(step, widths);
}

uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  out.clear();
  return AppendField(slot, record, widths, options, out);
}

WidthMeasures WidthMeasuresOf(std::span<const uint8_t> slots) {
  std::array<bool, kWidthEntries + 1> wanted{};
  for (const uint8_t slot : slots) {
    if (ValidSlot(slot)) wanted[OutputFieldOf(slot).width_entry] = true;
  }
  WidthMeasures measures;
  for (const OutputField& field : kOutputFields) {
    const uint8_t entry = field.width_entry;
    if (entry == 0 || !wanted[entry]) continue;
    const WidthMeasures::Stored stored{field.offset, field.size, entry};
    switch (field.rule) {
      case FieldRule::kString:
      case FieldRule::kProperCase:
        measures.strings.push_back(stored);
        break;
      case FieldRule::kUnsigned8:
        measures.bytes.push_back(stored);
        break;
      case FieldRule::kUnsigned16:
        measures.words.push_back(stored);
        break;
      default:
        measures.others.push_back({RuleOf(field.rule).length, &field, entry});
        break;
    }
  }
  return measures;
}

namespace {

void Raise(FieldWidths& widths, uint8_t entry, std::size_t length) {
  if (length > widths[entry]) widths[entry] = static_cast<uint8_t>(length);
}

}  // namespace

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths, const RenderOptions& options,
                        const WidthMeasures& measures) {
  const uint8_t* bytes = record.bytes();
  for (const WidthMeasures::Stored& string : measures.strings) {
    Raise(widths, string.entry, StoredLength(bytes + string.offset, string.room));
  }
  for (const WidthMeasures::Stored& byte : measures.bytes) {
    Raise(widths, byte.entry, kByteTexts[bytes[byte.offset]].length);
  }
  for (const WidthMeasures::Stored& word : measures.words) {
    Raise(widths, word.entry,
          static_cast<std::size_t>(digits::CountUpTo5(Word(bytes, word.offset))));
  }
  for (const WidthMeasures::Other& other : measures.others) {
    Raise(widths, other.entry, other.length(*other.field, record, options));
  }
}

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options) {
  static const WidthMeasures all = [] {
    std::array<uint8_t, kOutputSlots> slots{};
    for (int i = 0; i < kOutputSlots; ++i) slots[i] = static_cast<uint8_t>(i + 1);
    return WidthMeasuresOf(slots);
  }();
  MeasureFieldWidths(record, widths, options, all);
}

}  // namespace selvan
