// selvan --check on the sample BBS, as of a fixed day, against the reports kept word for word
// in tests/tools/golden/. The temporary directory the sample lies in shows there as <DIR>.
//
// After a deliberate change of the report or of the sample BBS, refresh the golden reports
// with
//   SELVAN_UPDATE_GOLDEN=1 build/tests/tools/selvan_check_golden_tests
// and read `git diff tests/tools/golden/` before committing them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "process_runner.h"
#include "run/check.h"
#include "sample_bbs.h"

namespace selvan {
namespace {

namespace fs = std::filesystem;

constexpr CalendarDate kToday{2024, 6, 15};

// Slips a sysop makes, checked against the same BBS.
constexpr const char* kSlips =
    "% The sample configuration, edited in a hurry.\r\n"
    "STATUS_PATH C:\\BBS\r\n"
    "OUTPUT_PATH C:\\BBS\\DATA\\user.lst\r\n"
    "OUTPUT_HEADER_PATH C:\\BBS\\MISSING.TXT\r\n"
    "SEARCH_SLL >= 20\r\n"
    "SEACH_DSL >= 20\r\n"
    "SEARCH_AGE => 18\r\n"
    "SEARCH_LAST_CALL_DAYS <= 5000\r\n"
    "SEARCH_LOCAL_PHONE PHONE 2\r\n"
    "SEARCH_REMOTE_PHONE\r\n"
    "SEARCH_LOCAL_PHONE PHONE\r\n"
    "OUTPUT_FORMAT CVS\r\n"
    "USER_NAMES\r\n"
    "PHONE\r\n"
    "USER_NAME\r\n";

// The report of a check made in the sample's directory, with `args`.
std::string CheckSample(const std::vector<std::string>& args, const std::string& slips,
                        int expected_status) {
  // In TMPDIR when it is set, as every scratch directory of the tests.
  std::string pattern = (fs::temp_directory_path() / "selvan-golden-XXXXXX").string();
  const char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  if (made == nullptr) return {};
  const fs::path root = made;
  sample::SampleOptions options;
  options.records = 200;
  options.seed = 4;
  options.today = {kToday.year, kToday.month, kToday.day};
  std::string error;
  EXPECT_TRUE(sample::WriteSampleBbs((root / "BBS").string(), options, error)) << error;
  if (!slips.empty()) std::ofstream(root / "BBS" / "SLIPS.CFG", std::ios::binary) << slips;

  const fs::path cwd = fs::current_path();
  EXPECT_EQ(::setenv("SELVAN_DRIVE_C", root.c_str(), 1), 0);
  fs::current_path(root / "BBS");
  std::string report;
  {
    PosixFileSystem files;
    EXPECT_EQ(RunCheck(args, kToday, files, files, report), expected_status);
  }
  fs::current_path(cwd);
  EXPECT_EQ(::unsetenv("SELVAN_DRIVE_C"), 0);
  fs::remove_all(root);

  for (std::size_t at; (at = report.find(root.string())) != std::string::npos;) {
    report.replace(at, root.string().size(), "<DIR>");
  }
  return report;
}

void ExpectGolden(const std::string& name, const std::string& report) {
  const fs::path golden = fs::path(SELVAN_GOLDEN_DIR) / name;
  const char* update = std::getenv("SELVAN_UPDATE_GOLDEN");
  if (update != nullptr && *update != '\0') {
    std::ofstream(golden, std::ios::binary) << report;
    GTEST_SKIP() << "wrote " << golden;
  }
  EXPECT_EQ(report, testing::ReadWholeFile(golden))
      << "the report differs from " << golden
      << "; when the change is meant, refresh it with SELVAN_UPDATE_GOLDEN=1";
}

TEST(CheckGoldenTest, TheSampleBbs) {
  ExpectGolden("sample_check.txt", CheckSample({}, "", 0));
}

TEST(CheckGoldenTest, TheSampleBbsWithSlipsInItsConfiguration) {
  ExpectGolden("sample_check_slips.txt", CheckSample({"SLIPS.CFG"}, kSlips, 1));
}

}  // namespace
}  // namespace selvan
