// The lines of a user's address label: the listed fields' texts as a CSV row holds them, in
// UTF-8, control characters dropped, empty lines left out.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host/user_record.h"
#include "report/field_render.h"
#include "report/label_households.h"

namespace selvan {

inline constexpr uint8_t kUserNameSlot = 1;
inline constexpr uint8_t kUserRealNameSlot = 2;

// Appends code page 437 `text` to `out` in UTF-8, without its control characters (bytes below
// 32 and 127).
void AppendLabelText(std::string& out, std::string_view text);

// The label of `record` with the fields of `slots` (ListedSlots order), its household key, and
// as its name line the line of USER_REAL_NAME, or of USER_NAME when the real name is not listed
// or empty.
HouseholdMember LabelOfUser(const UserRecord& record, std::span<const uint8_t> slots,
                            const RenderOptions& options);

}  // namespace selvan
