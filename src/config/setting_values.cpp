/*
 * Turns the text behind a keyword into a setting, and a setting back into text for display. Each
 * reader works with or without a notes object: the setting comes out the same either way, and the
 * notes only gather what to tell about the line. The readers pass over blanks in front, so a value
 * of blanks alone counts as empty. An unknown operator is only recorded while the value is read;
 * its note is composed separately by UnknownOperatorNote, which also needs the line that set the
 * operator now kept. The sort key reader changes a list held in the configuration, so there the
 * order of the lines matters.
 */
#include "config/setting_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "config/blanks.h"
#include "config/output_fields.h"
#include "support/text.h"

namespace selvan {

namespace {

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).push_back('"');
  return quoted;
}

// The part of a value behind the number read from it, when there is one.
void NoteBehindNumber(std::string_view rest, ValueNotes& notes) {
  // Blanks alone behind a number give no note.
  rest = SkipLineBlanks(rest);
  if (rest.empty()) return;
  notes.Add(NoteKind::kRestNotRead, Quoted(rest) + " behind the number is not read");
}

// What a criterion parser skipped, and an operator it left alone.
void NoteCriterion(const CriterionReading& reading, std::string_view operator_now,
                   std::string_view takes, ValueNotes& notes) {
  if (!reading.skipped.empty()) {
    notes.Add(NoteKind::kSkipped, Quoted(reading.skipped) + " is neither an operator nor " +
                                      std::string(takes) + ": skipped");
  }
  // Only the parts are stored here, because the wording depends on an earlier line that this
  // function does not know. kept_operator is a view, so the operator text passed in must outlive
  // the notes.
  if (!reading.operator_known) {
    notes.unknown_operator = reading.operator_text;
    notes.kept_operator = operator_now;
  }
}

// A SORT_BY value as a key; false for anything but one output keyword or NEXT_BIRTHDAY, whole,
// and optionally ASCENDING or DESCENDING, the words apart by blanks.
bool ParseSortKey(std::string_view value, SortKey& key) {
  std::string_view words[2];
  std::size_t count = 0;
  for (;;) {
    value = SkipLineBlanks(value);
    if (value.empty()) break;
    // Text is left after two words, so a third one makes the whole value invalid; blanks at the
    // end have already ended the loop above.
    if (count == 2) return false;
    words[count] = UpToLineBlank(value);
    // The length is taken from the word just stored, and only then does the count move on.
    value.remove_prefix(words[count++].size());
  }
  if (count == 0) return false;
  if (words[0] == kNextBirthdayKeyword) {
    key = kNextBirthdaySortKey;
  } else {
    const auto field = std::find_if(kOutputFields.begin(), kOutputFields.end(),
                                    [&](const OutputField& f) { return f.keyword == words[0]; });
    // The comparison is exact, so a keyword in other case or with a letter missing is refused and
    // not guessed.
    if (field == kOutputFields.end()) return false;
    key = SortKey{field->slot};
  }
  if (count == 2) {
    if (words[1] == "DESCENDING") {
      key.descending = true;
    } else if (words[1] != "ASCENDING") {
      return false;
    }
  }
  return true;
}

// Keeps a valid SORT_BY line while it can still be one of the four keys in effect: among the
// first four lines, or among the first four that are not PASSWORD (the keys when passwords are
// masked). So the record stays small however many lines the file holds.
void AddSortKey(const SortKey& key, SearchConfig& config) {
  const auto others = std::count_if(config.sort_by.begin(), config.sort_by.end(),
                                    [](const SortKey& kept) { return kept.slot != kPasswordSlot; });
  // The second condition lets a key in behind PASSWORD lines: after four of those, the list is
  // full but holds no other key, so USER_NAME still joins. With a limit of four the list can reach
  // eight entries at most, four PASSWORD keys and four others. Entries are not checked for
  // duplicates.
  if (config.sort_by.size() < kMaxSortKeys ||
      (key.slot != kPasswordSlot && static_cast<std::size_t>(others) < kMaxSortKeys)) {
    config.sort_by.push_back(key);
  }
}

