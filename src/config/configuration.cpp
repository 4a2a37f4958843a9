#include "config/configuration.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "config/criteria.h"
#include "config/exchange_file.h"
#include "config/output_fields.h"
#include "platform/text_lines.h"
#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kDefaultConfigurationName = "SELVAN.CFG";

constexpr std::string_view kSortBy = "SORT_BY";

// The settings keywords, in the order a line is tried against them (before the output
// keywords), and the keywords added after the original set (tried after them). A keyword
// handled below is listed here too, for the nearest keywords of a slip and the settings as
// understood, and SettingValueText words its value.
constexpr std::string_view kSettingsKeywords[] = {
    "STATUS_PATH",
    "OUTPUT_PATH",
    "OUTPUT_HEADER_PATH",
    "OUTPUT_FOOTER_PATH",
    "SEARCH_AR",
    "SEARCH_SL",
    "SEARCH_DSL",
    "SEARCH_AGE",
    "SINGLE_LINE",
    "SEARCH_USER_NUMBER",
    "SEARCH_LAST_CALL_DAYS",
    "SEARCH_LOCAL_PHONE",
    "SEARCH_REMOTE_PHONE",
};
constexpr std::string_view kLaterKeywords[] = {"SHOW_PASSWORDS", "OUTPUT_FORMAT", "OUTPUT_ENCODING",
                                               kSortBy, "SEARCH_BIRTHDAY_DAYS"};

constexpr std::string_view kLocalPhone = "SEARCH_LOCAL_PHONE";
constexpr std::string_view kRemotePhone = "SEARCH_REMOTE_PHONE";

// The keyword that takes a line, and the rest of the line behind it.
struct KeywordMatch {
  std::string_view line;
  std::string_view keyword;
  std::string_view value;

  // When the line begins with `candidate`, it becomes the keyword.
  bool Take(std::string_view candidate) {
    if (!line.starts_with(candidate)) return false;
    keyword = candidate;
    value = line.substr(candidate.size());
    return true;
  }
};

// What the value handlers tell about a value while a line is being explained; they get none in
// a normal run.
struct ValueNotes {
  std::vector<std::string> notes;
  bool unknown_value = false;  // the value is none of those the keyword takes: nothing changed
  std::vector<std::string_view> accepted;
  // A criterion whose operator text is not in its table: that text, and the operator that stays.
  std::string unknown_operator;
  std::string_view kept_operator;

  void Add(std::string note) { notes.push_back(std::move(note)); }
  void Unknown(std::initializer_list<std::string_view> values) {
    unknown_value = true;
    accepted.assign(values);
  }
};

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).push_back('"');
  return quoted;
}

void SetPath(std::string_view value, std::string& path, ValueNotes* notes) {
  value = TrimLeft(value);
  path = std::string(value.substr(0, kMaxPathLength));
  if (notes == nullptr) return;
  if (value.size() > kMaxPathLength) {
    notes->Add("the path has " + NumberToText(static_cast<int32_t>(value.size())) +
               " characters: only the first " + NumberToText(kMaxPathLength) + " are taken");
  }
  if (!path.empty() && path.front() == '=') {
    notes->Add("the \"=\" is part of the path: no sign goes between a keyword and its value");
  }
}

// What a criterion parser skipped, and an operator it left alone.
void NoteCriterion(const CriterionReading& reading, std::string_view operator_now,
                   std::string_view takes, ValueNotes& notes) {
  if (!reading.skipped.empty()) {
    notes.Add(Quoted(reading.skipped) + " is neither an operator nor " + std::string(takes) +
              ": skipped");
  }
  if (!reading.operator_known) {
    notes.unknown_operator = reading.operator_text;
    notes.kept_operator = operator_now;
  }
}

