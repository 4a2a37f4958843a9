// The PDF module: the program needs none of the drawing libraries until it draws, opens the
// module only by its own path (beside it, or in ../lib/selvan), and makes with it the very PDF
// that the canvas linked into the label tool makes; a run whose module cannot be opened stops
// like one whose font cannot be made, and a text list never needs the module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChristmasEve = "1798070400";  // 2026-12-24 00:00:00 UTC
constexpr const char* kLabels =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_FORMAT LABELS\r\n"
    "USER_REAL_NAME\r\nUSER_ADDRESS\r\nUSER_CITY_STATE_ZIP\r\n";
constexpr const char* kText = "STATUS_PATH C:\\BBS\r\nUSER_REAL_NAME\r\nUSER_ADDRESS\r\n";

// The shared libraries an ELF file names (readelf -d, its NEEDED entries).
std::vector<std::string> Needed(const std::string& file) {
  ProcessOptions options;
  options.directory = fs::temp_directory_path();
  const ProcessResult dynamic = RunProcess("/usr/bin/readelf", {"-d", "-W", file}, options);
  EXPECT_EQ(dynamic.exit_status, 0) << dynamic.standard_error;
  std::vector<std::string> needed;
  std::istringstream lines(dynamic.standard_output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t open = line.find("(NEEDED)");
    const std::size_t from = line.find('[');
    const std::size_t to = line.rfind(']');
    if (open != std::string::npos && from != std::string::npos && to > from) {
      needed.push_back(line.substr(from + 1, to - from - 1));
    }
  }
  return needed;
}

bool NamesAny(const std::vector<std::string>& needed, const std::vector<std::string>& prefixes) {
  for (const std::string& library : needed) {
    for (const std::string& prefix : prefixes) {
      if (library.starts_with(prefix)) return true;
    }
  }
  return false;
}

const std::vector<std::string> kDrawingLibraries = {"libcairo",   "libpango",    "libfontconfig",
                                                    "libglib-",   "libgobject-", "libharfbuzz",
                                                    "libfreetype"};

TEST(PdfModuleLinksE2eTest, OnlyTheModuleNeedsTheDrawingLibraries) {
  const std::vector<std::string> program = Needed(SELVAN_BINARY);
  ASSERT_FALSE(program.empty());
  EXPECT_FALSE(NamesAny(program, kDrawingLibraries)) << ::testing::PrintToString(program);
  // The module names them itself, so that the package's dependencies are worked out from it.
  const std::vector<std::string> module = Needed(SELVAN_PDF_MODULE);
  for (const char* library : {"libcairo", "libpango", "libfontconfig"}) {
    EXPECT_TRUE(NamesAny(module, {library})) << library << ": " << ::testing::PrintToString(module);
  }
}

// The sample BBS, and a copy of the program in a directory of its own, without the module.
class PdfModuleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessOptions options;
    options.directory = dir_.path();
    ASSERT_EQ(RunProcess(SAMPLE_BBS_BINARY, {"--users", "120", "--seed", "5", "BBS"}, options)
                  .exit_status,
              0);
    fs::create_directories(dir_.path() / "app" / "bin");
    fs::copy_file(SELVAN_BINARY, Program());
    options_.directory = dir_.path() / "BBS";
    options_.environment["SELVAN_DRIVE_C"] = dir_.path().string();
    options_.environment["SOURCE_DATE_EPOCH"] = kChristmasEve;
  }

  fs::path Program() const { return dir_.path() / "app" / "bin" / "selvan"; }
  fs::path Pdf() const { return dir_.path() / "BBS" / "SELVAN.PDF"; }

  ProcessResult Run(const std::string& program, const std::string& config) {
    dir_.Write("BBS/SELVAN.CFG", config);
    return RunProcess(program, {}, options_);
  }

  // What the label tool, with the canvas linked in, makes of the same users: every one of them
  // in file order with these three lines, on the default sheet.
  std::string LinkedPdf() {
    ProcessOptions options;
    options.directory = dir_.path();
    // In the sanitized build the tool, unlike the label tests, carries no suppression for the
    // few bytes that fontconfig keeps to the end; it is only the yardstick here.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"] =
        std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    const ProcessResult tool = RunProcess(
        SELVAN_LABEL_PDF_BINARY,
        {"--date", kChristmasEve, (dir_.path() / "BBS/DATA/USER.LST").string(), "linked.pdf"},
        options);
    EXPECT_EQ(tool.exit_status, 0) << tool.standard_error;
    return dir_.Read("linked.pdf");
  }

  TempDir dir_;
  ProcessOptions options_;
};

