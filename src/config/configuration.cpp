#include "config/configuration.h"

#include <algorithm>
#include <string>
#include <utility>

#include "config/blanks.h"
#include "config/exchange_file.h"
#include "config/output_fields.h"
#include "config/setting_values.h"
#include "config/settings_table.h"
#include "platform/text_lines.h"
#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kDefaultConfigurationName = "SELVAN.CFG";

// The output keyword the line begins with, as its slot (1..66), or 0.
int OutputSlot(std::string_view line) {
  for (uint8_t slot : kOutputMatchOrder) {
    if (line.starts_with(OutputFieldOf(slot).keyword)) return slot;
  }
  return 0;
}

// The settings keyword of `group` that takes the line: the first, in matching order, that the
// line begins with and that no rival shuts out; null for none.
const SettingRow* SettingFor(std::string_view line, SettingGroup group,
                             const SearchConfig& config) {
  for (const SettingRow* row : SettingsMatchedIn(group)) {
    if (line.starts_with(row->keyword) && (row->shut_out == nullptr || !row->shut_out(config))) {
      return row;
    }
  }
  return nullptr;
}

// A line without the blanks around it, as written.
std::string_view TrimLine(std::string_view line) {
  return SkipLineBlanks(DropTrailingLineBlanks(line));
}

// A trimmed line in the upper-cased form in which it is matched, beside the line as written:
// byte for byte the same length, so that a value lies at the same place in both.
struct LineForms {
  std::string normalised;
  std::string_view written;
};

LineForms FormsOf(std::string_view line) {
  const std::string_view written = TrimLine(line);
  return {UpperCase(written), written};
}

bool IsComment(std::string_view line) {
  return line.empty() || line.front() == '%';
}

// The line's first word when the effect's keyword is only its beginning (USER_NAMES for
// USER_NAME), and the keywords nearest that word that the line may have meant instead.
void NoteLongerWord(std::string_view line, LineEffect& effect) {
  const std::string_view word = FirstWord(line);
  if (word.size() <= effect.keyword.size()) return;
  effect.word = std::string(word);
  for (std::string_view keyword : NearestKeywords(word, ConfigurationKeywords())) {
    if (keyword != effect.keyword) effect.word_suggestions.push_back(keyword);
  }
}

// The keyword of `row` took the line (the line's effect is the last in the trace), and its
// reader told `notes` what it did with the value.
void RecordSetting(ConfigurationTrace& trace, const SettingRow& row, std::string_view line,
                   std::string_view value, const SearchConfig& config, ValueNotes& notes) {
  LineEffect& effect = trace.lines.back();
  effect.keyword = row.keyword;
  NoteLongerWord(line, effect);
  effect.value = std::string(SkipLineBlanks(value));
  effect.notes = std::move(notes.notes);
  // A line that replaces the value before it names the line it replaces, or whose value stays:
  // the last line of its keyword, or of the keyword that sets the same value.
  uint32_t earlier = 0;
  for (const std::string_view keyword : {row.keyword, row.shares}) {
    const auto last = trace.setting_lines.find(keyword);
    if (!keyword.empty() && last != trace.setting_lines.end()) {
      earlier = std::max(earlier, last->second);
    }
  }
  if (row.adds.empty()) effect.earlier_line = earlier;
  if (notes.ignored != IgnoredBecause::kNothing) {
    effect.kind = LineKind::kIgnored;
    effect.ignored = notes.ignored;
    effect.accepted = std::move(notes.accepted);
    effect.suggestions = std::move(notes.suggestions);
    // The value that stays, where one does.
    if (row.adds.empty()) effect.taken = row.describe(row, config);
    return;
  }
  effect.kind = LineKind::kSetting;
  effect.taken = row.describe(row, config);
  if (!notes.unknown_operator.empty()) {
    effect.notes.insert(effect.notes.begin(), UnknownOperatorNote(notes, row.keyword, earlier));
  }
  trace.setting_lines[row.keyword] = effect.number;
}

