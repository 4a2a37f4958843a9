// The real file system: DOS paths resolved on POSIX, text files through buffered descriptors,
// record files read with pread-free sequential reads. Host files are opened without O_CREAT or
// O_TRUNC and are never written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace selvan {

class PosixFileSystem : public FileSystem, public FileQueries {
 public:
  // `standard_output_closed`: the process began with standard output closed (and /dev/null in
  // its place), so that a list meant for it cannot reach anyone: writing it fails.
  explicit PosixFileSystem(bool standard_output_closed = false)
      : standard_output_closed_(standard_output_closed) {}
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  Opened<TextInput> OpenTextInput(std::string_view path) override;
  int DosMajorVersion() override { return 7; }
  Opened<RecordInput> OpenRecordFile(std::string_view path, std::size_t record_size,
                                     uint8_t open_mode) override;
  void ProtectInput(std::string_view path) override;
  OutputPlan PlanTextOutput(std::string_view path) override;
  Opened<TextOutput> CreateTextOutput(const OutputPlan& plan) override;

  // Relative paths come back from the current directory on, so that they say where they lead.
  std::string ResolvePath(std::string_view path) override;
  bool FileSize(std::string_view path, int64_t& size) override;
  std::vector<DriveUse> DrivesUsed() const override { return drives_; }

 private:
  // A file as the system knows it, whatever its names.
  struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
  };
  struct Input {
    FileIdentity identity;
    std::string name;  // as the run named it
  };
  struct MissingInput {
    std::string resolved;  // where it would be
    std::string name;      // as the run named it
  };

  // The POSIX path of a DOS path; the drive it names, if any, is remembered.
  std::string Resolve(std::string_view path);
  // Counts the open file `fd` as an input; false when the system cannot tell which file it is.
  bool RememberInput(int fd, std::string_view name);
  // The input that the file `info` describes is (or a protected name that now names it);
  // null when it is none.
  const std::string* InputNamed(const struct stat& info) const;
  // The protected name that names no file yet but would be the file `resolved` once made.
  const MissingInput* MissingInputAt(const std::string& resolved) const;
  // The plan for a list made at `target` (the list's name, or where its links lead), a file
  // that exists (`info`), or none yet.
  void PlanExistingFile(const std::string& target, const struct stat& info, OutputPlan& plan) const;
  void PlanNewFile(const std::string& target, OutputPlan& plan) const;
  // Whether the directory of `target` takes the new file of the list, which then takes the
  // place of `old` (null for none); the reason in `plan` when not.
  bool DirectoryTakesTheList(const std::string& target, const struct stat* old,
                             OutputPlan& plan) const;
  // The list made as the plan says: into the device of its name, or as a new file beside it.
  Opened<TextOutput> WriteInto(const OutputPlan& plan);
  Opened<TextOutput> WriteBeside(const OutputPlan& plan);

  std::vector<Input> inputs_;
  std::vector<MissingInput> missing_inputs_;  // protected names that named no file
  std::vector<DriveUse> drives_;
  bool standard_output_closed_ = false;
};

}  // namespace selvan
