// The configuration reader over arbitrary bytes, against the model of the line rules in
// configuration_model.h: every setting, criterion, output slot and position must be what the
// model gives. The spinner turns once per line, and the transcript is one of the few the reader
// can write. The same input is read again through the recording form that `selvan --check`
// uses, which must give the very same settings and one effect record per line, numbered from
// 1, of the kind the model gives the line. Behind the separator line kExchangeMark the input
// continues as SELVAN.FON (without it there is no such file), so a phone criterion also loads
// arbitrary exchanges, and the tree must come out ordered and balanced.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "config/configuration.h"
#include "configuration_model.h"
#include "fuzz_check.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

constexpr std::string_view kExchangeMark = "\n%%SELVAN.FON%%\n";
constexpr std::string_view kHead = "Reading SELVAN.CFG ... Done!\n";

using selvan::fuzz::ModelConfig;

// A setting that differs from the model's is a finding; the message names it.
template <typename Value>
void CheckSame(const char* what, const Value& program, const Value& model) {
  if (program == model) return;
  if constexpr (std::is_same_v<Value, std::string>) {
    std::fprintf(stderr, "%s: the reader gives \"%s\", the model \"%s\"\n", what, program.c_str(),
                 model.c_str());
  } else {
    std::fprintf(stderr, "%s: the reader gives %lld, the model %lld\n", what,
                 static_cast<long long>(program), static_cast<long long>(model));
  }
  FUZZ_CHECK(program == model);
}

// The formats in the order of the model's.
int FormatNumber(selvan::OutputFormat format) {
  switch (format) {
    case selvan::OutputFormat::kText:
      return static_cast<int>(selvan::fuzz::ModelFormat::kText);
    case selvan::OutputFormat::kCsv:
      return static_cast<int>(selvan::fuzz::ModelFormat::kCsv);
    case selvan::OutputFormat::kJson:
      return static_cast<int>(selvan::fuzz::ModelFormat::kJson);
    case selvan::OutputFormat::kLabels:
      return static_cast<int>(selvan::fuzz::ModelFormat::kLabels);
  }
  return -1;
}

// Millimetres and points read from decimals: the same to within a billionth.
void CheckNear(const char* what, double program, double model) {
  const double scale = std::max({1.0, std::fabs(program), std::fabs(model)});
  if (std::fabs(program - model) <= 1e-9 * scale) return;
  std::fprintf(stderr, "%s: the reader gives %.17g, the model %.17g\n", what, program, model);
  FUZZ_CHECK(false);
}

// The label settings, unless a number of theirs lay so near a bound that the outcome is the
// program's to choose.
void CheckLabels(const selvan::LabelSettings& labels, const selvan::fuzz::ModelLabels& model) {
  if (model.close) return;
  CheckSame("LABEL_SHEET", std::string(labels.sheet.name), model.sheet);
  if (model.sheet == "CUSTOM") {
    const selvan::LabelSheet& sheet = labels.sheet;
    const double figures[] = {
        sheet.page_width,      sheet.page_height,  sheet.label_width, sheet.label_height,
        double(sheet.columns), double(sheet.rows), sheet.left,        sheet.top,
        sheet.pitch_x,         sheet.pitch_y};
    for (std::size_t i = 0; i < 10; ++i) CheckNear("LABEL_CUSTOM", figures[i], model.custom[i]);
  }
  CheckSame("LABEL_SKIP", labels.skip, model.skip);
  CheckNear("LABEL_OFFSET dx", labels.offset_x, model.offset_x);
  CheckNear("LABEL_OFFSET dy", labels.offset_y, model.offset_y);
  CheckSame("LABEL_FONT", labels.font, model.font);
  CheckNear("LABEL_FONT_SIZE max", labels.font_max, model.font_max);
  CheckNear("LABEL_FONT_SIZE min", labels.font_min, model.font_min);
  CheckNear("LABEL_PADDING", labels.padding, model.padding);
  CheckSame("LABEL_OUTLINES", labels.outlines, model.outlines);
  CheckSame("LABEL_HOUSEHOLDS", labels.households, model.households);
}

