#include "config/exchange_file.h"

#include <memory>
#include <string>

#include "platform/text_lines.h"
#include "support/text.h"

namespace selvan {

Status LoadExchanges(FileSystem& files, Console& console, StringTree& tree,
                     ExchangeReading* reading) {
  if (reading != nullptr) reading->attempted = true;
  Opened<TextInput> opened = files.OpenTextInput(kExchangeFileName);
  if (!opened.file) {
    if (reading != nullptr) reading->open_failure = opened.error.reason;
    return Status(FailureOf(FailureKind::kAccess, kExchangeFileName, opened.error));
  }
  TextInput& input = *opened.file;
  if (reading != nullptr) reading->opened = true;
  console.WriteMessage("Reading " + std::string(kExchangeFileName) + " ... ");

  tree.InitTree();

  // Line 1 is the area code; line 2 is free text (a note of the sysop's) and never makes an
  // entry. Both are read even past the end of the file, and neither turns the spinner. A
  // byte-order mark (a file saved by a Windows editor) is not part of the area code.
  LineReadingOptions options;
  options.head_lines = 2;
  options.skip_byte_order_mark = true;
  uint32_t line_number = 0;
  std::string area_code;
  std::string entry;
  bool halted = false;
  Status read =
      ReadTextLines(input, kExchangeFileName, console, options, [&](const std::string& line) {
        if (++line_number <= 2) {
          if (line_number == 1) {
            area_code = line;
            if (reading != nullptr) reading->area_code = line;
          }
          return LineAction::kGoOn;
        }
        entry = area_code;
        entry.push_back('-');
        entry.append(line);
        if (entry.size() > kMaxTextLength) entry.resize(kMaxTextLength);
        if (reading != nullptr) reading->entries.push_back(entry);
        if (!tree.InsertKey(entry, entry)) {
          // The tree's own stop: the run ends where it is.
          halted = true;
          return LineAction::kHalt;
        }
        return LineAction::kGoOn;
      });
  if (halted || !read.ok()) {
    if (reading != nullptr) reading->read_failure = input.error().reason;
    return halted ? Status(OutOfMemory(input.error().path)) : read;
  }
  if (reading != nullptr) reading->read = true;
  console.WriteMessageLine("Done!");
  return Status();
}

}  // namespace selvan
