#include "host/status_file.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "support/text.h"

namespace selvan {
namespace {

// Where the fields used lie in the status record.
constexpr std::size_t kAltDataPathOffset = 762;
constexpr std::size_t kAltDataPathRoom = 51;  // the 52 bytes up to DataPath
constexpr std::size_t kDataPathOffset = 814;
// The room of DataPath is not known: its length byte is trusted up to the 255 characters it
// can count, which lie well inside the record.
constexpr std::size_t kDataPathRoom = 255;
constexpr std::size_t kDataPathCheckOffset = 3636;

// Open mode bytes by sharing class: before DOS 3 (no sharing bits) and from DOS 3 on.
constexpr uint8_t kModeBeforeDos3[] = {0x00, 0x01, 0x02, 0x00, 0x01};
constexpr uint8_t kModeDos3[] = {0x20, 0x11, 0x02, 0x40, 0x41};

// A length-prefixed string at `offset`, never longer than `room` nor past the record.
std::string RecordString(const uint8_t* record, std::size_t offset, std::size_t room) {
  std::size_t length = record[offset];
  if (length > room) length = room;
  if (length > kStatusRecordSize - offset - 1) length = kStatusRecordSize - offset - 1;
  return std::string(reinterpret_cast<const char*>(record + offset + 1), length);
}

// Why a read that went well brought no whole record: in most cases a file shorter than one.
std::string WhyNoWholeRecord(RecordInput& file) {
  int64_t bytes = 0;
  if (!file.Length(bytes) || bytes >= static_cast<int64_t>(kStatusRecordSize)) {
    return "the file cannot be read to its end";
  }
  std::string reason = "is ";
  AppendGroupedNumber(reason, bytes);
  reason.append(" bytes, not ");
  AppendGroupedNumber(reason, static_cast<int64_t>(kStatusRecordSize));
  return reason;
}

}  // namespace

uint8_t OpenModeFor(ShareClass share_class, int dos_major, uint8_t current) {
  if (share_class > ShareClass::kWriteDenyNone) return current;
  const auto index = static_cast<std::size_t>(share_class);
  return dos_major >= 3 ? kModeDos3[index] : kModeBeforeDos3[index];
}

uint8_t HostOpenMode(FileSystem& files, ShareClass share_class) {
  return OpenModeFor(share_class, files.DosMajorVersion(), kOpenModeReadWrite);
}

bool FileExists(FileSystem& files, std::string_view name, uint8_t open_mode, std::string* why_not) {
  if (name.empty()) return false;
  // The probe only reads: a user file that this account may read but not write (owned by the
  // BBS's own user, on a read-only mount) is there. The sharing bits of the mode stay.
  Opened<RecordInput> opened =
      files.OpenRecordFile(name, 1, static_cast<uint8_t>(open_mode & ~kOpenAccessBits));
  if (!opened.file) {
    if (why_not != nullptr) *why_not = opened.error.reason;
    return false;
  }
  if (opened.file->Close()) return true;
  if (why_not != nullptr) *why_not = opened.file->error().reason;
  return false;
}

StatusPaths DecodeStatusRecord(const uint8_t* record) {
  StatusPaths paths;
  paths.alt_data_path = RecordString(record, kAltDataPathOffset, kAltDataPathRoom);
  paths.data_path = RecordString(record, kDataPathOffset, kDataPathRoom);
  paths.data_path_check = record[kDataPathCheckOffset];
  return paths;
}

Status HostDataPath(std::string_view status_path, FileSystem& files, std::string& data_path,
                    StatusReading* reading) {
  const std::string name = std::string(status_path) + "\\" + std::string(kStatusFileName);
  if (reading != nullptr) reading->file_name = name;

  Opened<RecordInput> opened =
      files.OpenRecordFile(name, kStatusRecordSize, HostOpenMode(files, ShareClass::kReadDenyNone));
  if (!opened.file) {
    if (reading != nullptr) reading->open_failure = opened.error.reason;
    return Status(FailureOf(FailureKind::kAccess, kStatusFileName, opened.error));
  }
  RecordInput& file = *opened.file;
  if (reading != nullptr) reading->opened = true;

  std::array<uint8_t, kStatusRecordSize> record;
  std::size_t records = 0;
  if (!file.ReadRecords(record.data(), 1, records) || records != 1) {
    Failure failure = FailureOf(FailureKind::kRead, kStatusFileName, file.error());
    if (records != 1 && failure.reason.empty()) failure.reason = WhyNoWholeRecord(file);
    if (reading != nullptr) reading->read_failure = failure.reason;
    Status failed(std::move(failure));
    if (!file.Close()) failed.Then(FailureOf(FailureKind::kClose, kStatusFileName, file.error()));
    return failed;
  }

  StatusPaths paths = DecodeStatusRecord(record.data());
  if (reading != nullptr) {
    reading->read = true;
    reading->paths = paths;
  }
  std::string chosen;
  bool found = false;
  if (paths.data_path_check != 0) {
    std::string why_not;
    found = FileExists(files, paths.data_path + std::string(kUserFileName),
                       HostOpenMode(files, ShareClass::kCompatible), &why_not);
    if (reading != nullptr) {
      reading->user_file_under_data_path = found;
      if (!found) reading->probe_failure = std::move(why_not);
    }
  }
  if (paths.data_path_check == 0 || found) {
    chosen = std::move(paths.data_path);
  } else {
    chosen = std::move(paths.alt_data_path);
    if (reading != nullptr) reading->alternative = true;
  }
  if (chosen.size() > kMaxDataPathLength) {
    chosen.resize(kMaxDataPathLength);
    if (reading != nullptr) reading->cut = true;
  }

  if (!file.Close()) return Status(FailureOf(FailureKind::kClose, kStatusFileName, file.error()));
  data_path = std::move(chosen);
  return Status();
}

}  // namespace selvan
