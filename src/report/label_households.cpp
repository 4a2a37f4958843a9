/*
 * Groups users by a normalised address and gives each group one label. HouseholdKey makes the text
 * that decides who belongs together, and JoinHouseholds compares those keys as they are, so
 * callers must fill them beforehand. It runs in two passes: the first collects the names of each
 * household in list order, the second copies the first user's label and puts the joined names into
 * it.
 */
#include "report/label_households.h"

#include <cstddef>
#include <unordered_map>

namespace selvan {

namespace {

// Appends `text` with a to z upper-cased, trimmed, each run of blanks as one blank.
void AppendFolded(std::string& key, std::string_view text) {
  // A blank is remembered and written only before a later character, which drops blanks at both
  // ends: "  12  OAK st " becomes "12 OAK ST".
  bool blank = false;
  bool any = false;
  for (const char c : text) {
    if (c == ' ') {
      blank = true;
      continue;
    }
    if (blank && any) key += ' ';
    blank = false;
    any = true;
    key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

}  // namespace

std::string HouseholdKey(std::string_view address, std::string_view city_state,
                         std::string_view postal_code) {
  // Each part behind its length, so that no text of one part can pass for another's.
  std::string key;
  // "12 Oak St", "Millbrook, MN" and "55812" give "9:12 OAK ST13:MILLBROOK, MN5:55812".
  for (const std::string_view part : {address, city_state, postal_code}) {
    std::string folded;
    AppendFolded(folded, part);
    // `key` is empty only for the first part, so an empty city or postal code does not end the key
    // but adds "0:".
    if (key.empty() && folded.empty()) return key;  // no address
    key += std::to_string(folded.size());
    key += ':';
    key += folded;
  }
  return key;
}

std::string JoinNames(std::span<const std::string> names) {
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) joined += i + 1 == names.size() ? " & " : ", ";
    joined += names[i];
  }
  return joined;
}

Households JoinHouseholds(std::span<const HouseholdMember> members) {
  // `first` points into `members`, which gives the index for `firsts` by subtraction later.
  struct Household {
    const HouseholdMember* first;
    std::vector<std::string> names;
  };
  std::vector<Household> households;
  // The map's keys are views of the members' own key strings, so nothing is copied and `members`
  // must stay in place meanwhile.
  std::unordered_map<std::string_view, std::size_t> by_key;
  uint32_t users = 0;
  for (const HouseholdMember& member : members) {
    if (member.label.lines.empty()) continue;
    ++users;
    std::size_t index = households.size();
    if (!member.key.empty()) {
      // The index offered is the one the next household will get. If the key is new, the push_back
      // at the end of the loop must fill exactly that place; if not, the user joins the household
      // found. Users with an empty key skip the map and each start a household.
      const auto [found, added] = by_key.try_emplace(member.key, households.size());
      index = found->second;
      if (!added) {
        Household& household = households[index];
        // The test for -1 comes first, since `name_line` is used as an index right after it.
        if (member.name_line >= 0 && !member.label.lines[member.name_line].empty()) {
          household.names.push_back(member.label.lines[member.name_line]);
        }
        continue;
      }
    }
    Household household{&member, {}};
    if (member.name_line >= 0 && !member.label.lines[member.name_line].empty()) {
      household.names.push_back(member.label.lines[member.name_line]);
    }
    households.push_back(std::move(household));
  }
  Households result;
  result.labels.reserve(households.size());
  result.firsts.reserve(households.size());
  for (const Household& household : households) {
    result.firsts.push_back(static_cast<uint32_t>(household.first - members.data()));
    LabelText label = household.first->label;
    // When all the names are empty, the first user's lines stay as they were.
    if (household.first->name_line >= 0 && !household.names.empty()) {
      label.lines[household.first->name_line] = JoinNames(household.names);
    }
    result.labels.push_back(std::move(label));
  }
  // Three users at one address and one elsewhere make 2 labels for 4 users, so 2 are saved.
  result.saved = users - static_cast<uint32_t>(result.labels.size());
  return result;
}

}  // namespace selvan
