#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "testing/as_nobody.h"
#include "testing/file_contents.h"

namespace selvan {
namespace {

// The list made as a run makes it: planned, then created as planned.
Opened<TextOutput> MakeList(PosixFileSystem& files, std::string_view path) {
  return files.CreateTextOutput(files.PlanTextOutput(path));
}

// The end of a list that a run wrote to its end: closed, then put in place.
bool Finish(TextOutput& list) {
  return list.Close() && list.PutInPlace();
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/selvan-files-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dir_ = made;
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::string command = "chmod -R u+w '" + dir_ + "' && rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, TextRoundTrip) {
  const std::string path = Path("list.txt");
  WriteAll(path, "old contents that must go away, all of them");
  std::unique_ptr<TextOutput> out = MakeList(files_, path).file;
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->Write("Name: "));
  ASSERT_TRUE(out->WriteLine("SYSOP"));
  ASSERT_TRUE(out->WriteLine(""));
  ASSERT_TRUE(out->WriteLine(std::string(300, 'w')));
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(ReadAll(path), "old contents that must go away, all of them");  // until it is whole
  ASSERT_TRUE(out->PutInPlace());
  EXPECT_EQ(ReadAll(path), "Name: SYSOP\r\n\r\n" + std::string(300, 'w') + "\r\n");

  std::unique_ptr<TextInput> in = files_.OpenTextInput(path).file;
  ASSERT_NE(in, nullptr);
  std::string line;
  bool at_end = true;
  ASSERT_TRUE(in->AtEnd(at_end));
  EXPECT_FALSE(at_end);
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, "Name: SYSOP");
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, std::string(255, 'w'));
  ASSERT_TRUE(in->AtEnd(at_end));
  EXPECT_TRUE(at_end);
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, "");
  EXPECT_TRUE(in->Close());
}

TEST_F(PosixFileSystemTest, DosNamesFindFilesWhateverTheirCase) {
  ASSERT_EQ(::mkdir(Path("Data").c_str(), 0777), 0);
  WriteAll(Path("Data/selvan.cfg"), "OUTPUT_PATH x\r\n");
  std::unique_ptr<TextInput> in = files_.OpenTextInput(dir_ + "\\DATA\\SELVAN.CFG").file;
  ASSERT_NE(in, nullptr);
  std::string line;
  ASSERT_TRUE(in->ReadLine(line));
  EXPECT_EQ(line, "OUTPUT_PATH x");
  EXPECT_TRUE(in->Close());

  // A file to create keeps the name as written, in the directory found.
  std::unique_ptr<TextOutput> out = MakeList(files_, dir_ + "\\DATA\\SELVAN.TXT").file;
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(Finish(*out));
  EXPECT_TRUE(Exists(Path("Data/SELVAN.TXT")));
}

TEST_F(PosixFileSystemTest, TextOpenFailures) {
  EXPECT_EQ(files_.OpenTextInput(Path("missing.cfg")).file, nullptr);
  EXPECT_EQ(files_.OpenTextInput("").file, nullptr);
  EXPECT_EQ(MakeList(files_, Path("no-such-dir/list.txt")).file, nullptr);
  EXPECT_FALSE(Exists(Path("no-such-dir")));
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0777), 0);
  EXPECT_EQ(MakeList(files_, Path("sub")).file, nullptr);

  // A directory opens for reading on POSIX, but reading it must fail.
  std::unique_ptr<TextInput> in = files_.OpenTextInput(Path("sub")).file;
  ASSERT_NE(in, nullptr);
  std::string line;
  bool at_end = false;
  EXPECT_FALSE(in->ReadLine(line));
  EXPECT_FALSE(in->AtEnd(at_end));
  EXPECT_TRUE(in->Close());
}

