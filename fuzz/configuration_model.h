// A plain model of how a configuration file becomes the settings, written from the rules of the
// file (and the README and man page for the keywords added later), not from the reader: it uses
// none of the program's helpers and keeps its own list of keywords. The fuzz targets run it
// beside the program and compare every setting, criterion, slot and position.
//
// The rules, in the order they apply:
// - A byte-order mark (EF BB BF) at the very start of the file is passed over.
// - Lines end at CR, CR LF or a lone LF; Ctrl-Z or the physical end ends the file; a line keeps
//   its first 255 characters (ModelLines in fuzz_check.h).
// - Every line is trimmed of blanks (the space and the tab) on the right, then on the left, and
//   a to z become A to Z. An empty line, or one starting with "%", is a comment. Wherever a value
//   is looked at for blanks (in front of it, between its words), a tab is one too.
// - Every other line is handled by a keyword it begins with; its value is the rest of the line
//   behind the keyword, upper-cased as the line is, but for OUTPUT_PATH: the list is a file the
//   run creates, and its name keeps the case it is written in. Three groups of keywords are tried
//   in order (ApplyModelLine): the settings (kSettingsKeywords), the output keywords
//   (kOutputKeywords), the keywords added later (kLaterKeywords). Within a group, the longest
//   keyword that the line begins with (and whose condition holds) takes the line. No output keyword
//   is the beginning of another except PHONE of PHONE_2, so the longest match is the same as trying
//   the output keywords in slot order with PHONE_2 before PHONE; among the later keywords
//   LABEL_FONT begins LABEL_FONT_SIZE.
// - A PDF of address labels (OUTPUT_FORMAT LABELS) that no OUTPUT_PATH line names is
//   SELVAN.PDF.
//
// Extending it: a new setting gets a field in ModelConfig (with its default), a row in the group
// the reader tries it in (kSettingsKeywords for the original settings, kLaterKeywords for those
// tried after the output keywords) with its value rule, and a comparison in the configuration
// target's CheckSettings; its keyword goes into configuration.dict. A new output field gets its
// keyword in kOutputKeywords at its slot. What a setting does to the list is checked in the
// whole-run target (whole_run_fuzzer.cpp: Prediction for the users listed and their order,
// ListCheck for the list's form).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host_bytes/host_bytes.h"
#include "number_model.h"

