// The texts of the 66 output fields of a user record, and their single-line widths.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/output_fields.h"
#include "host/user_record.h"
#include "support/calendar.h"

namespace selvan {

// Entries 1..51 (index 0 unused): the widest text measured for each field that owns an entry.
using FieldWidths = std::array<uint8_t, kWidthEntries + 1>;

struct RenderOptions {
  const Today* today = nullptr;  // for USER_AGE
  bool show_passwords = false;   // PASSWORD in clear text instead of masked
};

// The width entry that slot `slot` owns, or 0 for the 15 fields of fixed width.
int WidthEntryOfSlot(int slot);

// Replaces `out` with the text of output field `slot` (1..66) of `record` and returns the
// field's single-line width (its fixed width or its entry in `widths`).
uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out);

// RenderField without replacing: appends the text to `out`, so that a line can be built in
// place.
uint8_t AppendField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out);

// Raises the 51 entries of `widths` to the lengths of this record's texts. The age entry is
// measured on the year difference rather than the age.
void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options);

}  // namespace selvan
