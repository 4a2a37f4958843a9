#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "platform/dos_path.h"
#include "platform/replacement_file.h"
#include "platform/retried.h"
#include "platform/text_io.h"
#include "platform/unique_fd.h"

namespace selvan {

namespace {

constexpr int kStandardOutput = 1;

// Why an operation on a file that was closed already fails, and one that asks for a record
// before the first or beyond what a file position can reach.
constexpr const char* kClosed = "the file was closed already";
constexpr const char* kNoSuchPosition = "no file position reaches that record";

// Reads up to `capacity` bytes, from the file position or, when `offset` is 0 or more, from
// that offset, retrying when a signal interrupts the call.
bool ReadSome(int fd, char* buffer, std::size_t capacity, std::size_t& got, off_t offset = -1) {
  for (;;) {
    ssize_t n = offset < 0 ? ::read(fd, buffer, capacity) : ::pread(fd, buffer, capacity, offset);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

// The system's words for the failure that `errno` tells of.
std::string SystemReason() {
  return std::strerror(errno);
}

// Where a standard output failure happened, for its error.
constexpr const char* kStandardOutputPath = "standard output";

class FdTextInput : public BufferedTextInput {
 public:
  FdTextInput(UniqueFd fd, std::string path)
      : BufferedTextInput(std::move(path)), fd_(std::move(fd)) {}

 protected:
  bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) override {
    return ReadSome(fd_.get(), buffer, capacity, got) || Fail(SystemReason());
  }
  bool CloseSource() override { return fd_.Close() || Fail(SystemReason()); }

 private:
  UniqueFd fd_;
};

// A regular file is written in pieces that end on its 64 KiB offsets: larger pieces measured
// slower here, since the buffer they are written from no longer stays in the processor's
// cache.
constexpr std::size_t kFilePiece = std::size_t{1} << 16;

class FdTextOutput : public BufferedTextOutput {
 public:
  // The list written to a new file, which takes the list's name once it is whole. `path` is
  // the list's own path, which every failure names. The file is a regular file, so it is
  // handed whole pieces, counted from its start.
  FdTextOutput(std::unique_ptr<ReplacementFile> file, std::string path)
      : BufferedTextOutput(std::move(path)), fd_(file->fd()), replacement_(std::move(file)) {
    AlignPieces(kFilePiece);
  }
  // A device of the list's name, written straight into and closed with the output.
  FdTextOutput(UniqueFd fd, std::string path)
      : BufferedTextOutput(std::move(path)), fd_(fd.get()), owned_(std::move(fd)) {}
  // Standard output, which stays open. `closed_at_start`: the process began with it closed,
  // and /dev/null stands in its place; a list written there would be lost.
  explicit FdTextOutput(bool closed_at_start)
      : BufferedTextOutput(kStandardOutputPath),
        fd_(kStandardOutput),
        closed_at_start_(closed_at_start) {}

  // A list for a standard output that was closed fails at its first flush, whatever it holds.
  bool Flush() override {
    if (closed_at_start_) return Fail(kClosedAtStart);
    return BufferedTextOutput::Flush();
  }

  bool PutInPlace() override {
    return !replacement_ || replacement_->PutInPlace() || Fail(SystemReason());
  }
  void Abandon() override {
    if (!replacement_) return BufferedTextOutput::Abandon();
    // Nothing more is written: the unfinished file goes, the list of that name stays.
    replacement_->Discard();
  }

 protected:
  bool WriteBytes(std::string_view data) override {
    if (closed_at_start_) return Fail(kClosedAtStart);
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        // A non-blocking pipe or terminal that is full: wait until it takes bytes again.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          if (!WaitUntilWritable()) return Fail(SystemReason());
          continue;
        }
        return Fail(SystemReason());
      }
      // No progress: give up rather than spin.
      if (n == 0) return Fail("the system took none of the bytes");
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool CloseSink() override {
    if (replacement_) return replacement_->Close() || Fail(SystemReason());
    return !owned_.valid() || owned_.Close() || Fail(SystemReason());
  }

 private:
  static constexpr const char* kClosedAtStart = "was closed when the run began";

  // False, errno set, when the wait itself fails; an error of the descriptor shows in the
  // write that follows.
  bool WaitUntilWritable() const {
    pollfd wanted{fd_, POLLOUT, 0};
    return Retried([&] { return ::poll(&wanted, 1, -1); }) >= 0;
  }

  int fd_;
  bool closed_at_start_ = false;
  std::unique_ptr<ReplacementFile> replacement_;  // a list under a file name
  UniqueFd owned_;                                // a device; invalid for standard output
};

class FdRecordInput : public RecordInput {
 public:
  FdRecordInput(UniqueFd fd, std::size_t record_size, std::string path)
      : RecordInput(std::move(path), record_size), fd_(std::move(fd)) {}

