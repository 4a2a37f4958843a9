// The settings keywords, one row each: the keyword, the group it is matched in, where its value
// goes, how the value is read and how it is shown. The configuration reader, the recording
// reader of `selvan --check` and the check's settings listing all go through these rows, so a
// new setting is one row here, beside its member in SearchConfig; a value of a new kind also
// needs that kind's reader (setting_values.h) and a row maker below.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "config/output_fields.h"
#include "config/setting_values.h"
#include "config/settings.h"

namespace selvan {

// Where a keyword is matched: before the output keywords (the original settings) or after them
// (the keywords added later, so that no older keyword changes meaning).
enum class SettingGroup : uint8_t { kBeforeOutputFields, kAfterOutputFields };

struct SettingRow;

// Reads the rest of a line behind the row's keyword into the settings; `notes` as in
// setting_values.h.
using SettingReader = void (*)(const SettingRow& row, std::string_view value, SearchConfig& config,
                               ValueNotes* notes);
// The row's value in the configuration's own words ("off", ">= 20", "C:\BBS").
using SettingDescriber = std::string (*)(const SettingRow& row, const SearchConfig& config);

struct SettingRow {
  std::string_view keyword = {};
  SettingGroup group = SettingGroup::kBeforeOutputFields;
  SettingReader read = nullptr;
  SettingDescriber describe = nullptr;
  // What the value's kind reads and shows it with.
  int32_t low = 0;  // the bounds of a numeric criterion
  int32_t high = 0;
  // A numeric criterion whose users' values stop short of `high`: the highest value there is,
  // and what it is ("the most days there are to a next birthday"). A number above it takes
  // every user or none.
  int32_t reach = 0;
  std::string_view reach_is = {};
  std::span<const WordChoice> words = {};  // the words an enumerated value takes
  std::string_view shown_off = {};         // a value that is empty, off, or 0 or less
  std::string_view shown_on = {};          // a value that is on, or above 0
  // A criterion that another one, its rival, shuts out while that one is set: a line of it then
  // matches no keyword. The rival's keyword, and whether it is set.
  std::string_view rival = {};
  bool (*shut_out)(const SearchConfig& config) = nullptr;
  // Lines that add to the value rather than replace it (sort keys): the words that explain such
  // a line, the value in effect following them.
  std::string_view adds = {};
  // A setting whose default is not one value but follows another setting (the encoding follows
  // the layout): that setting's keyword. What the row shows changes with it.
  std::string_view follows = {};
  // The form of the value, for the explanation of a value that is not of it or out of range
  // ("<dx> <dy>: millimetres from -10 to 10 each").
  std::string_view form = {};
  // Another keyword that sets the same value (LABEL_SHEET and LABEL_CUSTOM both give the
  // sheet): a line of either takes the place of the other's.
  std::string_view shares = {};
  // The value is read as the line writes it, not upper-cased as the line is matched: the name
  // of a file the run creates, which takes the case it was written in.
  bool as_written = false;
};

namespace setting_rows {

using C = SearchConfig;
using enum SettingGroup;

template <auto kMember>
using MemberType = std::remove_cvref_t<decltype(std::declval<C&>().*kMember)>;

constexpr WordChoice Choice(std::string_view word, auto value, std::string_view shown) {
  return {word, static_cast<int>(value), shown};
}

// The words that the enumerated settings take, and how each is shown.
inline constexpr WordChoice kPhoneWords[] = {
    Choice("PHONE", PhoneSelector::kPhone, "PHONE (the PHONE field)"),
    Choice("PHONE2", PhoneSelector::kPhone2, "PHONE2 (the PHONE_2 field)"),
    Choice("EXTRAPHONE", PhoneSelector::kExtraPhone, "EXTRAPHONE (the EXTRA_PHONE field)"),
};
inline constexpr WordChoice kFormatWords[] = {
    Choice("TEXT", OutputFormat::kText, "TEXT"),
    Choice("CSV", OutputFormat::kCsv, "CSV"),
    Choice("JSON", OutputFormat::kJson, "JSON (JSON Lines in UTF-8)"),
    Choice("LABELS", OutputFormat::kLabels, "LABELS (address labels as a PDF)"),
};
inline constexpr WordChoice kEncodingWords[] = {
    Choice("CP437", OutputEncoding::kCp437, "CP437"),
    Choice("UTF8", OutputEncoding::kUtf8, "UTF8"),
};
inline constexpr WordChoice kDateWords[] = {
    Choice("ISO", OutputDates::kIso, "ISO (YYYY-MM-DD in CSV and JSON Lines)"),
    Choice("DOS", OutputDates::kDos, "DOS (MM/DD/YY)"),
};
inline constexpr WordChoice kFormulaWords[] = {
    Choice("GUARD", CsvFormulas::kGuard, "GUARD (a CSV cell that would start a formula is text)"),
    Choice("ALLOW", CsvFormulas::kAllow, "ALLOW (CSV cells as they are)"),
};

// The built-in label sheets by name.
inline constexpr auto kSheetWords = [] {
  std::array<WordChoice, kLabelSheets.size()> words{};
  for (std::size_t i = 0; i < kLabelSheets.size(); ++i) {
    words[i] = {kLabelSheets[i].name, static_cast<int>(i), kLabelSheets[i].name};
  }
  return words;
}();

// The kinds of value, each a row maker for the member the value goes to.

// A DOS path, as long as the line gives it.
template <auto kMember>
constexpr SettingRow Path(SettingGroup group, std::string_view keyword,
                          std::string_view when_empty) {
  return {.keyword = keyword,
          .group = group,
          .read = [](const SettingRow&, std::string_view value, C& c,
                     ValueNotes* notes) { ReadPath(value, c.*kMember, notes); },
          .describe = [](const SettingRow& row,
                         const C& c) { return PathText(c.*kMember, row.shown_off); },
          .shown_off = when_empty};
}

// OUTPUT_PATH: a path as above, which also tells that the list's name was given. The list is
// a file the run creates, so its name keeps the case it is written in (`active50.csv`). Its
// default follows the layout: a PDF of labels that no line names is SELVAN.PDF
// (FinishSettings).
constexpr SettingRow ListPath(SettingGroup group, std::string_view keyword,
                              std::string_view when_empty) {
  return {.keyword = keyword,
          .group = group,
          .read =
              [](const SettingRow&, std::string_view value, C& c, ValueNotes* notes) {
                ReadPath(value, c.output_path, notes);
                c.output_path_given = true;
              },
          .describe =
              [](const SettingRow& row, const C& c) {
                if (!c.output_path_given && c.output_format == OutputFormat::kLabels) {
                  return std::string(kDefaultLabelsPath) + " (the default of a PDF of labels)";
                }
                return PathText(c.output_path, row.shown_off);
              },
          .shown_off = when_empty,
          .follows = "OUTPUT_FORMAT",
          .as_written = true};
}

// A numeric criterion whose number is held to low..high; the users' values reach no further
// than `reach`, `reach_is` says why (none: as far as `high`).
template <auto kMember>
constexpr SettingRow Numeric(SettingGroup group, std::string_view keyword, int32_t low,
                             int32_t high, int32_t reach = 0, std::string_view reach_is = {}) {
  return {
      .keyword = keyword,
      .group = group,
      .read =
          [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
            ReadNumericCriterion(value, c.*kMember, row.low, row.high, notes);
            if (notes != nullptr && row.reach != 0) {
              NoteBeyondReach(c.*kMember, row.reach, row.reach_is, *notes);
            }
          },
      .describe = [](const SettingRow&, const C& c) { return NumericCriterionText(c.*kMember); },
      .low = low,
      .high = high,
      .reach = reach,
      .reach_is = reach_is};
}

// A criterion of access-restriction flags.
template <auto kMember>
constexpr SettingRow Flags(SettingGroup group, std::string_view keyword) {
  return {.keyword = keyword,
          .group = group,
          .read = [](const SettingRow&, std::string_view value, C& c,
                     ValueNotes* notes) { ReadFlagCriterion(value, c.*kMember, notes); },
          .describe = [](const SettingRow&, const C& c) { return FlagCriterionText(c.*kMember); }};
}

// The gap of the single-line layout.
template <auto kMember>
constexpr SettingRow Gap(SettingGroup group, std::string_view keyword) {
  return {.keyword = keyword,
          .group = group,
          .read = [](const SettingRow&, std::string_view value, C& c,
                     ValueNotes* notes) { c.*kMember = GapValue(value, notes); },
          .describe = [](const SettingRow&, const C& c) { return GapText(c.*kMember); }};
}

// A whole number, shown with what it means at 0 or less and above.
template <auto kMember>
constexpr SettingRow Number(SettingGroup group, std::string_view keyword,
                            std::string_view up_to_zero, std::string_view above_zero) {
  return {
      .keyword = keyword,
      .group = group,
      .read = [](const SettingRow&, std::string_view value, C& c,
                 ValueNotes* notes) { c.*kMember = NumberValue(value, notes); },
      .describe = [](const SettingRow& row,
                     const C& c) { return NumberText(c.*kMember, row.shown_off, row.shown_on); },
      .shown_off = up_to_zero,
      .shown_on = above_zero};
}

// One of a few words, the value stored as the enumerator the word stands for.
template <auto kMember>
constexpr SettingRow Word(SettingGroup group, std::string_view keyword,
                          std::span<const WordChoice> words) {
  return {.keyword = keyword,
          .group = group,
          .read =
              [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
                if (const WordChoice* choice = ChooseWord(value, row.words, false, notes)) {
                  c.*kMember = static_cast<MemberType<kMember>>(choice->value);
                }
              },
          .describe = [](const SettingRow& row,
                         const C& c) { return WordText(static_cast<int>(c.*kMember), row.words); },
          .words = words};
}

// The encoding of the field texts: a word of kEncodingWords, or without a line the default of
// the layout (EncodingOf), which follows OUTPUT_FORMAT wherever that stands.
constexpr SettingRow Encoding(SettingGroup group, std::string_view keyword) {
  return {.keyword = keyword,
          .group = group,
          .read =
              [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
                if (const WordChoice* choice = ChooseWord(value, row.words, false, notes)) {
                  c.output_encoding = static_cast<OutputEncoding>(choice->value);
                }
              },
          .describe =
              [](const SettingRow& row, const C& c) {
                std::string text = WordText(static_cast<int>(EncodingOf(c)), row.words);
                if (!c.output_encoding && c.output_format == OutputFormat::kCsv) {
                  text += " (the default of a CSV list)";
                }
                return text;
              },
          .words = kEncodingWords,
          .follows = "OUTPUT_FORMAT"};
}

// The phone field a phone criterion looks at (PHONE when the line names none). The first phone
// criterion given takes effect: while its rival is set, a line of this one matches no keyword.
template <auto kMember, auto kRival>
constexpr SettingRow Phone(SettingGroup group, std::string_view keyword, std::string_view rival) {
  return {.keyword = keyword,
          .group = group,
          .read =
              [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
                if (const WordChoice* choice = ChooseWord(value, row.words, true, notes)) {
                  c.*kMember = static_cast<PhoneSelector>(choice->value);
                }
              },
          .describe =
              [](const SettingRow& row, const C& c) {
                if (c.*kMember == PhoneSelector::kOff) return std::string(row.shown_off);
                return WordText(static_cast<int>(c.*kMember), row.words);
              },
          .words = kPhoneWords,
          .shown_off = "off",
          .rival = rival,
          .shut_out = [](const C& c) { return c.*kRival != PhoneSelector::kOff; }};
}

// A keyword that takes no value and turns its setting on.
template <auto kMember>
constexpr SettingRow Switch(SettingGroup group, std::string_view keyword, std::string_view on,
                            std::string_view off) {
  return {
      .keyword = keyword,
      .group = group,
      .read =
          [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
            c.*kMember = true;
            NoteRestNotRead(value, row.keyword, notes);
          },
      .describe = [](const SettingRow& row,
                     const C& c) { return std::string(c.*kMember ? row.shown_on : row.shown_off); },
      .shown_off = off,
      .shown_on = on};
}

// A setting of the address labels (SearchConfig::labels), read by its reader in
// label_settings.h and shown by `kShow`. A value the reader does not take is ignored.
using LabelReader = LabelValue (*)(std::string_view value, LabelSettings& labels);
using LabelShower = std::string (*)(const LabelSettings& labels);

template <LabelReader kRead, LabelShower kShow>
constexpr SettingRow Label(SettingGroup group, std::string_view keyword, std::string_view form,
                           std::span<const WordChoice> words = {}, std::string_view shares = {}) {
  return {
      .keyword = keyword,
      .group = group,
      .read = [](const SettingRow& row, std::string_view value, C& c,
                 ValueNotes* notes) { NoteLabelValue(kRead(value, c.labels), row.words, notes); },
      .describe = [](const SettingRow&, const C& c) { return kShow(c.labels); },
      .words = words,
      .form = form,
      .shares = shares};
}

// A label setting that takes no value and turns its switch on.
template <LabelReader kRead, bool LabelSettings::*kMember>
constexpr SettingRow LabelSwitch(SettingGroup group, std::string_view keyword, std::string_view on,
                                 std::string_view off) {
  return {.keyword = keyword,
          .group = group,
          .read =
              [](const SettingRow& row, std::string_view value, C& c, ValueNotes* notes) {
                (void)kRead(value, c.labels);
                NoteRestNotRead(value, row.keyword, notes);
              },
          .describe =
              [](const SettingRow& row, const C& c) {
                return std::string(c.labels.*kMember ? row.shown_on : row.shown_off);
              },
          .shown_off = off,
          .shown_on = on};
}

// A key that orders the list; the lines add up (SearchConfig::sort_by, SortKeys).
constexpr SettingRow SortBy(SettingGroup group, std::string_view keyword) {
  return {.keyword = keyword,
          .group = group,
          .read = [](const SettingRow&, std::string_view value, C& c,
                     ValueNotes* notes) { ReadSortKey(value, c, notes); },
          .describe = [](const SettingRow&, const C& c) { return SortKeysText(c); },
          .adds = "adds a sort key: the list is ordered by "};
}

// The rows, the group matched before the output keywords first; kSettingMatchOrder gives the
// order in which a line is tried against them.
inline constexpr SettingRow kRows[] = {
    Path<&C::status_path>(kBeforeOutputFields, "STATUS_PATH", "(empty: the root directory)"),
    ListPath(kBeforeOutputFields, "OUTPUT_PATH", "(empty: standard output)"),
    Path<&C::output_header_path>(kBeforeOutputFields, "OUTPUT_HEADER_PATH", "(none)"),
    Path<&C::output_footer_path>(kBeforeOutputFields, "OUTPUT_FOOTER_PATH", "(none)"),
    Flags<&C::search_ar>(kBeforeOutputFields, "SEARCH_AR"),
    Numeric<&C::search_sl>(kBeforeOutputFields, "SEARCH_SL", 0, 255),
    Numeric<&C::search_dsl>(kBeforeOutputFields, "SEARCH_DSL", 0, 255),
    Numeric<&C::search_age>(kBeforeOutputFields, "SEARCH_AGE", 0, 255),
    Gap<&C::single_line>(kBeforeOutputFields, "SINGLE_LINE"),
    Number<&C::search_user_number>(kBeforeOutputFields, "SEARCH_USER_NUMBER", "every user",
                                   "only the user of record"),
    Numeric<&C::search_last_call_days>(kBeforeOutputFields, "SEARCH_LAST_CALL_DAYS", 0, 2500),
    Phone<&C::search_local_phone, &C::search_remote_phone>(
        kBeforeOutputFields, "SEARCH_LOCAL_PHONE", "SEARCH_REMOTE_PHONE"),
    Phone<&C::search_remote_phone, &C::search_local_phone>(
        kBeforeOutputFields, "SEARCH_REMOTE_PHONE", "SEARCH_LOCAL_PHONE"),
    Switch<&C::show_passwords>(kAfterOutputFields, "SHOW_PASSWORDS", "on",
                               "off (passwords masked)"),
    Word<&C::output_format>(kAfterOutputFields, "OUTPUT_FORMAT", kFormatWords),
    Encoding(kAfterOutputFields, "OUTPUT_ENCODING"),
    SortBy(kAfterOutputFields, "SORT_BY"),
    Numeric<&C::search_birthday_days>(kAfterOutputFields, "SEARCH_BIRTHDAY_DAYS", 0, 2500, 365,
                                      "the most days there are to a next birthday"),
    Word<&C::output_dates>(kAfterOutputFields, "OUTPUT_DATES", kDateWords),
    Word<&C::csv_formulas>(kAfterOutputFields, "CSV_FORMULAS", kFormulaWords),
    Label<ReadLabelSheet, LabelSheetText>(kAfterOutputFields, "LABEL_SHEET", "", kSheetWords,
                                          "LABEL_CUSTOM"),
    Label<ReadLabelCustom, LabelCustomText>(
        kAfterOutputFields, "LABEL_CUSTOM",
        "<page-w> <page-h> <label-w> <label-h> <cols> <rows> <left> <top> <pitch-x> <pitch-y>: "
        "millimetres with a decimal dot, columns and rows whole numbers up to 100, the labels "
        "on a page of at most 1000 mm each way and not overlapping",
        {}, "LABEL_SHEET"),
    Label<ReadLabelSkip, LabelSkipText>(kAfterOutputFields, "LABEL_SKIP",
                                        "a whole number from 0 to 999"),
    Label<ReadLabelOffset, LabelOffsetText>(kAfterOutputFields, "LABEL_OFFSET",
                                            "<dx> <dy>: millimetres from -10 to 10 each"),
    Label<ReadLabelFont, LabelFontText>(kAfterOutputFields, "LABEL_FONT", "a font family"),
    Label<ReadLabelFontSize, LabelFontSizeText>(kAfterOutputFields, "LABEL_FONT_SIZE",
                                                "<max> <min>: points, with 4 <= min <= max <= 72"),
    Label<ReadLabelPadding, LabelPaddingText>(kAfterOutputFields, "LABEL_PADDING",
                                              "millimetres from 0 to 10"),
    LabelSwitch<ReadLabelOutlines, &LabelSettings::outlines>(
        kAfterOutputFields, "LABEL_OUTLINES", "on (each label's outline drawn)", "off"),
    LabelSwitch<ReadLabelHouseholds, &LabelSettings::households>(
        kAfterOutputFields, "LABEL_HOUSEHOLDS", "on (one label per household)",
        "off (one label per user)"),
};

inline constexpr std::size_t kCount = std::size(kRows);

}  // namespace setting_rows

inline constexpr std::span<const SettingRow> kSettingRows = setting_rows::kRows;

// The rows in the order a line is tried against their keywords: the group matched before the
// output keywords, then the group after them; within a group the rows' order, except that a
// keyword that is the beginning of later ones of its group is tried after them, the longer
// first, so that every keyword can be reached.
template <std::size_t kCount>
constexpr std::array<const SettingRow*, kCount> MatchOrder(const SettingRow (&rows)[kCount]) {
  // Each row moves behind the last later row of its group whose keyword it begins.
  std::array<std::size_t, kCount> anchor{};
  for (std::size_t i = 0; i < kCount; ++i) {
    anchor[i] = i;
    for (std::size_t j = i + 1; j < kCount; ++j) {
      if (rows[j].group == rows[i].group && rows[j].keyword.starts_with(rows[i].keyword)) {
        anchor[i] = j;
      }
    }
  }
  std::array<std::size_t, kCount> indices{};
  for (std::size_t i = 0; i < kCount; ++i) indices[i] = i;
  std::sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
    if (rows[a].group != rows[b].group) return rows[a].group < rows[b].group;
    if (anchor[a] != anchor[b]) return anchor[a] < anchor[b];
    if (rows[a].keyword.size() != rows[b].keyword.size()) {
      return rows[a].keyword.size() > rows[b].keyword.size();
    }
    return a < b;
  });
  std::array<const SettingRow*, kCount> order{};
  for (std::size_t i = 0; i < kCount; ++i) order[i] = &rows[indices[i]];
  return order;
}

