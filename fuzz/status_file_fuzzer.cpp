// The status file reader over arbitrary STATUS.DAT bytes, with or without USER.LST under each
// of the two stored paths and with faults on demand: it succeeds only on a whole record, gives
// the path that the record's check byte chooses, cut to 79 characters, writes exactly the
// message of each failure with the path tried and the reason under it, opens with the host's
// sharing, and leaves the files as they were.
//
// Input: byte 0 holds switches, byte 1 the length of STATUS_PATH (mod 80), then STATUS_PATH,
// then the bytes of STATUS.DAT.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "host/status_file.h"
#include "host_bytes/host_bytes.h"
#include "support/display_text.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

constexpr uint8_t kUserFileUnderDataPath = 1;
constexpr uint8_t kUserFileUnderAltPath = 2;
constexpr uint8_t kNoStatusFile = 4;
constexpr uint8_t kReadFault = 8;
constexpr uint8_t kCloseFault = 16;
constexpr uint8_t kUserFileOpenFault = 32;

// A stored path: its length byte, but never more than the room of the field.
std::string StoredPath(std::string_view record, selvan::host_bytes::TextAt field) {
  std::size_t length = static_cast<uint8_t>(record[field.offset]);
  if (length > field.room) length = field.room;
  return std::string(record.substr(field.offset + 1, length));
}

// The line under a message: the path tried, in code page 437 as the console shows it, and the
// reason.
std::string ReasonLine(const std::string& path, const std::string& reason) {
  return "  " + selvan::SystemTextAsCp437(selvan::MemoryFileSystem::Normalise(path)) + ": " +
         reason + "\n";
}

// A number as a sentence writes it: 6,253.
std::string Grouped(std::size_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t switches = data[0];
  const std::size_t path_length = std::min<std::size_t>(data[1] % 80, size - 2);
  std::string status_path(reinterpret_cast<const char*>(data + 2), path_length);
  const std::string status_bytes(reinterpret_cast<const char*>(data + 2 + path_length),
                                 size - 2 - path_length);

  const std::string status_name = status_path + "\\STATUS.DAT";
  selvan::MemoryFileSystem files;
  if (!(switches & kNoStatusFile)) files.AddFile(status_name, status_bytes);
  if (switches & kReadFault) files.FaultsFor(status_name).read = true;
  if (switches & kCloseFault) files.FaultsFor(status_name).close = true;

  // A fault on a missing file makes it, empty.
  const std::string in_file = files.Contents(status_name);
  const bool whole_record = in_file.size() >= selvan::host_bytes::kStatusRecordLength;
  std::string data_path, alt_path;
  uint8_t check = 0;
  if (whole_record) {
    namespace status = selvan::host_bytes::status;
    alt_path = StoredPath(in_file, status::AltDataPath);
    data_path = StoredPath(in_file, status::DataPath);
    check = static_cast<uint8_t>(in_file[status::DataPathCheck.offset]);
  }
  const std::string user_under_data = data_path + "USER.LST";
  const std::string user_under_alt = alt_path + "USER.LST";
  if (switches & kUserFileUnderDataPath) files.AddFile(user_under_data, "user file");
  if (switches & kUserFileUnderAltPath) files.AddFile(user_under_alt, "other user file");
  if (switches & kUserFileOpenFault) files.FaultsFor(user_under_data).open = true;
  const std::string user_before = files.Contents(user_under_data);

  // Its failures as a run shows them.
  selvan::RecordingConsole console;
  std::string result = "unchanged";
  const bool ok = console.ShowFailures(selvan::HostDataPath(status_path, files, result));

  const bool status_present =
      !(switches & kNoStatusFile) || (switches & (kReadFault | kCloseFault));
  std::string expected_transcript;
  const std::string fault = ReasonLine(status_name, "Input/output error");
  if (!status_present) {
    expected_transcript = "\a\a\aUnable to access STATUS.DAT!\n" +
                          ReasonLine(status_name, "No such file or directory");
  } else if (!whole_record || (switches & kReadFault)) {
    expected_transcript =
        "\a\a\aUnable to read STATUS.DAT!\n" +
        ((switches & kReadFault)
             ? fault
             : ReasonLine(status_name, "is " + Grouped(in_file.size()) + " bytes, not 6,253"));
    if (switches & kCloseFault)
      expected_transcript += "\a\a\aUnable to close STATUS.DAT!\n" + fault;
  } else if (switches & kCloseFault) {
    expected_transcript = "\a\a\aUnable to close STATUS.DAT!\n" + fault;
  }
  FUZZ_CHECK(console.transcript == expected_transcript);
  FUZZ_CHECK(ok == expected_transcript.empty());
  // Success only on a whole record.
  if (ok) FUZZ_CHECK(whole_record);

  if (ok) {
    FUZZ_CHECK(result.size() <= 79);
    const bool user_file_found = files.HasFile(user_under_data) && !(switches & kUserFileOpenFault);
    std::string expected = (check == 0 || user_file_found) ? data_path : alt_path;
    if (expected.size() > 79) expected.resize(79);
    FUZZ_CHECK(result == expected);
  }

  // The status file was opened for reading with deny-none sharing.
  if (status_present) {
    FUZZ_CHECK(!files.open_modes.empty());
    FUZZ_CHECK(files.open_modes.front() == 0x40);
  }
  // USER.LST is looked for, for reading only in compatibility mode, only when the check byte
  // asks for it.
  if (ok) {
    if (check == 0) {
      FUZZ_CHECK(files.open_modes.size() == 1);
    } else if (files.open_modes.size() > 1) {
      FUZZ_CHECK(files.open_modes[1] == 0x00);
    }
  }
  FUZZ_CHECK(files.Contents(status_name) == in_file);
  FUZZ_CHECK(files.Contents(user_under_data) == user_before);
  return 0;
}