  bool Length(int64_t& bytes) override {
    struct stat info;
    if (!fd_.valid()) return Fail(kClosed);
    if (Retried([&] { return ::fstat(fd_.get(), &info); }) != 0) return Fail(SystemReason());
    bytes = static_cast<int64_t>(info.st_size);
    return true;
  }

  bool Seek(int64_t record) override {
    if (!fd_.valid()) return Fail(kClosed);
    if (record < 0 ||
        record > std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size())) {
      return Fail(kNoSuchPosition);
    }
    off_t offset = static_cast<off_t>(record) * static_cast<off_t>(record_size());
    return Retried([&] { return ::lseek(fd_.get(), offset, SEEK_SET); }) == offset ||
           Fail(SystemReason());
  }

  bool ReadRecords(uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    return Read(-1, buffer, max_records, records);
  }

  // One pread, which leaves the file position alone.
  bool ReadRecordsAt(int64_t record, uint8_t* buffer, std::size_t max_records,
                     std::size_t& records) override {
    records = 0;
    if (record < 0 ||
        record > std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size())) {
      return Fail(kNoSuchPosition);
    }
    return Read(static_cast<off_t>(record) * static_cast<off_t>(record_size()), buffer, max_records,
                records);
  }

  bool Close() override {
    if (!fd_.valid()) return Fail(kClosed);
    return fd_.Close() || Fail(SystemReason());
  }

 private:
  // Reads up to `max_records` records from the file position (`offset` below 0) or from
  // `offset`.
  bool Read(off_t offset, uint8_t* buffer, std::size_t max_records, std::size_t& records) {
    records = 0;
    if (!fd_.valid()) return Fail(kClosed);
    if (max_records > std::numeric_limits<ssize_t>::max() / record_size()) {
      return Fail("the request is larger than the system can read at once");
    }
    std::size_t wanted = max_records * record_size();
    char* bytes = reinterpret_cast<char*>(buffer);
    std::size_t total = 0;
    // One request; further reads only complete a short read, until the end of the file.
    while (total < wanted) {
      std::size_t got = 0;
      const off_t at = offset < 0 ? -1 : offset + static_cast<off_t>(total);
      if (!ReadSome(fd_.get(), bytes + total, wanted - total, got, at)) {
        return Fail(SystemReason());
      }
      if (got == 0) break;
      total += got;
    }
    // The bytes of a trailing partial record are not a record.
    records = total / record_size();
    return true;
  }

  UniqueFd fd_;
};

// The directory part and the last component of a POSIX path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The file that `name` leads to through symbolic links: `name` itself when it is no link,
// otherwise the target of each link in turn (a relative target counted from the link's
// directory), as far as a name that is no link or names nothing yet. False, errno set, when a
// link cannot be read, a directory on the way cannot be searched, or the links go on longer
// than the system follows them.
bool FollowLinks(const std::string& name, std::string& target) {
  constexpr int kMaxLinks = 40;  // as the kernel follows them
  target = name;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info;
    if (Retried([&] { return ::lstat(target.c_str(), &info); }) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    std::string link(4096, '\0');
    const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    link.resize(static_cast<std::size_t>(length));
    if (link.empty() || link.front() != '/') {
      const std::size_t slash = target.rfind('/');
      if (slash != std::string::npos) link.insert(0, target, 0, slash + 1);
    }
    target = std::move(link);
  }
  errno = ELOOP;
  return false;
}

