#include "report/report_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "config/output_fields.h"
#include "report/field_slack.h"
#include "report/field_writers.h"
#include "report/json_lines.h"
#include "report/lanes.h"
#include "support/cp437.h"
#include "support/display_text.h"
#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kNoMatchLine = "No users matched the search criteria!";
// The characters that make a CSV field need quotes.
constexpr std::string_view kCsvSpecials = ",\"\r\n";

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

constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// `count` blanks, stored 16 at a time: the first 32 always, as most columns are narrower (the
// entry room of field_slack.h allows for it).
char* PutBlanks(char* out, std::size_t count) {
  std::memcpy(out, kBlanks, sizeof kBlanks);
  std::memcpy(out + 16, kBlanks, sizeof kBlanks);
  for (std::size_t i = 32; i < count; i += 16) std::memcpy(out + i, kBlanks, sizeof kBlanks);
  return out + count;
}

char* PutLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// What NeedsEncoding looks for.
constexpr unsigned kHighBytes = 1;   // bytes from 128 up, which UTF-8 translates
constexpr unsigned kCsvQuoting = 2;  // a comma, a quote, CR or LF: the field needs quotes
constexpr unsigned kQuotes = 4;      // a quote, which a quoted CSV field doubles

// The lanes of `block` that hold any of the bytes that `kLooking` names. A zero byte is none of
// them.
template <unsigned kLooking>
lanes::Mask Marks(const lanes::Bytes& block) {
  lanes::Mask marks;
  if constexpr ((kLooking & kHighBytes) != 0) marks |= block.HighBytes();
  if constexpr ((kLooking & kCsvQuoting) != 0) {
    marks |= (block == ',') | (block == '"') | (block == '\r') | (block == '\n');
  }
  if constexpr ((kLooking & kQuotes) != 0) marks |= block == '"';
  return marks;
}

// Whether the `length` bytes at `text` hold any of the bytes that `kLooking` names, looked at 16
// lanes at a time. Stored texts are read where they lie in the record (or in the entry buffer),
// with room behind them, so whole blocks are read and the lanes behind the text are masked off:
// the 16 bytes from each block's start must be readable (field_slack.h).
template <unsigned kLooking>
bool NeedsEncoding(const void* text, std::size_t length) {
  const auto* bytes = static_cast<const char*>(text);
  lanes::Mask found;
  for (std::size_t i = 0; i < length; i += lanes::kLanes) {
    lanes::Mask marks = Marks<kLooking>(lanes::Bytes::Load(bytes + i));
    if (length - i < lanes::kLanes) marks &= lanes::Mask::FirstLanes(length - i);
    found |= marks;
  }
  return found.Any();
}

template <unsigned kLooking>
bool NeedsEncoding(const char* text, const char* end) {
  return NeedsEncoding<kLooking>(text, static_cast<std::size_t>(end - text));
}

