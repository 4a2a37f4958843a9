// The file services the program needs, behind one small interface: a real realisation for
// POSIX systems and an in-memory one for tests.
//
// Paths are written the DOS way (C:\BBS\DATA\USER.LST); the realisation decides what they name.
// Every operation reports failure to its caller, and each open file, like each open that
// failed, says why in its own FileError; nothing here writes a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_path.h"
#include "support/failure.h"
#include "support/text.h"

namespace selvan {

// Why an operation on a file failed: the path on this system that was tried and the reason.
struct FileError {
  // Absolute, without "." components, links not followed; "standard output" for the list
  // written there; empty when the name named no file at all.
  std::string path;
  // In the system's words ("No such file or directory", "Is a directory"), or in words of our
  // own where no call failed ("a FIFO").
  std::string reason;
  // An open that failed because the name names no file: nothing has that name (ENOENT), a
  // name on the way is no directory (ENOTDIR), or the name holds a NUL byte.
  bool missing = false;
};

// What every open file keeps of its own: the path it was opened by and why its last failed
// operation failed.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // `reason` is empty until an operation fails.
  const FileError& error() const { return error_; }

 protected:
  explicit OpenFile(std::string path = {}) { error_.path = std::move(path); }
  // Notes why an operation failed; false, for `return ... || Fail(...)`.
  bool Fail(std::string reason) {
    error_.reason = std::move(reason);
    return false;
  }

 private:
  FileError error_;
};

// The failure of `kind` on the file that the messages call `name`, as `error` tells it.
inline Failure FailureOf(FailureKind kind, std::string_view name, const FileError& error) {
  return {kind, std::string(name), error.path, error.reason};
}

// An open that succeeded (`file`) or why it failed (`error`).
template <typename File>
struct Opened {
  std::unique_ptr<File> file;
  FileError error;
};

// A text file opened for reading lines. A line ends at CR, CR LF or a lone LF; Ctrl-Z (byte 26)
// or the physical end ends the file. A read takes at most 255 characters of a line and skips
// the rest; reading past the end gives empty lines.
class TextInput : public OpenFile {
 public:
  [[nodiscard]] virtual bool ReadLine(std::string& line) = 0;
  // Before the first line is read: passes over a UTF-8 byte-order mark (EF BB BF) at the very
  // start of the file, which Windows editors put there. Nothing else is taken; once a line has
  // been read it does nothing. False on a read error.
  [[nodiscard]] virtual bool SkipByteOrderMark() = 0;
  // Sets `at_end` when no more characters are to be read (end of file or Ctrl-Z).
  [[nodiscard]] virtual bool AtEnd(bool& at_end) = 0;
  [[nodiscard]] virtual bool Close() = 0;

 protected:
  using OpenFile::OpenFile;
};

// The list's file, open for writing; lines end with CR LF. Output is buffered: Flush and Close
// report whether the data reached the file. A list under a file name is written to a new file
// beside it, which takes the name only once it is whole (PutInPlace); until then, and for good
// when the list is given up, the file of that name stays as it was.
class TextOutput : public OpenFile {
 public:
  [[nodiscard]] virtual bool Write(std::string_view text) = 0;
  // Writes `text` followed by CR LF.
  [[nodiscard]] virtual bool WriteLine(std::string_view text) = 0;
  [[nodiscard]] virtual bool Flush() = 0;
  // Flushes, then closes; false when either fails.
  [[nodiscard]] virtual bool Close() = 0;
  // After a Close that succeeded: the new file takes the place of the file of the list's name
  // (standard output and devices, written straight into, have nothing to do). False when that
  // fails; the new file is gone then, and the file of that name as it was.
  [[nodiscard]] virtual bool PutInPlace() = 0;
  // After a failure: a new file is removed, the file of the list's name left as it was;
  // standard output and devices are handed what is still buffered, and closed.
  virtual void Abandon() = 0;
  // An output that is handed on in pieces ending on multiples of PieceBytes() of the file (0:
  // wherever its buffer fills), and the bytes still to come before the next such multiple. A
  // writer that hands on just that much, from a buffer of its own, spares the output a copy.
  virtual std::size_t PieceBytes() const { return 0; }
  virtual std::size_t BytesToPieceEnd() const { return 0; }

 protected:
  using OpenFile::OpenFile;
};

// A file of fixed-length records opened for reading.
class RecordInput : public OpenFile {
 public:
  std::size_t record_size() const { return record_size_; }
  // The length of the file in bytes.
  [[nodiscard]] virtual bool Length(int64_t& bytes) = 0;
  // Whole records in the file: its length divided by the record size, rounded down.
  [[nodiscard]] bool RecordCount(int64_t& count) {
    int64_t bytes = 0;
    if (!Length(bytes)) return false;
    count = bytes / static_cast<int64_t>(record_size_);
    return true;
  }
  [[nodiscard]] virtual bool Seek(int64_t record) = 0;
  // Reads up to `max_records` records from the current position in one request into `buffer`
  // (room for max_records records); `records` is the number of whole records that arrived.
  [[nodiscard]] virtual bool ReadRecords(uint8_t* buffer, std::size_t max_records,
                                         std::size_t& records) = 0;
  // Seek to `record`, then ReadRecords, which a realisation may do in one request. Where a later
  // ReadRecords reads from is then unknown: Seek first.
  [[nodiscard]] virtual bool ReadRecordsAt(int64_t record, uint8_t* buffer, std::size_t max_records,
                                           std::size_t& records) {
    return Seek(record) && ReadRecords(buffer, max_records, records);
  }
  [[nodiscard]] virtual bool Close() = 0;

