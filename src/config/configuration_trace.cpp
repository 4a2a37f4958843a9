/*
 * Puts the record of a configuration reading into words and finds the keywords a mistyped word may
 * stand for. ExplainLine and LineFaults each turn one LineEffect into sentences, and share
 * IgnoredSentence and WordSentence so that both word a rejected line alike. SettingValueText and
 * DescribeSettings work from the configuration instead, letting the rows of the settings table
 * describe their own values. The word functions at the end need only the text they are given:
 * NearestKeywords ranks keywords by EditDistance and falls back on a comparison of beginnings. No
 * state is kept between calls.
 */
#include "config/configuration_trace.h"

#include <algorithm>
#include <numeric>

#include "config/settings_table.h"
#include "support/text.h"

namespace selvan {

namespace {

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  quoted.append(text).push_back('"');
  return quoted;
}

std::string LineText(uint32_t line) {
  return "line " + NumberToText(static_cast<int32_t>(line));
}

// "A", "A or B", "A, B or C".
std::string Alternatives(const std::vector<std::string_view>& words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text.append(i + 1 == words.size() ? " or " : ", ");
    text.append(words[i]);
  }
  return text;
}

}  // namespace

// A keyword without a row in the settings table gives an empty string, so the caller cannot tell
// it from a setting described as empty.
std::string SettingValueText(std::string_view keyword, const SearchConfig& config) {
  const SettingRow* row = FindSetting(keyword);
  return row == nullptr ? std::string() : row->describe(*row, config);
}

std::vector<SettingShown> DescribeSettings(const SearchConfig& config,
                                           const ConfigurationTrace& trace) {
  std::vector<SettingShown> settings;
  for (const SettingRow* row : kSettingMatchOrder) {
    auto line = trace.setting_lines.find(row->keyword);
    settings.push_back({row->keyword, row->describe(*row, config),
                        line == trace.setting_lines.end() ? 0 : line->second});
  }
  return settings;
}

namespace {

// The first sentence for a line that changed nothing: why.
std::string IgnoredSentence(const LineEffect& effect) {
  const std::string keyword(effect.keyword);
  // Both fragments bring their own leading punctuation, so they can be appended as they are: the
  // value CVS gives `, not "CVS"`, and no suggestions give nothing at all.
  const std::string given =
      effect.value.empty() ? ", and the line gives none" : ", not " + Quoted(effect.value);
  const std::string nearest =
      effect.suggestions.empty() ? "" : "; did you mean " + Alternatives(effect.suggestions) + "?";
  switch (effect.ignored) {
    case IgnoredBecause::kOtherPhoneCriterion: {
      const SettingRow* row = FindSetting(effect.keyword);
      // Here `taken` holds the value of the rival criterion, the one that stays in force, and not
      // the value this line asked for.
      std::string first = "ignored: " + std::string(row != nullptr ? row->rival : "") +
                          " is set to " + effect.taken;
      if (effect.earlier_line != 0) first += " by " + LineText(effect.earlier_line);
      return first + ", and only the first phone criterion given takes effect";
    }
    case IgnoredBecause::kUnknownValue:
      return "ignored: " + keyword + " takes " + Alternatives(effect.accepted) + given +
             "; it stays " + effect.taken + " (" +
             (effect.earlier_line != 0 ? LineText(effect.earlier_line) : "the default") + ")";
    case IgnoredBecause::kNotOfForm:
    case IgnoredBecause::kOutOfRange: {
      const SettingRow* row = FindSetting(effect.keyword);
      const std::string form(row != nullptr ? row->form : "");
      const std::string stays =
          "; it stays " + effect.taken + " (" +
          (effect.earlier_line != 0 ? LineText(effect.earlier_line) : "the default") + ")";
      // Both reasons name the form and the value that stays; only a value out of range is quoted
      // first, since its form was right.
      if (effect.ignored == IgnoredBecause::kOutOfRange) {
        return "ignored: " + Quoted(effect.value) + " is out of range: " + keyword + " takes " +
               form + stays;
      }
      return "ignored: " + keyword + " takes " + form + given + stays;
    }
    // No value that stays is named, unlike the cases above.
    case IgnoredBecause::kNoSortKey:
      return "ignored: SORT_BY takes one output keyword or NEXT_BIRTHDAY, whole, then ASCENDING "
             "or DESCENDING or nothing" +
             given + nearest;
    case IgnoredBecause::kNoKeyword:
    case IgnoredBecause::kNothing:
      break;
  }
  return "ignored: no keyword begins the line" + nearest;
}

// The sentence for a keyword read from the beginning of a longer word.
std::string WordSentence(const LineEffect& effect) {
  std::string sentence = Quoted(effect.word) + " is read as " + std::string(effect.keyword) +
                         ", the keyword it begins with";
  if (!effect.word_suggestions.empty()) {
    sentence += " (did you mean " + Alternatives(effect.word_suggestions) + "?)";
  }
  return sentence;
}

}  // namespace

