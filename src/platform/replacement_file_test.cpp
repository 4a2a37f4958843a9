// The list under a file name, as the real file system makes it: a new file beside the name,
// which takes the name only when the list is whole. Its mode and owner, links on the way to
// it, a directory that takes no new file, and the unfinished file that never stays behind.
#include "platform/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/posix_file_system.h"
#include "testing/as_nobody.h"
#include "testing/file_contents.h"

namespace selvan {
namespace {

// The names in a directory, "." and ".." left out, in order.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The list made as a run makes it, `text` its one line, written to its end and put in place.
bool WriteWholeList(PosixFileSystem& files, const std::string& path, const std::string& text) {
  std::unique_ptr<TextOutput> list = files.CreateTextOutput(files.PlanTextOutput(path)).file;
  return list != nullptr && list->WriteLine(text) && list->Close() && list->PutInPlace();
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/selvan-replace-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    // Every account may pass through, so that a child as nobody reaches its own directory.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    umask_ = ::umask(022);
  }
  void TearDown() override {
    ::umask(umask_);
    if (dir_.empty()) return;
    std::string command = "chmod -R u+w '" + dir_ + "' && rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  mode_t umask_ = 022;
  PosixFileSystem files_;
};

// A new list holds addresses and phone numbers: it is readable and writable by its owner
// alone, whatever the umask lets through. A list that replaces another keeps the other's mode
// and group.
TEST_F(ReplacementFileTest, ANewListIsItsOwnersAloneAndAReplacedOneKeepsItsMode) {
  ASSERT_TRUE(WriteWholeList(files_, Path("new.txt"), "one"));
  EXPECT_EQ(StatOf(Path("new.txt")).st_mode & 07777, 0600u);
  EXPECT_EQ(ReadAll(Path("new.txt")), "one\r\n");

  // A list this account may not write is not replaced (root may write it).
  for (const mode_t mode : {0644u, 0640u, 0600u, 0444u}) {
    SCOPED_TRACE(mode);
    WriteAll(Path("old.txt"), "yesterday's list");
    ASSERT_EQ(::chmod(Path("old.txt").c_str(), mode), 0);
    const gid_t group = StatOf(Path("old.txt")).st_gid;
    const bool writable = (mode & S_IWUSR) != 0 || ::geteuid() == 0;
    ASSERT_EQ(WriteWholeList(files_, Path("old.txt"), "today's list"), writable);
    if (!writable) continue;
    EXPECT_EQ(StatOf(Path("old.txt")).st_mode & 07777, mode);
    EXPECT_EQ(StatOf(Path("old.txt")).st_gid, group);
    EXPECT_EQ(ReadAll(Path("old.txt")), "today's list\r\n");
  }
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"new.txt", "old.txt"}));
}

// Root replaces a list that belongs to another account: the new one is given to that account,
// with its group and mode.
TEST_F(ReplacementFileTest, RootReplacingAnotherAccountsListKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another account";
  WriteAll(Path("list.txt"), "nobody's list");
  ASSERT_EQ(::chown(Path("list.txt").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(Path("list.txt").c_str(), 0640), 0);
  ASSERT_TRUE(WriteWholeList(files_, Path("list.txt"), "new"));
  const struct stat info = StatOf(Path("list.txt"));
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadAll(Path("list.txt")), "new\r\n");
}

// An account that may not give files away replaces a list of another account's all the same:
// the new list is its own, with the old one's mode.
TEST_F(ReplacementFileTest, AnAccountThatMayNotKeepTheOwnerStillReplacesTheList) {
  std::string why;
  if (!AsNobody::Possible(why)) GTEST_SKIP() << why;
  ASSERT_EQ(::mkdir(Path("sysop").c_str(), 0755), 0);
  ASSERT_EQ(::chown(Path("sysop").c_str(), kNobody, kNobody), 0);
  WriteAll(Path("sysop/list.txt"), "root's list");
  ASSERT_EQ(::chmod(Path("sysop/list.txt").c_str(), 0666), 0);
  const std::string list = Path("sysop/list.txt");
  EXPECT_EQ(AsNobody::Run([&] {
              PosixFileSystem files;
              return WriteWholeList(files, list, "nobody's list") ? 0 : 1;
            }),
            0);
  const struct stat info = StatOf(list);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(ReadAll(list), "nobody's list\r\n");
  EXPECT_EQ(Names(Path("sysop")), std::vector<std::string>{"list.txt"});
}