// The words nearest a value that is no sort key: a slip in the keyword, or a whole keyword and
// a slip in the direction behind it.
std::vector<std::string_view> NearestSortWords(std::string_view value) {
  // The value must start with its first word: a blank in front would make the key below empty. The
  // words returned are views of the keyword table and of constants, not of the value.
  std::vector<std::string_view> output_keywords;
  for (const OutputField& field : kOutputFields) output_keywords.push_back(field.keyword);
  output_keywords.push_back(kNextBirthdayKeyword);
  const std::string_view key = UpToLineBlank(value);
  if (std::find(output_keywords.begin(), output_keywords.end(), key) == output_keywords.end()) {
    return NearestKeywords(WrittenWord(value), output_keywords);
  }
  // The keyword is right, so the slip is looked for in the direction: "USER_NAME DESCENDNG" is
  // compared with the two directions only.
  const std::string_view direction = SkipLineBlanks(value.substr(key.size()));
  return NearestKeywords(UpToLineBlank(direction), {"ASCENDING", "DESCENDING"});
}

}  // namespace

LineNote UnknownOperatorNote(const ValueNotes& notes, std::string_view keyword,
                             uint32_t earlier_line) {
  std::string note =
      Quoted(notes.unknown_operator) + " is not an operator of " + std::string(keyword) + ": ";
  note.append(earlier_line == 0 ? "the default operator " : "the operator ")
      .append(notes.kept_operator);
  if (earlier_line != 0) {
    note.append(" of line ").append(NumberToText(static_cast<int32_t>(earlier_line)));
  }
  note.append(" stays");
  return {NoteKind::kUnknownOperator, std::move(note)};
}

void ReadPath(std::string_view value, std::string& path, ValueNotes* notes) {
  // The path is replaced even by an empty value, which clears an earlier one.
  path = std::string(SkipLineBlanks(value));
  if (notes == nullptr) return;
  if (!path.empty() && path.front() == '=') {
    notes->Add(NoteKind::kSignInValue,
               "the \"=\" is part of the path: no sign goes between a keyword and its value");
  }
}

std::string PathText(const std::string& path, std::string_view when_empty) {
  return path.empty() ? std::string(when_empty) : path;
}

void ReadNumericCriterion(std::string_view value, NumericCriterion& criterion, int32_t low,
                          int32_t high, ValueNotes* notes) {
  if (notes == nullptr) {
    ParseNumericCriterion(value, criterion, low, high);
    return;
  }
  CriterionReading reading;
  ParseNumericCriterion(value, criterion, low, high, &reading);
  // The operator is read from the criterion after parsing, so for an unknown operator text it is
  // the one that stayed.
  NoteCriterion(reading, NumericOperatorText(criterion.op), "a digit", *notes);
  // The criterion already holds the bound here, so comparing it with low tells which side was
  // passed, and the number as written comes from the reading. With bounds 0 to 255, "300" gives
  // "300 is above 255: taken as 255".
  if (reading.bounded) {
    notes->Add(NoteKind::kBounded,
               reading.digits + " is " + (criterion.value == low ? "below " : "above ") +
                   NumberToText(criterion.value) + ": taken as " + NumberToText(criterion.value));
  }
  // An empty value gets no note; only text without a digit in it does.
  if (reading.digits.empty() && SkipLineBlanks(value).size() > 0) {
    notes->Add(NoteKind::kNothingTaken, "no digits: the criterion is off");
  }
}

void ReadFlagCriterion(std::string_view value, FlagCriterion& criterion, ValueNotes* notes) {
  if (notes == nullptr) {
    ParseFlagCriterion(value, criterion);
    return;
  }
  CriterionReading reading;
  ParseFlagCriterion(value, criterion, &reading);
  NoteCriterion(reading, FlagOperatorText(criterion.op), "a letter A to Z", *notes);
  if (criterion.flags == 0 && SkipLineBlanks(value).size() > 0) {
    notes->Add(NoteKind::kNothingTaken, "no letters: the criterion is off");
  }
}

void NoteBeyondReach(const NumericCriterion& criterion, int32_t reach, std::string_view reach_is,
                     ValueNotes& notes) {
  // A value equal to the reach can still tell users apart, so only a higher one is noted.
  if (criterion.value <= reach) return;
  notes.Add(NoteKind::kBeyondReach, NumberToText(criterion.value) + " is above " +
                                        NumberToText(reach) + ", " + std::string(reach_is) +
                                        ": the criterion takes every user or none");
}

std::string NumericCriterionText(const NumericCriterion& criterion) {
  // A negative value marks a criterion that is off; 0 is a real value and is shown with its
  // operator.
  if (criterion.value < 0) return "off";
  std::string text(NumericOperatorText(criterion.op));
  text.push_back(' ');
  text.append(NumberToText(criterion.value));
  return text;
}

