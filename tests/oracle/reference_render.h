// The test oracle for the field texts and the list lines: the renderer and the line building of
// the report writer as they stood before the renderer was rewritten for speed, kept here
// unchanged (string appends, a switch per field, std::to_chars) so that the fast renderer can
// be held against it byte for byte. Nothing in the program uses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/user_record.h"
#include "report/field_render.h"

namespace selvan::reference {

// The text of output field `slot` (1..66) in `out`, and its single-line width.
uint8_t RenderField(int slot, const UserRecord& record, const FieldWidths& widths,
                    const RenderOptions& options, std::string& out);

// Raises all 51 entries of `widths` to the lengths of this record's texts (the age entry on the
// year difference).
void MeasureFieldWidths(const UserRecord& record, FieldWidths& widths,
                        const RenderOptions& options);

// How a user's line is laid out.
struct LineLayout {
  int gap = 0;       // SINGLE_LINE: 0 blocks, otherwise single lines with this gap
  bool csv = false;  // one CSV row (the gap is not used)
  bool utf8 = false;
};

// The whole entry of one user, line end included, for the listed slots in position order.
std::string UserLine(const std::vector<uint8_t>& slots, const UserRecord& record,
                     const FieldWidths& widths, const RenderOptions& options,
                     const LineLayout& layout);

}  // namespace selvan::reference
