#include "report/user_scan.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "host/status_file.h"
#include "host/user_record.h"
#include "report/field_render.h"
#include "report/report_writer.h"
#include "report/selection.h"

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

// One pass over the user file: positions it, reads it in batches and hands every valid record
// that the selection accepts to `take`, which returns false to stop the run (after writing its
// own message).
template <typename Take>
bool RunPass(RecordInput& users, const SearchConfig& config, const SelectionContext& context,
             Console& console, Take&& take) {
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
      if (record.Get(user_field::USER_NUMBER) != running) continue;
      if (!SelectUser(record, context)) continue;
      if (!take(record)) return false;
    }
    if (single_user || read < kRecordsPerBatch) return true;
  }
}

}  // namespace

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
  bool written = RunPass(*users, config, context, console, [&](const UserRecord& record) {
    any_user_matched = true;
    return writer.WriteUser(record, widths);
  });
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