std::string FlagCriterionText(const FlagCriterion& criterion) {
  if (criterion.flags == 0) return "off";
  std::string text(FlagOperatorText(criterion.op));
  text.push_back(' ');
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // '@' comes right before 'A' in ASCII, so A is bit 1 and Z is bit 26. Flags of 6 (bits 1 and
    // 2) are shown as "AB", in alphabetical order whatever order they were written in.
    if (criterion.flags & (uint32_t{1} << (letter - '@'))) text.push_back(letter);
  }
  return text;
}

uint8_t GapValue(std::string_view value, ValueNotes* notes) {
  value = SkipLineBlanks(value);
  if (value.empty()) return 1;
  char first = value.front();
  // Any value that starts with a letter gives a gap of 1, whatever the word says.
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
    if (notes != nullptr) {
      notes->Add(NoteKind::kNotANumber, Quoted(value) + " is not a number: it turns the layout on");
    }
    return 1;
  }
  std::size_t used = 0;
  const int32_t number = NumberFromText(value, &used);
  // The number is bounded before it is narrowed: cast directly, 256 would become 0 and select the
  // block layout instead of the widest gap.
  const uint8_t gap = static_cast<uint8_t>(std::clamp<int32_t>(number, 0, 255));
  if (notes != nullptr) NoteBehindNumber(value.substr(used), *notes);
  // The two differ only when the bounds changed the number.
  if (notes != nullptr && gap != number) {
    notes->Add(NoteKind::kBounded,
               Quoted(value) + (number > 255 ? " is above 255" : " is no gap of 0 or more") +
                   ": taken as " + NumberToText(gap));
  }
  return gap;
}

std::string GapText(uint8_t gap) {
  const std::string text = NumberToText(gap);
  if (gap == 0) return "0 (one block per user)";
  return text + " (one line per user, columns " + text + (gap == 1 ? " blank" : " blanks") +
         " apart)";
}

int32_t NumberValue(std::string_view value, ValueNotes* notes) {
  value = SkipLineBlanks(value);
  std::size_t used = 0;
  const int32_t number = NumberFromText(value, &used);
  // `used` tells text that could not be read from a number, which the returned value alone may
  // not. An empty value passes without a note.
  if (notes != nullptr && !value.empty()) {
    if (used == 0) {
      notes->Add(NoteKind::kNotANumber, Quoted(value) + " is not a number: it is taken as -1");
    } else {
      NoteBehindNumber(value.substr(used), *notes);
    }
  }
  return number;
}

std::string NumberText(int32_t number, std::string_view up_to_zero, std::string_view above_zero) {
  const std::string text = NumberToText(number);
  if (number <= 0) return text + " (" + std::string(up_to_zero) + ")";
  // The number appears twice: 5 with "the first" gives "5 (the first 5)".
  return text + " (" + std::string(above_zero) + " " + text + ")";
}

// The result points into the caller's table, which must outlive it. The table must not be empty
// when empty_is_first is set, since its first entry is then taken without a check.
const WordChoice* ChooseWord(std::string_view value, std::span<const WordChoice> words,
                             bool empty_is_first, ValueNotes* notes) {
  value = SkipLineBlanks(value);
  if (value.empty() && empty_is_first) return &words.front();
  for (const WordChoice& choice : words) {
    // The match is on the whole remaining text and respects case, so anything behind the word
    // makes the value unknown.
    if (choice.word == value) return &choice;
  }
  if (notes != nullptr) {
    notes->ignored = IgnoredBecause::kUnknownValue;
    notes->accepted.clear();
    for (const WordChoice& choice : words) notes->accepted.push_back(choice.word);
  }
  return nullptr;
}

std::string WordText(int value, std::span<const WordChoice> words) {
  // When several words share a value, the text of the first one in the table is shown.
  for (const WordChoice& choice : words) {
    if (choice.value == value) return std::string(choice.shown);
  }
  return NumberToText(value);
}

void NoteRestNotRead(std::string_view rest, std::string_view what, ValueNotes* notes) {
  rest = SkipLineBlanks(rest);
  if (notes != nullptr && !rest.empty()) {
    notes->Add(NoteKind::kRestNotRead, "the rest of the line, " + Quoted(rest) + ", is not read: " +
                                           std::string(what) + " takes no value");
  }
}

void NoteLabelValue(LabelValue taken, std::span<const WordChoice> words, ValueNotes* notes) {
  if (notes == nullptr || taken == LabelValue::kTaken) return;
  // The range is tested first, so a value of the right form but beyond its limits is not reported
  // as an unknown word, even for a keyword that has a word list.
  if (taken == LabelValue::kOutOfRange) {
    notes->ignored = IgnoredBecause::kOutOfRange;
  } else if (words.empty()) {
    notes->ignored = IgnoredBecause::kNotOfForm;
  } else {
    notes->ignored = IgnoredBecause::kUnknownValue;
    notes->accepted.clear();
    for (const WordChoice& choice : words) notes->accepted.push_back(choice.word);
  }
}

