#include "config/settings_table.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace selvan {
namespace {

using enum SettingGroup;

std::vector<std::string_view> Keywords(std::span<const SettingRow* const> rows) {
  std::vector<std::string_view> keywords;
  for (const SettingRow* row : rows) keywords.push_back(row->keyword);
  return keywords;
}

TEST(SettingMatchOrderTest, GroupsStayApartAndAKeywordThatBeginsOthersComesAfterThem) {
  const SettingRow rows[] = {
      {.keyword = "LABEL_FONT", .group = kAfterOutputFields},
      {.keyword = "STATUS_PATH", .group = kBeforeOutputFields},
      {.keyword = "LABEL_FONT_SIZE", .group = kAfterOutputFields},
      {.keyword = "LABEL_SKIP", .group = kAfterOutputFields},
      {.keyword = "OUTPUT", .group = kBeforeOutputFields},
      {.keyword = "OUTPUT_PATH", .group = kBeforeOutputFields},
      {.keyword = "LABEL_FONT_SIZE_MAX", .group = kAfterOutputFields},
      {.keyword = "LABEL", .group = kBeforeOutputFields},  // begins keywords of the other group
  };
  const auto order = MatchOrder(rows);
  EXPECT_EQ(Keywords(order), (std::vector<std::string_view>{
                                 "STATUS_PATH", "OUTPUT_PATH", "OUTPUT", "LABEL", "LABEL_SKIP",
                                 "LABEL_FONT_SIZE_MAX", "LABEL_FONT_SIZE", "LABEL_FONT"}));
}

TEST(SettingRowsTest, EveryRowReadsAndShowsItsValueAndARivalCanShutItOut) {
  for (const SettingRow& row : kSettingRows) {
    EXPECT_NE(row.read, nullptr) << row.keyword;
    EXPECT_NE(row.describe, nullptr) << row.keyword;
    EXPECT_EQ(row.shut_out != nullptr, !row.rival.empty()) << row.keyword;
  }
  // Either phone criterion, once set, shuts the other out.
  const SettingRow& local = *FindSetting("SEARCH_LOCAL_PHONE");
  const SettingRow& remote = *FindSetting("SEARCH_REMOTE_PHONE");
  SearchConfig config;
  EXPECT_FALSE(local.shut_out(config));
  EXPECT_FALSE(remote.shut_out(config));
  local.read(local, " PHONE2", config, nullptr);
  EXPECT_FALSE(local.shut_out(config));
  EXPECT_TRUE(remote.shut_out(config));
}

TEST(SettingMatchOrderTest, TheGroupsOfTheTableSplitTheOrder) {
  const auto before = SettingsMatchedIn(kBeforeOutputFields);
  const auto after = SettingsMatchedIn(kAfterOutputFields);
  EXPECT_EQ(before.size() + after.size(), kSettingRows.size());
  for (const SettingRow* row : before) EXPECT_EQ(row->group, kBeforeOutputFields) << row->keyword;
  for (const SettingRow* row : after) EXPECT_EQ(row->group, kAfterOutputFields) << row->keyword;
  EXPECT_EQ(FindSetting("SORT_BY")->keyword, "SORT_BY");
  EXPECT_EQ(FindSetting("SORT"), nullptr);
  EXPECT_EQ(FindSetting("USER_NAME"), nullptr);  // an output keyword
}

// Values of every kind, and every word an enumerated setting takes: each row takes some of them.
std::vector<std::string> SampleValues() {
  std::vector<std::string> values = {"",
                                     " 7",
                                     " >= 7",
                                     " <> AB",
                                     " C:\\ELSEWHERE",
                                     " <= 2000",
                                     " -4",
                                     " 300",
                                     " USER_NAME",
                                     " USER_AGE DESCENDING",
                                     " 2.5 -1",
                                     " 12 8",
                                     " 210 297 70 37 3 8 0 0 70 37"};
  for (const SettingRow& row : kSettingRows) {
    for (const WordChoice& choice : row.words) values.push_back(" " + std::string(choice.word));
  }
  return values;
}

std::vector<std::string> Shown(const SearchConfig& config) {
  std::vector<std::string> shown;
  for (const SettingRow& row : kSettingRows) shown.push_back(row.describe(row, config));
  return shown;
}

// A row wired to another row's member, or a reader and a describer that disagree, shows up
// here: a value read by a row changes what that row shows, and nothing else but the row it
// shares its value with; and reading it for an explanation (with notes) changes the same.
TEST(SettingRowsTest, EachRowReadsIntoWhatItShows) {
  const std::vector<std::string> defaults = Shown(SearchConfig());
  for (std::size_t i = 0; i < kSettingRows.size(); ++i) {
    const SettingRow& row = kSettingRows[i];
    SCOPED_TRACE(row.keyword);
    bool changed = false;
    for (const std::string& value : SampleValues()) {
      SearchConfig config;
      row.read(row, value, config, nullptr);
      const std::vector<std::string> shown = Shown(config);
      for (std::size_t j = 0; j < shown.size(); ++j) {
        if (j == i) {
          changed = changed || shown[j] != defaults[j];
        } else if (kSettingRows[j].follows == row.keyword) {
          continue;  // its default follows this row: checked below
        } else if (kSettingRows[j].keyword != row.shares) {
          EXPECT_EQ(shown[j], defaults[j])
              << kSettingRows[j].keyword << " after \"" << value << "\"";
        }
      }
      SearchConfig noted;
      ValueNotes notes;
      row.read(row, value, noted, &notes);
      EXPECT_EQ(Shown(noted), shown) << "\"" << value << "\" read with notes";
    }
    EXPECT_TRUE(changed) << "no sample value changes the setting";
  }
}

// The encoding's default follows the layout, wherever the lines stand; a line of its own fixes it.
TEST(SettingRowsTest, TheEncodingsDefaultFollowsTheLayout) {
  const SettingRow& format = *FindSetting("OUTPUT_FORMAT");
  const SettingRow& encoding = *FindSetting("OUTPUT_ENCODING");
  EXPECT_EQ(encoding.follows, "OUTPUT_FORMAT");
  SearchConfig config;
  EXPECT_EQ(encoding.describe(encoding, config), "CP437");
  format.read(format, " CSV", config, nullptr);
  EXPECT_EQ(encoding.describe(encoding, config), "UTF8 (the default of a CSV list)");
  EXPECT_EQ(EncodingOf(config), OutputEncoding::kUtf8);
  encoding.read(encoding, " CP437", config, nullptr);
  EXPECT_EQ(encoding.describe(encoding, config), "CP437");
  EXPECT_EQ(EncodingOf(config), OutputEncoding::kCp437);
  format.read(format, " JSON", config, nullptr);
  EXPECT_EQ(encoding.describe(encoding, config), "CP437");
  for (const SettingRow& row : kSettingRows) {
    if (!row.follows.empty()) {
      EXPECT_NE(FindSetting(row.follows), nullptr) << row.keyword;
    }
  }
}

// So does the list's name: a PDF of labels that no line names is SELVAN.PDF.
TEST(SettingRowsTest, TheListsNameFollowsTheLayoutUntilALineGivesIt) {
  const SettingRow& format = *FindSetting("OUTPUT_FORMAT");
  const SettingRow& path = *FindSetting("OUTPUT_PATH");
  EXPECT_EQ(path.follows, "OUTPUT_FORMAT");
  SearchConfig config;
  format.read(format, " LABELS", config, nullptr);
  EXPECT_EQ(path.describe(path, config), "SELVAN.PDF (the default of a PDF of labels)");
  SearchConfig finished = config;
  FinishSettings(finished);
  EXPECT_EQ(finished.output_path, "SELVAN.PDF");
  path.read(path, " LABELS.PDF", config, nullptr);
  EXPECT_EQ(path.describe(path, config), "LABELS.PDF");
  path.read(path, "", config, nullptr);
  EXPECT_EQ(path.describe(path, config), "(empty: standard output)");
  FinishSettings(config);
  EXPECT_EQ(config.output_path, "");
}

}  // namespace
}  // namespace selvan
