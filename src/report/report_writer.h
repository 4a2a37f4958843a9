// The output list: header, the selected users (in blocks or aligned single lines), the
// no-match line, footer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "host/user_record.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/field_render.h"

namespace selvan {

class ReportWriter {
 public:
  ReportWriter(const Settings& settings, FileSystem& files, Console& console);

  // The short name of OUTPUT_PATH that every message uses.
  const std::string& output_name() const { return output_name_; }

  // Creates the output and copies the header into it.
  [[nodiscard]] bool CreateReport();
  // Writes one selected user with the widths of the measuring pass.
  [[nodiscard]] bool WriteUser(const UserRecord& record, const FieldWidths& widths);
  // The no-match line when nobody was written, the footer, and the close.
  [[nodiscard]] bool FinishReport(bool any_user_matched);
  // After a fatal stop: whatever was written is flushed and left in the file.
  void Abandon();

 private:
  const Settings& settings_;
  FileSystem& files_;
  Console& console_;
  std::string output_name_;
  std::unique_ptr<TextOutput> output_;
  std::vector<uint8_t> slots_;  // the listed fields, in position order
  std::string line_;            // the line being built
  std::string field_;           // the text of the field being rendered
};

}  // namespace selvan
