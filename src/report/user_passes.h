// The passes over the host's user file: the records handed to a pass are read in batches of 51,
// and every valid record that the selection accepts is handed on, in file order or, for a
// sorted list, in list order. A pass knows nothing of the file's name or of the console: it
// says how it ended, and the file it read says why it failed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/user_record.h"
#include "platform/file_system.h"
#include "report/field_render.h"
#include "report/selection.h"

namespace selvan {

inline constexpr std::size_t kRecordsPerBatch = 51;

// A sorted list is handed on in chunks of list order, all of about the same size, the records
// of a chunk's users held at once: each chunk costs one read through the part of the file its
// users lie in. At most this many users to a chunk: the longest list (32,767 users) in five
// chunks, 6,554 records (some 3.7 MiB).
inline constexpr std::size_t kSortedChunkUsers = (32767 + 4) / 5;
// While a chunk is read: the most records one request reads, and the most records between two
// that the chunk needs that a request reads through rather than leaving them to a request of
// their own (a request costs about as much as copying that many).
inline constexpr std::size_t kGatherReadRecords = 128;
inline constexpr std::size_t kGatherGapRecords = 16;

// How a pass ended.
enum class PassEnd : uint8_t {
  kDone,         // every record was looked at
  kReadFailed,   // a count, seek or read of the user file failed: its error() says why
  kShortened,    // the file ended before the records it held when it was opened
  kOutOfMemory,  // there was no memory for what the pass holds
  kStopped,      // the receiver asked to stop (it knows why)
};

// The user file as a pass reads it. The host may cut it short while the run reads it (a
// pack of the user file): a pass that finds fewer records than it held when it was opened
// ends with kShortened, and says how many it still found.
struct PassFile {
  RecordInput& records;
  int64_t records_at_open = 0;  // whole records when the file was opened, record 0 counted
  int64_t records_found = 0;    // kShortened: the whole records the pass found, record 0 counted
};

// What a pass hands on.
class PassReceiver {
 public:
  virtual ~PassReceiver() = default;
  // Record `position` is about to be looked at (the spinner turns).
  virtual void Examine(uint32_t position) = 0;
  // A valid user whom the criteria select; false stops the pass.
  virtual bool Take(const UserRecord& record) = 0;
};

// What a pass looked at, when it is asked to count.
struct PassCounts {
  int64_t examined = 0;  // records
  int64_t valid = 0;     // of those, the records that belong to a user
  // The valid users by the number of criteria they met, in the selection's order, before the
  // first that rejected them (CriteriaMet); the last entry counts the users selected.
  std::array<int64_t, kCriteria + 1> criteria_met{};
};

// One pass in file order from record 1 (or over the one record SEARCH_USER_NUMBER names, when
// the file held it when it was opened).
[[nodiscard]] PassEnd PassInFileOrder(PassFile& users, const SelectionContext& context,
                                      PassReceiver& receiver, PassCounts* counts = nullptr);

// The pass of a sorted list: a pass in file order that keeps what the order needs of each user
// (each record examined is told to `receiver`), then the users put in order and handed to
// `receiver` in that order, read again in chunks of at most `chunk_users` users. The host may
// change the file meanwhile: a record that is no longer that user, or no longer selected, is
// left out; a file cut short ends the pass with kShortened. `counts` counts what the pass in
// file order looked at.
[[nodiscard]] PassEnd PassInListOrder(PassFile& users, const SelectionContext& context,
                                      const RenderOptions& options, std::size_t chunk_users,
                                      PassReceiver& receiver, PassCounts* counts = nullptr);

}  // namespace selvan
