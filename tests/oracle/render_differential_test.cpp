// The field texts and whole lists of the renderer and the report writer, held byte for byte
// against the reference copy of the earlier renderer (reference_render.h) over many random user
// records: every field alone, the measured widths, and lists in every layout.
//
// The records are random where that finds faults: lengths at and beyond the room of a string,
// text with every kind of byte (capitals after letters and after bytes above 'Z', commas,
// quotes, CR, LF, bytes from 128 up), numbers at the edges of their digit counts, every
// DEFAULT_YES_NO code, all flag bits, and reals at the rounding edges of the whole-number text.
//
// The reference knows the fields and the options of its time. What came later is modelled here
// from its rules, beside the reference: the halves of the city line (stored texts), the dates
// of a CSV or JSON Lines list as YYYY-MM-DD, and the formula guard of CSV cells. The model of a
// whole line is itself held against the reference's lines wherever the reference knows
// everything a line holds.
//
// SELVAN_DIFFERENTIAL_SCALE (a whole number, 1 by default) multiplies the number of records;
// `make differential` runs the suite's differential tests at a hundred times their size.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "config/output_fields.h"
#include "host_bytes/host_bytes.h"
#include "reference_render.h"
#include "report/field_render.h"
#include "report/report_writer.h"
#include "support/cp437.h"
#include "testing/memory_file_system.h"

namespace selvan {
namespace {

namespace hb = host_bytes::user;
using u128 = unsigned __int128;

int Scale() {
  const char* scale = std::getenv("SELVAN_DIFFERENTIAL_SCALE");
  const int value = scale != nullptr ? std::atoi(scale) : 1;
  return value < 1 ? 1 : value;
}

// A user record in a heap block of exactly its size, so that the sanitizer build catches a read
// past its end.
struct Record {
  std::unique_ptr<uint8_t[]> bytes = std::make_unique<uint8_t[]>(kUserRecordSize);
  UserRecord view() const { return UserRecord(bytes.get()); }
};

class RecordMaker {
 public:
  explicit RecordMaker(uint32_t seed) : random_(seed) {}