// The same for a stored text just written at [text, end) by the writer of `kRule`, told from the
// bytes it was made of. Those lie in the record, read long ago, while a 16-byte load of the text
// just written by narrower stores misses store-to-load forwarding: it cannot take its bytes from
// the store buffer and waits until those stores have reached the cache. Proper-casing changes
// letters only, and a masked password is all asterisks.
template <unsigned kLooking, FieldRule kRule>
bool StoredTextNeedsEncoding(const FieldStep& step, const uint8_t* record, const char* text,
                             const char* end) {
  namespace fw = field_writers;
  const auto length = static_cast<std::size_t>(end - text);
  if constexpr (kRule == FieldRule::kString || kRule == FieldRule::kProperCase) {
    return NeedsEncoding<kLooking>(record + step.offset + 1, length);
  } else if constexpr (kRule == FieldRule::kPassword) {
    return step.options->show_passwords &&
           NeedsEncoding<kLooking>(record + step.offset + 1, length);
  } else if constexpr (kRule == FieldRule::kCharacter) {
    return Marks<kLooking>(lanes::Bytes::OneByte(record[step.offset])).Any();
  } else if constexpr (kRule == FieldRule::kCityLine) {
    const uint8_t* city = record + user_field::USER_CITY_STATE.offset;
    const uint8_t* zip = record + user_field::USER_ZIP.offset;
    const std::size_t city_length = fw::StoredLength(city, user_field::USER_CITY_STATE.room);
    return NeedsEncoding<kLooking>(city + 1, city_length) ||
           NeedsEncoding<kLooking>(zip + 1, length - city_length - 1);
  } else {
    return NeedsEncoding<kLooking>(text, end);
  }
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
[[gnu::noinline]] char* Encode(char* text, char* end, bool utf8, bool csv) {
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

// A stored text of a CSV row that holds a character that needs quotes or (`kUtf8`) a byte to
// translate. Most such texts need their quotes and nothing else: a comma in a city line, say.
template <bool kUtf8>
[[gnu::noinline]] char* EncodeCsvField(char* text, char* end) {
  if (!NeedsEncoding<(kUtf8 ? kHighBytes : 0u) | kQuotes>(text, end)) {
    const auto length = static_cast<std::size_t>(end - text);
    std::memmove(text + 1, text, length);
    text[0] = '"';
    text[length + 1] = '"';
    return text + length + 2;
  }
  return Encode(text, end, kUtf8, true);
}

// --- Formula guard -------------------------------------------------------------------------
// A spreadsheet runs a cell that begins with one of these characters as a formula
// (=cmd|' /C calc'!A0, @SUM(A1:A9)); a tab or CR in front of one hides it from a plain look.
constexpr auto kFormulaStarts = [] {
  std::array<bool, 256> starts{};
  for (const char c : {'=', '+', '-', '@', '\t', '\r'}) starts[static_cast<uint8_t>(c)] = true;
  return starts;
}();

// Whether [text, end) is a number as the list writes numbers: an optional '-', then digits with
// at most one '.' among them. A spreadsheet reads it as that number and runs nothing.
bool IsPlainNumber(const char* text, const char* end) {
  if (text != end && *text == '-') ++text;
  bool digits = false;
  bool point = false;
  for (; text != end; ++text) {
    if (*text >= '0' && *text <= '9') {
      digits = true;
    } else if (*text == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Whether the text of a cell, as written at [text, end) before any quotes, would start a formula.
bool StartsFormula(const char* text, const char* end) {
  return text != end && kFormulaStarts[static_cast<uint8_t>(*text)] && !IsPlainNumber(text, end);
}

// Makes the cell at [cell, end) (in quotes or not) a text cell: in quotes, with an apostrophe
// in front of its text, so that a spreadsheet takes the whole cell for text. Returns the new
// end: one byte more for a quoted cell, three for another.
char* GuardCell(char* cell, char* end) {
  const auto length = static_cast<std::size_t>(end - cell);
  if (length != 0 && cell[0] == '"') {
    std::memmove(cell + 2, cell + 1, length - 1);
    cell[1] = '\'';
    return end + 1;
  }
  std::memmove(cell + 2, cell, length);
  cell[0] = '"';
  cell[1] = '\'';
  cell[length + 2] = '"';
  return end + 3;
}

// Whether a field of text class `kind` and `rule` can begin with a character that starts a
// formula other than as a number: the stored texts and characters, and the access flags, which
// always begin with '@'. Every other text is digits, letters or a number with its sign.
constexpr bool CanStartFormula(TextClass kind, FieldRule rule) {
  return kind == TextClass::kStored || rule == FieldRule::kAccessFlags;
}

// The field writers of each layout, one for every writer of a field text, made at compile time
// around it. In UTF-8 only the stored texts can need translating; the other texts are ASCII.

// Block layout: the text on a line of its own, without padding.
template <FieldTextWriter kWrite, TextClass kClass, FieldRule kRule, bool kUtf8>
char* BlockField(const FieldStep& step, const uint8_t* record, std::size_t, char* out) {
  char* const text = out;
  out = kWrite(step, record, out);
  if constexpr (kUtf8 && kClass == TextClass::kStored) {
    if (StoredTextNeedsEncoding<kHighBytes, kRule>(step, record, text, out)) {
      out = Encode(text, out, true, false);
    }
  }
  return PutLineEnd(out);
}

// Single-line layout: the text padded with blanks to its whole column (width and gap, which may
// pass 255), never cut, so that the columns of every line stay aligned. The padding goes by the
// stored text, one byte a character, so that UTF-8 columns line up in characters too.
template <FieldTextWriter kWrite, TextClass kClass, FieldRule kRule, bool kUtf8>
char* SingleLineField(const FieldStep& step, const uint8_t* record, std::size_t column, char* out) {
  char* const text = out;
  out = kWrite(step, record, out);
  const auto length = static_cast<std::size_t>(out - text);
  if constexpr (kUtf8 && kClass == TextClass::kStored) {
    if (StoredTextNeedsEncoding<kHighBytes, kRule>(step, record, text, out)) {
      out = Encode(text, out, true, false);
    }
  }
  return PutBlanks(out, length < column ? column - length : 0);
}

// A field of a CSV row and the comma behind it: in quotes when it holds a comma, a quote, CR or
// LF, with every quote inside doubled. Only the stored texts can hold such characters; the
// number lists always hold commas and never a quote.
//
// With the formula guard, a cell that would start a formula is quoted and gets an apostrophe in
// front of its text. Translation to UTF-8 leaves the bytes below 128 as they are, so the first
// byte written tells before the translation what it tells after it.
template <FieldTextWriter kWrite, TextClass kClass, FieldRule kRule, bool kUtf8>
char* CsvField(const FieldStep& step, const uint8_t* record, std::size_t, char* out) {
  if constexpr (kClass == TextClass::kList) {
    *out = '"';
    out = kWrite(step, record, out + 1);
    *out++ = '"';
  } else {
    char* const text = out;
    out = kWrite(step, record, out);
    bool guard = false;
    if constexpr (CanStartFormula(kClass, kRule)) {
      guard = step.options->guard_formulas && StartsFormula(text, out);
    }
    if constexpr (kClass == TextClass::kStored) {
      if (StoredTextNeedsEncoding<kCsvQuoting | (kUtf8 ? kHighBytes : 0u), kRule>(step, record,
                                                                                  text, out)) {
        out = EncodeCsvField<kUtf8>(text, out);
      }
    }
    if (guard) out = GuardCell(text, out);
  }
  *out = ',';
  return out + 1;
}

enum class Layout { kBlock, kSingleLine, kCsv };

// Rewrites the field just written at [begin, end) in `layout` with the control characters of
// its text written out (ControlCharacters::kWrittenOut; `c1`: the bytes 128 to 159 too). Its
// line end or comma is the layout's own and stays; in the single-line layout the blanks behind
// the text give up as many as the text grew, down to the `gap`, so that the later columns stay
// in line where the column has room. The text grows to at most four bytes a character
// (field_slack.h). Returns the new end.
[[gnu::noinline]] char* WriteOutControls(char* begin, char* end, Layout layout, std::size_t gap,
                                         bool c1) {
  const std::size_t tail = layout == Layout::kBlock ? 2 : layout == Layout::kCsv ? 1 : 0;
  char* const text_end = end - tail;
  if (std::none_of(begin, text_end,
                   [c1](char c) { return IsTerminalControl(static_cast<uint8_t>(c), c1); })) {
    return end;
  }
  const std::string_view text(begin, static_cast<std::size_t>(text_end - begin));
  std::string written = WithControlsWrittenOut(text, c1);
  if (layout == Layout::kSingleLine) {
    const std::size_t grown = written.size() - text.size();
    const std::size_t last = written.find_last_not_of(' ');
    const std::size_t blanks = written.size() - (last == std::string::npos ? 0 : last + 1);
    written.resize(written.size() - std::min(grown, blanks > gap ? blanks - gap : 0));
  }
  written.append(text_end, tail);
  std::memcpy(begin, written.data(), written.size());
  return begin + written.size();
}

// Writes a field into an entry: its text, then its line end, its padding to `column` or its comma.
using EntryFieldWriter = char* (*)(const FieldStep& step, const uint8_t* record, std::size_t column,
                                   char* out);

// The writer of a field of `rule` in an entry of `layout`.
EntryFieldWriter EntryFieldWriterOf(FieldRule rule, Layout layout, bool utf8) {
  return field_writers::WithRule(
      rule, [&]<FieldTextWriter kWrite, TextClass kClass, FieldRule kRule>() -> EntryFieldWriter {
        // Only stored texts can need translating: the other writers are made once for both.
        if constexpr (kClass == TextClass::kStored) {
          if (utf8) {
            switch (layout) {
              case Layout::kBlock:
                return BlockField<kWrite, kClass, kRule, true>;
              case Layout::kSingleLine:
                return SingleLineField<kWrite, kClass, kRule, true>;
              case Layout::kCsv:
                return CsvField<kWrite, kClass, kRule, true>;
            }
          }
        }
        switch (layout) {
          case Layout::kBlock:
            return BlockField<kWrite, kClass, kRule, false>;
          case Layout::kSingleLine:
            return SingleLineField<kWrite, kClass, kRule, false>;
          case Layout::kCsv:
            break;
        }
        return CsvField<kWrite, kClass, kRule, false>;
      });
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

bool ListNeedsWidths(const SearchConfig& config) {
  return config.single_line != 0 && config.output_format == OutputFormat::kText;
}

bool ListTakesHeaderAndFooter(const SearchConfig& config) {
  return config.output_format != OutputFormat::kJson &&
         config.output_format != OutputFormat::kLabels;
}

ReportWriter::ReportWriter(const Settings& settings, TextOutput& sink, ControlCharacters controls)
    : settings_(settings),
      sink_(sink),
      csv_(settings.config.output_format == OutputFormat::kCsv),
      json_(settings.config.output_format == OutputFormat::kJson),
      utf8_(EncodingOf(settings.config) == OutputEncoding::kUtf8),
      controls_(controls),
      options_(ListRenderOptions(settings.config, settings.today)),
      slots_(ListedSlots(settings)) {
  // The fields in position order, each with the writer of its text in this list's layout,
  // worked out once for every user.
  const Layout layout = csv_                               ? Layout::kCsv
                        : settings.config.single_line == 0 ? Layout::kBlock
                                                           : Layout::kSingleLine;
  for (const uint8_t slot : slots_) {
    const FieldStep step = FieldStepOf(slot, &options_);
    fields_.push_back(
        {EntryFieldWriterOf(step.rule, layout, utf8_), step,
         std::size_t{FieldWidth(step, column_widths_)} + settings.config.single_line});
  }
  entry_room_ = fields_.size() * kFieldEntryRoom + 2;
  // An output in aligned pieces is handed a whole piece at a time from this buffer.
  piece_bytes_ = sink_.PieceBytes();
  // Zeroed, so that a word read behind a short text never meets bytes that were not written.
  buffer_ = std::make_unique<char[]>(std::max(kHandOnBytes, piece_bytes_) + entry_room_);
}

bool ReportWriter::Begin() {
  if (!csv_) return true;
  // A CSV list starts with the names of its columns.
  std::string names;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i > 0) names.push_back(',');
    AppendCsvField(names, OutputFieldOf(slots_[i]).keyword, utf8_);
  }
  names.append("\r\n");
  return sink_.Write(names);
}

void ReportWriter::SetColumns(std::vector<ListedField>& fields, const FieldWidths& widths) const {
  for (ListedField& field : fields) {
    field.column = std::size_t{FieldWidth(field.step, widths)} + settings_.config.single_line;
  }
}

char* ReportWriter::WriteEntry(const std::vector<ListedField>& fields, const uint8_t* record,
                               char* out) const {
  char* const entry = out;
  if (controls_ == ControlCharacters::kWrittenOut) {
    const Layout layout = csv_                                ? Layout::kCsv
                          : settings_.config.single_line == 0 ? Layout::kBlock
                                                              : Layout::kSingleLine;
    for (const ListedField& field : fields) {
      char* const start = out;
      out = field.write(field.step, record, field.column, out);
      out = WriteOutControls(start, out, layout, settings_.config.single_line, !utf8_);
    }
  } else {
    for (const ListedField& field : fields)
      out = field.write(field.step, record, field.column, out);
  }
  // The comma behind the last field of a CSV row gives way to the line end.
  if (csv_ && out != entry) --out;
  return PutLineEnd(out);
}

bool ReportWriter::Buffered(std::size_t entry_bytes) {
  buffered_ += entry_bytes;
  if (piece_bytes_ == 0) return buffered_ < kHandOnBytes || HandOn();
  // Once the buffer reaches the end of the output's piece, that much goes, and the rest of the
  // entry that crossed it waits at the buffer's start for the next piece.
  const std::size_t piece_end = sink_.BytesToPieceEnd();
  if (buffered_ < piece_end) return true;
  const bool written = sink_.Write(std::string_view(buffer_.get(), piece_end));
  std::memmove(buffer_.get(), buffer_.get() + piece_end, buffered_ - piece_end);
  buffered_ -= piece_end;
  return written;
}

bool ReportWriter::WriteUser(const UserRecord& record, const FieldWidths& widths) {
  if (json_) return WriteJsonLine(record);
  // The columns of the single-line layout follow the widths, which stay the same from one user
  // to the next.
  if (std::memcmp(widths.data(), column_widths_.data(), widths.size()) != 0) {
    column_widths_ = widths;
    SetColumns(fields_, widths);
  }
  // Every entry finds room: after each one fewer than kHandOnBytes are buffered.
  char* const entry = buffer_.get() + buffered_;
  return Buffered(static_cast<std::size_t>(WriteEntry(fields_, record.bytes(), entry) - entry));
}

bool ReportWriter::TakeEntry(std::string_view entry) {
  if (json_) return sink_.Write(entry);
  // An entry is never longer than the entry room, which the buffer has behind a block.
  std::memcpy(buffer_.get() + buffered_, entry.data(), entry.size());
  return Buffered(entry.size());
}

ReportWriter::EntryRenderer::EntryRenderer(const ReportWriter& writer, const FieldWidths& widths)
    : writer_(writer), fields_(writer.fields_) {
  writer.SetColumns(fields_, widths);
}

void ReportWriter::EntryRenderer::Render(const UserRecord& record, EntryBuffer& out) {
  if (writer_.json_) {
    json_line_.clear();
    AppendJsonLine(json_line_, writer_.slots_, record, writer_.options_, json_field_);
    out.Append(json_line_);
    return;
  }
  out.Commit(writer_.WriteEntry(fields_, record.bytes(), out.Room(writer_.entry_room_)));
}

char* EntryBuffer::Room(std::size_t bytes) {
  if (capacity_ - size_ < bytes) {
    const std::size_t capacity = std::max(capacity_ * 2, size_ + bytes);
    auto grown = std::make_unique<char[]>(capacity);
    if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void EntryBuffer::Append(std::string_view bytes) {
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

bool ReportWriter::HandOn() {
  if (buffered_ == 0) return true;
  const bool written = sink_.Write(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
  return written;
}

bool ReportWriter::WriteJsonLine(const UserRecord& record) {
  json_line_.clear();
  AppendJsonLine(json_line_, slots_, record, options_, json_field_);
  return sink_.Write(json_line_);
}

bool ReportWriter::End(bool any_user_matched) {
  if (!HandOn()) return false;
  // A CSV list with nobody on it is its row of column names alone, which every reader takes
  // as an empty table; a JSON Lines list is then empty.
  return any_user_matched || csv_ || json_ || sink_.WriteLine(kNoMatchLine);
}

void ReportWriter::Abandon() {
  // The list stays as far as it got; a failure here has been reported already or cannot be.
  if (buffered_ != 0) (void)sink_.Write(std::string_view(buffer_.get(), buffered_));
  buffered_ = 0;
}

}  // namespace selvan