// A text file that is not there is told from one that is there but cannot be opened: a run
// leaves a missing header out, and --check warns of it.
TEST_F(PosixFileSystemTest, ATextOpenSaysWhenNoFileHasTheName) {
  WriteAll(Path("there.cfg"), "x");
  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  const struct {
    const char* what;
    std::string path;
    bool missing;
  } cases[] = {
      {"no such file", Path("missing.txt"), true},
      {"no such directory on the way", Path("none/head.txt"), true},
      {"a file on the way", Path("there.cfg/head.txt"), true},
      {"a link to itself", Path("loop"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Opened<TextInput> opened = files_.OpenTextInput(c.path);
    EXPECT_EQ(opened.file, nullptr);
    EXPECT_EQ(opened.error.missing, c.missing) << opened.error.reason;
  }
}

TEST_F(PosixFileSystemTest, AFullDiskFailsAtFlushAndClose) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::unique_ptr<TextOutput> out = MakeList(files_, "/dev/full").file;
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(out->WriteLine("buffered, so this still succeeds"));
  EXPECT_FALSE(out->Flush());
  EXPECT_EQ(out->error().reason, "No space left on device");
  EXPECT_EQ(out->error().path, "/dev/full");
  EXPECT_FALSE(out->WriteLine("more"));
  EXPECT_FALSE(out->Close());

  std::unique_ptr<TextOutput> unflushed = MakeList(files_, "/dev/full").file;
  ASSERT_NE(unflushed, nullptr);
  ASSERT_TRUE(unflushed->WriteLine("only the close finds out"));
  EXPECT_FALSE(unflushed->Close());
}

TEST_F(PosixFileSystemTest, EmptyNameWritesToStandardOutputAndLeavesItOpen) {
  const std::string path = Path("stdout.txt");
  std::fflush(stdout);
  int saved = ::dup(1);
  ASSERT_GE(saved, 0);
  int capture = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(capture, 0);
  ASSERT_EQ(::dup2(capture, 1), 1);
  ::close(capture);

  std::unique_ptr<TextOutput> out = MakeList(files_, "").file;
  bool opened = out != nullptr;
  bool written = opened && out->WriteLine("to standard output");
  bool closed = opened && out->Close();
  bool still_open = ::fcntl(1, F_GETFD) != -1;
  out.reset();
  bool open_after_destruction = ::fcntl(1, F_GETFD) != -1;

  ASSERT_EQ(::dup2(saved, 1), 1);
  ::close(saved);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(written);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(still_open);
  EXPECT_TRUE(open_after_destruction);
  EXPECT_EQ(ReadAll(path), "to standard output\r\n");
}

// Standard output that is a non-blocking pipe, full because its reader is slow: the list waits
// until the pipe takes bytes again instead of failing, and arrives whole.
TEST_F(PosixFileSystemTest, AFullNonBlockingStandardOutputIsWaitedFor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::fcntl(ends[1], F_SETPIPE_SZ, 4096);  // as small as a pipe gets
  ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the pipe fills meanwhile
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  });
  std::fflush(stdout);
  const int saved = ::dup(1);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(ends[1], 1), 1);
  ::close(ends[1]);

  const std::string line(99, 'x');
  std::unique_ptr<TextOutput> out = MakeList(files_, "").file;
  bool written = out != nullptr;
  for (int i = 0; written && i < 2000; ++i) written = out->WriteLine(line);  // 200,000 bytes
  const bool closed = written && out->Close();
  const std::string reason = out ? out->error().reason : "";
  out.reset();
  ASSERT_EQ(::dup2(saved, 1), 1);  // the pipe's last writing end goes: the reader ends
  ::close(saved);
  reader.join();
  EXPECT_TRUE(written) << reason;
  EXPECT_TRUE(closed) << reason;
  EXPECT_EQ(received.size(), 2000u * 101u);
}

// A file read before (as text or records) or named as a protected input is never the output,
// by any of its names: the output is refused before the file is emptied, and the file keeps
// its bytes and its modification time. Other files are emptied as always.
TEST_F(PosixFileSystemTest, OutputNeverTakesThePlaceOfAnInput) {
  enum Kind { kText, kRecords, kProtected };
  for (Kind kind : {kText, kRecords, kProtected}) {
    SCOPED_TRACE(kind);
    PosixFileSystem files;
    const std::string n = std::to_string(kind);
    const std::string path = Path("input-" + n + ".dat");
    WriteAll(path, "keep me\r\n");
    ASSERT_EQ(::symlink(path.c_str(), Path("symbolic-" + n).c_str()), 0);
    ASSERT_EQ(::link(path.c_str(), Path("hard-" + n).c_str()), 0);
    if (kind == kText) {
      std::unique_ptr<TextInput> in = files.OpenTextInput(path).file;
      ASSERT_NE(in, nullptr);
      ASSERT_TRUE(in->Close());
    } else if (kind == kRecords) {
      std::unique_ptr<RecordInput> in = files.OpenRecordFile(path, 1, kOpenModeReadWrite).file;
      ASSERT_NE(in, nullptr);
      ASSERT_TRUE(in->Close());
    } else {
      files.ProtectInput(path);
    }
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ::usleep(20000);  // so that any write would show in the modification time
    for (const std::string& name :
         {path, dir_ + "\\INPUT-" + n + ".DAT", Path("symbolic-" + n), Path("hard-" + n)}) {
      EXPECT_EQ(MakeList(files, name).file, nullptr) << name;
    }
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadAll(path), "keep me\r\n");
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    WriteAll(Path("other.txt"), "old list");
    std::unique_ptr<TextOutput> out = MakeList(files, Path("other.txt")).file;
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(Finish(*out));
    EXPECT_EQ(ReadAll(Path("other.txt")), "");
  }
}

