// The sink of a run's pipeline that writes the selected users into the list's file: the list
// made (and its header copied in) once the user file is measured, each user rendered by the
// report writer, the end of the list and its footer, every failure a value that names the file.
#pragma once

#include <optional>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/report_writer.h"
#include "run/list_output.h"
#include "run/pipeline.h"

namespace selvan {

class ListSink : public UserSink {
 public:
  ListSink(const Settings& settings, FileSystem& files)
      : settings_(settings), list_(settings.config, files) {}

  Status Open(Console& console) override;
  bool WantsListOrder() const override { return !SortKeys(settings_.config).empty(); }
  bool Take(const UserRecord& record, const FieldWidths& widths) override {
    return writer_->WriteUser(record, widths);
  }
  Status TakeFailure() override { return Status(list_.WriteFailure()); }
  Status Flush() override;
  Status Finish(bool any_user_matched, Console& console) override;
  // After a fatal stop: whatever was written is handed on and left in the file.
  void Abandon();

 private:
  // A failure to write the list when `written` is false.
  Status Wrote(bool written) const { return written ? Status() : Status(list_.WriteFailure()); }

  const Settings& settings_;
  ListOutput list_;
  std::optional<ReportWriter> writer_;  // once the list is made
};

}  // namespace selvan
