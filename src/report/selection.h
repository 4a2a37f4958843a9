// Whether one valid user record is put on the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// The criteria in the order the selection tests them, the cheapest first. A criterion that is
// not set lets every user through.
enum class Criterion : uint8_t {
  kSecurityLevel,          // SEARCH_SL
  kDownloadSecurityLevel,  // SEARCH_DSL
  kAccessFlags,            // SEARCH_AR
  kAge,                    // SEARCH_AGE
  kLastCallDays,           // SEARCH_LAST_CALL_DAYS
  kLocalPhone,             // SEARCH_LOCAL_PHONE
  kRemotePhone,            // SEARCH_REMOTE_PHONE
  kBirthdayDays,           // SEARCH_BIRTHDAY_DAYS
};
inline constexpr std::size_t kCriteria = 8;

// The settings keyword of the criterion.
std::string_view CriterionKeyword(Criterion criterion);
// Whether the settings set the criterion.
bool CriterionSet(Criterion criterion, const SearchConfig& config);

// How many of the criteria, tested in the order above, the record meets before the first that
// rejects it: kCriteria when it meets them all.
std::size_t CriteriaMet(const UserRecord& record, const SelectionContext& context);

// Whether the record meets every criterion.
inline bool SelectUser(const UserRecord& record, const SelectionContext& context) {
  return CriteriaMet(record, context) == kCriteria;
}

}  // namespace selvan
