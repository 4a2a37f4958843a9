/*
 * Checks how the host's data directory is found, from the choice of an open mode byte up to the
 * complete lookup. Mode selection, the existence probe and the decoding of a record are tried by
 * themselves first. The fixture then runs HostDataPath on files kept in memory, with a built
 * record stored under the name the lookup will form. Results are judged by the path given back,
 * the log of open modes and the failures returned.
 */
#include "host/status_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "testing/memory_file_system.h"

namespace selvan {
namespace {

TEST(OpenModeTest, ClassesGiveTheDosOpenModes) {
  struct Case {
    ShareClass share_class;
    uint8_t before_dos3;
    uint8_t from_dos3;
  };
  const Case cases[] = {
      {ShareClass::kReadDenyWrite, 0x00, 0x20}, {ShareClass::kWriteExclusive, 0x01, 0x11},
      {ShareClass::kCompatible, 0x02, 0x02},    {ShareClass::kReadDenyNone, 0x00, 0x40},
      {ShareClass::kWriteDenyNone, 0x01, 0x41},
  };
  // 0x77 is in neither mode table, so a result that fell through to `current` cannot pass for a
  // table entry. Versions 2 and 3 lie on the two sides of the `dos_major >= 3` test.
  for (const Case& c : cases) {
    EXPECT_EQ(OpenModeFor(c.share_class, 2, 0x77), c.before_dos3)
        << static_cast<int>(c.share_class);
    EXPECT_EQ(OpenModeFor(c.share_class, 3, 0x77), c.from_dos3) << static_cast<int>(c.share_class);
    EXPECT_EQ(OpenModeFor(c.share_class, 7, 0x77), c.from_dos3) << static_cast<int>(c.share_class);
  }
  // 5 is the first code after kWriteDenyNone. 128 and 255 would be negative in a signed byte, pass
  // the upper bound and index outside the mode tables; the enum's uint8_t base prevents that.
  for (const int code : {5, 6, 128, 255}) {
    const auto unknown = static_cast<ShareClass>(code);
    EXPECT_EQ(OpenModeFor(unknown, 7, 0x77), 0x77);
    EXPECT_EQ(OpenModeFor(unknown, 2, 0x41), 0x41);
  }
}

// Counts the version queries, to show that every open mode asks again.
class VersionCountingFiles : public MemoryFileSystem {
 public:
  int DosMajorVersion() override {
    ++queries;
    return MemoryFileSystem::DosMajorVersion();
  }
  int queries = 0;
};

TEST(OpenModeTest, HostOpenModeAsksTheVersionEachTime) {
  VersionCountingFiles files;
  EXPECT_EQ(HostOpenMode(files, ShareClass::kReadDenyNone), 0x40);
  // The version changes on the same object: a value remembered from the first call would still
  // give 0x40.
  files.dos_major = 2;
  EXPECT_EQ(HostOpenMode(files, ShareClass::kReadDenyNone), 0x00);
  EXPECT_EQ(HostOpenMode(files, ShareClass::kCompatible), 0x02);
  // The version is fetched as an argument before the class is examined, so an unknown class costs
  // a query too and the total is 4.
  EXPECT_EQ(HostOpenMode(files, static_cast<ShareClass>(9)),
            kOpenModeReadWrite);  // unknown: the default
  EXPECT_EQ(files.queries, 4);
}

TEST(FileExistsTest, TrueOnlyWhenOpenAndCloseSucceed) {
  MemoryFileSystem files;
  files.AddFile("C:\\BBS\\USER.LST", "");
  // With this entry present, the refusal of an empty name below cannot come from a missing file,
  // only from the check made before the open.
  files.AddFile("", "a file with an empty name");
  EXPECT_TRUE(FileExists(files, "C:\\BBS\\USER.LST", 0x40));
  std::string why_not;
  EXPECT_FALSE(FileExists(files, "C:\\BBS\\NONE.LST", 0x40, &why_not));
  EXPECT_EQ(why_not, "No such file or directory");
  EXPECT_FALSE(FileExists(files, "", 0x40));

  // The open succeeds and the close fails, so the reason comes from the file object and not from
  // the open result.
  files.FaultsFor("C:\\BBS\\USER.LST").close = true;
  EXPECT_FALSE(FileExists(files, "C:\\BBS\\USER.LST", 0x40, &why_not));
  EXPECT_EQ(why_not, "Input/output error");
  files.FaultsFor("C:\\BBS\\USER.LST") = {};
  files.FaultsFor("C:\\BBS\\USER.LST").open = true;  // held by another program
  EXPECT_FALSE(FileExists(files, "C:\\BBS\\USER.LST", 0x40, &why_not));
  EXPECT_EQ(why_not, "Permission denied");

  // Opened for reading with the sharing bits of the mode.
  files.FaultsFor("C:\\BBS\\USER.LST") = {};
  for (const uint8_t mode : {0x02, 0x41, 0x11}) {
    EXPECT_TRUE(FileExists(files, "C:\\BBS\\USER.LST", mode));
    // 0x02 is opened as 0x00, 0x41 as 0x40 and 0x11 as 0x10. int{mode} prints a number where a
    // uint8_t would print as a character.
    EXPECT_EQ(files.open_modes.back(), mode & 0xF0) << int{mode};
  }
}

// A status record with the three fields used.
std::string StatusRecord(std::string_view data_path, std::string_view alt_data_path,
                         uint8_t check) {
  return host_bytes::StatusRecord(data_path, alt_data_path, check).bytes();
}

TEST(DecodeStatusRecordTest, ReadsThePathsAndTheCheck) {
  namespace status = host_bytes::status;
  host_bytes::StatusRecordBytes record =
      host_bytes::StatusRecord("C:\\BBS\\DATA\\", "D:\\ALT\\", 1);
  StatusPaths paths = DecodeStatusRecord(record.data());
  EXPECT_EQ(paths.data_path, "C:\\BBS\\DATA\\");
  EXPECT_EQ(paths.alt_data_path, "D:\\ALT\\");
  EXPECT_EQ(paths.data_path_check, 1);

  // AltDataPath has room for 51 characters; DataPath is taken up to its length byte.
  record.Set(status::AltDataPath, std::string(51, 'A'))
      .SetLength(status::AltDataPath, 200)
      .Set(status::DataPath, std::string(255, 'B'));
  // The claimed 200 characters would run from byte 763 into DataPath at 814; the cut to 51 ends
  // the text at 813. The 255 characters of DataPath end at 1069, well inside the record.
  paths = DecodeStatusRecord(record.data());
  EXPECT_EQ(paths.alt_data_path, std::string(51, 'A'));
  EXPECT_EQ(paths.data_path, std::string(255, 'B'));
}

class HostDataPathTest : public ::testing::Test {
 protected:
  bool Run() { return HostDataPath(status_path_, files_, path_).ok(); }

