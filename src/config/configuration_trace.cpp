#include "config/configuration_trace.h"

#include <algorithm>
#include <numeric>

#include "config/configuration.h"
#include "config/criteria.h"
#include "config/output_fields.h"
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

std::string NumericText(const NumericCriterion& criterion) {
  if (criterion.value < 0) return "off";
  std::string text(NumericOperatorText(criterion.op));
  text.push_back(' ');
  text.append(NumberToText(criterion.value));
  return text;
}

std::string FlagText(const FlagCriterion& criterion) {
  if (criterion.flags == 0) return "off";
  std::string text(FlagOperatorText(criterion.op));
  text.push_back(' ');
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (criterion.flags & (uint32_t{1} << (letter - '@'))) text.push_back(letter);
  }
  return text;
}

std::string PhoneText(PhoneSelector selector) {
  switch (selector) {
    case PhoneSelector::kOff:
      return "off";
    case PhoneSelector::kPhone:
      return "PHONE (the PHONE field)";
    case PhoneSelector::kPhone2:
      return "PHONE2 (the PHONE_2 field)";
    case PhoneSelector::kExtraPhone:
      return "EXTRAPHONE (the EXTRA_PHONE field)";
    default:
      return NumberToText(static_cast<int16_t>(selector));
  }
}

std::string SortText(const SearchConfig& config) {
  const std::vector<SortKey> keys = SortKeys(config);
  if (keys.empty()) return "none (the order of the user file)";
  std::string text;
  for (const SortKey& key : keys) {
    if (!text.empty()) text.append(", then ");
    text.append(OutputFieldOf(key.slot).keyword);
    text.append(key.descending ? " descending" : " ascending");
  }
  return text;
}

std::string PathText(const std::string& path, std::string_view when_empty) {
  return path.empty() ? std::string(when_empty) : path;
}

}  // namespace

std::string SettingValueText(std::string_view keyword, const SearchConfig& config) {
  if (keyword == "STATUS_PATH") {
    return PathText(config.status_path, "(empty: the root directory)");
  }
  if (keyword == "OUTPUT_PATH") return PathText(config.output_path, "(empty: standard output)");
  if (keyword == "OUTPUT_HEADER_PATH") return PathText(config.output_header_path, "(none)");
  if (keyword == "OUTPUT_FOOTER_PATH") return PathText(config.output_footer_path, "(none)");
  if (keyword == "SEARCH_AR") return FlagText(config.search_ar);
  if (keyword == "SEARCH_SL") return NumericText(config.search_sl);
  if (keyword == "SEARCH_DSL") return NumericText(config.search_dsl);
  if (keyword == "SEARCH_AGE") return NumericText(config.search_age);
  if (keyword == "SEARCH_LAST_CALL_DAYS") return NumericText(config.search_last_call_days);
  if (keyword == "SEARCH_BIRTHDAY_DAYS") return NumericText(config.search_birthday_days);
  if (keyword == "SORT_BY") return SortText(config);
  if (keyword == "SINGLE_LINE") {
    const std::string gap = NumberToText(config.single_line);
    if (config.single_line == 0) return "0 (one block per user)";
    return gap + " (one line per user, columns " + gap +
           (config.single_line == 1 ? " blank" : " blanks") + " apart)";
  }
  if (keyword == "SEARCH_USER_NUMBER") {
    const std::string number = NumberToText(config.search_user_number);
    if (config.search_user_number <= 0) return number + " (every user)";
    return number + " (only the user of record " + number + ")";
  }
  if (keyword == "SEARCH_LOCAL_PHONE") return PhoneText(config.search_local_phone);
  if (keyword == "SEARCH_REMOTE_PHONE") return PhoneText(config.search_remote_phone);
  if (keyword == "SHOW_PASSWORDS") return config.show_passwords ? "on" : "off (passwords masked)";
  if (keyword == "OUTPUT_FORMAT") {
    switch (config.output_format) {
      case OutputFormat::kText:
        return "TEXT";
      case OutputFormat::kCsv:
        return "CSV";
      case OutputFormat::kJson:
        return "JSON (JSON Lines in UTF-8)";
    }
  }
  if (keyword == "OUTPUT_ENCODING") {
    return config.output_encoding == OutputEncoding::kUtf8 ? "UTF8" : "CP437";
  }
  return {};
}

std::vector<SettingShown> DescribeSettings(const SearchConfig& config,
                                           const ConfigurationTrace& trace) {
  std::vector<SettingShown> settings;
  for (std::string_view keyword : SettingsKeywords()) {
    auto line = trace.setting_lines.find(keyword);
    settings.push_back({keyword, SettingValueText(keyword, config),
                        line == trace.setting_lines.end() ? 0 : line->second});
  }
  return settings;
}

