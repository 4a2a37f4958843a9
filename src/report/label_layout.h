// Where address labels go on their sheets and how their lines are fitted into them.
//
// Pure arithmetic over a sheet's figures and a text-measuring interface, so that it can be
// tested without fonts: lengths here are PDF points (1/72 inch) from the page's top left
// corner, y downwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/label_settings.h"

namespace selvan {

inline constexpr double kPointsPerMm = 72.0 / 25.4;
// Text keeps at least this far from the paper's edge, whatever the sheet says: printers do
// not print closer.
inline constexpr double kPaperEdgeMm = 4.2;
// Sizes are tried from the largest down in steps of this many points.
inline constexpr double kFontSizeStep = 0.5;
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026
inline constexpr std::string_view kNoLabelsLine = "No users matched the search criteria!";

struct PageRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The page size of a sheet, in points.
double PageWidth(const LabelSheet& sheet);
double PageHeight(const LabelSheet& sheet);

// The label at `slot` (0-based, left to right, row by row) as the sheet places it, moved by the
// settings' offset.
PageRect LabelRect(const LabelSettings& settings, int slot);
// The part of that label that text may use: inside the padding, and at least kPaperEdgeMm from
// the paper's edges (taken before the offset moves everything), moved by the offset. Its width
// or height is 0 when nothing is left.
PageRect TextRect(const LabelSettings& settings, int slot);

// What the fitting needs to know of the text: widths of single lines and the font's line box.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The advance width of `text`, one line of UTF-8, set at `size` points.
  virtual double Width(std::string_view text, double size) = 0;
  // The height of a line box (baseline to baseline) and the baseline's depth within it.
  virtual double LineHeight(double size) = 0;
  virtual double Ascent(double size) = 0;
};

// One line of a fitted label, where its baseline starts.
struct PlacedLine {
  uint32_t line = 0;     // its index among the label's lines
  bool cut = false;      // too wide: `cut_text` is printed instead
  std::string cut_text;  // the start that fits and "…"; empty when not even "…" fits
  double x = 0;
  double baseline = 0;
};

struct FittedLabel {
  double size = 0;  // points
  std::vector<PlacedLine> lines;
  bool cut = false;       // a line ends in "…" or lines were left out
  uint32_t left_out = 0;  // lines that did not fit in height
};

// Fits `lines` into `rect`: left-aligned, the block centred vertically, at the largest size
// from `max_size` down to `min_size` in kFontSizeStep steps at which every line fits. At the
// least size, a line still too wide is cut and ends in "…", and the lines that do not fit in
// height are left out, the first ones kept.
FittedLabel FitLabel(std::span<const std::string> lines, const PageRect& rect, double max_size,
                     double min_size, TextMeasurer& measurer);

// The longest start of `text` (whole UTF-8 characters, blanks at its end dropped) that, with
// "…" behind it, is at most `width` wide at `size`; just "…" when no character fits, and empty
// when not even that does.
std::string CutToWidth(std::string_view text, double width, double size, TextMeasurer& measurer);

// The lines of one label, in order. A label with no lines is not printed.
struct LabelText {
  std::vector<std::string> lines;
};

struct PlacedLabel {
  uint32_t label = 0;  // index into the list of labels; the no-labels line has none
  uint32_t page = 0;   // from 0
  uint32_t slot = 0;   // on its page
  FittedLabel fit;
};

struct LabelPlan {
  uint32_t pages = 0;
  std::vector<PlacedLabel> placed;  // in list order
  // The no-labels line, when no label has a line: one page with that line in the first free
  // label. Its `label` is 0 and means nothing.
  bool no_labels = false;
  LabelText no_labels_text;
  // What the check reports.
  uint32_t shrunk = 0;               // labels set below the largest size
  double smallest_size = 0;          // the least size any label is set in (0: no label)
  std::vector<uint32_t> cut_labels;  // labels whose lines were cut or left out, in list order
};

// Puts label k (counting only labels with lines) in slot skip + k of the first sheet, the
// next ones on, sheet after sheet (later sheets from slot 0), and fits every label.
LabelPlan PlanLabels(std::span<const LabelText> labels, const LabelSettings& settings,
                     TextMeasurer& measurer);

// The next character boundary after `at` in UTF-8 `text` (text.size() at the end).
std::size_t NextCharacter(std::string_view text, std::size_t at);

}  // namespace selvan
