// What an installed copy gives the sysop beside the program: the man page and the example
// configuration name every keyword the program reads, and the example configuration, with its
// exchange file, makes a list from the sample BBS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "config/output_fields.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

// The man page's text with the escapes that can stand inside a word taken out: font changes
// (\fB, \fR, ...), the no-hyphenation mark \% and the zero-width \&.
std::string ManPageText() {
  std::string text = ReadWholeFile(SELVAN_SOURCE_DIR "/doc/selvan.1");
  for (std::string_view escape : {"\\fB", "\\fI", "\\fR", "\\fP", "\\%", "\\&"}) {
    for (std::size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at)) {
      text.erase(at, escape.size());
    }
  }
  return text;
}

bool IsKeywordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The words made of capitals, digits and underscores that `text` holds.
std::set<std::string> KeywordLikeWords(const std::string& text) {
  std::set<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = start;
    while (end < text.size() && IsKeywordCharacter(text[end])) ++end;
    if (end > start) words.insert(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Every keyword the configuration reader knows, from its own tables.
std::vector<std::string> EveryKeyword() {
  std::vector<std::string> keywords(SettingsKeywords().begin(), SettingsKeywords().end());
  for (const OutputField& field : kOutputFields) keywords.emplace_back(field.keyword);
  return keywords;
}

TEST(InstalledDocumentationTest, ManPageAndExampleNameEveryKeyword) {
  const struct {
    const char* name;
    std::string text;
  } documents[] = {
      {"doc/selvan.1", ManPageText()},
      {"examples/SELVAN.CFG", ReadWholeFile(SELVAN_SOURCE_DIR "/examples/SELVAN.CFG")},
  };
  for (const auto& document : documents) {
    ASSERT_FALSE(document.text.empty()) << document.name << " is missing";
    const std::set<std::string> words = KeywordLikeWords(document.text);
    for (const std::string& keyword : EveryKeyword()) {
      EXPECT_TRUE(words.count(keyword)) << document.name << " does not name " << keyword;
    }
  }
}

// An installed copy has no README beside it: the usage text sends the reader to the man page.
TEST(InstalledDocumentationTest, HelpNamesTheManPage) {
  ProcessResult help = RunSelvan({"--help"}, ProcessOptions{});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.standard_output.find("man selvan"), std::string::npos) << help.standard_output;
}

// A new version is named in four places; a release that misses one shows the old number.
TEST(InstalledDocumentationTest, EveryPlaceNamesTheProjectVersion) {
  const std::string version = SELVAN_VERSION;
  EXPECT_EQ(RunSelvan({"--version"}, ProcessOptions{}).standard_output, "selvan " + version + "\n");
  const std::string page = ReadWholeFile(SELVAN_SOURCE_DIR "/doc/selvan.1");
  const std::size_t title = page.find("\n.TH SELVAN 1 ");
  ASSERT_NE(title, std::string::npos) << "no .TH line in doc/selvan.1";
  const std::string title_line = page.substr(title + 1, page.find('\n', title + 1) - title - 1);
  EXPECT_NE(title_line.find(" \"selvan " + version + "\" "), std::string::npos) << title_line;
  const std::string changelog = ReadWholeFile(SELVAN_SOURCE_DIR "/packaging/deb/changelog");
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')),
            "selvan (" + version + ") unstable; urgency=medium")
      << "the newest changelog entry";
}

// Every line of a list that is not empty, without its CR LF.
std::vector<std::string> ListLines(const std::string& list, int& users) {
  std::vector<std::string> lines;
  users = 0;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find("\r\n", start);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(start, end - start);
    if (line.empty()) {
      ++users;  // a block ends with an empty line
    } else {
      lines.push_back(line);
    }
    start = end + 2;
  }
  return lines;
}

// The sysop's way: the example files copied into a directory of their own, the BBS on drive C:.
TEST(ExampleConfigurationTest, ListsTheLocalActiveCallersOfTheSampleBbs) {
  TempDir dir;
  ProcessOptions generator;
  ProcessResult made =
      RunProcess(SAMPLE_BBS_BINARY,
                 {"--users", "200", "--seed", "4", (dir.path() / "BBS").string()}, generator);
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;

  const std::filesystem::path work = dir.path() / "work";
  std::filesystem::create_directories(work);
  for (const char* name : {"SELVAN.CFG", "SELVAN.FON"}) {
    std::filesystem::copy_file(std::filesystem::path(SELVAN_SOURCE_DIR "/examples") / name,
                               work / name);
  }
  ProcessOptions options;
  options.directory = work;
  options.environment["SELVAN_DRIVE_C"] = dir.path().string();
  ProcessResult result = RunSelvan({}, options);

  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error,
            "Reading SELVAN.CFG ... Done!\n"
            "Reading SELVAN.FON ... Done!\n"
            "Reading USER.LST and Writing SELVAN.TXT ... Done!\n");
  int users = 0;
  const std::vector<std::string> lines = ListLines(ReadWholeFile(work / "SELVAN.TXT"), users);
  // Blocks of four fields: real name, address, city line, phone. The criteria keep some of the
  // 200 made-up users, not all of them.
  EXPECT_GT(users, 0);
  EXPECT_LT(users, 100);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(users) * 4);
  // Each phone lies in a local exchange of the example SELVAN.FON: 555-EEE-NNNN.
  const std::set<std::string> local_exchanges = {"201", "234", "267", "312", "389"};
  for (std::size_t phone = 3; phone < lines.size(); phone += 4) {
    const std::string& number = lines[phone];
    EXPECT_TRUE(number.size() == 12 && number.starts_with("555-") && number[7] == '-' &&
                local_exchanges.count(number.substr(4, 3)))
        << number;
  }
}

}  // namespace
}  // namespace selvan::testing
