// Whole runs that write address labels, the PDFs read back with the tools a printer's user would
// trust: pdfinfo (pages, page size, creation date), pdffonts (every font embedded as a subset
// with a Unicode map), qpdf --check, and pdftotext for the users in list order. The runs are of
// the built program on the sample BBS and on small user files written here byte by byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;
namespace f = host_bytes::user;

constexpr const char* kChristmasEve = "1798070400";  // 2026-12-24 00:00:00 UTC
constexpr const char* kFields = "USER_REAL_NAME\r\nUSER_ADDRESS\r\nUSER_CITY_STATE_ZIP\r\n";

// A tool of poppler or qpdf, by its path (the runner starts programs by path).
std::string Tool(const std::string& name) {
  for (const char* directory : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    const std::string path = directory + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  ADD_FAILURE() << name << " is not installed (make test brings in poppler-utils and qpdf)";
  return name;
}

ProcessResult RunTool(const std::string& name, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.directory = fs::temp_directory_path();
  return RunProcess(Tool(name), args, options);
}

// The value of one "Key: value" line of pdfinfo.
std::string Info(const fs::path& pdf, const std::string& key) {
  const ProcessResult info = RunTool("pdfinfo", {"-isodates", pdf.string()});
  EXPECT_EQ(info.exit_status, 0) << info.standard_error;
  std::istringstream lines(info.standard_output);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key + ":")) {
      const std::size_t value = line.find_first_not_of(' ', key.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
  }
  return "(no " + key + ")";
}

// What every PDF of labels must be: clean for qpdf, every font embedded, as a subset, with a
// Unicode map.
void ExpectSoundPdf(const fs::path& pdf) {
  const ProcessResult check = RunTool("qpdf", {"--check", pdf.string()});
  EXPECT_EQ(check.exit_status, 0) << check.standard_output << check.standard_error;
  const ProcessResult fonts = RunTool("pdffonts", {pdf.string()});
  ASSERT_EQ(fonts.exit_status, 0) << fonts.standard_error;
  std::istringstream lines(fonts.standard_output);
  std::string line;
  std::getline(lines, line);  // the head line
  std::getline(lines, line);  // and its rule
  int count = 0;
  for (; std::getline(lines, line); ++count) {
    // name type encoding emb sub uni object ID: the three yes/no columns come before the ID.
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;) word.push_back(w);
    ASSERT_GE(word.size(), 6u) << line;
    const std::size_t uni = word.size() - 3;
    EXPECT_EQ(word[uni - 2], "yes") << "not embedded: " << line;
    EXPECT_EQ(word[uni - 1], "yes") << "not a subset: " << line;
    EXPECT_EQ(word[uni], "yes") << "no Unicode map: " << line;
  }
  EXPECT_GT(count, 0) << fonts.standard_output;
}

// The text of each page, as pdftotext finds it, the lines of each trimmed.
std::vector<std::vector<std::string>> PageLines(const fs::path& pdf) {
  const ProcessResult text = RunTool("pdftotext", {"-enc", "UTF-8", pdf.string(), "-"});
  EXPECT_EQ(text.exit_status, 0) << text.standard_error;
  std::vector<std::vector<std::string>> pages(1);
  for (const char c : text.standard_output) {
    if (c == '\f') {
      pages.emplace_back();
      continue;
    }
    if (pages.back().empty() || c == '\n') pages.back().emplace_back();
    if (c != '\n') pages.back().back().push_back(c);
  }
  // Empty lines apart, and the empty page behind the last form feed.
  for (auto& page : pages) std::erase(page, std::string());
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// The cells of a CSV row, a quoted cell unquoted.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
      cells.back().push_back('"');
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      cells.emplace_back();
    } else {
      cells.back().push_back(c);
    }
  }
  return cells;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The sample BBS: a run of labels against a CSV run of the same selection and order.
class LabelsSampleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessOptions options;
    options.directory = dir_.path();
    ASSERT_EQ(RunProcess(SAMPLE_BBS_BINARY, {"--users", "300", "--seed", "11", "BBS"}, options)
                  .exit_status,
              0);
    options_.directory = dir_.path() / "BBS";
    options_.environment["SELVAN_DRIVE_C"] = dir_.path().string();
    options_.environment["SOURCE_DATE_EPOCH"] = kChristmasEve;
  }

  ProcessResult Run(const std::string& config, const std::vector<std::string>& args = {"L.CFG"}) {
    dir_.Write("BBS/L.CFG", "STATUS_PATH C:\\BBS\r\n" + config);
    return RunSelvan(args, options_);
  }
  fs::path Pdf(const std::string& name) const { return dir_.path() / "BBS" / name; }

  TempDir dir_;
  ProcessOptions options_;
};

constexpr const char* kSorted =
    "SEARCH_SL >= 20\r\nSORT_BY USER_CITY_STATE_ZIP\r\nSORT_BY USER_REAL_NAME DESCENDING\r\n";

// Every selected user on an envelope of their own, in the order of the sorted list: the very
// lines of a CSV list of the same fields, whose cells hold no control characters.
TEST_F(LabelsSampleE2eTest, EnvelopesHoldTheUsersOfTheSortedListInItsOrder) {
  ProcessResult csv =
      Run(std::string("OUTPUT_PATH L.CSV\r\nOUTPUT_FORMAT CSV\r\n") + kSorted + kFields);
  ASSERT_EQ(csv.exit_status, 0) << csv.standard_error;
  std::vector<std::vector<std::string>> users;
  for (const std::string& row : Lines(dir_.Read("BBS/L.CSV"))) {
    if (row.starts_with("USER_REAL_NAME") || row.empty()) continue;
    std::vector<std::string> cells = Cells(row);
    std::erase(cells, std::string());  // an empty field is no line of the label
    users.push_back(cells);
  }
  ASSERT_GT(users.size(), 20u);

  ProcessResult run =
      Run(std::string("OUTPUT_FORMAT LABELS\r\nLABEL_SHEET ENVELOPE_DL\r\n") + kSorted + kFields);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error,
            "Reading L.CFG ... Done!\nReading USER.LST and Writing SELVAN.PDF ... Done!\n");
  const fs::path pdf = Pdf("SELVAN.PDF");
  ExpectSoundPdf(pdf);
  EXPECT_EQ(Info(pdf, "Pages"), std::to_string(users.size()));
  // DL, landscape: 220 x 110 mm.
  EXPECT_EQ(Info(pdf, "Page size"), "623.622 x 311.811 pts");
  EXPECT_EQ(PageLines(pdf), users);
}

// The default sheet and an A4 one: a page per sheet of labels, and the first label of the
// first sheet holds the first user.
TEST_F(LabelsSampleE2eTest, SheetsOfLabelsOnLetterAndA4) {
  const struct {
    const char* sheet;
    int per_page;
    const char* size;
  } cases[] = {
      {"", 30, "612 x 792 pts (letter)"},
      {"LABEL_SHEET AVERY_L7160\r\n", 21, "595.276 x 841.89 pts (A4)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    ProcessResult csv =
        Run(std::string("OUTPUT_PATH L.CSV\r\nOUTPUT_FORMAT CSV\r\n") + kSorted + kFields);
    ASSERT_EQ(csv.exit_status, 0);
    const std::vector<std::string> rows = Lines(dir_.Read("BBS/L.CSV"));
    const int users = static_cast<int>(rows.size()) - 1;
    ProcessResult run = Run(std::string("OUTPUT_FORMAT LABELS\r\nOUTPUT_PATH SHEET.PDF\r\n") +
                            c.sheet + kSorted + kFields);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const fs::path pdf = Pdf("SHEET.PDF");
    ExpectSoundPdf(pdf);
    EXPECT_EQ(Info(pdf, "Pages"), std::to_string((users + c.per_page - 1) / c.per_page));
    EXPECT_EQ(Info(pdf, "Page size"), c.size);
    // The first label, top left, is the first user of the list.
    const ProcessResult first =
        RunTool("pdftotext", {"-enc", "UTF-8", "-f", "1", "-l", "1", "-x", "0", "-y", "0", "-W",
                              "200", "-H", "100", pdf.string(), "-"});
    ASSERT_EQ(first.exit_status, 0);
    EXPECT_EQ(Lines(first.standard_output).front(), Cells(rows[1]).front());
  }
}

// The same users twice give the same bytes: with SOURCE_DATE_EPOCH its date, without it today
// at 00:00:00 UTC, whatever the time of the run.
TEST_F(LabelsSampleE2eTest, TheSameUsersGiveTheSameBytes) {
  const std::string config = std::string("OUTPUT_FORMAT LABELS\r\n") + kSorted + kFields;
  ASSERT_EQ(Run(config).exit_status, 0);
  const std::string first = dir_.Read("BBS/SELVAN.PDF");
  ::usleep(1100000);  // a second later
  ASSERT_EQ(Run(config).exit_status, 0);
  EXPECT_EQ(dir_.Read("BBS/SELVAN.PDF"), first);
  EXPECT_EQ(Info(Pdf("SELVAN.PDF"), "CreationDate"), "2026-12-24T00:00:00Z");

  options_.environment.erase("SOURCE_DATE_EPOCH");
  const auto today = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return std::string(text);
  };
  const std::string day_before = today();
  ASSERT_EQ(Run(config).exit_status, 0);
  const std::string undated = dir_.Read("BBS/SELVAN.PDF");
  ::usleep(1100000);
  ASSERT_EQ(Run(config).exit_status, 0);
  const std::string day_after = today();
  if (day_before != day_after) GTEST_SKIP() << "the day changed during the test";
  EXPECT_EQ(dir_.Read("BBS/SELVAN.PDF"), undated);
  EXPECT_EQ(Info(Pdf("SELVAN.PDF"), "CreationDate"), day_before + "T00:00:00Z");
}

