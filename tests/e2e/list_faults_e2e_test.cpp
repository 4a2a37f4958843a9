// The built program with system calls that fail at each moment of writing its list, made to
// fail by a library preloaded into it (fault_shim.cpp): every failure stops the run with its
// message and the path and reason under it, the list of the run before keeps every byte,
// nothing is left beside it, and no input changes. Calls that the system asks to be made again
// (interrupted, or a busy pipe) are made again, and the run ends as always. All of it on one
// thread and with the list's entries rendered and written on threads of their own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "preloaded_shim.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConfig =
    "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nOUTPUT_HEADER_PATH HEAD.TXT\r\n"
    "OUTPUT_FOOTER_PATH FOOT.TXT\r\nUSER_NAME\r\n";
constexpr const char* kYesterdaysList = "YESTERDAY'S LIST\r\n";
constexpr int kUsers = 6000;  // a list longer than the buffer in front of it
// One thread, and the entries rendered and written on threads of their own.
constexpr int kThreadCounts[] = {1, 2, 8};

class ListFaultsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(shim_.path().empty()) << "no place without blanks for the shim";
    std::vector<std::string> names;
    for (int i = 1; i <= kUsers; ++i) names.push_back("USER " + std::to_string(i));
    dir_.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
    dir_.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames(names));
    dir_.Write("work/SELVAN.CFG", kConfig);
    dir_.Write("work/HEAD.TXT", "TOP\r\n");
    dir_.Write("work/FOOT.TXT", "END\r\n");
    for (int i = 1; i <= kUsers; ++i) entries_ += "User " + std::to_string(i) + "\r\n\r\n";
  }

  // Runs the program in work/ with the shim's `rules` on `threads` threads, after yesterday's
  // list (of mode 0640) is put in place; the faults the shim made come back in `faults`.
  ProcessResult Run(const std::string& rules, int threads, long& faults,
                    const std::string& config = kConfig) {
    dir_.Write("work/SELVAN.CFG", config);
    dir_.Write("work/LIST.TXT", kYesterdaysList);
    EXPECT_EQ(::chmod((Work() / "LIST.TXT").c_str(), 0640), 0);
    const fs::path count = dir_.path() / "faults";
    fs::remove(count);
    ProcessOptions options;
    options.directory = Work();
    options.environment = {{"SELVAN_DRIVE_C", (dir_.path() / "c").string()},
                           {"LD_PRELOAD", shim_.path()},
                           {"SELVAN_FAULTS", rules},
                           {"SELVAN_FAULTS_COUNT", count.string()},
                           {"SELVAN_THREADS", std::to_string(threads)},
                           // The shim comes before the sanitizer's runtime, in a sanitizing build.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    const auto host = Snapshot(dir_.path() / "c");
    const std::string header = dir_.Read("work/HEAD.TXT");
    const std::string footer = dir_.Read("work/FOOT.TXT");
    ProcessResult result = RunSelvan({}, options);
    EXPECT_TRUE(Snapshot(dir_.path() / "c") == host) << "the host's files changed";
    EXPECT_EQ(dir_.Read("work/HEAD.TXT"), header);
    EXPECT_EQ(dir_.Read("work/FOOT.TXT"), footer);
    EXPECT_EQ(dir_.Read("work/SELVAN.CFG"), config);
    faults = std::stol("0" + ReadWholeFile(count));
    return result;
  }

  fs::path Work() const { return dir_.path() / "work"; }
  std::vector<std::string> WorkEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  PreloadedShim shim_;
  TempDir dir_;
  std::string entries_;  // the users' lines of the whole list
};

