// The built program against the files it reads, as they lie on a real machine: host files that
// the sysop's account may read but not write, and inputs that the list must never replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "process_runner.h"
#include "report/test_users.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;
using test::RecordBuilder;

constexpr const char* kConfigLine = "Reading SELVAN.CFG ... Done!\n";

// A status record that names `data_path` and, when `check` is set, falls back to `alt_path`
// when no USER.LST is found under the first.
std::string CheckedStatusRecord(std::string_view data_path, std::string_view alt_path) {
  std::string record = test::StatusRecord(data_path);
  record[762] = static_cast<char>(alt_path.size());
  record.replace(763, alt_path.size(), alt_path);
  record[3636] = 1;
  return record;
}

std::string Users(const std::vector<const char*>& names) {
  std::vector<RecordBuilder> records;
  int16_t number = 0;
  for (const char* name : names) records.push_back(RecordBuilder().Number(++number).Name(name));
  return test::UserFile(records);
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
    TempDir dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    dir.Write("c/BBS/STATUS.DAT", CheckedStatusRecord("C:\\BBS\\DATA\\", "C:\\BBS\\OLD\\"));
    dir.Write("c/BBS/DATA/USER.LST", Users({"ANNE SMITH", "BOB JONES"}));
    dir.Write("c/BBS/OLD/USER.LST", Users({"STALE COPY"}));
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
    ASSERT_NE(result.exit_status, kCouldNotSwitchUser);
    EXPECT_EQ(result.standard_error,
              std::string(kConfigLine) + "Reading USER.LST and Writing LIST.TXT ... Done!\n");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(dir.Read("work/LIST.TXT"), c.list);
  }
}

}  // namespace
}  // namespace selvan::testing
