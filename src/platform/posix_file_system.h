// The real file system: DOS paths resolved on POSIX, text files through buffered descriptors,
// record files read with pread-free sequential reads. Host files are opened without O_CREAT or
// O_TRUNC and are never written.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace selvan {

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<TextInput> OpenTextInput(std::string_view path) override;
  std::unique_ptr<TextOutput> CreateTextOutput(std::string_view path) override;
  void ProtectInput(std::string_view path) override;
  int DosMajorVersion() override { return 7; }
  void SetOpenMode(uint8_t mode) override { open_mode_ = mode; }
  uint8_t OpenMode() const override { return open_mode_; }
  std::unique_ptr<RecordInput> OpenRecordFile(std::string_view path,
                                              std::size_t record_size) override;

 private:
  // A file as the system knows it, whatever its names.
  struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
  };
  // Counts the open file `fd` as an input; false when the system cannot tell which file it is.
  bool RememberInput(int fd);
  // True when the open file `fd` is an input of the run (or became a protected name since).
  bool IsInput(int fd) const;

  uint8_t open_mode_ = kOpenModeReadWrite;
  std::vector<FileIdentity> inputs_;
  std::vector<std::string> missing_inputs_;  // protected names that named no file
};

}  // namespace selvan