// The check draws the labels a run would write, says how many and on how many pages, and makes
// no file.
TEST_F(LabelsSampleE2eTest, TheCheckCountsTheLabelsAndPagesOfTheRun) {
  const std::string config =
      std::string("OUTPUT_FORMAT LABELS\r\nLABEL_HOUSEHOLDS\r\nLABEL_SKIP 7\r\n") + kSorted +
      kFields;
  dir_.Write("BBS/L.CFG", "STATUS_PATH C:\\BBS\r\n" + config);
  const auto before = Snapshot(dir_.path());
  ::usleep(20000);  // so that any write would show in the modification times
  ProcessResult check = RunSelvan({"--check", "L.CFG"}, options_);
  ASSERT_EQ(check.exit_status, 0) << check.standard_output;
  EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed, or a new one was made";

  ProcessResult run = Run(config);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string pages = Info(Pdf("SELVAN.PDF"), "Pages");
  const std::string& report = check.standard_output;
  const std::size_t labels = report.find("\n  labels          ");
  ASSERT_NE(labels, std::string::npos) << report;
  const std::string line = report.substr(labels + 1, report.find('\n', labels + 1) - labels - 1);
  EXPECT_TRUE(line.ends_with(" labels on " + pages + " pages")) << line;
  EXPECT_NE(report.find("\n  skip            7 labels of the first sheet used already: the first "
                        "user goes to label 8\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\n  created         2026-12-24 00:00:00 UTC (SOURCE_DATE_EPOCH)\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\n  font            /"), std::string::npos) << report;
  EXPECT_NE(report.find("\n  households      "), std::string::npos) << report;
}