void RecordOutputField(ConfigurationTrace& trace, std::string_view line, int slot,
                       int32_t position) {
  LineEffect& effect = trace.lines.back();
  effect.kind = LineKind::kOutputField;
  effect.keyword = OutputFieldOf(slot).keyword;
  NoteLongerWord(line, effect);
  effect.slot = slot;
  effect.position = position;
  ValueNotes notes;
  NoteRestNotRead(line.substr(effect.keyword.size()), "an output field", &notes);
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
  // A criterion that its rival shuts out matches no keyword.
  for (const SettingRow* row : kSettingMatchOrder) {
    if (row->shut_out != nullptr && row->shut_out(config) && line.starts_with(row->keyword)) {
      const SettingRow& rival = *FindSetting(row->rival);
      effect.ignored = IgnoredBecause::kOtherPhoneCriterion;
      effect.keyword = row->keyword;
      NoteLongerWord(line, effect);
      effect.value = std::string(SkipLineBlanks(line.substr(row->keyword.size())));
      effect.taken = rival.describe(rival, config);
      effect.earlier_line = trace.setting_lines[rival.keyword];
      return;
    }
  }
  effect.ignored = IgnoredBecause::kNoKeyword;
  effect.suggestions = NearestKeywords(WrittenWord(line), ConfigurationKeywords());
}

// The settings keyword of `row` took the line: its reader reads the value (upper-cased, or as
// written where the row asks for that), and with a trace the line's effect is recorded in the
// trace's last line.
void ApplySetting(const SettingRow& row, const LineForms& line, SearchConfig& config,
                  ConfigurationTrace* trace) {
  const std::string_view value = (row.as_written ? line.written : std::string_view(line.normalised))
                                     .substr(row.keyword.size());
  if (trace == nullptr) {
    row.read(row, value, config, nullptr);
    return;
  }
  ValueNotes notes;
  row.read(row, value, config, &notes);
  RecordSetting(*trace, row, line.normalised, value, config, notes);
}

// Handles one line that is not a comment, matched in its upper-cased form: the settings keywords
// matched before the output keywords, the output keywords, the settings keywords matched after
// them. With a trace, records what it did in the trace's last line.
void ApplyLine(const LineForms& forms, Settings& settings, ConfigurationTrace* trace) {
  const std::string_view line = forms.normalised;
  SearchConfig& config = settings.config;
  if (const SettingRow* row = SettingFor(line, SettingGroup::kBeforeOutputFields, config)) {
    ApplySetting(*row, forms, config, trace);
    return;
  }
  if (int slot = OutputSlot(line); slot != 0) {
    settings.output_order[static_cast<std::size_t>(slot)] = ++settings.output_count;
    if (trace != nullptr) {
      RecordOutputField(*trace, line, slot, settings.output_order[static_cast<std::size_t>(slot)]);
    }
    return;
  }
  if (const SettingRow* row = SettingFor(line, SettingGroup::kAfterOutputFields, config)) {
    ApplySetting(*row, forms, config, trace);
    return;
  }
  if (trace != nullptr) RecordIgnoredLine(*trace, line, config);
}

// Reads the lines of the open configuration `name` into `settings`, with its progress line,
// and closes it.
Status ReadSettingsLines(TextInput& input, const std::string& name, Console& console,
                         Settings& settings, ConfigurationTrace* trace) {
  console.WriteMessage("Reading " + name + " ... ");
  // A file saved by a Windows editor begins with a byte-order mark; it is not part of line 1.
  LineReadingOptions options;
  options.skip_byte_order_mark = true;
  Status read = ReadTextLines(input, name, console, options, [&](const std::string& line) {
    if (trace != nullptr) {
      ReadConfigurationLine(line, settings, *trace);
    } else {
      const LineForms forms = FormsOf(line);
      if (!IsComment(forms.normalised)) ApplyLine(forms, settings, nullptr);
    }
    return LineAction::kGoOn;
  });
  if (!read.ok()) return read;
  FinishSettings(settings.config);
  console.WriteMessageLine("Done!");
  return Status();
}

}  // namespace

std::string ConfigurationFileName(const std::vector<std::string>& args) {
  if (args.size() == 1) return UpperCase(args.front());
  return std::string(kDefaultConfigurationName);
}