namespace selvan::fuzz {

inline constexpr int kModelSlots = 68;

struct ModelNumeric {
  int32_t value = -1;  // -1: off
  int32_t op = 3;      // 1 <, 2 <=, 3 =, 4 <>, 5 >=, 6 >
};

struct ModelFlags {
  uint32_t set = 0;  // bit c - 64 for the letter of code c
  int32_t op = 2;    // 1 <=, 2 =, 3 <>, 4 >=
};

enum class ModelFormat { kText, kCsv, kJson, kLabels };
enum class ModelEncoding { kCp437, kUtf8 };
enum class ModelDates { kIso, kDos };
enum class ModelFormulas { kGuard, kAllow };

struct ModelSortKey {
  int slot = 0;                // 1..68; 0 for NEXT_BIRTHDAY
  bool next_birthday = false;  // the days to the next birthday, not a field
  bool descending = false;
};

// What a line read did, as far as the model tells it: nothing (blank or comment), an output
// field's position, or something else.
struct ModelLineEffect {
  enum class Kind { kBlank, kComment, kOutputField, kOther };
  Kind kind = Kind::kBlank;
  int slot = 0;
  int32_t position = 0;
};

// The address labels' settings: the sheet by name (a built-in one) or by its ten figures.
struct ModelLabels {
  std::string sheet = "AVERY_5160";  // "CUSTOM" for LABEL_CUSTOM
  std::array<double, 10> custom{};   // LABEL_CUSTOM's figures, columns and rows among them
  int skip = 0;
  double offset_x = 0;
  double offset_y = 0;
  std::string font = "Liberation Sans";
  double font_max = 10;
  double font_min = 7;
  double padding = 1.6;
  bool outlines = false;
  bool households = false;
  // A decimal fraction of a label line lay within a billionth of a bound (model_rules::AtMost):
  // the label settings are not compared.
  bool close = false;
};

struct ModelConfig {
  std::string status_path = "C:\\BBS";
  std::string output_path = "SELVAN.TXT";
  bool output_path_line = false;  // an OUTPUT_PATH line was read
  std::string header_path;
  std::string footer_path;
  ModelFlags ar;
  ModelNumeric sl;
  ModelNumeric dsl;
  ModelNumeric age;
  int single_line = 0;
  int local_phone = 0;  // 1 PHONE, 2 PHONE_2, 3 EXTRA_PHONE
  int remote_phone = 0;
  int32_t user_number = 0;
  ModelNumeric last_call_days;
  bool show_passwords = false;
  ModelFormat format = ModelFormat::kText;
  std::optional<ModelEncoding> encoding;  // without a line: UTF-8 for CSV, else code page 437
  ModelNumeric birthday_days;
  ModelDates dates = ModelDates::kIso;
  ModelFormulas formulas = ModelFormulas::kGuard;
  // The valid SORT_BY lines in file order, PASSWORD included; ModelSortKeys gives the keys.
  std::vector<ModelSortKey> sort_lines;
  ModelLabels labels;
  std::array<int32_t, kModelSlots + 1> order{};  // slot 1..68: position, 0 unlisted
  int32_t count = 0;                             // output keyword lines
  std::size_t lines = 0;                         // lines read, comments included
  std::vector<ModelLineEffect> effects;          // one per line read
};

// The output keywords in slot order: kOutputKeywords[s - 1] lists slot s.
inline constexpr const auto& kOutputKeywords = host_bytes::kOutputKeywords;
static_assert(kOutputKeywords.size() == kModelSlots);

// The slot of an output keyword, 0 for none.
inline int ModelSlotOf(std::string_view keyword) {
  for (int slot = 1; slot <= kModelSlots; ++slot) {
    if (kOutputKeywords[slot - 1] == keyword) return slot;
  }
  return 0;
}

namespace model_rules {

inline bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

inline std::string_view WithoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

inline std::string PathValue(std::string_view value) {
  return std::string(WithoutLeadingBlanks(value));
}

// The operator written in a criterion: the characters <, = and > wherever they stand.
inline std::string OperatorText(std::string_view value) {
  std::string text;
  for (char c : value) {
    if (c == '<' || c == '=' || c == '>') text += c;
  }
  return text;
}

struct OperatorCode {
  std::string_view written;
  int32_t code;
};
inline constexpr OperatorCode kNumericOperators[] = {{"", 3},   {"<", 1},  {"<=", 2}, {"=", 3},
                                                     {"<>", 4}, {">=", 5}, {">", 6}};
inline constexpr OperatorCode kFlagOperators[] = {
    {"", 2}, {"<=", 1}, {"=", 2}, {"<>", 3}, {">=", 4}};

// The code of a written operator; an unknown one keeps `current`.
inline int32_t OperatorOf(std::string_view written, std::span<const OperatorCode> table,
                          int32_t current) {
  for (const OperatorCode& entry : table) {
    if (entry.written == written) return entry.code;
  }
  return current;
}

// Every digit of the value, wherever it stands, as one decimal number bounded into low..high;
// -1 without digits.
inline int32_t BoundedDigits(std::string_view value, int32_t low, int32_t high) {
  std::string digits;
  for (char c : value) {
    if (c >= '0' && c <= '9') digits += c;
  }
  if (digits.empty()) return -1;
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  // More digits than a 32-bit number holds lie above every bound.
  if (digits.size() > 10) return high;
  int64_t number = 0;
  for (char c : digits) number = number * 10 + (c - '0');
  if (number < low) return low;
  if (number > high) return high;
  return static_cast<int32_t>(number);
}

inline void Numeric(std::string_view value, ModelNumeric& criterion, int32_t low, int32_t high) {
  criterion.op = OperatorOf(OperatorText(value), kNumericOperators, criterion.op);
  criterion.value = BoundedDigits(value, low, high);
}

inline void Flags(std::string_view value, ModelFlags& criterion) {
  criterion.op = OperatorOf(OperatorText(value), kFlagOperators, criterion.op);
  uint32_t set = 0;
  for (char c : value) {
    if (c >= 'A' && c <= 'Z') set |= uint32_t{1} << (c - 64);
  }
  criterion.set = set;
}

// SINGLE_LINE: alone, or with a word, a gap of 1; otherwise the number held to 0..255.
inline int SingleLine(std::string_view value) {
  value = WithoutLeadingBlanks(value);
  if (value.empty() || (value.front() >= 'A' && value.front() <= 'Z')) return 1;
  int32_t number = ModelNumber(value);
  return number < 0 ? 0 : number > 255 ? 255 : number;
}

// A phone field name; another name leaves the selector as it was.
inline void Phone(std::string_view value, int& selector) {
  value = WithoutLeadingBlanks(value);
  if (value.empty() || value == "PHONE") {
    selector = 1;
  } else if (value == "PHONE2") {
    selector = 2;
  } else if (value == "EXTRAPHONE") {
    selector = 3;
  }
}

// The words of a value, separated by blanks.
inline std::vector<std::string_view> Words(std::string_view value) {
  std::vector<std::string_view> words;
  while (true) {
    value = WithoutLeadingBlanks(value);
    if (value.empty()) return words;
    std::size_t end = 0;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    words.push_back(value.substr(0, end));
    value.remove_prefix(end);
  }
}

// SORT_BY: an output keyword or NEXT_BIRTHDAY matched whole, then at most a direction; any
// other value leaves the line without effect.
inline void SortBy(std::string_view value, ModelConfig& config) {
  const std::vector<std::string_view> words = Words(value);
  if (words.empty() || words.size() > 2) return;
  ModelSortKey key;
  for (int slot = 1; slot <= kModelSlots; ++slot) {
    if (kOutputKeywords[slot - 1] == words[0]) key.slot = slot;
  }
  key.next_birthday = words[0] == "NEXT_BIRTHDAY";
  if (key.slot == 0 && !key.next_birthday) return;
  if (words.size() == 2) {
    if (words[1] != "ASCENDING" && words[1] != "DESCENDING") return;
    key.descending = words[1] == "DESCENDING";
  }
  config.sort_lines.push_back(key);
}

// A label setting's number: a sign or none, digits with at most one dot among or after them,
// at least one digit, nothing else. False for any other word. `fraction` is set when a digit
// other than 0 follows the dot: only such a number may come out differently in its last bits
// when read another way.
inline bool LabelNumber(std::string_view word, double& number, bool& fraction) {
  std::size_t at = 0;
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    at = 1;
  }
  std::string digits;
  std::size_t dot = std::string_view::npos;
  for (; at < word.size(); ++at) {
    if (word[at] >= '0' && word[at] <= '9') {
      digits += word[at];
    } else if (word[at] == '.' && dot == std::string_view::npos) {
      dot = digits.size();
    } else {
      return false;
    }
  }
  if (digits.empty()) return false;
  double value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  if (dot != std::string_view::npos) {
    for (std::size_t i = dot; i < digits.size(); ++i) {
      value /= 10;
      if (digits[i] != '0') fraction = true;
    }
  }
  number = negative ? -value : value;
  return true;
}

// Exactly `count` numbers, apart by blanks; `fraction` as above, for any of them.
inline bool LabelNumbers(std::string_view value, std::size_t count, std::vector<double>& numbers,
                         bool& fraction) {
  const std::vector<std::string_view> words = Words(value);
  if (words.size() != count) return false;
  numbers.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (!LabelNumber(words[i], numbers[i], fraction)) return false;
  }
  return true;
}

