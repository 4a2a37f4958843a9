// The output list: header, the selected users (in blocks, aligned single lines or CSV rows),
// the no-match line, footer. Field texts are written in code page 437 as stored, or in UTF-8.
// A JSON Lines list is the users' lines alone (json_lines.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "host/user_record.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/field_render.h"

namespace selvan {

// The listed fields in position order. A position that no field holds (a keyword listed again
// takes a later one) writes nothing; should two fields share one, the lower slot is written.
std::vector<uint8_t> ListedSlots(const Settings& settings);

// Names as inputs of the run the files that it has not opened when the list is made, so that
// the list takes the place of none of them, nor becomes one: the header and footer (read only
// after the list is made) and SELVAN.FON, the program's own file of exchanges, which a run
// without a phone criterion never opens.
void ProtectListInputs(const SearchConfig& config, FileSystem& files);

class ReportWriter {
 public:
  ReportWriter(const Settings& settings, FileSystem& files, Console& console);
  // The field steps point into the writer.
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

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
  // A listed field with the function that writes it into an entry of the list's layout: its
  // text, then its line end, its padding to `column` or its comma.
  struct ListedField {
    char* (*write)(const FieldStep& step, const uint8_t* record, std::size_t column, char* out);
    FieldStep step;
    std::size_t column;  // single-line layout: its width and the gap
  };

  // Hands the users written so far to the output; false (with its message) when that fails.
  [[nodiscard]] bool HandOn();

  const Settings& settings_;
  FileSystem& files_;
  Console& console_;
  std::string output_name_;
  std::unique_ptr<TextOutput> output_;
  [[nodiscard]] bool WriteJsonLine(const UserRecord& record);

  bool csv_;   // one CSV row per user instead of the text layouts
  bool json_;  // one JSON Lines object per user, nothing else
  bool utf8_;  // field texts translated from code page 437 to UTF-8
  RenderOptions options_;
  std::vector<uint8_t> slots_;       // the listed fields, in position order
  std::vector<ListedField> fields_;  // the same, ready to be written
  FieldWidths column_widths_{};      // the widths the columns were worked out for

  // The users' entries are written straight into this buffer and handed to the output in
  // blocks. It has room for a block and for the longest entry the listed fields can make.
  std::size_t entry_room_;
  std::unique_ptr<char[]> buffer_;
  std::size_t buffered_ = 0;

  // A JSON Lines list goes line by line: its lines have no bound the buffer could keep to.
  std::string json_line_;
  std::string json_field_;
};

}  // namespace selvan
