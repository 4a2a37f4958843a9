#include "config/exchange_file.h"

#include <memory>
#include <string>

#include "support/text.h"

namespace selvan {

namespace {

// After a failed read (or end-of-file test): the read message, then the file is closed.
void ReportReadFailure(TextInput& input, Console& console) {
  WriteFileError(console, "Unable to read ", kExchangeFileName);
  if (!input.Close()) WriteFileError(console, "Unable to close ", kExchangeFileName);
}

bool ReadExchangeLine(TextInput& input, Console& console, std::string& line) {
  if (input.ReadLine(line)) return true;
  ReportReadFailure(input, console);
  return false;
}

}  // namespace

bool LoadExchanges(FileSystem& files, Console& console, StringTree& tree, bool& tree_made) {
  std::unique_ptr<TextInput> input = files.OpenTextInput(kExchangeFileName);
  if (!input) {
    WriteFileError(console, "Unable to access ", kExchangeFileName);
    return false;
  }
  console.WriteMessage("Reading " + std::string(kExchangeFileName) + " ... ");

  uint32_t line_count = 1;
  tree.InitTree();
  tree_made = true;

  // A byte-order mark (a file saved by a Windows editor) is not part of the area code.
  if (!input->SkipByteOrderMark()) {
    ReportReadFailure(*input, console);
    return false;
  }
  std::string area_code;
  std::string skipped;
  if (!ReadExchangeLine(*input, console, area_code)) return false;
  // The second line is free text (a note of the sysop's); it never makes an entry.
  if (!ReadExchangeLine(*input, console, skipped)) return false;

  std::string exchange;
  std::string entry;
  for (;;) {
    bool at_end = false;
    if (!input->AtEnd(at_end)) {
      ReportReadFailure(*input, console);
      return false;
    }
    if (at_end) break;
    if (!ReadExchangeLine(*input, console, exchange)) return false;
    console.AdvanceSpinner(line_count++);
    entry = area_code;
    entry.push_back('-');
    entry.append(exchange);
    if (entry.size() > kMaxTextLength) entry.resize(kMaxTextLength);
    if (!tree.InsertKey(entry, entry)) {
      console.WriteMessageLine("");
      console.WriteMessageLine("Out of memory space!!!  System Halted");
      return false;
    }
  }
  if (!input->Close()) {
    WriteFileError(console, "Unable to close ", kExchangeFileName);
    return false;
  }
  console.WriteMessageLine("Done!");
  return true;
}

}  // namespace selvan
