// Micro benchmarks of the field texts over sample users from the generator: every field of a
// user rendered as a text of its own, one user measured, and whole entries written by the report
// writer in each layout (into an output that throws the bytes away), all 68 fields listed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "report/field_render.h"
#include "report/report_writer.h"
#include "sample_bbs.h"

namespace {

using selvan::host_bytes::kUserRecordLength;

// Builds the input the benchmarks share: 1000 records for positions 1 to 1000, made before any
// timed loop starts. The generator gets a fixed date and a zero invalid percentage.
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

// The same date SampleUsers gives the generator, so a field that depends on today does not shift
// with the clock. Change both together.
selvan::Today BenchToday() {
  return selvan::MakeToday({2026, 3, 14});
}

// One iteration is one user with slots 1 to kOutputSlots, so items per second counts users, not
// fields. The widths stay zero because nothing is measured here.
void BM_RenderAllFields(benchmark::State& state) {
  const auto users = SampleUsers();
  const selvan::Today today = BenchToday();
  selvan::RenderOptions options;
  // Only the address is stored, so today has to outlive options.
  options.today = &today;
  selvan::FieldWidths widths{};
  std::string text;
  std::size_t i = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The index wraps: iteration 1000 takes record 0 again.
    const selvan::UserRecord record(users[i++ % users.size()].data());
    for (int slot = 1; slot <= selvan::kOutputSlots; ++slot) {
      benchmark::DoNotOptimize(selvan::RenderField(slot, record, widths, options, text));
      bytes += text.size();
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_RenderAllFields);

// The widths are not reset between iterations, so each call after the first starts from what the
// earlier users left there.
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

// An output that counts what it is given and keeps nothing.
class NullOutput : public selvan::TextOutput {
 public:
  // Holds a reference to the caller's counter, which must outlive this object.
  explicit NullOutput(std::size_t& bytes) : bytes_(bytes) {}
  bool Write(std::string_view text) override {
    benchmark::DoNotOptimize(text.data());
    bytes_ += text.size();
    return true;
  }
  // Goes through Write twice, so the line end is counted too: 10 characters add 12 bytes.
  bool WriteLine(std::string_view text) override { return Write(text) && Write("\r\n"); }
  bool Flush() override { return true; }
  bool Close() override { return true; }
  bool PutInPlace() override { return true; }
  void Abandon() override {}

 private:
  std::size_t& bytes_;
};

// Range 0: blocks; 1: single lines with the measured widths; 2: CSV rows in UTF-8.
void BM_WriteUsers(benchmark::State& state) {
  const auto users = SampleUsers();
  selvan::Settings settings;
  settings.today = BenchToday();
  // Slots count from 1, so entry 0 is left untouched.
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
  // Every user is measured before the timed loop, in all three layouts, so the time covers the
  // writing alone.
  for (const auto& user : users) {
    selvan::MeasureFieldWidths(selvan::UserRecord(user.data()), widths, options);
  }
  std::size_t bytes = 0;
  NullOutput sink(bytes);
  selvan::ReportWriter writer(settings, sink);
  if (!writer.Begin()) state.SkipWithError("Begin failed");
  std::size_t i = 0;
  for (auto _ : state) {
    if (!writer.WriteUser(selvan::UserRecord(users[i++ % users.size()].data()), widths)) {
      state.SkipWithError("WriteUser failed");
    }
  }
  // Runs after the timed loop but before bytes is reported, so whatever it writes is counted while
  // its time is not.
  if (!writer.End(true)) state.SkipWithError("End failed");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
// Registers three runs, named by layout, such as BM_WriteUsers/layout:2 for CSV.
BENCHMARK(BM_WriteUsers)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