  std::string status_path_ = "C:\\BBS";
  MemoryFileSystem files_;
  std::string path_ = "unchanged";
  const std::string status_ = "C:\\BBS\\STATUS.DAT";
};

TEST_F(HostDataPathTest, UncheckedDataPathIsTakenAsItIs) {
  files_.AddFile(status_, StatusRecord("C:\\BBS\\DATA\\", "D:\\ALT\\", 0));
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "C:\\BBS\\DATA\\");
  // Opened with deny-none reading. USER.LST was not looked for.
  EXPECT_EQ(files_.open_modes, std::vector<uint8_t>{0x40});
}

TEST_F(HostDataPathTest, CheckedDataPathFallsBackToAltDataPath) {
  files_.AddFile(status_, StatusRecord("C:\\BBS\\DATA\\", "D:\\ALT\\", 1));
  files_.AddFile("C:\\BBS\\DATA\\USER.LST", "");
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "C:\\BBS\\DATA\\");
  // USER.LST is tried for reading only, in compatibility mode.
  EXPECT_EQ(files_.open_modes, (std::vector<uint8_t>{0x40, 0x00}));

  files_.RemoveFile("C:\\BBS\\DATA\\USER.LST");
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "D:\\ALT\\");  // taken without a test: no USER.LST there either

  // A USER.LST that exists but cannot be opened counts like a missing one.
  files_.AddFile("C:\\BBS\\DATA\\USER.LST", "");
  files_.FaultsFor("C:\\BBS\\DATA\\USER.LST").open = true;
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "D:\\ALT\\");
}

TEST_F(HostDataPathTest, StatusPathFormsTheFileName) {
  // The stored name must match the text HostDataPath joins, which adds a separator without looking
  // whether the status path already ends in one.
  files_.AddFile("C:\\BBS\\\\STATUS.DAT", StatusRecord("A\\", "", 0));
  status_path_ = "C:\\BBS\\";  // the separator is doubled
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "A\\");

  files_.AddFile("\\STATUS.DAT", StatusRecord("B\\", "", 0));
  status_path_ = "";  // the root of the current drive
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "B\\");
}

