/*
 * Gathers labels during the pass and draws them as a PDF into the list's file in Flush, which
 * hands the bytes to the list's TextOutput as they come and turns a failed drawing into a Status.
 * Creating and finishing the file stay with ListOutput.
 */
#include "run/label_sink.h"

#include <string>
#include <string_view>

namespace selvan {

LabelSink::LabelSink(const Settings& settings, FileSystem& files, int threads,
                     const char* source_date_epoch)
    : settings_(settings), list_(settings.config, files), labels_(settings) {
  options_.threads = threads;
  options_.creation_time = LabelCreationTime(source_date_epoch, settings.today).seconds;
}

Status LabelSink::Flush() {
  bool refused = false;
  std::string error;
  TextOutput& output = list_.output();
  const LabelList::Drawn drawn = labels_.Draw(
      options_,
      [&](std::string_view bytes) {
        // Remembers that the file refused the bytes, which decides below whose reason is reported
        // when the drawing fails.
        refused = !output.Write(bytes);
        return !refused;
      },
      error);
  switch (drawn) {
    case LabelList::Drawn::kDone:
      break;
    case LabelList::Drawn::kOutOfMemory:
      return Status(OutOfMemory(output.error().path));
    case LabelList::Drawn::kFailed:
      // The file's own reason when it took no more bytes; else why the PDF could not be made.
      if (refused) return Status(list_.WriteFailure());
      return Status(FailureOf(FailureKind::kWrite, list_.name(), {output.error().path, error}));
  }
  return list_.Flush();
}

Status LabelSink::Finish(bool, Console& console) {
  return list_.Finish(console);
}

}  // namespace selvan