// A count: digits only, at most `limit`.
inline bool LabelCount(std::string_view word, int limit, int& count) {
  if (word.empty()) return false;
  int64_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = std::min<int64_t>(value * 10 + (c - '0'), int64_t{1} << 40);
  }
  if (value > limit) return false;
  count = static_cast<int>(value);
  return true;
}

// a <= b, and `close` set where the two lie within a billionth of each other. A decimal
// fraction read in another way may come out a little different in its last bits, so there
// the outcome of a line with such a number is the program's to choose (ModelLabels::close).
inline bool AtMost(double a, double b, bool& close) {
  const double scale = std::max({1.0, a < 0 ? -a : a, b < 0 ? -b : b});
  if ((a > b ? a - b : b - a) <= 1e-9 * scale) close = true;
  return a <= b;
}

// The built-in sheets' names.
inline constexpr std::string_view kModelSheets[] = {"AVERY_5160",  "AVERY_5161",  "AVERY_5163",
                                                    "AVERY_L7160", "AVERY_L7163", "ZWECKFORM_3422",
                                                    "ENVELOPE_10", "ENVELOPE_DL", "ENVELOPE_C5"};

inline void LabelSheet(std::string_view value, ModelLabels& labels) {
  const std::vector<std::string_view> words = Words(value);
  if (words.size() != 1) return;
  for (std::string_view name : kModelSheets) {
    if (words[0] == name) labels.sheet = std::string(name);
  }
}

