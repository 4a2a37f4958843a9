#include "config/configuration.h"

#include <algorithm>
#include <string>

#include "config/criteria.h"
#include "config/exchange_file.h"
#include "config/output_fields.h"
#include "platform/text_lines.h"
#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kDefaultConfigurationName = "SELVAN.CFG";

// When `line` begins with `keyword`, sets `value` to the rest of the line behind it.
bool TakeKeyword(std::string_view line, std::string_view keyword, std::string_view& value) {
  if (!line.starts_with(keyword)) return false;
  value = line.substr(keyword.size());
  return true;
}

void SetPath(std::string_view value, std::string& path) {
  path = std::string(TrimLeft(value).substr(0, kMaxPathLength));
}

// SINGLE_LINE: no value, or a word (SINGLE_LINE YES), turns the single-line layout on with a
// gap of one blank; a number is the gap itself, held to what one byte can store.
uint8_t SingleLineValue(std::string_view value) {
  value = TrimLeft(value);
  if (value.empty()) return 1;
  char first = value.front();
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) return 1;
  return static_cast<uint8_t>(std::clamp<int32_t>(NumberFromText(value), 0, 255));
}

// The phone field named by a selector value; an unknown name changes nothing.
void SetPhoneSelector(std::string_view value, int16_t& selector) {
  value = TrimLeft(value);
  if (value.empty() || value == "PHONE") {
    selector = kPhone;
  } else if (value == "PHONE2") {
    selector = kPhone2;
  } else if (value == "EXTRAPHONE") {
    selector = kExtraPhone;
  }
}

