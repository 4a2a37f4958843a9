/*
 * Builds label texts for tests by generating a sample user record per position under fixed options
 * and turning three of its output slots into one label.
 */
#include "sample_labels.h"

#include "host/user_record.h"
#include "report/label_lines.h"
#include "sample_bbs.h"

namespace selvan {

std::vector<LabelText> SampleLabels(int count, int first) {
  sample::SampleOptions options;
  options.records = sample::kMaxRecords;
  options.seed = 7;
  options.today = {2026, 12, 24};
  options.invalid_percent = 0;
  const uint8_t slots[] = {kUserRealNameSlot, 3, 5};
  std::vector<LabelText> labels;
  // SampleLabels(3, 5) takes positions 5, 6 and 7; a count of zero or less gives an empty list.
  for (int position = first; position < first + count; ++position) {
    const auto record = sample::MakeUserRecord(position, options);
    labels.push_back(LabelOfUser(UserRecord(record.data()), slots, RenderOptions{}).label);
  }
  return labels;
}

}  // namespace selvan
