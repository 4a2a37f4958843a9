#include "run/write_list.h"

#include "run/failure_lines.h"
#include "run/list_sink.h"
#include "run/pipeline.h"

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

}  // namespace selvan
