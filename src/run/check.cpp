#include "run/check.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "config/configuration.h"
#include "config/configuration_trace.h"
#include "config/exchange_file.h"
#include "config/output_fields.h"
#include "config/settings.h"
#include "host/status_file.h"
#include "platform/console.h"
#include "report/report_writer.h"
#include "run/list_output.h"
#include "run/pipeline.h"
#include "support/display_text.h"
#include "support/string_tree.h"
#include "support/text.h"

namespace selvan {

namespace {

// The steps of a run, the list planned where a run makes it and the selected users counted
// where a run writes them. A list that a run could not make is the failure it would stop with,
// met where a run meets it; the users are counted all the same, for the report.
class UserCount : public UserSink {
 public:
  explicit UserCount(ListOutput& list) : list_(list) {}

  Status Open(Console&) override {
    if (list_.Plan().action == OutputAction::kRefuse) refusal = Status(list_.Refusal());
    return Status();
  }
  bool WantsListOrder() const override { return false; }
  bool Take(const UserRecord&, const FieldWidths&) override {
    ++selected;
    return true;
  }
  Status TakeFailure() override { return Status(); }
  Status Flush() override { return Status(); }
  Status Finish(bool, Console&) override { return Status(); }

  Status refusal;
  int64_t selected = 0;

 private:
  ListOutput& list_;
};

// The message lines of the failures, in their order.
std::vector<std::string> Messages(const Status& status) {
  std::vector<std::string> messages;
  for (const Failure& failure : status.failures()) messages.push_back(FailureMessage(failure));
  return messages;
}

// Code page 437 text of the configuration or the BBS's files, and bytes of this system.
std::string Dos(std::string_view text) {
  return Cp437ForDisplay(text);
}
std::string Sys(std::string_view text) {
  return SystemTextForDisplay(text);
}

std::string Number(int64_t number) {
  std::string text;
  AppendNumber(text, number);
  return text;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).push_back('"');
  return quoted;
}

// Why a file could not be read to its end, when the system said.
std::string ReadFailure(const std::string& reason) {
  return reason.empty() ? "the file cannot be read to its end" : reason;
}

// The report: headed sections of indented lines, a label column where a line has one.
class Report {
 public:
  void Heading(std::string_view title) {
    if (!text_.empty()) text_.push_back('\n');
    text_.append(title).push_back('\n');
  }
  void Line(int indent, std::string_view line) {
    text_.append(static_cast<std::size_t>(indent), ' ').append(line).push_back('\n');
  }
  void Field(int indent, std::string_view label, std::string_view value, std::size_t width = 15) {
    std::string line(label);
    if (line.size() < width) line.append(width - line.size(), ' ');
    line.push_back(' ');
    line.append(value);
    Line(indent, line);
  }
  std::string& text() { return text_; }