void SetNumericCriterion(std::string_view value, NumericCriterion& criterion, int32_t low,
                         int32_t high, ValueNotes* notes) {
  if (notes == nullptr) {
    ParseNumericCriterion(value, criterion, low, high);
    return;
  }
  CriterionReading reading;
  ParseNumericCriterion(value, criterion, low, high, &reading);
  NoteCriterion(reading, NumericOperatorText(criterion.op), "a digit", *notes);
  if (reading.bounded) {
    notes->Add(reading.digits + " is " + (criterion.value == low ? "below " : "above ") +
               NumberToText(criterion.value) + ": taken as " + NumberToText(criterion.value));
  }
  if (reading.digits.empty() && TrimLeft(value).size() > 0) {
    notes->Add("no digits: the criterion is off");
  }
}

void SetFlagCriterion(std::string_view value, FlagCriterion& criterion, ValueNotes* notes) {
  if (notes == nullptr) {
    ParseFlagCriterion(value, criterion);
    return;
  }
  CriterionReading reading;
  ParseFlagCriterion(value, criterion, &reading);
  NoteCriterion(reading, FlagOperatorText(criterion.op), "a letter A to Z", *notes);
  if (criterion.flags == 0 && TrimLeft(value).size() > 0) {
    notes->Add("no letters: the criterion is off");
  }
}

// SINGLE_LINE: no value, or a word (SINGLE_LINE YES), turns the single-line layout on with a
// gap of one blank; a number is the gap itself, held to what one byte can store.
uint8_t SingleLineValue(std::string_view value, ValueNotes* notes) {
  value = TrimLeft(value);
  if (value.empty()) return 1;
  char first = value.front();
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
    if (notes != nullptr) notes->Add(Quoted(value) + " is not a number: it turns the layout on");
    return 1;
  }
  const int32_t number = NumberFromText(value);
  const uint8_t gap = static_cast<uint8_t>(std::clamp<int32_t>(number, 0, 255));
  if (notes != nullptr && gap != number) {
    notes->Add(Quoted(value) + (number > 255 ? " is above 255" : " is no gap of 0 or more") +
               ": taken as " + NumberToText(gap));
  }
  return gap;
}

// The phone field named by a selector value; an unknown name changes nothing.
void SetPhoneSelector(std::string_view value, PhoneSelector& selector, ValueNotes* notes) {
  value = TrimLeft(value);
  if (value.empty() || value == "PHONE") {
    selector = PhoneSelector::kPhone;
  } else if (value == "PHONE2") {
    selector = PhoneSelector::kPhone2;
  } else if (value == "EXTRAPHONE") {
    selector = PhoneSelector::kExtraPhone;
  } else if (notes != nullptr) {
    notes->Unknown({"PHONE", "PHONE2", "EXTRAPHONE"});
  }
}

// The settings keywords, tried before the output keywords. True when one of them took the line.
bool ApplySettingsKeyword(KeywordMatch& match, SearchConfig& config, ValueNotes* notes) {
  if (match.Take("STATUS_PATH")) {
    SetPath(match.value, config.status_path, notes);
  } else if (match.Take("OUTPUT_PATH")) {
    SetPath(match.value, config.output_path, notes);
  } else if (match.Take("OUTPUT_HEADER_PATH")) {
    SetPath(match.value, config.output_header_path, notes);
  } else if (match.Take("OUTPUT_FOOTER_PATH")) {
    SetPath(match.value, config.output_footer_path, notes);
  } else if (match.Take("SEARCH_AR")) {
    SetFlagCriterion(match.value, config.search_ar, notes);
  } else if (match.Take("SEARCH_SL")) {
    SetNumericCriterion(match.value, config.search_sl, 0, 255, notes);
  } else if (match.Take("SEARCH_DSL")) {
    SetNumericCriterion(match.value, config.search_dsl, 0, 255, notes);
  } else if (match.Take("SEARCH_AGE")) {
    SetNumericCriterion(match.value, config.search_age, 0, 255, notes);
  } else if (match.Take("SINGLE_LINE")) {
    config.single_line = SingleLineValue(match.value, notes);
  } else if (match.Take("SEARCH_USER_NUMBER")) {
    config.search_user_number = NumberFromText(TrimLeft(match.value));
  } else if (match.Take("SEARCH_LAST_CALL_DAYS")) {
    SetNumericCriterion(match.value, config.search_last_call_days, 0, 2500, notes);
  } else if (config.search_remote_phone == PhoneSelector::kOff && match.Take(kLocalPhone)) {
    // The first phone criterion that takes effect wins; one of the other kind is dropped.
    SetPhoneSelector(match.value, config.search_local_phone, notes);
  } else if (config.search_local_phone == PhoneSelector::kOff && match.Take(kRemotePhone)) {
    SetPhoneSelector(match.value, config.search_remote_phone, notes);
  } else {
    return false;
  }
  return true;
}