// LABEL_CUSTOM: ten numbers, the fifth and sixth counts of 1 to 100; a page of more than 0 and
// at most 1000 mm each way; on each side the labels start at 0 or more, have a size, are no
// closer than their size and end on the page (to within 0.005 mm, the figures having two
// decimals).
inline void LabelCustom(std::string_view value, ModelLabels& labels) {
  std::vector<double> n;
  bool fraction = false;
  if (!LabelNumbers(value, 10, n, fraction)) return;
  const std::vector<std::string_view> words = Words(value);
  int columns = 0;
  int rows = 0;
  if (!LabelCount(words[4], 100, columns) || !LabelCount(words[5], 100, rows)) return;
  bool close = false;
  const auto side = [&](double page, double start, double size, double pitch, int count) {
    if (count < 1 || AtMost(size, 0, close) || !AtMost(0, start, close)) return false;
    if (count > 1 && !AtMost(size, pitch + 0.005, close)) return false;
    return AtMost(start + (count - 1) * pitch + size, page + 0.005, close);
  };
  const bool fits = !AtMost(n[0], 0, close) && AtMost(n[0], 1000, close) &&
                    !AtMost(n[1], 0, close) && AtMost(n[1], 1000, close) &&
                    side(n[0], n[6], n[2], n[8], columns) && side(n[1], n[7], n[3], n[9], rows);
  if (close && fraction) labels.close = true;
  if (!fits) return;
  labels.sheet = "CUSTOM";
  for (std::size_t i = 0; i < 10; ++i) labels.custom[i] = n[i];
}

inline void LabelSkip(std::string_view value, ModelLabels& labels) {
  const std::vector<std::string_view> words = Words(value);
  int skip = 0;
  if (words.size() == 1 && LabelCount(words[0], 999, skip)) labels.skip = skip;
}

inline void LabelOffset(std::string_view value, ModelLabels& labels) {
  std::vector<double> n;
  bool fraction = false;
  if (!LabelNumbers(value, 2, n, fraction)) return;
  bool close = false;
  const bool within = AtMost(-10, n[0], close) && AtMost(n[0], 10, close) &&
                      AtMost(-10, n[1], close) && AtMost(n[1], 10, close);
  if (close && fraction) labels.close = true;
  if (!within) return;
  labels.offset_x = n[0];
  labels.offset_y = n[1];
}