TEST_F(PdfModuleE2eTest, TheLoadedModuleDrawsThePdfOfTheLinkedCanvas) {
  const ProcessResult run = Run(SELVAN_BINARY, kLabels);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string pdf = ReadWholeFile(Pdf());
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_TRUE(pdf == LinkedPdf()) << "the PDFs differ";
}

// Nothing beside the program and nothing in ../lib/selvan: a module in the working directory or
// on LD_LIBRARY_PATH is not taken. The labels stop with the loader's reason; a text list runs.
TEST_F(PdfModuleE2eTest, ModuleNotFoundBesideTheProgramNorInItsLibraryDirectory) {
  fs::copy_file(SELVAN_PDF_MODULE, dir_.path() / "BBS" / SELVAN_PDF_MODULE_NAME);
  options_.environment["LD_LIBRARY_PATH"] = (dir_.path() / "BBS").string();
  const fs::path installed = dir_.path() / "app" / "lib" / "selvan" / SELVAN_PDF_MODULE_NAME;
  ProcessResult run = Run(Program(), kLabels);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error,
            "Reading SELVAN.CFG ... Done!\nReading USER.LST and Writing SELVAN.PDF ... "
            "\a\a\aUnable to write SELVAN.PDF!\n" +
                ReasonLine(Pdf(), installed.string() +
                                      ": cannot open shared object file: No such file or "
                                      "directory"));
  EXPECT_FALSE(fs::exists(Pdf()));

  run = Run(Program(), kText);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(run.standard_error.ends_with("Reading USER.LST and Writing SELVAN.TXT ... Done!\n"))
      << run.standard_error;
  EXPECT_GT(fs::file_size(dir_.path() / "BBS" / "SELVAN.TXT"), 0u);

  // The check draws the labels too, so it needs the module as the run does.
  dir_.Write("BBS/SELVAN.CFG", kLabels);
  const ProcessResult check = RunProcess(Program(), {"--check"}, options_);
  EXPECT_EQ(check.exit_status, 1);
  EXPECT_NE(check.standard_output.find("\n  cannot draw     " + installed.string() + ": cannot"),
            std::string::npos)
      << check.standard_output;
}

TEST_F(PdfModuleE2eTest, AModuleThatIsNoRegularFileIsRefused) {
  const fs::path beside = dir_.path() / "app" / "bin" / SELVAN_PDF_MODULE_NAME;
  fs::create_directory(beside);
  const ProcessResult run = Run(Program(), kLabels);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(
      run.standard_error.ends_with("\a\a\aUnable to write SELVAN.PDF!\n" +
                                   ReasonLine(Pdf(), beside.string() + ": not a regular file")))
      << run.standard_error;
}

// The installed layout: the program in bin, the module in lib/selvan.
TEST_F(PdfModuleE2eTest, TheModuleInTheInstalledLayout) {
  fs::create_directories(dir_.path() / "app" / "lib" / "selvan");
  fs::copy_file(SELVAN_PDF_MODULE, dir_.path() / "app" / "lib" / "selvan" / SELVAN_PDF_MODULE_NAME);
  const ProcessResult run = Run(Program(), kLabels);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(ReadWholeFile(Pdf()) == LinkedPdf()) << "the PDFs differ";
}

}  // namespace
}  // namespace selvan::testing
