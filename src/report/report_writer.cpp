#include "report/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "config/output_fields.h"
#include "platform/text_lines.h"
#include "report/json_lines.h"
#include "support/cp437.h"
#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kNoMatchLine = "No users matched the search criteria!";
// The characters that make a CSV field need quotes.
constexpr std::string_view kCsvSpecials = ",\"\r\n";

// Copies a text file line by line to the end of the output; a file that cannot be opened is
// left out without a word.
bool AppendTextFile(FileSystem& files, Console& console, const std::string& source_path,
                    const std::string& output_name, TextOutput& output) {
  std::unique_ptr<TextInput> source = files.OpenTextInput(source_path);
  if (!source) return true;
  const std::string source_name = ShortFileName(source_path);
  std::string head = "Adding ";
  head.append(source_name).append(" to ").append(output_name).append(" ... ");
  console.WriteMessage(head);

  const bool copied =
      ReadTextLines(*source, source_name, console, {}, [&](const std::string& line) {
        if (output.WriteLine(line)) return LineAction::kGoOn;
        WriteFileError(console, "Unable to write ", output_name);
        return LineAction::kStop;
      });
  if (!copied) return false;
  // The copied lines reach the file before "Done!", so that a full disk shows on this line.
  if (!output.Flush()) {
    WriteFileError(console, "Unable to write ", output_name);
    return false;
  }
  console.WriteMessageLine("Done!");
  return true;
}

// Adds a field text as stored, or translated from code page 437 to UTF-8 (bytes from 128 up
// become their characters' two or three bytes; the bytes below stay as they are).
void AppendEncoded(std::string& line, std::string_view text, bool utf8) {
  if (utf8) {
    AppendCp437AsUtf8(line, text);
  } else {
    line.append(text);
  }
}

// Ends a field of `length` characters that is already in a user's line. Block layout: the text
// stands on a line of its own. Single-line layout: the text is padded with blanks to its whole
// column (width and gap, which may pass 255), never cut, so that the columns of every line stay
// aligned.
void PadField(std::string& line, std::size_t length, uint8_t width, int gap) {
  if (gap == 0) {
    line.append("\r\n");
    return;
  }
  std::size_t column = std::size_t{width} + static_cast<std::size_t>(gap);
  if (length < column) line.append(column - length, ' ');
}

// Adds one rendered field to a user's line. The padding goes by the stored text, one byte a
// character, so that UTF-8 columns line up in characters too.
void WriteField(std::string& line, std::string_view text, uint8_t width, int gap, bool utf8) {
  AppendEncoded(line, text, utf8);
  PadField(line, text.size(), width, gap);
}

// Adds one field to a CSV row: in quotes when it holds a comma, a quote, CR or LF, with every
// quote inside doubled; otherwise as it is. The test looks at the stored bytes, which hold the
// same ASCII characters as their UTF-8 translation.
void AppendCsvField(std::string& line, std::string_view text, bool utf8) {
  if (text.find_first_of(kCsvSpecials) == std::string_view::npos) {
    AppendEncoded(line, text, utf8);
    return;
  }
  line.push_back('"');
  std::size_t start = 0;
  for (std::size_t quote; (quote = text.find('"', start)) != std::string_view::npos;
       start = quote + 1) {
    AppendEncoded(line, text.substr(start, quote + 1 - start), utf8);  // up to the quote
    line.push_back('"');                                               // and its double
  }
  AppendEncoded(line, text.substr(start), utf8);
  line.push_back('"');
}

}  // namespace

ReportWriter::ReportWriter(const Settings& settings, FileSystem& files, Console& console)
    : settings_(settings),
      files_(files),
      console_(console),
      output_name_(ShortFileName(settings.config.OUTPUT_PATH)),
      csv_(settings.config.OUTPUT_FORMAT == OutputFormat::kCsv),
      json_(settings.config.OUTPUT_FORMAT == OutputFormat::kJson),
      utf8_(settings.config.OUTPUT_ENCODING == OutputEncoding::kUtf8) {
  // The fields in position order, worked out once for every user. A position that no field
  // holds (a keyword listed again takes a later one) writes nothing; should two fields share
  // one, the lower slot is written.
  std::vector<std::pair<int32_t, int>> listed;
  for (int slot = 1; slot <= kOutputSlots; ++slot) {
    int32_t position = settings.output_order[slot];
    if (position >= 1 && position <= settings.output_count) listed.emplace_back(position, slot);
  }
  std::sort(listed.begin(), listed.end());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i > 0 && listed[i].first == listed[i - 1].first) continue;
    slots_.push_back(static_cast<uint8_t>(listed[i].second));
  }
}

