// Golden runs as data: every *.case file of this folder is a whole run, its files, today's date
// and what the run is to write (README.md describes the format). Each case runs through the
// run's own entry with the real file system, in a fresh temporary directory that stands for the
// current directory and for every drive, and whatever it writes is held byte for byte against
// the case: the list, standard output, the console, the exit status, that no other file was
// made and that no input changed. A difference is shown as a diff of the lines as the case file
// writes them.
//
// SELVAN_CASE=text runs only the cases whose file name holds the text. After a deliberate
// change of the output, write the expected sections anew from what the runs give with
//   SELVAN_UPDATE_GOLDEN=1 build/tests/cases/selvan_golden_run_tests
// (a case that names no console section keeps not checking it; files the run made that the case
// did not expect, and standard output, get sections of their own), then read `git diff
// tests/cases/` before committing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "case_file.h"
#include "host_bytes/record_text.h"
#include "platform/posix_file_system.h"
#include "process_runner.h"
#include "run/run_program.h"
#include "testing/recording_console.h"

namespace selvan::golden {
namespace {

namespace fs = std::filesystem;

// Where a section's DOS path lies below the case's directory: a drive letter is a folder of
// its own (C: is c/), a path without one counts from the directory itself.
fs::path PathOf(const fs::path& root, const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    const char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    return root / std::string(1, drive) / fs::path(path.substr(2)).relative_path();
  }
  return root / fs::path(path).relative_path();
}

// What one run gave.
struct Outcome {
  int status = -1;
  std::string console;
  std::string standard_output;
  std::map<std::string, std::string> files;  // every regular file below the root, by its path
};

// Sets the environment and the current directory of a run, and puts them back afterwards.
class RunPlace {
 public:
  explicit RunPlace(const fs::path& root) : cwd_(fs::current_path()) {
    // Every drive leads into the case's directory, so that no case reaches the machine's files.
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
      const std::string variable = std::string("SELVAN_DRIVE_") + drive;
      const char* before = std::getenv(variable.c_str());
      saved_.emplace_back(variable, before ? std::optional<std::string>(before) : std::nullopt);
      const std::string folder =
          (root / std::string(1, static_cast<char>(std::tolower(drive)))).string();
      ::setenv(variable.c_str(), folder.c_str(), 1);
    }
    // The directory by the name it was given, as a shell's cd leaves it.
    const char* pwd = std::getenv("PWD");
    saved_.emplace_back("PWD", pwd ? std::optional<std::string>(pwd) : std::nullopt);
    ::setenv("PWD", root.c_str(), 1);
    fs::current_path(root);
  }
  ~RunPlace() {
    fs::current_path(cwd_);
    for (const auto& [variable, value] : saved_) {
      if (value) {
        ::setenv(variable.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(variable.c_str());
      }
    }
  }
  RunPlace(const RunPlace&) = delete;
  RunPlace& operator=(const RunPlace&) = delete;

 private:
  fs::path cwd_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs the case's program with standard output going to `capture`.
int RunWithStandardOutput(const CaseFile& file, const fs::path& root, const fs::path& capture,
                          std::string& console_text) {
  int year = 0, month = 0, day = 0;
  std::sscanf(file.today.c_str(), "%d-%d-%d", &year, &month, &day);
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int into = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved < 0 || into < 0 || ::dup2(into, STDOUT_FILENO) < 0) {
    ADD_FAILURE() << "standard output cannot be captured";
    return -1;
  }
  ::close(into);
  int status = -1;
  {
    RunPlace place(root);
    PosixFileSystem files;
    RecordingConsole console;
    status = RunProgram(file.args, CalendarDate{year, month, day}, files, console);
    console_text = console.transcript;
  }
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return status;
}

std::string Relative(const fs::path& root, const fs::path& path) {
  return fs::relative(path, root).generic_string();
}

// Writes the case's inputs below `root`; false (with a failure) when a section cannot be read.
bool WriteInputs(const CaseFile& file, const fs::path& root,
                 std::map<std::string, std::string>& inputs) {
  for (const Section& section : file.sections) {
    if (section.expect) continue;
    std::string bytes, error;
    std::string body;
    for (const std::string& line : section.lines) body += line + "\n";
    bool made = false;
    if (section.kind == "users") {
      made = host_bytes::UserFileFromText(body, bytes, error);
    } else if (section.kind == "status") {
      made = host_bytes::StatusRecordFromText(body, bytes, error);
    } else {
      made = DecodeBody(section, bytes, error);
    }
    if (!made) {
      ADD_FAILURE() << "section at line " << section.line << " (" << section.name << "): " << error;
      return false;
    }
    const fs::path path = PathOf(root, section.name);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    inputs[Relative(root, path)] = bytes;
  }
  return true;
}

// `text` with every `from` in it made `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

Outcome RunCase(const CaseFile& file, const fs::path& root, const fs::path& capture) {
  Outcome outcome;
  outcome.status = RunWithStandardOutput(file, root, capture, outcome.console);
  // The paths of the messages lead into the case's directory, which is another one each time.
  outcome.console = Replaced(outcome.console, root.string(), "<DIR>");
  outcome.standard_output = testing::ReadWholeFile(capture);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      outcome.files[Relative(root, entry.path())] = testing::ReadWholeFile(entry.path());
    }
  }
  return outcome;
}