// A SORT_BY value: one output keyword, whole, and optionally ASCENDING or DESCENDING, the words
// apart by blanks (a tab is part of a word). False for anything else.
bool ParseSortKey(std::string_view value, SortKey& key) {
  std::string_view words[2];
  std::size_t count = 0;
  for (;;) {
    const std::size_t start = value.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    if (count == 2) return false;
    value.remove_prefix(start);
    const std::size_t end = std::min(value.find(' '), value.size());
    words[count++] = value.substr(0, end);
    value.remove_prefix(end);
  }
  if (count == 0) return false;
  const auto field = std::find_if(kOutputFields.begin(), kOutputFields.end(),
                                  [&](const OutputField& f) { return f.keyword == words[0]; });
  if (field == kOutputFields.end()) return false;
  key.slot = field->slot;
  key.descending = false;
  if (count == 2) {
    if (words[1] == "DESCENDING") {
      key.descending = true;
    } else if (words[1] != "ASCENDING") {
      return false;
    }
  }
  return true;
}

// Keeps a valid SORT_BY line while it can still be one of the four keys in effect: among the
// first four lines, or among the first four that are not PASSWORD (the keys when passwords are
// masked). So the record stays small however many lines the file holds.
void AddSortKey(const SortKey& key, SearchConfig& config) {
  const auto others = std::count_if(config.sort_by.begin(), config.sort_by.end(),
                                    [](const SortKey& kept) { return kept.slot != kPasswordSlot; });
  if (config.sort_by.size() < kMaxSortKeys ||
      (key.slot != kPasswordSlot && static_cast<std::size_t>(others) < kMaxSortKeys)) {
    config.sort_by.push_back(key);
  }
}

// A keyword that takes no value: what stands behind it is not read.
void NoteRestNotRead(std::string_view rest, ValueNotes* notes) {
  rest = TrimLeft(rest);
  if (notes != nullptr && !rest.empty()) {
    notes->Add("the rest of the line, " + Quoted(rest) + ", is not read");
  }
}

// The keywords added after the original set; tried last, so no older keyword changes meaning.
bool ApplyLaterKeyword(KeywordMatch& match, SearchConfig& config, ValueNotes* notes) {
  if (match.Take("SHOW_PASSWORDS")) {
    config.show_passwords = true;
    NoteRestNotRead(match.value, notes);
  } else if (match.Take("OUTPUT_FORMAT")) {
    const std::string_view value = TrimLeft(match.value);
    if (value == "TEXT") {
      config.output_format = OutputFormat::kText;
    } else if (value == "CSV") {
      config.output_format = OutputFormat::kCsv;
    } else if (value == "JSON") {
      config.output_format = OutputFormat::kJson;
    } else if (notes != nullptr) {
      notes->Unknown({"TEXT", "CSV", "JSON"});
    }
  } else if (match.Take("OUTPUT_ENCODING")) {
    const std::string_view value = TrimLeft(match.value);
    if (value == "CP437") {
      config.output_encoding = OutputEncoding::kCp437;
    } else if (value == "UTF8") {
      config.output_encoding = OutputEncoding::kUtf8;
    } else if (notes != nullptr) {
      notes->Unknown({"CP437", "UTF8"});
    }
  } else if (match.Take("SORT_BY")) {
    SortKey key;
    if (!ParseSortKey(match.value, key)) return false;  // ignored like a line of no keyword
    if (notes == nullptr) {
      AddSortKey(key, config);
      return true;
    }
    const std::vector<SortKey> before = SortKeys(config);
    AddSortKey(key, config);
    if (SortKeys(config) == before) {
      notes->Add(key.slot == kPasswordSlot
                     ? "PASSWORD orders the list only when a SHOW_PASSWORDS line stands in the file"
                     : "only the first four keys order the list: this one changes nothing");
    }
  } else if (match.Take("SEARCH_BIRTHDAY_DAYS")) {
    SetNumericCriterion(match.value, config.search_birthday_days, 0, 2500, notes);
  } else {
    return false;
  }
  return true;
}