// The settings keywords, tried before the output keywords. True when one of them took the line.
bool ApplySettingsKeyword(std::string_view line, SearchConfig& config) {
  std::string_view value;
  if (TakeKeyword(line, "STATUS_PATH", value)) {
    SetPath(value, config.STATUS_PATH);
  } else if (TakeKeyword(line, "OUTPUT_PATH", value)) {
    SetPath(value, config.OUTPUT_PATH);
  } else if (TakeKeyword(line, "OUTPUT_HEADER_PATH", value)) {
    SetPath(value, config.OUTPUT_HEADER_PATH);
  } else if (TakeKeyword(line, "OUTPUT_FOOTER_PATH", value)) {
    SetPath(value, config.OUTPUT_FOOTER_PATH);
  } else if (TakeKeyword(line, "SEARCH_AR", value)) {
    ParseFlagCriterion(value, config.SEARCH_AR);
  } else if (TakeKeyword(line, "SEARCH_SL", value)) {
    ParseNumericCriterion(value, config.SEARCH_SL, 0, 255);
  } else if (TakeKeyword(line, "SEARCH_DSL", value)) {
    ParseNumericCriterion(value, config.SEARCH_DSL, 0, 255);
  } else if (TakeKeyword(line, "SEARCH_AGE", value)) {
    ParseNumericCriterion(value, config.SEARCH_AGE, 0, 255);
  } else if (TakeKeyword(line, "SINGLE_LINE", value)) {
    config.SINGLE_LINE = SingleLineValue(value);
  } else if (TakeKeyword(line, "SEARCH_USER_NUMBER", value)) {
    config.SEARCH_USER_NUMBER = NumberFromText(TrimLeft(value));
  } else if (TakeKeyword(line, "SEARCH_LAST_CALL_DAYS", value)) {
    ParseNumericCriterion(value, config.SEARCH_LAST_CALL_DAYS, 0, 2500);
  } else if (config.SEARCH_REMOTE_PHONE == 0 && TakeKeyword(line, "SEARCH_LOCAL_PHONE", value)) {
    // The first phone criterion that takes effect wins; one of the other kind is dropped.
    SetPhoneSelector(value, config.SEARCH_LOCAL_PHONE);
  } else if (config.SEARCH_LOCAL_PHONE == 0 && TakeKeyword(line, "SEARCH_REMOTE_PHONE", value)) {
    SetPhoneSelector(value, config.SEARCH_REMOTE_PHONE);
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
  const auto others = std::count_if(config.SORT_BY.begin(), config.SORT_BY.end(),
                                    [](const SortKey& kept) { return kept.slot != kPasswordSlot; });
  if (config.SORT_BY.size() < kMaxSortKeys ||
      (key.slot != kPasswordSlot && static_cast<std::size_t>(others) < kMaxSortKeys)) {
    config.SORT_BY.push_back(key);
  }
}

// The keywords added after the original set; tried last, so no older keyword changes meaning.
bool ApplyLaterKeyword(std::string_view line, SearchConfig& config) {
  std::string_view value;
  if (TakeKeyword(line, "SHOW_PASSWORDS", value)) {
    config.SHOW_PASSWORDS = true;
  } else if (TakeKeyword(line, "OUTPUT_FORMAT", value)) {
    value = TrimLeft(value);
    if (value == "TEXT") {
      config.OUTPUT_FORMAT = OutputFormat::kText;
    } else if (value == "CSV") {
      config.OUTPUT_FORMAT = OutputFormat::kCsv;
    } else if (value == "JSON") {
      config.OUTPUT_FORMAT = OutputFormat::kJson;
    }
  } else if (TakeKeyword(line, "OUTPUT_ENCODING", value)) {
    value = TrimLeft(value);
    if (value == "CP437") {
      config.OUTPUT_ENCODING = OutputEncoding::kCp437;
    } else if (value == "UTF8") {
      config.OUTPUT_ENCODING = OutputEncoding::kUtf8;
    }
  } else if (TakeKeyword(line, "SORT_BY", value)) {
    SortKey key;
    if (!ParseSortKey(value, key)) return false;  // ignored like a line of no keyword
    AddSortKey(key, config);
  } else if (TakeKeyword(line, "SEARCH_BIRTHDAY_DAYS", value)) {
    ParseNumericCriterion(value, config.SEARCH_BIRTHDAY_DAYS, 0, 2500);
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

// Reads the lines of the open configuration `name` into `settings`, with its progress line,
// and closes it. On failure the messages are written and false is returned.
bool ReadSettingsLines(TextInput& input, const std::string& name, Console& console,
                       Settings& settings) {
  console.WriteMessage("Reading " + name + " ... ");
  // A file saved by a Windows editor begins with a byte-order mark; it is not part of line 1.
  LineReadingOptions options;
  options.skip_byte_order_mark = true;
  const bool read = ReadTextLines(input, name, console, options, [&](const std::string& line) {
    const std::string normalised = NormaliseLine(line);
    if (!IsComment(normalised)) ApplyConfigurationLine(normalised, settings);
    return LineAction::kGoOn;
  });
  if (!read) return false;
  console.WriteMessageLine("Done!");
  return true;
}

// A console that shows nothing, for reading the configuration without a word.
class SilentConsole : public Console {
 public:
  void HideCursor() override {}
  void RestoreCursor() override {}
  void ShowTitleScreen(const TitleBox&) override {}
  void SetMessageWindow() override {}
  void WriteMessage(std::string_view) override {}
  void WriteMessageLine(std::string_view) override {}
  void AdvanceSpinner(uint32_t) override {}
};

}  // namespace

std::string ConfigurationFileName(const std::vector<std::string>& args) {
  if (args.size() == 1) return UpperCase(args.front());
  return std::string(kDefaultConfigurationName);
}

void ApplyConfigurationLine(std::string_view line, Settings& settings) {
  if (ApplySettingsKeyword(line, settings.config)) return;
  if (int slot = OutputSlot(line); slot != 0) {
    settings.output_order[static_cast<std::size_t>(slot)] = ++settings.output_count;
    return;
  }
  ApplyLaterKeyword(line, settings.config);
}

bool ReadConfiguration(const std::vector<std::string>& args, const CalendarDate& today,
                       FileSystem& files, Console& console, Settings& settings,
                       StringTree& exchanges, bool& exchanges_loaded) {
  console.SetMessageWindow();
  const std::string path = ConfigurationFileName(args);
  const std::string name = ShortFileName(path);

  std::unique_ptr<TextInput> input = files.OpenTextInput(path);
  if (!input) {
    WriteFileError(console, "Unable to access ", name);
    return false;
  }

  settings = Settings{};
  settings.today = MakeToday(today);
  if (!ReadSettingsLines(*input, name, console, settings)) return false;

  if (std::all_of(settings.output_order.begin() + 1, settings.output_order.end(),
                  [](int32_t position) { return position == 0; })) {
    WriteFileError(console, "No Output Options listed in ", name);
    return false;
  }

  if (PhoneCriterionSet(settings.config)) {
    return LoadExchanges(files, console, exchanges, exchanges_loaded);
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
  if (!ReadSettingsLines(*input, ShortFileName(path), silent, settings)) return false;
  output_path = settings.config.OUTPUT_PATH;
  return true;
}

}  // namespace selvan