void CheckNumeric(const char* what, const selvan::NumericCriterion& program,
                  const selvan::fuzz::ModelNumeric& model) {
  CheckSame(what, program.value, model.value);
  CheckSame(what, static_cast<int32_t>(program.op), model.op);
}

// Every field of the settings against the model, the output slots and their count included.
void CheckSettings(const selvan::Settings& settings, const ModelConfig& model) {
  const selvan::SearchConfig& config = settings.config;
  CheckSame("STATUS_PATH", config.status_path, model.status_path);
  CheckSame("OUTPUT_PATH", config.output_path, model.output_path);
  CheckSame("OUTPUT_HEADER_PATH", config.output_header_path, model.header_path);
  CheckSame("OUTPUT_FOOTER_PATH", config.output_footer_path, model.footer_path);
  CheckSame("SEARCH_AR flags", config.search_ar.flags, model.ar.set);
  CheckSame("SEARCH_AR operator", static_cast<int32_t>(config.search_ar.op), model.ar.op);
  CheckNumeric("SEARCH_SL", config.search_sl, model.sl);
  CheckNumeric("SEARCH_DSL", config.search_dsl, model.dsl);
  CheckNumeric("SEARCH_AGE", config.search_age, model.age);
  CheckSame("SINGLE_LINE", static_cast<int>(config.single_line), model.single_line);
  CheckSame("SEARCH_LOCAL_PHONE", static_cast<int>(config.search_local_phone), model.local_phone);
  CheckSame("SEARCH_REMOTE_PHONE", static_cast<int>(config.search_remote_phone),
            model.remote_phone);
  CheckSame("SEARCH_USER_NUMBER", config.search_user_number, model.user_number);
  CheckNumeric("SEARCH_LAST_CALL_DAYS", config.search_last_call_days, model.last_call_days);
  CheckSame("SHOW_PASSWORDS", config.show_passwords, model.show_passwords);
  CheckSame("OUTPUT_FORMAT", FormatNumber(config.output_format), static_cast<int>(model.format));
  CheckSame("OUTPUT_ENCODING", config.output_encoding.has_value(), model.encoding.has_value());
  CheckSame("OUTPUT_ENCODING in force", selvan::EncodingOf(config) == selvan::OutputEncoding::kUtf8,
            selvan::fuzz::ModelEncodingOf(model) == selvan::fuzz::ModelEncoding::kUtf8);
  CheckSame("OUTPUT_DATES", config.output_dates == selvan::OutputDates::kDos,
            model.dates == selvan::fuzz::ModelDates::kDos);
  CheckSame("CSV_FORMULAS", config.csv_formulas == selvan::CsvFormulas::kAllow,
            model.formulas == selvan::fuzz::ModelFormulas::kAllow);
  CheckNumeric("SEARCH_BIRTHDAY_DAYS", config.search_birthday_days, model.birthday_days);
  // The keys in effect, which depend on SHOW_PASSWORDS wherever it stands.
  const std::vector<selvan::SortKey> keys = selvan::SortKeys(config);
  const std::vector<selvan::fuzz::ModelSortKey> model_keys = selvan::fuzz::ModelSortKeys(model);
  CheckSame("SORT_BY keys", keys.size(), model_keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    CheckSame("SORT_BY slot", static_cast<int>(keys[i].slot), model_keys[i].slot);
    CheckSame("SORT_BY NEXT_BIRTHDAY", keys[i].value == selvan::SortValue::kNextBirthday,
              model_keys[i].next_birthday);
    CheckSame("SORT_BY DESCENDING", keys[i].descending, model_keys[i].descending);
  }
  CheckLabels(config.labels, model.labels);
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    if (settings.output_order[slot] != model.order[slot]) {
      std::fprintf(stderr, "slot %d (%s): ", slot,
                   std::string(selvan::fuzz::kOutputKeywords[slot - 1]).c_str());
    }
    CheckSame("output position", settings.output_order[slot], model.order[slot]);
  }
  CheckSame("output count", settings.output_count, model.count);
}

