// An in-memory file system for tests, with faults that real disks rarely show on demand.
//
// Paths are matched the DOS way: case-blind, "/" and "\" alike. Outputs are kept as files
// and can be read back. A list under a file name is written, as on a real disk, to a new file
// beside it (".NAME.NEW1", ".NAME.NEW2", ... in the same directory), which takes the name when
// the list is put in place and is removed when it is given up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace selvan {

class MemoryFileSystem : public FileSystem, public FileQueries {
 public:
  struct Faults {
    bool open = false;    // every open fails
    bool read = false;    // every line or record read fails
    bool at_end = false;  // the end-of-file test fails
    bool close = false;   // closing fails
    bool count = false;   // the length (and so the record count) fails
    bool seek = false;    // seeking fails
    // For a list of this name: making its new file fails (the directory takes no new file),
    // and putting the finished list in place fails.
    bool create = false;
    bool put_in_place = false;
    // Writes fail once this many bytes are in the file (for a list: its new file; a full
    // disk); -1: never.
    int64_t write_limit = -1;
    // An output handed on in pieces that end on multiples of this many bytes, as a regular
    // file is; 0: wherever its buffer fills, as a device.
    std::size_t piece_bytes = 0;
    // A bad spot at this byte of the file: a record read that would take it in fails; -1: none.
    int64_t bad_byte = -1;
    // The system's reason that a failing open gives.
    std::string open_reason = "Permission denied";
  };

  void AddFile(std::string_view path, std::string contents);
  // Another name for the file at `target`, as a hard or symbolic link gives: both names show
  // the same bytes, and a write through one is seen through the other.
  void AddLink(std::string_view path, std::string_view target);
  bool HasFile(std::string_view path) const;
  // The contents of a file (an output as written so far, flushed data only).
  std::string Contents(std::string_view path) const;
  // The new file that a list named `path` is being written to, as written so far; empty when
  // there is none.
  std::string Unfinished(std::string_view path) const;
  // The normalised names of all files, in order.
  std::vector<std::string> FileNames() const;
  void RemoveFile(std::string_view path);
  // New contents for a file that the run may have open, as the host writes it meanwhile: what
  // is read from it from now on, through any open input too, is the new bytes.
  void RewriteFile(std::string_view path, std::string contents);
  // The faults of the file at `path`, which is made, empty, when there is none: a list's faults
  // given so stand for an old list of no bytes.
  Faults& FaultsFor(std::string_view path);
  // Called with the path every time a record file is opened, before it is read: lets a test
  // change a file between the scan's passes.
  std::function<void(const std::string& path, int open_number)> on_record_open;
  // Called with the path and the record every time an open record file is positioned, before
  // it moves; returning false makes that seek fail. Lets a test change or break a file in the
  // middle of a pass.
  std::function<bool(const std::string& path, int64_t record)> on_record_seek;
  // Called with the path and the record every time records are read from an open record
  // file, before they are read: lets a test cut a file short in the middle of a pass.
  std::function<void(const std::string& path, int64_t record)> on_record_read;
  // Called with the path and the records read every time a read of an open record file
  // succeeds, after it: lets a test change the file once a pass has read it.
  std::function<void(const std::string& path, std::size_t records)> after_record_read;

  // Where each write to an output ended, in order.
  std::vector<std::size_t> output_write_ends;
  // What the standard output received (an empty output path), and whether it is a terminal.
  std::string standard_output;
  bool standard_output_is_terminal = false;
  // Number of successful opens of record files, by normalised path.
  std::map<std::string, int> record_opens;
  // The open mode of each record-file open, in order.
  std::vector<uint8_t> open_modes;

  Opened<TextInput> OpenTextInput(std::string_view path) override;
  int DosMajorVersion() override { return dos_major; }
  Opened<RecordInput> OpenRecordFile(std::string_view path, std::size_t record_size,
                                     uint8_t open_mode) override;
  void ProtectInput(std::string_view path) override;
  OutputPlan PlanTextOutput(std::string_view path) override;
  Opened<TextOutput> CreateTextOutput(const OutputPlan& plan) override;

  // Paths name themselves, in the normalised form; no drive is ever mapped.
  std::string ResolvePath(std::string_view path) override { return Normalise(path); }
  bool FileSize(std::string_view path, int64_t& size) override;
  std::vector<DriveUse> DrivesUsed() const override { return {}; }

  int dos_major = 7;

  static std::string Normalise(std::string_view path);

 private:
  struct File {
    std::shared_ptr<std::string> data = std::make_shared<std::string>();
    Faults faults;
  };
  File* Find(std::string_view path);
  // The file at `path` to be opened, or null with `error` telling why: missing, or failing to
  // open.
  File* FindToOpen(std::string_view path, FileError& error);

  friend class MemoryListOutput;
  // A name for a new file of the list `list` (normalised) that no file has.
  std::string NewNameFor(const std::string& list);

  std::map<std::string, File> files_;
  // The new file each list is written to, by the list's normalised name.
  std::map<std::string, std::string> unfinished_;
  int new_files_ = 0;
  // The inputs of the run, which no output may replace: files by their bytes (shared by all
  // their names, and held here, so that no later file takes their place in memory) with the
  // name the run used, and protected names that named no file.
  std::map<std::shared_ptr<std::string>, std::string> inputs_;
  std::map<std::string, std::string> missing_inputs_;  // by normalised name
};

}  // namespace selvan
