#include "run/check.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/configuration_trace.h"
#include "config/configuration_warnings.h"
#include "config/exchange_file.h"
#include "config/label_sheet.h"
#include "config/output_fields.h"
#include "config/setting_values.h"
#include "config/settings.h"
#include "host/status_file.h"
#include "platform/console.h"
#include "platform/pdf_canvas.h"
#include "platform/system_date.h"
#include "report/label_layout.h"
#include "report/report_writer.h"
#include "report/selection.h"
#include "run/label_list.h"
#include "run/list_output.h"
#include "run/pipeline.h"
#include "run/warnings.h"
#include "support/display_text.h"
#include "support/string_tree.h"
#include "support/text.h"

namespace selvan {

namespace {

// The steps of a run, the list planned where a run makes it and the selected users counted
// where a run writes them. A list that a run could not make, or a header it could not open, is
// the failure it would stop with, met where a run meets it; the users are counted all the
// same, for the report. A footer it could not open stops it after the pass. For a PDF of
// address labels the users come in list order, and their labels are gathered as a run gathers
// them.
class UserCount : public UserSink {
 public:
  UserCount(ListOutput& list, const SearchConfig& config, LabelList* labels)
      : list_(list), sorted_(!SortKeys(config).empty()), labels_(labels) {}

  Status Open(Console&) override {
    refusal = list_.Plan().action == OutputAction::kRefuse ? Status(list_.Refusal())
                                                           : list_.HeaderFailure();
    return Status();
  }
  bool WantsListOrder() const override { return labels_ != nullptr && sorted_; }
  bool Take(const UserRecord& record, const FieldWidths&) override {
    ++selected;
    return labels_ == nullptr || labels_->Add(record);
  }
  Status TakeFailure() override { return Status(OutOfMemory()); }
  Status Flush() override { return Status(); }
  Status Finish(bool, Console&) override { return list_.FooterFailure(); }

  Status refusal;
  int64_t selected = 0;

