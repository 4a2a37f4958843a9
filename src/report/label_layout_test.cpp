#include "report/label_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

// Every character (a UTF-8 sequence) is half the size wide, "…" a whole size; lines are 1.2
// sizes apart with the baseline 0.9 sizes down.
class FakeMeasurer final : public TextMeasurer {
 public:
  double Width(std::string_view text, double size) override {
    ++calls;
    double width = 0;
    for (std::size_t at = 0; at < text.size(); at = NextCharacter(text, at)) {
      width += text.substr(at, kEllipsis.size()) == kEllipsis ? size : size / 2;
    }
    return width;
  }
  double LineHeight(double size) override { return 1.2 * size; }
  double Ascent(double size) override { return 0.9 * size; }
  int calls = 0;
};

constexpr double kMm = kPointsPerMm;

void ExpectRect(const PageRect& rect, double x, double y, double width, double height) {
  EXPECT_NEAR(rect.x, x, 1e-9);
  EXPECT_NEAR(rect.y, y, 1e-9);
  EXPECT_NEAR(rect.width, width, 1e-9);
  EXPECT_NEAR(rect.height, height, 1e-9);
}

TEST(LabelLayoutTest, SlotsGoLeftToRightThenRowByRow) {
  LabelSettings settings;  // AVERY_5160: 3 across, 69.85 mm apart; rows 25.4 mm apart
  ExpectRect(LabelRect(settings, 0), 4.78 * kMm, 12.7 * kMm, 66.68 * kMm, 25.4 * kMm);
  ExpectRect(LabelRect(settings, 2), (4.78 + 2 * 69.85) * kMm, 12.7 * kMm, 66.68 * kMm, 25.4 * kMm);
  ExpectRect(LabelRect(settings, 4), (4.78 + 69.85) * kMm, (12.7 + 25.4) * kMm, 66.68 * kMm,
             25.4 * kMm);
  ExpectRect(LabelRect(settings, 29), (4.78 + 2 * 69.85) * kMm, (12.7 + 9 * 25.4) * kMm,
             66.68 * kMm, 25.4 * kMm);
  EXPECT_NEAR(PageWidth(settings.sheet), 612, 1e-9);
  EXPECT_NEAR(PageHeight(settings.sheet), 792, 1e-9);
  EXPECT_NEAR(PageWidth(*FindLabelSheet("AVERY_L7160")), 595.2756, 1e-4);
  EXPECT_NEAR(PageHeight(*FindLabelSheet("AVERY_L7160")), 841.8898, 1e-4);
}

TEST(LabelLayoutTest, TextKeepsInsideThePaddingAndAwayFromThePaperEdge) {
  LabelSettings settings;
  // Inside the padding only: the label lies well inside the paper.
  ExpectRect(TextRect(settings, 4), (4.78 + 69.85 + 1.6) * kMm, (12.7 + 25.4 + 1.6) * kMm,
             (66.68 - 3.2) * kMm, (25.4 - 3.2) * kMm);
  // AVERY_5160's first label starts 4.78 mm from the left edge: its padding takes it further.
  ExpectRect(TextRect(settings, 0), 6.38 * kMm, 14.3 * kMm, 63.48 * kMm, 22.2 * kMm);

  // ZWECKFORM_3422's labels touch the paper: text stays 4.2 mm from it.
  ASSERT_EQ(ReadLabelSheet("ZWECKFORM_3422", settings), LabelValue::kTaken);
  ExpectRect(TextRect(settings, 0), 4.2 * kMm, 10.03 * kMm, (70 - 1.6 - 4.2) * kMm,
             (35 - 3.2) * kMm);
  ExpectRect(TextRect(settings, 2), 141.6 * kMm, 10.03 * kMm, (210 - 4.2 - 141.6) * kMm,
             (35 - 3.2) * kMm);
  settings.padding = 0;
  // The last label: the right edge limits it, its bottom (288.43 mm) lies above the limit.
  ExpectRect(TextRect(settings, 23), 140 * kMm, (8.43 + 7 * 35) * kMm, (210 - 4.2 - 140) * kMm,
             35 * kMm);

  // The offset moves everything, the edge limit with it (the printer moves the paper).
  settings.offset_x = -2.5;
  settings.offset_y = 10;
  ExpectRect(TextRect(settings, 0), (4.2 - 2.5) * kMm, (8.43 + 10) * kMm, (70 - 4.2) * kMm,
             35 * kMm);
  ExpectRect(LabelRect(settings, 0), -2.5 * kMm, 18.43 * kMm, 70 * kMm, 35 * kMm);

  // A padding that leaves nothing leaves a rectangle of no size.
  settings.sheet = LabelGrid("CUSTOM", 100, 100, 1, 1, 3, 3, 50, 50, 3, 3);
  settings.padding = 2;
  EXPECT_EQ(TextRect(settings, 0).width, 0);
  EXPECT_EQ(TextRect(settings, 0).height, 0);
}