inline void LabelFont(std::string_view value, ModelLabels& labels) {
  value = WithoutLeadingBlanks(value);
  while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  if (!value.empty()) labels.font = std::string(value);
}

inline void LabelFontSize(std::string_view value, ModelLabels& labels) {
  std::vector<double> n;
  bool fraction = false;
  if (!LabelNumbers(value, 2, n, fraction)) return;
  bool close = false;
  const bool within =
      AtMost(4, n[1], close) && AtMost(n[0], 72, close) && AtMost(n[1], n[0], close);
  if (close && fraction) labels.close = true;
  if (!within) return;
  labels.font_max = n[0];
  labels.font_min = n[1];
}

inline void LabelPadding(std::string_view value, ModelLabels& labels) {
  std::vector<double> n;
  bool fraction = false;
  if (!LabelNumbers(value, 1, n, fraction)) return;
  bool close = false;
  const bool within = AtMost(0, n[0], close) && AtMost(n[0], 10, close);
  if (close && fraction) labels.close = true;
  if (!within) return;
  labels.padding = n[0];
}

}  // namespace model_rules

// One keyword and what it does with the value behind it.
struct KeywordRule {
  std::string_view keyword;
  void (*take)(std::string_view value, ModelConfig& config);
  // Whether the keyword takes lines at all just now; null: always.
  bool (*applies)(const ModelConfig& config) = nullptr;
  // The value is taken from the line as written, not from its upper-cased form.
  bool as_written = false;
};

// The settings keywords, tried first.
inline constexpr KeywordRule kSettingsKeywords[] = {
    {"STATUS_PATH",
     [](std::string_view v, ModelConfig& c) { c.status_path = model_rules::PathValue(v); }},
    {"OUTPUT_PATH",
     [](std::string_view v, ModelConfig& c) {
       c.output_path = model_rules::PathValue(v);
       c.output_path_line = true;
     },
     nullptr, true},
    {"OUTPUT_HEADER_PATH",
     [](std::string_view v, ModelConfig& c) { c.header_path = model_rules::PathValue(v); }},
    {"OUTPUT_FOOTER_PATH",
     [](std::string_view v, ModelConfig& c) { c.footer_path = model_rules::PathValue(v); }},
    {"SEARCH_AR", [](std::string_view v, ModelConfig& c) { model_rules::Flags(v, c.ar); }},
    {"SEARCH_SL",
     [](std::string_view v, ModelConfig& c) { model_rules::Numeric(v, c.sl, 0, 255); }},
    {"SEARCH_DSL",
     [](std::string_view v, ModelConfig& c) { model_rules::Numeric(v, c.dsl, 0, 255); }},
    {"SEARCH_AGE",
     [](std::string_view v, ModelConfig& c) { model_rules::Numeric(v, c.age, 0, 255); }},
    {"SINGLE_LINE",
     [](std::string_view v, ModelConfig& c) { c.single_line = model_rules::SingleLine(v); }},
    {"SEARCH_USER_NUMBER",
     [](std::string_view v, ModelConfig& c) {
       c.user_number = ModelNumber(model_rules::WithoutLeadingBlanks(v));
     }},
    {"SEARCH_LAST_CALL_DAYS",
     [](std::string_view v, ModelConfig& c) {
       model_rules::Numeric(v, c.last_call_days, 0, 2500);
     }},
    // The first phone criterion that takes effect wins: while one kind is set, a line of the
    // other kind matches no keyword.
    {"SEARCH_LOCAL_PHONE",
     [](std::string_view v, ModelConfig& c) { model_rules::Phone(v, c.local_phone); },
     [](const ModelConfig& c) { return c.remote_phone == 0; }},
    {"SEARCH_REMOTE_PHONE",
     [](std::string_view v, ModelConfig& c) { model_rules::Phone(v, c.remote_phone); },
     [](const ModelConfig& c) { return c.local_phone == 0; }},
};

