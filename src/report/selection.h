// Whether one valid user record is put on the list.
#pragma once

#include <cstdint>

#include "config/settings.h"
#include "host/user_record.h"
#include "support/string_tree.h"

namespace selvan {

struct SelectionContext {
  const SearchConfig* config = nullptr;
  const Today* today = nullptr;
  const StringTree* exchanges = nullptr;  // present whenever a phone criterion is set
};

// Days from the last call to today (full-year day numbers).
int32_t DaysSinceLastCall(const UserRecord& record, const Today& today);

// The first seven characters of the phone text (all of it when shorter).
std::string_view PhoneKey(std::string_view phone);

// Applies every criterion in order; the first that fails rejects the record.
bool SelectUser(const UserRecord& record, const SelectionContext& context);

}  // namespace selvan
