/*
 * Turns one stored field of a user record into its text and finds how wide the columns of a
 * single-line list must be. Rendering goes from a slot number to its entry in the table of output
 * fields, then to a step that carries the writer for its rule, and through a stack buffer into the
 * caller's string. For measuring, WidthMeasuresOf sorts the wanted entries by kind once, and
 * MeasureFieldWidths applies them to record after record; AppendField reads the raised widths
 * back. The length functions must therefore count the characters the writers produce, the age
 * excepted.
 */
#include "report/field_render.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "report/digits.h"
#include "report/field_writers.h"
#include "report/real_text.h"

namespace selvan {
namespace {

namespace uf = user_field;
namespace fw = field_writers;

// --- Lengths for the measuring pass -------------------------------------------------------

using LengthOfText = std::size_t (*)(const OutputField&, const UserRecord&, const RenderOptions&);

std::size_t StringLength(const OutputField& field, const UserRecord& record, const RenderOptions&) {
  return fw::StoredLength(record.bytes() + field.offset, field.size);
}

// An empty password counts 0 even when masked, since its text is empty too. A masked one counts
// the length of the mask, so a stored password of 6 or of 16 characters gives the same width.
std::size_t PasswordLength(const OutputField& field, const UserRecord& record,
                           const RenderOptions& options) {
  const std::size_t stored = fw::StoredLength(record.bytes() + field.offset, field.size);
  return options.show_passwords || stored == 0 ? stored : fw::kMaskedPassword.length;
}

std::size_t CityLineLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  return record.Get(uf::USER_CITY_STATE).size() + 1 + record.Get(uf::USER_ZIP).size();
}

std::size_t Unsigned8Length(const OutputField& field, const UserRecord& record,
                            const RenderOptions&) {
  return fw::kByteTexts[record.Get(U8Field{field.offset})].length;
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
  return fw::NumberListLength(record.Get(BytesField{field.offset, field.size}), field.size);
}

std::size_t YesNoLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  // The code is read as a signed byte, so 0xFF is -1: it misses the range of the named texts and
  // counts 2 characters. Without the lower bound it would index in front of the table.
  const int8_t code = record.Get(uf::DEFAULT_YES_NO);
  if (code >= 0 && code <= 2) return fw::kYesNoTexts[code].length;
  return static_cast<std::size_t>(digits::SignedLength(code));
}

std::size_t AccessFlagsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  // The 1 is the "@" that starts the text even without flags. Bit 0 stands for no letter and is
  // shifted out; the stored bytes 0B 00 00 FC leave the bits of A, C and Z, which makes 4.
  return 1 + static_cast<std::size_t>(
                 fw::CountBits((record.Get(uf::ACCESS_RESTRICTION_FLAGS) >> 1) & fw::kLetterBits));
}

std::size_t SpecialFlagsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  return static_cast<std::size_t>(fw::CountBits(record.Get(uf::SPECIAL_FLAGS) & fw::kSpecialBits));
}

std::size_t ConfigurationFlagsLength(const OutputField&, const UserRecord& record,
                                     const RenderOptions&) {
  return static_cast<std::size_t>(
      fw::CountBits(record.Get(uf::CONFIGURATION_FLAGS) & fw::kConfigurationBits));
}

std::size_t RealLength(const OutputField& field, const UserRecord& record, const RenderOptions&) {
  return RealWholeTextLength(record.bytes() + field.offset);
}

std::size_t ColorsLength(const OutputField&, const UserRecord& record, const RenderOptions&) {
  const uint8_t* colors = record.Get(uf::COLORS);
  return fw::kFalseHead.length + fw::NumberListLength(colors, 10) + fw::kTrueHead.length +
         fw::NumberListLength(colors + 10, 10);
}

// The age column is measured on the year difference, not on the age.
std::size_t AgeLength(const OutputField&, const UserRecord& record, const RenderOptions& options) {
  // Without today's date there is no year to subtract from. A length of 0 leaves the age entry as
  // it was, since Raise only acts on a greater one.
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

constexpr LengthOfText LengthOf(FieldRule rule) {
  using enum FieldRule;
  switch (rule) {
    case kString:
    case kProperCase:
      return StringLength;
    case kPassword:
      return PasswordLength;
    case kCityLine:
      return CityLineLength;
    case kUnsigned8:
      return Unsigned8Length;
    case kUnsigned16:
      return Unsigned16Length;
    case kSigned16:
      return Signed16Length;
    case kUserNumber:
      return UserNumberLength;
    case kNumberList:
      return NumberListLengthOf;
    case kReal:
      return RealLength;
    case kYesNo:
      return YesNoLength;
    case kAccessFlags:
      return AccessFlagsLength;
    case kSpecialFlags:
      return SpecialFlagsLength;
    case kConfigurationFlags:
      return ConfigurationFlagsLength;
    case kColors:
      return ColorsLength;
    case kAge:
      return AgeLength;
    case kDate:
    case kTime:
    case kCharacter:
      break;  // fixed widths: never measured
  }
  return WrittenLength;
}

// WithRule turns the run-time rule into template arguments, which puts the matching writer into
// the step. The values follow the member order of FieldStep.
FieldStep StepOf(const OutputField& field, const RenderOptions* options) {
  return fw::WithRule(field.rule, [&]<FieldTextWriter kWrite, TextClass, FieldRule>() {
    return FieldStep{kWrite,     field.rule,        options,          field.offset,
                     field.size, field.width_entry, field.fixed_width};
  });
}

bool ValidSlot(int slot) {
  return slot >= 1 && slot <= kOutputSlots;
}

}  // namespace

