// The settings of one run, made once by the configuration reader and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/criteria.h"
#include "support/calendar.h"

namespace selvan {

// Which phone field a phone criterion looks at.
enum PhoneSelector : int16_t {
  kPhoneOff = 0,
  kPhone = 1,       // PHONE
  kPhone2 = 2,      // PHONE_2
  kExtraPhone = 3,  // EXTRA_PHONE
};

enum class OutputFormat { kText, kCsv, kJson };  // kJson: JSON Lines
enum class OutputEncoding { kCp437, kUtf8 };

inline constexpr std::size_t kMaxPathLength = 79;

// One SORT_BY line: the output field whose value orders the list, and the direction.
struct SortKey {
  uint8_t slot = 0;  // 1..66
  bool descending = false;
  bool operator==(const SortKey&) const = default;
};

// The list is ordered by at most this many keys, the first the main order.
inline constexpr std::size_t kMaxSortKeys = 4;
// The slot of PASSWORD, which orders the list only when passwords are shown.
inline constexpr uint8_t kPasswordSlot = 9;

struct SearchConfig {
  std::string STATUS_PATH = "C:\\BBS";
  std::string OUTPUT_PATH = "SELVAN.TXT";
  std::string OUTPUT_HEADER_PATH;
  std::string OUTPUT_FOOTER_PATH;
  FlagCriterion SEARCH_AR;
  NumericCriterion SEARCH_SL;
  NumericCriterion SEARCH_DSL;
  NumericCriterion SEARCH_AGE;
  uint8_t SINGLE_LINE = 0;  // 0: a block per user; n: one line per user, columns n apart
  int16_t SEARCH_LOCAL_PHONE = kPhoneOff;
  int16_t SEARCH_REMOTE_PHONE = kPhoneOff;
  int32_t SEARCH_USER_NUMBER = 0;  // 0 or less: all users
  NumericCriterion SEARCH_LAST_CALL_DAYS;
  bool SHOW_PASSWORDS = false;  // passwords are masked unless the sysop asks for them
  OutputFormat OUTPUT_FORMAT = OutputFormat::kText;
  OutputEncoding OUTPUT_ENCODING = OutputEncoding::kCp437;
  NumericCriterion SEARCH_BIRTHDAY_DAYS;  // days from today to the next birthday
  // The valid SORT_BY lines in file order, as far as they can still matter; SortKeys gives the
  // keys in effect, which depend on SHOW_PASSWORDS wherever it stands in the file.
  std::vector<SortKey> SORT_BY;
};

inline constexpr int kOutputSlots = 66;

// Slot k (1..66) holds the output position of field k, 0 when it is not listed. Index 0 is
// unused.
using OutputOrder = std::array<int32_t, kOutputSlots + 1>;

struct Settings {
  SearchConfig config;
  OutputOrder output_order{};
  int32_t output_count = 0;  // output keyword lines read: the highest position handed out
  Today today;
};

inline bool PhoneCriterionSet(const SearchConfig& config) {
  return config.SEARCH_LOCAL_PHONE > 0 || config.SEARCH_REMOTE_PHONE > 0;
}

// The keys that order the list, the main one first: the first four SORT_BY lines, leaving out
// PASSWORD unless passwords are shown (the order would give the masked passwords away). Empty:
// the list keeps the order of the user file.
inline std::vector<SortKey> SortKeys(const SearchConfig& config) {
  std::vector<SortKey> keys;
  for (const SortKey& key : config.SORT_BY) {
    if (keys.size() == kMaxSortKeys) break;
    if (key.slot != kPasswordSlot || config.SHOW_PASSWORDS) keys.push_back(key);
  }
  return keys;
}

}  // namespace selvan
