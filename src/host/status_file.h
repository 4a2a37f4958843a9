// The host's status file STATUS.DAT, read once to learn where the host keeps its user file,
// and the open modes with which the host's files are opened.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "support/failure.h"

namespace selvan {

inline constexpr std::string_view kStatusFileName = "STATUS.DAT";
inline constexpr std::size_t kStatusRecordSize = 6253;
// The host's user file, in the data directory that the status file names.
inline constexpr std::string_view kUserFileName = "USER.LST";
// The data directory is cut to this many characters.
inline constexpr std::size_t kMaxDataPathLength = 79;

// Sharing classes for HostOpenMode.
enum class ShareClass : uint8_t {
  kReadDenyWrite = 0,
  kWriteExclusive = 1,
  kCompatible = 2,
  kReadDenyNone = 3,
  kWriteDenyNone = 4,
};

// The open mode byte for `share_class` under file services of major version `dos_major`;
// `current` for an unknown class.
uint8_t OpenModeFor(ShareClass share_class, int dos_major, uint8_t current);

// The open mode for `share_class` under the file services of `files`, which are asked their
// version each time.
uint8_t HostOpenMode(FileSystem& files, ShareClass share_class);

// True when the file can be opened for reading (with the sharing bits of `open_mode`) and
// closed again; false for an empty name. `why_not`, when given, is told why it could not.
bool FileExists(FileSystem& files, std::string_view name, uint8_t open_mode,
                std::string* why_not = nullptr);

// The fields of the status record that the program uses.
struct StatusPaths {
  std::string alt_data_path;
  std::string data_path;
  uint8_t data_path_check = 0;
};

// Decodes the fields used from a whole status record (kStatusRecordSize bytes).
StatusPaths DecodeStatusRecord(const uint8_t* record);

// What HostDataPath found, kept for `selvan --check`.
struct StatusReading {
  std::string file_name;  // the status path + "\STATUS.DAT"
  bool opened = false;
  std::string open_failure;  // why it could not be opened
  bool read = false;         // the whole record was read
  std::string read_failure;  // why not: the system's reason, or that the file is too short
  StatusPaths paths;
  // data_path_check set: whether USER.LST was found under data_path, and if not, why.
  bool user_file_under_data_path = false;
  std::string probe_failure;
  bool alternative = false;  // alt_data_path was chosen
  bool cut = false;          // the chosen path was cut to kMaxDataPathLength characters
};

// Reads STATUS.DAT in the directory `status_path` (a DOS path) and gives the host's data
// directory, at most kMaxDataPathLength characters. `reading`, when given, is told what the
// file held and how the directory was chosen.
Status HostDataPath(std::string_view status_path, FileSystem& files, std::string& data_path,
                    StatusReading* reading = nullptr);

}  // namespace selvan
