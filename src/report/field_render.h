// The texts of the 68 output fields of a user record, and their single-line widths.
//
// Every field has a writer of its own that puts its text straight into the caller's buffer: the
// report writer hands out room in its output buffer, a writer fills it through a pointer and
// returns the end of the text. Writers store whole words, so they may write beyond the end of
// their text (never beyond kFieldTextRoom bytes from where they start); those bytes are left for
// the next field to overwrite. field_slack.h states every such rule.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "config/output_fields.h"
#include "host/user_record.h"
#include "report/field_slack.h"
#include "support/calendar.h"

namespace selvan {

// Entries 1..53 (index 0 unused): the widest text measured for each field that owns an entry.
using FieldWidths = std::array<uint8_t, kWidthEntries + 1>;

struct RenderOptions {
  const Today* today = nullptr;  // for USER_AGE
  bool show_passwords = false;   // PASSWORD in clear text instead of masked
  bool iso_dates = false;        // dates as YYYY-MM-DD (empty for no date) instead of MM/DD/YY
  // A CSV cell that begins with a character that starts a spreadsheet formula is quoted and
  // begins with an apostrophe, unless it is a number.
  bool guard_formulas = false;
};

// The options of the list that `config` describes, with `today` for the ages.
RenderOptions ListRenderOptions(const SearchConfig& config, const Today& today);

// What a field's text can hold, which decides what a UTF-8 list or a CSV row does to it.
enum class TextClass : uint8_t {
  kAscii,   // digits, letters and signs that need neither translation nor quotes
  kList,    // numbers joined by commas: ASCII, always quoted in a CSV row, never a quote inside
  kStored,  // stored characters: any byte, commas, quotes and line ends among them
};

struct FieldStep;

// Writes the text of a field of `record` (its 585 bytes) at `out`, which has kFieldTextRoom bytes
// of room, and returns the end of the text.
using FieldTextWriter = char* (*)(const FieldStep& step, const uint8_t* record, char* out);

// One output field ready to be written: the writer of its text, where that text is stored, and
// the width it is written with in the single-line layout.
struct FieldStep {
  FieldTextWriter write;
  FieldRule rule;                // the rule `write` follows
  const RenderOptions* options;  // today's date, the password setting, the date form
  uint16_t offset;               // the stored field (the city line also reads USER_ZIP)
  uint8_t size;                  // room of a string, element count of a number list
  uint8_t width_entry;           // its FieldWidths entry, 0 for a fixed width
  uint8_t fixed_width;
};

// The step of slot `slot` (1..68); `options` must outlive it.
FieldStep FieldStepOf(int slot, const RenderOptions* options);

// The width entry that slot `slot` owns, or 0 for the 15 fields of fixed width.
int WidthEntryOfSlot(int slot);

// The width a field is written with in the single-line layout: its fixed width or its entry in
// `widths`.
inline uint8_t FieldWidth(const FieldStep& step, const FieldWidths& widths) {
  return step.width_entry != 0 ? widths[step.width_entry] : step.fixed_width;
}

// Replaces `out` with the text of output field `slot` (1..68) of `record` and returns the
// field's single-line width (its fixed width or its entry in `widths`).
uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out);

// RenderField without replacing: appends the text to `out`.
uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out);

// The width entries to raise in the measuring pass. The lengths of strings and of one- and
// two-byte numbers are read straight from the record, a table of each; every other entry is
// measured by a length function of its rule, without making its text.
struct WidthMeasures {
  struct Stored {
    uint16_t offset;
    uint8_t room;  // of a string
    uint8_t entry;
  };
  struct Other {
    std::size_t (*length)(const OutputField& field, const UserRecord& record,
                          const RenderOptions& options);
    const OutputField* field;
    uint8_t entry;
  };
  std::vector<Stored> strings;
  std::vector<Stored> bytes;
  std::vector<Stored> words;
  std::vector<Other> others;
};

// The entries owned by `slots` (fields of fixed width own none), each once.
WidthMeasures WidthMeasuresOf(std::span<const uint8_t> slots);

// Raises the entries of `widths` named by `measures` to the lengths of this record's texts. The
// age entry is measured on the year difference rather than the age.
void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths, const RenderOptions& options,
                        const WidthMeasures& measures);

// The same for all 53 entries, whether or not their fields are listed.
void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options);

}  // namespace selvan