// The old list may be written, but its directory takes no new file from this account: the
// list is refused before anything is made, never written into the old one. In a sticky
// directory (as /tmp) only the owner of the old list, or of the directory, may rename over it.
TEST_F(ReplacementFileTest, ADirectoryThatTakesNoNewFileRefusesTheList) {
  std::string why;
  if (!AsNobody::Possible(why)) GTEST_SKIP() << why;
  const struct {
    const char* directory;
    mode_t mode;
    const char* reason;
  } cases[] = {
      {"closed", 0755, "Permission denied"},
      {"sticky", 01777, "Operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    const std::string directory = Path(c.directory);
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.mode), 0);
    WriteAll(directory + "/list.txt", "root's list");
    ASSERT_EQ(::chmod((directory + "/list.txt").c_str(), 0666), 0);
    const std::string list = directory + "/list.txt";
    const std::string reason = c.reason;
    EXPECT_EQ(AsNobody::Run([&] {
                PosixFileSystem files;
                const OutputPlan plan = files.PlanTextOutput(list);
                if (plan.action != OutputAction::kRefuse || plan.reason != reason) return 1;
                const Opened<TextOutput> made = files.CreateTextOutput(plan);
                return made.file == nullptr && made.error.reason == reason ? 0 : 2;
              }),
              0);
    EXPECT_EQ(ReadAll(list), "root's list");
    EXPECT_EQ(Names(directory), std::vector<std::string>{"list.txt"});
  }
}

