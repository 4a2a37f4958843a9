#include "report/user_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/status_file.h"
#include "host/user_record.h"
#include "report/field_render.h"
#include "report/report_writer.h"
#include "report/selection.h"
#include "report/sort_keys.h"

namespace selvan {

namespace {

constexpr std::size_t kBatchBytes = kRecordsPerBatch * kUserRecordSize;  // 29,835

constexpr std::string_view kUserFileName = "USER.LST";

void WriteUserFileError(Console& console, std::string_view what) {
  WriteFileError(console, what, kUserFileName);
}

// Opens the user file read-only, letting the host go on reading and writing it, and puts the
// default open mode back for the opens that follow.
std::unique_ptr<RecordInput> OpenUserFile(FileSystem& files, const std::string& name) {
  SetFileSharing(files, ShareReadDenyNone);
  std::unique_ptr<RecordInput> users = files.OpenRecordFile(name, kUserRecordSize);
  SetFileSharing(files, ShareCompatible);
  return users;
}

bool ReadFailed(Console& console) {
  WriteUserFileError(console, "Unable to read ");
  return false;
}

// What a pass looked at, when it is asked to count.
struct PassCounts {
  int64_t examined = 0;
  int64_t valid = 0;
};

// One pass over the user file: positions it, reads it in batches and hands every valid record
// that the selection accepts to `take`, which returns false to stop the run (after writing its
// own message). `counts`, when given, counts the records examined and the valid ones.
template <typename Take>
bool RunPass(RecordInput& users, const SearchConfig& config, const SelectionContext& context,
             Console& console, Take&& take, PassCounts* counts = nullptr) {
  int64_t first = 1;
  bool single_user = false;
  const int32_t wanted = config.SEARCH_USER_NUMBER;
  if (wanted > 0) {
    int64_t count = 0;
    if (!users.RecordCount(count)) return ReadFailed(console);
    // A number beyond the last record names no user: nothing is examined.
    if (wanted > count - 1) return true;
    first = wanted;
    single_user = true;
  }
  if (!users.Seek(first)) return ReadFailed(console);
  // The position of the record being examined. It is wide, so that it never wraps: positions
  // from 32,768 on can never match a stored user number.
  int64_t running = first - 1;

  std::unique_ptr<uint8_t[]> batch(new (std::nothrow) uint8_t[kBatchBytes]);
  if (!batch) {
    console.WriteMessageLine("");
    console.WriteMessageLine("Out of memory space!!!  System Halted");
    return false;
  }
  for (;;) {
    std::size_t read = 0;
    if (!users.ReadRecords(batch.get(), kRecordsPerBatch, read)) return ReadFailed(console);
    if (single_user && read > 1) read = 1;
    // Records are examined where they lie in the batch.
    for (std::size_t k = 0; k < read; ++k) {
      const UserRecord record(batch.get() + k * kUserRecordSize);
      ++running;
      console.AdvanceSpinner(static_cast<uint32_t>(running));
      if (counts != nullptr) ++counts->examined;
      if (record.Get(user_field::USER_NUMBER) != running) continue;
      if (counts != nullptr) ++counts->valid;
      if (!SelectUser(record, context)) continue;
      if (!take(record)) return false;
    }
    if (single_user || read < kRecordsPerBatch) return true;
  }
}

// Reads records of the user file again, as a sorted list does for every user it writes, mostly
// one record a request. Users tied on the keys keep their file order, so a record a little
// ahead of the last one read is likely followed by more ahead of it: from such a record on a
// whole batch is read in one request, and the records that follow are taken from it while they
// lie inside. What the batch holds is the file as it was when the batch was read.
class UserRereader {
 public:
  explicit UserRereader(RecordInput& users)
      : users_(users), batch_(new (std::nothrow) uint8_t[kBatchBytes]) {}

  ReadAgain Read(int32_t position, uint8_t* bytes) {
    const int64_t wanted = position;
    const bool just_ahead = wanted > last_ && wanted - last_ <= int64_t{kRecordsPerBatch};
    last_ = wanted;
    if (batch_ && !(wanted >= first_ && wanted < first_ + static_cast<int64_t>(held_)) &&
        just_ahead) {
      first_ = wanted;
      if (!users_.ReadRecordsAt(wanted, batch_.get(), kRecordsPerBatch, held_)) {
        held_ = 0;
        return ReadAgain::kFailed;
      }
    }
    if (batch_ && wanted >= first_ && wanted < first_ + static_cast<int64_t>(held_)) {
      std::memcpy(bytes, batch_.get() + (wanted - first_) * kUserRecordSize, kUserRecordSize);
    } else {
      std::size_t read = 0;
      if (!users_.ReadRecordsAt(wanted, bytes, 1, read)) return ReadAgain::kFailed;
      if (read == 0) return ReadAgain::kGone;  // the file is shorter now
    }
    if (UserRecord(bytes).Get(user_field::USER_NUMBER) != position) return ReadAgain::kGone;
    return ReadAgain::kSameUser;
  }