// True when `a` and `b`, names of files that do not exist yet, would make the same file: the
// same last component in the same directory, however the directory is reached.
bool SameFileToBe(const std::string& a, const std::string& b) {
  const std::pair<std::string, std::string> split_a = SplitPath(a);
  const std::pair<std::string, std::string> split_b = SplitPath(b);
  if (split_a.second.empty() || split_a.second != split_b.second) return false;
  struct stat info_a, info_b;
  return Retried([&] { return ::stat(split_a.first.c_str(), &info_a); }) == 0 &&
         Retried([&] { return ::stat(split_b.first.c_str(), &info_b); }) == 0 &&
         info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

// A DOS path that resolves to nothing holds a NUL byte (a stored path padded with NULs).
constexpr const char* kNoFileName = "the name holds a NUL byte, so it names no file";

// What a file that is neither regular nor a directory is, for a reason that names it.
const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

// The current directory as the shell names it ($PWD), links on the way not resolved, when that
// name is absolute, holds no "." or ".." component and leads here; otherwise as the system
// names it. Empty when neither is known.
std::string CurrentDirectory() {
  const char* shell = std::getenv("PWD");
  if (shell != nullptr && shell[0] == '/') {
    const std::string_view name(shell);
    const bool plain = name.find("/./") == std::string_view::npos &&
                       name.find("/../") == std::string_view::npos && !name.ends_with("/.") &&
                       !name.ends_with("/..");
    struct stat named, here;
    if (plain && Retried([&] { return ::stat(shell, &named); }) == 0 &&
        Retried([&] { return ::stat(".", &here); }) == 0 && named.st_dev == here.st_dev &&
        named.st_ino == here.st_ino) {
      return std::string(name);
    }
  }
  std::string directory(4096, '\0');
  if (::getcwd(directory.data(), directory.size()) == nullptr) return {};
  directory.resize(std::char_traits<char>::length(directory.c_str()));
  return directory;
}

// A relative path with the current directory in front of it.
std::string Absolute(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  std::string directory = CurrentDirectory();
  if (directory.empty()) return name;
  if (name == ".") return directory;
  if (directory.back() != '/') directory.push_back('/');
  return directory + (name.starts_with("./") ? name.substr(2) : name);
}

// The path that a failure names: absolute, without "." components (a "/" at the end stays);
// ".." stays too, since what it leads to depends on the links on the way.
std::string PathTried(const std::string& name) {
  const std::string absolute = Absolute(name);
  if (absolute.empty()) return absolute;
  std::string path = absolute.front() == '/' ? "/" : "";
  for (std::size_t start = 0; start < absolute.size();) {
    const std::size_t end = std::min(absolute.find('/', start), absolute.size());
    const std::string_view component(absolute.data() + start, end - start);
    if (!component.empty() && component != ".") {
      if (!path.empty() && path.back() != '/') path.push_back('/');
      path.append(component);
    }
    start = end + 1;
  }
  if (absolute.back() == '/' && path.back() != '/') path.push_back('/');
  return path;
}

// An open of `name` (as resolved) that failed for `reason`.
template <typename File>
Opened<File> Failed(const std::string& name, std::string reason, bool missing = false) {
  return {nullptr, {PathTried(name), std::move(reason), missing}};
}

// An open of `name` that failed as `errno` tells: the system's reason, and whether the name
// names no file.
template <typename File>
Opened<File> FailedAsTheSystemSays(const std::string& name) {
  const bool missing = errno == ENOENT || errno == ENOTDIR;
  return Failed<File>(name, SystemReason(), missing);
}

}  // namespace