  Record Make() {
    Record record;
    uint8_t* r = record.bytes.get();
    for (std::size_t i = 0; i < kUserRecordSize; ++i) r[i] = static_cast<uint8_t>(random_());
    for (const host_bytes::TextAt text :
         {hb::USER_NAME, hb::USER_REAL_NAME, hb::USER_ADDRESS, hb::USER_COMPUTER_TYPE,
          hb::USER_CITY_STATE, hb::SYSOP_NOTE, hb::PASSWORD, hb::PHONE, hb::USER_ZIP, hb::PHONE_2,
          hb::EXTRA_STRING_1, hb::EXTRA_STRING_2, hb::EXTRA_STRING_3, hb::EXTRA_PHONE}) {
      PutText(r, text);
    }
    for (const host_bytes::WordAt word : {hb::EXTRA_NUMBER_1,
                                          hb::EXTRA_NUMBER_2,
                                          hb::EXTRA_NUMBER_3,
                                          hb::EXTRA_NUMBER_4,
                                          hb::USER_NUMBER,
                                          hb::PRIVATE_POST,
                                          hb::PUBLIC_POST,
                                          hb::FEEDBACK,
                                          hb::TOTAL_NUMBER_OF_CALLS,
                                          hb::NUMBER_OF_UPLOADS,
                                          hb::NUMBER_OF_DOWNLOADS,
                                          hb::FOWARDED_MAIL,
                                          hb::HIGHEST_BAUD,
                                          hb::MINUTES_ON_SYSTEM_LAST_CALL,
                                          hb::MAIL_CREDIT,
                                          hb::MAIL_DEBIT,
                                          hb::FILE_POINTS,
                                          hb::MINUTES_IN_TIME_BANK,
                                          hb::ADJUSTED_TIME_DATE_OF_LAST_CALL,
                                          hb::LAST_MESSAGE_SECTION,
                                          hb::LAST_FILE_SECTION}) {
      const uint16_t value = EdgyWord();
      r[word.offset] = static_cast<uint8_t>(value);
      r[word.offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    for (const host_bytes::ByteAt byte :
         {hb::SECURITY_LEVEL, hb::DOWNLOAD_SECURITY_LEVEL, hb::HELP_LEVEL,
          hb::NUMBER_OS_SCREEN_COLUMNS, hb::NUMBER_OF_SCREEN_LINES,
          hb::NUMBER_OF_CALLS_TO_SYSTEM_TODAY, hb::ILLEGAL_LOGON_ATTEMPTS,
          hb::TIME_DEPOSITED_IN_BANK_LAST_CALL, hb::TIME_WITHDRAW_FROM_BANK_LAST_CALL}) {
      r[byte.offset] = EdgyByte();
    }
    for (const host_bytes::BytesAt list : {hb::VOTES, hb::CALL_SPREAD, hb::COLORS}) {
      for (std::size_t i = 0; i < list.count; ++i) r[list.offset + i] = EdgyByte();
    }
    // DEFAULT_YES_NO: the three codes with a text most of the time, every other code too.
    r[hb::DEFAULT_YES_NO.offset] =
        random_() % 4 != 0 ? static_cast<uint8_t>(random_() % 3) : static_cast<uint8_t>(random_());
    // Flags: none, all, or any bits.
    for (const host_bytes::BytesAt flags :
         {hb::ACCESS_RESTRICTION_FLAGS, hb::SPECIAL_FLAGS, hb::CONFIGURATION_FLAGS}) {
      const uint32_t kind = random_() % 4;
      for (std::size_t i = 0; i < flags.count; ++i) {
        r[flags.offset + i] = kind == 0   ? 0
                              : kind == 1 ? 0xFF
                                          : static_cast<uint8_t>(random_() & random_());
      }
    }
    for (const host_bytes::RealAt real :
         {hb::TOTAL_TIME_ON, hb::UPLOAD_KBYTES, hb::DOWNLOAD_KBYTES}) {
      PutReal(r + real.offset);
    }
    return record;
  }

  std::mt19937& random() { return random_; }

 private:
  // Text bytes of one kind: capitals and small letters with blanks and word breaks, or bytes
  // that need a CSV field quoted, or code page 437 letters above 127, or any byte at all.
  uint8_t TextByte(uint32_t kind) {
    static constexpr char kBreaks[] = " .-'@0123456789[`{";
    static constexpr char kCsv[] = ",\"\r\n";
    const uint32_t pick = random_() % 16;
    switch (kind) {
      case 0:  // names and words
        if (pick < 7) return static_cast<uint8_t>('A' + random_() % 26);
        if (pick < 13) return static_cast<uint8_t>('a' + random_() % 26);
        return static_cast<uint8_t>(kBreaks[random_() % (sizeof kBreaks - 1)]);
      case 1:  // some CSV specials among the words
        if (pick < 2) return static_cast<uint8_t>(kCsv[random_() % 4]);
        return TextByte(0);
      case 2:  // code page 437 letters, box characters and around 'A' and 'Z'
        if (pick < 4) return static_cast<uint8_t>(128 + random_() % 128);
        if (pick < 6) return static_cast<uint8_t>(63 + random_() % 4);  // ? @ A B
        if (pick < 8) return static_cast<uint8_t>(89 + random_() % 4);  // Y Z [ backslash
        return TextByte(0);
      default:
        return static_cast<uint8_t>(random_());
    }
  }

  void PutText(uint8_t* r, host_bytes::TextAt text) {
    // The length: within the room mostly, at the room, beyond it, or any byte.
    const uint32_t pick = random_() % 16;
    std::size_t length;
    if (pick < 10) {
      length = random_() % (text.room + 1);
    } else if (pick < 12) {
      length = text.room;
    } else if (pick < 14) {
      length = text.room + 1 + random_() % 8;
    } else {
      length = random_() % 256;
    }
    r[text.offset] = static_cast<uint8_t>(length);
    const uint32_t kind = random_() % 4;
    for (std::size_t i = 0; i < text.room; ++i) r[text.offset + 1 + i] = TextByte(kind);
    // Often a character that starts a spreadsheet formula in front, or a number that begins
    // with one (-12, -3.5, -.5, -1.2.3), for the guard of CSV cells.
    static constexpr char kFormulaStarts[] = "=+-@\t\r";
    static constexpr const char* kSignedNumbers[] = {"-12", "-3.5", "-.5", "-7.", "-1.2.3", "-"};
    switch (random_() % 8) {
      case 0:
        r[text.offset + 1] = static_cast<uint8_t>(kFormulaStarts[random_() % 6]);
        break;
      case 1: {
        const std::string_view number = kSignedNumbers[random_() % std::size(kSignedNumbers)];
        std::copy(number.begin(), number.begin() + std::min(number.size(), text.room),
                  r + text.offset + 1);
        if (random_() % 2 == 0) r[text.offset] = static_cast<uint8_t>(number.size());
        break;
      }
      default:
        break;
    }
  }

  uint16_t EdgyWord() {
    static constexpr uint16_t kEdges[] = {0,    1,    9,     10,    99,    100,   999,
                                          1000, 9999, 10000, 32767, 32768, 65535, 65526};
    const uint32_t pick = random_() % 8;
    if (pick == 0) return kEdges[random_() % std::size(kEdges)];
    if (pick == 1) return static_cast<uint16_t>(kEdges[random_() % std::size(kEdges)] - 1);
    if (pick < 4) return static_cast<uint16_t>(random_() % 1000);
    return static_cast<uint16_t>(random_());
  }

  uint8_t EdgyByte() {
    static constexpr uint8_t kEdges[] = {0, 9, 10, 99, 100, 127, 128, 255};
    if (random_() % 4 == 0) return kEdges[random_() % std::size(kEdges)];
    return static_cast<uint8_t>(random_());
  }

  // Decimal digits of a whole part (0 for 0).
  static int Digits(uint64_t value) {
    int digits = 0;
    for (; value != 0; value /= 10) ++digits;
    return digits;
  }

  // The bytes of a real with exponent byte `e` and the 40-bit mantissa `m` (2^39 <= m < 2^40).
  static void Encode(uint8_t* out, int e, uint64_t m, bool negative) {
    out[0] = static_cast<uint8_t>(e);
    for (int i = 1; i <= 4; ++i) out[i] = static_cast<uint8_t>(m >> (8 * (i - 1)));
    out[5] = static_cast<uint8_t>(((m >> 32) & 0x7F) | (negative ? 0x80 : 0));
  }

  void PutReal(uint8_t* out) {
    const bool negative = random_() % 4 == 0;
    const uint64_t random_mantissa =
        (uint64_t{1} << 39) | ((uint64_t{random_()} << 32 | random_()) & ((uint64_t{1} << 39) - 1));
    switch (random_() % 8) {
      case 0:  // any six bytes
        for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(random_());
        return;
      case 1:  // exponent 0 with anything behind it: zero, or -0
        for (int i = 0; i < 6; ++i) out[i] = static_cast<uint8_t>(random_());
        out[0] = 0;
        return;
      case 2:  // whole parts of 0 to 12 digits
        Encode(out, 128 + static_cast<int>(random_() % 41), random_mantissa, negative);
        return;
      case 3:  // at and beyond 11 digits, and the largest values
        Encode(out, 160 + static_cast<int>(random_() % 96), random_mantissa, negative);
        return;
      default: {
        // Around the edge where the rounding behind the point carries into the whole part:
        // with s fraction bits and d whole digits it carries when the fraction's distance g
        // to the next whole number is at most 2^s / (2 * 10^(11 - d)) (10 decimals when the
        // whole part is 0).
        const int s = 1 + static_cast<int>(random_() % 40);
        const uint64_t unit = uint64_t{1} << s;
        const uint64_t whole = random_mantissa >> s;
        const int digits = Digits(whole);
        if (digits > 11) {
          Encode(out, 168 - s, random_mantissa, negative);
          return;
        }
        const int decimals = digits == 0 ? 10 : 11 - digits;
        u128 scale = 2;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        const uint64_t edge = static_cast<uint64_t>(u128{unit} / scale);
        const int64_t shift = static_cast<int64_t>(random_() % 5) - 2;
        const uint64_t gap =
            std::clamp<int64_t>(static_cast<int64_t>(edge) + shift, 1, static_cast<int64_t>(unit));
        uint64_t mantissa = whole * unit + (unit - gap);
        if (mantissa < (uint64_t{1} << 39)) mantissa = random_mantissa;  // no such value
        Encode(out, 168 - s, mantissa, negative);
        return;
      }
    }
  }

  std::mt19937 random_;
};

// --- What the reference does not know ------------------------------------------------------

// The fields the reference renders: those of its time.
constexpr int kReferenceSlots = 66;
constexpr int kReferenceWidthEntries = 51;

// The fields added since, each a stored text shown as stored, with the width entry it owns.
struct NewField {
  int slot;
  host_bytes::TextAt text;
  int entry;
};
constexpr NewField kNewFields[] = {{67, hb::USER_CITY_STATE, 52}, {68, hb::USER_ZIP, 53}};
static_assert(kReferenceSlots + std::size(kNewFields) == kOutputSlots &&
                  kReferenceWidthEntries + std::size(kNewFields) == kWidthEntries,
              "every field the reference does not know is modelled here");

// The date fields, which a CSV or JSON Lines list writes as YYYY-MM-DD.
struct DateSlot {
  int slot;
  host_bytes::DateAt date;
};
constexpr DateSlot kDateSlots[] = {{7, hb::LAST_CALL_DATE}, {15, hb::EXTRA_DATE_1},
                                   {16, hb::EXTRA_DATE_2},  {45, hb::BIRTHDAY},
                                   {57, hb::DATE_FIRST_ON}, {58, hb::EXPIRATION_DATE}};

std::string StoredText(const Record& record, host_bytes::TextAt text) {
  const uint8_t* r = record.bytes.get();
  const std::size_t length = std::min<std::size_t>(r[text.offset], text.room);
  return std::string(reinterpret_cast<const char*>(r + text.offset + 1), length);
}

// The full year is 1900 plus the stored one; a day the calendar does not have is no date.
std::string IsoDate(const Record& record, host_bytes::DateAt date) {
  const uint8_t* r = record.bytes.get();
  const unsigned word = r[date.offset] | unsigned{r[date.offset + 1]} << 8;
  const std::chrono::year_month_day day{std::chrono::year(1900 + static_cast<int>(word >> 9)),
                                        std::chrono::month((word >> 5) & 15),
                                        std::chrono::day(word & 31)};
  if (!day.ok()) return "";
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", 1900 + static_cast<int>(word >> 9),
                (word >> 5) & 15, word & 31);
  return text;
}

// The text of a field under `options`, and its single-line width: the reference's, or the new
// rules'.
std::string ExpectedText(int slot, const Record& record, const FieldWidths& widths,
                         const RenderOptions& options, uint8_t* width = nullptr) {
  for (const NewField& field : kNewFields) {
    if (field.slot == slot) {
      if (width != nullptr) *width = widths[field.entry];
      return StoredText(record, field.text);
    }
  }
  std::string text;
  const uint8_t reference_width =
      reference::RenderField(slot, record.view(), widths, options, text);
  if (width != nullptr) *width = reference_width;
  if (options.iso_dates) {
    for (const DateSlot& date : kDateSlots) {
      if (date.slot == slot) return IsoDate(record, date.date);
    }
  }
  return text;
}

// The measuring pass: the reference's entries, and those of the new fields from their texts.
void MeasureExpected(const Record& record, FieldWidths& widths, const RenderOptions& options) {
  const FieldWidths before = widths;
  reference::MeasureFieldWidths(record.view(), widths, options);
  for (const NewField& field : kNewFields) {
    widths[field.entry] = static_cast<uint8_t>(
        std::max(std::size_t{before[field.entry]}, StoredText(record, field.text).size()));
  }
}

// Whether a CSV cell's text would start a spreadsheet formula: its first character is one of
// = + - @ TAB CR, and it is not a number (an optional minus, digits, at most one point).
bool StartsFormula(const std::string& text) {
  if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
    return false;
  }
  const std::string_view number = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
  const auto points = std::count(number.begin(), number.end(), '.');
  const auto digits =
      std::count_if(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool is_number =
      digits > 0 && points <= 1 && static_cast<std::size_t>(digits + points) == number.size();
  return !is_number;
}

// One user's entry from the expected field texts: a line per field and an empty line, padded
// columns, or a CSV row (quoted where RFC 4180 asks, and guarded against formulas).
std::string ModelLine(const std::vector<uint8_t>& slots, const Record& record,
                      const FieldWidths& widths, const RenderOptions& options,
                      const reference::LineLayout& layout) {
  std::string line;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    uint8_t width = 0;
    const std::string text = ExpectedText(slots[i], record, widths, options, &width);
    const std::string encoded = layout.utf8 ? Cp437ToUtf8(text) : text;
    if (layout.csv) {
      if (i > 0) line += ',';
      const bool guarded = options.guard_formulas && StartsFormula(text);
      if (!guarded && text.find_first_of(",\"\r\n") == std::string::npos) {
        line += encoded;
        continue;
      }
      line += '"';
      if (guarded) line += '\'';
      for (const char c : encoded) {
        line += c;
        if (c == '"') line += '"';
      }
      line += '"';
    } else if (layout.gap == 0) {
      line += encoded + "\r\n";
    } else {
      const std::size_t column = std::size_t{width} + static_cast<std::size_t>(layout.gap);
      line += encoded;
      if (text.size() < column) line.append(column - text.size(), ' ');
    }
  }
  return line + "\r\n";
}

Today RandomToday(std::mt19937& random) {
  return MakeToday(CalendarDate{1980 + static_cast<int>(random() % 120),
                                1 + static_cast<int>(random() % 12),
                                1 + static_cast<int>(random() % 31)});
}

// Every field of every record alone, with random widths, and the measured widths.
TEST(RenderDifferentialTest, EveryFieldAndEveryWidthAsTheReferenceRenders) {
  RecordMaker maker(20240601);
  std::mt19937& random = maker.random();
  const int records = 20000 * Scale();
  FieldWidths running{}, reference_running{};
  std::string text, expected;
  for (int n = 0; n < records; ++n) {
    const Record record = maker.Make();
    const Today today = RandomToday(random);
    RenderOptions options{random() % 50 == 0 ? nullptr : &today, random() % 2 == 0};
    options.iso_dates = random() % 2 == 0;
    FieldWidths widths;
    for (uint8_t& width : widths) width = static_cast<uint8_t>(random());
    for (int slot = 1; slot <= kOutputSlots; ++slot) {
      const uint8_t width = RenderField(slot, record.view(), widths, options, text);
      uint8_t expected_width = 0;
      expected = ExpectedText(slot, record, widths, options, &expected_width);
      ASSERT_EQ(text, expected) << "slot " << slot << ", record " << n;
      ASSERT_EQ(width, expected_width) << "slot " << slot;
      // Appending keeps what is there.
      text = "ab";
      AppendField(slot, record.view(), widths, options, text);
      ASSERT_EQ(text, "ab" + expected) << "slot " << slot;
    }
    MeasureFieldWidths(record.view(), running, options);
    MeasureExpected(record, reference_running, options);
    ASSERT_EQ(running, reference_running) << "record " << n;
  }
}

// The measuring pass over only some fields raises exactly their entries, as the reference does.
TEST(RenderDifferentialTest, MeasuringTheListedFieldsRaisesTheirEntriesOnly) {
  RecordMaker maker(7);
  std::mt19937& random = maker.random();
  for (int round = 0; round < 200 * Scale(); ++round) {
    std::vector<uint8_t> slots;
    for (int slot = 1; slot <= kOutputSlots; ++slot) {
      if (random() % 3 == 0) slots.push_back(static_cast<uint8_t>(slot));
    }
    const WidthMeasures measures = WidthMeasuresOf(slots);
    const Today today = RandomToday(random);
    const RenderOptions options{&today, random() % 2 == 0};
    FieldWidths widths{}, reference_widths{};
    for (int n = 0; n < 50; ++n) {
      const Record record = maker.Make();
      MeasureFieldWidths(record.view(), widths, options, measures);
      MeasureExpected(record, reference_widths, options);
    }
    std::array<bool, kWidthEntries + 1> listed{};
    for (const uint8_t slot : slots) listed[WidthEntryOfSlot(slot)] = true;
    for (int entry = 1; entry <= kWidthEntries; ++entry) {
      ASSERT_EQ(widths[entry], listed[entry] ? reference_widths[entry] : 0) << "entry " << entry;
    }
  }
}

struct ListCase {
  const char* name;
  int gap;  // SINGLE_LINE
  bool csv;
  bool utf8;
  bool measured;           // single-line widths from the measuring pass, else random ones
  bool later_csv = false;  // a CSV list with the dates and the formula guard of today's default
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class ListDifferentialTest : public ::testing::TestWithParam<ListCase> {};

// Whole lists written by the report writer, against the lines of their users: all 68 fields in
// slot order, and random choices of fields in random orders, keywords listed twice among them.
// A list of the fields and options the reference knows is its lines; the model of the lines is
// held against those lines, and gives the others.
TEST_P(ListDifferentialTest, ListsAreTheReferenceLinesByteForByte) {
  const ListCase& c = GetParam();
  RecordMaker maker(
      static_cast<uint32_t>(c.gap * 131 + c.csv * 17 + c.utf8 * 5 + c.measured + c.later_csv * 3));
  std::mt19937& random = maker.random();
  const int lists = 12 * Scale();
  for (int list = 0; list < lists; ++list) {
    Settings settings;
    settings.config.output_path = "LIST.TXT";
    settings.config.single_line = static_cast<uint8_t>(c.gap == 0   ? 0
                                                       : c.measured ? c.gap
                                                                    : 1 + random() % 255);
    settings.config.output_format = c.csv ? OutputFormat::kCsv : OutputFormat::kText;
    settings.config.output_encoding = c.utf8 ? OutputEncoding::kUtf8 : OutputEncoding::kCp437;
    settings.config.show_passwords = random() % 2 == 0;
    if (!c.later_csv) {
      settings.config.output_dates = OutputDates::kDos;
      settings.config.csv_formulas = CsvFormulas::kAllow;
    }
    settings.today = RandomToday(random);
    // The keyword lines: every field in slot order first, then random ones.
    std::vector<int> lines;
    if (list == 0) {
      for (int slot = 1; slot <= kOutputSlots; ++slot) lines.push_back(slot);
    } else {
      const int count = 1 + static_cast<int>(random() % 80);
      for (int i = 0; i < count; ++i)
        lines.push_back(1 + static_cast<int>(random() % kOutputSlots));
    }
    settings.output_order.fill(0);
    for (const int slot : lines) settings.output_order[slot] = ++settings.output_count;
    std::vector<uint8_t> slots;  // in position order; a field listed again keeps its later place
    for (int position = 1; position <= settings.output_count; ++position) {
      for (int slot = 1; slot <= kOutputSlots; ++slot) {
        if (settings.output_order[slot] == position) slots.push_back(static_cast<uint8_t>(slot));
      }
    }

    std::vector<Record> records;
    const int users = 300 + static_cast<int>(random() % 200);
    for (int n = 0; n < users; ++n) records.push_back(maker.Make());
    RenderOptions options{&settings.today, settings.config.show_passwords};
    options.iso_dates = c.later_csv;
    options.guard_formulas = c.later_csv;
    FieldWidths widths{};
    if (c.measured) {
      for (const Record& record : records) MeasureExpected(record, widths, options);
    } else {
      for (uint8_t& width : widths) width = static_cast<uint8_t>(random());
    }

    std::string expected;
    if (c.csv) {
      for (std::size_t i = 0; i < slots.size(); ++i) {
        if (i > 0) expected += ',';
        expected += OutputFieldOf(slots[i]).keyword;
      }
      expected += "\r\n";
    }
    const reference::LineLayout layout{settings.config.single_line, c.csv, c.utf8};
    const bool reference_knows =
        !c.later_csv && std::all_of(slots.begin(), slots.end(),
                                    [](uint8_t slot) { return slot <= kReferenceSlots; });
    for (const Record& record : records) {
      const std::string line = ModelLine(slots, record, widths, options, layout);
      if (reference_knows) {
        ASSERT_EQ(line, reference::UserLine(slots, record.view(), widths, options, layout));
      }
      expected += line;
    }

    MemoryFileSystem files;
    {
      std::unique_ptr<TextOutput> sink =
          files.CreateTextOutput(files.PlanTextOutput(settings.config.output_path)).file;
      ASSERT_NE(sink, nullptr);
      ReportWriter writer(settings, *sink);
      ASSERT_TRUE(writer.Begin());
      for (const Record& record : records) ASSERT_TRUE(writer.WriteUser(record.view(), widths));
      ASSERT_TRUE(writer.End(true));
      ASSERT_TRUE(sink->Close());
      ASSERT_TRUE(sink->PutInPlace());
    }
    const std::string written = files.Contents("LIST.TXT");
    ASSERT_EQ(written.size(), expected.size()) << "list " << list;
    if (written != expected) {
      const auto at = std::mismatch(written.begin(), written.end(), expected.begin()).first;
      const std::size_t offset = static_cast<std::size_t>(at - written.begin());
      const std::size_t from = offset < 40 ? 0 : offset - 40;
      FAIL() << "list " << list << " differs at byte " << offset << ":\n  written  "
             << written.substr(from, 80) << "\n  expected " << expected.substr(from, 80);
    }
  }
}

// The longest entries there can be: every text at its longest, every stored byte one whose
// UTF-8 form takes three bytes (or a quote, which CSV doubles; or behind a character that the
// formula guard quotes), every column 255 wide with a gap of 255, and several such users in a
// row, so that the sanitizer build sees the buffer's room used to its end.
TEST(RenderDifferentialTest, TheLongestEntriesAsTheReferenceWritesThem) {
  struct Fill {
    uint8_t first;
    uint8_t rest;
  };
  for (const Fill fill : {Fill{0xDB, 0xDB}, Fill{'"', '"'}, Fill{'=', 0xDB}}) {
    Record record;
    uint8_t* r = record.bytes.get();
    std::fill(r, r + kUserRecordSize, uint8_t{0xFF});
    for (const host_bytes::TextAt text :
         {hb::USER_NAME, hb::USER_REAL_NAME, hb::USER_ADDRESS, hb::USER_COMPUTER_TYPE,
          hb::USER_CITY_STATE, hb::SYSOP_NOTE, hb::PASSWORD, hb::PHONE, hb::USER_ZIP, hb::PHONE_2,
          hb::EXTRA_STRING_1, hb::EXTRA_STRING_2, hb::EXTRA_STRING_3, hb::EXTRA_PHONE}) {
      r[text.offset] = static_cast<uint8_t>(text.room);
      std::fill(r + text.offset + 1, r + text.offset + 1 + text.room, fill.rest);
      r[text.offset + 1] = fill.first;
    }
    for (const host_bytes::CharAt character :
         {hb::EXTRA_CHARACTER_1, hb::EXTRA_CHARACTER_2, hb::EXTRA_CHARACTER_3,
          hb::EXTRA_CHARACTER_4, hb::GENDER}) {
      r[character.offset] = fill.first;
    }
    r[hb::DEFAULT_YES_NO.offset] = 0;  // "Default"
    for (const host_bytes::RealAt real :
         {hb::TOTAL_TIME_ON, hb::UPLOAD_KBYTES, hb::DOWNLOAD_KBYTES}) {
      r[real.offset] = 0xFF;  // the largest magnitude, negative
    }
    for (const host_bytes::WordAt word :
         {hb::USER_NUMBER, hb::FOWARDED_MAIL, hb::ADJUSTED_TIME_DATE_OF_LAST_CALL}) {
      r[word.offset] = 0x00;
      r[word.offset + 1] = 0x80;  // -32768
    }
    for (const bool csv : {false, true}) {
      for (const bool utf8 : {false, true}) {
        Settings settings;
        settings.config.output_path = "LIST.TXT";
        settings.config.single_line = 255;
        settings.config.show_passwords = true;
        settings.config.output_format = csv ? OutputFormat::kCsv : OutputFormat::kText;
        settings.config.output_encoding = utf8 ? OutputEncoding::kUtf8 : OutputEncoding::kCp437;
        settings.today = MakeToday(CalendarDate{2026, 12, 24});
        std::vector<uint8_t> slots;
        for (int slot = 1; slot <= kOutputSlots; ++slot) {
          settings.output_order[slot] = slot;
          slots.push_back(static_cast<uint8_t>(slot));
        }
        settings.output_count = kOutputSlots;
        FieldWidths widths;
        widths.fill(255);
        const RenderOptions options = ListRenderOptions(settings.config, settings.today);
        const int users = 200;  // more than one block of the buffer
        std::string expected;
        if (csv) {
          for (int slot = 1; slot <= kOutputSlots; ++slot) {
            if (slot > 1) expected += ',';
            expected += OutputFieldOf(slot).keyword;
          }
          expected += "\r\n";
        }
        const std::string line =
            ModelLine(slots, record, widths, options, {settings.config.single_line, csv, utf8});
        for (int n = 0; n < users; ++n) expected += line;

        MemoryFileSystem files;
        {
          std::unique_ptr<TextOutput> sink =
              files.CreateTextOutput(files.PlanTextOutput(settings.config.output_path)).file;
          ASSERT_NE(sink, nullptr);
          ReportWriter writer(settings, *sink);
          ASSERT_TRUE(writer.Begin());
          for (int n = 0; n < users; ++n) ASSERT_TRUE(writer.WriteUser(record.view(), widths));
          ASSERT_TRUE(writer.End(true));
          ASSERT_TRUE(sink->Close());
          ASSERT_TRUE(sink->PutInPlace());
        }
        EXPECT_EQ(files.Contents("LIST.TXT"), expected)
            << "fill " << int{fill.first} << "," << int{fill.rest}
            << (csv ? " CSV" : " single lines") << (utf8 ? " UTF-8" : "");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ListDifferentialTest,
    ::testing::Values(ListCase{"BlocksCp437", 0, false, false, false},
                      ListCase{"BlocksUtf8", 0, false, true, false},
                      ListCase{"SingleLineMeasuredCp437", 2, false, false, true},
                      ListCase{"SingleLineMeasuredUtf8", 1, false, true, true},
                      ListCase{"SingleLineAnyWidthsCp437", 1, false, false, false},
                      ListCase{"SingleLineAnyWidthsUtf8", 1, false, true, false},
                      ListCase{"CsvCp437", 0, true, false, false},
                      ListCase{"CsvUtf8", 3, true, true, false},
                      ListCase{"CsvIsoDatesGuardedCp437", 0, true, false, false, true},
                      ListCase{"CsvIsoDatesGuardedUtf8", 0, true, true, false, true}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace selvan
