#include "support/display_text.h"

#include <gtest/gtest.h>

namespace selvan {
namespace {

TEST(DisplayTextTest, Cp437TextBecomesUtf8WithControlCharactersWrittenOut) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"C:\\BBS\\DATA\\", "C:\\BBS\\DATA\\"},
      {"M\x8E"
       "DCHEN",
       "M\xC3\x84"
       "DCHEN"},  // byte 142 is A with diaeresis
      {"\a\a\aBELL", "\\x07\\x07\\x07BELL"},
      {std::string_view("A\0B", 3), "A\\x00B"},
      {"TAB\tESC\x1B[2J DEL\x7F", "TAB\\x09ESC\\x1B[2J DEL\\x7F"},
      {"\xC4\xB3", "\xE2\x94\x80\xE2\x94\x82"},  // box-drawing lines are characters, not controls
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ForDisplay(c.text), c.shown) << c.text;
}

TEST(DisplayTextTest, SystemBytesKeepTheirUtf8AndWriteOutWhatIsNoCharacter) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"/srv/j\xC3\xB6rg/bbs", "/srv/j\xC3\xB6rg/bbs"},
      {"/srv/\xE2\x82\xAC/\xF0\x9F\x98\x80", "/srv/\xE2\x82\xAC/\xF0\x9F\x98\x80"},
      {"/bbs/M\x8E", "/bbs/M\\x8E"},        // a code page 437 byte on disk
      {"/a\xC3", "/a\\xC3"},                // a sequence cut short
      {"\xC0\xAF", "\\xC0\\xAF"},           // an overlong slash
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // a surrogate
      {"x\xC2\x9B"
       "2J",
       "x\\xC2\\x9B2J"},  // C1 control: an 8-bit CSI
      {"line\nend\r", "line\\x0Aend\\x0D"},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemTextForDisplay(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace selvan
