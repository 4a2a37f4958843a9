// How each kind of setting value is read from the rest of a configuration line, and how it is
// shown in the configuration's own words. A reader changes the setting as a run takes it and,
// while the line is explained (`selvan --check`), tells `notes` what else it did; a normal run
// passes none. The settings table (settings_table.h) says which kind each keyword's value is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/configuration_trace.h"
#include "config/criteria.h"
#include "config/label_settings.h"
#include "config/settings.h"

namespace selvan {

// What a value reader tells about a value while a line is explained.
struct ValueNotes {
  std::vector<LineNote> notes;
  // The line changes nothing: its value is none of those the keyword takes (kUnknownValue, the
  // values it takes in `accepted`), or not of the keyword's form (kNoSortKey, the nearest words
  // in `suggestions`).
  IgnoredBecause ignored = IgnoredBecause::kNothing;
  std::vector<std::string_view> accepted;
  std::vector<std::string_view> suggestions;
  // A criterion whose operator text is not in its table: that text, and the operator that stays.
  std::string unknown_operator;
  std::string_view kept_operator;

  void Add(NoteKind kind, std::string text) { notes.push_back({kind, std::move(text)}); }
};

// The note for a criterion whose operator is not in its table: the operator of `earlier_line`
// stays, or the default one when that is 0.
LineNote UnknownOperatorNote(const ValueNotes& notes, std::string_view keyword,
                             uint32_t earlier_line);

// A path: blanks in front passed over, the rest of the line taken whole.
void ReadPath(std::string_view value, std::string& path, ValueNotes* notes);
// The path, or `when_empty` for an empty one.
std::string PathText(const std::string& path, std::string_view when_empty);

// The criteria of config/criteria.h, a numeric one bounded into low..high.
void ReadNumericCriterion(std::string_view value, NumericCriterion& criterion, int32_t low,
                          int32_t high, ValueNotes* notes);
void ReadFlagCriterion(std::string_view value, FlagCriterion& criterion, ValueNotes* notes);
// A numeric criterion set above `reach`, the highest value a user's can have (`reach_is` says
// what it is): every user is below it, so the criterion takes every user or none.
void NoteBeyondReach(const NumericCriterion& criterion, int32_t reach, std::string_view reach_is,
                     ValueNotes& notes);
// "off", or the operator and the number (">= 20") or the letters (">= AB").
std::string NumericCriterionText(const NumericCriterion& criterion);
std::string FlagCriterionText(const FlagCriterion& criterion);

// The single-line gap: no value, or a word (SINGLE_LINE YES), turns the layout on with a gap of
// one blank; a number is the gap itself, held to what one byte can store.
uint8_t GapValue(std::string_view value, ValueNotes* notes);
std::string GapText(uint8_t gap);

// A whole number as NumberFromText reads it, blanks in front passed over.
int32_t NumberValue(std::string_view value, ValueNotes* notes);
// The number, and in brackets `up_to_zero` for 0 or less, `above_zero` and the number above.
std::string NumberText(int32_t number, std::string_view up_to_zero, std::string_view above_zero);

// One word that an enumerated setting takes, the value it stands for, and how that is shown.
struct WordChoice {
  std::string_view word;
  int value;
  std::string_view shown;
};

// The word of `words` that the value is, whole, blanks in front passed over; for an empty value
// the first word when `empty_is_first`. Null for any other value: the setting stays, and
// `notes` are told which words the keyword takes.
const WordChoice* ChooseWord(std::string_view value, std::span<const WordChoice> words,
                             bool empty_is_first, ValueNotes* notes);
// How `value` is shown: the text of its word, or the number itself for one of no word.
std::string WordText(int value, std::span<const WordChoice> words);

// A keyword that takes no value (`what`: "SHOW_PASSWORDS", "an output field"): what stands
// behind it is not read.
void NoteRestNotRead(std::string_view rest, std::string_view what, ValueNotes* notes);

// The label settings (label_settings.h): how a reader's verdict is told, and how each value is
// shown. A value the reader did not take is ignored: not of the keyword's form (kNotOfForm, or
// kUnknownValue with `words` as the values it takes, for a keyword of a few words), or beyond
// what the setting allows (kOutOfRange).
void NoteLabelValue(LabelValue taken, std::span<const WordChoice> words, ValueNotes* notes);
std::string LabelSheetText(const LabelSettings& labels);
std::string LabelCustomText(const LabelSettings& labels);
std::string LabelSkipText(const LabelSettings& labels);
std::string LabelOffsetText(const LabelSettings& labels);
std::string LabelFontText(const LabelSettings& labels);
std::string LabelFontSizeText(const LabelSettings& labels);
std::string LabelPaddingText(const LabelSettings& labels);
// A length or a size as the configuration writes it: at most three decimals, no zeros behind
// the last one ("66.68", "10", "-0.25").
std::string DecimalText(double number);

// A SORT_BY value: one output keyword or NEXT_BIRTHDAY, whole, and optionally ASCENDING or
// DESCENDING. A valid key joins `config.sort_by` while it can still be one of the keys in
// effect; any other value changes nothing. The keys in effect (SortKeys) are shown as
// "USER_NAME ascending, then ...".
void ReadSortKey(std::string_view value, SearchConfig& config, ValueNotes* notes);
std::string SortKeysText(const SearchConfig& config);

}  // namespace selvan