 protected:
  // `record_size` is never 0.
  RecordInput(std::string path, std::size_t record_size)
      : OpenFile(std::move(path)), record_size_(record_size) {}

 private:
  std::size_t record_size_;
};

// DOS open mode byte: access in bits 0-2 (0 read, 1 write, 2 read and write), sharing in bits
// 4-6 (0 compatibility, 1 deny all, 2 deny write, 4 deny none).
inline constexpr uint8_t kOpenModeReadWrite = 2;
inline constexpr uint8_t kOpenAccessBits = 0x07;

// Why the list is refused where an input of the run is in its way, `name` being the input as the
// run names it: the list would replace it ("is USER.LST, an input"), or, for a header or footer
// that does not exist yet, the list would become it ("would become FOOTER.TXT, an input").
inline std::string IsAnInput(std::string_view name) {
  return "is " + FileNameOf(name) + ", an input";
}
inline std::string WouldBecomeAnInput(std::string_view name) {
  return "would become " + FileNameOf(name) + ", an input";
}

// What making the list under a path does (FileSystem::PlanTextOutput).
enum class OutputAction : uint8_t {
  kCreate,          // no file has that name: the list is written to a new file, which takes it
  kReplace,         // a regular file has that name: the list is written to a new file beside
                    // it, which takes its place once the list is whole
  kWriteInto,       // a file of that name that is not a regular file (a device): written to
  kStandardOutput,  // no name: the list goes to standard output
  kRefuse,          // the list cannot be made there: `reason` says why
};

struct OutputPlan {
  OutputAction action = OutputAction::kRefuse;
  std::string resolved;  // the path on this system, as --check shows it; empty for standard output
  // kCreate, kReplace: where the list takes its place, when the name is a symbolic link: the
  // file the links lead to, as --check shows it (empty when the name is no link); and the
  // directory the new file is made in.
  std::string link_target;
  std::string directory;
  int64_t size = 0;    // kReplace: the bytes of the file the list would replace
  std::string reason;  // kRefuse: the system's reason, or why an input is in the way;
                       // kWriteInto: what kind of file it is
  std::string input;   // kRefuse for an input: the name under which the run reads it
  bool terminal = false;  // kStandardOutput: standard output is a terminal
  // For the creation that follows the plan: the name the realisation opens, and the path that
  // a failure names (FileError::path).
  std::string system_name;
  std::string path_tried;
};

// The file services of a run.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The file opened for reading.
  virtual Opened<TextInput> OpenTextInput(std::string_view path) = 0;

  // The major version of the file services (3 or more: sharing modes are honoured).
  virtual int DosMajorVersion() = 0;
  // Opens a file of `record_size`-byte records with the access and sharing that `open_mode`
  // (a DOS open mode byte) asks for. Never creates, truncates or writes the file.
  virtual Opened<RecordInput> OpenRecordFile(std::string_view path, std::size_t record_size,
                                             uint8_t open_mode) = 0;

  // The list never takes the place of an input of the run: every file opened for reading so
  // far (text or record file) and every file named to ProtectInput, by whatever name (another
  // case, a link); nor does standard output when it is such a file.
  //
  // Counts the file that `path` names as an input of the run before it is opened (a header or
  // footer, read only after the list is made). When no such file exists yet, a list that
  // would make it is refused instead: the list must not become its own header or footer.
  virtual void ProtectInput(std::string_view path) = 0;
  // Where and how the list named `path` would be made now (an empty path: standard output),
  // found without creating, emptying or writing any file.
  virtual OutputPlan PlanTextOutput(std::string_view path) = 0;
  // Makes the list as `plan` says, `plan` made just before: a new file beside the name (which
  // takes it once the list is whole), the device of that name, or standard output. A refused
  // plan fails with its reason. What may have changed since the plan is made sure of again
  // before the new file is made: a list that would now replace an input is refused, and no
  // file is changed.
  virtual Opened<TextOutput> CreateTextOutput(const OutputPlan& plan) = 0;
};

// The questions that `selvan --check` asks besides; none of them creates, empties or writes a
// file.
class FileQueries {
 public:
  virtual ~FileQueries() = default;

  // The path on this system that `path` names, as the opens resolve it; empty when it names
  // no file at all.
  virtual std::string ResolvePath(std::string_view path) = 0;
  // The size in bytes of the file that `path` names. False when there is none.
  [[nodiscard]] virtual bool FileSize(std::string_view path, int64_t& size) = 0;
  // The drive letters that the paths resolved so far named, in the order first named.
  virtual std::vector<DriveUse> DrivesUsed() const = 0;
};

}  // namespace selvan
