// The settings of an address-label list, and the readers of their values.
//
// Each reader takes the value text of a configuration line (upper-cased, as every line is, and
// trimmed of blanks in front) and either takes it into the setting or leaves the setting as it
// was, telling which: a bad value is ignored, and the check names the reason.
#pragma once

#include <string>
#include <string_view>

#include "config/label_sheet.h"

namespace selvan {

// What a reader made of a value.
enum class LabelValue : uint8_t {
  kTaken,       // the setting now holds it
  kOutOfRange,  // the right kind of value, but beyond what the setting allows
  kUnknown,     // not a value of this setting at all
};

inline constexpr double kMaxLabelOffset = 10;   // mm either way
inline constexpr double kMinLabelFontSize = 4;  // points
inline constexpr double kMaxLabelFontSize = 72;
inline constexpr double kMaxLabelPadding = 10;  // mm
inline constexpr int kMaxLabelSkip = 999;

struct LabelSettings {
  LabelSheet sheet = kDefaultLabelSheet;
  int skip = 0;         // labels of the first sheet that are used already
  double offset_x = 0;  // mm, to the right
  double offset_y = 0;  // mm, downwards
  std::string font = "Liberation Sans";
  double font_max = 10;     // points: the size a label is set in when its lines fit
  double font_min = 7;      // the least size a label is shrunk to
  double padding = 1.6;     // mm inside each label's edge
  bool outlines = false;    // draw each label's outline
  bool households = false;  // one label for the users of one address
  bool operator==(const LabelSettings&) const = default;
};

// LABEL_SHEET <name>: a built-in sheet.
LabelValue ReadLabelSheet(std::string_view value, LabelSettings& settings);
// LABEL_CUSTOM <page-w> <page-h> <label-w> <label-h> <cols> <rows> <left> <top> <pitch-x>
// <pitch-y>: millimetres with a decimal dot; columns and rows whole numbers.
LabelValue ReadLabelCustom(std::string_view value, LabelSettings& settings);
// LABEL_SKIP <n>: 0 to kMaxLabelSkip. Whether the sheet has that many labels is known only once
// every line is read (EffectiveLabelSkip).
LabelValue ReadLabelSkip(std::string_view value, LabelSettings& settings);
// LABEL_OFFSET <dx> <dy>: each within kMaxLabelOffset millimetres.
LabelValue ReadLabelOffset(std::string_view value, LabelSettings& settings);
// LABEL_FONT <family>: the rest of the line, blanks inside kept.
LabelValue ReadLabelFont(std::string_view value, LabelSettings& settings);
// LABEL_FONT_SIZE <max> <min>: points, kMinLabelFontSize <= min <= max <= kMaxLabelFontSize.
LabelValue ReadLabelFontSize(std::string_view value, LabelSettings& settings);
// LABEL_PADDING <mm>: 0 to kMaxLabelPadding.
LabelValue ReadLabelPadding(std::string_view value, LabelSettings& settings);
// LABEL_OUTLINES and LABEL_HOUSEHOLDS take no value.
LabelValue ReadLabelOutlines(std::string_view value, LabelSettings& settings);
LabelValue ReadLabelHouseholds(std::string_view value, LabelSettings& settings);

// The skip that applies: LABEL_SKIP when the sheet has more labels than that, else none (the
// check says that the value was not used).
inline int EffectiveLabelSkip(const LabelSettings& settings) {
  return settings.skip < settings.sheet.LabelsPerSheet() ? settings.skip : 0;
}

// A number with an optional sign and decimal dot ("66.68", "-2", ".5"); false for anything else.
bool ParseLabelNumber(std::string_view word, double& number);

}  // namespace selvan
