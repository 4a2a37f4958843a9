// The list of a run: the steps of the pipeline with a sink that writes the selected users into
// the list's file. The list is made (and its header copied in) once the user file is measured,
// each user is rendered by the report writer, then the end of the list and its footer follow;
// every failure is a value that names the file.
#pragma once

#include <cstddef>
#include <optional>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/report_writer.h"
#include "run/list_output.h"
#include "run/pipeline.h"
#include "support/string_tree.h"

namespace selvan {

// What standard output is, as the platform found it when the run began.
enum class StandardOutput : uint8_t {
  kNotATerminal,  // a file, a pipe, a device: a list written there keeps its bytes
  kTerminal,      // a list written there has its users' control characters written out
};

// Takes the steps of a run with the settings read and writes the list (a PDF of address labels
// through the LabelSink). `exchanges` is the loaded exchange tree (null when no phone criterion
// is set). A failure is shown on the console, the unfinished list removed and the file of its
// name left as it was; false then. `plan` says how the entries are rendered.
[[nodiscard]] bool WriteList(const Settings& settings, const StringTree* exchanges,
                             FileSystem& files, Console& console, const RenderPlan& plan = {},
                             StandardOutput standard_output = StandardOutput::kNotATerminal);

// The sink that writes the list.

class ListSink : public UserSink {
 public:
  ListSink(const Settings& settings, FileSystem& files,
           StandardOutput standard_output = StandardOutput::kNotATerminal,
           const RenderPlan& plan = {})
      : settings_(settings),
        plan_(plan),
        list_(settings.config, files),
        standard_output_(standard_output) {}

  Status Open(Console& console) override;
  bool WantsListOrder() const override { return !SortKeys(settings_.config).empty(); }
  bool Take(const UserRecord& record, const FieldWidths& widths) override {
    return writer_->WriteUser(record, widths);
  }
  Status TakeFailure() override { return Status(list_.WriteFailure()); }
  std::unique_ptr<ReportWriter::EntryRenderer> MakeRenderer(const FieldWidths& widths) override {
    return std::make_unique<ReportWriter::EntryRenderer>(*writer_, widths);
  }
  bool TakeEntry(std::string_view entry) override { return writer_->TakeEntry(entry); }
  Status Flush() override;
  Status Finish(bool any_user_matched, Console& console) override;
  // After a fatal stop: the unfinished list goes, the file of its name stays as it was; on
  // standard output or a device, whatever was written is handed on.
  void Abandon();

 private:
  // A failure to write the list when `written` is false.
  Status Wrote(bool written) const { return written ? Status() : Status(list_.WriteFailure()); }

  const Settings& settings_;
  RenderPlan plan_;
  ListOutput list_;
  StandardOutput standard_output_;
  std::optional<ReportWriter> writer_;  // once the list is made
};

}  // namespace selvan
