#include "support/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace selvan {
namespace {

TEST(Cp437Test, LowerHalfMapsToItself) {
  for (int byte = 0; byte < 128; ++byte) {
    EXPECT_EQ(Cp437CodePoint(static_cast<uint8_t>(byte)), static_cast<char32_t>(byte)) << byte;
  }
  const std::string ascii = "\a\a\aUnable to read SELVAN.CFG!\r\n";
  EXPECT_EQ(Cp437ToUtf8(ascii), ascii);
}

TEST(Cp437Test, UpperHalfHasItsGlyphs) {
  const struct {
    uint8_t byte;
    char32_t code_point;
    std::string utf8;
  } cases[] = {
      {0x80, U'\u00C7', "\xC3\x87"},      // C cedilla, first of the table
      {0x84, U'\u00E4', "\xC3\xA4"},      // a umlaut
      {0x9E, U'\u20A7', "\xE2\x82\xA7"},  // peseta sign
      {0x9F, U'\u0192', "\xC6\x92"},      // florin
      {0xB0, U'\u2591', "\xE2\x96\x91"},  // light shade
      {0xC4, U'\u2500', "\xE2\x94\x80"},  // single horizontal line
      {0xC9, U'\u2554', "\xE2\x95\x94"},  // double top-left corner
      {0xCD, U'\u2550', "\xE2\x95\x90"},  // double horizontal line
      {0xDB, U'\u2588', "\xE2\x96\x88"},  // full block
      {0xE1, U'\u00DF', "\xC3\x9F"},      // sharp s
      {0xE3, U'\u03C0', "\xCF\x80"},      // pi
      {0xFE, U'\u25A0', "\xE2\x96\xA0"},  // black square
      {0xFF, U'\u00A0', "\xC2\xA0"},      // no-break space, last of the table
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437CodePoint(c.byte), c.code_point) << int{c.byte};
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8) << int{c.byte};
  }
}

TEST(Cp437Test, EveryUpperByteBecomesOneNonAsciiCharacter) {
  for (int byte = 128; byte < 256; ++byte) {
    const std::string utf8 = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    ASSERT_GE(utf8.size(), 2u) << byte;
    // A lead byte announces exactly the continuation bytes that follow.
    const auto lead = static_cast<unsigned char>(utf8[0]);
    const std::size_t expected_size = lead >= 0xE0 ? 3 : 2;
    EXPECT_EQ(utf8.size(), expected_size) << byte;
    for (std::size_t i = 1; i < utf8.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(utf8[i]) & 0xC0, 0x80) << byte;
    }
  }
}

TEST(Cp437Test, AppendsBehindExistingText) {
  std::string out = "[";
  AppendCp437AsUtf8(out, "\xC9\xCD\xBB ok");
  EXPECT_EQ(out, "[\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 ok");
}

}  // namespace
}  // namespace selvan