// A list that is a symbolic link, or a chain of them, is made where the links lead: the links
// stay links, the file at the end takes the list, and the new file is made beside that file.
// A link to a file still to be made makes that file.
TEST_F(ReplacementFileTest, AListThatIsALinkIsMadeWhereTheLinksLead) {
  ASSERT_EQ(::mkdir(Path("lists").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("links").c_str(), 0755), 0);
  WriteAll(Path("lists/real.txt"), "the old list");
  ASSERT_EQ(::chmod(Path("lists/real.txt").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("../lists/real.txt", Path("links/first").c_str()), 0);
  ASSERT_EQ(::symlink(Path("links/first").c_str(), Path("links/second").c_str()), 0);
  ASSERT_EQ(::symlink("../lists/to-come.txt", Path("links/dangling").c_str()), 0);

  const OutputPlan plan = files_.PlanTextOutput(Path("links/second"));
  EXPECT_EQ(plan.action, OutputAction::kReplace);
  EXPECT_EQ(plan.resolved, Path("links/second"));
  EXPECT_EQ(plan.link_target, Path("links/../lists/real.txt"));
  EXPECT_EQ(plan.directory, Path("links/../lists"));
  EXPECT_EQ(plan.path_tried, Path("links/second"));
  ASSERT_TRUE(WriteWholeList(files_, Path("links/second"), "the new list"));
  EXPECT_EQ(ReadAll(Path("lists/real.txt")), "the new list\r\n");
  EXPECT_EQ(StatOf(Path("lists/real.txt")).st_mode & 07777, 0640u);
  EXPECT_TRUE(S_ISLNK(StatOf(Path("links/first")).st_mode));
  EXPECT_TRUE(S_ISLNK(StatOf(Path("links/second")).st_mode));

  EXPECT_EQ(files_.PlanTextOutput(Path("links/dangling")).action, OutputAction::kCreate);
  ASSERT_TRUE(WriteWholeList(files_, Path("links/dangling"), "made"));
  EXPECT_EQ(ReadAll(Path("lists/to-come.txt")), "made\r\n");
  EXPECT_EQ(StatOf(Path("lists/to-come.txt")).st_mode & 07777, 0600u);
  EXPECT_EQ(Names(Path("lists")), (std::vector<std::string>{"real.txt", "to-come.txt"}));
  EXPECT_EQ(Names(Path("links")), (std::vector<std::string>{"dangling", "first", "second"}));

  // Links that lead round in a circle lead nowhere.
  ASSERT_EQ(::symlink("loop-b", Path("links/loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", Path("links/loop-b").c_str()), 0);
  const OutputPlan loop = files_.PlanTextOutput(Path("links/loop-a"));
  EXPECT_EQ(loop.action, OutputAction::kRefuse);
  EXPECT_EQ(loop.reason, "Too many levels of symbolic links");
}

// Whatever ends the list before it is in place (given up, dropped, a rename that fails), the
// new file goes and the old list stays as it was.
TEST_F(ReplacementFileTest, AnUnfinishedListLeavesNothingBehind) {
  WriteAll(Path("list.txt"), "the old list");
  {
    std::unique_ptr<TextOutput> given_up =
        files_.CreateTextOutput(files_.PlanTextOutput(Path("list.txt"))).file;
    ASSERT_NE(given_up, nullptr);
    ASSERT_TRUE(given_up->WriteLine("half"));
    ASSERT_TRUE(given_up->Flush());
    EXPECT_EQ(Names(dir_).size(), 2u);  // the list and its new file
    given_up->Abandon();
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"list.txt"});
  }
  {
    std::unique_ptr<TextOutput> dropped =
        files_.CreateTextOutput(files_.PlanTextOutput(Path("list.txt"))).file;
    ASSERT_NE(dropped, nullptr);
    ASSERT_TRUE(dropped->WriteLine("half"));
    ASSERT_TRUE(dropped->Flush());
  }
  EXPECT_EQ(Names(dir_), std::vector<std::string>{"list.txt"});

  // The name taken by a directory meanwhile: the rename fails, and the new file goes.
  WriteAll(Path("other.txt"), "x");
  std::unique_ptr<TextOutput> refused =
      files_.CreateTextOutput(files_.PlanTextOutput(Path("other.txt"))).file;
  ASSERT_NE(refused, nullptr);
  ASSERT_TRUE(refused->WriteLine("whole"));
  ASSERT_TRUE(refused->Close());
  ASSERT_EQ(::unlink(Path("other.txt").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("other.txt").c_str(), 0755), 0);
  EXPECT_FALSE(refused->PutInPlace());
  EXPECT_EQ(refused->error().reason, "Is a directory");
  EXPECT_EQ(refused->error().path, Path("other.txt"));
  EXPECT_EQ(Names(dir_), (std::vector<std::string>{"list.txt", "other.txt"}));
  EXPECT_EQ(ReadAll(Path("list.txt")), "the old list");
}

// The new file's name: beside the target, hidden, and another one each time.
TEST_F(ReplacementFileTest, TheNewFileHasANameOfItsOwnBesideTheTarget) {
  std::vector<std::string> made;
  for (int i = 0; i < 20; ++i) {
    ReplacementFile file;
    ASSERT_TRUE(file.Create(Path("LIST.TXT"), nullptr));
    const std::string name = file.path().substr(dir_.size() + 1);
    EXPECT_TRUE(name.starts_with(".LIST.TXT.")) << name;
    EXPECT_EQ(name.size(), std::string(".LIST.TXT.").size() + 6);
    made.push_back(name);
  }
  std::sort(made.begin(), made.end());
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
  // The longest name a directory takes: the new file's name is cut to fit.
  ReplacementFile longest;
  ASSERT_TRUE(longest.Create(Path(std::string(255, 'L')), nullptr));
  EXPECT_EQ(longest.path().size() - dir_.size() - 1, 255u);
}

}  // namespace
}  // namespace selvan