 private:
  ListOutput& list_;
  bool sorted_;
  LabelList* labels_;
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

// The number with its thousands apart: 1,000.
std::string Grouped(int64_t number) {
  const std::string digits = Number(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t behind = digits.size() - i;  // this digit and those after it
    if (i > 0 && digits[i - 1] != '-' && behind % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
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
  // The lines that a run does not read as they are written; with `strict`, the first of them
  // stops the run once the lines are read.
  std::vector<ConfigurationWarning> warnings;
  bool strict = false;
  StringTree exchanges;
  UserCensus census;
  int64_t selected = 0;  // the users the criteria select
  OutputPlan output;
  Status stop;  // the failure a run would stop with
  // A PDF of address labels: the labels gathered, and what drawing them into a sink that only
  // counts the bytes made of them.
  std::unique_ptr<LabelList> labels;
  bool drawn = false;  // the steps went through and the labels were drawn
  LabelList::Drawn drawing = LabelList::Drawn::kDone;
  std::string draw_error;
  int64_t pdf_bytes = 0;
  CreationTime created;
};

void ReportConfigurationFile(const Findings& found, FileQueries& files, Report& report) {
  const ConfigurationTrace& trace = found.trace;
  report.Heading("Configuration file");
  report.Field(2, "name", Sys(trace.path));  // as the command line gave it, upper-cased
  if (found.names.size() == 1 && found.names.front() != trace.path) {
    report.Field(2, "given as", Sys(found.names.front()));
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
  report.Heading("Lines of " + Sys(FileNameOf(trace.path)));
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
}

// How many users each criterion that is set lets through, in the order the selection tests
// them: the valid users it passes, then what each later one leaves of them.
void ReportCriteria(const Findings& found, Report& report) {
  const SearchConfig& config = found.settings.config;
  const UserCensus& census = found.census;
  report.Heading("Criteria, in the order a run tests them");
  std::vector<std::size_t> set;
  for (std::size_t i = 0; i < kCriteria; ++i) {
    if (CriterionSet(static_cast<Criterion>(i), config)) set.push_back(i);
  }
  if (set.empty()) {
    report.Line(2, "none: a run lists every valid user");
    return;
  }
  std::string why_not;
  if (!census.counted) {
    why_not = "USER.LST was not read";
  } else if (PhoneCriterionSet(config) && !found.trace.exchanges.read) {
    why_not = "SELVAN.FON was not read";
  }
  // The users that met at least `i` + 1 criteria met the one of index i.
  int64_t through = census.valid;
  std::size_t counted_to = 0;
  for (std::size_t k = 0; k < set.size(); ++k) {
    const std::size_t index = set[k];
    for (; counted_to <= index; ++counted_to) through -= census.criteria_met[counted_to];
    const std::string_view keyword = CriterionKeyword(static_cast<Criterion>(index));
    std::string line = k == 0 ? "" : "then ";
    line.append(keyword).append(" ").append(Dos(SettingValueText(keyword, config))).append(": ");
    if (!why_not.empty()) {
      line += "not counted: " + why_not;
    } else {
      line += Grouped(through);
      if (k == 0) {
        line +=
            " of " + Grouped(census.valid) + (census.valid == 1 ? " valid user" : " valid users");
      }
    }
    report.Line(2, line);
  }
}

void ReportOutputFields(const Findings& found, Report& report) {
  const Settings& settings = found.settings;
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
    if (opened.error.missing) {
      report.Line(4, "missing: a run skips it without a message");
    } else {
      report.Line(4, "cannot be opened (" + opened.error.reason +
                         "): a run stops with \"Unable to read " + Dos(FileNameOf(path)) + "!\"");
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
  if (!ListTakesHeaderAndFooter(config)) {
    // They would break every reader of JSON Lines, and a PDF has no place for them, so a run
    // leaves them out unopened.
    const std::string not_copied = config.output_format == OutputFormat::kJson
                                       ? "not copied into a JSON Lines list: a run does not open it"
                                       : "not copied into a PDF of labels: a run does not open it";
    for (const auto& [label, path] :
         {std::pair<std::string_view, const std::string&>{"header", config.output_header_path},
          {"footer", config.output_footer_path}}) {
      report.Field(2, label, path.empty() ? "(none)" : Dos(path));
      if (!path.empty()) report.Line(4, not_copied);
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
      report.Field(2, "layout",
                   config.labels.households
                       ? "LABELS: a PDF of address labels, one label per household"
                       : "LABELS: a PDF of address labels, one label per user");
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
  if (!plan.link_target.empty()) report.Field(2, "a link to", Sys(plan.link_target));
  // A list under a file name is written to a new file in the same directory, which takes the
  // name once the list is whole.
  const std::string beside = ": it is written to a new file in " + Sys(plan.directory) +
                             ", which takes the name when whole";
  std::string what;
  switch (plan.action) {
    case OutputAction::kCreate:
      what = "create it" + beside;
      break;
    case OutputAction::kReplace:
      what = "replace it (" + Number(plan.size) + " bytes now)" + beside;
      break;
    case OutputAction::kWriteInto:
      what = "write to it (" + plan.reason + "), without emptying it";
      break;
    case OutputAction::kStandardOutput:
      what = config.output_format == OutputFormat::kLabels ? "write the PDF to standard output"
                                                           : "write the list to standard output";
      break;
    case OutputAction::kRefuse:
      if (config.output_path.empty()) {
        what = "not write to standard output: " + plan.reason;
        break;
      }
      what = "not create it: " + plan.reason;
      if (!plan.input.empty()) what += " (" + Dos(plan.input) + ")";
      break;
  }
  report.Field(2, "a run would", what);
  ReportListForm(found, report);
}

// "Letter", "A4", or nothing for another size.
std::string_view PaperName(const LabelSheet& sheet) {
  const auto near = [](double a, double b) { return a > b - 0.05 && a < b + 0.05; };
  if (near(sheet.page_width, kLetterWidth) && near(sheet.page_height, kLetterHeight)) {
    return "Letter";
  }
  if (near(sheet.page_width, kA4Width) && near(sheet.page_height, kA4Height)) return "A4";
  return {};
}

std::string Millimetres(double width, double height) {
  return DecimalText(width) + " x " + DecimalText(height) + " mm";
}

// The seconds since 1970 as a date and time of day in UTC.
std::string UtcText(int64_t seconds) {
  const int64_t day = seconds / 86400;
  const int64_t in_day = seconds % 86400;
  const CalendarDate date = DateOfDaysSince1970(day);
  std::string text;
  const auto two = [&](int64_t n) {
    if (n < 10) text.push_back('0');
    AppendNumber(text, n);
  };
  AppendNumber(text, date.year);
  text.push_back('-');
  two(date.month);
  text.push_back('-');
  two(date.day);
  text.push_back(' ');
  two(in_day / 3600);
  text.push_back(':');
  two(in_day / 60 % 60);
  text.push_back(':');
  two(in_day % 60);
  return text + " UTC";
}

void ReportLabelSheet(const LabelSettings& labels, Report& report) {
  const LabelSheet& sheet = labels.sheet;
  const std::string_view paper = PaperName(sheet);
  const std::string page = (paper.empty() ? "a page of " : std::string(paper) + ", ") +
                           Millimetres(sheet.page_width, sheet.page_height);
  const std::string name =
      FindLabelSheet(sheet.name) != nullptr ? std::string(sheet.name) : "LABEL_CUSTOM";
  if (sheet.envelope) {
    report.Field(2, "sheet",
                 name + ": an envelope of " + Millimetres(sheet.page_width, sheet.page_height) +
                     ", one a page, the long side across");
    report.Field(
        2, "address",
        "in the lower right quarter, " + Millimetres(sheet.label_width, sheet.label_height));
  } else {
    report.Field(2, "sheet",
                 name + ": " + page + ", " + Number(sheet.columns) + " x " + Number(sheet.rows) +
                     " labels of " + Millimetres(sheet.label_width, sheet.label_height));
    report.Field(2, "placed",
                 "the first " + DecimalText(sheet.left) + " mm from the left and " +
                     DecimalText(sheet.top) + " mm from the top, the next " +
                     DecimalText(sheet.pitch_x) + " mm across and " + DecimalText(sheet.pitch_y) +
                     " mm down");
  }
  if (labels.offset_x != 0 || labels.offset_y != 0) {
    report.Field(2, "offset",
                 "everything moved " + DecimalText(labels.offset_x) + " mm right and " +
                     DecimalText(labels.offset_y) + " mm down (LABEL_OFFSET)");
  }
  if (labels.skip > 0) {
    if (EffectiveLabelSkip(labels) == labels.skip) {
      report.Field(2, "skip",
                   Number(labels.skip) + " labels of the first sheet used already: the first " +
                       "user goes to label " + Number(labels.skip + 1));
    } else {
      const int per_sheet = sheet.LabelsPerSheet();
      report.Field(2, "skip",
                   "LABEL_SKIP " + Number(labels.skip) + " is not used: the sheet holds " +
                       (per_sheet == 1 ? "1 label" : Number(per_sheet) + " labels"));
    }
  }
  if (labels.outlines) report.Field(2, "outlines", "drawn around each label (LABEL_OUTLINES)");
  report.Field(2, "sizes",
               DecimalText(labels.font_max) + " to " + DecimalText(labels.font_min) +
                   " points, in steps of half a point; padding " + DecimalText(labels.padding) +
                   " mm");
}

// The settings that a PDF of labels leaves aside, with the lines that set them.
void ReportNotApplied(const Findings& found, Report& report) {
  std::vector<std::string> given;
  for (const std::string_view keyword :
       {"OUTPUT_HEADER_PATH", "OUTPUT_FOOTER_PATH", "SINGLE_LINE", "OUTPUT_ENCODING"}) {
    const auto line = found.trace.setting_lines.find(keyword);
    if (line != found.trace.setting_lines.end()) {
      given.push_back(std::string(keyword) + " (line " + Number(line->second) + ")");
    }
  }
  std::string text;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i > 0) text += i + 1 == given.size() ? " and " : ", ";
    text += given[i];
  }
  report.Field(2, "not applied",
               given.empty() ? "the header, the footer, SINGLE_LINE and OUTPUT_ENCODING do not "
                               "apply to a PDF of labels"
                             : text + (given.size() == 1 ? " does" : " do") +
                                   " not apply to a PDF of labels");
}

void ReportLabels(const Findings& found, Report& report) {
  const LabelSettings& labels = found.settings.config.labels;
  report.Heading("Address labels");
  ReportLabelSheet(labels, report);
  ReportNotApplied(found, report);
  std::string created = UtcText(found.created.seconds);
  if (found.created.from_environment) {
    created += " (SOURCE_DATE_EPOCH)";
  } else if (!found.created.ignored.empty()) {
    created += " (today: SOURCE_DATE_EPOCH " + Quoted(Sys(found.created.ignored)) +
               " is no number of seconds)";
  } else {
    created += " (today)";
  }
  report.Field(2, "created", created);
  if (!found.drawn) {
    report.Line(2, "not drawn: a run stops before it draws the labels");
    return;
  }
  if (found.drawing == LabelList::Drawn::kOutOfMemory) {
    report.Field(2, "cannot draw", "not enough memory is free");
    return;
  }
  const LabelList& list = *found.labels;
  const LabelDocumentReport& drawn = list.report();
  if (!drawn.font.file.empty()) {
    report.Field(2, "font", Sys(drawn.font.file) + " (" + Sys(drawn.font.family) + ")");
    if (!drawn.font.is_family_asked) {
      report.Field(2, "warning",
                   "no font of the family " + Quoted(Dos(labels.font)) +
                       " is installed: fontconfig chose " + Sys(drawn.font.family) + " instead");
    }
  }
  if (found.drawing == LabelList::Drawn::kFailed) {
    report.Field(2, "cannot draw", found.draw_error);
    return;
  }
  const LabelPlan& plan = drawn.plan;
  const std::string pages = Number(plan.pages) + (plan.pages == 1 ? " page" : " pages");
  if (plan.no_labels) {
    report.Field(2, "labels", "none: " + pages + " with " + Quoted(kNoLabelsLine));
  } else {
    const std::size_t count = plan.placed.size();
    report.Field(
        2, "labels",
        Number(static_cast<int64_t>(count)) + (count == 1 ? " label on " : " labels on ") + pages);
  }
  if (labels.households) {
    const int64_t users = static_cast<int64_t>(list.users());
    report.Field(2, "households",
                 Number(list.saved()) + (list.saved() == 1 ? " label" : " labels") +
                     " saved: " + Number(users) + (users == 1 ? " user" : " users") +
                     " with a label on " + Number(users - list.saved()));
  }
  if (plan.shrunk == 0) {
    report.Field(2, "shrunk", "none");
  } else {
    report.Field(2, "shrunk",
                 Number(plan.shrunk) + (plan.shrunk == 1 ? " label" : " labels") +
                     ", the smallest to " + DecimalText(plan.smallest_size) + " points");
  }
  if (plan.cut_labels.empty()) {
    report.Field(2, "cut", "none");
  } else {
    // The users by number and their label's first line; a few, then how many more.
    constexpr std::size_t kShown = 12;
    std::string cut = Number(static_cast<int64_t>(plan.cut_labels.size())) +
                      (plan.cut_labels.size() == 1 ? " label" : " labels") + " with lines cut to " +
                      Quoted(kEllipsis) + " or left out:";
    for (std::size_t i = 0; i < plan.cut_labels.size() && i < kShown; ++i) {
      const uint32_t index = plan.cut_labels[i];
      const LabelText& text = list.label(index);
      cut += (i == 0 ? " #" : "; #") + Number(list.first_user(index));
      if (!text.lines.empty()) cut += " " + Sys(text.lines.front());
    }
    if (plan.cut_labels.size() > kShown) {
      cut += "; and " + Number(static_cast<int64_t>(plan.cut_labels.size() - kShown)) + " more";
    }
    report.Field(2, "cut", cut);
  }
  report.Field(2, "PDF", Number(found.pdf_bytes) + " bytes");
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
    const std::size_t warnings = found.warnings.size();
    std::string passed = "check passed";
    if (warnings != 0) {
      passed += " with " + Number(static_cast<int64_t>(warnings)) +
                (warnings == 1 ? " warning" : " warnings");
    }
    return passed + ": a run would list " + Number(users) + (users == 1 ? " user" : " users") +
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
  // Without the whole of SELVAN.FON the count would be wrong: it is made, but not shown.
  const bool labels = config.output_format == OutputFormat::kLabels;
  if (labels) {
    found.labels = std::make_unique<LabelList>(found.settings);
    found.created = LabelCreationTime(SourceDateEpochText(), found.settings.today);
  }
  ListOutput list(config, files);
  UserCount count(list, config, found.labels.get());
  SilentConsole silent;
  Status steps =
      RunPipeline(found.settings, found.trace.exchanges.read ? &found.exchanges : nullptr, files,
                  silent, count, &found.census);
  found.selected = count.selected;

  ReportSettings(found, report);
  ReportCriteria(found, report);
  ReportOutputFields(found, report);
  if (found.trace.exchanges.attempted) ReportExchanges(found, queries, report);
  ReportHostData(found, queries, report);

  // Where the steps stopped before the list, it is planned now.
  found.output = list.Plan();
  ReportHeaderAndFooter(found, files, queries, report);
  ReportOutput(found, report);
  if (labels && steps.ok()) {
    // The PDF a run would write, into a sink that only counts its bytes: the font, the pages
    // and the fitting are those of the run.
    LabelDocumentOptions options;
    options.threads = ShapingThreads();
    options.creation_time = found.created.seconds;
    found.drawing = found.labels->Draw(
        options,
        [&](std::string_view bytes) {
          found.pdf_bytes += static_cast<int64_t>(bytes.size());
          return true;
        },
        found.draw_error);
    found.drawn = true;
    if (found.drawing == LabelList::Drawn::kOutOfMemory) {
      steps = Status(OutOfMemory());
    } else if (found.drawing == LabelList::Drawn::kFailed) {
      steps = Status(
          Failure{FailureKind::kWrite, list.name(), found.output.path_tried, found.draw_error});
    }
  }
  if (labels) ReportLabels(found, report);
  // The first failure met, in the order of the steps: a strict run's warning once the lines
  // are read; a list that cannot be made after the user file was opened and measured, before
  // the pass that would write it.
  if (found.strict && !found.warnings.empty()) {
    found.stop = Status(NotReadAsWritten(found.warnings.front(), FileNameOf(found.trace.path),
                                         queries.ResolvePath(found.trace.path)));
  } else {
    found.stop = !found.configuration.ok() ? found.configuration
                 : !count.refusal.ok()     ? count.refusal
                                           : steps;
  }
}

// The lines a run does not read as written, each with all that is wrong with it.
void ReportWarnings(const Findings& found, Report& report) {
  if (found.warnings.empty()) return;
  report.Heading("Warnings");
  for (const ConfigurationWarning& warning : found.warnings) {
    report.Line(2, "line " + Number(warning.line) + ": " + Dos(warning.text));
  }
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
             FileQueries& queries, std::string& report_text, bool strict) {
  Findings found;
  found.names = args;
  found.strict = strict;
  // The configuration, read by the run's reader, which records what it does with each line.
  SilentConsole silent;
  found.configuration =
      ReadConfiguration(args, today, files, silent, found.settings, found.exchanges, &found.trace);
  found.stop = found.configuration;
  if (found.trace.read) found.warnings = RunWarnings(found.settings, found.trace, files);

  Report report;
  ReportConfigurationFile(found, queries, report);
  if (found.trace.opened) ReportLines(found, report);
  // The settings are complete once every line was read, even when a run would stop right
  // after (no output field, SELVAN.FON).
  if (found.trace.read) ReportSteps(found, files, queries, report);
  ReportDrives(queries, report);
  ReportWarnings(found, report);

  report.Heading(Verdict(found));
  // Under the verdict of a run that would stop, the line a run shows under each message.
  for (const Failure& failure : found.stop.failures()) {
    report.Line(2, (failure.path.empty() ? "" : Sys(failure.path) + ": ") + Dos(failure.reason));
  }
  report_text = std::move(report.text());
  return found.stop.ok() ? 0 : 1;
}

}  // namespace selvan
