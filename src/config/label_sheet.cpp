#include "config/label_sheet.h"

namespace selvan {

namespace {

// Figures are read from text with two decimals: a sheet may use up its page to within this.
constexpr double kTolerance = 0.005;
constexpr double kMaxPageSide = 1000;
constexpr int kMaxColumnsOrRows = 100;

// Whether `count` labels of `size`, `pitch` apart from `start`, fit into `page` along one side.
bool SideFits(double page, double start, double size, double pitch, int count) {
  if (count < 1 || count > kMaxColumnsOrRows || size <= 0 || start < 0) return false;
  if (count > 1 && pitch + kTolerance < size) return false;  // labels would overlap
  return start + (count - 1) * pitch + size <= page + kTolerance;
}

}  // namespace

const LabelSheet* FindLabelSheet(std::string_view name) {
  for (const LabelSheet& sheet : kLabelSheets) {
    if (sheet.name == name) return &sheet;
  }
  return nullptr;
}

bool LabelSheetFits(const LabelSheet& sheet) {
  if (!(sheet.page_width > 0 && sheet.page_width <= kMaxPageSide && sheet.page_height > 0 &&
        sheet.page_height <= kMaxPageSide)) {
    return false;
  }
  return SideFits(sheet.page_width, sheet.left, sheet.label_width, sheet.pitch_x, sheet.columns) &&
         SideFits(sheet.page_height, sheet.top, sheet.label_height, sheet.pitch_y, sheet.rows);
}

}  // namespace selvan