// The settings of the recording form against those of the plain form: every field the same.
// A difference is named by the settings keyword whose value differs.
void CheckSameSettings(const selvan::Settings& traced, const selvan::Settings& plain) {
  if (traced.config != plain.config) {
    for (std::string_view keyword : selvan::SettingsKeywords()) {
      const std::string a = selvan::SettingValueText(keyword, traced.config);
      const std::string b = selvan::SettingValueText(keyword, plain.config);
      if (a != b) {
        std::fprintf(stderr, "traced %s: %s, plain: %s\n", std::string(keyword).c_str(), a.c_str(),
                     b.c_str());
      }
    }
  }
  FUZZ_CHECK(traced.config == plain.config);
  FUZZ_CHECK(traced.output_order == plain.output_order);
  CheckSame("traced output count", traced.output_count, plain.output_count);
  CheckSame("traced today", traced.today.text, plain.today.text);
}

// One effect record per line read, numbered from 1, of the kind the model gives the line: blank,
// comment, the output field at its position, or a line a keyword looked at.
void CheckTrace(const selvan::ConfigurationTrace& trace, const ModelConfig& model) {
  using Kind = selvan::fuzz::ModelLineEffect::Kind;
  CheckSame("effect records", trace.lines.size(), model.effects.size());
  for (std::size_t i = 0; i < trace.lines.size(); ++i) {
    const selvan::LineEffect& effect = trace.lines[i];
    const selvan::fuzz::ModelLineEffect& expected = model.effects[i];
    CheckSame("effect number", static_cast<std::size_t>(effect.number), i + 1);
    switch (expected.kind) {
      case Kind::kBlank:
        FUZZ_CHECK(effect.kind == selvan::LineKind::kBlank);
        break;
      case Kind::kComment:
        FUZZ_CHECK(effect.kind == selvan::LineKind::kComment);
        break;
      case Kind::kOutputField:
        FUZZ_CHECK(effect.kind == selvan::LineKind::kOutputField);
        CheckSame("effect slot", effect.slot, expected.slot);
        CheckSame("effect position", effect.position, expected.position);
        break;
      case Kind::kOther:
        FUZZ_CHECK(effect.kind == selvan::LineKind::kSetting ||
                   effect.kind == selvan::LineKind::kIgnored);
        break;
    }
  }
}

