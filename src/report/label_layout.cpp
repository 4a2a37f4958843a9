/*
 * Computes where each label goes and how large its text can be, without drawing anything.
 * PlanLabels walks the labels, turns a running position into a page and a slot, and hands the
 * slot's text area to FitLabel. FitLabel tries sizes from large to small and falls back on
 * CutToWidth and on dropping lines when the least size is still too large. Sheet figures and
 * settings are in millimetres and become points in the rectangle functions, so the fitting works
 * in points throughout.
 */
#include "report/label_layout.h"

#include <algorithm>
#include <cmath>

#include "support/text.h"

namespace selvan {

namespace {

// Widths and heights are compared with this much slack, so that a line measured exactly as wide
// as its label still fits whatever the rounding.
constexpr double kSlack = 1e-9;

// The sizes tried, largest first: max, max - step, ... down to min, and min itself when the
// steps pass it by.
std::vector<double> SizesToTry(double max_size, double min_size) {
  std::vector<double> sizes;
  // Each size is computed from the step number, so rounding errors do not add up. From 12 down to
  // 9.8 the loop gives 12, 11.5, 11, 10.5 and 10, stops at 9.5, and 9.8 is added below.
  for (int k = 0;; ++k) {
    const double size = max_size - k * kFontSizeStep;
    if (size < min_size - kSlack) break;
    sizes.push_back(size);
  }
  // The list is never empty, even if the largest size lies below the least one; FitLabel relies on
  // this when it takes the last element.
  if (sizes.empty() || sizes.back() > min_size + kSlack) sizes.push_back(min_size);
  return sizes;
}

bool LinesFit(std::span<const std::string> lines, const PageRect& rect, double size,
              TextMeasurer& measurer) {
  // Height depends on the number of lines alone, so one cheap test can spare measuring each width.
  if (lines.size() * measurer.LineHeight(size) > rect.height + kSlack) return false;
  for (const std::string& line : lines) {
    if (measurer.Width(line, size) > rect.width + kSlack) return false;
  }
  return true;
}

}  // namespace

double PageWidth(const LabelSheet& sheet) {
  return sheet.page_width * kPointsPerMm;
}
double PageHeight(const LabelSheet& sheet) {
  return sheet.page_height * kPointsPerMm;
}

PageRect LabelRect(const LabelSettings& settings, int slot) {
  const LabelSheet& sheet = settings.sheet;
  // With 3 columns, slot 7 is in column 1 of row 2, both counted from 0.
  const int column = slot % sheet.columns;
  const int row = slot / sheet.columns;
  const double x = sheet.left + column * sheet.pitch_x + settings.offset_x;
  const double y = sheet.top + row * sheet.pitch_y + settings.offset_y;
  return {x * kPointsPerMm, y * kPointsPerMm, sheet.label_width * kPointsPerMm,
          sheet.label_height * kPointsPerMm};
}

PageRect TextRect(const LabelSettings& settings, int slot) {
  const LabelSheet& sheet = settings.sheet;
  const int column = slot % sheet.columns;
  const int row = slot / sheet.columns;
  const double left = sheet.left + column * sheet.pitch_x;
  const double top = sheet.top + row * sheet.pitch_y;
  // The padding and the paper margin are not added: the larger one wins. A label starting at the
  // paper's left edge with 2 mm of padding has its text start at 4.2 mm.
  const double x0 = std::max(left + settings.padding, kPaperEdgeMm);
  const double y0 = std::max(top + settings.padding, kPaperEdgeMm);
  const double x1 =
      std::min(left + sheet.label_width - settings.padding, sheet.page_width - kPaperEdgeMm);
  const double y1 =
      std::min(top + sheet.label_height - settings.padding, sheet.page_height - kPaperEdgeMm);
  // The offset is added after the clamping and moves the area without changing its size. Padding
  // wider than the label would make the difference negative, so it is held at 0.
  return {(x0 + settings.offset_x) * kPointsPerMm, (y0 + settings.offset_y) * kPointsPerMm,
          std::max(0.0, x1 - x0) * kPointsPerMm, std::max(0.0, y1 - y0) * kPointsPerMm};
}

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are stepped over, so a two-byte
  // character at 0 leads to 2.
  ++at;
  while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  return at;
}

