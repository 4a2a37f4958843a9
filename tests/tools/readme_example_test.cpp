// The README's CSV list for a mail merge, held against the program: the configuration it shows,
// run on the sample BBS it names, writes exactly the rows it shows, accented letters and quoting
// included; and the MAILING.CFG that `make demo` runs is that configuration. Its JSON Lines
// example is the same list's first users with the fields its lines name. Its address labels are
// the demo's LABELS.CFG, and its picture of their first sheet is the one `make demo` draws.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "process_runner.h"

namespace selvan::sample {
namespace {

using selvan::testing::ProcessOptions;
using selvan::testing::ReadWholeFile;
using selvan::testing::RunProcess;
using selvan::testing::TempDir;

std::vector<std::string> SplitLines(std::string_view text, std::string_view line_end) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(line_end, start)) != std::string_view::npos;
       start = end + line_end.size()) {
    lines.emplace_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// A section of the README: its text, and the lines of its first two code blocks (for the CSV
// lists the configuration, then the list; for JSON Lines the list).
struct CsvExample {
  std::string text;
  std::vector<std::string> configuration;
  std::vector<std::string> rows;
};

CsvExample ReadmeCsvExample(const std::string& heading =
                                "### Lists for spreadsheets and mail "
                                "merges\n") {
  const std::string readme = ReadWholeFile(SELVAN_SOURCE_DIR "/README.md");
  CsvExample example;
  const std::size_t start = readme.find(heading);
  if (start == std::string::npos) return example;
  const std::size_t end = readme.find("\n#", start + heading.size());
  example.text = readme.substr(start, end == std::string::npos ? end : end - start);

  std::vector<std::string>* block = nullptr;
  int blocks = 0;
  for (const std::string& line : SplitLines(example.text, "\n")) {
    if (line.starts_with("```")) {
      if (block != nullptr) {
        block = nullptr;
      } else if (blocks < 2) {
        block = blocks++ == 0 ? &example.configuration : &example.rows;
      }
    } else if (block != nullptr) {
      block->push_back(line);
    }
  }
  return example;
}

// The number behind `option ` in `text`, as written ("" when the option is not there).
std::string OptionValue(const std::string& text, const std::string& option) {
  const std::size_t at = text.find(option + " ");
  if (at == std::string::npos) return {};
  std::size_t begin = at + option.size() + 1;
  std::size_t end = begin;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(begin, end - begin);
}

TEST(ReadmeExampleTest, CsvListIsWhatSelvanWritesFromTheSampleBbs) {
  const CsvExample example = ReadmeCsvExample();
  ASSERT_FALSE(example.configuration.empty()) << "no configuration block in the README section";
  ASSERT_GE(example.rows.size(), 2u) << "no CSV block in the README section";
  const std::string users = OptionValue(example.text, "--users");
  const std::string seed = OptionValue(example.text, "--seed");
  ASSERT_FALSE(users.empty() || seed.empty()) << "the README names no --users and --seed";

  TempDir temp;
  ProcessOptions options;
  options.directory = temp.path();
  const auto made =
      RunProcess(SAMPLE_BBS_BINARY, {"--users", users, "--seed", seed, "BBS"}, options);
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;

  // The configuration as a sysop would save it from the README: CR LF lines.
  std::string configuration;
  for (const std::string& line : example.configuration) configuration += line + "\r\n";
  temp.Write("BBS/EXAMPLE.CFG", configuration);
  options.directory = temp.path() / "BBS";
  options.environment["SELVAN_DRIVE_C"] = temp.path().string();
  const auto result = selvan::testing::RunSelvan({"EXAMPLE.CFG"}, options);
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;

  std::string expected;
  for (const std::string& row : example.rows) expected += row + "\r\n";
  EXPECT_EQ(ReadWholeFile(temp.path() / "BBS" / "MAILING.CSV"), expected);
  // What the example shows off: letters beyond ASCII, a field in quotes for its comma, a
  // doubled quote and an empty field.
  EXPECT_NE(expected.find("\xC3\xA9"), std::string::npos) << "no é in the example";
  EXPECT_NE(expected.find(", "), std::string::npos);
  EXPECT_NE(expected.find("\"\""), std::string::npos);
  EXPECT_NE(expected.find(",\r\n"), std::string::npos);

  // The demo runs the sample directory's MAILING.CFG: the same lines, comments aside.
  std::vector<std::string> demo_lines;
  for (const std::string& line :
       SplitLines(ReadWholeFile(temp.path() / "BBS" / "MAILING.CFG"), "\r\n")) {
    if (!line.empty() && line[0] != '%') demo_lines.push_back(line);
  }
  EXPECT_EQ(demo_lines, example.configuration);
}

// The keywords of the members of a JSON Lines line, in order: every "KEYWORD": in it.
std::vector<std::string> MemberKeywords(const std::string& line) {
  std::vector<std::string> keywords;
  for (std::size_t at = 0; (at = line.find('"', at)) != std::string::npos;) {
    std::size_t end = at + 1;
    while (end < line.size() && ((line[end] >= 'A' && line[end] <= 'Z') || line[end] == '_' ||
                                 (line[end] >= '0' && line[end] <= '9'))) {
      ++end;
    }
    if (end > at + 1 && line.compare(end, 2, "\":") == 0) {
      keywords.push_back(line.substr(at + 1, end - at - 1));
      at = end + 2;
    } else {
      at = end;
    }
  }
  return keywords;
}

TEST(ReadmeExampleTest, JsonLinesAreTheCsvExamplesFirstUsers) {
  const CsvExample csv = ReadmeCsvExample();
  const CsvExample json = ReadmeCsvExample("### JSON Lines for scripts\n");
  ASSERT_FALSE(csv.configuration.empty()) << "no configuration block in the CSV section";
  ASSERT_GE(json.configuration.size(), 2u) << "no JSON Lines block in the README section";
  const std::vector<std::string> fields = MemberKeywords(json.configuration.front());
  ASSERT_FALSE(fields.empty()) << json.configuration.front();
  // The sentence below the example names the fields.
  for (const std::string& field : fields) {
    EXPECT_NE(json.text.find("`" + field + "`"), std::string::npos) << field;
  }

  // The CSV example's settings, as JSON Lines, with the fields of the JSON example.
  std::string configuration;
  for (const std::string& line : csv.configuration) {
    if (line.starts_with("OUTPUT_PATH")) {
      configuration += "OUTPUT_PATH MAILING.JSN\r\n";
    } else if (line.starts_with("OUTPUT_FORMAT")) {
      configuration += "OUTPUT_FORMAT JSON\r\n";
    } else if (line.starts_with("STATUS_PATH") || line.starts_with("OUTPUT_") ||
               line.starts_with("SEARCH_") || line.starts_with("SORT_BY")) {
      configuration += line + "\r\n";
    }
  }
  for (const std::string& field : fields) configuration += field + "\r\n";

  TempDir temp;
  ProcessOptions options;
  options.directory = temp.path();
  const auto made = RunProcess(SAMPLE_BBS_BINARY,
                               {"--users", OptionValue(csv.text, "--users"), "--seed",
                                OptionValue(csv.text, "--seed"), "BBS"},
                               options);
  ASSERT_EQ(made.exit_status, 0) << made.standard_error;
  temp.Write("BBS/EXAMPLE.CFG", configuration);
  options.directory = temp.path() / "BBS";
  options.environment["SELVAN_DRIVE_C"] = temp.path().string();
  const auto result = selvan::testing::RunSelvan({"EXAMPLE.CFG"}, options);
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;

  const std::vector<std::string> lines =
      SplitLines(ReadWholeFile(temp.path() / "BBS" / "MAILING.JSN"), "\n");
  ASSERT_GE(lines.size(), json.configuration.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(
                                                                        json.configuration.size())),
            json.configuration);
}