// The lines of the longest common subsequence of `a` and `b`, as a diff: "  " for a line of
// both, "- " for a line of `a` alone, "+ " for one of `b`.
std::string LineDiff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  const std::size_t n = a.size(), m = b.size();
  std::vector<std::vector<uint32_t>> common(n + 1, std::vector<uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] =
          a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::string diff;
  std::size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[i] == b[j]) {
      diff += "  " + a[i++] + "\n";
      ++j;
    } else if (i < n && (j == m || common[i + 1][j] >= common[i][j + 1])) {
      diff += "- " + a[i++] + "\n";
    } else {
      diff += "+ " + b[j++] + "\n";
    }
  }
  return diff;
}

std::string StyleWords(const BodyStyle& style) {
  std::string words = style.lf ? "lf" : "crlf";
  if (style.noeol) words += " noeol";
  if (style.escapes) words += " escapes";
  if (style.bars) words += " bars";
  return words;
}

// Holds what a run wrote against an expected section; a difference fails with a diff.
void ExpectBytes(const Section& expected, const std::string& actual) {
  std::string want, error;
  if (!DecodeBody(expected, want, error)) {
    ADD_FAILURE() << "section at line " << expected.line << ": " << error;
    return;
  }
  if (want == actual) return;
  Section wanted = expected, got = expected;
  EncodeBody(want, wanted);
  EncodeBody(actual, got);
  std::string note;
  if (!(wanted.style == got.style)) {
    note = " (written as " + StyleWords(got.style) + ", expected " + StyleWords(wanted.style) + ")";
  }
  ADD_FAILURE() << expected.name << " (line " << expected.line << ") differs" << note
                << "; - expected, + written:\n"
                << LineDiff(wanted.lines, got.lines);
}

std::string ExpectedPath(const fs::path& root, const Section& section) {
  return Relative(root, PathOf(root, section.name));
}

