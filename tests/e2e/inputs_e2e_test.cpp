// The built program against the files it reads, as they lie on a real machine: host files that
// the sysop's account may read but not write, and inputs that the list must never replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfigLine = "Reading SELVAN.CFG ... Done!\n";

// A status record that names `data_path` and, when `check` is set, falls back to `alt_path`
// when no USER.LST is found under the first.
std::string CheckedStatusRecord(std::string_view data_path, std::string_view alt_path) {
  return host_bytes::StatusRecord(data_path, alt_path, 1).bytes();
}

// The BBS's files belong to root; the run is made by nobody, who may read them but not write
// them. DataPathCheck is set, so USER.LST under DataPath is probed before it is used: it counts
// as present when this account can read it, and only then.
TEST(ReadOnlyHostDataE2eTest, AnAccountThatMayOnlyReadListsFromDataPath) {
  std::string why;
  if (!CanRunAs(kNobody, why)) GTEST_SKIP() << why;
  struct Case {
    mode_t mode;       // of STATUS.DAT and both user files
    mode_t data_mode;  // of USER.LST under DataPath
    const char* list;
  } cases[] = {
      {0644, 0644, "Anne Smith\r\n\r\nBob Jones\r\n\r\n"},
      {0444, 0444, "Anne Smith\r\n\r\nBob Jones\r\n\r\n"},
      // Present but unreadable for this account: absent, so the copy under AltDataPath serves.
      {0644, 0600, "Stale Copy\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.data_mode));
    TempDir dir(TempDir::Reach::kEveryAccount);
    dir.Write("c/BBS/STATUS.DAT", CheckedStatusRecord("C:\\BBS\\DATA\\", "C:\\BBS\\OLD\\"));
    dir.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames({"ANNE SMITH", "BOB JONES"}));
    dir.Write("c/BBS/OLD/USER.LST", host_bytes::UserFileOfNames({"STALE COPY"}));
    dir.Write("work/SELVAN.CFG", "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
    for (const char* file : {"c/BBS/STATUS.DAT", "c/BBS/OLD/USER.LST"}) {
      ASSERT_EQ(chmod((dir.path() / file).c_str(), c.mode), 0);
    }
    ASSERT_EQ(chmod((dir.path() / "c/BBS/DATA/USER.LST").c_str(), c.data_mode), 0);
    ASSERT_EQ(chown((dir.path() / "work").c_str(), kNobody, kNobody), 0);

    ProcessOptions options;
    options.directory = dir.path() / "work";
    options.environment = {{"SELVAN_DRIVE_C", (dir.path() / "c").string()}};
    options.run_as = kNobody;
    ProcessResult result = RunSelvan({}, options);
    ASSERT_NE(result.exit_status, kCouldNotStart);
    EXPECT_EQ(result.standard_error,
              std::string(kConfigLine) + "Reading USER.LST and Writing LIST.TXT ... Done!\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(dir.Read("work/LIST.TXT"), c.list);
  }
}

// A header that is there but that this account may not read is no header left out: the run
// stops as for one that cannot be read, before the list takes the place of the old one. A
// header that is not there is left out without a word.
TEST(ReadOnlyHostDataE2eTest, AHeaderThisAccountMayNotReadStopsTheRun) {
  std::string why;
  if (!CanRunAs(kNobody, why)) GTEST_SKIP() << why;
  TempDir dir(TempDir::Reach::kEveryAccount);
  dir.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  dir.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames({"ANNE SMITH"}));
  dir.Write("work/SELVAN.CFG",
            "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\n"
            "USER_NAME\r\n");
  dir.Write("work/LIST.TXT", "YESTERDAY'S LIST\r\n");
  ASSERT_EQ(chown((dir.path() / "work").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chown((dir.path() / "work/LIST.TXT").c_str(), kNobody, kNobody), 0);
  ProcessOptions options;
  options.directory = dir.path() / "work";
  options.environment = {{"SELVAN_DRIVE_C", (dir.path() / "c").string()}};
  options.run_as = kNobody;
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "a header of mode 0600" : "no header");
    if (there) {
      dir.Write("work/HEAD.TXT", "TOP\r\n");
      ASSERT_EQ(chmod((dir.path() / "work/HEAD.TXT").c_str(), 0600), 0);
    } else {
      fs::remove(dir.path() / "work/HEAD.TXT");
    }
    ProcessResult result = RunSelvan({}, options);
    ASSERT_NE(result.exit_status, kCouldNotStart);
    if (there) {
      EXPECT_EQ(result.standard_error,
                std::string(kConfigLine) + "\a\a\aUnable to read HEAD.TXT!\n" +
                    ReasonLine(dir.path() / "work/HEAD.TXT", "Permission denied"));
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(dir.Read("work/LIST.TXT"), "YESTERDAY'S LIST\r\n");
    } else {
      EXPECT_EQ(result.standard_error,
                std::string(kConfigLine) + "Reading USER.LST and Writing LIST.TXT ... Done!\n");
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(dir.Read("work/LIST.TXT"), "Anne Smith\r\n\r\n");
    }
  }
}