// A protected name that names no file yet: an output that would make that file is refused,
// and no file is left behind.
TEST_F(PosixFileSystemTest, OutputThatWouldMakeAProtectedFileIsRefused) {
  files_.ProtectInput(Path("foot.txt"));
  EXPECT_EQ(MakeList(files_, Path("foot.txt")).file, nullptr);
  EXPECT_EQ(MakeList(files_, dir_ + "/./foot.txt").file, nullptr);
  EXPECT_FALSE(Exists(Path("foot.txt")));
  // The protected name is a link to where the output would be made: seen before anything is
  // made.
  ASSERT_EQ(::symlink(Path("list.txt").c_str(), Path("head.txt").c_str()), 0);
  files_.ProtectInput(Path("head.txt"));
  EXPECT_EQ(MakeList(files_, Path("list.txt")).file, nullptr);
  EXPECT_FALSE(Exists(Path("list.txt")));
  EXPECT_TRUE(Exists(Path("head.txt")));

  std::unique_ptr<TextOutput> out = MakeList(files_, Path("other.txt")).file;
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(Finish(*out));
  EXPECT_TRUE(Exists(Path("other.txt")));
}

TEST_F(PosixFileSystemTest, StandardOutputThatIsAnInputIsRefused) {
  const std::string path = Path("user.lst");
  WriteAll(path, std::string(585, 'u'));
  std::unique_ptr<RecordInput> in = files_.OpenRecordFile(path, 585, kOpenModeReadWrite).file;
  ASSERT_NE(in, nullptr);
  ASSERT_TRUE(in->Close());

  std::fflush(stdout);
  int saved = ::dup(1);
  ASSERT_GE(saved, 0);
  int appending = ::open(path.c_str(), O_WRONLY | O_APPEND);  // selvan >> USER.LST
  ASSERT_GE(appending, 0);
  ASSERT_EQ(::dup2(appending, 1), 1);
  ::close(appending);
  bool refused = MakeList(files_, "").file == nullptr;
  ASSERT_EQ(::dup2(saved, 1), 1);
  ::close(saved);
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadAll(path), std::string(585, 'u'));
}