void CheckCase(const CaseFile& file, const Outcome& outcome, const fs::path& root,
               const std::map<std::string, std::string>& inputs) {
  EXPECT_EQ(outcome.status, file.status) << "the exit status";
  std::set<std::string> expected_files;
  bool standard_output_expected = false;
  for (const Section& section : file.sections) {
    if (!section.expect) continue;
    if (section.name == "console") {
      ExpectBytes(section, outcome.console);
    } else if (section.name == "stdout") {
      standard_output_expected = true;
      ExpectBytes(section, outcome.standard_output);
    } else {
      const std::string path = ExpectedPath(root, section);
      expected_files.insert(path);
      const auto written = outcome.files.find(path);
      if (written == outcome.files.end()) {
        ADD_FAILURE() << section.name << " (line " << section.line << ") was not written";
      } else {
        ExpectBytes(section, written->second);
      }
    }
  }
  if (!standard_output_expected) {
    EXPECT_EQ(outcome.standard_output, "") << "the run wrote to standard output";
  }
  for (const auto& [path, bytes] : outcome.files) {
    const auto input = inputs.find(path);
    if (input != inputs.end()) {
      if (expected_files.count(path) == 0) {
        EXPECT_EQ(bytes, input->second) << path << " changed";
      }
    } else if (expected_files.count(path) == 0) {
      ADD_FAILURE() << "the run also wrote " << path << ":\n" << bytes;
    }
  }
}

// The case with its expected sections made from `outcome`.
std::string UpdatedCase(CaseFile file, const Outcome& outcome, const fs::path& root,
                        const std::map<std::string, std::string>& inputs) {
  file.status = outcome.status;
  std::set<std::string> named;
  bool standard_output_named = false;
  for (Section& section : file.sections) {
    if (!section.expect) continue;
    if (section.name == "console") {
      EncodeBody(outcome.console, section);
    } else if (section.name == "stdout") {
      standard_output_named = true;
      EncodeBody(outcome.standard_output, section);
    } else {
      const std::string path = ExpectedPath(root, section);
      named.insert(path);
      const auto written = outcome.files.find(path);
      EncodeBody(written == outcome.files.end() ? "" : written->second, section);
    }
  }
  auto add = [&](const std::string& name, const std::string& bytes) {
    Section section;
    section.expect = true;
    section.name = name;
    section.style = DefaultStyle(name);
    EncodeBody(bytes, section);
    file.sections.push_back(section);
  };
  if (!standard_output_named && !outcome.standard_output.empty()) {
    add("stdout", outcome.standard_output);
  }
  for (const auto& [path, bytes] : outcome.files) {
    if (named.count(path) == 0 && inputs.count(path) == 0) add(path, bytes);
  }
  return WriteCaseFile(file);
}

std::vector<fs::path> CaseFiles() {
  std::vector<fs::path> cases;
  const char* only = std::getenv("SELVAN_CASE");
  for (const fs::directory_entry& entry : fs::directory_iterator(SELVAN_CASES_DIR)) {
    const fs::path& path = entry.path();
    if (path.extension() != ".case") continue;
    if (only != nullptr && path.filename().string().find(only) == std::string::npos) continue;
    cases.push_back(path);
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

TEST(GoldenRunTest, EveryCaseWritesWhatItsFileExpects) {
  const char* update_variable = std::getenv("SELVAN_UPDATE_GOLDEN");
  const bool update = update_variable != nullptr && *update_variable != '\0';
  const std::vector<fs::path> cases = CaseFiles();
  ASSERT_FALSE(cases.empty()) << "no *.case file in " << SELVAN_CASES_DIR;
  for (const fs::path& path : cases) {
    SCOPED_TRACE(path.filename().string());
    CaseFile file;
    std::string error;
    if (!ParseCaseFile(testing::ReadWholeFile(path), file, error)) {
      ADD_FAILURE() << path << ": " << error;
      continue;
    }
    testing::TempDir root, capture;
    std::map<std::string, std::string> inputs;
    if (!WriteInputs(file, root.path(), inputs)) continue;
    const Outcome outcome = RunCase(file, root.path(), capture.path() / "stdout");
    if (update) {
      std::ofstream(path, std::ios::binary) << UpdatedCase(file, outcome, root.path(), inputs);
    } else {
      CheckCase(file, outcome, root.path(), inputs);
    }
  }
  if (update) GTEST_SKIP() << "wrote the expected sections of " << cases.size() << " cases";
}

}  // namespace
}  // namespace selvan::golden