 private:
  std::string text_;
};

// Everything the check found, in the order a run meets it.
struct Findings {
  std::vector<std::string> names;
  ConfigurationTrace trace;  // trace.read: the lines were read to the end
  Settings settings;
  Status configuration;  // how reading it went, as a run would
  StringTree exchanges;
  UserCensus census;
  int64_t selected = 0;  // the users the criteria select
  OutputPlan output;
  Status stop;  // the failure a run would stop with
};

void ReportConfigurationFile(const Findings& found, FileQueries& files, Report& report) {
  const ConfigurationTrace& trace = found.trace;
  report.Heading("Configuration file");
  report.Field(2, "name", Sys(trace.path));  // as the command line gave it, upper-cased
  if (found.names.size() == 1 && found.names.front() != trace.path) {
    report.Field(2, "given as", Sys(found.names.front()));
  } else if (found.names.size() > 1) {
    report.Field(2, "given",
                 Number(static_cast<int64_t>(found.names.size())) +
                     " names, which a run ignores: it reads SELVAN.CFG");
  }
  report.Field(2, "path", Sys(files.ResolvePath(trace.path)));
  if (!trace.opened) {
    report.Field(2, "cannot open", trace.open_failure);
  } else if (!found.trace.read) {
    report.Field(2, "cannot read", ReadFailure(trace.read_failure));
  } else {
    report.Field(2, "lines", Number(static_cast<int64_t>(trace.lines.size())));
  }
}

void ReportLines(const Findings& found, Report& report) {
  const ConfigurationTrace& trace = found.trace;
  report.Heading("Lines of " + Sys(ShortFileName(trace.path)));
  if (trace.lines.empty()) {
    report.Line(2, "(none)");
    return;
  }
  const std::size_t width =
      std::max<std::size_t>(2, Number(int64_t{trace.lines.back().number}).size());
  for (const LineEffect& effect : trace.lines) {
    std::string number = Number(effect.number);
    number.insert(0, width - number.size(), ' ');
    const std::vector<std::string> sentences = ExplainLine(effect);
    if (effect.kind == LineKind::kBlank || effect.kind == LineKind::kComment) {
      report.Line(2, number + "  " + sentences.front());
      continue;
    }
    report.Line(2, number + "  " + Dos(effect.text));
    for (const std::string& sentence : sentences) {
      report.Line(static_cast<int>(width) + 4, Dos(sentence));
    }
  }
}

void ReportSettings(const Findings& found, Report& report) {
  const Settings& settings = found.settings;
  report.Heading("Settings");
  for (const SettingShown& setting : DescribeSettings(settings.config, found.trace)) {
    std::string value = Dos(setting.value);
    value += setting.line == 0 ? "  (default)" : "  (line " + Number(setting.line) + ")";
    report.Field(2, setting.keyword, value, 21);
  }
  report.Field(2, "today",
               settings.today.text + " (ages and days since the last call count from it)", 21);

  report.Heading("Output fields");
  if (settings.output_count == 0) {
    report.Line(2, "none: a run stops, as it needs at least one");
    return;
  }
  // The field that holds each position, as the report writer finds it: the lowest slot.
  for (int32_t position = 1; position <= settings.output_count; ++position) {
    std::string line = Number(position);
    line.insert(0, line.size() < 3 ? 3 - line.size() : 0, ' ');
    line += "  ";
    int holder = 0;
    for (int slot = 1; slot <= kOutputSlots && holder == 0; ++slot) {
      if (settings.output_order[static_cast<std::size_t>(slot)] == position) holder = slot;
    }
    if (holder != 0) {
      line += std::string(OutputFieldOf(holder).keyword) + "  (line " +
              Number(found.trace.slot_lines[static_cast<std::size_t>(holder)]) + ")";
    } else {
      // A keyword listed again left its earlier position to no field.
      line += "nothing";
      for (const LineEffect& effect : found.trace.lines) {
        if (effect.kind == LineKind::kOutputField && effect.position == position) {
          line += ": " + std::string(effect.keyword) + " of line " + Number(effect.number) +
                  " is listed again on line " +
                  Number(found.trace.slot_lines[static_cast<std::size_t>(effect.slot)]);
        }
      }
    }
    report.Line(2, line);
  }
}

void ReportExchanges(const Findings& found, FileQueries& files, Report& report) {
  const ExchangeReading& reading = found.trace.exchanges;
  const SearchConfig& config = found.settings.config;
  report.Heading(std::string(kExchangeFileName) + " (for " +
                 (config.search_local_phone != PhoneSelector::kOff ? "SEARCH_LOCAL_PHONE"
                                                                   : "SEARCH_REMOTE_PHONE") +
                 ")");
  report.Field(2, "path", Sys(files.ResolvePath(kExchangeFileName)));
  if (!reading.opened) {
    report.Field(2, "cannot open", reading.open_failure);
    return;
  }
  if (!reading.read) report.Field(2, "cannot read", ReadFailure(reading.read_failure));
  report.Field(2, "area code", Dos(reading.area_code));
  std::string exchanges = Number(static_cast<int64_t>(reading.entries.size()));
  constexpr std::size_t kShown = 12;
  for (std::size_t i = 0; i < reading.entries.size() && i < kShown; ++i) {
    exchanges += (i == 0 ? ": " : ", ") + Dos(reading.entries[i]);
  }
  if (reading.entries.size() > kShown) {
    exchanges += ", and " + Number(static_cast<int64_t>(reading.entries.size() - kShown)) + " more";
  }
  report.Field(2, "exchanges", exchanges);
  // A phone number is looked up by its first seven characters (AAA-EEE).
  std::string odd;
  for (const std::string& entry : reading.entries) {
    if (entry.size() != 7) odd += (odd.empty() ? "" : ", ") + Quoted(Dos(entry));
  }
  if (!odd.empty()) {
    report.Field(2, "never match", odd + ": a phone number is looked up by its first 7 characters");
  }
}

void ReportStatusFile(const Findings& found, FileQueries& files, Report& report) {
  const StatusReading& status = found.census.status;
  report.Field(2, "STATUS.DAT", Dos(status.file_name));
  report.Field(4, "path", Sys(files.ResolvePath(status.file_name)), 13);
  if (!status.opened) {
    report.Field(4, "cannot open", status.open_failure, 13);
    return;
  }
  if (!status.read) {
    report.Field(4, "cannot read", ReadFailure(status.read_failure), 13);
    return;
  }
  const StatusPaths& paths = status.paths;
  const auto path_text = [](const std::string& path) {
    return path.empty() ? std::string("(empty)") : Dos(path);
  };
  report.Field(4, "DataPath", path_text(paths.data_path), 13);
  report.Field(4, "AltDataPath", path_text(paths.alt_data_path), 13);
  report.Field(4, "DataPathCheck",
               Number(paths.data_path_check) +
                   (paths.data_path_check == 0 ? ": DataPath is taken without a look"
                                               : ": USER.LST is looked for under DataPath first"),
               13);
  std::string chosen;
  if (paths.data_path_check == 0) {
    chosen = "DataPath";
  } else if (!status.alternative) {
    chosen = "DataPath: USER.LST is there";
  } else {
    chosen = "AltDataPath: no USER.LST can be read under DataPath";
    if (!status.probe_failure.empty()) chosen += " (" + status.probe_failure + ")";
  }
  if (status.cut) chosen += "; cut to its first 79 characters";
  report.Field(4, "chosen", chosen, 13);
}

void ReportUserFile(const Findings& found, FileQueries& files, Report& report) {
  const UserCensus& census = found.census;
  const SearchConfig& config = found.settings.config;
  report.Field(2, "USER.LST", Dos(census.user_file));
  report.Field(4, "path", Sys(files.ResolvePath(census.user_file)), 13);
  if (!census.opened) {
    report.Field(4, "cannot open", census.open_failure, 13);
    return;
  }
  int64_t size = 0;
  if (files.FileSize(census.user_file, size)) report.Field(4, "size", Number(size) + " bytes", 13);
  if (census.records >= 0) {
    report.Field(4, "records", Number(census.records) + ", record 0 included (never read)", 13);
  }
  if (!census.counted) {
    report.Field(4, "cannot read", ReadFailure(census.read_failure), 13);
    return;
  }
  std::string examined = Number(census.examined);
  if (config.search_user_number > 0) {
    examined += census.examined == 0
                    ? ": SEARCH_USER_NUMBER names a record past the end"
                    : ": record " + Number(config.search_user_number) + " (SEARCH_USER_NUMBER)";
  }
  report.Field(4, "examined", examined, 13);
  report.Field(4, "valid users", Number(census.valid), 13);
  if (PhoneCriterionSet(config) && !found.trace.exchanges.read) {
    report.Field(4, "selected", "not counted: SELVAN.FON was not read", 13);
  } else {
    report.Field(4, "selected", Number(found.selected) + " (the users a run would list)", 13);
  }
}

void ReportHostData(const Findings& found, FileQueries& files, Report& report) {
  report.Heading("Host data");
  ReportStatusFile(found, files, report);
  if (found.census.host_data_found) ReportUserFile(found, files, report);
}

// Whether a run could open the header or footer, which it reads after making the list.
void ReportCopiedFile(std::string_view label, const std::string& path, std::string_view where,
                      FileSystem& files, FileQueries& queries, Report& report) {
  if (path.empty()) {
    report.Field(2, label, "(none)");
    return;
  }
  report.Field(2, label, Dos(path));
  report.Field(4, "path", Sys(queries.ResolvePath(path)), 13);
  Opened<TextInput> opened = files.OpenTextInput(path);
  if (!opened.file) {
    int64_t size = 0;
    if (!queries.FileSize(path, size)) {
      report.Line(4, "missing: a run skips it without a message");
    } else {
      report.Line(
          4, "cannot be opened (" + opened.error.reason + "): a run skips it without a message");
    }
    return;
  }
  (void)opened.file->Close();
  report.Line(4, "a run copies it " + std::string(where));
}

void ReportHeaderAndFooter(const Findings& found, FileSystem& files, FileQueries& queries,
                           Report& report) {
  const SearchConfig& config = found.settings.config;
  report.Heading("Header and footer");
  if (config.output_format == OutputFormat::kJson) {
    // They would break every reader of JSON Lines, so a run leaves them out unopened.
    for (const auto& [label, path] :
         {std::pair<std::string_view, const std::string&>{"header", config.output_header_path},
          {"footer", config.output_footer_path}}) {
      report.Field(2, label, path.empty() ? "(none)" : Dos(path));
      if (!path.empty())
        report.Line(4, "not copied into a JSON Lines list: a run does not open it");
    }
    return;
  }
  ReportCopiedFile("header", config.output_header_path, "ahead of the list", files, queries,
                   report);
  ReportCopiedFile("footer", config.output_footer_path, "behind the list", files, queries, report);
}

// Where a setting's value comes from: "the default" or "line N".
std::string SettingSource(const ConfigurationTrace& trace, std::string_view keyword) {
  const auto line = trace.setting_lines.find(keyword);
  if (line == trace.setting_lines.end() || line->second == 0) return "the default";
  return "line " + Number(line->second);
}

// The form of the list's texts for its layout: their encoding, the form of their dates and
// whether its cells are guarded against spreadsheet formulas.
void ReportListForm(const Findings& found, Report& report) {
  const SearchConfig& config = found.settings.config;
  const ConfigurationTrace& trace = found.trace;
  const std::string encoding_source = SettingSource(trace, "OUTPUT_ENCODING");
  const std::string dates_source = SettingSource(trace, "OUTPUT_DATES");
  const std::string formulas_source = SettingSource(trace, "CSV_FORMULAS");
  const bool utf8 = EncodingOf(config) == OutputEncoding::kUtf8;
  switch (config.output_format) {
    case OutputFormat::kText:
      report.Field(
          2, "layout",
          config.single_line == 0 ? "TEXT: one block per user" : "TEXT: one aligned line per user");
      break;
    case OutputFormat::kCsv:
      report.Field(2, "layout", "CSV: a row of column names, then one row per user");
      break;
    case OutputFormat::kJson:
      report.Field(2, "layout", "JSON Lines: one object per user and line");
      break;
    case OutputFormat::kLabels:
      report.Field(2, "layout", "LABELS: a PDF of address labels, one label per user");
      break;
  }
  const std::string encoding = utf8 ? "UTF-8" : "code page 437";
  if (config.output_format == OutputFormat::kJson) {
    report.Field(2, "encoding", "UTF-8 (a JSON Lines list always is)");
  } else if (config.output_format == OutputFormat::kLabels) {
    report.Field(2, "encoding", "UTF-8 (the labels' lines always are)");
  } else if (config.output_encoding) {
    report.Field(2, "encoding", encoding + " (OUTPUT_ENCODING, " + encoding_source + ")");
  } else if (config.output_format == OutputFormat::kCsv) {
    report.Field(2, "encoding", encoding + " (the default of a CSV list)");
  } else {
    report.Field(2, "encoding", encoding + " (the default of the text layouts)");
  }
  if (config.output_format == OutputFormat::kText) {
    report.Field(2, "dates", "MM/DD/YY (the text layouts keep their dates)");
  } else if (IsoDates(config)) {
    report.Field(2, "dates",
                 "YYYY-MM-DD, empty for no date (OUTPUT_DATES ISO, " + dates_source + ")");
  } else {
    report.Field(2, "dates", "MM/DD/YY (OUTPUT_DATES DOS, " + dates_source + ")");
  }
  if (config.output_format != OutputFormat::kCsv) {
    report.Field(2, "formulas", "not guarded: only the cells of a CSV list are");
  } else if (GuardsFormulas(config)) {
    report.Field(2, "formulas",
                 "guarded: a cell that begins with = + - @, a tab or CR, and is no number, is "
                 "quoted behind an apostrophe (CSV_FORMULAS GUARD, " +
                     formulas_source + ")");
  } else {
    report.Field(2, "formulas",
                 "allowed: cells are written as they are, and a spreadsheet runs those that "
                 "begin with = + - @ (CSV_FORMULAS ALLOW, " +
                     formulas_source + ")");
  }
  // Code page 437 is a deliberate choice for a consumer that wants it, so no warning: a note.
  if (config.output_format == OutputFormat::kCsv && !utf8 && config.output_encoding) {
    report.Field(2, "note",
                 "the CSV list is in code page 437, as OUTPUT_ENCODING CP437 asks: today's "
                 "spreadsheets and csvkit read it right only when told so");
  }
}

void ReportOutput(const Findings& found, Report& report) {
  const OutputPlan& plan = found.output;
  const SearchConfig& config = found.settings.config;
  report.Heading("Output");
  report.Field(2, "OUTPUT_PATH",
               config.output_path.empty() ? "(empty: standard output)" : Dos(config.output_path));
  if (!plan.resolved.empty()) report.Field(2, "path", Sys(plan.resolved));
  std::string what;
  switch (plan.action) {
    case OutputAction::kCreate:
      what = "create it";
      break;
    case OutputAction::kReplace:
      what = "replace it (" + Number(plan.size) + " bytes now)";
      break;
    case OutputAction::kWriteInto:
      what = "write to it (" + plan.reason + "), without emptying it";
      break;
    case OutputAction::kStandardOutput:
      what = "write the list to standard output";
      break;
    case OutputAction::kRefuse:
      what = "not create it: " + plan.reason;
      if (!plan.input.empty()) what += " (" + Dos(plan.input) + ")";
      break;
  }
  report.Field(2, "a run would", what);
  ReportListForm(found, report);
}

void ReportDrives(FileQueries& files, Report& report) {
  report.Heading("Drives");
  const std::vector<DriveUse> drives = files.DrivesUsed();
  if (drives.empty()) report.Line(2, "no path named a drive");
  for (const DriveUse& drive : drives) {
    const std::string letter = std::string(1, drive.letter) + ":";
    if (drive.mapped) {
      report.Field(2, letter, drive.variable + "=" + Sys(drive.root), 3);
    } else {
      report.Field(2, letter, drive.variable + " is not set: " + letter + " stands for /", 3);
    }
  }
}

std::string Verdict(const Findings& found) {
  const std::vector<std::string> stop = Messages(found.stop);
  if (stop.empty()) {
    const int64_t users = found.selected;
    return "check passed: a run would list " + Number(users) + (users == 1 ? " user" : " users") +
           " in " +
           (found.output.action == OutputAction::kStandardOutput ? "standard output"
                                                                 : Sys(found.output.resolved));
  }
  std::string verdict = "check failed: a run would stop with";
  for (std::size_t i = 0; i < stop.size(); ++i) {
    verdict += (i == 0 ? " " : " and then ") + Quoted(Dos(stop[i]));
  }
  return verdict;
}

// The steps a run takes once the configuration is read, as far as they go: what they find of
// the host's files, where the list would go, and the failure a run would stop with.
void ReportSteps(Findings& found, FileSystem& files, FileQueries& queries, Report& report) {
  const SearchConfig& config = found.settings.config;
  ReportSettings(found, report);
  if (found.trace.exchanges.attempted) ReportExchanges(found, queries, report);

  // Without the whole of SELVAN.FON the count would be wrong: it is made, but not shown.
  ListOutput list(config, files);
  UserCount count(list);
  SilentConsole silent;
  const Status steps =
      RunPipeline(found.settings, found.trace.exchanges.read ? &found.exchanges : nullptr, files,
                  silent, count, kSortedChunkUsers, &found.census);
  found.selected = count.selected;
  ReportHostData(found, queries, report);

  // Where the steps stopped before the list, it is planned now.
  found.output = list.Plan();
  ReportHeaderAndFooter(found, files, queries, report);
  ReportOutput(found, report);
  // The first failure met, in the order of the steps: a list that cannot be made is met after
  // the user file was opened and measured, before the pass that would write it.
  found.stop = !found.configuration.ok() ? found.configuration
               : !count.refusal.ok()     ? count.refusal
                                         : steps;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
             FileQueries& queries, std::string& report_text) {
  Findings found;
  found.names = args;
  // The configuration, read by the run's reader, which records what it does with each line.
  SilentConsole silent;
  found.configuration =
      ReadConfiguration(args, today, files, silent, found.settings, found.exchanges, &found.trace);
  found.stop = found.configuration;

  Report report;
  ReportConfigurationFile(found, queries, report);
  if (found.trace.opened) ReportLines(found, report);
  // The settings are complete once every line was read, even when a run would stop right
  // after (no output field, SELVAN.FON).
  if (found.trace.read) ReportSteps(found, files, queries, report);
  ReportDrives(queries, report);

  report.Heading(Verdict(found));
  report_text = std::move(report.text());
  return found.stop.ok() ? 0 : 1;
}

}  // namespace selvan
