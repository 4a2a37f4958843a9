#include "report/label_households.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace selvan {
namespace {

HouseholdMember Member(std::string name, std::string address, std::string city, std::string zip) {
  HouseholdMember member;
  member.label.lines = {name, address, city + " " + zip};
  member.key = HouseholdKey(address, city, zip);
  member.name_line = 0;
  return member;
}

TEST(HouseholdsTest, KeysFoldLettersAndBlanksOnly) {
  const std::string key = HouseholdKey("12 Oak St", "Millbrook, MN", "55812");
  EXPECT_EQ(HouseholdKey("  12  OAK st ", "MILLBROOK,   mn", " 55812"), key);
  EXPECT_NE(HouseholdKey("12 Oak St.", "Millbrook, MN", "55812"), key);
  EXPECT_NE(HouseholdKey("12 Oak St", "Millbrook, MN", "55813"), key);
  EXPECT_NE(HouseholdKey("12 OakSt", "Millbrook, MN", "55812"), key);
  // Only a to z fold: é (0x82) and É (0x90) stay apart.
  EXPECT_NE(HouseholdKey("1 rue \x82", "X", "1"), HouseholdKey("1 rue \x90", "X", "1"));
  // One part's text cannot pass for the next part's.
  EXPECT_NE(HouseholdKey("1 A", "B", "C"), HouseholdKey("1", "A B", "C"));
  // Without an address nobody is a household.
  EXPECT_EQ(HouseholdKey("   ", "Millbrook, MN", "55812"), "");
}

TEST(HouseholdsTest, NamesAreJoinedWithCommasAndAnAmpersand) {
  const std::vector<std::string> names = {"Anne Smith", "Bob Smith", "Carl Smith", "Dora Smith"};
  EXPECT_EQ(JoinNames({names.data(), 1}), "Anne Smith");
  EXPECT_EQ(JoinNames({names.data(), 2}), "Anne Smith & Bob Smith");
  EXPECT_EQ(JoinNames({names.data(), 3}), "Anne Smith, Bob Smith & Carl Smith");
  EXPECT_EQ(JoinNames(names), "Anne Smith, Bob Smith, Carl Smith & Dora Smith");
}

TEST(HouseholdsTest, UsersOfOneAddressShareTheFirstUsersLabel) {
  std::vector<HouseholdMember> members = {
      Member("Anne Smith", "12 Oak St", "Millbrook, MN", "55812"),
      Member("Carl Young", "5 Elm Ave", "Tamarack, MN", "55844"),
      Member("Bob Smith", "12  OAK ST", "MILLBROOK, MN", "55812"),
      Member("Nobody Home", "", "Millbrook, MN", "55812"),
      Member("Also Nobody", "", "Millbrook, MN", "55812"),
      Member("Carl Smith", "12 oak st", "millbrook, mn", "55812"),
      Member("Dan Young", "5 Elm Ave", "Tamarack, MN", "55844"),
  };
  HouseholdMember no_lines;
  no_lines.key = members[0].key;
  members.insert(members.begin() + 1, no_lines);  // takes no label and joins none
  HouseholdMember unnamed = Member("", "5 Elm Ave", "Tamarack, MN", "55844");
  unnamed.label.lines.erase(unnamed.label.lines.begin());
  unnamed.name_line = -1;
  members.push_back(unnamed);  // shares the label, adds no name

  const Households households = JoinHouseholds(members);
  ASSERT_EQ(households.labels.size(), 4u);
  EXPECT_EQ(households.saved, 4u);  // 8 users with lines on 4 labels
  EXPECT_EQ(households.labels[0].lines,
            (std::vector<std::string>{"Anne Smith, Bob Smith & Carl Smith", "12 Oak St",
                                      "Millbrook, MN 55812"}));
  EXPECT_EQ(
      households.labels[1].lines,
      (std::vector<std::string>{"Carl Young & Dan Young", "5 Elm Ave", "Tamarack, MN 55844"}));
  EXPECT_EQ(households.labels[2].lines[0], "Nobody Home");
  EXPECT_EQ(households.labels[3].lines[0], "Also Nobody");
  // Each label names its first user among the members (the user without lines counted).
  EXPECT_EQ(households.firsts, (std::vector<uint32_t>{0, 2, 4, 5}));
}

}  // namespace
}  // namespace selvan