TEST(LabelLayoutTest, AnEnvelopesBlockIsItsLowerRightQuarter) {
  LabelSettings settings;
  ASSERT_EQ(ReadLabelSheet("ENVELOPE_DL", settings), LabelValue::kTaken);
  ExpectRect(LabelRect(settings, 0), 110 * kMm, 55 * kMm, 110 * kMm, 55 * kMm);
  // The paper's edge is nearer than the padding on the right and at the bottom.
  ExpectRect(TextRect(settings, 0), 111.6 * kMm, 56.6 * kMm, (220 - 4.2 - 111.6) * kMm,
             (110 - 4.2 - 56.6) * kMm);
}

const PageRect kRect{10, 20, 50, 30};  // 100 characters at size 1, 25 lines at size 1

struct FitCase {
  const char* name;
  std::vector<std::string> lines;
  PageRect rect;
  double expected_size;
  std::vector<std::string> printed;  // the lines printed, cut ones as cut
  uint32_t left_out;
};

// Sizes from 10 down to 7 in half points: the largest at which every line fits.
TEST(LabelLayoutTest, FitsAtTheLargestSizeAtWhichEveryLineFits) {
  const std::string w20(20, 'W');
  const std::string w40(40, 'W');
  const std::vector<FitCase> cases = {
      {"all fit at the largest size",
       {"Anne", "1 Main St"},
       {0, 0, 50, 30},
       10,
       {"Anne", "1 Main St"},
       0},
      // 10 characters are 5 sizes wide: 45 points fit at 9, 46.5 points at 9.5 do not.
      {"width decides", {"ABCDEFGHIJ"}, {0, 0, 45, 30}, 9, {"ABCDEFGHIJ"}, 0},
      // Exactly as wide as the label still fits.
      {"exact width fits", {"ABCDEFGHIJ"}, {0, 0, 47.5, 30}, 9.5, {"ABCDEFGHIJ"}, 0},
      // Three lines of 1.2 sizes: 30 points hold them at 8 (28.8), not at 8.5 (30.6).
      {"height decides", {"A", "B", "C"}, {0, 0, 50, 30}, 8, {"A", "B", "C"}, 0},
      // 20 W's are 70 points at 7: cut to what fits with "…" (7 points) in 50 points:
      // 12 W's (42) + 7 = 49.
      {"too wide at the least size",
       {"Anne", w20},
       {0, 0, 50, 30},
       7,
       {"Anne", std::string(12, 'W') + "\xE2\x80\xA6"},
       0},
      // 30 points hold three lines of 8.4 at 7 (25.2), not four (33.6).
      {"too many lines", {"1", "2", "3", "4", "5"}, {0, 0, 50, 30}, 7, {"1", "2", "3"}, 2},
      {"both",
       {w40, "2", "3", "4"},
       {0, 0, 50, 30},
       7,
       {std::string(12, 'W') + "\xE2\x80\xA6", "2", "3"},
       1},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMeasurer measurer;
    const FittedLabel fit = FitLabel(c.lines, c.rect, 10, 7, measurer);
    EXPECT_DOUBLE_EQ(fit.size, c.expected_size);
    ASSERT_EQ(fit.lines.size(), c.printed.size());
    EXPECT_EQ(fit.left_out, c.left_out);
    bool any_cut = c.left_out > 0;
    for (std::size_t i = 0; i < fit.lines.size(); ++i) {
      const PlacedLine& line = fit.lines[i];
      EXPECT_EQ(line.line, i);
      EXPECT_EQ(line.cut ? line.cut_text : c.lines[i], c.printed[i]);
      any_cut = any_cut || line.cut;
      EXPECT_LE(measurer.Width(c.printed[i], fit.size), c.rect.width + 1e-9);
    }
    EXPECT_EQ(fit.cut, any_cut);
  }
}

TEST(LabelLayoutTest, LinesAreLeftAlignedAndTheBlockCentredVertically) {
  FakeMeasurer measurer;
  const std::vector<std::string> lines = {"Anne", "1 Main St", "Town"};
  const FittedLabel fit = FitLabel(lines, kRect, 5, 4, measurer);
  ASSERT_EQ(fit.size, 5);
  ASSERT_EQ(fit.lines.size(), 3u);
  // The block is 18 points high in 30: it starts 6 points down; baselines 4.5 below each top.
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(fit.lines[i].x, 10);
    EXPECT_DOUBLE_EQ(fit.lines[i].baseline, 20 + 6 + 6 * i + 4.5);
  }
}

TEST(LabelLayoutTest, SizesStopAtTheLeastEvenBetweenSteps) {
  FakeMeasurer measurer;
  // 10, 9.5, ... 7.5, then 7.25 itself.
  const FittedLabel fit = FitLabel({{std::string(20, 'A')}}, {0, 0, 72.5, 30}, 10, 7.25, measurer);
  EXPECT_DOUBLE_EQ(fit.size, 7.25);
  EXPECT_FALSE(fit.cut);
}