inline constexpr std::array<const SettingRow*, setting_rows::kCount> kSettingMatchOrder =
    MatchOrder(setting_rows::kRows);

// The rows of one group, in the order a line is tried against them.
constexpr std::span<const SettingRow* const> SettingsMatchedIn(SettingGroup group) {
  const std::span<const SettingRow* const> order = kSettingMatchOrder;
  const auto before =
      static_cast<std::size_t>(std::count_if(order.begin(), order.end(), [](const SettingRow* row) {
        return row->group == SettingGroup::kBeforeOutputFields;
      }));
  return group == SettingGroup::kBeforeOutputFields ? order.first(before) : order.subspan(before);
}

// The row of a settings keyword; null for any other word.
constexpr const SettingRow* FindSetting(std::string_view keyword) {
  for (const SettingRow& row : kSettingRows) {
    if (row.keyword == keyword) return &row;
  }
  return nullptr;
}

namespace setting_rows {

// Every row has a keyword of its own, rivals name each other, and so do rows that share a value.
// (That every row has its reader and describer is a test's to say: a sanitizing build cannot
// compare addresses with null at compile time, so this looks at the rows by their index.)
constexpr bool RowsAreWhole() {
  for (std::size_t i = 0; i < kCount; ++i) {
    const SettingRow& row = kRows[i];
    if (row.keyword.empty()) return false;
    std::size_t rivals = 0;
    for (std::size_t j = 0; j < kCount; ++j) {
      if (j != i && kRows[j].keyword == row.keyword) return false;
      if (kRows[j].keyword == row.rival) {
        if (kRows[j].rival != row.keyword || kRows[j].group != row.group) return false;
        ++rivals;
      }
    }
    if (rivals != (row.rival.empty() ? 0 : 1)) return false;
    if (!row.shares.empty()) {
      std::size_t partner = kCount;
      for (std::size_t j = 0; j < kCount; ++j) {
        if (kRows[j].keyword == row.shares) partner = j;
      }
      if (partner == kCount || kRows[partner].shares != row.keyword) return false;
    }
  }
  return true;
}
static_assert(RowsAreWhole());

// No keyword, of a setting or an output field, is tried after one that begins it, so that each
// reaches its own row: the groups' order is fixed, and within a group the order above sees to it.
constexpr bool EveryKeywordIsReachable() {
  std::array<std::string_view, kCount + kOutputSlots> keywords{};
  std::size_t next = 0;
  for (const SettingRow* row : SettingsMatchedIn(kBeforeOutputFields)) {
    keywords[next++] = row->keyword;
  }
  for (uint8_t slot : kOutputMatchOrder) keywords[next++] = OutputFieldOf(slot).keyword;
  for (const SettingRow* row : SettingsMatchedIn(kAfterOutputFields)) {
    keywords[next++] = row->keyword;
  }
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    for (std::size_t j = i + 1; j < keywords.size(); ++j) {
      if (keywords[j].starts_with(keywords[i])) return false;
    }
  }
  return true;
}
static_assert(EveryKeywordIsReachable());

}  // namespace setting_rows

}  // namespace selvan
