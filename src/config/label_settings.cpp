/*
 * Turns the value text of each label setting into a field of LabelSettings. A reader splits or
 * trims the text, parses it into locals, checks the ranges and only then writes to the settings,
 * which is what keeps a refused value from leaving half a change. Text of the wrong form gives
 * kUnknown, well-formed figures beyond the limits give kOutOfRange. The skip is not compared with
 * the sheet here, because the lines may come in either order.
 */
#include "config/label_settings.h"

#include <array>
#include <cstddef>
#include <vector>

#include "config/blanks.h"
#include "support/text.h"

namespace selvan {

namespace {

// The words of a value, split at blanks.
std::vector<std::string_view> Words(std::string_view value) {
  // The words are views into the caller's text, so they are good only as long as that text is.
  std::vector<std::string_view> words;
  for (value = SkipLineBlanks(value); !value.empty(); value = SkipLineBlanks(value)) {
    words.push_back(UpToLineBlank(value));
    value.remove_prefix(words.back().size());
  }
  return words;
}

// Reads exactly `N` numbers; false when the value holds anything else.
template <std::size_t N>
bool ReadNumbers(std::string_view value, std::array<double, N>& numbers) {
  // On false the array may be partly filled, so callers pass a local one and copy from it after
  // success.
  const std::vector<std::string_view> words = Words(value);
  if (words.size() != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (!ParseLabelNumber(words[i], numbers[i])) return false;
  }
  return true;
}

// A whole number without sign or dot, up to `limit`; false for anything else, and `too_large`
// set when it is a whole number beyond the limit.
bool ParseCount(std::string_view word, int limit, int& count, bool& too_large) {
  too_large = false;
  if (word.empty()) return false;
  long long value = 0;
  for (const char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > limit) too_large = true;
    // Held at 10^9, the next step gives at most 10^10 + 9, which fits a long long, and the final
    // cast fits an int. Since too_large is already set, the changed value is not mistaken for a
    // good one.
    if (value > 1'000'000'000) value = 1'000'000'000;  // no overflow, still too large
  }
  count = static_cast<int>(value);
  return !too_large;
}

}  // namespace

bool ParseLabelNumber(std::string_view word, double& number) {
  std::size_t at = 0;
  bool negative = false;
  // A sign alone passes this point and is refused below for having no digits.
  if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
  double value = 0;
  int digits = 0;
  while (at < word.size() && word[at] >= '0' && word[at] <= '9') {
    value = value * 10 + (word[at++] - '0');
    ++digits;
  }
  if (at < word.size() && word[at] == '.') {
    ++at;
    double scale = 0.1;
    while (at < word.size() && word[at] >= '0' && word[at] <= '9') {
      // Each further digit weighs a tenth of the one before: "66.68" is 66 + 6 * 0.1 + 8 * 0.01.
      // The sum is subject to binary rounding.
      value += (word[at++] - '0') * scale;
      scale /= 10;
      ++digits;
    }
  }
  // Digits on one side of the dot are enough, so ".5" and "7." pass and "." does not. Anything
  // left over, as in "1,5" or "1E3", refuses the whole word, and `number` keeps its old value.
  if (digits == 0 || at != word.size()) return false;
  number = negative ? -value : value;
  return true;
}

LabelValue ReadLabelSheet(std::string_view value, LabelSettings& settings) {
  // The lookup compares names exactly, so blanks on both sides have to go first.
  const LabelSheet* sheet = FindLabelSheet(DropTrailingLineBlanks(SkipLineBlanks(value)));
  if (sheet == nullptr) return LabelValue::kUnknown;
  settings.sheet = *sheet;
  return LabelValue::kTaken;
}

LabelValue ReadLabelCustom(std::string_view value, LabelSettings& settings) {
  const std::vector<std::string_view> words = Words(value);
  if (words.size() != 10) return LabelValue::kUnknown;
  std::array<double, 10> n{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    // All ten words must be numbers, the two counts included; a count such as "3.5" passes here
    // and is refused by ParseCount.
    if (!ParseLabelNumber(words[i], n[i])) return LabelValue::kUnknown;
  }
  // Columns and rows are counts: whole numbers.
  int columns = 0;
  int rows = 0;
  bool columns_large = false;
  bool rows_large = false;
  const bool columns_read = ParseCount(words[4], 100, columns, columns_large);
  const bool rows_read = ParseCount(words[5], 100, rows, rows_large);
  // Wrong form outranks wrong size: columns "3.5" with rows "1000" give kUnknown, not kOutOfRange.
  if ((!columns_read && !columns_large) || (!rows_read && !rows_large)) {
    return LabelValue::kUnknown;
  }
  if (columns_large || rows_large) return LabelValue::kOutOfRange;
  LabelSheet sheet{"CUSTOM", n[0], n[1], n[2], n[3], columns, rows, n[6], n[7], n[8], n[9], false};
  // Zero columns or rows are whole numbers to ParseCount; they are refused here, together with
  // overlaps and labels off the page.
  if (!LabelSheetFits(sheet)) return LabelValue::kOutOfRange;
  settings.sheet = sheet;
  return LabelValue::kTaken;
}

LabelValue ReadLabelSkip(std::string_view value, LabelSettings& settings) {
  const std::vector<std::string_view> words = Words(value);
  if (words.size() != 1) return LabelValue::kUnknown;
  int skip = 0;
  bool too_large = false;
  if (!ParseCount(words[0], kMaxLabelSkip, skip, too_large)) {
    return too_large ? LabelValue::kOutOfRange : LabelValue::kUnknown;
  }
  settings.skip = skip;
  return LabelValue::kTaken;
}

LabelValue ReadLabelOffset(std::string_view value, LabelSettings& settings) {
  std::array<double, 2> offset{};
  if (!ReadNumbers(value, offset)) return LabelValue::kUnknown;
  // Both offsets are checked before either is stored, so a bad second figure does not leave the
  // first one changed.
  for (const double d : offset) {
    if (d < -kMaxLabelOffset || d > kMaxLabelOffset) return LabelValue::kOutOfRange;
  }
  settings.offset_x = offset[0];
  settings.offset_y = offset[1];
  return LabelValue::kTaken;
}

LabelValue ReadLabelFont(std::string_view value, LabelSettings& settings) {
  const std::string_view family = DropTrailingLineBlanks(SkipLineBlanks(value));
  if (family.empty()) return LabelValue::kUnknown;
  settings.font = std::string(family);
  return LabelValue::kTaken;
}

LabelValue ReadLabelFontSize(std::string_view value, LabelSettings& settings) {
  std::array<double, 2> sizes{};
  if (!ReadNumbers(value, sizes)) return LabelValue::kUnknown;
  // The text gives the larger size first.
  const double max = sizes[0];
  const double min = sizes[1];
  // With min <= max required, one bound on each is enough to hold both within the limits.
  if (min < kMinLabelFontSize || max > kMaxLabelFontSize || min > max) {
    return LabelValue::kOutOfRange;
  }
  settings.font_max = max;
  settings.font_min = min;
  return LabelValue::kTaken;
}

LabelValue ReadLabelPadding(std::string_view value, LabelSettings& settings) {
  std::array<double, 1> padding{};
  if (!ReadNumbers(value, padding)) return LabelValue::kUnknown;
  if (padding[0] < 0 || padding[0] > kMaxLabelPadding) return LabelValue::kOutOfRange;
  settings.padding = padding[0];
  return LabelValue::kTaken;
}

LabelValue ReadLabelOutlines(std::string_view, LabelSettings& settings) {
  // The value is ignored; the line's presence turns the setting on, and no reader here turns it
  // off again.
  settings.outlines = true;
  return LabelValue::kTaken;
}

LabelValue ReadLabelHouseholds(std::string_view, LabelSettings& settings) {
  settings.households = true;
  return LabelValue::kTaken;
}

}  // namespace selvan
