#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "platform/process.h"
#include "platform/retried.h"

namespace selvan {

namespace {

// The longest name a directory entry takes on the file systems in use.
constexpr std::size_t kMaxNameBytes = 255;
// Names tried before giving up, each of them already taken.
constexpr int kAttempts = 100;
constexpr std::size_t kRandomCharacters = 6;
constexpr char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Bits no other account can foresee: from the kernel's generator, or, where it gives none,
// mixed from the clock, the process and a count.
uint64_t UnforeseeableBits() {
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
    return bits;
  }
  static uint64_t count = 0;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t z = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
               (static_cast<uint64_t>(::getpid()) << 48) ^ (++count * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A name for the new file beside `target`: ".", the target's name (cut where the whole would be
// too long), ".", and six random letters and digits, so that it sorts beside the list it
// becomes and stays out of a plain `ls`.
std::string NewNameBeside(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
  if (leaf.size() > kMaxNameBytes - 2 - kRandomCharacters) {
    leaf.resize(kMaxNameBytes - 2 - kRandomCharacters);
  }
  std::string name = directory + "." + leaf + ".";
  uint64_t bits = UnforeseeableBits();
  for (std::size_t i = 0; i < kRandomCharacters; ++i) {
    name.push_back(kCharacters[bits % (sizeof kCharacters - 1)]);
    bits /= sizeof kCharacters - 1;
  }
  return name;
}

// Gives the new file the owner, group and mode of the file it replaces. An owner or group that
// this account may not give (only root may give a file away) is left as it is; the mode is set
// after the owner, since a change of owner clears the set-user-ID and set-group-ID bits.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM) return false;
    // Not root: the group alone, where this account belongs to it.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return false;
  }
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

bool ReplacementFile::Create(const std::string& target, const struct stat* old) {
  Discard();
  target_ = target;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string path = NewNameBeside(target);
    int opened = -1;
    int open_error = 0;
    {
      // Registered before it exists, so that a signal in between finds it; a name already taken
      // is forgotten again before any signal can come through.
      SignalsHeld held;
      const bool registered = RegisterUnfinishedFile(path);
      opened = Retried([&] {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
      });
      open_error = errno;
      if (opened < 0 && registered) ForgetUnfinishedFile(path);
    }
    if (opened < 0) {
      errno = open_error;
      if (open_error == EEXIST) continue;
      return false;
    }
    fd_ = UniqueFd(opened);
    path_ = std::move(path);
    pending_ = true;
    if (old != nullptr && !TakeOwnerAndMode(fd_.get(), *old)) {
      const int error = errno;
      Discard();
      errno = error;
      return false;
    }
    return true;
  }
  errno = EEXIST;
  return false;
}

bool ReplacementFile::Close() {
  return fd_.Close();
}

// The new file is not synced to the disk (fsync) before the rename. A crash of the machine (not
// of the run) in the seconds after it could then leave an empty list on a file system that
// renames before it writes the data back; ext4, as mounted by default, writes a file renamed
// over another back first. The list is made again from the BBS's files by the next run, and a
// sync would cost a fifth of the run's time here, more on slow disks.
bool ReplacementFile::PutInPlace() {
  if (!pending_) {
    errno = EBADF;
    return false;
  }
  int error = 0;
  {
    // The rename and the end of the registration together: a signal either removes the
    // unfinished file, or finds the list in place and nothing to remove.
    SignalsHeld held;
    if (::rename(path_.c_str(), target_.c_str()) == 0) {
      pending_ = false;
      ForgetUnfinishedFile(path_);
      return true;
    }
    error = errno;
  }
  Discard();
  errno = error;
  return false;
}

void ReplacementFile::Discard() {
  if (!pending_) return;
  (void)fd_.Close();
  SignalsHeld held;
  ::unlink(path_.c_str());
  ForgetUnfinishedFile(path_);
  pending_ = false;
}

}  // namespace selvan