// Keeps the address of `today`, so that object must outlive the options.
RenderOptions ListRenderOptions(const SearchConfig& config, const Today& today) {
  return {&today, config.show_passwords, IsoDates(config), GuardsFormulas(config)};
}

FieldStep FieldStepOf(int slot, const RenderOptions* options) {
  return StepOf(OutputFieldOf(slot), options);
}

int WidthEntryOfSlot(int slot) {
  if (!ValidSlot(slot)) return 0;
  return OutputFieldOf(slot).width_entry;
}

uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  // A slot out of range appends nothing and returns 0. Otherwise only the characters up to the
  // returned end go into `out`; what the writer stored beyond them stays in the buffer.
  if (!ValidSlot(slot)) return 0;
  const FieldStep step = FieldStepOf(slot, &options);
  char text[kFieldTextRoom];
  out.append(text, step.write(step, record.bytes(), text));
  return FieldWidth(step, widths);
}

// Clears before AppendField checks the slot, so a slot out of range leaves an empty text, not the
// previous one.
uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out) {
  out.clear();
  return AppendField(slot, record, widths, options, out);
}

WidthMeasures WidthMeasuresOf(std::span<const uint8_t> slots) {
  // Marks entries, not slots, so a slot named twice is measured once. Fixed-width fields mark
  // index 0, which the loop below skips.
  std::array<bool, kWidthEntries + 1> wanted{};
  for (const uint8_t slot : slots) {
    if (ValidSlot(slot)) wanted[OutputFieldOf(slot).width_entry] = true;
  }
  WidthMeasures measures;
  // The loop variable has to be a reference: `others` keeps its address, which must point into
  // kOutputFields and not at a copy that dies with the iteration.
  for (const OutputField& field : kOutputFields) {
    const uint8_t entry = field.width_entry;
    if (entry == 0 || !wanted[entry]) continue;
    const WidthMeasures::Stored stored{field.offset, field.size, entry};
    // Proper case shares the string table because changing the case keeps the length. A password
    // goes to `others`: its length depends on the options.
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
        measures.others.push_back({LengthOf(field.rule), &field, entry});
        break;
    }
  }
  return measures;
}

namespace {

// The comparison is made at full size before the cast, and a width only grows. Lengths above 255
// would not fit an entry.
void Raise(FieldWidths& widths, uint8_t entry, std::size_t length) {
  if (length > widths[entry]) widths[entry] = static_cast<uint8_t>(length);
}

// A table of the thresholds of the digit counts: the smallest number whose text is longer than
// `width` characters (for the widths 0 to 5).
constexpr uint32_t kLongerThan[] = {0, 10, 100, 1000, 10000, 100000};

// Whether the text of the number `value` is longer than `width`, told without counting its
// digits: a number wider than the entry comes seldom once a few users are measured.
bool LongerThan(uint32_t value, uint8_t width) {
  // With width 2 the threshold is 100: 99 fits, 100 does not. Width 0 has threshold 0, so even the
  // number 0 raises an unmeasured entry to 1. Widths above 5 use the last threshold, which no
  // 16-bit value reaches.
  return value >= kLongerThan[std::min<std::size_t>(width, std::size(kLongerThan) - 1)];
}

}  // namespace

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths, const RenderOptions& options,
                        const WidthMeasures& measures) {
  const uint8_t* bytes = record.bytes();
  for (const WidthMeasures::Stored& string : measures.strings) {
    Raise(widths, string.entry, fw::StoredLength(bytes + string.offset, string.room));
  }
  for (const WidthMeasures::Stored& byte : measures.bytes) {
    const uint8_t value = bytes[byte.offset];
    if (LongerThan(value, widths[byte.entry])) widths[byte.entry] = fw::kByteTexts[value].length;
  }
  for (const WidthMeasures::Stored& word : measures.words) {
    const uint16_t value = fw::Word(bytes, word.offset);
    if (LongerThan(value, widths[word.entry])) {
      widths[word.entry] = static_cast<uint8_t>(digits::CountUpTo5(value));
    }
  }
  for (const WidthMeasures::Other& other : measures.others) {
    Raise(widths, other.entry, other.length(*other.field, record, options));
  }
}

void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options) {
  // Built on the first call and kept for later ones; slot numbers start at 1, hence i + 1.
  static const WidthMeasures all = [] {
    std::array<uint8_t, kOutputSlots> slots{};
    for (int i = 0; i < kOutputSlots; ++i) slots[i] = static_cast<uint8_t>(i + 1);
    return WidthMeasuresOf(slots);
  }();
  MeasureFieldWidths(record, widths, options, all);
}

}  // namespace selvan
