// The sink of a run whose list is a PDF of address labels: the selected users' labels are
// gathered as they come, in list order, and drawn into the list's file once the pass is
// through, before its "Done!". The file is made, written and closed by the list's own
// ListOutput, like every other list.
#pragma once

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "run/label_list.h"
#include "run/list_output.h"
#include "run/pipeline.h"

namespace selvan {

class LabelSink : public UserSink {
 public:
  // `threads` shape the lines; `source_date_epoch` is the environment's SOURCE_DATE_EPOCH (or
  // null), for the PDF's creation date.
  LabelSink(const Settings& settings, FileSystem& files, int threads,
            const char* source_date_epoch);

  Status Open(Console& console) override { return list_.Create(console); }
  bool WantsListOrder() const override { return !SortKeys(settings_.config).empty(); }
  bool Take(const UserRecord& record, const FieldWidths&) override { return labels_.Add(record); }
  // Only a label that found no memory stops the pass.
  Status TakeFailure() override { return Status(OutOfMemory(list_.output().error().path)); }
  // Draws the PDF into the list, and hands it to the file.
  Status Flush() override;
  Status Finish(bool any_user_matched, Console& console) override;
  // After a fatal stop: the unfinished PDF goes, and the list of its name stays as it was.
  void Abandon() { list_.Abandon(); }

 private:
  const Settings& settings_;
  ListOutput list_;
  LabelList labels_;
  LabelDocumentOptions options_;
};

}  // namespace selvan