// The sentences keep a fixed order: what the line did, then the longer word its keyword was read
// from, then the reader's notes in the order recorded. Blank and comment lines return at once with
// one word.
std::vector<std::string> ExplainLine(const LineEffect& effect) {
  std::vector<std::string> sentences;
  const std::string keyword(effect.keyword);
  switch (effect.kind) {
    case LineKind::kBlank:
      return {"blank"};
    case LineKind::kComment:
      return {"comment"};
    case LineKind::kSetting: {
      const SettingRow* row = FindSetting(effect.keyword);
      // A row with text in `adds` supplies its own opening in place of "sets X to", for a keyword
      // whose lines add up, such as SORT_BY.
      std::string first = row != nullptr && !row->adds.empty()
                              ? std::string(row->adds) + effect.taken
                              : "sets " + keyword + " to " + effect.taken;
      if (effect.earlier_line != 0) first += ", in place of " + LineText(effect.earlier_line);
      sentences.push_back(std::move(first));
      break;
    }
    case LineKind::kOutputField: {
      std::string first =
          "output field " + keyword + " at position " + NumberToText(effect.position);
      if (effect.earlier_line != 0) {
        first += "; replaces " + LineText(effect.earlier_line) + ": position " +
                 NumberToText(effect.emptied_position) + " now holds nothing";
      }
      sentences.push_back(std::move(first));
      break;
    }
    case LineKind::kIgnored:
      sentences.push_back(IgnoredSentence(effect));
      break;
  }
  if (!effect.word.empty()) sentences.push_back(WordSentence(effect));
  for (const LineNote& note : effect.notes) sentences.push_back(note.text);
  return sentences;
}

// Unlike ExplainLine, this says nothing about what a line achieved: a setting or output field adds
// sentences only for a longer word, a note or a replaced line, so an empty result means none of
// these applied.
std::vector<std::string> LineFaults(const LineEffect& effect) {
  std::vector<std::string> faults;
  const std::string keyword(effect.keyword);
  switch (effect.kind) {
    case LineKind::kBlank:
    case LineKind::kComment:
      return faults;
    case LineKind::kIgnored:
      // Without a keyword near its first word the line passes for prose, so it is no fault; with a
      // suggestion it is reported as a likely slip.
      if (effect.ignored == IgnoredBecause::kNoKeyword && effect.suggestions.empty()) {
        return faults;
      }
      faults.push_back(IgnoredSentence(effect));
      break;
    case LineKind::kSetting:
    case LineKind::kOutputField:
      break;
  }
  if (!effect.word.empty()) faults.push_back(WordSentence(effect));
  for (const LineNote& note : effect.notes) faults.push_back(note.text);
  // The kind has to be checked as well: on an ignored line `earlier_line` names the line whose
  // value stays, and nothing was replaced.
  if (effect.earlier_line != 0 && effect.kind == LineKind::kSetting) {
    faults.push_back(LineText(effect.earlier_line) + " sets " + keyword +
                     " too, and this line replaces it: keep one of the two");
  } else if (effect.earlier_line != 0 && effect.kind == LineKind::kOutputField) {
    faults.push_back(LineText(effect.earlier_line) + " lists " + keyword +
                     " too, and this line takes its place: position " +
                     NumberToText(effect.emptied_position) + " now holds nothing");
  }
  return faults;
}

