#include "report/report_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "config/output_fields.h"
#include "platform/text_lines.h"
#include "report/digits.h"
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

// Adds a text as stored, or translated from code page 437 to UTF-8 (bytes from 128 up become
// their characters' two or three bytes; the bytes below stay as they are).
void AppendEncoded(std::string& line, std::string_view text, bool utf8) {
  if (utf8) {
    AppendCp437AsUtf8(line, text);
  } else {
    line.append(text);
  }
}

// Adds one field to a CSV row: in quotes when it holds a comma, a quote, CR or LF, with every
// quote inside doubled; otherwise as it is. Used for the row of column names.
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

// The users' entries are handed to the output once the buffer holds this much.
constexpr std::size_t kHandOnBytes = 64 * 1024;
// The most bytes one field can take in an entry: its text, three times over in UTF-8 and in
// quotes, or with the writers' word stores behind it (kFieldTextRoom); then a column's padding
// (width and gap, up to 510 blanks, stored 16 at a time) and a separator (CR LF or a comma).
constexpr std::size_t kFieldEntryRoom = kFieldTextRoom + 510 + 16 + 2;

// Stored texts never hold more than the city line: 30 characters, a blank and 10.
constexpr std::size_t kLongestStoredText = 41;
static_assert(3 * kLongestStoredText + 2 + 4 <= kFieldTextRoom);

constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// `count` blanks, stored 16 at a time.
char* PutBlanks(char* out, std::size_t count) {
  for (std::size_t i = 0; i < count; i += 16) std::memcpy(out + i, kBlanks, sizeof kBlanks);
  return out + count;
}

char* PutLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// Looking at a text a word at a time: nonzero in the words that hold a byte from 128 up
// (`high`: 0x80 in each byte), or (when `csv`) a comma, a quote, CR or LF.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighBits = kOnes * 0x80;

constexpr uint64_t ZeroBytes(uint64_t word) {
  // Exact for the question whether any byte is zero: a false mark only ever stands above a
  // true one.
  return (word - kOnes) & ~word & kHighBits;
}

constexpr uint64_t Marks(uint64_t word, uint64_t high, bool csv) {
  uint64_t marks = word & high;
  if (csv) {
    marks |= ZeroBytes(word ^ (kOnes * ',')) | ZeroBytes(word ^ (kOnes * '"')) |
             ZeroBytes(word ^ (kOnes * '\r')) | ZeroBytes(word ^ (kOnes * '\n'));
  }
  return marks;
}

// Whether the text at [text, end) needs more than to stay as it is. The text lies in the
// entry buffer with room behind it, so a short text is read as one word and the bytes behind it
// are masked off.
bool NeedsEncoding(const char* text, const char* end, uint64_t high, bool csv) {
  const std::size_t length = static_cast<std::size_t>(end - text);
  if (length < 8) {
    if (length == 0) return false;
    const uint64_t word = digits::LoadText8(text) & (~uint64_t{0} >> (64 - 8 * length));
    return Marks(word, high, csv) != 0;
  }
  uint64_t marks = 0;
  for (std::size_t i = 0; i + 8 <= length; i += 8)
    marks |= Marks(digits::LoadText8(text + i), high, csv);
  // The last word ends with the text; it may overlap the one before.
  marks |= Marks(digits::LoadText8(end - 8), high, csv);
  return marks != 0;
}

// The UTF-8 bytes of each code page 437 byte: up to three, then their count.
struct Utf8Bytes {
  char bytes[3];
  uint8_t length;
};

const std::array<Utf8Bytes, 256>& Utf8Table() {
  static const std::array<Utf8Bytes, 256> table = [] {
    std::array<Utf8Bytes, 256> bytes{};
    for (int byte = 0; byte < 256; ++byte) {
      std::string utf8;
      AppendUtf8(utf8, Cp437CodePoint(static_cast<uint8_t>(byte)));
      std::memcpy(bytes[byte].bytes, utf8.data(), utf8.size());
      bytes[byte].length = static_cast<uint8_t>(utf8.size());
    }
    return bytes;
  }();
  return table;
}

bool IsCsvSpecial(char c) {
  return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// Rewrites the stored text at [text, end) in place: translated to UTF-8 (`utf8`), and for a CSV
// row in quotes with every quote doubled when it holds a comma, a quote, CR or LF. Returns the
// new end; the text grows by at most three times and two quotes.
char* Encode(char* text, char* end, bool utf8, bool csv) {
  char stored[kMaxTextLength];
  const std::size_t length = std::min(static_cast<std::size_t>(end - text), sizeof stored);
  std::memcpy(stored, text, length);
  const bool quoted = csv && std::any_of(stored, stored + length, IsCsvSpecial);
  const std::array<Utf8Bytes, 256>& table = Utf8Table();
  char* out = text;
  if (quoted) *out++ = '"';
  for (std::size_t i = 0; i < length; ++i) {
    const char c = stored[i];
    if (utf8) {
      const Utf8Bytes& bytes = table[static_cast<uint8_t>(c)];
      std::memcpy(out, &bytes, sizeof bytes);
      out += bytes.length;
    } else {
      *out++ = c;
    }
    if (quoted && c == '"') *out++ = '"';
  }
  if (quoted) *out++ = '"';
  return out;
}

}  // namespace

std::vector<uint8_t> ListedSlots(const Settings& settings) {
  std::vector<std::pair<int32_t, int>> listed;
  for (int slot = 1; slot <= kOutputSlots; ++slot) {
    int32_t position = settings.output_order[slot];
    if (position >= 1 && position <= settings.output_count) listed.emplace_back(position, slot);
  }
  std::sort(listed.begin(), listed.end());
  std::vector<uint8_t> slots;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    if (i > 0 && listed[i].first == listed[i - 1].first) continue;
    slots.push_back(static_cast<uint8_t>(listed[i].second));
  }
  return slots;
}