// What creating the list would do is found without creating, emptying or touching a file, and
// the creation that follows it does just that.
TEST_F(PosixFileSystemTest, ThePlanOfTheListChangesNothingAndHoldsTrue) {
  WriteAll(Path("old.txt"), "old list");
  WriteAll(Path("input.txt"), "an input");
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0777), 0);
  std::unique_ptr<TextInput> input = files_.OpenTextInput(Path("input.txt")).file;
  ASSERT_NE(input, nullptr);
  ASSERT_TRUE(input->Close());
  files_.ProtectInput(Path("foot.txt"));  // a footer still to come

  const struct {
    std::string path;
    OutputAction action;
    int64_t size;
    std::string reason;
    std::string input;
  } cases[] = {
      {Path("new.txt"), OutputAction::kCreate, 0, "", ""},
      {Path("OLD.TXT"), OutputAction::kReplace, 8, "", ""},
      {Path("no-such-dir/list.txt"), OutputAction::kRefuse, 0, "No such file or directory", ""},
      {Path("sub"), OutputAction::kRefuse, 0, "Is a directory", ""},
      {dir_ + "\\INPUT.TXT", OutputAction::kRefuse, 0, "is input.txt, an input", Path("input.txt")},
      {Path("foot.txt"), OutputAction::kRefuse, 0, "would become foot.txt, an input",
       Path("foot.txt")},
      {"/dev/null", OutputAction::kWriteInto, 0, "a character device", ""},
  };
  struct stat before;
  ASSERT_EQ(::stat(Path("old.txt").c_str(), &before), 0);
  ::usleep(20000);  // so that any write would show in the modification time
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const OutputPlan plan = files_.PlanTextOutput(c.path);
    EXPECT_EQ(plan.action, c.action);
    EXPECT_EQ(plan.size, c.size);
    EXPECT_EQ(plan.reason, c.reason);
    EXPECT_EQ(plan.input, c.input);
  }
  EXPECT_EQ(files_.PlanTextOutput(Path("new.txt")).resolved, Path("new.txt"));
  EXPECT_FALSE(Exists(Path("new.txt")));
  EXPECT_FALSE(Exists(Path("no-such-dir")));
  EXPECT_FALSE(Exists(Path("foot.txt")));
  struct stat after;
  ASSERT_EQ(::stat(Path("old.txt").c_str(), &after), 0);
  EXPECT_EQ(ReadAll(Path("old.txt")), "old list");
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // The run itself: refused exactly where the plan said so, with the plan's reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Opened<TextOutput> out = MakeList(files_, c.path);
    EXPECT_EQ(out.file == nullptr, c.action == OutputAction::kRefuse);
    if (out.file) {
      EXPECT_TRUE(Finish(*out.file));
    } else {
      EXPECT_EQ(out.error.reason, c.reason);
    }
  }

  // What changed since the plan is made sure of as the list is made: a file that has become
  // an input meanwhile is not emptied.
  const OutputPlan late = files_.PlanTextOutput(Path("late.txt"));
  ASSERT_EQ(late.action, OutputAction::kCreate);
  WriteAll(Path("late.txt"), "read by the run");
  ASSERT_NE(files_.OpenTextInput(Path("late.txt")).file, nullptr);
  const Opened<TextOutput> refused = files_.CreateTextOutput(late);
  EXPECT_EQ(refused.file, nullptr);
  EXPECT_EQ(refused.error.reason, "is late.txt, an input");
  EXPECT_EQ(refused.error.path, Path("late.txt"));
  EXPECT_EQ(ReadAll(Path("late.txt")), "read by the run");
}

// An open that fails says where it looked (the absolute path, "." components dropped) and the
// system's reason; an open file keeps the reason of its own last failure, whatever other files
// do meanwhile.
TEST_F(PosixFileSystemTest, FailuresGiveThePathTriedAndTheSystemsReason) {
  ASSERT_EQ(::mkdir(Path("data").c_str(), 0777), 0);
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0666), 0);
  const struct {
    const char* what;
    FileError error;
    std::string path;
    std::string reason;
  } cases[] = {
      {"no such text file", files_.OpenTextInput(Path("missing.cfg")).error, Path("missing.cfg"),
       "No such file or directory"},
      {"a directory as records", files_.OpenRecordFile(Path("data"), 585, 0x40).error, Path("data"),
       "Is a directory"},
      {"a FIFO as records", files_.OpenRecordFile(Path("fifo"), 585, 0x40).error, Path("fifo"),
       "a FIFO"},
      {"through \".\"", files_.OpenRecordFile(dir_ + "/./data/./USER.LST", 585, 0x40).error,
       Path("data/USER.LST"), "No such file or directory"},
      {"a NUL byte", files_.OpenRecordFile(std::string("A\0B", 3), 585, 0x40).error, "",
       "the name holds a NUL byte, so it names no file"},
      {"a list in no directory", MakeList(files_, Path("no-such-dir/list.txt")).error,
       Path("no-such-dir/list.txt"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.error.path, c.path);
    EXPECT_EQ(c.error.reason, c.reason);
  }

  // A relative name is tried from the current directory.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  const FileError relative = files_.OpenTextInput(".\\DATA\\NONE.CFG").error;
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(relative.path, Path("data/NONE.CFG"));

  WriteAll(Path("there.cfg"), "x");
  Opened<TextInput> there = files_.OpenTextInput(dir_ + "\\THERE.CFG");
  Opened<TextInput> directory = files_.OpenTextInput(Path("data"));  // opens, but cannot be read
  ASSERT_NE(there.file, nullptr);
  ASSERT_NE(directory.file, nullptr);
  EXPECT_EQ(there.file->error().path, Path("there.cfg"));
  std::string line;
  EXPECT_FALSE(directory.file->ReadLine(line));
  EXPECT_EQ(directory.file->error().reason, "Is a directory");
  ASSERT_TRUE(there.file->ReadLine(line));
  EXPECT_EQ(there.file->error().reason, "");
  EXPECT_TRUE(there.file->Close());
  EXPECT_FALSE(there.file->Close());
  EXPECT_EQ(there.file->error().reason, "the file was closed already");

  int64_t size = -1;
  EXPECT_FALSE(files_.FileSize(Path("missing.cfg"), size));
  EXPECT_TRUE(files_.FileSize(dir_ + "\\THERE.CFG", size));
  EXPECT_EQ(size, 1);
}

