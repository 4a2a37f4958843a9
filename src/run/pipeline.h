// The steps of a run once its settings are read, in the order a run takes them: the host's data
// directory from STATUS.DAT, the user file opened, the measuring pass where the layout needs
// one (and the file opened again), the list made, the pass that hands the selected users on,
// the user file closed, and the end of the list. A run and `selvan --check` go through the same
// steps, so that the first failure either meets is the one a run stops with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "host/status_file.h"
#include "host/user_record.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/field_render.h"
#include "report/report_writer.h"
#include "report/user_passes.h"
#include "support/failure.h"
#include "support/string_tree.h"

namespace selvan {

// Where the selected users go: the list that a run writes, or the count of `selvan --check`.
class UserSink {
 public:
  virtual ~UserSink() = default;
  // Once the user file is open and measured: the list is made (or planned).
  virtual Status Open(Console& console) = 0;
  // Whether the users must come in the order of the list, or may come in file order.
  virtual bool WantsListOrder() const = 0;
  // One selected user and the column widths of the measuring pass; false stops the pass, and
  // TakeFailure() then says why.
  virtual bool Take(const UserRecord& record, const FieldWidths& widths) = 0;
  virtual Status TakeFailure() = 0;
  // For users rendered on worker threads: a renderer of this sink's entries for one thread
  // (none: the sink takes its users through Take alone), and an entry one made, taken in list
  // order in place of Take; false stops the pass, as from Take.
  virtual std::unique_ptr<ReportWriter::EntryRenderer> MakeRenderer(const FieldWidths&) {
    return nullptr;
  }
  virtual bool TakeEntry(std::string_view) { return false; }
  // After the last user, before the "Done!" of the pass: what was written reaches the file.
  virtual Status Flush() = 0;
  // After the "Done!": the end of the list.
  virtual Status Finish(bool any_user_matched, Console& console) = 0;
};

// What the steps found of the host's files, for `selvan --check`.
struct UserCensus {
  StatusReading status;  // STATUS.DAT, as HostDataPath read it
  bool host_data_found = false;
  std::string user_file;  // the DOS name of USER.LST in the host's data directory
  bool opened = false;
  std::string open_failure;  // why it could not be opened
  int64_t records = -1;      // whole records in the file, record 0 included; -1: not known
  int64_t examined = 0;      // records the pass that handed the users on looked at
  int64_t valid = 0;         // of those, the records that belong to a user
  // The valid users by how many criteria they met before the first that rejected them
  // (PassCounts::criteria_met).
  std::array<int64_t, kCriteria + 1> criteria_met{};
  bool counted = false;      // that pass ran to its end and the file was closed
  std::string read_failure;  // otherwise why, when the file said
};

// Takes the steps with the settings read (`exchanges`: the exchange tree, or null when none was
// loaded), handing the selected users to `sink`. Progress lines go to `console`; the failure
// that stops the steps comes back; `census`, when given, is told what the steps found. `plan`
// says on how many threads the users' entries are rendered, where the sink can have them so.
Status RunPipeline(const Settings& settings, const StringTree* exchanges, FileSystem& files,
                   Console& console, UserSink& sink, UserCensus* census = nullptr,
                   const RenderPlan& plan = {});

}  // namespace selvan