// The output keyword the line begins with, as its slot (1..66), or 0.
int OutputSlot(std::string_view line) {
  for (uint8_t slot : kOutputMatchOrder) {
    if (line.starts_with(OutputFieldOf(slot).keyword)) return slot;
  }
  return 0;
}

// The trimmed, upper-cased form in which every line is looked at.
std::string NormaliseLine(std::string_view line) {
  return UpperCase(TrimLeft(TrimRight(line)));
}

bool IsComment(std::string_view line) {
  return line.empty() || line.front() == '%';
}

// The first word of a normalised line: its letters, digits and underscores up to anything else.
std::string_view FirstWord(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && ((line[end] >= 'A' && line[end] <= 'Z') ||
                               (line[end] >= '0' && line[end] <= '9') || line[end] == '_')) {
    ++end;
  }
  return line.substr(0, end);
}

// The line's first word when `keyword` is only its beginning (USER_NAMES for USER_NAME).
std::string LongerWord(std::string_view line, std::string_view keyword) {
  const std::string_view word = FirstWord(line);
  return word.size() > keyword.size() ? std::string(word) : std::string();
}

// A settings or later keyword took the line (the line's effect is the last in the trace).
void RecordSetting(ConfigurationTrace& trace, const KeywordMatch& match, const SearchConfig& config,
                   ValueNotes& notes) {
  LineEffect& effect = trace.lines.back();
  effect.keyword = match.keyword;
  effect.word = LongerWord(match.line, match.keyword);
  effect.value = std::string(TrimLeft(match.value));
  effect.taken = SettingValueText(match.keyword, config);
  effect.notes = std::move(notes.notes);
  uint32_t& last = trace.setting_lines[match.keyword];
  // Sort keys add up; every other setting replaces the one before.
  if (match.keyword != kSortBy) effect.earlier_line = last;
  if (notes.unknown_value) {
    effect.kind = LineKind::kIgnored;
    effect.ignored = IgnoredBecause::kUnknownValue;
    effect.accepted = std::move(notes.accepted);
    return;
  }
  effect.kind = LineKind::kSetting;
  if (!notes.unknown_operator.empty()) {
    std::string note = Quoted(notes.unknown_operator) + " is not an operator of " +
                       std::string(match.keyword) + ": ";
    note.append(last == 0 ? "the default operator " : "the operator ").append(notes.kept_operator);
    if (last != 0) note.append(" of line ").append(NumberToText(static_cast<int32_t>(last)));
    note.append(" stays");
    effect.notes.insert(effect.notes.begin(), std::move(note));
  }
  last = effect.number;
}

void RecordOutputField(ConfigurationTrace& trace, std::string_view line, int slot,
                       int32_t position) {
  LineEffect& effect = trace.lines.back();
  effect.kind = LineKind::kOutputField;
  effect.keyword = OutputFieldOf(slot).keyword;
  effect.word = LongerWord(line, effect.keyword);
  effect.slot = slot;
  effect.position = position;
  ValueNotes notes;
  NoteRestNotRead(line.substr(effect.keyword.size()), &notes);
  effect.notes = std::move(notes.notes);
  uint32_t& last = trace.slot_lines[static_cast<std::size_t>(slot)];
  if (last != 0) {
    effect.earlier_line = last;
    effect.emptied_position = trace.lines[last - 1].position;
  }
  last = effect.number;
}

