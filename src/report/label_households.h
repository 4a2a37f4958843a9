// One label per household: the users of one address share a label that names them all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "report/label_layout.h"

namespace selvan {

// A user's label with what groups it: the household key (HouseholdKey) and which of its lines
// holds the name (-1: none does).
struct HouseholdMember {
  LabelText label;
  std::string key;
  int name_line = -1;
};

// The key that users of one household share: the address, the city and state and the postal
// code, each with a to z upper-cased, blanks at either end trimmed and every run of blanks
// inside taken as one. Empty when the address is empty: users without an address are no
// household.
std::string HouseholdKey(std::string_view address, std::string_view city_state,
                         std::string_view postal_code);

// "A", "A & B", "A, B & C", ...
std::string JoinNames(std::span<const std::string> names);

struct Households {
  std::vector<LabelText> labels;  // in the order of each household's first user
  std::vector<uint32_t> firsts;   // for each label, its first user's index among the members
  uint32_t saved = 0;             // labels fewer than one per user
};

// Users of one key share one label: the first user's lines, its name line holding the names of
// them all in list order (names that are empty left out). Users without lines take no label
// and join none.
Households JoinHouseholds(std::span<const HouseholdMember> members);

}  // namespace selvan