std::string PosixFileSystem::ResolvePath(std::string_view path) {
  return Absolute(Resolve(path));
}

std::string PosixFileSystem::Resolve(std::string_view path) {
  DriveUse drive;
  std::string name = ResolveDosPath(path, SystemPathLookup(), &drive);
  if (!drive.variable.empty() &&
      std::none_of(drives_.begin(), drives_.end(),
                   [&](const DriveUse& used) { return used.letter == drive.letter; })) {
    drives_.push_back(std::move(drive));
  }
  return name;
}

bool PosixFileSystem::RememberInput(int fd, std::string_view name) {
  struct stat info;
  if (Retried([&] { return ::fstat(fd, &info); }) != 0) return false;
  inputs_.push_back({{info.st_dev, info.st_ino}, std::string(name)});
  return true;
}

const std::string* PosixFileSystem::InputNamed(const struct stat& info) const {
  const FileIdentity output{info.st_dev, info.st_ino};
  for (const Input& input : inputs_) {
    if (input.identity == output) return &input.name;
  }
  struct stat named;
  for (const MissingInput& missing : missing_inputs_) {
    if (Retried([&] { return ::stat(missing.resolved.c_str(), &named); }) == 0 &&
        FileIdentity{named.st_dev, named.st_ino} == output) {
      return &missing.name;
    }
  }
  return nullptr;
}

const PosixFileSystem::MissingInput* PosixFileSystem::MissingInputAt(
    const std::string& resolved) const {
  for (const MissingInput& missing : missing_inputs_) {
    // A protected name may be a link to where the list would be made.
    std::string target;
    if (SameFileToBe(resolved, missing.resolved) ||
        (FollowLinks(missing.resolved, target) && SameFileToBe(resolved, target))) {
      return &missing;
    }
  }
  return nullptr;
}

void PosixFileSystem::ProtectInput(std::string_view path) {
  std::string name = Resolve(path);
  if (name.empty()) return;
  struct stat info;
  if (Retried([&] { return ::stat(name.c_str(), &info); }) == 0) {
    inputs_.push_back({{info.st_dev, info.st_ino}, std::string(path)});
  } else {
    missing_inputs_.push_back({std::move(name), std::string(path)});
  }
}

Opened<TextInput> PosixFileSystem::OpenTextInput(std::string_view path) {
  const std::string name = Resolve(path);
  if (name.empty()) return Failed<TextInput>(name, kNoFileName, true);
  UniqueFd fd(Retried([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY); }));
  if (!fd.valid() || !RememberInput(fd.get(), path)) {
    return FailedAsTheSystemSays<TextInput>(name);
  }
  return {std::make_unique<FdTextInput>(std::move(fd), PathTried(name)), {}};
}

Opened<RecordInput> PosixFileSystem::OpenRecordFile(std::string_view path, std::size_t record_size,
                                                    uint8_t open_mode) {
  const std::string name = Resolve(path);
  if (record_size == 0) return Failed<RecordInput>(name, "a record holds no bytes");
  int access = 0;
  switch (open_mode & kOpenAccessBits) {
    case 0:
      access = O_RDONLY;
      break;
    case 1:
      access = O_WRONLY;
      break;
    case 2:
      access = O_RDWR;
      break;
    default:
      return Failed<RecordInput>(name, "the open mode has no access code");
  }
  // The sharing bits ask the system to keep other programs out; POSIX has no such open, and
  // the host must be able to go on using its files, so they are not enforced and no lock is
  // taken.
  if (name.empty()) return Failed<RecordInput>(name, kNoFileName, true);
  // Non-blocking only for the open itself, so that a FIFO in the way does not hang the run.
  UniqueFd fd(
      Retried([&] { return ::open(name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); }));
  struct stat info;
  if (!fd.valid() || Retried([&] { return ::fstat(fd.get(), &info); }) != 0) {
    return FailedAsTheSystemSays<RecordInput>(name);
  }
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode) && !S_ISBLK(info.st_mode)) {
    return Failed<RecordInput>(
        name, S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : KindOf(info.st_mode));
  }
  const int flags = Retried([&] { return ::fcntl(fd.get(), F_GETFL); });
  if (flags < 0 || Retried([&] { return ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK); }) != 0) {
    return Failed<RecordInput>(name, SystemReason());
  }
  inputs_.push_back({{info.st_dev, info.st_ino}, std::string(path)});
  return {std::make_unique<FdRecordInput>(std::move(fd), record_size, PathTried(name)), {}};
}

