/*
 * Checks label building on a hand-made user record, code page 437 bytes in and UTF-8 lines out,
 * together with the name line, the household key and the dropping of control characters.
 */
#include "report/label_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

TEST(LabelLinesTest, LinesAreTheListedFieldsInUtf8WithoutControlsOrEmptyLines) {
  UserRecordBytes bytes;
  bytes.Set(f::USER_NAME, "JEROME COTE")
      .Set(f::USER_REAL_NAME, "J\x82r\x93me\x07 C\x93t\x82")
      .Set(f::USER_ADDRESS, "")
      .Set(f::USER_CITY_STATE, "Rivi\x8Are, QC")
      .Set(f::USER_ZIP, "J0K 1T9");
  const RenderOptions options;
  // Slot 3, the empty address, gives no line and slot 5 joins city, state and zip, so four slots
  // make three lines.
  const uint8_t slots[] = {kUserRealNameSlot, 3, 5, kUserNameSlot};
  const HouseholdMember member = LabelOfUser(UserRecord(bytes.data()), slots, options);
  EXPECT_EQ(member.label.lines,
            (std::vector<std::string>{"J\xC3\xA9r\xC3\xB4me C\xC3\xB4t\xC3\xA9",
                                      "Rivi\xC3\xA8re, QC J0K 1T9", "Jerome Cote"}));
  EXPECT_EQ(member.name_line, 0);
  EXPECT_EQ(member.key, "");  // no address

  bytes.Set(f::USER_ADDRESS, "8269 rue des \x90rables");
  const uint8_t name_last[] = {3, kUserNameSlot};
  const HouseholdMember other = LabelOfUser(UserRecord(bytes.data()), name_last, options);
  EXPECT_EQ(other.name_line, 1);  // USER_NAME when the real name is not listed
  // The record's mixed-case texts give the same key as capitals.
  EXPECT_EQ(other.key, HouseholdKey("8269 RUE DES \x90RABLES", "RIVI\x8ARE, QC", "J0K 1T9"));

  std::string text;
  // The literal is split before "d", a hex digit that would otherwise extend the escape.
  AppendLabelText(text, std::string("a\tb\r\nc\x7F\x1B"
                                    "d\x01",
                                    9));
  EXPECT_EQ(text, "abcd");
}

}  // namespace
}  // namespace selvan
