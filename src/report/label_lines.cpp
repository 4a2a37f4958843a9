/*
 * Builds a label from a user record: each listed field is rendered, converted to UTF-8 and kept
 * only if something remains, while the index of the line bearing the name is noted.
 */
#include "report/label_lines.h"

#include "support/cp437.h"

namespace selvan {

void AppendLabelText(std::string& out, std::string_view text) {
  for (const char c : text) {
    // Unsigned, since a signed char would put bytes from 128 up below 32 and drop them.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 32 || byte == 127) continue;
    if (byte < 128) {
      out += c;
    } else {
      AppendUtf8(out, Cp437CodePoint(byte));
    }
  }
}

HouseholdMember LabelOfUser(const UserRecord& record, std::span<const uint8_t> slots,
                            const RenderOptions& options) {
  HouseholdMember member;
  const FieldWidths widths{};  // only the single-line layout uses widths
  std::string text;
  int user_name_line = -1;
  for (const uint8_t slot : slots) {
    text.clear();
    AppendField(slot, record, widths, options, text);
    std::string line;
    AppendLabelText(line, text);
    // Tested after the conversion, so a field of control characters alone adds no line and no
    // index.
    if (line.empty()) continue;
    const int index = static_cast<int>(member.label.lines.size());
    if (slot == kUserRealNameSlot && member.name_line < 0) member.name_line = index;
    if (slot == kUserNameSlot && user_name_line < 0) user_name_line = index;
    member.label.lines.push_back(std::move(line));
  }
  if (member.name_line < 0) member.name_line = user_name_line;
  // The key comes from the record itself, whichever slots are listed.
  member.key =
      HouseholdKey(record.Get(user_field::USER_ADDRESS), record.Get(user_field::USER_CITY_STATE),
                   record.Get(user_field::USER_ZIP));
  return member;
}

}  // namespace selvan
