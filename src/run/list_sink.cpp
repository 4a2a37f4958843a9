#include "run/list_sink.h"

#include "run/failure_lines.h"

namespace selvan {

bool WriteList(const Settings& settings, const StringTree* exchanges, FileSystem& files,
               Console& console, std::size_t sorted_chunk_users) {
  ListSink sink(settings, files);
  const Status status = RunPipeline(settings, exchanges, files, console, sink, sorted_chunk_users);
  if (status.ok()) return true;
  // The message first, then whatever the list still holds is written.
  ShowFailures(console, status);
  sink.Abandon();
  return false;
}

Status ListSink::Open(Console& console) {
  if (Status created = list_.Create(console); !created.ok()) return created;
  writer_.emplace(settings_, list_.output());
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
