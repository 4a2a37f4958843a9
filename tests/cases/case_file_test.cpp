// The case format itself: a body gives back the bytes it was written from, whatever they are,
// and a case file is read and written again as it was.
#include "case_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace selvan::golden {
namespace {

std::string RoundTrip(const std::string& bytes, const char* name = "LIST.TXT") {
  Section section;
  section.expect = true;
  section.name = name;
  section.style = DefaultStyle(name);
  EncodeBody(bytes, section);
  std::string back, error;
  EXPECT_TRUE(DecodeBody(section, back, error)) << error;
  return back;
}

TEST(CaseFileTest, BodiesGiveBackTheirBytes) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // as the case file shows them
  };
  const Case cases[] = {
      {"", {}},
      {"Amy\r\n\r\nBob\r\n\r\n", {"Amy", "", "Bob", ""}},
      {"{\"A\":\"x\\\\xyz\"}\n", {"{\"A\":\"x\\\\xyz\"}"}},  // LF ends, no escapes decoded
      {"no end", {"no end"}},
      {"Amy    #1 \r\n", {"Amy    #1 |"}},                      // trailing blanks shown
      {"J\x82R\x93ME C:\\x\r\n", {"J\\x82R\\x93ME C:\\x5Cx"}},  // code page 437 bytes
      {"\a\a\aUnable\n", {"\\x07\\x07\\x07Unable"}},
      {"--- not a section\r\n", {"\\x2D-- not a section"}},
      {"mixed\r\nends\n", {"mixed\\x0D", "ends"}},
      {"J\xC3\xA9r\xC3\xB4me\r\n", {"J\xC3\xA9r\xC3\xB4me"}},  // UTF-8 stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Section section;
    section.name = "LIST.TXT";
    EncodeBody(c.bytes, section);
    EXPECT_EQ(section.lines, c.lines);
    EXPECT_EQ(RoundTrip(c.bytes), c.bytes);
    EXPECT_EQ(RoundTrip(c.bytes, "console"), c.bytes);
  }
  // Any bytes at all, drawn from those that need care.
  std::mt19937 random(1226);
  const std::string alphabet = std::string("\r\n\\x|- a5\xC3\xA9\x82\x07\t") + '\0';
  for (int n = 0; n < 3000; ++n) {
    std::string bytes(random() % 24, ' ');
    for (char& byte : bytes) byte = alphabet[random() % alphabet.size()];
    ASSERT_EQ(RoundTrip(bytes), bytes);
  }
}

TEST(CaseFileTest, ACaseIsReadAndWrittenAgainAsItWas) {
  const std::string text =
      "# A comment.\n"
      "today 2026-12-24\n"
      "args ONE.CFG\n"
      "status 1\n"
      "--- SELVAN.CFG\n"
      "USER_NAME\n"
      "--- C:\\BBS\\DATA\\USER.LST users\n"
      "user\n"
      "USER_NAME=AMY\n"
      "--- expect LIST.TXT bars\n"
      "Amy |\n"
      "--- expect console\n"
      "Done!\n";
  CaseFile file;
  std::string error;
  ASSERT_TRUE(ParseCaseFile(text, file, error)) << error;
  EXPECT_EQ(file.today, "2026-12-24");
  EXPECT_EQ(file.args, std::vector<std::string>{"ONE.CFG"});
  EXPECT_EQ(file.status, 1);
  ASSERT_EQ(file.sections.size(), 4u);
  EXPECT_EQ(file.sections[1].kind, "users");
  EXPECT_EQ(file.sections[1].lines, (std::vector<std::string>{"user", "USER_NAME=AMY"}));
  std::string bytes;
  ASSERT_TRUE(DecodeBody(file.sections[2], bytes, error)) << error;
  EXPECT_EQ(bytes, "Amy \r\n");
  ASSERT_TRUE(DecodeBody(file.sections[3], bytes, error)) << error;
  EXPECT_EQ(bytes, "Done!\n");
  EXPECT_EQ(WriteCaseFile(file), text);

  // A status of 0 is left out; one that a case did not give comes behind today's date.
  file.status = 0;
  EXPECT_EQ(WriteCaseFile(file).find("status"), std::string::npos);
  file.prologue = {"today 2026-12-24"};
  file.status = 2;
  EXPECT_TRUE(WriteCaseFile(file).starts_with("today 2026-12-24\nstatus 2\n---"));

  for (const char* broken : {"--- SELVAN.CFG\n", "today 24/12/26\n", "today 2026-12-24\nlater\n",
                             "today 2026-12-24\n--- expect LIST.TXT sorted\n"}) {
    SCOPED_TRACE(broken);
    EXPECT_FALSE(ParseCaseFile(broken, file, error));
  }
  ASSERT_TRUE(ParseCaseFile("today 2026-12-24\n--- expect LIST.TXT bars\nAmy\n", file, error));
  EXPECT_FALSE(DecodeBody(file.sections[0], bytes, error));
  EXPECT_EQ(error, "line 3: the section's lines end with '|'");
}

}  // namespace
}  // namespace selvan::golden