// The keywords added after the original set, tried after the output keywords.
inline constexpr KeywordRule kLaterKeywords[] = {
    {"SHOW_PASSWORDS", [](std::string_view, ModelConfig& c) { c.show_passwords = true; }},
    {"OUTPUT_FORMAT",
     [](std::string_view v, ModelConfig& c) {
       v = model_rules::WithoutLeadingBlanks(v);
       if (v == "TEXT") c.format = ModelFormat::kText;
       if (v == "CSV") c.format = ModelFormat::kCsv;
       if (v == "JSON") c.format = ModelFormat::kJson;
       if (v == "LABELS") c.format = ModelFormat::kLabels;
     }},
    {"OUTPUT_ENCODING",
     [](std::string_view v, ModelConfig& c) {
       v = model_rules::WithoutLeadingBlanks(v);
       if (v == "CP437") c.encoding = ModelEncoding::kCp437;
       if (v == "UTF8") c.encoding = ModelEncoding::kUtf8;
     }},
    {"OUTPUT_DATES",
     [](std::string_view v, ModelConfig& c) {
       v = model_rules::WithoutLeadingBlanks(v);
       if (v == "ISO") c.dates = ModelDates::kIso;
       if (v == "DOS") c.dates = ModelDates::kDos;
     }},
    {"CSV_FORMULAS",
     [](std::string_view v, ModelConfig& c) {
       v = model_rules::WithoutLeadingBlanks(v);
       if (v == "GUARD") c.formulas = ModelFormulas::kGuard;
       if (v == "ALLOW") c.formulas = ModelFormulas::kAllow;
     }},
    {"SEARCH_BIRTHDAY_DAYS",
     [](std::string_view v, ModelConfig& c) { model_rules::Numeric(v, c.birthday_days, 0, 2500); }},
    {"SORT_BY", [](std::string_view v, ModelConfig& c) { model_rules::SortBy(v, c); }},
    {"LABEL_SHEET",
     [](std::string_view v, ModelConfig& c) { model_rules::LabelSheet(v, c.labels); }},
    {"LABEL_CUSTOM",
     [](std::string_view v, ModelConfig& c) { model_rules::LabelCustom(v, c.labels); }},
    {"LABEL_SKIP", [](std::string_view v, ModelConfig& c) { model_rules::LabelSkip(v, c.labels); }},
    {"LABEL_OFFSET",
     [](std::string_view v, ModelConfig& c) { model_rules::LabelOffset(v, c.labels); }},
    {"LABEL_FONT", [](std::string_view v, ModelConfig& c) { model_rules::LabelFont(v, c.labels); }},
    {"LABEL_FONT_SIZE",
     [](std::string_view v, ModelConfig& c) { model_rules::LabelFontSize(v, c.labels); }},
    {"LABEL_PADDING",
     [](std::string_view v, ModelConfig& c) { model_rules::LabelPadding(v, c.labels); }},
    {"LABEL_OUTLINES", [](std::string_view, ModelConfig& c) { c.labels.outlines = true; }},
    {"LABEL_HOUSEHOLDS", [](std::string_view, ModelConfig& c) { c.labels.households = true; }},
};

// The longest keyword of `rules` that `line` begins with and that applies now, or null.
inline const KeywordRule* LongestMatch(std::span<const KeywordRule> rules, std::string_view line,
                                       const ModelConfig& config) {
  const KeywordRule* best = nullptr;
  for (const KeywordRule& rule : rules) {
    if (!line.starts_with(rule.keyword)) continue;
    if (rule.applies && !rule.applies(config)) continue;
    if (!best || rule.keyword.size() > best->keyword.size()) best = &rule;
  }
  return best;
}