 private:
  RecordInput& users_;
  std::unique_ptr<uint8_t[]> batch_;               // without it every record is read on its own
  int64_t first_ = 0;                              // the position of the first record in the batch
  std::size_t held_ = 0;                           // the records in the batch
  int64_t last_ = -int64_t{kRecordsPerBatch} - 1;  // the position read last
};

// The writing pass of a sorted list: the scan keeps what the order needs of every selected
// user; then the users are read again one by one, in list order, and handed to `take`. The host
// may have changed the file in between: a record that is no longer that user, or that the
// criteria no longer select, is left out, as a pass in file order would leave it out.
template <typename Take>
bool RunSortedPass(RecordInput& users, const SearchConfig& config, const SelectionContext& context,
                   const RenderOptions& options, Console& console, Take&& take) {
  UserOrder order(SortKeys(config), options);
  // At most one user per record, and none from position 32,768 on.
  int64_t count = 0;
  if (!users.RecordCount(count)) return ReadFailed(console);
  order.Reserve(static_cast<std::size_t>(std::clamp<int64_t>(count - 1, 0, 32767)));
  const bool scanned = RunPass(users, config, context, console, [&](const UserRecord& record) {
    order.Add(record);
    return true;
  });
  if (!scanned) return false;
  UserRereader rereader(users);
  const ReadUserAgain read_again = [&](int32_t position, uint8_t* bytes) {
    return rereader.Read(position, bytes);
  };
  if (!order.Sort(read_again)) return ReadFailed(console);
  std::array<uint8_t, kUserRecordSize> bytes;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ReadAgain found = read_again(order.PositionAt(i), bytes.data());
    if (found == ReadAgain::kFailed) return ReadFailed(console);
    const UserRecord record(bytes.data());
    if (found == ReadAgain::kGone || !SelectUser(record, context)) continue;
    if (!take(record)) return false;
  }
  return true;
}

}  // namespace

bool CountSelectedUsers(const Settings& settings, const StringTree* exchanges, FileSystem& files,
                        Console& console, UserCensus& census) {
  const SearchConfig& config = settings.config;
  std::string name;
  if (!HostDataPath(config, files, console, name, &census.status)) return false;
  census.host_data_found = true;
  name.append(kUserFileName);
  census.user_file = name;

  std::unique_ptr<RecordInput> users = OpenUserFile(files, name);
  if (!users) {
    census.open_failure = files.FailureReason();
    WriteUserFileError(console, "Unable to access ");
    return false;
  }
  census.opened = true;
  if (!users->RecordCount(census.records)) census.records = -1;

  const SelectionContext context{&config, &settings.today, exchanges};
  PassCounts counts;
  const bool passed = RunPass(
      *users, config, context, console,
      [&](const UserRecord&) {
        ++census.selected;
        return true;
      },
      &counts);
  census.examined = counts.examined;
  census.valid = counts.valid;
  if (!passed) {
    census.read_failure = files.FailureReason();
    return false;
  }
  const bool closed = users->Close();
  users.reset();
  if (!closed) {
    census.read_failure = files.FailureReason();
    WriteUserFileError(console, "Unable to close ");
    return false;
  }
  census.counted = true;
  return true;
}

bool ScanUserFile(const Settings& settings, const StringTree* exchanges, FileSystem& files,
                  Console& console) {
  const SearchConfig& config = settings.config;
  std::string name;
  if (!HostDataPath(config, files, console, name)) return false;
  name.append(kUserFileName);

  std::unique_ptr<RecordInput> users = OpenUserFile(files, name);
  if (!users) {
    WriteUserFileError(console, "Unable to access ");
    return false;
  }

  const SelectionContext context{&config, &settings.today, exchanges};
  const RenderOptions options{&settings.today, config.SHOW_PASSWORDS};
  FieldWidths widths{};

  // CSV rows are not aligned, so they need no widths.
  if (config.SINGLE_LINE != 0 && config.OUTPUT_FORMAT == OutputFormat::kText) {
    // The measuring pass: the widest text of every listed field among the users to be listed.
    // The entries of the fields not listed are never read, so they are not measured.
    widths.fill(0);
    const WidthMeasures measures = WidthMeasuresOf(ListedSlots(settings));
    console.WriteMessage("Reading USER.LST ... ");
    bool measured = RunPass(*users, config, context, console, [&](const UserRecord& record) {
      MeasureFieldWidths(record, widths, options, measures);
      return true;
    });
    if (!measured) return false;
    console.WriteMessageLine("Done!");
    // The writing pass reads the file afresh, from its start.
    bool closed = users->Close();
    users.reset();
    if (!closed) {
      WriteUserFileError(console, "Unable to close ");
      return false;
    }
    users = OpenUserFile(files, name);
    if (!users) {
      WriteUserFileError(console, "Unable to access ");
      return false;
    }
  }

  ReportWriter writer(settings, files, console);
  if (!writer.CreateReport()) {
    writer.Abandon();
    return false;
  }
  bool any_user_matched = false;
  std::string head = "Reading USER.LST and Writing ";
  head.append(writer.output_name()).append(" ... ");
  console.WriteMessage(head);
  auto write = [&](const UserRecord& record) {
    any_user_matched = true;
    return writer.WriteUser(record, widths);
  };
  const bool written = SortKeys(config).empty()
                           ? RunPass(*users, config, context, console, write)
                           : RunSortedPass(*users, config, context, options, console, write);
  if (!written) {
    writer.Abandon();
    return false;
  }
  bool closed = users->Close();
  users.reset();
  if (!closed) {
    WriteUserFileError(console, "Unable to close ");
    writer.Abandon();
    return false;
  }
  // The list reaches the file before "Done!": a full disk shows on the scan's line.
  if (!writer.FlushReport()) {
    writer.Abandon();
    return false;
  }
  console.WriteMessageLine("Done!");
  if (!writer.FinishReport(any_user_matched)) {
    writer.Abandon();
    return false;
  }
  return true;
}

}  // namespace selvan
