#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/dos_path.h"
#include "platform/text_io.h"

namespace selvan {

namespace {

constexpr int kStandardOutput = 1;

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

class FdTextInput : public BufferedTextInput {
 public:
  explicit FdTextInput(int fd) : fd_(fd) {}
  ~FdTextInput() override {
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  bool ReadBytes(char* buffer, std::size_t capacity, std::size_t& got) override {
    return ReadSome(fd_, buffer, capacity, got);
  }
  bool CloseSource() override {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

class FdTextOutput : public BufferedTextOutput {
 public:
  // `owned`: the descriptor is closed with the output (standard output is not).
  FdTextOutput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdTextOutput() override {
    if (owned_ && fd_ >= 0) ::close(fd_);
  }

 protected:
  bool WriteBytes(std::string_view data) override {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;  // no progress: give up rather than spin
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool CloseSink() override {
    int fd = fd_;
    fd_ = -1;
    if (!owned_) return true;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
  bool owned_;
};

class FdRecordInput : public RecordInput {
 public:
  FdRecordInput(int fd, std::size_t record_size) : fd_(fd), record_size_(record_size) {}
  ~FdRecordInput() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool RecordCount(int64_t& count) override {
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return false;
    count = static_cast<int64_t>(info.st_size) / static_cast<int64_t>(record_size_);
    return true;
  }

  bool Seek(int64_t record) override {
    if (fd_ < 0 || record < 0) return false;
    if (record > std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size_)) {
      return false;
    }
    off_t offset = static_cast<off_t>(record) * static_cast<off_t>(record_size_);
    return ::lseek(fd_, offset, SEEK_SET) == offset;
  }

  bool ReadRecords(uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    return Read(-1, buffer, max_records, records);
  }

  // One pread, which leaves the file position alone.
  bool ReadRecordsAt(int64_t record, uint8_t* buffer, std::size_t max_records,
                     std::size_t& records) override {
    records = 0;
    if (record < 0 ||
        record > std::numeric_limits<off_t>::max() / static_cast<off_t>(record_size_)) {
      return false;
    }
    return Read(static_cast<off_t>(record) * static_cast<off_t>(record_size_), buffer, max_records,
                records);
  }

  bool Close() override {
    if (fd_ < 0) return false;
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  // Reads up to `max_records` records from the file position (`offset` below 0) or from
  // `offset`.
  bool Read(off_t offset, uint8_t* buffer, std::size_t max_records, std::size_t& records) {
    records = 0;
    if (fd_ < 0) return false;
    if (max_records > std::numeric_limits<ssize_t>::max() / record_size_) return false;
    std::size_t wanted = max_records * record_size_;
    char* bytes = reinterpret_cast<char*>(buffer);
    std::size_t total = 0;
    // One request; further reads only complete a short read, until the end of the file.
    while (total < wanted) {
      std::size_t got = 0;
      const off_t at = offset < 0 ? -1 : offset + static_cast<off_t>(total);
      if (!ReadSome(fd_, bytes + total, wanted - total, got, at)) return false;
      if (got == 0) break;
      total += got;
    }
    // The bytes of a trailing partial record are not a record.
    records = total / record_size_;
    return true;
  }

  int fd_;
  std::size_t record_size_;
};

// The directory part and the last component of a POSIX path.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// True when `a` and `b`, names of files that do not exist yet, would make the same file: the
// same last component in the same directory, however the directory is reached.
bool SameFileToBe(const std::string& a, const std::string& b) {
  auto [directory_a, leaf_a] = SplitPath(a);
  auto [directory_b, leaf_b] = SplitPath(b);
  if (leaf_a.empty() || leaf_a != leaf_b) return false;
  struct stat info_a, info_b;
  return ::stat(directory_a.c_str(), &info_a) == 0 && ::stat(directory_b.c_str(), &info_b) == 0 &&
         info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
}

}  // namespace

bool PosixFileSystem::RememberInput(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  inputs_.push_back({info.st_dev, info.st_ino});
  return true;
}

bool PosixFileSystem::IsInput(int fd) const {
  struct stat info;
  if (::fstat(fd, &info) != 0) return true;  // a file that cannot be told apart is not taken
  const FileIdentity output{info.st_dev, info.st_ino};
  for (const FileIdentity& input : inputs_) {
    if (input == output) return true;
  }
  for (const std::string& name : missing_inputs_) {
    if (::stat(name.c_str(), &info) == 0 && FileIdentity{info.st_dev, info.st_ino} == output) {
      return true;
    }
  }
  return false;
}

void PosixFileSystem::ProtectInput(std::string_view path) {
  std::string name = ResolveDosPath(path, SystemPathLookup());
  if (name.empty()) return;
  struct stat info;
  if (::stat(name.c_str(), &info) == 0) {
    inputs_.push_back({info.st_dev, info.st_ino});
  } else {
    missing_inputs_.push_back(std::move(name));
  }
}

std::unique_ptr<TextInput> PosixFileSystem::OpenTextInput(std::string_view path) {
  std::string name = ResolveDosPath(path, SystemPathLookup());
  if (name.empty()) return nullptr;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  if (!RememberInput(fd)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdTextInput>(fd);
}

std::unique_ptr<TextOutput> PosixFileSystem::CreateTextOutput(std::string_view path) {
  if (path.empty()) {
    // The shell may have pointed standard output at an input (selvan >> USER.LST).
    struct stat info;
    if (::fstat(kStandardOutput, &info) == 0 && S_ISREG(info.st_mode) && IsInput(kStandardOutput)) {
      return nullptr;
    }
    return std::make_unique<FdTextOutput>(kStandardOutput, false);
  }
  std::string name = ResolveDosPath(path, SystemPathLookup());
  if (name.empty()) return nullptr;
  // An existing file is opened without emptying it and compared with the inputs first; only
  // then is it emptied, so nothing can slip in between the test and the truncation.
  bool created = false;
  int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    // A header or footer that does not exist yet, under the name of the list: making the list
    // would make it.
    for (const std::string& missing : missing_inputs_) {
      if (SameFileToBe(name, missing)) return nullptr;
    }
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    created = fd >= 0;
    // A symbolic link to a file still to be made is followed, as it always was.
    if (fd < 0 && errno == EEXIST) {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    }
  }
  if (fd < 0) return nullptr;
  if (IsInput(fd)) {
    ::close(fd);
    // A file made just now goes again: it turned out to be a header or footer still to come
    // (a link to where the list was made).
    if (created) ::unlink(name.c_str());
    return nullptr;
  }
  struct stat info;
  if (!created && (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0))) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FdTextOutput>(fd, true);
}

std::unique_ptr<RecordInput> PosixFileSystem::OpenRecordFile(std::string_view path,
                                                             std::size_t record_size) {
  if (record_size == 0) return nullptr;
  int access = 0;
  switch (open_mode_ & 0x07) {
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
      return nullptr;  // not an access code
  }
  // The sharing bits ask the system to keep other programs out; POSIX has no such open, and
  // the host must be able to go on using its files, so they are not enforced and no lock is
  // taken.
  std::string name = ResolveDosPath(path, SystemPathLookup());
  if (name.empty()) return nullptr;
  // Non-blocking only for the open itself, so that a FIFO in the way does not hang the run.
  int fd = ::open(name.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  bool usable = ::fstat(fd, &info) == 0 &&
                (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode));
  if (usable) {
    int flags = ::fcntl(fd, F_GETFL);
    usable = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }
  if (!usable) {
    ::close(fd);
    return nullptr;
  }
  inputs_.push_back({info.st_dev, info.st_ino});
  return std::make_unique<FdRecordInput>(fd, record_size);
}

}  // namespace selvan