TEST(LabelLayoutTest, CutsKeepWholeCharactersAndDropBlanksBeforeTheEllipsis) {
  FakeMeasurer measurer;
  // "Zoë Émile Côté" at size 2: each character 1 point, "…" 2 points.
  const std::string name = "Zo\xC3\xAB \xC3\x89mile C\xC3\xB4t\xC3\xA9";
  EXPECT_EQ(CutToWidth(name, 5, 2, measurer), "Zo\xC3\xAB\xE2\x80\xA6");  // "Zoë" + "…"
  EXPECT_EQ(CutToWidth(name, 6, 2, measurer), "Zo\xC3\xAB\xE2\x80\xA6");  // "Zoë " trimmed
  EXPECT_EQ(CutToWidth(name, 7, 2, measurer), "Zo\xC3\xAB \xC3\x89\xE2\x80\xA6");
  EXPECT_EQ(CutToWidth(name, 2.5, 2, measurer), "\xE2\x80\xA6");  // no character fits
  EXPECT_EQ(CutToWidth(name, 1, 2, measurer), "");                // not even "…"
}

TEST(LabelLayoutTest, LabelsFollowTheSkipAcrossSheets) {
  LabelSettings settings;
  ASSERT_EQ(ReadLabelSheet("AVERY_5163", settings), LabelValue::kTaken);  // 10 a sheet
  settings.skip = 8;
  std::vector<LabelText> labels(15);
  for (std::size_t k = 0; k < labels.size(); ++k) labels[k].lines = {"User " + std::to_string(k)};
  labels[3].lines.clear();  // no line: no label, and no slot
  FakeMeasurer measurer;
  const LabelPlan plan = PlanLabels(labels, settings, measurer);
  ASSERT_EQ(plan.placed.size(), 14u);
  EXPECT_EQ(plan.pages, 3u);  // 2 on the first sheet, 10 on the second, 2 on the third
  uint32_t position = 8;
  for (const PlacedLabel& placed : plan.placed) {
    SCOPED_TRACE(placed.label);
    EXPECT_NE(placed.label, 3u);
    EXPECT_EQ(placed.page * 10 + placed.slot, position++);
    const PageRect rect = TextRect(settings, static_cast<int>(placed.slot));
    EXPECT_DOUBLE_EQ(placed.fit.lines[0].x, rect.x);
  }
  EXPECT_EQ(plan.placed[0].label, 0u);
  EXPECT_EQ(plan.placed[3].label, 4u);
  EXPECT_FALSE(plan.no_labels);
  EXPECT_EQ(plan.shrunk, 0u);
  EXPECT_EQ(plan.smallest_size, 10);
  EXPECT_TRUE(plan.cut_labels.empty());
}

TEST(LabelLayoutTest, TheCheckLearnsOfShrunkAndCutLabels) {
  LabelSettings settings;  // text 63.48 mm (179.9 points) wide
  std::vector<LabelText> labels = {
      {{"Short"}},
      {{std::string(40, 'A')}},  // 20 sizes: fits at 8.5 (170) but not 9 (180)
      {{std::string(80, 'W')}},  // cut
      {{"Also short"}},
  };
  FakeMeasurer measurer;
  const LabelPlan plan = PlanLabels(labels, settings, measurer);
  EXPECT_EQ(plan.shrunk, 2u);
  EXPECT_EQ(plan.smallest_size, 7);
  EXPECT_EQ(plan.placed[1].fit.size, 8.5);
  EXPECT_EQ(plan.cut_labels, std::vector<uint32_t>{2});
}

TEST(LabelLayoutTest, NobodyGivesOnePageWithTheNoMatchLine) {
  for (const int skip : {0, 5}) {
    SCOPED_TRACE(skip);
    LabelSettings settings;
    settings.skip = skip;
    FakeMeasurer measurer;
    const std::vector<LabelText> no_lines(3);
    const LabelPlan plan = PlanLabels(no_lines, settings, measurer);
    EXPECT_TRUE(plan.no_labels);
    EXPECT_EQ(plan.pages, 1u);
    ASSERT_EQ(plan.placed.size(), 1u);
    EXPECT_EQ(plan.placed[0].slot, static_cast<uint32_t>(skip));  // the first free label
    EXPECT_EQ(plan.no_labels_text.lines,
              std::vector<std::string>{"No users matched the search criteria!"});
    EXPECT_EQ(plan.placed[0].fit.lines.size(), 1u);
    EXPECT_TRUE(plan.cut_labels.empty());
    EXPECT_TRUE(PlanLabels({}, settings, measurer).no_labels);
  }
}

}  // namespace
}  // namespace selvan