// The output slot whose keyword is the longest that `line` begins with, or 0.
inline int LongestOutputMatch(std::string_view line) {
  int best = 0;
  for (int slot = 1; slot <= kModelSlots; ++slot) {
    std::string_view keyword = kOutputKeywords[slot - 1];
    if (line.starts_with(keyword) &&
        (best == 0 || keyword.size() > kOutputKeywords[best - 1].size())) {
      best = slot;
    }
  }
  return best;
}

// One normalised keyword line (`written`: the same line trimmed but not upper-cased): the
// settings keywords, then the output keywords, then the later ones; a line that none of them
// takes changes nothing. Gives the output slot the line took, or 0.
inline int ApplyModelLine(std::string_view line, std::string_view written, ModelConfig& config) {
  if (const KeywordRule* rule = LongestMatch(kSettingsKeywords, line, config)) {
    rule->take((rule->as_written ? written : line).substr(rule->keyword.size()), config);
    return 0;
  }
  if (int slot = LongestOutputMatch(line); slot != 0) {
    config.order[slot] = ++config.count;
    return slot;
  }
  if (const KeywordRule* rule = LongestMatch(kLaterKeywords, line, config)) {
    rule->take(line.substr(rule->keyword.size()), config);
  }
  return 0;
}

// The keys that order the list, the main one first: the first four valid SORT_BY lines, leaving
// out PASSWORD unless a SHOW_PASSWORDS line stands anywhere in the file.
// The encoding of the field texts: the line's, or UTF-8 for a CSV list and code page 437 for
// the text layouts.
inline ModelEncoding ModelEncodingOf(const ModelConfig& config) {
  if (config.encoding) return *config.encoding;
  return config.format == ModelFormat::kCsv ? ModelEncoding::kUtf8 : ModelEncoding::kCp437;
}

inline std::vector<ModelSortKey> ModelSortKeys(const ModelConfig& config) {
  std::vector<ModelSortKey> keys;
  for (const ModelSortKey& key : config.sort_lines) {
    if (keys.size() == 4) break;
    if (key.slot != ModelSlotOf("PASSWORD") || config.show_passwords) keys.push_back(key);
  }
  return keys;
}

// Trimmed of blanks on the right, then on the left.
inline std::string_view ModelTrimmed(std::string_view line) {
  while (!line.empty() && model_rules::IsBlank(line.back())) line.remove_suffix(1);
  return model_rules::WithoutLeadingBlanks(line);
}

// Trimmed; a to z upper-cased, no other byte.
inline std::string ModelNormalise(std::string_view line) {
  std::string normal(ModelTrimmed(line));
  for (char& c : normal) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return normal;
}

// The bytes a text file's lines are cut from: a byte-order mark at the start is passed over.
inline std::string_view WithoutByteOrderMark(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

// The settings that a configuration file of these bytes gives.
inline ModelConfig ModelConfiguration(std::string_view bytes) {
  ModelConfig config;
  const std::vector<std::string> lines = ModelLines(WithoutByteOrderMark(bytes));
  config.lines = lines.size();
  for (const std::string& line : lines) {
    const std::string normal = ModelNormalise(line);
    ModelLineEffect& effect = config.effects.emplace_back();
    if (normal.empty()) continue;
    if (normal.front() == '%') {
      effect.kind = ModelLineEffect::Kind::kComment;
      continue;
    }
    effect.slot = ApplyModelLine(normal, ModelTrimmed(line), config);
    effect.kind =
        effect.slot != 0 ? ModelLineEffect::Kind::kOutputField : ModelLineEffect::Kind::kOther;
    if (effect.slot != 0) effect.position = config.order[effect.slot];
  }
  // A PDF of labels that no line names.
  if (config.format == ModelFormat::kLabels && !config.output_path_line) {
    config.output_path = "SELVAN.PDF";
  }
  return config;
}

}  // namespace selvan::fuzz