// Each failure at the moment it strikes.
TEST_F(ListFaultsE2eTest, EveryFailureLeavesYesterdaysList) {
  const std::string config_done = "Reading SELVAN.CFG ... Done!\n";
  const std::string adding_header = "Adding HEAD.TXT to LIST.TXT ... ";
  const std::string writing = "Reading USER.LST and Writing LIST.TXT ... ";
  const std::string adding_footer = "Adding FOOT.TXT to LIST.TXT ... ";
  const std::string all_done =
      adding_header + "Done!\n" + writing + "Done!\n" + adding_footer + "Done!\n";
  const fs::path list = Work() / "LIST.TXT";
  const fs::path users = dir_.path() / "c/BBS/DATA/USER.LST";
  const std::string full = ReasonLine(list, "No space left on device");
  const std::string entries = std::to_string(entries_.size());
  const struct {
    const char* moment;
    std::string rules;
    std::string lines;
  } cases[] = {
      {"the new file cannot be made", "create=EACCES",
       "\a\a\aUnable to create LIST.TXT!\n" + ReasonLine(list, "Permission denied")},
      {"the quota takes no new file", "create=EDQUOT",
       "\a\a\aUnable to create LIST.TXT!\n" + ReasonLine(list, "Disk quota exceeded")},
      {"the new file cannot take the old one's mode", "fchmod=EPERM",
       "\a\a\aUnable to create LIST.TXT!\n" + ReasonLine(list, "Operation not permitted")},
      {"the disk fills in the header", "write=ENOSPC@2",
       adding_header + "\a\a\aUnable to write LIST.TXT!\n" + full},
      {"the disk fills among the users", "write=ENOSPC@1000",
       adding_header + "Done!\n" + writing + "\a\a\aUnable to write LIST.TXT!\n" + full},
      {"the disk fills at the last user", "write=ENOSPC@" + std::to_string(5 + entries_.size() - 1),
       adding_header + "Done!\n" + writing + "\a\a\aUnable to write LIST.TXT!\n" + full},
      {"the disk fills in the footer", "write=ENOSPC@" + std::to_string(5 + entries_.size() + 2),
       adding_header + "Done!\n" + writing + "Done!\n" + adding_footer +
           "\a\a\aUnable to write LIST.TXT!\n" + full},
      {"the whole list cannot be closed", "close=EIO",
       all_done + "\a\a\aUnable to close LIST.TXT!\n" + ReasonLine(list, "Input/output error")},
      {"the whole list cannot take its name", "rename=EXDEV",
       all_done + "\a\a\aUnable to create LIST.TXT!\n" +
           ReasonLine(list, "Invalid cross-device link")},
      {"USER.LST fails half way", "read=EIO@" + std::to_string(585 * 51 * 3),
       adding_header + "Done!\n" + writing + "\a\a\aUnable to read USER.LST!\n" +
           ReasonLine(users, "Input/output error")},
  };
  for (const auto& c : cases) {
    for (const int threads : kThreadCounts) {
      SCOPED_TRACE(c.moment);
      SCOPED_TRACE(threads);
      long faults = 0;
      const ProcessResult result = Run(c.rules, threads, faults);
      EXPECT_GT(faults, 0) << "the fault never struck";
      EXPECT_EQ(result.standard_error, config_done + c.lines);
      EXPECT_EQ(result.exit_status, 1);
      EXPECT_EQ(dir_.Read("work/LIST.TXT"), kYesterdaysList);
      EXPECT_EQ(WorkEntries(),
                (std::vector<std::string>{"FOOT.TXT", "HEAD.TXT", "LIST.TXT", "SELVAN.CFG"}));
    }
  }
}

// What is not a failure: an owner that only root may give (the list is this account's, with
// the old one's mode), calls interrupted by a signal, and a standard output that is full for a
// moment. Each is met, and the run ends with its whole list.
TEST_F(ListFaultsE2eTest, WhatTheSystemAsksToBeDoneAgainIsDoneAgain) {
  const std::string whole = "TOP\r\n" + entries_ + "END\r\n";
  const std::string lines =
      "Reading SELVAN.CFG ... Done!\nAdding HEAD.TXT to LIST.TXT ... Done!\n"
      "Reading USER.LST and Writing LIST.TXT ... Done!\nAdding FOOT.TXT to LIST.TXT ... Done!\n";
  for (const int threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    for (const char* rules : {"fchown=EPERM", "interrupt"}) {
      SCOPED_TRACE(rules);
      long faults = 0;
      const ProcessResult result = Run(rules, threads, faults);
      EXPECT_GT(faults, 0) << "the fault never struck";
      EXPECT_EQ(result.standard_error, lines);
      EXPECT_EQ(result.exit_status, 0);
      EXPECT_EQ(dir_.Read("work/LIST.TXT"), whole);
      struct stat info {};
      ASSERT_EQ(::stat((Work() / "LIST.TXT").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
      EXPECT_EQ(WorkEntries(),
                (std::vector<std::string>{"FOOT.TXT", "HEAD.TXT", "LIST.TXT", "SELVAN.CFG"}));
    }

    // The list on standard output, which now and then takes nothing (EAGAIN): waited for.
    long faults = 0;
    std::string config = kConfig;
    config.replace(config.find("OUTPUT_PATH LIST.TXT"), 20, "OUTPUT_PATH");
    const ProcessResult result = Run("busy", threads, faults, config);
    EXPECT_GT(faults, 0) << "the fault never struck";
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_output, whole);
    EXPECT_EQ(dir_.Read("work/LIST.TXT"), kYesterdaysList);
  }
}

}  // namespace
}  // namespace selvan::testing
