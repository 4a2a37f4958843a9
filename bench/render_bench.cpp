// Micro benchmarks of the field texts over sample users from the generator: every field of a
// user rendered as a text of its own, one user measured, and whole entries written by the report
// writer in each layout (into an output that throws the bytes away), all 66 fields listed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "report/field_render.h"
#include "report/report_writer.h"
#include "sample_bbs.h"

namespace {

using selvan::host_bytes::kUserRecordLength;

std::vector<std::array<uint8_t, kUserRecordLength>> SampleUsers() {
  selvan::sample::SampleOptions options;
  options.today = {2026, 3, 14};
  options.invalid_percent = 0;
  std::vector<std::array<uint8_t, kUserRecordLength>> users;
  for (int position = 1; position <= 1000; ++position) {
    users.push_back(selvan::sample::MakeUserRecord(position, options));
  }
  return users;
}

selvan::Today BenchToday() {
  return selvan::MakeToday({2026, 3, 14});
}

void BM_RenderAllFields(benchmark::State& state) {
  const auto users = SampleUsers();
  const selvan::Today today = BenchToday();
  selvan::RenderOptions options;
  options.today = &today;
  selvan::FieldWidths widths{};
  std::string text;
  std::size_t i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const selvan::UserRecord record(users[i++ % users.size()].data());
    for (int slot = 1; slot <= 66; ++slot) {
      benchmark::DoNotOptimize(selvan::RenderField(slot, record, widths, options, text));
      bytes += text.size();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RenderAllFields);

void BM_MeasureFieldWidths(benchmark::State& state) {
  const auto users = SampleUsers();
  const selvan::Today today = BenchToday();
  selvan::RenderOptions options;
  options.today = &today;
  selvan::FieldWidths widths{};
  std::size_t i = 0;
  for (auto _ : state) {
    selvan::MeasureFieldWidths(selvan::UserRecord(users[i++ % users.size()].data()), widths,
                               options);
    benchmark::DoNotOptimize(widths);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MeasureFieldWidths);

// An output that counts what it is given and keeps nothing, and a console that shows nothing.
class NullOutput : public selvan::TextOutput {
 public:
  explicit NullOutput(std::size_t& bytes) : bytes_(bytes) {}
  bool Write(std::string_view text) override {
    benchmark::DoNotOptimize(text.data());
    bytes_ += text.size();
    return true;
  }
  bool WriteLine(std::string_view text) override { return Write(text) && Write("\r\n"); }
  bool Flush() override { return true; }
  bool Close() override { return true; }

 private:
  std::size_t& bytes_;
};

class NullFiles : public selvan::FileSystem {
 public:
  selvan::Opened<selvan::TextInput> OpenTextInput(std::string_view) override { return {}; }
  int DosMajorVersion() override { return 7; }
  selvan::Opened<selvan::RecordInput> OpenRecordFile(std::string_view, std::size_t,
                                                     uint8_t) override {
    return {};
  }
  void ProtectInput(std::string_view) override {}
  selvan::OutputPlan PlanTextOutput(std::string_view) override {
    selvan::OutputPlan plan;
    plan.action = selvan::OutputAction::kCreate;
    return plan;
  }
  selvan::Opened<selvan::TextOutput> CreateTextOutput(const selvan::OutputPlan&) override {
    return {std::make_unique<NullOutput>(bytes), {}};
  }

  std::size_t bytes = 0;
};

// Range 0: blocks; 1: single lines with the measured widths; 2: CSV rows in UTF-8.
void BM_WriteUsers(benchmark::State& state) {
  const auto users = SampleUsers();
  selvan::Settings settings;
  settings.today = BenchToday();
  for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) settings.output_order[slot] = slot;
  settings.output_count = selvan::kOutputSlots;
  const int layout = static_cast<int>(state.range(0));
  settings.config.single_line = layout == 1 ? 2 : 0;
  if (layout == 2) {
    settings.config.output_format = selvan::OutputFormat::kCsv;
    settings.config.output_encoding = selvan::OutputEncoding::kUtf8;
  }
  const selvan::RenderOptions options{&settings.today, false};
  selvan::FieldWidths widths{};
  for (const auto& user : users) {
    selvan::MeasureFieldWidths(selvan::UserRecord(user.data()), widths, options);
  }
  NullFiles files;
  selvan::SilentConsole console;
  selvan::ReportWriter writer(settings, files, console);
  if (!writer.CreateReport()) state.SkipWithError("CreateReport failed");
  std::size_t i = 0;
  for (auto _ : state) {
    if (!writer.WriteUser(selvan::UserRecord(users[i++ % users.size()].data()), widths)) {
      state.SkipWithError("WriteUser failed");
    }
  }
  if (!writer.FinishReport(true)) state.SkipWithError("FinishReport failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(files.bytes));
}
BENCHMARK(BM_WriteUsers)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