ReportWriter::ReportWriter(const Settings& settings, FileSystem& files, Console& console)
    : settings_(settings),
      files_(files),
      console_(console),
      output_name_(ShortFileName(settings.config.OUTPUT_PATH)),
      csv_(settings.config.OUTPUT_FORMAT == OutputFormat::kCsv),
      utf8_(settings.config.OUTPUT_ENCODING == OutputEncoding::kUtf8),
      options_{&settings.today, settings.config.SHOW_PASSWORDS},
      slots_(ListedSlots(settings)) {
  // The fields in position order, worked out once for every user.
  for (const uint8_t slot : slots_) steps_.push_back(FieldStepOf(slot, &options_));
  entry_room_ = steps_.size() * kFieldEntryRoom + 2;
  // Zeroed, so that a word read behind a short text never meets bytes that were not written.
  buffer_ = std::make_unique<char[]>(kHandOnBytes + entry_room_);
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
  const std::string& header = settings_.config.OUTPUT_HEADER_PATH;
  if (!header.empty() && !AppendTextFile(files_, console_, header, output_name_, *output_)) {
    return false;
  }
  if (!csv_) return true;
  // A CSV list starts with the names of its columns.
  std::string names;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i > 0) names.push_back(',');
    AppendCsvField(names, OutputFieldOf(slots_[i]).keyword, utf8_);
  }
  names.append("\r\n");
  if (!output_->Write(names)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  return true;
}

// Block layout: every text on a line of its own, without padding.
char* ReportWriter::WriteBlock(const uint8_t* record, char* out) const {
  for (const FieldStep& step : steps_) {
    char* const text = out;
    out = step.write(step, record, out);
    if (utf8_ && step.text_class == TextClass::kStored &&
        NeedsEncoding(text, out, kHighBits, false)) {
      out = Encode(text, out, true, false);
    }
    out = PutLineEnd(out);
  }
  return out;
}

// Single-line layout: every text padded with blanks to its whole column (width and gap, which
// may pass 255), never cut, so that the columns of every line stay aligned. The padding goes by
// the stored text, one byte a character, so that UTF-8 columns line up in characters too.
char* ReportWriter::WriteSingleLine(const uint8_t* record, const FieldWidths& widths,
                                    char* out) const {
  const std::size_t gap = settings_.config.SINGLE_LINE;
  for (const FieldStep& step : steps_) {
    char* const text = out;
    out = step.write(step, record, out);
    const std::size_t length = static_cast<std::size_t>(out - text);
    if (utf8_ && step.text_class == TextClass::kStored &&
        NeedsEncoding(text, out, kHighBits, false)) {
      out = Encode(text, out, true, false);
    }
    const std::size_t column = std::size_t{FieldWidth(step, widths)} + gap;
    if (length < column) out = PutBlanks(out, column - length);
  }
  return out;
}

// A CSV row: the fields joined by commas; one that holds a comma, a quote, CR or LF is put in
// quotes with every quote inside doubled. The stored texts are looked at a word at a time and
// rewritten only when they hold such a character (or, in UTF-8, a byte from 128 up); the other
// texts are ASCII, and the number lists always hold commas and never a quote.
char* ReportWriter::WriteCsvRow(const uint8_t* record, char* out) const {
  const uint64_t high = utf8_ ? kHighBits : 0;
  bool first = true;
  for (const FieldStep& step : steps_) {
    if (!first) *out++ = ',';
    first = false;
    switch (step.text_class) {
      case TextClass::kAscii:
        out = step.write(step, record, out);
        break;
      case TextClass::kList:
        *out = '"';
        out = step.write(step, record, out + 1);
        *out++ = '"';
        break;
      case TextClass::kStored: {
        char* const text = out;
        out = step.write(step, record, out);
        if (NeedsEncoding(text, out, high, true)) out = Encode(text, out, utf8_, true);
        break;
      }
    }
  }
  return out;
}

bool ReportWriter::WriteUser(const UserRecord& record, const FieldWidths& widths) {
  // Every entry finds room: after each one fewer than kHandOnBytes are buffered.
  char* const entry = buffer_.get() + buffered_;
  char* out = entry;
  if (csv_) {
    out = WriteCsvRow(record.bytes(), out);
  } else if (settings_.config.SINGLE_LINE == 0) {
    out = WriteBlock(record.bytes(), out);
  } else {
    out = WriteSingleLine(record.bytes(), widths, out);
  }
  out = PutLineEnd(out);
  buffered_ += static_cast<std::size_t>(out - entry);
  if (buffered_ >= kHandOnBytes) return HandOn();
  return true;
}

bool ReportWriter::HandOn() {
  if (buffered_ == 0) return true;
  const bool written = output_->Write(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
  if (!written) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  return true;
}

bool ReportWriter::FlushReport() {
  if (!HandOn()) return false;
  if (output_->Flush()) return true;
  WriteFileError(console_, "Unable to write ", output_name_);
  return false;
}

bool ReportWriter::FinishReport(bool any_user_matched) {
  if (!HandOn()) return false;
  // A CSV list with nobody on it is its row of column names alone, which every reader takes
  // as an empty table.
  if (!any_user_matched && !csv_ && !output_->WriteLine(kNoMatchLine)) {
    WriteFileError(console_, "Unable to write ", output_name_);
    return false;
  }
  const std::string& footer = settings_.config.OUTPUT_FOOTER_PATH;
  if (!footer.empty() && !AppendTextFile(files_, console_, footer, output_name_, *output_)) {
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
  if (buffered_ != 0) (void)output_->Write(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
  (void)output_->Close();
  output_.reset();
}

}  // namespace selvan
