// selvan --check run as a process against real directories: the report on standard output,
// the resolved paths and the system's reasons where a run would stop, the count of users a run
// lists, and that a check leaves every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

namespace fs = std::filesystem;

bool Holds(const std::string& report, const std::string& line) {
  return report.find("\n" + line + "\n") != std::string::npos;
}

std::string Verdict(const std::string& report) {
  std::size_t start = report.rfind("\ncheck ");
  start = start == std::string::npos ? 0 : start + 1;
  return report.substr(start, report.size() - start - 1);
}

// The number in "check passed: a run would list N users in ...", or -1.
int ListedByCheck(const std::string& report) {
  const std::string head = "check passed: a run would list ";
  const std::string verdict = Verdict(report);
  if (!verdict.starts_with(head)) return -1;
  return std::stoi(verdict.substr(head.size()));
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
    ++count;
  }
  return count;
}

// Nothing but printable text and line ends reaches the terminal.
void ExpectNoControlCharacters(const std::string& report) {
  for (char c : report) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int{byte};
  }
}

// A host BBS under c/ (drive C:) and a working directory work/, in a directory that every
// account can pass through (for the check made by another account).
class CheckE2eTest : public ::testing::Test {
 protected:
  CheckE2eTest() {
    dir_.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
    dir_.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames({"ANNE SMITH", "BOB JONES"}));
    environment_["SELVAN_DRIVE_C"] = (dir_.path() / "c").string();
  }

  // selvan --check in work/ with `config` as its SELVAN.CFG; no file may change.
  ProcessResult Check(const std::string& config) {
    dir_.Write("work/SELVAN.CFG", config);
    ProcessOptions options;
    options.directory = dir_.path() / "work";
    options.environment = environment_;
    options.run_as = run_as_;
    const auto before = Snapshot(dir_.path());
    ProcessResult result = RunSelvan({"--check"}, options);
    EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed";
    EXPECT_EQ(result.standard_error, "");
    ExpectNoControlCharacters(result.standard_output);
    return result;
  }

  // The run itself, for the message it stops with.
  ProcessResult Run() {
    ProcessOptions options;
    options.directory = dir_.path() / "work";
    options.environment = environment_;
    options.run_as = run_as_;
    return RunSelvan({}, options);
  }

  std::string Path(const std::string& name) const { return (dir_.path() / name).string(); }

  TempDir dir_{TempDir::Reach::kEveryAccount};
  std::map<std::string, std::string> environment_;
  std::optional<uid_t> run_as_;
};

