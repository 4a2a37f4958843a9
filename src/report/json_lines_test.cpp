/*
 * Checks the JSON text from the bottom up: single strings through AppendJsonString first, then
 * whole lines built by AppendJsonLine from a user record. The record is filled field by field in
 * host bytes, so each line test also runs the field rendering behind it. One output string and one
 * scratch string serve the three line cases, and the output is cleared between them because the
 * function appends.
 */
#include "report/json_lines.h"

#include <gtest/gtest.h>

#include <array>

#include "host_bytes/host_bytes.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

std::string Json(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

TEST(JsonStringTest, EscapesExactlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The strings of control bytes are built with their length of 5, since a plain literal starting
  // with \0 would end at that byte and test nothing.
  const Case cases[] = {
      {"", R"("")"},
      {"plain text, 1/2 & <b>", R"("plain text, 1/2 & <b>")"},  // / and < stay as they are
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\BBS\\", R"("C:\\BBS\\")"},
      {std::string("\b\t\n\f\r", 5), R"("\b\t\n\f\r")"},
      {std::string("\0\x01\x0b\x1b\x1f", 5), R"("\u0000\u0001\u000b\u001b\u001f")"},
      {"\x7f", "\"\x7f\""},  // DEL goes out as it is
      {" ~", R"(" ~")"},
      // Code page 437 to UTF-8: e-acute, the pound sign, a box corner, 0xFF a no-break space.
      {"caf\x82 \x9c\xc9\xff", "\"caf\xc3\xa9 \xc2\xa3\xe2\x95\x94\xc2\xa0\""},
      {"\x81\"\x81", "\"\xc3\xbc\\\"\xc3\xbc\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.text), c.json) << c.text;
}

TEST(JsonStringTest, EveryByteBelow32HasItsEscape) {
  for (int byte = 0; byte < 32; ++byte) {
    const std::string json = Json(std::string(1, static_cast<char>(byte)));
    SCOPED_TRACE(byte);
    // The shortest escape is four characters with its quotes, as in "\b", and the assertion stops
    // before json[1] is read from something shorter.
    ASSERT_GE(json.size(), 4u);
    EXPECT_EQ(json[1], '\\');
    for (char c : json) EXPECT_GE(static_cast<unsigned char>(c), 32);
  }
}

TEST(JsonLineTest, MembersInPositionOrderWithTheTextsListed) {
  const Today today = MakeToday({2026, 6, 15});
  UserRecordBytes user;
  // Born 16 June 1960 and listed on 15 June 2026, the user is one day short of 66, hence the age
  // of 65.
  user.Number(17)
      .Name("JOHN O'BRIEN")
      .Set(f::USER_CITY_STATE, "Z\x81rich,")
      .Set(f::USER_ZIP, "8001")
      .Set(f::PASSWORD, "SECRET")
      .Set(f::SYSOP_NOTE, "line one\r\nline \"two\"")
      .Set(f::BIRTHDAY, 1960, 6, 16);
  const std::array<uint8_t, 6> slots = {31, 1, 5, 9, 6, 66};
  // Text already in the output must survive in front of the line.
  std::string line = "before";
  std::string scratch;
  AppendJsonLine(line, slots, UserRecord(user.data()), {&today, false}, scratch);
  EXPECT_EQ(line,
            "before{\"USER_NUMBER\":\"#17\",\"USER_NAME\":\"John O'Brien\","
            "\"USER_CITY_STATE_ZIP\":\"Z\xc3\xbcrich, 8001\",\"PASSWORD\":\"********\","
            "\"SYSOP_NOTE\":\"line one\\r\\nline \\\"two\\\"\",\"USER_AGE\":\"65\"}\n");

  line.clear();
  // With the second option true the password is shown instead of eight asterisks.
  AppendJsonLine(line, std::array<uint8_t, 1>{9}, UserRecord(user.data()), {&today, true}, scratch);
  EXPECT_EQ(line, "{\"PASSWORD\":\"Secret\"}\n");

  line.clear();
  // No slots still make a complete, empty object.
  AppendJsonLine(line, std::span<const uint8_t>(), UserRecord(user.data()), {&today, false},
                 scratch);
  EXPECT_EQ(line, "{}\n");
}

}  // namespace
}  // namespace selvan