bool PosixFileSystem::FileSize(std::string_view path, int64_t& size) {
  const std::string name = Resolve(path);
  struct stat info;
  if (name.empty() || Retried([&] { return ::stat(name.c_str(), &info); }) != 0) return false;
  size = static_cast<int64_t>(info.st_size);
  return true;
}

OutputPlan PosixFileSystem::PlanTextOutput(std::string_view path) {
  OutputPlan plan;
  if (path.empty()) {
    plan.path_tried = kStandardOutputPath;
    // The shell may have pointed standard output at an input (selvan >> USER.LST).
    struct stat info;
    if (Retried([&] { return ::fstat(kStandardOutput, &info); }) == 0 && S_ISREG(info.st_mode)) {
      if (const std::string* input = InputNamed(info)) {
        plan.reason = IsAnInput(*input);
        plan.input = *input;
        return plan;
      }
    }
    plan.action = OutputAction::kStandardOutput;
    plan.terminal = ::isatty(kStandardOutput) == 1;
    return plan;
  }
  plan.system_name = Resolve(path);
  plan.path_tried = PathTried(plan.system_name);
  if (plan.system_name.empty()) {
    plan.reason = kNoFileName;
    return plan;
  }
  plan.resolved = Absolute(plan.system_name);
  // A list that is a symbolic link is made where the links lead.
  std::string target;
  if (!FollowLinks(plan.system_name, target)) {
    plan.reason = SystemReason();
    return plan;
  }
  if (target != plan.system_name) plan.link_target = Absolute(target);
  struct stat info;
  if (Retried([&] { return ::stat(target.c_str(), &info); }) == 0) {
    PlanExistingFile(target, info, plan);
  } else if (errno != ENOENT) {
    plan.reason = SystemReason();
  } else {
    PlanNewFile(target, plan);
  }
  return plan;
}

bool PosixFileSystem::DirectoryTakesTheList(const std::string& target, const struct stat* old,
                                            OutputPlan& plan) const {
  // Its directory must be there and let this account make files in it.
  const std::string directory = SplitPath(target).first;
  struct stat info;
  if (Retried([&] { return ::stat(directory.c_str(), &info); }) != 0) {
    plan.reason = SystemReason();
  } else if (!S_ISDIR(info.st_mode)) {
    plan.reason = std::strerror(ENOTDIR);
  } else if (::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    plan.reason = SystemReason();
  } else if (old != nullptr && (info.st_mode & S_ISVTX) != 0 && ::geteuid() != 0 &&
             old->st_uid != ::geteuid() && info.st_uid != ::geteuid()) {
    // In a sticky directory (/tmp), only the owner of the old list or of the directory may
    // put another file in its place.
    plan.reason = std::strerror(EPERM);
  } else {
    plan.directory = Absolute(directory);
    return true;
  }
  return false;
}