// A host BBS under c/ (drive C:) and a working directory work/ with the program's own files:
// SELVAN.CFG, SELVAN.FON, a header and a footer.
class ListNeverReplacesAnInputTest : public ::testing::Test {
 protected:
  struct Input {
    const char* what;
    const char* file;         // below the temporary directory
    const char* output_path;  // OUTPUT_PATH naming it as it is named for reading
    const char* settings;     // what makes the run read it
    const char* lines;        // the console lines before the error
  };

  // Writes the files afresh; the input at `file` gets the name `on_disk` (same directory).
  void WriteFiles() {
    dir_.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
    dir_.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames({"ANNE SMITH", "BOB JONES"}));
    dir_.Write("work/SELVAN.FON", "555\r\nlocal\r\n123\r\n");
    dir_.Write("work/HEAD.TXT", "TOP\r\n");
    dir_.Write("work/FOOT.TXT", "END\r\n");
  }

  void WriteConfig(const std::string& output_line, const std::string& settings) {
    dir_.Write("work/SELVAN.CFG",
               "STATUS_PATH C:\\BBS\r\n" + output_line + "\r\n" + settings + "USER_NAME\r\n");
  }

  // Runs in work/ (with `args`); every file of the temporary directory is to stay as it was.
  ProcessResult Run(const fs::path& standard_output_file = {},
                    const std::vector<std::string>& args = {}) {
    ProcessOptions options;
    options.directory = dir_.path() / "work";
    options.environment = {{"SELVAN_DRIVE_C", (dir_.path() / "c").string()}};
    options.standard_output_file = standard_output_file;
    const auto before = Snapshot(dir_.path());
    ProcessResult result = RunSelvan(args, options);
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";
    return result;
  }

  void Reset() {
    fs::remove_all(dir_.path() / "c");
    fs::remove_all(dir_.path() / "work");
    WriteFiles();
  }

  const Input inputs_[7] = {
      {"STATUS.DAT", "c/BBS/STATUS.DAT", "C:\\BBS\\STATUS.DAT", "", kConfigLine},
      {"USER.LST", "c/BBS/DATA/USER.LST", "C:\\BBS\\DATA\\USER.LST", "", kConfigLine},
      {"the configuration", "work/SELVAN.CFG", "SELVAN.CFG", "", kConfigLine},
      {"SELVAN.FON", "work/SELVAN.FON", "SELVAN.FON", "SEARCH_LOCAL_PHONE\r\n",
       "Reading SELVAN.CFG ... Done!\nReading SELVAN.FON ... Done!\n"},
      // The program's own file, also in a run without a phone criterion, which never reads it.
      {"SELVAN.FON unread", "work/SELVAN.FON", "SELVAN.FON", "", kConfigLine},
      {"the header", "work/HEAD.TXT", "HEAD.TXT", "OUTPUT_HEADER_PATH HEAD.TXT\r\n", kConfigLine},
      {"the footer", "work/FOOT.TXT", "FOOT.TXT", "OUTPUT_FOOTER_PATH FOOT.TXT\r\n", kConfigLine},
  };
  TempDir dir_;
};

// OUTPUT_PATH names an input: by its own path, in another case (the name on the disk is in
// lower case, found without regard to case), through a symbolic link and through a hard link.
// The run stops with "Unable to create" before anything is emptied; no file changes.
TEST_F(ListNeverReplacesAnInputTest, OutputNamingAnInputIsRefused) {
  enum Way { kSamePath, kOtherCase, kSymbolicLink, kHardLink };
  for (const Input& input : inputs_) {
    for (Way way : {kSamePath, kOtherCase, kSymbolicLink, kHardLink}) {
      const char* way_names[] = {"the same path", "another case", "a symbolic link", "a hard link"};
      SCOPED_TRACE(std::string(input.what) + " by " + way_names[way]);
      Reset();
      const fs::path file = dir_.path() / input.file;
      std::string output_path = input.output_path;
      const std::string input_name = fs::path(input.file).filename().string();
      std::string short_name = input_name;
      fs::path tried = file;  // the list's own path, as the run found it
      if (way == kSymbolicLink) output_path = "LINK.TXT";
      if (way == kHardLink) output_path = "HARD.TXT";
      WriteConfig("OUTPUT_PATH " + output_path, input.settings);
      if (way == kOtherCase) {
        std::string lower = short_name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        fs::rename(file, file.parent_path() / lower);
        tried = file.parent_path() / lower;
      } else if (way == kSymbolicLink) {
        fs::create_symlink(file, dir_.path() / "work" / "LINK.TXT");
        short_name = "LINK.TXT";
        tried = dir_.path() / "work" / "LINK.TXT";
      } else if (way == kHardLink) {
        fs::create_hard_link(file, dir_.path() / "work" / "HARD.TXT");
        short_name = "HARD.TXT";
        tried = dir_.path() / "work" / "HARD.TXT";
      }
      ProcessResult result = Run();
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(result.standard_error, std::string(input.lines) + "\a\a\aUnable to create " +
                                           short_name + "!\n" +
                                           ReasonLine(tried, "is " + input_name + ", an input"));
    }
  }
}

