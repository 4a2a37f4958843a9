// The sheets that address labels are printed on: the built-in table of common label sheets and
// envelopes, and the geometry of a sheet given by its ten figures. Every length is in
// millimetres, measured from the top left corner of the page.
#pragma once

#include <array>
#include <string_view>

namespace selvan {

struct LabelSheet {
  std::string_view name;  // the LABEL_SHEET value that names it; "CUSTOM" for LABEL_CUSTOM
  double page_width = 0;
  double page_height = 0;
  double label_width = 0;
  double label_height = 0;
  int columns = 0;
  int rows = 0;
  double left = 0;        // the first label's left edge
  double top = 0;         // the first label's top edge
  double pitch_x = 0;     // from one label's left edge to the next one's
  double pitch_y = 0;     // from one label's top edge to the next one's below
  bool envelope = false;  // one envelope a page: the "label" is its address block

  int LabelsPerSheet() const { return columns * rows; }
  bool operator==(const LabelSheet&) const = default;
};

inline constexpr double kLetterWidth = 215.9;
inline constexpr double kLetterHeight = 279.4;
inline constexpr double kA4Width = 210;
inline constexpr double kA4Height = 297;

// A sheet of `columns` x `rows` labels.
constexpr LabelSheet LabelGrid(std::string_view name, double page_width, double page_height,
                               int columns, int rows, double label_width, double label_height,
                               double left, double top, double pitch_x, double pitch_y) {
  return {name, page_width, page_height, label_width, label_height, columns,
          rows, left,       top,         pitch_x,     pitch_y,      false};
}

// An envelope laid landscape (the long side across), one a page: the address goes where postal
// rules want it, in the right half of the lower half.
constexpr LabelSheet Envelope(std::string_view name, double width, double height) {
  return {name, width,     height,     width / 2, height / 2, 1,
          1,    width / 2, height / 2, width / 2, height / 2, true};
}

// The built-in sheets, the default first.
inline constexpr std::array<LabelSheet, 9> kLabelSheets = {
    LabelGrid("AVERY_5160", kLetterWidth, kLetterHeight, 3, 10, 66.68, 25.40, 4.78, 12.70, 69.85,
              25.40),
    LabelGrid("AVERY_5161", kLetterWidth, kLetterHeight, 2, 10, 101.6, 25.4, 3.96, 12.70, 106.36,
              25.40),
    LabelGrid("AVERY_5163", kLetterWidth, kLetterHeight, 2, 5, 101.6, 50.8, 3.96, 12.70, 106.36,
              50.80),
    LabelGrid("AVERY_L7160", kA4Width, kA4Height, 3, 7, 63.5, 38.1, 7.20, 15.15, 66.04, 38.10),
    LabelGrid("AVERY_L7163", kA4Width, kA4Height, 2, 7, 99.06, 38.1, 4.67, 15.15, 101.6, 38.10),
    LabelGrid("ZWECKFORM_3422", kA4Width, kA4Height, 3, 8, 70, 35, 0, 8.43, 70, 35),
    Envelope("ENVELOPE_10", 241.3, 104.775),  // 9 1/2 x 4 1/8 inches
    Envelope("ENVELOPE_DL", 220, 110),
    Envelope("ENVELOPE_C5", 229, 162),
};

inline constexpr const LabelSheet& kDefaultLabelSheet = kLabelSheets[0];

// The built-in sheet of that name (upper case, as the configuration gives it), or null.
const LabelSheet* FindLabelSheet(std::string_view name);

// Whether a sheet's figures make sense: a page of at most a metre each way, labels of some size
// in whole columns and rows (at most 100 of each) that do not overlap and lie on the page.
bool LabelSheetFits(const LabelSheet& sheet);

}  // namespace selvan
