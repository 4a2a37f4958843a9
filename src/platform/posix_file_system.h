// The real file system: DOS paths resolved on POSIX, text files through buffered descriptors,
// record files read with pread-free sequential reads. Host files are opened without O_CREAT or
// O_TRUNC and are never written.
#pragma once

#include "platform/file_system.h"

namespace selvan {

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<TextInput> OpenTextInput(std::string_view path) override;
  std::unique_ptr<TextOutput> CreateTextOutput(std::string_view path) override;
  int DosMajorVersion() override { return 7; }
  void SetOpenMode(uint8_t mode) override { open_mode_ = mode; }
  uint8_t OpenMode() const override { return open_mode_; }
  std::unique_ptr<RecordInput> OpenRecordFile(std::string_view path,
                                              std::size_t record_size) override;

 private:
  uint8_t open_mode_ = kOpenModeReadWrite;
};

}  // namespace selvan