std::string DecimalText(double number) {
  // Three decimals, rounded; -0 is shown as 0.
  const double rounded = std::round(number * 1000) / 1000;
  char text[32];
  // Comparing with 0 also catches -0: -0.0004 rounds to -0 and would otherwise be shown with a
  // minus sign. A number too long for the buffer makes the conversion fail and is shown as "?".
  const auto [end, error] = std::to_chars(text, text + sizeof text, rounded == 0 ? 0.0 : rounded,
                                          std::chars_format::fixed, 3);
  if (error != std::errc()) return "?";
  // Three decimals are written for every finite number, so the point stops the removal of zeros:
  // "10.000" becomes "10." and then "10", not "1".
  std::string shown(text, end);
  while (shown.back() == '0') shown.pop_back();
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

std::string LabelSheetText(const LabelSettings& labels) {
  // A sheet whose name is not found counts as a custom one. LabelCustomText makes the same lookup
  // with the opposite outcome, so exactly one of the two texts describes the sheet.
  if (FindLabelSheet(labels.sheet.name) == nullptr) return "none: LABEL_CUSTOM gives the sheet";
  return std::string(labels.sheet.name);
}

std::string LabelCustomText(const LabelSettings& labels) {
  if (FindLabelSheet(labels.sheet.name) != nullptr) return "(none)";
  const LabelSheet& sheet = labels.sheet;
  std::string text;
  // A braced list needs one element type, hence the casts of columns and rows; as whole numbers
  // they are shown without decimals.
  for (const double figure :
       {sheet.page_width, sheet.page_height, sheet.label_width, sheet.label_height,
        static_cast<double>(sheet.columns), static_cast<double>(sheet.rows), sheet.left, sheet.top,
        sheet.pitch_x, sheet.pitch_y}) {
    if (!text.empty()) text.push_back(' ');
    text.append(DecimalText(figure));
  }
  return text;
}

std::string LabelSkipText(const LabelSettings& labels) {
  if (labels.skip == 0) return "0 (none)";
  return NumberToText(labels.skip) + " (labels of the first sheet used already)";
}

std::string LabelOffsetText(const LabelSettings& labels) {
  return DecimalText(labels.offset_x) + " " + DecimalText(labels.offset_y) + " (mm right, down)";
}

std::string LabelFontText(const LabelSettings& labels) {
  return labels.font;
}

std::string LabelFontSizeText(const LabelSettings& labels) {
  return DecimalText(labels.font_max) + " " + DecimalText(labels.font_min) +
         " (points: the largest, the least)";
}

std::string LabelPaddingText(const LabelSettings& labels) {
  return DecimalText(labels.padding) + " mm";
}

void ReadSortKey(std::string_view value, SearchConfig& config, ValueNotes* notes) {
  SortKey key;
  if (!ParseSortKey(value, key)) {
    if (notes != nullptr) {
      notes->ignored = IgnoredBecause::kNoSortKey;
      // Blanks in front are removed here because NearestSortWords expects the first word at the
      // start.
      notes->suggestions = NearestSortWords(SkipLineBlanks(value));
    }
    return;
  }
  if (notes == nullptr) {
    AddSortKey(key, config);
    return;
  }
  // The keys in effect are compared before and after, not the stored list: a key can join the list
  // and still order nothing, such as PASSWORD while passwords are masked.
  const std::vector<SortKey> before = SortKeys(config);
  AddSortKey(key, config);
  if (SortKeys(config) == before) {
    notes->Add(NoteKind::kNoEffect,
               key.slot == kPasswordSlot
                   ? "PASSWORD orders the list only when a SHOW_PASSWORDS line stands in the file"
                   : "only the first four keys order the list: this one changes nothing");
  }
}

std::string SortKeysText(const SearchConfig& config) {
  // The text is built from the keys in effect, so stored keys that order nothing are left out.
  const std::vector<SortKey> keys = SortKeys(config);
  if (keys.empty()) return "none (the order of the user file)";
  std::string text;
  for (const SortKey& key : keys) {
    if (!text.empty()) text.append(", then ");
    text.append(SortKeyName(key));
    text.append(key.descending ? " descending" : " ascending");
  }
  return text;
}

}  // namespace selvan
