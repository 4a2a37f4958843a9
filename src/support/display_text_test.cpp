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

// A path shown on the console, whose text is code page 437: the characters of a UTF-8 name as
// code page 437 has them, the bytes of a name from the configuration as they are.
TEST(DisplayTextTest, SystemBytesInCodePage437) {
  const struct {
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"/srv/bbs/c/BBS/STATUS.DAT", "/srv/bbs/c/BBS/STATUS.DAT"},
      {"/srv/j\xC3\xB6rg/\xC3\x89T\xC3\x89", "/srv/j\x94rg/\x90T\x90"},  // o-umlaut, E-acute
      {"/srv/\xE2\x95\x94\xCE\xB1", "/srv/\xC9\xE0"},                    // a box corner, alpha
      {"/srv/\xE2\x82\xAC/\xF0\x9F\x98\x80", "/srv/?/?"},                // none in code page 437
      {"/bbs/M\x8E.TXT", "/bbs/M\x8E.TXT"},  // a code page 437 byte from the configuration
      {"/a\xC3", "/a\xC3"},                  // a sequence cut short
  };
  for (const auto& c : cases) EXPECT_EQ(SystemTextAsCp437(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace selvan
