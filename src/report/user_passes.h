// The passes over the host's user file: the records handed to a pass are read in batches of 51,
// and every valid record that the selection accepts is handed on, in file order or, for a
// sorted list, in list order. A pass knows nothing of the file's name or of the console: it
// says how it ended, and the file it read says why it failed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/user_record.h"
#include "platform/file_system.h"
#include "report/field_render.h"
#include "report/selection.h"

namespace selvan {

inline constexpr std::size_t kRecordsPerBatch = 51;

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

// The pass of a sorted list, in two steps: Scan is one pass in file order that keeps, of every
// user the selection accepts, the record and what the order needs (at most 32,767 records of
// 585 bytes, some 19 MB); HandOn then puts the users in order and hands them on in that order
// from what was kept. The user file is read once, so the list is the file as the scan found
// it; a file cut short during the scan ends it with kShortened.
class ListOrderPass {
 public:
  ListOrderPass(const SelectionContext& context, const RenderOptions& options);
  ~ListOrderPass();
  ListOrderPass(const ListOrderPass&) = delete;
  ListOrderPass& operator=(const ListOrderPass&) = delete;

  // The scan: each record examined is told to `scan`, and each user kept is handed to it too
  // (the measuring of a single-line list); false from it stops the scan. `counts` counts what
  // it looked at.
  [[nodiscard]] PassEnd Scan(PassFile& users, PassReceiver& scan, PassCounts* counts = nullptr);
  // After the scan: the users kept, handed to `receiver` in list order; their records stay
  // where they are until the pass goes.
  [[nodiscard]] PassEnd HandOn(PassReceiver& receiver);

 private:
  struct Kept;
  const SelectionContext& context_;
  RenderOptions options_;
  std::unique_ptr<Kept> kept_;
};

}  // namespace selvan
