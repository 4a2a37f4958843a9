#include "run/list_sink.h"

#include "platform/pdf_canvas.h"
#include "platform/system_date.h"
#include "run/failure_lines.h"
#include "run/label_sink.h"

namespace selvan {

namespace {

// Takes the steps into `sink`; after a failure its message first, then the unfinished list is
// given up.
template <typename Sink>
bool WriteInto(Sink& sink, const Settings& settings, const StringTree* exchanges, FileSystem& files,
               Console& console, const RenderPlan& plan) {
  const Status status = RunPipeline(settings, exchanges, files, console, sink, nullptr, plan);
  if (status.ok()) return true;
  // The message first; then the unfinished list goes (on standard output or a device, whatever
  // it still holds is written).
  ShowFailures(console, status);
  sink.Abandon();
  return false;
}

}  // namespace

bool WriteList(const Settings& settings, const StringTree* exchanges, FileSystem& files,
               Console& console, const RenderPlan& plan, StandardOutput standard_output) {
  if (settings.config.output_format == OutputFormat::kLabels) {
    LabelSink sink(settings, files, ShapingThreads(), SourceDateEpochText());
    return WriteInto(sink, settings, exchanges, files, console, plan);
  }
  ListSink sink(settings, files, standard_output, plan);
  return WriteInto(sink, settings, exchanges, files, console, plan);
}

Status ListSink::Open(Console& console) {
  if (Status created = list_.Create(console); !created.ok()) return created;
  // A user's name must not clear the sysop's screen or set the clipboard.
  const bool on_terminal = list_.Plan().action == OutputAction::kStandardOutput &&
                           standard_output_ == StandardOutput::kTerminal;
  writer_.emplace(settings_, list_.output(),
                  on_terminal ? ControlCharacters::kWrittenOut : ControlCharacters::kAsStored);
  return Wrote(writer_->Begin());
}

Status ListSink::Flush() {
  if (Status handed_on = Wrote(writer_->HandOn()); !handed_on.ok()) return handed_on;
  return list_.Flush();
}

Status ListSink::Finish(bool any_user_matched, Console& console) {
  if (Status ended = Wrote(writer_->End(any_user_matched)); !ended.ok()) return ended;
  return list_.Finish(console);
}

void ListSink::Abandon() {
  if (writer_) writer_->Abandon();
  list_.Abandon();
}

}  // namespace selvan