void RecordIgnoredLine(ConfigurationTrace& trace, std::string_view line,
                       const SearchConfig& config) {
  LineEffect& effect = trace.lines.back();
  effect.kind = LineKind::kIgnored;
  // A phone criterion of the other kind than the one in force matches no keyword.
  for (const auto& [keyword, other, other_set] :
       {std::tuple{kLocalPhone, kRemotePhone, config.search_remote_phone != PhoneSelector::kOff},
        std::tuple{kRemotePhone, kLocalPhone, config.search_local_phone != PhoneSelector::kOff}}) {
    if (other_set && line.starts_with(keyword)) {
      effect.ignored = IgnoredBecause::kOtherPhoneCriterion;
      effect.keyword = keyword;
      effect.word = LongerWord(line, keyword);
      effect.value = std::string(TrimLeft(line.substr(keyword.size())));
      effect.taken = SettingValueText(other, config);
      effect.earlier_line = trace.setting_lines[other];
      return;
    }
  }
  // A SORT_BY line whose value is no sort key.
  if (line.starts_with(kSortBy)) {
    effect.ignored = IgnoredBecause::kNoSortKey;
    effect.keyword = kSortBy;
    effect.word = LongerWord(line, kSortBy);
    effect.value = std::string(TrimLeft(line.substr(kSortBy.size())));
    // A slip in the keyword, or a whole keyword and a slip in the direction behind it.
    std::vector<std::string_view> output_keywords;
    for (const OutputField& field : kOutputFields) output_keywords.push_back(field.keyword);
    const std::string_view value = effect.value;
    const std::string_view key = value.substr(0, std::min(value.find(' '), value.size()));
    if (std::find(output_keywords.begin(), output_keywords.end(), key) == output_keywords.end()) {
      effect.suggestions = NearestKeywords(FirstWord(value), output_keywords);
    } else {
      const std::string_view direction = TrimLeft(value.substr(key.size()));
      effect.suggestions =
          NearestKeywords(direction.substr(0, direction.find(' ')), {"ASCENDING", "DESCENDING"});
    }
    return;
  }
  effect.ignored = IgnoredBecause::kNoKeyword;
  effect.suggestions = NearestKeywords(FirstWord(line), ConfigurationKeywords());
}

// Handles one normalised line that is not a comment; with a trace, records what it did in the
// trace's last line.
void ApplyLine(std::string_view line, Settings& settings, ConfigurationTrace* trace) {
  std::optional<ValueNotes> notes;
  if (trace != nullptr) notes.emplace();
  ValueNotes* value_notes = notes ? &*notes : nullptr;
  KeywordMatch match{line, {}, {}};
  if (ApplySettingsKeyword(match, settings.config, value_notes)) {
    if (trace != nullptr) RecordSetting(*trace, match, settings.config, *notes);
    return;
  }
  if (int slot = OutputSlot(line); slot != 0) {
    settings.output_order[static_cast<std::size_t>(slot)] = ++settings.output_count;
    if (trace != nullptr) {
      RecordOutputField(*trace, line, slot, settings.output_order[static_cast<std::size_t>(slot)]);
    }
    return;
  }
  if (ApplyLaterKeyword(match, settings.config, value_notes)) {
    if (trace != nullptr) RecordSetting(*trace, match, settings.config, *notes);
    return;
  }
  if (trace != nullptr) RecordIgnoredLine(*trace, line, settings.config);
}