std::vector<std::string> ExplainLine(const LineEffect& effect) {
  std::vector<std::string> sentences;
  const std::string keyword(effect.keyword);
  switch (effect.kind) {
    case LineKind::kBlank:
      return {"blank"};
    case LineKind::kComment:
      return {"comment"};
    case LineKind::kSetting: {
      std::string first = keyword == "SORT_BY"
                              ? "adds a sort key: the list is ordered by " + effect.taken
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
      switch (effect.ignored) {
        case IgnoredBecause::kOtherPhoneCriterion: {
          const char* other =
              keyword == "SEARCH_LOCAL_PHONE" ? "SEARCH_REMOTE_PHONE" : "SEARCH_LOCAL_PHONE";
          std::string first = "ignored: " + std::string(other) + " is set to " + effect.taken;
          if (effect.earlier_line != 0) first += " by " + LineText(effect.earlier_line);
          first += ", and only the first phone criterion given takes effect";
          sentences.push_back(std::move(first));
          break;
        }
        case IgnoredBecause::kUnknownValue: {
          std::string first = "ignored: " + keyword + " takes " + Alternatives(effect.accepted);
          first +=
              effect.value.empty() ? ", and the line gives none" : ", not " + Quoted(effect.value);
          first += "; it stays " + effect.taken + " (" +
                   (effect.earlier_line != 0 ? LineText(effect.earlier_line) : "the default") + ")";
          sentences.push_back(std::move(first));
          break;
        }
        case IgnoredBecause::kNoSortKey: {
          std::string first =
              "ignored: SORT_BY takes one output keyword, whole, then ASCENDING or DESCENDING or "
              "nothing";
          first +=
              effect.value.empty() ? ", and the line gives none" : ", not " + Quoted(effect.value);
          if (!effect.suggestions.empty()) {
            first += "; did you mean " + Alternatives(effect.suggestions) + "?";
          }
          sentences.push_back(std::move(first));
          break;
        }
        case IgnoredBecause::kNoKeyword:
        case IgnoredBecause::kNothing: {
          std::string first = "ignored: no keyword begins the line";
          if (!effect.suggestions.empty()) {
            first += "; did you mean " + Alternatives(effect.suggestions) + "?";
          }
          sentences.push_back(std::move(first));
          break;
        }
      }
      break;
  }
  if (!effect.word.empty()) {
    sentences.push_back(Quoted(effect.word) + " is read as " + keyword +
                        ", the keyword it begins with");
  }
  sentences.insert(sentences.end(), effect.notes.begin(), effect.notes.end());
  return sentences;
}

std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t bound) {
  // The distance is at least the difference in length.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > bound) return bound + 1;
  // Three rows of the table: the one before last (for swaps), the last, the one being filled.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  std::iota(last.begin(), last.end(), std::size_t{0});
  std::size_t least_last = 0;  // the least value in the last row
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t substitution = a[i - 1] == b[j - 1] ? 0 : 1;
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + substitution});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // Every later cell comes from the last two rows at no less than their least value (a swap
    // adds one to the row before): when both are above the bound, so is the distance.
    const std::size_t least = *std::min_element(row.begin(), row.end());
    if (least > bound && least_last > bound) return bound + 1;
    least_last = least;
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::vector<std::string_view> NearestKeywords(std::string_view word,
                                              const std::vector<std::string_view>& keywords,
                                              std::size_t limit) {
  std::vector<std::string_view> nearest;
  if (word.empty() || limit == 0) return nearest;
  // A slip: one edit in a short word, up to three in a long one.
  const std::size_t length = word.size();
  const std::size_t allowed = length <= 3 ? 0 : length <= 7 ? 1 : length <= 11 ? 2 : 3;
  std::size_t best = allowed + 1;
  for (std::string_view keyword : keywords) {
    const std::size_t distance = EditDistance(word, keyword, allowed);
    if (distance > allowed || distance > best || distance == 0) continue;
    if (distance < best) {
      best = distance;
      nearest.clear();
    }
    if (nearest.size() < limit) nearest.push_back(keyword);
  }
  if (!nearest.empty() || length < 4) return nearest;
  // A keyword written short (OUTPUT_FOOTER for OUTPUT_FOOTER_PATH).
  for (std::string_view keyword : keywords) {
    if (keyword.starts_with(word) && nearest.size() < limit) nearest.push_back(keyword);
  }
  return nearest;
}

}  // namespace selvan
