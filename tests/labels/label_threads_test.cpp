// The label PDF with its shaping spread over threads (also run under ThreadSanitizer): the
// bytes never depend on how many threads there are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/label_document.h"
#include "sample_labels.h"

namespace selvan {
namespace {

constexpr int64_t kChristmasEve = 1798070400;  // 2026-12-24 00:00:00 UTC

std::string Pdf(const std::vector<LabelText>& labels, int threads, int64_t date = kChristmasEve) {
  LabelDocumentOptions options;
  options.threads = threads;
  options.creation_time = date;
  LabelDocumentReport report;
  std::string bytes;
  std::string error;
  EXPECT_TRUE(WriteLabelDocument(
      labels, LabelSettings{}, options,
      [&](std::string_view data) {
        bytes.append(data);
        return true;
      },
      report, error))
      << error;
  EXPECT_EQ(report.plan.placed.size(), labels.size());
  return bytes;
}

TEST(LabelThreadsTest, TheSameInputGivesTheSameBytesWithAnyNumberOfThreads) {
  // Enough distinct lines that eight threads each get a share.
  const std::vector<LabelText> labels = SampleLabels(1500);
  const std::string one = Pdf(labels, 1);
  EXPECT_EQ(Pdf(labels, 1), one);
  EXPECT_EQ(Pdf(labels, 3), one);
  EXPECT_EQ(Pdf(labels, 8), one);
  // The creation date is the one thing the caller changes.
  const std::string later = Pdf(labels, 8, kChristmasEve + 86400);
  EXPECT_NE(later, one);
  EXPECT_EQ(later.size(), one.size());
}

}  // namespace
}  // namespace selvan