TEST_F(CheckE2eTest, AMissingStatusFileIsNamedByItsPathAndTheReason) {
  ProcessResult result = Check("STATUS_PATH C:\\BBS\\OLD\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 1);
  const std::string& report = result.standard_output;
  EXPECT_TRUE(Holds(report, "  STATUS.DAT      C:\\BBS\\OLD\\STATUS.DAT")) << report;
  EXPECT_TRUE(Holds(report, "    path          " + Path("c/BBS/OLD/STATUS.DAT"))) << report;
  EXPECT_TRUE(Holds(report, "    cannot open   No such file or directory")) << report;
  EXPECT_TRUE(Holds(report, "  C:  SELVAN_DRIVE_C=" + Path("c"))) << report;
  const std::string reason = ReasonLine(Path("c/BBS/OLD/STATUS.DAT"), "No such file or directory");
  EXPECT_EQ(Verdict(report) + "\n",
            "check failed: a run would stop with \"Unable to access STATUS.DAT!\"\n" + reason);
  EXPECT_TRUE(Run().standard_error.ends_with("\a\a\aUnable to access STATUS.DAT!\n" + reason));
}

// STATUS.DAT is found without a drive, but the data path it names lies on a drive that no
// SELVAN_DRIVE_X maps: the report shows where that led, and why nothing is there. Texts from
// the status record reach the terminal translated and with their control characters written
// out.
TEST_F(CheckE2eTest, AnUnmappedDriveShowsWhereThePathLed) {
  environment_.clear();
  dir_.Write("work/BBS/STATUS.DAT",
             host_bytes::StatusRecord("C:\\SELVAN-NO-SUCH-BBS\\DATA\\", "C:\\ALT\x8E\x1B[2J\\", 1)
                 .bytes());
  ProcessResult result = Check("STATUS_PATH BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  EXPECT_EQ(result.exit_status, 1);
  const std::string& report = result.standard_output;
  EXPECT_TRUE(Holds(report, "    path          " + Path("work/BBS/STATUS.DAT"))) << report;
  EXPECT_TRUE(Holds(report, "    DataPath      C:\\SELVAN-NO-SUCH-BBS\\DATA\\")) << report;
  EXPECT_TRUE(Holds(report, "    AltDataPath   C:\\ALT\xC3\x84\\x1B[2J\\")) << report;
  EXPECT_TRUE(Holds(report,
                    "    chosen        AltDataPath: no USER.LST can be read under DataPath (No "
                    "such file or directory)"))
      << report;
  // The path as the system spells it: the code page 437 byte is no UTF-8, so it is written out.
  EXPECT_TRUE(Holds(report, "    path          /ALT\\x8E\\x1B[2J/USER.LST")) << report;
  EXPECT_TRUE(Holds(report, "    cannot open   No such file or directory")) << report;
  EXPECT_TRUE(Holds(report, "  C:  SELVAN_DRIVE_C is not set: C: stands for /")) << report;
  EXPECT_EQ(Verdict(report),
            "check failed: a run would stop with \"Unable to access USER.LST!\"\n"
            "  /ALT\\x8E\\x1B[2J/USER.LST: No such file or directory");
}

// The BBS's files belong to root and the sysop's account may not read USER.LST, nor make files
// in its working directory: the check, made by that account, says so in the system's words.
TEST_F(CheckE2eTest, AnUnreadableUserFileAndAnUnwritableDirectoryAsAnotherAccount) {
  std::string why;
  if (!CanRunAs(kNobody, why)) GTEST_SKIP() << why;
  dir_.Write("work/SELVAN.CFG", "");
  ASSERT_EQ(chmod(Path("c/BBS/DATA/USER.LST").c_str(), 0600), 0);
  run_as_ = kNobody;
  ProcessResult result = Check("STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n");
  ASSERT_NE(result.exit_status, kCouldNotStart);
  EXPECT_EQ(result.exit_status, 1);
  const std::string& report = result.standard_output;
  EXPECT_TRUE(Holds(report, "    path          " + Path("c/BBS/DATA/USER.LST"))) << report;
  EXPECT_TRUE(Holds(report, "    cannot open   Permission denied")) << report;
  EXPECT_TRUE(Holds(report, "  path            " + Path("work/LIST.TXT"))) << report;
  EXPECT_TRUE(Holds(report, "  a run would     not create it: Permission denied")) << report;
  const std::string reason = ReasonLine(Path("c/BBS/DATA/USER.LST"), "Permission denied");
  EXPECT_EQ(Verdict(report) + "\n",
            "check failed: a run would stop with \"Unable to access USER.LST!\"\n" + reason);
  EXPECT_TRUE(Run().standard_error.ends_with("\a\a\aUnable to access USER.LST!\n" + reason));
}

// The list is a symbolic link into another directory: the check says where it leads and that
// the new list is written there, and the run that follows does just that.
TEST_F(CheckE2eTest, AListThatIsALinkIsReplacedWhereItLeads) {
  dir_.Write("lists/MAIL.TXT", "yesterday's list\r\n");
  fs::create_directories(dir_.path() / "work");
  fs::create_symlink("../lists/MAIL.TXT", dir_.path() / "work" / "LIST.TXT");
  const std::string config = "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nUSER_NAME\r\n";
  ProcessResult result = Check(config);
  EXPECT_EQ(result.exit_status, 0);
  const std::string& report = result.standard_output;
  EXPECT_TRUE(Holds(report, "  path            " + Path("work/LIST.TXT"))) << report;
  EXPECT_TRUE(Holds(report, "  a link to       " + Path("work/../lists/MAIL.TXT"))) << report;
  EXPECT_TRUE(
      Holds(report, "  a run would     replace it (18 bytes now): it is written to a new file in " +
                        Path("work/../lists") + ", which takes the name when whole"))
      << report;

  ProcessResult run = Run();
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(fs::is_symlink(dir_.path() / "work" / "LIST.TXT"));
  EXPECT_EQ(dir_.Read("lists/MAIL.TXT"), "Anne Smith\r\n\r\nBob Jones\r\n\r\n");
  std::vector<std::string> lists;
  for (const auto& entry : fs::directory_iterator(dir_.path() / "lists")) {
    lists.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(lists, std::vector<std::string>{"MAIL.TXT"});
}

TEST_F(CheckE2eTest, AConfigurationThatCannotBeReadGivesTheReason) {
  ProcessOptions options;
  options.directory = dir_.path();
  ProcessResult result = RunSelvan({"--check", "--", "-missing.cfg"}, options);
  EXPECT_EQ(result.exit_status, 1);
  const std::string& report = result.standard_output;
  EXPECT_TRUE(Holds(report, "  name            -MISSING.CFG")) << report;
  EXPECT_TRUE(Holds(report, "  path            " + Path("-MISSING.CFG"))) << report;
  EXPECT_TRUE(Holds(report, "  cannot open     No such file or directory")) << report;
  EXPECT_EQ(Verdict(report) + "\n",
            "check failed: a run would stop with \"Unable to access -MISSING.CFG!\"\n" +
                ReasonLine(Path("-MISSING.CFG"), "No such file or directory"));
}

// The sample BBS, made for today: the check counts the users that a run of the same
// configuration lists, and neither it nor a failing check changes or makes any file.
class CheckSampleE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProcessOptions options;
    options.directory = dir_.path();
    ASSERT_EQ(RunProcess(SAMPLE_BBS_BINARY, {"--users", "400", "--seed", "7", "BBS"}, options)
                  .exit_status,
              0);
    options_.directory = dir_.path() / "BBS";
    options_.environment["SELVAN_DRIVE_C"] = dir_.path().string();
  }

  TempDir dir_;
  ProcessOptions options_;
};

TEST_F(CheckSampleE2eTest, TheCheckCountsTheUsersARunLists) {
  const std::string head = "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH L.TXT\r\nUSER_NUMBER\r\n";
  const std::vector<std::string> configs = {
      "",
      "SEARCH_SL >= 50\r\n",
      "SEARCH_REMOTE_PHONE PHONE\r\nSEARCH_AGE < 40\r\nSINGLE_LINE\r\n",
      "SEARCH_LOCAL_PHONE\r\nSEARCH_LAST_CALL_DAYS > 30\r\nOUTPUT_FORMAT CSV\r\n",
      "SEARCH_AR >= A\r\nSEARCH_DSL <> 20\r\n",
      "SEARCH_USER_NUMBER 17\r\n",
  };
  for (const std::string& settings : configs) {
    SCOPED_TRACE(settings);
    dir_.Write("BBS/C.CFG", head + settings);
    ProcessOptions options = options_;
    ProcessResult check = RunSelvan({"--check", "C.CFG"}, options);
    ASSERT_EQ(check.exit_status, 0) << check.standard_output;
    EXPECT_FALSE(fs::exists(dir_.path() / "BBS" / "L.TXT"));
    ProcessResult run = RunSelvan({"C.CFG"}, options);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string list = dir_.Read("BBS/L.TXT");
    EXPECT_EQ(ListedByCheck(check.standard_output), Count(list, "#")) << check.standard_output;
    fs::remove(dir_.path() / "BBS" / "L.TXT");
  }

  // The sample's own configuration: header and footer around one line per user.
  ProcessResult check = RunSelvan({"--check"}, options_);
  ASSERT_EQ(check.exit_status, 0) << check.standard_output;
  ProcessResult run = RunSelvan({}, options_);
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  const std::string list = dir_.Read("BBS/MAILLIST.TXT");
  const int lines = Count(list, "\r\n") - 3 - 2;
  EXPECT_EQ(ListedByCheck(check.standard_output),
            list.find("No users matched") == std::string::npos ? lines : 0);
}

TEST_F(CheckSampleE2eTest, ACheckChangesAndMakesNoFile) {
  dir_.Write("BBS/MAILLIST.TXT", "an old list, to be replaced by a run but not by a check\r\n");
  const std::vector<std::vector<std::string>> checks = {
      {"--check"},
      {"--check", "NONE.CFG"},
      {"--check", "BAD.CFG"},
      {"--check", "INPUT.CFG"},
  };
  dir_.Write("BBS/BAD.CFG", "STATUS_PATH C:\\NOWHERE\r\nOUTPUT_PATH NEW.TXT\r\nUSER_NAME\r\n");
  dir_.Write("BBS/INPUT.CFG",
             "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH C:\\BBS\\DATA\\USER.LST\r\nOUTPUT_HEADER_PATH "
             "C:\\BBS\\HEAD2.TXT\r\nUSER_NAME\r\n");
  const auto before = Snapshot(dir_.path());
  ::usleep(20000);  // so that any write would show in the modification times
  std::vector<int> statuses;
  for (const std::vector<std::string>& args : checks) {
    ProcessResult result = RunSelvan(args, options_);
    statuses.push_back(result.exit_status);
  }
  EXPECT_EQ(statuses, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_TRUE(Snapshot(dir_.path()) == before) << "a file changed, or a new one was made";
  EXPECT_EQ(Snapshot(dir_.path()).size(), before.size());
}

}  // namespace
}  // namespace selvan::testing