// A small user file written byte by byte: households through the run, nobody selected, and a
// PDF on standard output where that is no terminal.
class LabelsE2eTest : public ::testing::Test {
 protected:
  LabelsE2eTest() {
    dir_.Write("c/bbs/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
    std::vector<host_bytes::UserRecordBytes> users;
    const struct {
      const char* name;
      const char* address;
      const char* city;
    } people[] = {
        {"Anne Smith", "12 Oak St", "Millbrook, MN"},
        {"Carl Young", "5 Elm Ave", "Tamarack, MN"},
        {"Bob Smith", "12  OAK ST", "MILLBROOK,  MN"},
        {"J\x82r\x93me Dupr\x82",
         "3 Rue \x80"
         "cole",
         "Qu\x82"
         "bec, QC"},
        {"Carla Smith", "12 oak st", "millbrook, mn"},
    };
    int number = 0;
    for (const auto& person : people) {
      host_bytes::UserRecordBytes user = host_bytes::User(++number, person.name);
      user.Set(f::USER_REAL_NAME, person.name)
          .Set(f::USER_ADDRESS, person.address)
          .Set(f::USER_CITY_STATE, person.city)
          .Set(f::USER_ZIP, "55812")
          .Set(f::SECURITY_LEVEL, 10 * number);
      users.push_back(user);
    }
    dir_.Write("c/bbs/data/USER.LST", host_bytes::UserFile(users));
    options_.directory = dir_.path();
    options_.environment["SELVAN_DRIVE_C"] = (dir_.path() / "c").string();
  }

  ProcessResult Run(const std::string& config) {
    dir_.Write("SELVAN.CFG", "STATUS_PATH C:\\BBS\r\nOUTPUT_FORMAT LABELS\r\n" + config);
    return RunSelvan({}, options_);
  }

  TempDir dir_;
  ProcessOptions options_;
};

TEST_F(LabelsE2eTest, HouseholdsShareALabelThroughTheRun) {
  ProcessResult run = Run(std::string("LABEL_HOUSEHOLDS\r\nLABEL_SHEET ENVELOPE_10\r\n") + kFields);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const fs::path pdf = dir_.path() / "SELVAN.PDF";
  ExpectSoundPdf(pdf);
  EXPECT_EQ(Info(pdf, "Page size"), "684 x 297 pts");
  EXPECT_EQ(PageLines(pdf),
            (std::vector<std::vector<std::string>>{
                {"Anne Smith, Bob Smith & Carla Smith", "12 Oak St", "Millbrook, MN 55812"},
                {"Carl Young", "5 Elm Ave", "Tamarack, MN 55812"},
                {"J\xC3\xA9r\xC3\xB4me Dupr\xC3\xA9",
                 "3 Rue \xC3\x87"
                 "cole",
                 "Qu\xC3\xA9"
                 "bec, QC 55812"},
            }));
}

TEST_F(LabelsE2eTest, NobodySelectedGivesThePageThatSaysSo) {
  dir_.Write("SELVAN.PDF", "an old PDF");
  ProcessResult run = Run(std::string("SEARCH_SL > 200\r\n") + kFields);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  const fs::path pdf = dir_.path() / "SELVAN.PDF";
  ExpectSoundPdf(pdf);
  EXPECT_EQ(Info(pdf, "Pages"), "1");
  EXPECT_EQ(PageLines(pdf),
            (std::vector<std::vector<std::string>>{{"No users matched the search criteria!"}}));
}

// A machine where fontconfig finds no font at all: the PDF cannot be made, the run says so with
// the usual message and status 1, and the check finds the same stop.
TEST_F(LabelsE2eTest, NoFontAtAll) {
  dir_.Write("fonts.conf",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
             "<fontconfig></fontconfig>\n");
  options_.environment["FONTCONFIG_FILE"] = (dir_.path() / "fonts.conf").string();
  const std::string reason =
      ReasonLine(dir_.path() / "SELVAN.PDF", "no font for the family \"Liberation Sans\"");
  ProcessResult run = Run(kFields);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error,
            "Reading SELVAN.CFG ... Done!\nReading USER.LST and Writing SELVAN.PDF ... "
            "\a\a\aUnable to write SELVAN.PDF!\n" +
                reason);
  EXPECT_FALSE(fs::exists(dir_.path() / "SELVAN.PDF"));  // begun, and gone again

  ProcessResult check = RunSelvan({"--check"}, options_);
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_NE(check.standard_output.find("\n  cannot draw     no font for the family \"Liberation "
                                       "Sans\"\n"),
            std::string::npos)
      << check.standard_output;
  EXPECT_TRUE(check.standard_output.ends_with(
      "check failed: a run would stop with \"Unable to write SELVAN.PDF!\"\n" + reason))
      << check.standard_output;
}

TEST_F(LabelsE2eTest, APdfOnStandardOutputWhereItIsNoTerminal) {
  ProcessResult run = Run(std::string("OUTPUT_PATH\r\nSEARCH_SL <= 20\r\n") + kFields);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(run.standard_output.starts_with("%PDF-")) << run.standard_output.substr(0, 20);
  EXPECT_TRUE(run.standard_output.ends_with("%%EOF\n"));
  EXPECT_FALSE(fs::exists(dir_.path() / "SELVAN.PDF"));
}

}  // namespace
}  // namespace selvan::testing
