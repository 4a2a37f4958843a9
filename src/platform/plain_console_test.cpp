/*
 * The tests drive a console over a temporary file, read the file back and compare its bytes, so
 * the order of writes is checked along with the translation. One scripted run of calls serves both
 * the raw and the UTF-8 case. The locale test changes the environment of the whole test process,
 * and a guard object puts it back at the end.
 */
#include "platform/plain_console.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

namespace selvan {
namespace {

// Runs `write` on a plain console over a temporary file and returns what reached the file.
template <typename Write>
std::string Transcript(bool utf8, Write write) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  // An ASSERT macro returns without a value, so it cannot be used in a function that returns a
  // string; the failed EXPECT and this return take its place.
  if (file == nullptr) return {};
  {
    PlainConsole console(file, utf8);
    write(console);
  }
  std::fflush(file);
  std::rewind(file);
  std::string contents;
  char buffer[256];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
  std::fclose(file);
  return contents;
}

// Goes through a run in which an error message follows an open head. The title, the window and the
// spinner calls are there to show that they add nothing to the transcript.
void ErrorBehindAHead(Console& console) {
  console.HideCursor();
  console.ShowTitleScreen(TitleBox{std::string(80, '\xCD'), "", "", "", ""});
  console.SetMessageWindow();
  console.WriteMessage("Reading SELVAN.CFG ... ");
  for (uint32_t count = 1; count <= 5; ++count) console.AdvanceSpinner(count);
  console.WriteMessageLine(std::string(kBells) + "Unable to read SELVAN.CFG!");
  // Each byte becomes three in UTF-8: C4 turns into E2 94 80 and B3 into E2 94 82.
  console.WriteMessage("\xC4\xB3 ");
  console.WriteMessageLine("");
  console.RestoreCursor();
}

TEST(PlainConsoleTest, WritesMessagesAsTheyAre) {
  EXPECT_EQ(Transcript(false, ErrorBehindAHead),
            "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n\xC4\xB3 \n");
}

TEST(PlainConsoleTest, TranslatesCodePage437ToUtf8) {
  EXPECT_EQ(Transcript(true, ErrorBehindAHead),
            "Reading SELVAN.CFG ... \a\a\aUnable to read SELVAN.CFG!\n"
            "\xE2\x94\x80\xE2\x94\x82 \n");
  // Byte 82 becomes the two bytes C3 A9, while BEL passes through unchanged.
  EXPECT_EQ(Transcript(true, [](Console& c) { c.WriteMessageLine("caf\x82 \xC4\a"); }),
            "caf\xC3\xA9 \xE2\x94\x80\a\n");
}

// Another writer to the same stream (the list on a terminal) lands inside an open line, unless
// the console keeps its lines whole; a line still open at the end is shown all the same.
TEST(PlainConsoleTest, WholeLinesKeepAnotherWriterOutOfALine) {
  for (bool whole_lines : {false, true}) {
    SCOPED_TRACE(whole_lines);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      PlainConsole console(file, true, whole_lines);
      console.WriteMessage("Reading USER.LST ... ");
      console.AdvanceSpinner(1);
      // Written to the console's own stream, so its place in the file shows whether the head was
      // already out: after the head by default, before it with whole lines.
      std::fputs("#1\r\n", file);
      console.WriteMessageLine("Done!");
      console.WriteMessage("Adding \xC4 ... ");
      // With whole lines, this call is what brings the unfinished "Adding" text to the file.
      console.RestoreCursor();
    }
    std::rewind(file);
    std::string contents;
    char buffer[256];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    std::fclose(file);
    EXPECT_EQ(contents, whole_lines ? "#1\r\nReading USER.LST ... Done!\nAdding \xE2\x94\x80 ... "
                                    : "Reading USER.LST ... #1\r\nDone!\nAdding \xE2\x94\x80 ... ");
  }
}

// Sets the locale variables for one test and puts the old values back.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that the
      // destructor can unset it again.
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
  }
  ~LocaleVariables() {
    for (const auto& [name, value] : saved_) Set(name, value ? value->c_str() : nullptr);
  }
  static void Set(const std::string& name, const char* value) {
    if (value == nullptr) {
      ::unsetenv(name.c_str());
    } else {
      ::setenv(name.c_str(), value, 1);
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(PlainConsoleTest, LocaleIsUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } const cases[] = {
      {nullptr, nullptr, nullptr, false},     {nullptr, nullptr, "en_US.UTF-8", true},
      {nullptr, nullptr, "de_DE.utf8", true}, {nullptr, nullptr, "C.Utf-8", true},
      {nullptr, nullptr, "C", false},         {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL rules
      {"", "POSIX", "en_US.UTF-8", false},   // an empty one is passed over
      {"", "", "en_US.UTF-8", true},          {nullptr, "C.UTF-8", "C", true},
      {"en_GB.UTF8", "C", "C", true},
  };
  LocaleVariables restore;
  for (const Case& c : cases) {
    // All three are set or unset for each case, so neither the previous case nor the caller's
    // environment affects the result.
    LocaleVariables::Set("LC_ALL", c.lc_all);
    LocaleVariables::Set("LC_CTYPE", c.lc_ctype);
    LocaleVariables::Set("LANG", c.lang);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace selvan