const std::vector<std::string_view>& ConfigurationKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all;
    for (const SettingRow* row : SettingsMatchedIn(SettingGroup::kBeforeOutputFields)) {
      all.push_back(row->keyword);
    }
    for (uint8_t slot : kOutputMatchOrder) all.push_back(OutputFieldOf(slot).keyword);
    for (const SettingRow* row : SettingsMatchedIn(SettingGroup::kAfterOutputFields)) {
      all.push_back(row->keyword);
    }
    return all;
  }();
  return keywords;
}

const std::vector<std::string_view>& SettingsKeywords() {
  static const std::vector<std::string_view> keywords = [] {
    std::vector<std::string_view> all;
    for (const SettingRow* row : kSettingMatchOrder) all.push_back(row->keyword);
    return all;
  }();
  return keywords;
}

void ApplyConfigurationLine(std::string_view line, Settings& settings) {
  ApplyLine(FormsOf(line), settings, nullptr);
}

void ReadConfigurationLine(std::string_view line, Settings& settings, ConfigurationTrace& trace) {
  LineEffect& effect = trace.lines.emplace_back();
  effect.number = static_cast<uint32_t>(trace.lines.size());
  const LineForms forms = FormsOf(line);
  effect.text = std::string(forms.written);
  if (forms.normalised.empty()) {
    effect.kind = LineKind::kBlank;
  } else if (IsComment(forms.normalised)) {
    effect.kind = LineKind::kComment;
  } else {
    ApplyLine(forms, settings, &trace);
  }
}

Status ReadConfiguration(const std::vector<std::string>& args, const CalendarDate& today,
                         FileSystem& files, Console& console, Settings& settings,
                         StringTree& exchanges, ConfigurationTrace* trace,
                         const WarningFinder& strict) {
  // A strict reading records what it does with each line, for the warnings.
  ConfigurationTrace own_trace;
  if (strict && trace == nullptr) trace = &own_trace;
  console.SetMessageWindow();
  const std::string path = ConfigurationFileName(args);
  const std::string name = FileNameOf(path);
  if (trace != nullptr) trace->path = path;

  Opened<TextInput> opened = files.OpenTextInput(path);
  if (!opened.file) {
    if (trace != nullptr) trace->open_failure = opened.error.reason;
    return Status(FailureOf(FailureKind::kAccess, name, opened.error));
  }
  if (trace != nullptr) trace->opened = true;

  settings = Settings{};
  settings.today = MakeToday(today);
  if (Status read = ReadSettingsLines(*opened.file, name, console, settings, trace); !read.ok()) {
    if (trace != nullptr) trace->read_failure = opened.file->error().reason;
    return read;
  }
  if (trace != nullptr) trace->read = true;

  if (strict) {
    const std::vector<ConfigurationWarning> warnings = strict(settings, *trace);
    if (!warnings.empty()) {
      return Status(NotReadAsWritten(warnings.front(), name, opened.file->error().path));
    }
  }

  if (std::all_of(settings.output_order.begin() + 1, settings.output_order.end(),
                  [](int32_t position) { return position == 0; })) {
    // The reason words what the message cannot: the file was read, and it names no field.
    return Status(Failure{FailureKind::kNoOutputOptions, name, opened.file->error().path,
                          "no line of it names an output field"});
  }

  if (PhoneCriterionSet(settings.config)) {
    return LoadExchanges(files, console, exchanges, trace != nullptr ? &trace->exchanges : nullptr);
  }
  return Status();
}

bool ReadOutputPath(const std::vector<std::string>& args, FileSystem& files,
                    std::string& output_path) {
  const std::string path = ConfigurationFileName(args);
  Opened<TextInput> opened = files.OpenTextInput(path);
  if (!opened.file) return false;
  SilentConsole silent;
  Settings settings;
  if (!ReadSettingsLines(*opened.file, FileNameOf(path), silent, settings, nullptr).ok()) {
    return false;
  }
  output_path = settings.config.output_path;
  return true;
}

}  // namespace selvan