TEST_F(PosixFileSystemTest, ResolvedPathsSayWhereTheyLeadAndTheDrivesAreKept) {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir_.c_str()), 0);
  WriteAll(Path("selvan.cfg"), "");
  const std::string relative = files_.ResolvePath("SELVAN.CFG");
  const std::string here = files_.ResolvePath(".");
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(relative, dir_ + "/selvan.cfg");
  EXPECT_EQ(here, dir_);

  ASSERT_EQ(::setenv("SELVAN_DRIVE_Q", dir_.c_str(), 1), 0);
  ASSERT_EQ(::unsetenv("SELVAN_DRIVE_R"), 0);
  EXPECT_EQ(files_.ResolvePath("q:\\SELVAN.CFG"), dir_ + "/selvan.cfg");
  EXPECT_EQ(files_.OpenTextInput("R:\\SELVAN-NO-SUCH-DIR\\X").file, nullptr);
  EXPECT_EQ(files_.ResolvePath("Q:\\OTHER"), dir_ + "/OTHER");  // named before: kept once
  ASSERT_EQ(::unsetenv("SELVAN_DRIVE_Q"), 0);
  const std::vector<DriveUse> drives = files_.DrivesUsed();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'Q');
  EXPECT_TRUE(drives[0].mapped);
  EXPECT_EQ(drives[0].root, dir_);
  EXPECT_EQ(drives[1].variable, "SELVAN_DRIVE_R");
  EXPECT_FALSE(drives[1].mapped);
  EXPECT_EQ(drives[1].root, "/");
}

TEST_F(PosixFileSystemTest, RecordFileCountSeekAndBatches) {
  // Three 4-byte records and two bytes of a fourth.
  const std::string path = Path("user.lst");
  WriteAll(path, "AAAABBBBCCCCdd");
  std::unique_ptr<RecordInput> file = files_.OpenRecordFile(path, 4, 0x40).file;
  ASSERT_NE(file, nullptr);
  int64_t count = 0;
  ASSERT_TRUE(file->RecordCount(count));
  EXPECT_EQ(count, 3);

  std::vector<uint8_t> buffer(5 * 4, '.');
  auto text = [&](std::size_t records) {
    return std::string(buffer.begin(), buffer.begin() + static_cast<long>(records * 4));
  };
  std::size_t records = 99;
  ASSERT_TRUE(file->Seek(1));
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 5, records));
  EXPECT_EQ(records, 2u);  // the partial record is not counted
  EXPECT_EQ(text(2), "BBBBCCCC");
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 5, records));
  EXPECT_EQ(records, 0u);

  ASSERT_TRUE(file->Seek(0));
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 2, records));
  EXPECT_EQ(records, 2u);
  EXPECT_EQ(text(2), "AAAABBBB");
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 2, records));
  EXPECT_EQ(records, 1u);
  EXPECT_EQ(text(1), "CCCC");

  ASSERT_TRUE(file->Seek(10));  // past the end: nothing to read
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 1, records));
  EXPECT_EQ(records, 0u);
  EXPECT_FALSE(file->Seek(-1));

  // A read at a record: the records from there on, the partial one left out.
  for (const auto& [record, wanted, got, expected] :
       {std::tuple<int64_t, std::size_t, std::size_t, std::string>{2, 1, 1, "CCCC"},
        {0, 5, 3, "AAAABBBBCCCC"},
        {1, 1, 1, "BBBB"},
        {2, 5, 1, "CCCC"},
        {3, 1, 0, ""},  // only the partial record
        {50, 1, 0, ""}}) {
    SCOPED_TRACE(record);
    records = 99;
    ASSERT_TRUE(file->ReadRecordsAt(record, buffer.data(), wanted, records));
    EXPECT_EQ(records, got);
    EXPECT_EQ(text(records), expected);
  }
  EXPECT_FALSE(file->ReadRecordsAt(-1, buffer.data(), 1, records));

  EXPECT_TRUE(file->Close());
  EXPECT_FALSE(file->Close());
  EXPECT_FALSE(file->RecordCount(count));
}

