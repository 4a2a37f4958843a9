#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>

namespace selvan {
namespace {

// `path` with its "." and "name/.." steps taken, as the system would walk it.
std::string Walked(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t stop = path.find('/', start);
    if (stop == std::string::npos) stop = path.size();
    std::string part = path.substr(start, stop - start);
    start = stop + 1;
    if (part.empty() || part == ".") continue;
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else {
      parts.push_back(part);
    }
  }
  std::string walked = path.starts_with("/") ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) walked += "/";
    walked += parts[i];
  }
  return walked.empty() ? "." : walked;
}

// A file system of names only: `paths` holds every existing file and directory, absolute or
// relative to the current directory (".").
class FakeTree {
 public:
  FakeTree(std::set<std::string> paths, std::map<std::string, std::string> environment)
      : paths_(std::move(paths)), environment_(std::move(environment)) {
    lookup_.environment = [this](const std::string& name) -> std::optional<std::string> {
      auto it = environment_.find(name);
      if (it == environment_.end()) return std::nullopt;
      return it->second;
    };
    lookup_.exists = [this](const std::string& given) {
      std::string path = Walked(given);
      return path == "/" || path == "." || paths_.count(path) != 0;
    };
    lookup_.list_directory = [this](const std::string& given) {
      ++listings;
      std::string path = Walked(given);
      std::string prefix = path == "." ? "" : path == "/" ? "/" : path + "/";
      std::vector<std::string> names;
      // Reverse order: the resolver must not rely on the order of the listing.
      for (auto it = paths_.rbegin(); it != paths_.rend(); ++it) {
        if (it->compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = it->substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string::npos) names.push_back(rest);
      }
      return names;
    };
  }

  std::string Resolve(std::string_view dos_path) { return ResolveDosPath(dos_path, lookup_); }
  const PathLookup& lookup() const { return lookup_; }

  int listings = 0;

 private:
  std::set<std::string> paths_;
  std::map<std::string, std::string> environment_;
  PathLookup lookup_;
};

FakeTree MakeBbsTree() {
  return FakeTree(
      {
          "/srv",
          "/srv/bbs",
          "/srv/bbs/c",
          "/srv/bbs/c/bbs",
          "/srv/bbs/c/bbs/status.dat",
          "/srv/bbs/c/bbs/data",
          "/srv/bbs/c/bbs/data/user.lst",
          "/srv/bbs/c/bbs/data/Lists",
          "/srv/bbs/c/Mixed",
          "/srv/bbs/c/Mixed/a.TXT",
          "/srv/bbs/c/Mixed/A.txt",    // two case-blind matches: the first in sorted order wins
          "/srv/bbs/c/Mixed/READ.ME",  // exact
          "/srv/bbs/c/Mixed/read.me",
          "/d",
          "/d/Dos",
          "/etc",
          "/etc/hosts",
          "selvan.cfg",
          "Local",
          "Local/SELVAN.FON",
      },
      {{"SELVAN_DRIVE_C", "/srv/bbs/c"},
       {"SELVAN_DRIVE_E", "/srv/bbs/c/"},
       {"SELVAN_DRIVE_F", ""}});
}

TEST(DosPathTest, Resolution) {
  struct Case {
    const char* dos_path;
    const char* expected;
  } const cases[] = {
      // Drive mapping and case-blind lookup of every component.
      {"C:\\BBS\\DATA\\USER.LST", "/srv/bbs/c/bbs/data/user.lst"},
      {"c:\\bbs\\data\\user.lst", "/srv/bbs/c/bbs/data/user.lst"},
      {"C:/BBS/DATA/USER.LST", "/srv/bbs/c/bbs/data/user.lst"},
      {"E:\\BBS\\STATUS.DAT", "/srv/bbs/c/bbs/status.dat"},  // root given with a trailing "/"
      {"C:", "/srv/bbs/c"},
      {"C:\\", "/srv/bbs/c/"},
      {"C:BBS", "/srv/bbs/c/bbs"},
      // Repeated separators collapse.
      {"C:\\BBS\\\\STATUS.DAT", "/srv/bbs/c/bbs/status.dat"},
      {"C:\\\\BBS//DATA\\/USER.LST", "/srv/bbs/c/bbs/data/user.lst"},
      // A drive without its variable (or with an empty one) is the root.
      {"D:\\D\\DOS", "/d/Dos"},
      {"F:\\ETC\\HOSTS", "/etc/hosts"},
      {"\\ETC\\HOSTS", "/etc/hosts"},
      {"/etc/hosts", "/etc/hosts"},
      {"\\", "/"},
      // The exact name is preferred; otherwise the first match in sorted order.
      {"C:\\MIXED\\READ.ME", "/srv/bbs/c/Mixed/READ.ME"},
      {"C:\\Mixed\\read.me", "/srv/bbs/c/Mixed/read.me"},
      {"C:\\MIXED\\Read.Me", "/srv/bbs/c/Mixed/READ.ME"},
      {"C:\\MIXED\\A.TXT", "/srv/bbs/c/Mixed/A.txt"},
      // Missing components are kept as written, and so is everything below them.
      {"C:\\BBS\\SELVAN.TXT", "/srv/bbs/c/bbs/SELVAN.TXT"},
      {"C:\\NEW\\DATA\\USER.LST", "/srv/bbs/c/NEW/DATA/USER.LST"},
      {"C:\\BBS\\DATA\\USER.LST\\X", "/srv/bbs/c/bbs/data/user.lst/X"},
      {"C:\\BBS\\DATA\\", "/srv/bbs/c/bbs/data/"},
      // A file to create keeps the case it is written in, in a directory found as every
      // name is.
      {"c:\\BBS\\Data\\active50.csv", "/srv/bbs/c/bbs/data/active50.csv"},
      {"OUT\\Week.Txt", "OUT/Week.Txt"},
      // "." and ".." pass through; the lookup goes on behind them.
      {"C:\\BBS\\..\\BBS\\.\\DATA\\USER.LST", "/srv/bbs/c/bbs/../bbs/./data/user.lst"},
      // Without a drive or a leading separator the path stays relative.
      {"SELVAN.CFG", "selvan.cfg"},
      {"LOCAL\\SELVAN.FON", "Local/SELVAN.FON"},
      {"local\\selvan.fon", "Local/SELVAN.FON"},
      {"OUT\\LIST.TXT", "OUT/LIST.TXT"},
      {".\\SELVAN.CFG", "./selvan.cfg"},
      {"..\\X", "../X"},
      {".", "."},
      {"", ""},
  };
  FakeTree tree = MakeBbsTree();
  for (const Case& c : cases) {
    EXPECT_EQ(tree.Resolve(c.dos_path), c.expected) << c.dos_path;
  }
}

