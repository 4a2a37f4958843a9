// What the configuration reader did with every line of the file, kept when `selvan --check`
// asks for it (a normal run keeps nothing), and the words in which it is explained.
//
// The reader itself fills the record as it handles each line, so an explanation can never
// differ from what a run makes of the line.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/exchange_file.h"
#include "config/settings.h"

namespace selvan {

enum class LineKind : uint8_t {
  kBlank,
  kComment,      // begins with %
  kSetting,      // a settings keyword took the line
  kOutputField,  // an output keyword took the line
  kIgnored,      // the line changed nothing
};

// Why a line changed nothing.
enum class IgnoredBecause : uint8_t {
  kNothing,              // it was not ignored
  kNoKeyword,            // it begins with no keyword
  kOtherPhoneCriterion,  // SEARCH_LOCAL_PHONE while SEARCH_REMOTE_PHONE is set, or the reverse
  kUnknownValue,         // its keyword takes only the values in `accepted`
  kNoSortKey,            // SORT_BY without an output keyword (and a direction) as its value
  kNotOfForm,            // its value is not of the form its keyword takes (the row's `form`)
  kOutOfRange,           // its value is of that form, but beyond what the setting allows
};

// What else the reader did with a value, beside the line's explanation. Together with `word`,
// `earlier_line` and `ignored` of the line's effect, the kinds tell every line that was not
// taken exactly as written.
enum class NoteKind : uint8_t {
  kSignInValue,      // a "=" between keyword and value became part of the value
  kSkipped,          // characters the value's kind does not take were skipped
  kUnknownOperator,  // an operator outside the criterion's table: the one before stays
  kBounded,          // a number outside its bounds was held to the nearer one
  kBeyondReach,      // a number past every value a user can have
  kNothingTaken,     // the value held nothing the criterion takes: it is off
  kNotANumber,       // a word where a number goes
  kRestNotRead,      // the rest of the line behind a keyword that takes no value
  kNoEffect,         // a value that changes nothing the run does
};

struct LineNote {
  NoteKind kind;
  std::string text;  // a sentence of the explanation
};

struct LineEffect {
  uint32_t number = 0;  // from 1
  std::string text;     // the line as read, blanks around it trimmed (code page 437)
  LineKind kind = LineKind::kBlank;
  // The keyword that took the line; for an ignored line, the keyword it names, if any.
  std::string_view keyword;
  // The line's first word, when the keyword is only the beginning of it (USER_NAMES), and the
  // keywords nearest that word other than the one it was read as (PHONE_2 for PHONE2).
  std::string word;
  std::vector<std::string_view> word_suggestions;
  // The value as the line gives it, blanks in front of it trimmed.
  std::string value;
  // The value as taken, in the configuration's own words (">= 255", "C:\BBS", "PHONE2"); for a
  // value that was not taken, the value that stays.
  std::string taken;
  // What else the reader did with the value: bounded, cut, an operator left alone, characters
  // skipped, the rest of the line not read.
  std::vector<LineNote> notes;
  // The earlier line whose setting or output position this one replaces; for an ignored line,
  // the line that set the value that stays (kUnknownValue) or the other phone criterion
  // (kOtherPhoneCriterion). 0: none, or the default.
  uint32_t earlier_line = 0;
  // Output keywords: the field's slot, the position it now holds, and the position that the
  // earlier line of the same keyword held, which no field holds any more.
  int slot = 0;
  int32_t position = 0;
  int32_t emptied_position = 0;
  IgnoredBecause ignored = IgnoredBecause::kNothing;
  std::vector<std::string_view> accepted;  // kUnknownValue: the values the keyword takes
  // kNoKeyword: the keywords nearest the first word; kNoSortKey: the output keywords nearest
  // the value's first word.
  std::vector<std::string_view> suggestions;
};

struct ConfigurationTrace {
  std::string path;  // the configuration file's name as the reader chose it
  bool opened = false;
  std::string open_failure;  // the system's reason when it could not be opened
  bool read = false;         // every line was read and the file closed
  std::string read_failure;  // otherwise the system\'s reason
  std::vector<LineEffect> lines;
  // The line that last set each settings keyword, and the line that gave each output slot its
  // position (index: slot).
  std::map<std::string_view, uint32_t> setting_lines;
  std::array<uint32_t, kOutputSlots + 1> slot_lines{};
  ExchangeReading exchanges;  // SELVAN.FON, when a phone criterion asked for it
};

// The explanation of one line, as sentences (the first says what the line did).
std::vector<std::string> ExplainLine(const LineEffect& effect);

// What keeps the line from being read as written, a sentence for each fault: ignored while it
// looks like a keyword line (its first word within reach of a keyword, a value the keyword does
// not take, a phone criterion shut out), a keyword read from the beginning of a longer word, a
// value not read whole or outside its keyword's table or range, an earlier line replaced.
// Empty for a line read as written, and for one that looks like prose or a comment of another
// style (far from every keyword).
std::vector<std::string> LineFaults(const LineEffect& effect);

// The value of one settings keyword, in the configuration's own words ("off", ">= 20").
std::string SettingValueText(std::string_view keyword, const SearchConfig& config);

// One setting as understood: its keyword, its value, and the line that set it (0: default).
struct SettingShown {
  std::string_view keyword;
  std::string value;
  uint32_t line = 0;
};

// Every settings keyword, in the order lines are matched against them, with its value.
std::vector<SettingShown> DescribeSettings(const SearchConfig& config,
                                           const ConfigurationTrace& trace);

// The first word of a normalised line: its letters, digits and underscores up to anything else.
std::string_view FirstWord(std::string_view line);
// The same with hyphens too, as a keyword may be mistyped (OUTPUT-ENCODING): the word that the
// nearest keywords are looked for.
std::string_view WrittenWord(std::string_view line);

// The keywords nearest to `word` by edit distance (adjacent letters swapped count as one
// edit), at most `limit` of them, and only when close enough to be a slip; failing that, the
// keywords that `word` is the beginning of. Letters are compared without regard to case, and a
// hyphen is taken for an underscore, so a keyword written so is nearest of all. Empty when none
// is near.
std::vector<std::string_view> NearestKeywords(std::string_view word,
                                              const std::vector<std::string_view>& keywords,
                                              std::size_t limit = 3);

// Edit distance of the two texts: insertions, deletions, substitutions and swaps of adjacent
// characters each count one; a and A are the same character, and so are - and _. Once the
// distance is sure to be above `bound` (texts whose lengths differ by more, say), the work stops
// and some value above `bound` is returned.
std::size_t EditDistance(std::string_view a, std::string_view b,
                         std::size_t bound = std::numeric_limits<std::size_t>::max() - 1);

}  // namespace selvan