TEST_F(PosixFileSystemTest, RecordFileOpensNeverChangeTheFile) {
  const std::string path = Path("status.dat");
  const std::string data(6253 + 17, '\x5A');
  WriteAll(path, data);
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ::usleep(20000);  // so that any write would show in the modification time

  for (uint8_t mode : {0x00, 0x20, 0x40, 0x02}) {
    SCOPED_TRACE(static_cast<int>(mode));
    std::unique_ptr<RecordInput> file = files_.OpenRecordFile(path, 6253, mode).file;
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> record(6253);
    std::size_t records = 0;
    ASSERT_TRUE(file->ReadRecords(record.data(), 1, records));
    EXPECT_EQ(records, 1u);
    EXPECT_TRUE(file->Close());
  }
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(ReadAll(path), data);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(PosixFileSystemTest, RecordFileOpenFailures) {
  EXPECT_EQ(files_.OpenRecordFile(Path("USER.LST"), 585, 0x40).file, nullptr);
  EXPECT_FALSE(Exists(Path("USER.LST")));  // never created
  EXPECT_EQ(files_.OpenRecordFile(Path("USER.LST"), 585, 2).file, nullptr);
  EXPECT_FALSE(Exists(Path("USER.LST")));

  ASSERT_EQ(::mkdir(Path("data").c_str(), 0777), 0);
  for (uint8_t mode : {0x00, 0x40, 0x02}) {
    EXPECT_EQ(files_.OpenRecordFile(Path("data"), 585, mode).file, nullptr)
        << static_cast<int>(mode);
  }

  // A FIFO is no record file, and opening it must not wait for a writer.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0666), 0);
  EXPECT_EQ(files_.OpenRecordFile(Path("fifo"), 585, 0x40).file, nullptr);

  const std::string path = Path("user.lst");
  WriteAll(path, std::string(585, '\0'));
  EXPECT_EQ(files_.OpenRecordFile(path, 585, 0x07).file, nullptr);  // not an access code

  // Read and write access is refused on a read-only file. Root may write any file, so as root
  // that half is seen by a child that has become an ordinary account.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_NE(files_.OpenRecordFile(path, 585, 0x40).file, nullptr);
  if (::geteuid() != 0) {
    EXPECT_EQ(files_.OpenRecordFile(path, 585, 2).file, nullptr);
  } else {
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(AsNobody::Run([&] {
                PosixFileSystem files;
                const bool read = files.OpenRecordFile(path, 585, 0x40).file != nullptr;
                const bool refused = files.OpenRecordFile(path, 585, 2).file == nullptr;
                return read && refused ? 0 : 1;
              }),
              0);
  }
  EXPECT_EQ(ReadAll(path), std::string(585, '\0'));
}

TEST_F(PosixFileSystemTest, CharacterDeviceOpensAsAnEmptyRecordFile) {
  std::unique_ptr<RecordInput> file = files_.OpenRecordFile("/dev/null", 585, 0x40).file;
  ASSERT_NE(file, nullptr);
  int64_t count = -1;
  ASSERT_TRUE(file->RecordCount(count));
  EXPECT_EQ(count, 0);
  std::vector<uint8_t> buffer(51 * 585);
  std::size_t records = 99;
  ASSERT_TRUE(file->ReadRecords(buffer.data(), 51, records));
  EXPECT_EQ(records, 0u);
  EXPECT_TRUE(file->Close());
}

TEST_F(PosixFileSystemTest, AnswersADosVersionThatHonoursSharing) {
  EXPECT_GE(files_.DosMajorVersion(), 3);
}

}  // namespace
}  // namespace selvan
