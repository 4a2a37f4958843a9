// The settings of one run, made once by the configuration reader and only read afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/criteria.h"
#include "config/label_settings.h"
#include "support/calendar.h"

namespace selvan {

// Which phone field a phone criterion looks at.
enum class PhoneSelector : int16_t {
  kOff = 0,
  kPhone = 1,       // PHONE
  kPhone2 = 2,      // PHONE_2
  kExtraPhone = 3,  // EXTRA_PHONE
};

enum class OutputFormat { kText, kCsv, kJson, kLabels };  // kJson: JSON Lines; kLabels: a PDF
enum class OutputEncoding { kCp437, kUtf8 };
// How a CSV or JSON Lines list writes its dates; the text layouts always write MM/DD/YY.
enum class OutputDates {
  kIso,  // YYYY-MM-DD with the full year, empty when the stored date is no date
  kDos,  // MM/DD/YY, as the text layouts
};
// Whether a CSV cell that a spreadsheet would run as a formula is made a text cell.
enum class CsvFormulas { kGuard, kAllow };

// The list's name when the configuration names none: a text list's, and a PDF's of labels.
inline constexpr std::string_view kDefaultListPath = "SELVAN.TXT";
inline constexpr std::string_view kDefaultLabelsPath = "SELVAN.PDF";

// What a sort key orders by.
enum class SortValue : uint8_t {
  kField,         // the value of an output field
  kNextBirthday,  // the days from today to the next birthday (SORT_BY NEXT_BIRTHDAY)
};

// One SORT_BY line: the output field whose value orders the list, or the days to the next
// birthday, and the direction.
struct SortKey {
  uint8_t slot = 0;  // 1..68 for a field; 0 for the days to the next birthday
  bool descending = false;
  SortValue value = SortValue::kField;
  bool operator==(const SortKey&) const = default;
};

// The sort key that is no output field, as SORT_BY names it.
inline constexpr std::string_view kNextBirthdayKeyword = "NEXT_BIRTHDAY";
inline constexpr SortKey kNextBirthdaySortKey{0, false, SortValue::kNextBirthday};

// The list is ordered by at most this many keys, the first the main order.
inline constexpr std::size_t kMaxSortKeys = 4;
// The slot of PASSWORD, which orders the list only when passwords are shown.
inline constexpr uint8_t kPasswordSlot = 9;

struct SearchConfig {
  std::string status_path = "C:\\BBS";
  std::string output_path = std::string(kDefaultListPath);
  bool output_path_given = false;  // an OUTPUT_PATH line was read (see FinishSettings)
  std::string output_header_path;
  std::string output_footer_path;
  FlagCriterion search_ar;
  NumericCriterion search_sl;
  NumericCriterion search_dsl;
  NumericCriterion search_age;
  uint8_t single_line = 0;  // 0: a block per user; n: one line per user, columns n apart
  PhoneSelector search_local_phone = PhoneSelector::kOff;
  PhoneSelector search_remote_phone = PhoneSelector::kOff;
  int32_t search_user_number = 0;  // 0 or less: all users
  NumericCriterion search_last_call_days;
  bool show_passwords = false;  // passwords are masked unless the sysop asks for them
  OutputFormat output_format = OutputFormat::kText;
  // OUTPUT_ENCODING as a line gives it; without one the layout's own (EncodingOf).
  std::optional<OutputEncoding> output_encoding;
  OutputDates output_dates = OutputDates::kIso;
  CsvFormulas csv_formulas = CsvFormulas::kGuard;
  NumericCriterion search_birthday_days;  // days from today to the next birthday
  // The valid SORT_BY lines in file order, as far as they can still matter; SortKeys gives the
  // keys in effect, which depend on SHOW_PASSWORDS wherever it stands in the file.
  std::vector<SortKey> sort_by;
  LabelSettings labels;  // OUTPUT_FORMAT LABELS: the sheet and how the labels are set
  bool operator==(const SearchConfig&) const = default;
};

inline constexpr int kOutputSlots = 68;

// Slot k (1..68) holds the output position of field k, 0 when it is not listed. Index 0 is
// unused.
using OutputOrder = std::array<int32_t, kOutputSlots + 1>;

struct Settings {
  SearchConfig config;
  OutputOrder output_order{};
  int32_t output_count = 0;  // output keyword lines read: the highest position handed out
  Today today;
};

// The encoding of the list's field texts: OUTPUT_ENCODING where a line gives it; otherwise UTF-8
// for a CSV list, which today's spreadsheets and tools read as it is, and code page 437 for the
// text layouts, as the BBS stores its texts. A JSON Lines list is UTF-8 whatever this says.
inline OutputEncoding EncodingOf(const SearchConfig& config) {
  if (config.output_encoding) return *config.output_encoding;
  return config.output_format == OutputFormat::kCsv ? OutputEncoding::kUtf8
                                                    : OutputEncoding::kCp437;
}

// Whether the dates of the list are written YYYY-MM-DD: in a CSV or JSON Lines list, unless
// OUTPUT_DATES DOS asks for the text layouts' MM/DD/YY.
inline bool IsoDates(const SearchConfig& config) {
  return config.output_format != OutputFormat::kText && config.output_dates == OutputDates::kIso;
}

// Whether the cells of a CSV list that would start a spreadsheet formula are made text cells.
inline bool GuardsFormulas(const SearchConfig& config) {
  return config.output_format == OutputFormat::kCsv && config.csv_formulas == CsvFormulas::kGuard;
}

// What the settings become once every line is read: a PDF of labels that no OUTPUT_PATH line
// names is SELVAN.PDF.
inline void FinishSettings(SearchConfig& config) {
  if (config.output_format == OutputFormat::kLabels && !config.output_path_given) {
    config.output_path = std::string(kDefaultLabelsPath);
  }
}

inline bool PhoneCriterionSet(const SearchConfig& config) {
  return config.search_local_phone != PhoneSelector::kOff ||
         config.search_remote_phone != PhoneSelector::kOff;
}

// The keys that order the list, the main one first: the first four SORT_BY lines, leaving out
// PASSWORD unless passwords are shown (the order would give the masked passwords away). Empty:
// the list keeps the order of the user file.
inline std::vector<SortKey> SortKeys(const SearchConfig& config) {
  std::vector<SortKey> keys;
  for (const SortKey& key : config.sort_by) {
    if (keys.size() == kMaxSortKeys) break;
    if (key.slot != kPasswordSlot || config.show_passwords) keys.push_back(key);
  }
  return keys;
}

}  // namespace selvan
