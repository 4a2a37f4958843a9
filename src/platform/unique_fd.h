// A file descriptor with one owner: it is closed when its owner goes, so that no error path
// has to close it by hand. Close() is there for the one close whose result counts.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace selvan {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor now; false (errno set) when the close fails or none is held. The
  // descriptor is given up either way, as POSIX leaves it after a failed close.
  [[nodiscard]] bool Close() {
    if (fd_ < 0) {
      errno = EBADF;
      return false;
    }
    return ::close(std::exchange(fd_, -1)) == 0;
  }

 private:
  void Reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  int fd_ = -1;
};

}  // namespace selvan
