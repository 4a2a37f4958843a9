#include "run/pipeline.h"

#include <memory>
#include <optional>
#include <utility>

#include "report/report_writer.h"
#include "report/selection.h"
#include "run/list_output.h"
#include "run/threaded_writing.h"
#include "support/text.h"

namespace selvan {

namespace {

// The user file, opened read-only so that the host goes on reading and writing it, and its
// failures as values. The records it holds when it is opened are counted, so that a pass can
// tell a file that the host cut short meanwhile.
class UserFile {
 public:
  UserFile(FileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}

  // A file that cannot be opened fails as kAccess, one that cannot be counted as kRead.
  Status Open() {
    Opened<RecordInput> opened = files_.OpenRecordFile(
        name_, kUserRecordSize, HostOpenMode(files_, ShareClass::kReadDenyNone));
    records_ = std::move(opened.file);
    if (!records_) return Status(FailureOf(FailureKind::kAccess, kUserFileName, opened.error));
    pass_.emplace(PassFile{*records_});
    if (!records_->RecordCount(pass_->records_at_open)) return Status(Failed(FailureKind::kRead));
    return Status();
  }
  Status Close() {
    const bool closed = records_->Close();
    Status status;
    if (!closed) status = Status(Failed(FailureKind::kClose));
    records_.reset();
    return status;
  }
  RecordInput& records() const { return *records_; }
  // The file as the passes read it.
  PassFile& pass() { return *pass_; }
  Failure Failed(FailureKind kind) const {
    return FailureOf(kind, kUserFileName, records_->error());
  }
  // The host cut the file short while a pass read it.
  Failure Shortened() const {
    std::string reason = "shorter than when the run began (";
    AppendGroupedNumber(reason, pass_->records_found);
    reason.append(" of ");
    AppendGroupedNumber(reason, pass_->records_at_open);
    reason.append(" records)");
    return {FailureKind::kRead, std::string(kUserFileName), records_->error().path, reason};
  }

 private:
  FileSystem& files_;
  std::string name_;
  std::unique_ptr<RecordInput> records_;
  std::optional<PassFile> pass_;
};

// Shows each record a pass examines in the spinner and hands the users it selects to `take`.
template <typename TakeUser>
class ConsoleReceiver : public PassReceiver {
 public:
  ConsoleReceiver(Console& console, TakeUser take) : console_(console), take_(std::move(take)) {}
  void Examine(uint32_t position) override { console_.AdvanceSpinner(position); }
  bool Take(const UserRecord& record) override { return take_(record); }