// The README's labels configuration is the demo's LABELS.CFG, comments aside, and its picture
// is the first sheet that `make demo` draws: the demo itself, tools/demo.sh, run on this
// build's programs.
TEST(ReadmeExampleTest, TheLabelsAndTheirPictureAreTheDemos) {
  const CsvExample example = ReadmeCsvExample("### Address labels and envelopes\n");
  ASSERT_FALSE(example.configuration.empty()) << "no configuration block in the README section";
  constexpr const char* kPicture = "doc/sample-labels.png";
  EXPECT_NE(example.text.find(std::string("](") + kPicture + ")"), std::string::npos)
      << "the README does not show " << kPicture;

  TempDir build;
  std::filesystem::create_directories(build.path() / "tools");
  std::filesystem::create_symlink(SELVAN_BINARY, build.path() / "selvan");
  std::filesystem::create_symlink(SAMPLE_BBS_BINARY, build.path() / "tools" / "make_sample_bbs");
  ProcessOptions options;
  options.directory = build.path();
  const auto demo =
      RunProcess("/bin/bash", {SELVAN_SOURCE_DIR "/tools/demo.sh", build.path().string()}, options);
  ASSERT_EQ(demo.exit_status, 0) << demo.standard_error;

  std::vector<std::string> demo_lines;
  for (const std::string& line :
       SplitLines(ReadWholeFile(build.path() / "demo" / "BBS" / "LABELS.CFG"), "\r\n")) {
    if (!line.empty() && line[0] != '%') demo_lines.push_back(line);
  }
  EXPECT_EQ(demo_lines, example.configuration);

  const std::string drawn = ReadWholeFile(build.path() / "demo" / "labels.png");
  ASSERT_FALSE(drawn.empty()) << demo.standard_output;
  EXPECT_TRUE(drawn == ReadWholeFile(std::string(SELVAN_SOURCE_DIR "/") + kPicture))
      << "make demo draws another first sheet: after a deliberate change, copy "
         "build/demo/labels.png to "
      << kPicture;
}

}  // namespace
}  // namespace selvan::sample
