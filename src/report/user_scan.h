// The scan of the host's user file: found through the status file, read in batches of 51
// records, every valid record that the selection accepts measured (single-line layout) and
// written to the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "config/settings.h"
#include "host/status_file.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/string_tree.h"

namespace selvan {

inline constexpr std::size_t kRecordsPerBatch = 51;

// What the scan's selection makes of the user file, counted without writing a list.
struct UserCensus {
  StatusReading status;  // STATUS.DAT, as HostDataPath read it
  bool host_data_found = false;
  std::string user_file;  // the DOS name of USER.LST in the host's data directory
  bool opened = false;
  std::string open_failure;  // the system's reason when it could not be opened
  int64_t records = -1;      // whole records in the file, record 0 included; -1: not known
  int64_t examined = 0;      // records the pass looked at
  int64_t valid = 0;         // of those, the records that belong to a user
  int64_t selected = 0;      // of those, the users the criteria select
  bool counted = false;      // the pass ran to its end and the file was closed
  std::string read_failure;  // otherwise the system's reason
};

// Finds and opens the user file as the scan does and runs the scan's own pass and selection
// over it once, counting the users that a run would list instead of writing them. Messages
// and failures are those of a run; false when a run would stop here.
[[nodiscard]] bool CountSelectedUsers(const Settings& settings, const StringTree* exchanges,
                                      FileSystem& files, Console& console, UserCensus& census);

// A sorted list is written in chunks of list order, all of about the same size, the records of
// a chunk's users held at once: each chunk costs one read through the part of the file its
// users lie in. At most this many users to a chunk: the longest list (32,767 users) in five
// chunks, 6,554 records (some 3.7 MiB).
inline constexpr std::size_t kSortedChunkUsers = (32767 + 4) / 5;
// While a chunk is read: the most records one request reads, and the most records between two
// that the chunk needs that a request reads through rather than leaving them to a request of
// their own (a request costs about as much as copying that many).
inline constexpr std::size_t kGatherReadRecords = 128;
inline constexpr std::size_t kGatherGapRecords = 16;

// Runs the whole scan and writes the list. `exchanges` is the loaded exchange tree (null when no
// phone criterion is set). On failure the messages are written and false is returned.
// `sorted_chunk_users` is the most users a sorted list holds at once (tests make it small).
[[nodiscard]] bool ScanUserFile(const Settings& settings, const StringTree* exchanges,
                                FileSystem& files, Console& console,
                                std::size_t sorted_chunk_users = kSortedChunkUsers);

}  // namespace selvan