 private:
  Console& console_;
  TakeUser take_;
};

// The failure that ended a pass, if it did not run through.
Status PassFailure(PassEnd end, const UserFile& users, UserSink& sink) {
  switch (end) {
    case PassEnd::kDone:
      break;
    case PassEnd::kReadFailed:
      return Status(users.Failed(FailureKind::kRead));
    case PassEnd::kShortened:
      return Status(users.Shortened());
    case PassEnd::kOutOfMemory:
      return Status(OutOfMemory(users.records().error().path));
    case PassEnd::kStopped:
      return sink.TakeFailure();
  }
  return Status();
}

// The measuring pass: the widest text of every listed field among the users to be listed. The
// entries of the fields not listed are never read, so they are not measured. The pass that
// follows reads the file afresh, from its start; the scan of a sorted list (`list_order`) is
// made here instead, measuring the users it keeps, and the list is written from what it kept.
Status MeasureWidths(const Settings& settings, const SelectionContext& context, UserFile& users,
                     Console& console, UserSink& sink, ListOrderPass* list_order,
                     PassCounts& counts, FieldWidths& widths) {
  widths.fill(0);
  const RenderOptions options = ListRenderOptions(settings.config, settings.today);
  const WidthMeasures measures = WidthMeasuresOf(ListedSlots(settings));
  console.WriteMessage("Reading " + std::string(kUserFileName) + " ... ");
  ConsoleReceiver measure(console, [&](const UserRecord& record) {
    MeasureFieldWidths(record, widths, options, measures);
    return true;
  });
  const PassEnd end = list_order != nullptr ? list_order->Scan(users.pass(), measure, &counts)
                                            : PassInFileOrder(users.pass(), context, measure);
  if (Status failed = PassFailure(end, users, sink); !failed.ok()) return failed;
  console.WriteMessageLine("Done!");
  if (list_order != nullptr) return Status();
  if (Status closed = users.Close(); !closed.ok()) return closed;
  return users.Open();
}

}  // namespace

Status RunPipeline(const Settings& settings, const StringTree* exchanges, FileSystem& files,
                   Console& console, UserSink& sink, UserCensus* census, const RenderPlan& plan) {
  const SearchConfig& config = settings.config;
  UserCensus unused;
  UserCensus& found = census != nullptr ? *census : unused;

  std::string data_path;
  if (Status status = HostDataPath(config.status_path, files, data_path, &found.status);
      !status.ok()) {
    return status;
  }
  found.host_data_found = true;
  found.user_file = data_path + std::string(kUserFileName);

  UserFile users(files, found.user_file);
  if (Status opened = users.Open(); !opened.ok()) {
    const Failure& failure = opened.failures().front();
    found.opened = failure.kind != FailureKind::kAccess;
    (found.opened ? found.read_failure : found.open_failure) = failure.reason;
    return opened;
  }
  found.opened = true;
  found.records = users.pass().records_at_open;

  const SelectionContext context{&config, &settings.today, exchanges};
  const RenderOptions options = ListRenderOptions(config, settings.today);
  std::optional<ListOrderPass> list_order;
  if (sink.WantsListOrder()) list_order.emplace(context, options);
  bool scanned = false;  // the scan of a sorted list made while measuring
  PassCounts counts;     // of the pass that hands the users on, or the scan of a sorted list
  FieldWidths widths{};
  if (ListNeedsWidths(config)) {
    PassCounts measuring;
    if (Status measured = MeasureWidths(settings, context, users, console, sink,
                                        list_order ? &*list_order : nullptr,
                                        list_order ? counts : measuring, widths);
        !measured.ok()) {
      const Failure& failure = measured.failures().front();
      if (failure.kind != FailureKind::kOutOfMemory) found.read_failure = failure.reason;
      return measured;
    }
    scanned = list_order.has_value();
  }

  if (Status opened = sink.Open(console); !opened.ok()) return opened;
  console.WriteMessage("Reading " + std::string(kUserFileName) + " and Writing " +
                       ListName(config) + " ... ");
  bool any_user_matched = false;
  ConsoleReceiver write(console, [&](const UserRecord& record) {
    any_user_matched = true;
    return sink.Take(record, widths);
  });
  // On more threads than one the entries are rendered by workers and written here in order.
  std::unique_ptr<ThreadedWriting> threaded;
  if (plan.threads > 1)
    threaded = ThreadedWriting::Start(console, sink, widths, plan, any_user_matched);
  PassReceiver& writer = threaded ? static_cast<PassReceiver&>(*threaded) : write;
  PassEnd end = PassEnd::kDone;
  if (list_order) {
    ConsoleReceiver scan(console, [](const UserRecord&) { return true; });
    if (!scanned) end = list_order->Scan(users.pass(), scan, &counts);
    if (threaded) threaded->RecordsStay();
    if (end == PassEnd::kDone) end = list_order->HandOn(writer);
  } else {
    end = PassInFileOrder(users.pass(), context, writer, &counts);
  }
  // A write that failed came before whatever ended the pass: on one thread it would have
  // stopped the pass there.
  if (threaded && !threaded->Finish()) end = PassEnd::kStopped;
  found.examined = counts.examined;
  found.valid = counts.valid;
  found.criteria_met = counts.criteria_met;
  if (Status failed = PassFailure(end, users, sink); !failed.ok()) {
    if (end == PassEnd::kReadFailed || end == PassEnd::kShortened) {
      found.read_failure = failed.failures().front().reason;
    }
    return failed;
  }
  if (Status closed = users.Close(); !closed.ok()) {
    found.read_failure = closed.failures().front().reason;
    return closed;
  }
  found.counted = true;

  // The list reaches the file before "Done!": a full disk shows on the pass's line.
  if (Status flushed = sink.Flush(); !flushed.ok()) return flushed;
  console.WriteMessageLine("Done!");
  return sink.Finish(any_user_matched, console);
}

}  // namespace selvan