// Returns the height of the subtree; checks order, balance and stored heights on the way.
int CheckSubtree(const selvan::TreeNode* node, const std::string* low, const std::string* high,
                 std::size_t& nodes) {
  if (!node) return -1;
  ++nodes;
  FUZZ_CHECK(node->key.size() <= 255);
  // Keys compare as unsigned bytes. Equal keys are inserted to the right, but a rotation may
  // move one to the left of its twin, so both bounds include equality.
  auto less = [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
    });
  };
  if (low) FUZZ_CHECK(!less(node->key, *low));
  if (high) FUZZ_CHECK(!less(*high, node->key));
  int left = CheckSubtree(node->left, low, &node->key, nodes);
  int right = CheckSubtree(node->right, &node->key, high, nodes);
  FUZZ_CHECK(left - right <= 1 && right - left <= 1);
  int height = 1 + std::max(left, right);
  FUZZ_CHECK(node->height == height);
  return height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t mark = input.find(kExchangeMark);
  const std::string_view configuration = input.substr(0, mark);
  const bool exchange_file = mark != std::string_view::npos;
  const std::string_view exchanges_text =
      exchange_file ? input.substr(mark + kExchangeMark.size()) : std::string_view();

  selvan::MemoryFileSystem files;
  files.AddFile("SELVAN.CFG", std::string(configuration));
  if (exchange_file) files.AddFile("SELVAN.FON", std::string(exchanges_text));
  selvan::RecordingConsole console;
  selvan::Settings settings;
  selvan::StringTree exchanges;
  const selvan::CalendarDate today{2026, 11, 1};
  // Its failures as a run shows them, behind the progress line.
  const bool ok = console.ShowFailures(
      selvan::ReadConfiguration({}, today, files, console, settings, exchanges));

  // The transcript: the progress line, then at most the reader's one verdict.
  const std::string& transcript = console.transcript;
  FUZZ_CHECK(transcript.starts_with(kHead));
  const std::string rest = transcript.substr(kHead.size());

  // Every setting, criterion, slot and position as the model of the line rules gives them.
  const ModelConfig model = selvan::fuzz::ModelConfiguration(configuration);
  CheckSettings(settings, model);

  // One spinner step per line read, counted from 1; the exchange file's steps follow.
  const std::size_t lines = model.lines;
  FUZZ_CHECK(console.spinner.size() >= lines);
  for (std::size_t i = 0; i < lines; ++i) FUZZ_CHECK(console.spinner[i] == i + 1);

  // Output positions: every slot within 0..output_count, the nonzero ones all different, the
  // last keyword line's slot holding the highest, no more positions than lines.
  const selvan::OutputOrder& order = settings.output_order;
  FUZZ_CHECK(static_cast<std::size_t>(settings.output_count) <= lines);
  std::set<int32_t> positions;
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
    if (order[slot] != 0) FUZZ_CHECK(positions.insert(order[slot]).second);
  }
  const bool any_output = !positions.empty();
  FUZZ_CHECK(any_output == (settings.output_count > 0));
  if (any_output) FUZZ_CHECK(*positions.rbegin() == settings.output_count);

  FUZZ_CHECK(settings.today.text == "11/01/26" && settings.today.year == 2026);

  const bool phone = model.local_phone > 0 || model.remote_phone > 0;
  if (!any_output) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(rest ==
               "\a\a\aNo Output Options listed in SELVAN.CFG!\n"
               "  SELVAN.CFG: no line of it names an output field\n");
    FUZZ_CHECK(console.spinner.size() == lines);
  } else if (!phone) {
    FUZZ_CHECK(ok);
    FUZZ_CHECK(rest.empty());
    FUZZ_CHECK(!exchanges.loaded());
    FUZZ_CHECK(console.spinner.size() == lines);
  } else if (!exchange_file) {
    FUZZ_CHECK(!ok);
    FUZZ_CHECK(rest ==
               "\a\a\aUnable to access SELVAN.FON!\n  SELVAN.FON: No such file or directory\n");
  } else {
    // Area code, a skipped line, then one exchange per line.
    FUZZ_CHECK(ok);
    FUZZ_CHECK(rest == "Reading SELVAN.FON ... Done!\n");
    FUZZ_CHECK(exchanges.loaded());
    const std::vector<std::string> exchange_lines =
        selvan::fuzz::ModelLines(selvan::fuzz::WithoutByteOrderMark(exchanges_text));
    const std::size_t entries = exchange_lines.size() > 2 ? exchange_lines.size() - 2 : 0;
    FUZZ_CHECK(console.spinner.size() == lines + entries);
    for (std::size_t i = 0; i < entries; ++i) {
      FUZZ_CHECK(console.spinner[lines + i] == i + 1);
    }
    std::size_t nodes = 0;
    CheckSubtree(exchanges.root(), nullptr, nullptr, nodes);
    FUZZ_CHECK(nodes == entries);
    const std::string area = exchange_lines.empty() ? std::string() : exchange_lines[0];
    for (std::size_t i = 0; i < entries; ++i) {
      std::string entry = area + "-" + exchange_lines[i + 2];
      if (entry.size() > 255) entry.resize(255);
      FUZZ_CHECK(exchanges.FindKey(entry));
    }
  }

  // The recording form that `selvan --check` reads with: the same transcript and the very same
  // settings, and one effect record for every line.
  selvan::MemoryFileSystem traced_files;
  traced_files.AddFile("SELVAN.CFG", std::string(configuration));
  if (exchange_file) traced_files.AddFile("SELVAN.FON", std::string(exchanges_text));
  selvan::RecordingConsole traced_console;
  selvan::Settings traced;
  selvan::StringTree traced_exchanges;
  selvan::ConfigurationTrace trace;
  const bool traced_ok = traced_console.ShowFailures(selvan::ReadConfiguration(
      {}, today, traced_files, traced_console, traced, traced_exchanges, &trace));
  FUZZ_CHECK(traced_ok == ok && traced_exchanges.loaded() == exchanges.loaded());
  FUZZ_CHECK(traced_console.transcript == console.transcript);
  FUZZ_CHECK(traced_console.spinner == console.spinner);
  CheckSameSettings(traced, settings);
  FUZZ_CHECK(trace.opened && trace.read);
  CheckTrace(trace, model);
  return 0;
}