// selvan --check finds every such list refused, with the message the run stops with, and
// names the input that is in the way.
TEST_F(ListNeverReplacesAnInputTest, CheckFindsTheSameRefusal) {
  for (const Input& input : inputs_) {
    for (bool other_case : {false, true}) {
      SCOPED_TRACE(std::string(input.what) + (other_case ? " named in another case" : ""));
      Reset();
      WriteConfig("OUTPUT_PATH " + std::string(input.output_path), input.settings);
      const std::string short_name = fs::path(input.file).filename().string();
      std::string lower_name = short_name;
      for (char& c : lower_name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (other_case) {
        // The name on the disk in lower case, found without regard to case.
        const fs::path file = dir_.path() / input.file;
        fs::rename(file, file.parent_path() / lower_name);
      }
      ProcessResult check = Run({}, {"--check"});
      EXPECT_EQ(check.exit_status, 1);
      EXPECT_EQ(check.standard_error, "");
      const std::string in_the_way = "is " + short_name + ", an input";
      EXPECT_NE(check.standard_output.find("a run would     not create it: " + in_the_way),
                std::string::npos)
          << check.standard_output;
      const fs::path tried = other_case ? (dir_.path() / input.file).parent_path() / lower_name
                                        : dir_.path() / input.file;
      EXPECT_TRUE(
          check.standard_output.ends_with("\ncheck failed: a run would stop with \"Unable to "
                                          "create " +
                                          short_name + "!\"\n" + ReasonLine(tried, in_the_way)))
          << check.standard_output;
      ProcessResult run = Run();
      EXPECT_TRUE(run.standard_error.ends_with("\a\a\aUnable to create " + short_name + "!\n" +
                                               ReasonLine(tried, in_the_way)))
          << run.standard_error;
    }
  }
}

// The list on standard output, which the shell opened onto an input (selvan >> USER.LST).
TEST_F(ListNeverReplacesAnInputTest, StandardOutputOntoAnInputIsRefused) {
  for (const Input& input : inputs_) {
    SCOPED_TRACE(input.what);
    Reset();
    WriteConfig("OUTPUT_PATH", input.settings);
    ProcessResult result = Run(dir_.path() / input.file);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              std::string(input.lines) +
                  "\a\a\aUnable to create standard output!\n  standard output: is " +
                  fs::path(input.file).filename().string() + ", an input\n");
  }
  // Onto any other file it is written there.
  Reset();
  dir_.Write("work/LIST.TXT", "");
  WriteConfig("OUTPUT_PATH", "");
  ProcessOptions options;
  options.directory = dir_.path() / "work";
  options.environment = {{"SELVAN_DRIVE_C", (dir_.path() / "c").string()}};
  options.standard_output_file = dir_.path() / "work" / "LIST.TXT";
  ProcessResult result = RunSelvan({}, options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(dir_.Read("work/LIST.TXT"), "Anne Smith\r\n\r\nBob Jones\r\n\r\n");
}

// A header or footer that does not exist yet but has the list's own name would be made by the
// list and then copied into itself: the list is refused, and no file is left behind.
TEST_F(ListNeverReplacesAnInputTest, HeaderOrFooterThatWouldBeTheListItself) {
  for (const char* setting : {"OUTPUT_HEADER_PATH LIST.TXT\r\n", "OUTPUT_FOOTER_PATH LIST.TXT\r\n",
                              "OUTPUT_FOOTER_PATH .\\LIST.TXT\r\n"}) {
    SCOPED_TRACE(setting);
    Reset();
    WriteConfig("OUTPUT_PATH LIST.TXT", setting);
    ProcessResult result = Run();
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.standard_error,
              std::string(kConfigLine) + "\a\a\aUnable to create LIST.TXT!\n" +
                  ReasonLine(dir_.path() / "work/LIST.TXT", "would become LIST.TXT, an input"));
    EXPECT_FALSE(fs::exists(dir_.path() / "work" / "LIST.TXT"));
  }
}

}  // namespace
}  // namespace selvan::testing