// Reads the lines of the open configuration `name` into `settings`, with its progress line,
// and closes it. On failure the messages are written and false is returned.
bool ReadSettingsLines(TextInput& input, const std::string& name, Console& console,
                       Settings& settings, ConfigurationTrace* trace) {
  console.WriteMessage("Reading " + name + " ... ");
  // A file saved by a Windows editor begins with a byte-order mark; it is not part of line 1.
  LineReadingOptions options;
  options.skip_byte_order_mark = true;
  const bool read = ReadTextLines(input, name, console, options, [&](const std::string& line) {
    if (trace != nullptr) {
      ReadConfigurationLine(line, settings, *trace);
    } else {
      const std::string normalised = NormaliseLine(line);
      if (!IsComment(normalised)) ApplyLine(normalised, settings, nullptr);
    }
    return LineAction::kGoOn;
  });
  if (!read) return false;
  console.WriteMessageLine("Done!");
  return true;
}

}  // namespace

std::string ConfigurationFileName(const std::vector<std::string>& args) {
  if (args.size() == 1) return UpperCase(args.front());
  return std::string(kDefaultConfigurationName);
}

const std::vector<std::string_view>& ConfigurationKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all(std::begin(kSettingsKeywords), std::end(kSettingsKeywords));
    for (uint8_t slot : kOutputMatchOrder) all.push_back(OutputFieldOf(slot).keyword);
    all.insert(all.end(), std::begin(kLaterKeywords), std::end(kLaterKeywords));
    return all;
  }();
  return keywords;
}

const std::vector<std::string_view>& SettingsKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all(std::begin(kSettingsKeywords), std::end(kSettingsKeywords));
    all.insert(all.end(), std::begin(kLaterKeywords), std::end(kLaterKeywords));
    return all;
  }();
  return keywords;
}

void ApplyConfigurationLine(std::string_view line, Settings& settings) {
  ApplyLine(line, settings, nullptr);
}

void ReadConfigurationLine(std::string_view line, Settings& settings, ConfigurationTrace& trace) {
  LineEffect& effect = trace.lines.emplace_back();
  effect.number = static_cast<uint32_t>(trace.lines.size());
  effect.text = std::string(TrimLeft(TrimRight(line)));
  const std::string normalised = NormaliseLine(line);
  if (normalised.empty()) {
    effect.kind = LineKind::kBlank;
  } else if (IsComment(normalised)) {
    effect.kind = LineKind::kComment;
  } else {
    ApplyLine(normalised, settings, &trace);
  }
}

bool ReadConfiguration(const std::vector<std::string>& args, const CalendarDate& today,
                       FileSystem& files, Console& console, Settings& settings,
                       StringTree& exchanges, ConfigurationTrace* trace) {
  console.SetMessageWindow();
  const std::string path = ConfigurationFileName(args);
  const std::string name = ShortFileName(path);
  if (trace != nullptr) trace->path = path;

  std::unique_ptr<TextInput> input = files.OpenTextInput(path);
  if (!input) {
    if (trace != nullptr) trace->open_failure = files.FailureReason();
    WriteFileError(console, "Unable to access ", name);
    return false;
  }
  if (trace != nullptr) trace->opened = true;

  settings = Settings{};
  settings.today = MakeToday(today);
  if (!ReadSettingsLines(*input, name, console, settings, trace)) {
    if (trace != nullptr) trace->read_failure = files.FailureReason();
    return false;
  }
  if (trace != nullptr) trace->read = true;

  if (std::all_of(settings.output_order.begin() + 1, settings.output_order.end(),
                  [](int32_t position) { return position == 0; })) {
    WriteFileError(console, "No Output Options listed in ", name);
    return false;
  }

  if (PhoneCriterionSet(settings.config)) {
    return LoadExchanges(files, console, exchanges, trace != nullptr ? &trace->exchanges : nullptr);
  }
  return true;
}

bool ReadOutputPath(const std::vector<std::string>& args, FileSystem& files,
                    std::string& output_path) {
  const std::string path = ConfigurationFileName(args);
  std::unique_ptr<TextInput> input = files.OpenTextInput(path);
  if (!input) return false;
  SilentConsole silent;
  Settings settings;
  if (!ReadSettingsLines(*input, ShortFileName(path), silent, settings, nullptr)) return false;
  output_path = settings.config.output_path;
  return true;
}

}  // namespace selvan