TEST_F(HostDataPathTest, LongPathsAreCutTo79Characters) {
  const std::string long_path(120, 'P');
  files_.AddFile(status_, StatusRecord(long_path, std::string(51, 'Q'), 0));
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, long_path.substr(0, 79));

  // The check byte is now set and no USER.LST exists, so the alternative is chosen. Its field
  // yields at most 51 characters, so the cut to 79 never touches it.
  files_.AddFile(status_, StatusRecord(long_path, std::string(51, 'Q'), 1));
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, std::string(51, 'Q'));
}

TEST_F(HostDataPathTest, OnlyTheFirstRecordIsRead) {
  // The file has 6,353 bytes, but one record is asked for and received, so the extra 100 are no
  // error.
  files_.AddFile(status_, StatusRecord("C:\\D\\", "", 0) + std::string(100, 'z'));
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "C:\\D\\");
}

TEST_F(HostDataPathTest, DosTwoOpensForPlainReading) {
  files_.dos_major = 2;
  files_.AddFile(status_, StatusRecord("C:\\D\\", "", 1));
  files_.AddFile("C:\\D\\USER.LST", "");
  ASSERT_TRUE(Run());
  EXPECT_EQ(path_, "C:\\D\\");
  // Before version 3 kReadDenyNone is 0x00. kCompatible is 0x02, and the probe drops its access
  // bits, which leaves 0x00 as well.
  EXPECT_EQ(files_.open_modes, (std::vector<uint8_t>{0x00, 0x00}));
}

// Each failure comes back with the message a run shows, the path tried and the reason; a
// close that fails after a failed read follows it.
TEST_F(HostDataPathTest, FailuresComeBackWithTheirReasons) {
  struct Case {
    const char* name;
    std::string contents;  // empty with no_file: no STATUS.DAT at all
    bool no_file;
    MemoryFileSystem::Faults faults;
    std::vector<std::string> messages;
    std::string reason;  // of the first
  };
  const std::string good = StatusRecord("C:\\D\\", "", 0);
  MemoryFileSystem::Faults open_fault, read_fault, close_fault, read_close_fault;
  open_fault.open = true;
  read_fault.read = true;
  close_fault.close = true;
  read_close_fault.read = read_close_fault.close = true;
  const std::string access = "Unable to access STATUS.DAT!";
  const std::string read = "Unable to read STATUS.DAT!";
  const std::string close = "Unable to close STATUS.DAT!";
  // The empty and the short file are read without a system error, so the reason is made from the
  // file's length. Where the system gave a reason, that one is kept.
  const Case cases[] = {
      {"missing", "", true, {}, {access}, "No such file or directory"},
      {"open fails", good, false, open_fault, {access}, "Permission denied"},
      {"empty", "", false, {}, {read}, "is 0 bytes, not 6,253"},
      {"short",
       good.substr(0, kStatusRecordSize - 1),
       false,
       {},
       {read},
       "is 6,252 bytes, not 6,253"},
      {"read fails", good, false, read_fault, {read}, "Input/output error"},
      {"read and close fail", good, false, read_close_fault, {read, close}, "Input/output error"},
      {"close fails", good, false, close_fault, {close}, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    if (!c.no_file) {
      files.AddFile(status_, c.contents);
      files.FaultsFor(status_) = c.faults;
    }
    std::string path = "unchanged";
    StatusReading reading;
    const Status status = HostDataPath(status_path_, files, path, &reading);
    std::vector<std::string> messages;
    for (const Failure& failure : status.failures()) {
      messages.push_back(FailureMessage(failure));
      EXPECT_EQ(failure.path, status_);
    }
    EXPECT_EQ(messages, c.messages);
    // front() needs at least one failure, so the test stops here without one.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.failures().front().reason, c.reason);
    // --check is told the same reason.
    if (!reading.opened) {
      EXPECT_EQ(reading.open_failure, c.reason);
    } else if (!reading.read) {
      // The close-only case enters neither branch, because `read` is already set when the close
      // fails.
      EXPECT_EQ(reading.read_failure, c.reason);
    }
    // The result is assigned only after the close succeeds, so even a fully decoded record leaves
    // the caller's string alone.
    EXPECT_EQ(path, "unchanged");
  }
}

}  // namespace
}  // namespace selvan
