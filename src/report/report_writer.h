// The output list: header, the selected users (in blocks, aligned single lines or CSV rows),
// the no-match line, footer. Field texts are written in code page 437 as stored, or in UTF-8.
// A JSON Lines list is the users' lines alone (json_lines.h).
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

  // Creates the output and copies the header into it; a CSV list then gets its row of keywords.
  // A JSON Lines list gets no header.
  [[nodiscard]] bool CreateReport();
  // Writes one selected user with the widths of the measuring pass.
  [[nodiscard]] bool WriteUser(const UserRecord& record, const FieldWidths& widths);
  // Hands everything written so far to the file, so that a full disk shows before "Done!".
  [[nodiscard]] bool FlushReport();
  // The no-match line when nobody was written (not in a CSV or JSON Lines list), the footer
  // (not in a JSON Lines list), and the close.
  [[nodiscard]] bool FinishReport(bool any_user_matched);
  // After a fatal stop: whatever was written is flushed and left in the file.
  void Abandon();

 private:
  const Settings& settings_;
  FileSystem& files_;
  Console& console_;
  std::string output_name_;
  std::unique_ptr<TextOutput> output_;
  [[nodiscard]] bool WriteJsonLine(const UserRecord& record);

  bool csv_;                    // one CSV row per user instead of the text layouts
  bool json_;                   // one JSON Lines object per user, nothing else
  bool utf8_;                   // field texts translated from code page 437 to UTF-8
  std::vector<uint8_t> slots_;  // the listed fields, in position order
  std::string line_;            // the line being built
  std::string field_;           // the text of the field being rendered
};

}  // namespace selvan