void PosixFileSystem::PlanExistingFile(const std::string& target, const struct stat& info,
                                       OutputPlan& plan) const {
  const char* name = target.c_str();
  if (const std::string* input = InputNamed(info)) {
    plan.reason = IsAnInput(*input);
    plan.input = *input;
  } else if (S_ISDIR(info.st_mode)) {
    plan.reason = std::strerror(EISDIR);
  } else if (S_ISREG(info.st_mode)) {
    // A list that this account may not write is not replaced, as it never was; the open that
    // tells changes neither the bytes nor the times of the file.
    if (!UniqueFd(Retried([&] {
           return ::open(name, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
         })).valid()) {
      plan.reason = SystemReason();
    } else if (DirectoryTakesTheList(target, &info, plan)) {
      plan.action = OutputAction::kReplace;
      plan.size = static_cast<int64_t>(info.st_size);
    }
  } else if (::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0) {
    // A FIFO or device is only asked: opening it could wait for a reader.
    plan.action = OutputAction::kWriteInto;
    plan.reason = KindOf(info.st_mode);
  } else {
    plan.reason = SystemReason();
  }
}

void PosixFileSystem::PlanNewFile(const std::string& target, OutputPlan& plan) const {
  const MissingInput* missing = MissingInputAt(target);
  if (missing == nullptr) missing = MissingInputAt(plan.system_name);
  if (missing != nullptr) {
    plan.reason = WouldBecomeAnInput(missing->name);
    plan.input = missing->name;
    return;
  }
  if (DirectoryTakesTheList(target, nullptr, plan)) plan.action = OutputAction::kCreate;
}

Opened<TextOutput> PosixFileSystem::CreateTextOutput(const OutputPlan& plan) {
  switch (plan.action) {
    case OutputAction::kRefuse:
      return {nullptr, {plan.path_tried, plan.reason}};
    case OutputAction::kStandardOutput:
      return {std::make_unique<FdTextOutput>(standard_output_closed_), {}};
    case OutputAction::kWriteInto:
      return WriteInto(plan);
    case OutputAction::kCreate:
    case OutputAction::kReplace:
      break;
  }
  return WriteBeside(plan);
}

Opened<TextOutput> PosixFileSystem::WriteInto(const OutputPlan& plan) {
  const auto failed = [&](std::string reason) -> Opened<TextOutput> {
    return {nullptr, {plan.path_tried, std::move(reason)}};
  };
  // Opened as it is found now, and compared with the inputs before anything is written.
  UniqueFd fd(
      Retried([&] { return ::open(plan.system_name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY); }));
  struct stat info;
  if (!fd.valid() || Retried([&] { return ::fstat(fd.get(), &info); }) != 0) {
    return failed(SystemReason());
  }
  if (const std::string* input = InputNamed(info)) return failed(IsAnInput(*input));
  // A regular file has taken the device's place since the plan: it is replaced as any list.
  if (S_ISREG(info.st_mode)) return WriteBeside(plan);
  return {std::make_unique<FdTextOutput>(std::move(fd), plan.path_tried), {}};
}

Opened<TextOutput> PosixFileSystem::WriteBeside(const OutputPlan& plan) {
  const auto failed = [&](std::string reason) -> Opened<TextOutput> {
    return {nullptr, {plan.path_tried, std::move(reason)}};
  };
  // The file of the list's name as it is found now, whatever the plan found a moment ago.
  std::string target;
  if (!FollowLinks(plan.system_name, target)) return failed(SystemReason());
  struct stat info;
  const bool exists = Retried([&] { return ::stat(target.c_str(), &info); }) == 0;
  if (!exists && errno != ENOENT) return failed(SystemReason());
  if (exists) {
    if (const std::string* input = InputNamed(info)) return failed(IsAnInput(*input));
    if (S_ISDIR(info.st_mode)) return failed(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return failed("is " + std::string(KindOf(info.st_mode)) + " now");
  } else {
    // A header or footer that does not exist yet, under the name of the list: the list would
    // become it.
    const MissingInput* missing = MissingInputAt(target);
    if (missing == nullptr) missing = MissingInputAt(plan.system_name);
    if (missing != nullptr) return failed(WouldBecomeAnInput(missing->name));
  }
  auto file = std::make_unique<ReplacementFile>();
  if (!file->Create(target, exists ? &info : nullptr)) return failed(SystemReason());
  return {std::make_unique<FdTextOutput>(std::move(file), plan.path_tried), {}};
}

}  // namespace selvan
