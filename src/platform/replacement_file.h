// A file written in place of another (or of none) that takes the name only once it is whole: a
// new file in the same directory, under a name of its own that no other account can foresee
// (made with O_EXCL, so that nothing planted under that name is ever written), renamed over
// the name once its last byte is written and it is closed. Until then, and for good when it is
// given up, the file of that name stays as it was. From just before the new file is made until
// it is renamed or removed, its path is registered with the signal handlers, which remove it
// when a signal ends the run.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/unique_fd.h"

namespace selvan {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() { Discard(); }

  // Makes the new file beside `target`, a path that is no symbolic link. `old` is the file it
  // is to replace: the new one takes its mode, owner and group where this account may set them
  // (an owner that only root may give is not an error). Without `old`, the new file is
  // readable and writable by its owner alone. False, errno set, when no new file was made;
  // nothing is left behind then.
  [[nodiscard]] bool Create(const std::string& target, const struct stat* old);

  // The new file, open for writing.
  int fd() const { return fd_.get(); }
  // The path of the new file (for tests: it is the file to look for).
  const std::string& path() const { return path_; }

  // Closes the new file; false, errno set, when the close fails.
  [[nodiscard]] bool Close();
  // Renames the closed new file over the target. False, errno set, when that fails; the new
  // file is removed then and the target left as it was.
  [[nodiscard]] bool PutInPlace();
  // Removes the new file unless it was put in place; also when the object goes.
  void Discard();

 private:
  std::string target_;
  std::string path_;
  UniqueFd fd_;
  bool pending_ = false;  // the new file exists and has not taken the target's name
};

}  // namespace selvan
