// The host's files written as text: every kind of value stores what the byte builders store, and
// a line that cannot be read is named with its number.
#include "host_bytes/record_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host_bytes/host_bytes.h"

namespace selvan::host_bytes {
namespace {

namespace f = user;

// The text is read into a whole user file and compared byte for byte with one the setters build,
// so a field stored at a wrong offset or a stray byte elsewhere fails as well.
TEST(RecordTextTest, EveryKindOfValueStoresWhatTheBuildersStore) {
  // The comment line and the blank line add no record, and LF and CR LF endings may be mixed. \x82
  // is four characters in the text and becomes one byte, while the backslash of C:\BBS stays as it
  // is.
  const std::string text =
      "# two users; the second has a field of every kind\n"
      "user\n"
      "USER_NAME=JOHN SMITH\n"
      "\n"
      "user\r\n"
      "USER_NAME=J\\x82R\\x93ME C:\\BBS\r\n"
      "USER_ZIP=52241\n"
      "GENDER=\\x46\n"
      "SECURITY_LEVEL=255\n"
      "DEFAULT_YES_NO=-1\n"
      "FOWARDED_MAIL=-2\n"
      "HIGHEST_BAUD=65535\n"
      "BIRTHDAY=1977-13-00\n"
      "LAST_CALL_TIME=23:59:58\n"
      "TOTAL_TIME_ON=1234.5\n"
      "VOTES=1,22,255\n"
      "ACCESS_RESTRICTION_FLAGS=AZ@\n"
      "SPECIAL_FLAGS=AX\n"
      "CONFIGURATION_FLAGS=C\n"
      "USER_NUMBER=9\n";
  // A user without a USER_NUMBER line is numbered by position, as the first one shows; here the 2
  // is replaced by the 9 set last.
  UserRecordBytes second = User(2, "J\x82R\x93ME C:\\BBS");
  // Month 13 and day 0 fit the packed bits and are kept without a calendar check. In SPECIAL_FLAGS
  // A is bit 0 and X bit 23, whereas the access flags put @ at bit 0 and A at bit 1.
  second.Set(f::USER_ZIP, "52241")
      .Set(f::GENDER, 'F')
      .Set(f::SECURITY_LEVEL, 255)
      .Set(f::DEFAULT_YES_NO, -1)
      .Set(f::FOWARDED_MAIL, -2)
      .Set(f::HIGHEST_BAUD, 65535)
      .Set(f::BIRTHDAY, 1977, 13, 0)
      .Set(f::LAST_CALL_TIME, 23, 59, 58)
      .Set(f::TOTAL_TIME_ON, 1234.5)
      .Set(f::VOTES, {1, 22, 255})
      .SetAccessFlags("AZ@")
      .SetFlags(f::SPECIAL_FLAGS, 1u | 1u << 23)
      .SetFlags(f::CONFIGURATION_FLAGS, 1u << 2)
      .Set(f::USER_NUMBER, 9);
  std::string file, error;
  ASSERT_TRUE(UserFileFromText(text, file, error)) << error;
  EXPECT_EQ(file, UserFile({User(1, "JOHN SMITH"), second}));

  // The string still holds three records from the call above, so equality also shows that the
  // result replaces the old content.
  ASSERT_TRUE(UserFileFromText("", file, error)) << error;
  EXPECT_EQ(file, UserFile({}));  // record 0 alone

  std::string status;
  ASSERT_TRUE(
      StatusRecordFromText("DataPath=C:\\BBS\\DATA\\\nAltDataPath=D:\\ALT\\\n"
                           "DataPathCheck=1\n",
                           status, error))
      << error;
  EXPECT_EQ(status, StatusRecord("C:\\BBS\\DATA\\", "D:\\ALT\\", 1).bytes());
}

TEST(RecordTextTest, ALineThatCannotBeReadIsNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"USER_NAME=X\n", "line 1: a field before the first \"user\" line"},
      {"user\nUSER_NAMES=X\n", "line 2: no field is named \"USER_NAMES\""},
      {"user\nUSER_NAME\n", "line 2: expected FIELD=value, not \"USER_NAME\""},
      {"user\nSECURITY_LEVEL=256\n",
       "line 2: SECURITY_LEVEL: expected a number from -128 to 255, not \"256\""},
      {"user\n\nGENDER=FM\n", "line 3: GENDER: expected one character, not \"FM\""},
      {"user\nBIRTHDAY=1899-01-01\n",
       "line 2: BIRTHDAY: expected a date YYYY-MM-DD (1900 to 2027, month up to 15, day up to "
       "31), not \"1899-01-01\""},
      {"user\nVOTES=1,,2\n",
       "line 2: VOTES: expected numbers from 0 to 255 joined by commas, no more than the array "
       "holds, not \"1,,2\""},
      {"user\nSPECIAL_FLAGS=Y\n",
       "line 2: SPECIAL_FLAGS: expected the letters of the flags, "
       "not \"Y\""},
      {"user\nUSER_NAME=\\x4\n", "line 2: USER_NAME: a \\x without two hex digits after it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string file, error;
    EXPECT_FALSE(UserFileFromText(c.text, file, error));
    EXPECT_EQ(error, c.error);
  }
  std::string status, error;
  // Status text needs no "user" line and knows only its own fields, so a user field's name is
  // refused here.
  EXPECT_FALSE(StatusRecordFromText("DataPath=C:\\\nSECURITY_LEVEL=1\n", status, error));
  EXPECT_EQ(error, "line 2: no field is named \"SECURITY_LEVEL\"");
}

}  // namespace
}  // namespace selvan::host_bytes