namespace {

// The characters a keyword is made of, as a slip may write them: a to z for A to Z, - for _.
char Folded(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c == '-' ? '_' : c;
}

// Without `hyphens` only capitals, digits and underscores count, so the line must be upper-cased
// beforehand. With it, lower case and hyphens are folded first, and "Output-Footer x.txt" yields
// "Output-Footer".
bool IsWordCharacter(char c, bool hyphens) {
  c = hyphens ? Folded(c) : c;
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The result is a view into `line`, which must outlive it; it is empty when the first character
// belongs to no word.
std::string_view LeadingWord(std::string_view line, bool hyphens) {
  std::size_t end = 0;
  while (end < line.size() && IsWordCharacter(line[end], hyphens)) ++end;
  return line.substr(0, end);
}

bool BeginsFolded(std::string_view text, std::string_view start) {
  if (start.size() > text.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (Folded(text[i]) != Folded(start[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view FirstWord(std::string_view line) {
  return LeadingWord(line, false);
}

std::string_view WrittenWord(std::string_view line) {
  return LeadingWord(line, true);
}

// `bound` must stay below the largest size_t, as bound + 1 would otherwise wrap to 0 and read as a
// perfect match; the default is one less for that reason.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t bound) {
  // The distance is at least the difference in length.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > bound) return bound + 1;
  // Three rows of the table: the one before last (for swaps), the last, the one being filled.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  // Row 0 of the table: building the first j characters of `b` from nothing takes j insertions.
  std::iota(last.begin(), last.end(), std::size_t{0});
  std::size_t least_last = 0;  // the least value in the last row
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1;
      // The three ways to reach a cell: drop a character of `a`, insert one of `b`, or pair the
      // two at no cost when they fold alike.
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + substitution});
      // A swap spans two characters of each text, hence the row before last. For LS against SL,
      // before[0] + 1 gives 1 where two substitutions would give 2.
      if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
          Folded(a[i - 2]) == Folded(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Every later cell comes from the last two rows at no less than their least value (a swap
    // adds one to the row before): when both are above the bound, so is the distance.
    const std::size_t least = *std::min_element(row.begin(), row.end());
    if (least > bound && least_last > bound) return bound + 1;
    least_last = least;
    // Rotates the three rows without copying. The oldest becomes the next `row`, and its stale
    // cells do no harm because each is written before it is read.
    std::swap(before, last);
    std::swap(last, row);
  }
  // The last finished row was swapped into `last`. With `a` empty the loop never ran and row 0
  // gives the length of `b`.
  return last[b.size()];
}

std::vector<std::string_view> NearestKeywords(std::string_view word,
                                              const std::vector<std::string_view>& keywords,
                                              std::size_t limit) {
  std::vector<std::string_view> nearest;
  if (word.empty() || limit == 0) return nearest;
  // A slip: one edit in a short word, up to three in a long one.
  const std::size_t length = word.size();
  // By length: up to 3 characters allow no edit, 4 to 7 one, 8 to 11 two, 12 or more three.
  // SEARCH_S has 8, so SEARCH_SL, one edit away, is within reach.
  const std::size_t allowed = length <= 3 ? 0 : length <= 7 ? 1 : length <= 11 ? 2 : 3;
  // One above the allowance, so the first keyword within reach becomes the best so far.
  std::size_t best = allowed + 1;
  for (std::string_view keyword : keywords) {
    // Only an identical spelling is passed over; one that differs in case or hyphens is still
    // offered, at distance 0.
    if (keyword == word) continue;
    const std::size_t distance = EditDistance(word, keyword, allowed);
    if (distance > allowed || distance > best) continue;
    // A closer keyword throws out all those found before, so the result holds only ties for the
    // least distance, in the order of `keywords`.
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (nearest.size() < limit) nearest.push_back(keyword);
  }
  if (!nearest.empty() || length < 4) return nearest;
  // A keyword written short (OUTPUT_FOOTER for OUTPUT_FOOTER_PATH).
  for (std::string_view keyword : keywords) {
    // OUTPUT_FOOTER lacks five characters of OUTPUT_FOOTER_PATH, more than the three edits
    // allowed, and is found only here. Words under four characters never get this far.
    if (BeginsFolded(keyword, word) && nearest.size() < limit) nearest.push_back(keyword);
  }
  return nearest;
}

}  // namespace selvan