std::string CutToWidth(std::string_view text, double width, double size, TextMeasurer& measurer) {
  // The character boundaries: a cut may fall on any of them.
  std::vector<std::size_t> ends;
  for (std::size_t at = NextCharacter(text, 0); at <= text.size() && !text.empty();
       at = NextCharacter(text, at)) {
    ends.push_back(at);
    // NextCharacter keeps returning the text's size once there, so without this break the loop
    // would not end.
    if (at == text.size()) break;
  }
  // Blanks are trimmed before the ellipsis goes on, so a cut after "Oak " gives "Oak…" with no
  // gap.
  auto with_ellipsis = [&](std::size_t end) {
    std::string cut(TrimRight(text.substr(0, end)));
    cut += kEllipsis;
    return cut;
  };
  auto fits = [&](std::size_t end) {
    return measurer.Width(with_ellipsis(end), size) <= width + kSlack;
  };
  // Widths grow with the characters kept: the longest start that fits is found by halving.
  std::size_t low = 0;  // ends[0..low) fit
  std::size_t high = ends.size();
  // Ends from `high` on are known not to fit. If three of five characters fit, the tries are index
  // 2 (fits), 4 and 3 (do not), leaving `low` at 3 and the cut at ends[2].
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    if (fits(ends[mid])) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low > 0) return with_ellipsis(ends[low - 1]);
  const std::string alone(kEllipsis);
  return measurer.Width(alone, size) <= width + kSlack ? alone : std::string();
}

FittedLabel FitLabel(std::span<const std::string> lines, const PageRect& rect, double max_size,
                     double min_size, TextMeasurer& measurer) {
  FittedLabel fit;
  const std::vector<double> sizes = SizesToTry(max_size, min_size);
  // Stands when no size fits, and the cutting below then works at the least size.
  fit.size = sizes.back();
  bool fits = false;
  for (const double size : sizes) {
    if (LinesFit(lines, rect, size, measurer)) {
      fit.size = size;
      fits = true;
      break;
    }
  }
  const double line_height = measurer.LineHeight(fit.size);
  std::size_t kept = lines.size();
  // Lines are dropped only after every size has failed, and the second test keeps the division
  // from a zero line height. In a height of 50 with lines of 12, four of six lines are kept and
  // two left out. If only the width was the trouble, the minimum keeps them all.
  if (!fits && line_height > 0) {
    kept = std::min<std::size_t>(
        kept, static_cast<std::size_t>(std::floor((rect.height + kSlack) / line_height)));
  }
  fit.left_out = static_cast<uint32_t>(lines.size() - kept);
  fit.cut = fit.left_out > 0;
  // Centring uses the lines kept, not those given: four lines of 12 in a height of 50 start 1
  // point below the top.
  const double top = rect.y + (rect.height - kept * line_height) / 2;
  const double ascent = measurer.Ascent(fit.size);
  for (std::size_t i = 0; i < kept; ++i) {
    PlacedLine placed;
    placed.line = static_cast<uint32_t>(i);
    placed.x = rect.x;
    placed.baseline = top + i * line_height + ascent;
    // A label that fits has had its widths checked already, so they are measured again only at the
    // fallback size.
    if (!fits && measurer.Width(lines[i], fit.size) > rect.width + kSlack) {
      placed.cut = true;
      placed.cut_text = CutToWidth(lines[i], rect.width, fit.size, measurer);
      fit.cut = true;
    }
    fit.lines.push_back(std::move(placed));
  }
  return fit;
}

LabelPlan PlanLabels(std::span<const LabelText> labels, const LabelSettings& settings,
                     TextMeasurer& measurer) {
  LabelPlan plan;
  const uint32_t per_sheet = static_cast<uint32_t>(settings.sheet.LabelsPerSheet());
  // Counts slots across all sheets. With 21 labels per sheet and a skip of 20, the first label
  // takes slot 20 of page 0 and the next slot 0 of page 1.
  uint32_t position = static_cast<uint32_t>(EffectiveLabelSkip(settings));
  auto place = [&](uint32_t label, std::span<const std::string> lines) {
    PlacedLabel placed;
    placed.label = label;
    placed.page = position / per_sheet;
    placed.slot = position % per_sheet;
    placed.fit = FitLabel(lines, TextRect(settings, static_cast<int>(placed.slot)),
                          settings.font_max, settings.font_min, measurer);
    ++position;
    return placed;
  };
  for (uint32_t k = 0; k < labels.size(); ++k) {
    // Passing over an empty label before `place` leaves no gap on the sheet, while `k` still gives
    // the index in the caller's list.
    if (labels[k].lines.empty()) continue;
    plan.placed.push_back(place(k, labels[k].lines));
    // The reference lasts only until the next push_back may move the elements, so it is used up
    // within this round.
    const FittedLabel& fit = plan.placed.back().fit;
    if (fit.size < settings.font_max) ++plan.shrunk;
    if (plan.smallest_size == 0 || fit.size < plan.smallest_size) plan.smallest_size = fit.size;
    if (fit.cut) plan.cut_labels.push_back(k);
  }
  if (plan.placed.empty()) {
    plan.no_labels = true;
    plan.no_labels_text.lines = {std::string(kNoLabelsLine)};
    // The position has not moved yet, so the line lands in the first slot after the skip. It is
    // fitted like a label but left out of the shrunk and cut figures.
    plan.placed.push_back(place(0, plan.no_labels_text.lines));
    plan.pages = 1;
    return plan;
  }
  // Positions only grow, so the last label placed is on the last page.
  plan.pages = plan.placed.back().page + 1;
  return plan;
}

}  // namespace selvan