bool ReportWriter::CreateReport() {
  // The header and footer are opened only after the list is made: they are named as inputs
  // first, so that the list takes the place of neither, nor becomes one of them.
  for (const std::string* path :
       {&settings_.config.OUTPUT_HEADER_PATH, &settings_.config.OUTPUT_FOOTER_PATH}) {
    if (!path->empty()) files_.ProtectInput(*path);
  }
  output_ = files_.CreateTextOutput(settings_.config.OUTPUT_PATH);
  if (!output_) {
    WriteFileError(console_, "Unable to create ", output_name_);
    return false;
  }
  // Anything but the users' lines would break every JSON Lines reader: no header is opened.
  if (json_) return true;
  const std::string& header = settings_.config.OUTPUT_HEADER_PATH;
  if (!header.empty() && !AppendTextFile(files_, console_, header, output_name_, *output_)) {
    return false;
  }
  if (!csv_) return true;
  // A CSV list starts with the names of its columns.
  line_.clear();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i > 0) line_.push_back(',');
    AppendCsvField(line_, OutputFieldOf(slots_[i]).keyword, utf8_);
  }
  line_.append("\r\n");
  if (!output_->Write(line_)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  return true;
}

bool ReportWriter::WriteUser(const UserRecord& record, const FieldWidths& widths) {
  if (json_) return WriteJsonLine(record);
  const RenderOptions options{&settings_.today, settings_.config.SHOW_PASSWORDS};
  const int gap = settings_.config.SINGLE_LINE;
  line_.clear();
  if (csv_) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      RenderField(slots_[i], record, widths, options, field_);
      if (i > 0) line_.push_back(',');
      AppendCsvField(line_, field_, utf8_);
    }
  } else if (utf8_) {
    for (uint8_t slot : slots_) {
      uint8_t width = RenderField(slot, record, widths, options, field_);
      WriteField(line_, field_, width, gap, utf8_);
    }
  } else {
    // Code page 437 text goes into the line as it is rendered, without a copy.
    for (uint8_t slot : slots_) {
      const std::size_t start = line_.size();
      const uint8_t width = AppendField(slot, record, widths, options, line_);
      PadField(line_, line_.size() - start, width, gap);
    }
  }
  line_.append("\r\n");
  if (!output_->Write(line_)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  return true;
}

bool ReportWriter::WriteJsonLine(const UserRecord& record) {
  const RenderOptions options{&settings_.today, settings_.config.SHOW_PASSWORDS};
  line_.clear();
  AppendJsonLine(line_, slots_, record, options, field_);
  if (!output_->Write(line_)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  return true;
}

bool ReportWriter::FlushReport() {
  if (output_->Flush()) return true;
  WriteFileError(console_, "Unable to write ", output_name_);
  return false;
}

bool ReportWriter::FinishReport(bool any_user_matched) {
  // A CSV list with nobody on it is its row of column names alone, which every reader takes
  // as an empty table; a JSON Lines list is then empty.
  if (!any_user_matched && !csv_ && !json_ && !output_->WriteLine(kNoMatchLine)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  const std::string& footer = settings_.config.OUTPUT_FOOTER_PATH;
  if (!json_ && !footer.empty() &&
      !AppendTextFile(files_, console_, footer, output_name_, *output_)) {
    return false;
  }
  // Close flushes first: what the no-match line and the footer left in the buffer.
  bool closed = output_->Close();
  output_.reset();
  if (!closed) {
    WriteFileError(console_, "Unable to close ", output_name_);
    return false;
  }
  return true;
}

void ReportWriter::Abandon() {
  if (!output_) return;
  // The list stays as far as it got; a failure here has been reported already or cannot be.
  (void)output_->Close();
  output_.reset();
}

}  // namespace selvan