TEST(DosPathTest, TellsTheDriveAPathNamedAndWhatItStoodFor) {
  FakeTree tree = MakeBbsTree();
  const PathLookup lookup = tree.lookup();
  const struct {
    const char* dos_path;
    char letter;
    bool mapped;
    const char* root;
  } cases[] = {
      {"C:\\BBS\\STATUS.DAT", 'C', true, "/srv/bbs/c"},
      {"e:x", 'E', true, "/srv/bbs/c/"},
      {"D:\\D\\DOS", 'D', false, "/"},
      {"F:\\ETC", 'F', false, "/"},  // set, but empty
  };
  for (const auto& c : cases) {
    DriveUse drive;
    ResolveDosPath(c.dos_path, lookup, &drive);
    EXPECT_EQ(drive.letter, c.letter) << c.dos_path;
    EXPECT_EQ(drive.variable, std::string("SELVAN_DRIVE_") + c.letter);
    EXPECT_EQ(drive.mapped, c.mapped) << c.dos_path;
    EXPECT_EQ(drive.root, c.root) << c.dos_path;
  }
  for (const char* no_drive : {"\\ETC\\HOSTS", "SELVAN.CFG", "1:\\X", ""}) {
    DriveUse drive;
    ResolveDosPath(no_drive, lookup, &drive);
    EXPECT_EQ(drive.variable, "") << no_drive;
  }
}

TEST(DosPathTest, NoListingWhenEveryNameIsExact) {
  FakeTree tree = MakeBbsTree();
  EXPECT_EQ(tree.Resolve("C:\\bbs\\data\\user.lst"), "/srv/bbs/c/bbs/data/user.lst");
  EXPECT_EQ(tree.listings, 0);
  // Nothing below a missing component is looked up.
  EXPECT_EQ(tree.Resolve("C:\\NONE\\A\\B\\C"), "/srv/bbs/c/NONE/A/B/C");
  EXPECT_EQ(tree.listings, 1);
}

class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/selvan-dos-path-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    if (made != nullptr) path_ = made;
  }
  ~TempDir() {
    if (!path_.empty()) {
      std::string command = "rm -rf '" + path_ + "'";
      EXPECT_EQ(std::system(command.c_str()), 0);
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(DosPathTest, SystemLookupOnARealDirectory) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const std::string data = temp.path() + "/bbs/Data";
  ASSERT_EQ(::mkdir((temp.path() + "/bbs").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir(data.c_str(), 0777), 0);
  std::FILE* file = std::fopen((data + "/user.lst").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);

  ASSERT_EQ(::setenv("SELVAN_DRIVE_Q", temp.path().c_str(), 1), 0);
  EXPECT_EQ(ResolveDosPath("Q:\\BBS\\DATA\\USER.LST", SystemPathLookup()), data + "/user.lst");
  EXPECT_EQ(ResolveDosPath("q:\\BBS\\\\DATA\\NEW.TXT", SystemPathLookup()), data + "/NEW.TXT");
  ASSERT_EQ(::unsetenv("SELVAN_DRIVE_Q"), 0);
  EXPECT_EQ(ResolveDosPath("Q:\\SELVAN-NO-SUCH-DIR\\X", SystemPathLookup()),
            "/SELVAN-NO-SUCH-DIR/X");

  EXPECT_EQ(ResolveDosPath(temp.path() + "\\BBS\\DATA\\USER.LST", SystemPathLookup()),
            data + "/user.lst");
}

}  // namespace
}  // namespace selvan
