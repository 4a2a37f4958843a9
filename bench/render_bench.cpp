// Micro benchmarks of the field texts: every field of a user rendered, and one user measured,
// over sample users from the generator.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "report/field_render.h"
#include "sample_bbs.h"

namespace {

std::vector<std::array<uint8_t, selvan::host_bytes::kUserRecordLength>> SampleUsers() {
  selvan::sample::SampleOptions options;
  options.today = {2026, 3, 14};
  options.invalid_percent = 0;
  std::vector<std::array<uint8_t, selvan::host_bytes::kUserRecordLength>> users;
  for (int position = 1; position <= 1000; ++position) {
    users.push_back(selvan::sample::MakeUserRecord(position, options));
  }
  return users;
}

selvan::Today BenchToday() {
  selvan::Today today;
  today.text = "03/14/26";
  today.year = 2026;
  today.month = 3;
  today.day = 14;
  today.day_number = selvan::DayNumber(2026, 3, 14);
  return today;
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

}  // namespace

BENCHMARK_MAIN();
