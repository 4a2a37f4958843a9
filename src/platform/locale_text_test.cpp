#include "platform/locale_text.h"

#include <gtest/gtest.h>

namespace selvan {
namespace {

// ASCII, a Latin letter, a line-drawing character and a symbol, in locales that are always
// there and one that is not installed anywhere.
TEST(EncodeInLocaleTest, WritesWhatTheCharacterSetHasAndNothingElse) {
  const std::u32string text = U"A~\u00E9\u2500\u263A";
  struct Case {
    const char* locale;
    std::vector<std::string> encoded;
  } const cases[] = {
      {"C", {"A", "~", "", "", ""}},
      {"POSIX", {"A", "~", "", "", ""}},
      {"C.UTF-8", {"A", "~", "\xC3\xA9", "\xE2\x94\x80", "\xE2\x98\xBA"}},
      {"xx_NOWHERE.ISO-8859-1", {"A", "~", "", "", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeInLocale(text, c.locale), c.encoded) << c.locale;
  }
  EXPECT_TRUE(EncodeInLocale(U"", "C").empty());
}

}  // namespace
}  // namespace selvan
