// The whole run, from the title to the exit status, over the in-memory file system: an arbitrary
// configuration, status record, user file, exchange file, header and footer, and an arbitrary
// today. The run goes to its end through RunProgram, and what must hold is checked against
// plain models written beside the program:
// - the transcript is exactly the progress lines (or the one stop message, with the path tried
//   and the reason under it) that the files call for, the exit status says which, and the
//   spinner turns once per line and record examined;
// - the users listed are exactly the valid users that meet every criterion by an independent
//   check of their stored values, in file order or, with SORT_BY, in the order of a stable sort
//   by a model of the key values;
// - a CSV list parses back into rows as wide as the fields listed, under a row of keywords; a
//   JSON Lines list into one object per user with a member per field listed; the block layout has
//   one line per field and an empty line per user; the single-line columns line up; the no-match
//   line stands there exactly when nobody was listed; and the list is, byte for byte, the one that
//   the models of the field texts (render_model.h) give;
// - a list of address labels (OUTPUT_FORMAT LABELS) is a PDF from its first byte to its last
//   (what it holds is read back with poppler's tools in the label tests);
// - the header and footer come through line by line (a JSON Lines list neither opens nor copies
//   them, and is empty when nobody is listed; a PDF of labels does neither either), and no file
//   but the list is changed, and the list only by a run that succeeded, all of it at once; no
//   other file is left behind: a list
//   named as an input, SELVAN.FON too in a run that never reads it, stops the run with
//   "Unable to create";
// - on a disk that fills up, the run stops with "Unable to write" or "Unable to close" and the
//   list is the one that was there;
// - when one operation of an input file fails (open, read, end-of-file test, close, record
//   count, seek), the run goes as before or stops there with messages that name that file,
//   having said no more than the run without the error, and the list is the one that was there
//   (on standard output, no more than that run wrote).
//
// Every list names its users: the configuration always begins with a USER_NUMBER line, so the
// "#n" of each user is found in the column that the model of the configuration gives it. Now
// and then a user takes the texts of an earlier one, as they are or slightly changed, so that
// sort keys tie and long texts agree beyond the bytes that the sort keeps of them.
//
// Input: 20 control bytes (files, paths, layout, gap, today, host paths, cuts, the disk's
// limit, a noise seed, a file error, two sort keys, a birthday window), a user count, 24 bytes
// per user, then the texts of SELVAN.CFG (behind the fixed opening lines), SELVAN.FON,
// HEADER.TXT and FOOTER.TXT, separated by kSeparator. A month byte from 240 on makes today a day
// near the turn of the year or 29 February, and bit 5 of a user's first byte puts the birthday
// on such a day or next to today, so that the birthday window meets its edges often. The top
// two bits of the noise seed choose how many users a sorted list holds at once (the program's
// own number, or 1, 2 or 5, so that a short list is written in chunks too).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configuration_model.h"
#include "fuzz_check.h"
#include "host_bytes/host_bytes.h"
#include "render_model.h"
#include "run/run_program.h"
#include "support/cp437.h"
#include "support/display_text.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace {

namespace hb = selvan::host_bytes;
namespace hu = selvan::host_bytes::user;
using selvan::fuzz::ModelConfig;
using selvan::fuzz::ModelFormat;

constexpr std::string_view kSeparator = "\n%%%\n";
constexpr std::size_t kUserBytes = 24;
constexpr int kMaxUsers = 40;
constexpr std::size_t kStatusLength = hb::kStatusRecordLength;
constexpr std::size_t kRecordLength = hb::kUserRecordLength;
constexpr int kUserNumberSlot = 31;
constexpr int kPasswordSlot = 9;
constexpr int kExtraPhoneSlot = 25;
constexpr int kAgeSlot = 66;
constexpr std::string_view kNoMatchLine = "No users matched the search criteria!";

// The fuzz input read front to back; past its end every byte is 0.
class InputBytes {
 public:
  explicit InputBytes(std::string_view data) : data_(data) {}
  uint8_t Byte() { return position_ < data_.size() ? static_cast<uint8_t>(data_[position_++]) : 0; }
  uint16_t Word() {
    const uint16_t low = Byte();
    return static_cast<uint16_t>(low | (Byte() << 8));
  }
  std::string_view Rest() const {
    return position_ < data_.size() ? data_.substr(position_) : std::string_view();
  }

 private:
  std::string_view data_;
  std::size_t position_ = 0;
};

// Arbitrary bytes for the fields that no check looks at, from a seed of the input.
class Noise {
 public:
  explicit Noise(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint8_t Byte() { return static_cast<uint8_t>(Next()); }

 private:
  uint64_t state_;
};

// ---------------------------------------------------------------------------------------------
// The calendar and the criteria, written from their rules (full years, day 0 on 1 January 1985).

bool ModelLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// Days of month `month` of `year`; the months past December count as -1 days.
int ModelMonthLength(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month > 12) return -1;
  return kDays[month - 1] + (month == 2 && ModelLeapYear(year) ? 1 : 0);
}

int32_t ModelDayNumber(int year, int month, int day) {
  if (year < 1985) return 0;
  int32_t total = 0;
  for (int y = 1985; y < year; ++y) total += ModelLeapYear(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) total += ModelMonthLength(m, year);
  return total + day - 1;
}

struct StoredDate {
  int year;  // full year
  int month;
  int day;
};

StoredDate Unpack(uint16_t word) {
  return {1900 + (word >> 9), (word >> 5) & 15, word & 31};
}

bool NumericHolds(const selvan::fuzz::ModelNumeric& criterion, int32_t user) {
  if (criterion.value == -1) return true;
  const int32_t value = criterion.value;
  switch (criterion.op) {
    case 1:
      return user < value;
    case 2:
      return user <= value;
    case 3:
      return user == value;
    case 4:
      return user != value;
    case 5:
      return user >= value;
    case 6:
      return user > value;
  }
  return false;
}

bool FlagsHold(const selvan::fuzz::ModelFlags& criterion, uint32_t user) {
  if (criterion.set == 0) return true;
  const uint32_t set = criterion.set;
  switch (criterion.op) {
    case 1:
      return (user | set) == set;
    case 2:
      return user == set;
    case 3:
      return user != set;
    case 4:
      return (user & set) == set;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// The host's files as the harness builds them.

// What the checks need to know of one stored user, read back from the bytes built.
struct UserFacts {
  int position = 0;
  int stored_number = 0;
  int security_level = 0;
  int download_security_level = 0;
  uint32_t access_flags = 0;
  uint16_t birthday = 0;
  uint16_t last_call = 0;
  std::array<std::string, 4> phones;  // by selector: 1 PHONE, 2 PHONE_2, 3 EXTRA_PHONE
  std::size_t password_length = 0;
  std::string record;  // all 585 bytes
};

struct Setup {
  selvan::CalendarDate today;
  std::string configuration;
  bool has_exchanges = false;
  std::string exchanges;
  bool has_header = false;
  std::string header;
  bool has_footer = false;
  std::string footer;
  bool has_status = true;
  std::string status;
  std::string data_path;
  std::string alt_path;
  uint8_t check = 0;
  bool users_at_data = false;
  bool users_at_alt = false;
  std::string user_file;
  std::vector<UserFacts> users;
  bool limit_writes = false;
  uint16_t limit_word = 0;
  uint8_t fault = 0;  // bits 0-2: the file (FaultFile), bits 3-5: the kind (FaultKind)
  // How the entries are rendered: on one thread or several, in chunks of the program's size or
  // so small that short lists meet the chunks' edges. The list is the same whatever they are.
  selvan::RenderPlan plan;
};

constexpr std::string_view kStatusFile = "C:\\BBS\\STATUS.DAT";
constexpr std::string_view kHeaderFile = "HEADER.TXT";
constexpr std::string_view kFooterFile = "FOOTER.TXT";

// The directories a status record may name: ordinary ones, the current directory, and one
// longer than a path setting holds (the data path) or as long as its room (the other one).
std::string DataPathChoice(int choice) {
  switch (choice & 3) {
    case 0:
      return "C:\\BBS\\DATA\\";
    case 1:
      return "D:\\HOST\\FILES\\";
    case 2:
      return "";
    default:
      return "C:\\" + std::string(80, 'L') + "\\";
  }
}
std::string AltPathChoice(int choice) {
  switch (choice & 3) {
    case 0:
      return "C:\\BBS\\ALT\\";
    case 1:
      return "C:\\BBS\\DATA\\";
    case 2:
      return "";
    default:
      return "E:\\" + std::string(47, 'A') + "\\";
  }
}

std::string Cut(std::string text, std::size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

std::string OutputPathChoice(int choice) {
  switch (choice & 3) {
    case 0:
      return "LIST.TXT";
    case 1:
      return "C:\\OUT\\MAIL.CSV";
    case 2:
      return "";  // standard output
    default:
      return "OUT/REPORTFILE.TEXT";
  }
}

// A SORT_BY line from a control byte: bit 7 DESCENDING, bits 0-6 the keyword (0: no line), the
// output keywords in slot order and then NEXT_BIRTHDAY.
std::string SortLine(uint8_t choice) {
  const int value = choice & 127;
  if (value == 0) return "";
  const int key = (value - 1) % (selvan::fuzz::kModelSlots + 1);
  std::string line = "SORT_BY " + std::string(key == selvan::fuzz::kModelSlots
                                                  ? std::string_view("NEXT_BIRTHDAY")
                                                  : selvan::fuzz::kOutputKeywords[key]);
  if (choice & 128) line += " DESCENDING";
  return line + "\r\n";
}

// A SEARCH_BIRTHDAY_DAYS line from two control bytes: bits 0-2 of the first the operator (0 and
// 7: no line), bit 7 adds 256 to the days of the second.
std::string BirthdayLine(uint8_t choice, uint8_t days) {
  static constexpr std::string_view kOperators[] = {"", "<", "<=", "=", "<>", ">=", ">", ""};
  const std::string_view op = kOperators[choice & 7];
  if (op.empty()) return "";
  const int value = days + ((choice & 128) ? 256 : 0);
  return "SEARCH_BIRTHDAY_DAYS " + std::string(op) + " " + std::to_string(value) + "\r\n";
}

// The opening lines of every configuration: the status directory the harness fills, a list
// path, the choices of the control bytes, and USER_NUMBER, which names every listed user.
std::string OpeningLines(uint8_t layout, uint8_t paths, uint8_t gap,
                         const std::array<uint8_t, 4>& later) {
  std::string lines = "STATUS_PATH C:\\BBS\r\n";
  lines += "OUTPUT_PATH " + OutputPathChoice(paths) + "\r\n";
  if (paths & 4) lines += "OUTPUT_HEADER_PATH HEADER.TXT\r\n";
  if (paths & 8) lines += "OUTPUT_FOOTER_PATH FOOTER.TXT\r\n";
  if (layout & 1) lines += "OUTPUT_FORMAT CSV\r\n";
  if (layout & 2) lines += "OUTPUT_ENCODING UTF8\r\n";
  if (layout & 4) lines += "SINGLE_LINE " + std::to_string(gap) + "\r\n";
  if (layout & 8) lines += "SHOW_PASSWORDS\r\n";
  if (layout & 16) lines += "SEARCH_LOCAL_PHONE\r\n";
  if (layout & 32) lines += "SEARCH_REMOTE_PHONE PHONE2\r\n";
  if (layout & 64) lines += "OUTPUT_FORMAT JSON\r\n";
  lines += SortLine(later[0]) + SortLine(later[1]) + BirthdayLine(later[2], later[3]);
  lines += "USER_NUMBER\r\n";
  return lines;
}

// The exchange entries that SELVAN.FON gives: line 1, "-", each line from the third on.
std::vector<std::string> ExchangeEntries(const Setup& setup) {
  std::vector<std::string> entries;
  if (!setup.has_exchanges) return entries;
  const std::vector<std::string> lines =
      selvan::fuzz::ModelLines(selvan::fuzz::WithoutByteOrderMark(setup.exchanges));
  const std::string area = lines.empty() ? std::string() : lines[0];
  for (std::size_t i = 2; i < lines.size(); ++i) entries.push_back(Cut(area + "-" + lines[i], 255));
  return entries;
}

// A text of `length` arbitrary bytes; without CR and LF when the list is plain text, so that
// its lines and columns can be told apart.
std::string NoiseText(Noise& noise, std::size_t length, bool plain_text) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    char c = static_cast<char>(noise.Byte());
    if (plain_text && (c == '\r' || c == '\n')) c = static_cast<char>(c ^ 0x40);
    text += c;
  }
  return text;
}

// The text of a stored string: its length byte, trusted up to the field's room.
std::string StoredText(const hb::UserRecordBytes& record, hb::TextAt field) {
  const auto& bytes = record.array();
  const std::size_t length = std::min<std::size_t>(bytes[field.offset], field.room);
  return std::string(reinterpret_cast<const char*>(bytes.data()) + field.offset + 1, length);
}

// A phone number: an exchange entry with a line number behind it, an entry alone, arbitrary
// bytes, or nothing; cut to the field's room.
std::string PhoneText(uint8_t choice, const std::vector<std::string>& entries, Noise& noise,
                      bool plain_text) {
  const int kind = choice >> 6;
  if (kind <= 1 && !entries.empty()) {
    std::string phone = entries[choice % entries.size()];
    if (kind == 0) {
      phone += "-";
      for (int i = 0; i < 4; ++i) phone += static_cast<char>('0' + noise.Next() % 10);
    }
    return phone;
  }
  if (kind == 3) return "";
  return NoiseText(noise, choice % 16, plain_text);
}

// The stored texts and characters of a user record.
constexpr std::array<hb::TextAt, 11> kTextFields = {
    hu::USER_NAME,       hu::USER_REAL_NAME, hu::USER_ADDRESS,  hu::USER_COMPUTER_TYPE,
    hu::USER_CITY_STATE, hu::SYSOP_NOTE,     hu::PASSWORD,      hu::USER_ZIP,
    hu::EXTRA_STRING_1,  hu::EXTRA_STRING_2, hu::EXTRA_STRING_3};
constexpr std::array<hb::CharAt, 5> kCharFields = {hu::EXTRA_CHARACTER_1, hu::EXTRA_CHARACTER_2,
                                                   hu::EXTRA_CHARACTER_3, hu::EXTRA_CHARACTER_4,
                                                   hu::GENDER};

// The texts and characters of an earlier user, so that texts agree on their first bytes (longer
// than a sort key keeps, too) and sort keys tie: as they are stored, with the case of their
// letters turned (bit 0 of `how`), with their last character changed (bit 1), or a character
// shorter (bit 2).
void CopyTexts(const UserFacts& other, uint8_t how, Noise& noise, bool plain_text,
               hb::UserRecordBytes& record) {
  const auto& from = other.record;
  auto turned = [&](char c) {
    if ((how & 1) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    return static_cast<uint8_t>(c);
  };
  for (hb::TextAt field : kTextFields) {
    for (std::size_t i = 1; i <= field.room; ++i)
      record.Put(field.offset + i, {turned(from[field.offset + i])});
    std::size_t length = static_cast<uint8_t>(from[field.offset]);
    const std::size_t shown = std::min(length, field.room);
    if ((how & 2) && shown > 0) {
      record.Put(field.offset + shown, {static_cast<uint8_t>(NoiseText(noise, 1, plain_text)[0])});
    }
    if ((how & 4) && length > 0) --length;
    record.SetLength(field, static_cast<uint8_t>(length));
  }
  for (hb::CharAt field : kCharFields) record.Put(field.offset, {turned(from[field.offset])});
}

// The day before or after `date` (`step` -1 or 1).
selvan::CalendarDate NextDay(selvan::CalendarDate date, int step) {
  date.day += step;
  if (date.day < 1) {
    if (--date.month < 1) {
      date.month = 12;
      --date.year;
    }
    date.day = ModelMonthLength(date.month, date.year);
  } else if (date.day > ModelMonthLength(date.month, date.year)) {
    date.day = 1;
    if (++date.month > 12) {
      date.month = 1;
      ++date.year;
    }
  }
  return date;
}

// A day near the turn of the year or around 29 February, where the days to a birthday are
// easy to get wrong; 29 February moves the year to a leap year.
selvan::CalendarDate NearTurn(int year, int choice) {
  static constexpr int kDays[8][2] = {{2, 28}, {2, 29}, {3, 1},   {12, 31},
                                      {1, 1},  {2, 27}, {12, 30}, {1, 2}};
  selvan::CalendarDate date{year, kDays[choice][0], kDays[choice][1]};
  if (date.month == 2 && date.day == 29) {
    while (!ModelLeapYear(date.year)) ++date.year;
    if (date.year > 2039) date.year -= 4;
  }
  return date;
}

// A birthday with the year of `word` on a day that matters for the birthday window: 28 or 29
// February, 1 March, the turn of the year, or the day before, of or after today (by the low
// bits of `word`). 29 February of a common year is no date.
uint16_t BirthdayNearToday(uint16_t word, const selvan::CalendarDate& today) {
  int month = 0;
  int day = 0;
  const int choice = word & 7;
  static constexpr int kDays[5][2] = {{2, 28}, {2, 29}, {3, 1}, {1, 1}, {12, 31}};
  if (choice < 5) {
    month = kDays[choice][0];
    day = kDays[choice][1];
  } else {
    const selvan::CalendarDate near = choice == 5 ? today : NextDay(today, choice == 6 ? -1 : 1);
    month = near.month;
    day = near.day;
  }
  return static_cast<uint16_t>((word & 0xFE00) | (month << 5) | day);
}

// One user record at `position` from its 24 bytes: the values the criteria read come from the
// input, every other byte is noise, now and then the texts of an earlier user.
hb::UserRecordBytes BuildUser(int position, InputBytes& in, const std::vector<std::string>& entries,
                              bool plain_text, const std::vector<UserFacts>& earlier,
                              const selvan::CalendarDate& today, UserFacts& facts) {
  const uint8_t number_mode = in.Byte();
  const uint8_t security_level = in.Byte();
  const uint8_t download_security_level = in.Byte();
  const uint32_t flags =
      in.Byte() | (in.Byte() << 8) | (in.Byte() << 16) | (static_cast<uint32_t>(in.Byte()) << 24);
  uint16_t birthday = in.Word();
  if (number_mode & 32) birthday = BirthdayNearToday(birthday, today);
  const uint16_t last_call = in.Word();
  const std::array<uint8_t, 3> phone_choice = {in.Byte(), in.Byte(), in.Byte()};
  uint64_t seed = 0;
  for (int i = 0; i < 8; ++i) seed = (seed << 8) | in.Byte();
  const uint8_t twin = in.Byte();  // 0, or which earlier user's texts to take
  const uint8_t twin_change = in.Byte();
  Noise noise(seed + 0x9E3779B1ull * static_cast<uint64_t>(position));

  hb::UserRecordBytes record;
  for (std::size_t i = 0; i < kRecordLength; ++i) record.Put(i, {noise.Byte()});
  // Strings of every length up to their room; now and then a length byte past it.
  const bool long_lengths = (number_mode & 16) != 0;
  for (hb::TextAt field : kTextFields) {
    const std::size_t length = noise.Next() % (field.room + (long_lengths ? 3 : 1));
    record.Set(field, NoiseText(noise, field.room, plain_text));
    record.SetLength(field, static_cast<uint8_t>(length));
  }
  for (hb::CharAt field : kCharFields) record.Set(field, NoiseText(noise, 1, plain_text)[0]);
  if (twin != 0 && !earlier.empty()) {
    CopyTexts(earlier[(twin - 1u) % earlier.size()], twin_change, noise, plain_text, record);
  }
  const std::array<hb::TextAt, 3> phone_fields = {hu::PHONE, hu::PHONE_2, hu::EXTRA_PHONE};
  for (std::size_t i = 0; i < 3; ++i) {
    record.Set(phone_fields[i],
               Cut(PhoneText(phone_choice[i], entries, noise, plain_text), phone_fields[i].room));
  }

  record.Set(hu::SECURITY_LEVEL, security_level);
  record.Set(hu::DOWNLOAD_SECURITY_LEVEL, download_security_level);
  record.SetFlags(hu::ACCESS_RESTRICTION_FLAGS, flags);
  record.SetWord(hu::BIRTHDAY, birthday);
  record.SetWord(hu::LAST_CALL_DATE, last_call);
  int stored = position;  // a valid user
  if ((number_mode & 3) == 3) {
    static constexpr int kInvalid[] = {0, -1, 1, -1};  // 0, -1, one past, one before
    const int kind = (number_mode >> 2) & 3;
    stored = kind < 2 ? kInvalid[kind] : position + kInvalid[kind];
  }
  record.Number(stored);

  facts.position = position;
  facts.stored_number = stored;
  facts.security_level = security_level;
  facts.download_security_level = download_security_level;
  facts.access_flags = flags;
  facts.birthday = birthday;
  facts.last_call = last_call;
  for (std::size_t i = 0; i < 3; ++i) facts.phones[i + 1] = StoredText(record, phone_fields[i]);
  facts.password_length = StoredText(record, hu::PASSWORD).size();
  facts.record = record.bytes();
  return record;
}

Setup BuildSetup(std::string_view data, ModelConfig& model) {
  Setup setup;
  InputBytes in(data);
  const uint8_t files = in.Byte();
  const uint8_t paths = in.Byte();
  const uint8_t layout = in.Byte();
  const uint8_t gap = in.Byte();
  const uint8_t year = in.Byte();
  const uint8_t month = in.Byte();
  const uint8_t day = in.Byte();
  const uint8_t host = in.Byte();
  const uint16_t status_cut = in.Word();
  const uint16_t trailing = in.Word();
  setup.limit_word = in.Word();
  const uint8_t noise_seed = in.Byte();
  setup.fault = in.Byte();
  const std::array<uint8_t, 4> later = {in.Byte(), in.Byte(), in.Byte(), in.Byte()};
  const int user_count = in.Byte() % (kMaxUsers + 1);

  setup.today.year = 1970 + year % 70;
  setup.today.month = 1 + month % 12;
  setup.today.day = 1 + day % ModelMonthLength(setup.today.month, setup.today.year);
  if (month >= 0xF0) setup.today = NearTurn(setup.today.year, month & 7);
  setup.limit_writes = (files & 128) != 0;
  constexpr std::size_t kChunkChoices[] = {selvan::kRenderChunkUsers, 1, 2, 5};
  constexpr int kThreadChoices[] = {1, 2, 3, 8};
  setup.plan.chunk_users = kChunkChoices[noise_seed >> 6];
  setup.plan.threads = kThreadChoices[(noise_seed >> 4) & 3];

  // The texts behind the user bytes; they are read first, since the users' phones come from the
  // exchanges and the list's format decides whether texts may hold line ends.
  const std::string_view texts =
      in.Rest().substr(std::min(in.Rest().size(), std::size_t{kUserBytes} * user_count));
  std::array<std::string_view, 4> parts;
  std::string_view rest = texts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t mark = i + 1 < parts.size() ? rest.find(kSeparator) : std::string_view::npos;
    parts[i] = rest.substr(0, mark);
    rest =
        mark == std::string_view::npos ? std::string_view() : rest.substr(mark + kSeparator.size());
  }
  setup.configuration = OpeningLines(layout, paths, gap, later) + std::string(parts[0]);
  // SHOW_PASSWORDS also behind the lines of the input, where it still lets PASSWORD sort.
  if (layout & 128) setup.configuration += "\r\nSHOW_PASSWORDS\r\n";
  model = selvan::fuzz::ModelConfiguration(setup.configuration);
  setup.has_exchanges = (files & 1) != 0;
  setup.exchanges = std::string(parts[1]);
  setup.has_header = (files & 2) != 0;
  setup.header = std::string(parts[2]);
  setup.has_footer = (files & 4) != 0;
  setup.footer = std::string(parts[3]);

  // STATUS.DAT: the two paths and the check byte in a record of noise; now and then missing,
  // short or longer than a record.
  Noise noise(noise_seed);
  setup.data_path = DataPathChoice(host);
  setup.alt_path = AltPathChoice(host >> 2);
  setup.check = (host & 16) ? static_cast<uint8_t>(1 + noise.Byte() % 255) : 0;
  hb::StatusRecordBytes status;
  for (std::size_t i = 0; i < kStatusLength; ++i) status.Put(i, {noise.Byte()});
  status.Set(hb::status::AltDataPath, setup.alt_path);
  status.Set(hb::status::DataPath, setup.data_path);
  status.Set(hb::status::DataPathCheck, setup.check);
  setup.status = status.bytes();
  setup.has_status = (files & 8) == 0;
  if (files & 16) setup.status.resize(status_cut % kStatusLength);
  if (files & 32) setup.status += NoiseText(noise, status_cut % 64, false);
  setup.users_at_data = (host & 32) == 0;
  setup.users_at_alt = (host & 64) != 0;

  // USER.LST: record 0 (never read, though it holds the number 0), the users, and now and then
  // a piece of a record behind the last.
  const bool plain_text = model.format == ModelFormat::kText;
  const std::vector<std::string> entries = ExchangeEntries(setup);
  hb::UserRecordBytes first;
  for (std::size_t i = 0; i < kRecordLength; ++i) first.Put(i, {noise.Byte()});
  first.Number(0);
  setup.user_file = first.bytes();
  for (int position = 1; position <= user_count; ++position) {
    UserFacts facts;
    setup.user_file +=
        BuildUser(position, in, entries, plain_text, setup.users, setup.today, facts).bytes();
    setup.users.push_back(std::move(facts));
  }
  if (files & 64) setup.user_file += NoiseText(noise, 1 + trailing % (kRecordLength - 1), false);
  return setup;
}

// The files of the run, by name.
std::vector<std::pair<std::string, std::string>> SetupFiles(const Setup& setup) {
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("SELVAN.CFG", setup.configuration);
  if (setup.has_exchanges) files.emplace_back("SELVAN.FON", setup.exchanges);
  if (setup.has_header) files.emplace_back(kHeaderFile, setup.header);
  if (setup.has_footer) files.emplace_back(kFooterFile, setup.footer);
  if (setup.has_status) files.emplace_back(kStatusFile, setup.status);
  const std::string at_data = Cut(setup.data_path, 79) + "USER.LST";
  const std::string at_alt = setup.alt_path + "USER.LST";
  if (setup.users_at_data) files.emplace_back(at_data, setup.user_file);
  if (setup.users_at_alt && (!setup.users_at_data || at_alt != at_data)) {
    files.emplace_back(at_alt, setup.user_file);
  }
  return files;
}

std::string Normal(std::string_view path) {
  return selvan::MemoryFileSystem::Normalise(path);
}

// ---------------------------------------------------------------------------------------------
// What the run must do with these files.

// The last component of a path, as every message names a file; the list on standard output
// is "standard output".
std::string ModelFileName(std::string_view path) {
  if (path.empty()) return "standard output";
  const std::size_t directory = path.find_last_of("\\/:");
  if (directory != std::string_view::npos) path.remove_prefix(directory + 1);
  return std::string(path);
}

// The last line of a transcript, without its line end.
std::string LastLine(std::string_view transcript) {
  if (transcript.ends_with('\n')) transcript.remove_suffix(1);
  const std::size_t end = transcript.rfind('\n');
  return std::string(end == std::string_view::npos ? transcript : transcript.substr(end + 1));
}

// The two lines of a stop: the message behind three bells, and under it the path tried (as the
// in-memory file system names it, in code page 437 as the console shows it) and the reason.
std::string StopLine(std::string_view what, std::string_view name, std::string_view path,
                     std::string_view reason) {
  return "\a\a\a" + std::string(what) + std::string(name) + "!\n  " +
         selvan::SystemTextAsCp437(Normal(path)) + ": " + std::string(reason) + "\n";
}

constexpr std::string_view kMissing = "No such file or directory";
constexpr std::string_view kDenied = "Permission denied";   // a file that cannot be opened
constexpr std::string_view kFaulty = "Input/output error";  // any other operation that fails
constexpr std::string_view kFull = "No space left on device";

// A number as a sentence writes it: 6,253.
std::string Grouped(std::size_t number) {
  std::string digits = std::to_string(number);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

struct Expected {
  int status = 1;
  std::string transcript;
  std::vector<uint32_t> spinner;
  std::string header;  // the header lines as copied, CR LF after each
  std::string footer;
  std::vector<int> listed;  // positions of the users on the list, in order
};

class Prediction {
 public:
  // `denied`: a file that is there but cannot be opened (by its normal path), which the run sees
  // as a file that is not there, and names for its reason.
  Prediction(const Setup& setup, const ModelConfig& model, std::string denied = {})
      : setup_(setup), model_(model), denied_(std::move(denied)) {
    for (const auto& [path, contents] : SetupFiles(setup)) {
      files_.emplace_back(Normal(path), contents);
    }
    for (std::string& entry : ExchangeEntries(setup)) entries_.insert(std::move(entry));
  }

  Expected Run() {
    Expected e;
    e.transcript = "Reading SELVAN.CFG ... Done!\n";
    Count(e, model_.lines);
    const bool phone = model_.local_phone > 0 || model_.remote_phone > 0;
    // SELVAN.FON is the program's own input even in a run that does not read it, there or not.
    std::set<std::string> inputs = {Normal("SELVAN.CFG"), Normal("SELVAN.FON")};
    if (phone) {
      if (!setup_.has_exchanges) return Stop(e, "Unable to access ", "SELVAN.FON", "SELVAN.FON");
      e.transcript += "Reading SELVAN.FON ... Done!\n";
      Count(e, ExchangeEntries(setup_).size());
    }
    const std::string status_path = Normal(model_.status_path + "\\STATUS.DAT");
    const std::string* status = Find(status_path);
    if (!status) return Stop(e, "Unable to access ", "STATUS.DAT", status_path);
    inputs.insert(status_path);
    if (status->size() < kStatusLength) {
      return Stop(e, "Unable to read ", "STATUS.DAT", status_path,
                  "is " + Grouped(status->size()) + " bytes, not 6,253");
    }
    // Only the harness's STATUS.DAT exists, so the paths are the ones it stored.
    const std::string probe = setup_.data_path + "USER.LST";
    std::string chosen = setup_.alt_path;
    if (setup_.check == 0 || Find(Normal(probe))) chosen = setup_.data_path;
    if (setup_.check != 0 && Find(Normal(probe))) inputs.insert(Normal(probe));
    const std::string user_path = Normal(Cut(chosen, 79) + "USER.LST");
    const std::string* user_file = Find(user_path);
    if (!user_file) return Stop(e, "Unable to access ", "USER.LST", user_path);
    inputs.insert(user_path);
    records_ = static_cast<int>(user_file->size() / kRecordLength);

    // A sorted list reads the file once: a single-line one on its measuring line, which it
    // then writes from.
    const bool measured = model_.single_line != 0 && model_.format == ModelFormat::kText;
    const bool sorted = !selvan::fuzz::ModelSortKeys(model_).empty();
    if (measured) {
      e.transcript += "Reading USER.LST ... Done!\n";
      Scan(e);
    }
    const std::string& output = model_.output_path;
    const std::string output_name = ModelFileName(output);
    for (const std::string* path : {&model_.header_path, &model_.footer_path}) {
      if (!path->empty()) inputs.insert(Normal(*path));
    }
    if (!output.empty() && inputs.count(Normal(output)) != 0) {
      // An input there is replaced by nothing; a header or footer still to come is not made.
      // The list is named as written, the input as the run named it: every input's name is
      // upper-cased, as the configuration's values are, or stored so.
      return Stop(e, "Unable to create ", output_name, output,
                  std::string(Find(Normal(output)) ? "is " : "would become ") +
                      ModelFileName(Normal(output)) + ", an input");
    }
    // A JSON Lines list holds nothing but its objects, and a PDF of labels has no room for text
    // files: the header and footer are not even opened.
    const bool framed =
        model_.format != ModelFormat::kJson && model_.format != ModelFormat::kLabels;
    if (framed) e.header = Copy(e, model_.header_path, output_name);
    e.transcript += "Reading USER.LST and Writing " + output_name + " ... Done!\n";
    if (!(measured && sorted)) Scan(e);
    e.listed = listed_;
    SortListed(e.listed);
    if (framed) e.footer = Copy(e, model_.footer_path, output_name);
    e.status = 0;
    return e;
  }

  // Whether the user meets every criterion, by its stored values.
  bool Selected(const UserFacts& user) const {
    if (!NumericHolds(model_.sl, user.security_level)) return false;
    if (!NumericHolds(model_.dsl, user.download_security_level)) return false;
    if (!FlagsHold(model_.ar, user.access_flags)) return false;
    const StoredDate birth = Unpack(user.birthday);
    const selvan::CalendarDate& today = setup_.today;
    int age = today.year - birth.year;
    if (birth.month > today.month || (birth.month == today.month && birth.day > today.day)) --age;
    if (!NumericHolds(model_.age, age)) return false;
    const StoredDate call = Unpack(user.last_call);
    const int32_t days = ModelDayNumber(today.year, today.month, today.day) -
                         ModelDayNumber(call.year, call.month, call.day);
    if (!NumericHolds(model_.last_call_days, days)) return false;
    auto local = [&](int selector) {
      return entries_.count(Cut(user.phones[static_cast<std::size_t>(selector)], 7)) != 0;
    };
    if (model_.local_phone > 0 && !local(model_.local_phone)) return false;
    if (model_.remote_phone > 0 && local(model_.remote_phone)) return false;
    return BirthdayWithin(user.birthday);
  }

 private:
  // SEARCH_BIRTHDAY_DAYS: the days from today to the next birthday, 0 to 365, against the
  // criterion; a birthday that is no date in its own year never matches.
  bool BirthdayWithin(uint16_t word) const {
    if (model_.birthday_days.value == -1) return true;
    const std::optional<int> days = DaysToBirthday(word);
    return days && NumericHolds(model_.birthday_days, *days);
  }

  // The days from today to the next birthday, 0 to 365; none for a birthday that is no date.
  std::optional<int> DaysToBirthday(uint16_t word) const {
    const StoredDate birth = Unpack(word);
    if (birth.month < 1 || birth.month > 12) return std::nullopt;
    if (birth.day < 1 || birth.day > ModelMonthLength(birth.month, birth.year)) return std::nullopt;
    const selvan::CalendarDate& today = setup_.today;
    // The birthday in a year: 29 February is 28 February where that year has no such day.
    auto day_in = [&](int year) {
      return std::min(birth.day, ModelMonthLength(birth.month, year));
    };
    auto day_of_year = [](int year, int month, int day) {
      int total = day;
      for (int m = 1; m < month; ++m) total += ModelMonthLength(m, year);
      return total;
    };
    const int now = day_of_year(today.year, today.month, today.day);
    const int this_year = day_of_year(today.year, birth.month, day_in(today.year));
    int days = this_year - now;
    if (days < 0) {
      const int year_length = day_of_year(today.year, 12, 31);
      days = year_length - now + day_of_year(today.year + 1, birth.month, day_in(today.year + 1));
    }
    FUZZ_CHECK(days >= 0 && days <= 365);
    return days;
  }

  // SORT_BY: a stable sort by the keys in effect, each key's values in their own order.
  void SortListed(std::vector<int>& listed) const {
    const std::vector<selvan::fuzz::ModelSortKey> keys = selvan::fuzz::ModelSortKeys(model_);
    if (keys.empty()) return;
    std::stable_sort(listed.begin(), listed.end(), [&](int a, int b) {
      for (const selvan::fuzz::ModelSortKey& key : keys) {
        if (key.next_birthday) {
          // The users without a birthday that is a date come last in either direction.
          const std::optional<int> x = DaysToBirthday(UserAt(a).birthday);
          const std::optional<int> y = DaysToBirthday(UserAt(b).birthday);
          if (x == y) continue;
          if (x.has_value() != y.has_value()) return x.has_value();
          return key.descending ? *y < *x : *x < *y;
        }
        const SortValue x = ValueOf(key.slot, a);
        const SortValue y = ValueOf(key.slot, b);
        if (x == y) continue;
        return key.descending ? y < x : x < y;
      }
      return false;
    });
  }

  const UserFacts& UserAt(int position) const {
    return setup_.users[static_cast<std::size_t>(position - 1)];
  }

  // The value a field orders by: a number for numbers, reals, dates, the time and the age; the
  // listed text with a to z folded to A to Z for every other field (compared as unsigned bytes).
  struct SortValue {
    int64_t number = 0;
    std::vector<uint8_t> text;
    bool operator==(const SortValue&) const = default;
    bool operator<(const SortValue& other) const {
      return number != other.number ? number < other.number : text < other.text;
    }
  };

  SortValue ValueOf(int slot, int position) const {
    namespace u = hb::user;
    const UserFacts& user = setup_.users[static_cast<std::size_t>(position - 1)];
    const auto* bytes = reinterpret_cast<const uint8_t*>(user.record.data());
    const selvan::fuzz::ModelToday today{setup_.today.year, setup_.today.month, setup_.today.day};
    auto word = [&](std::size_t offset) {
      return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    };
    SortValue value;
    // Dates by full year, month and day as stored.
    auto date = [&](hb::DateAt field) {
      const StoredDate stored = Unpack(word(field.offset));
      value.number = (int64_t{stored.year} * 16 + stored.month) * 32 + stored.day;
      return value;
    };
    switch (slot) {
      case 7:
        return date(u::LAST_CALL_DATE);
      case 15:
        return date(u::EXTRA_DATE_1);
      case 16:
        return date(u::EXTRA_DATE_2);
      case 45:
        return date(u::BIRTHDAY);
      case 57:
        return date(u::DATE_FIRST_ON);
      case 58:
        return date(u::EXPIRATION_DATE);
      case 8:
        value.number = word(u::LAST_CALL_TIME.offset);
        return value;
      case 28:
      case 29:
      case 30: {
        const std::size_t offset = slot == 28   ? u::TOTAL_TIME_ON.offset
                                   : slot == 29 ? u::UPLOAD_KBYTES.offset
                                                : u::DOWNLOAD_KBYTES.offset;
        value.number = RealOrder(bytes + offset);
        return value;
      }
      default:
        break;
    }
    const std::string text =
        selvan::fuzz::ModelFieldText(slot, bytes, today, model_.show_passwords);
    if (IsNumberSlot(slot)) {
      // The listed number itself (USER_NUMBER behind its "#"), signed where the field is.
      const std::string digits = slot == kUserNumberSlot ? text.substr(1) : text;
      value.number = std::stoll(digits);
      return value;
    }
    for (char c : text) {
      value.text.push_back(static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    return value;
  }

  // The fields that order by their number, the age included.
  static bool IsNumberSlot(int slot) {
    return (slot >= 17 && slot <= 20) || (slot >= 31 && slot <= 44) || (slot >= 46 && slot <= 52) ||
           (slot >= 60 && slot <= 62) || slot == 64 || slot == 65 || slot == kAgeSlot;
  }

  // A number that orders as the exact value of a 48-bit real: zero for an exponent byte of 0,
  // otherwise the magnitude as exponent and fraction, negated for a negative sign.
  static int64_t RealOrder(const uint8_t* real) {
    if (real[0] == 0) return 0;
    int64_t fraction = real[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | real[i];
    const int64_t magnitude = (int64_t{real[0]} << 39) | fraction;
    return (real[5] & 0x80) ? -magnitude : magnitude;
  }

  const std::string* Find(const std::string& normal) const {
    for (const auto& [path, contents] : files_) {
      if (path == normal) return &contents;
    }
    return nullptr;
  }

  static void Count(Expected& e, std::size_t steps) {
    for (std::size_t i = 1; i <= steps; ++i) e.spinner.push_back(static_cast<uint32_t>(i));
  }

  // A stop at the file `path`; a file that cannot be opened is not there, or, when it is the
  // one the run cannot open, denied.
  Expected& Stop(Expected& e, std::string_view what, std::string_view name, std::string_view path,
                 std::string_view reason = {}) {
    if (reason.empty()) reason = Normal(path) == denied_ ? kDenied : kMissing;
    e.transcript += StopLine(what, name, path, reason);
    return e;
  }

  // One pass: the records examined turn the spinner; the valid, selected users are listed.
  void Scan(Expected& e) {
    listed_.clear();
    int first = 1;
    int last = records_ - 1;
    if (model_.user_number > 0) {
      if (model_.user_number > records_ - 1) return;  // names no record: nothing is examined
      first = last = model_.user_number;
    }
    for (int position = first; position <= last; ++position) {
      e.spinner.push_back(static_cast<uint32_t>(position));
      const UserFacts* user = position <= static_cast<int>(setup_.users.size())
                                  ? &setup_.users[static_cast<std::size_t>(position - 1)]
                                  : nullptr;
      if (user && user->stored_number == position && Selected(*user)) listed_.push_back(position);
    }
  }

  // A header or footer that exists is copied line by line, each line ended by CR LF.
  std::string Copy(Expected& e, const std::string& path, const std::string& output_name) {
    if (path.empty()) return "";
    const std::string* source = Find(Normal(path));
    if (!source) return "";
    std::string copied;
    const std::vector<std::string> lines = selvan::fuzz::ModelLines(*source);
    for (const std::string& line : lines) copied += line + "\r\n";
    e.transcript += "Adding " + ModelFileName(path) + " to " + output_name + " ... ";
    Count(e, lines.size());
    e.transcript += "Done!\n";
    return copied;
  }

  const Setup& setup_;
  const ModelConfig& model_;
  std::vector<std::pair<std::string, std::string>> files_;
  std::set<std::string> entries_;
  int records_ = 0;
  std::string denied_;
  std::vector<int> listed_;
};

// ---------------------------------------------------------------------------------------------
// Reading the list back.

std::vector<std::string> SplitLines(std::string_view body) {
  std::vector<std::string> lines;
  FUZZ_CHECK(body.empty() || body.ends_with("\r\n"));
  while (!body.empty()) {
    const std::size_t end = body.find("\r\n");
    lines.emplace_back(body.substr(0, end));
    body.remove_prefix(end + 2);
  }
  return lines;
}

// RFC 4180 rows; a field is quoted exactly when it holds a comma, a quote, CR or LF.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t i = 0;
  while (i < text.size()) {
    std::vector<std::string> row;
    for (;;) {
      std::string field;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          FUZZ_CHECK(i < text.size());  // a quoted field ends with a quote
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
        // Quoted because RFC 4180 asks for it, or as a formula made text: an apostrophe and a
        // character that starts a formula.
        FUZZ_CHECK(field.find_first_of(",\"\r\n") != std::string::npos ||
                   (field.size() >= 2 && field[0] == '\'' &&
                    std::string_view("=+-@\t\r").find(field[1]) != std::string_view::npos));
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\r') {
          FUZZ_CHECK(text[i] != '"' && text[i] != '\n');
          field += text[i++];
        }
      }
      row.push_back(std::move(field));
      FUZZ_CHECK(i < text.size());  // every row ends with CR LF
      if (text[i] == ',') {
        ++i;
        continue;
      }
      FUZZ_CHECK(text.substr(i, 2) == "\r\n");
      i += 2;
      break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// A JSON string at the start of `text` (RFC 8259), taken off it; its contents as UTF-8.
std::string ParseJsonString(std::string_view& text) {
  FUZZ_CHECK(text.starts_with('"'));
  text.remove_prefix(1);
  std::string value;
  for (;;) {
    FUZZ_CHECK(!text.empty());
    const char c = text.front();
    text.remove_prefix(1);
    if (c == '"') return value;
    FUZZ_CHECK(static_cast<uint8_t>(c) >= 32);  // control characters only escaped
    if (c != '\\') {
      value += c;
      continue;
    }
    FUZZ_CHECK(!text.empty());
    const char e = text.front();
    text.remove_prefix(1);
    static constexpr std::string_view kShort = "\"\\/bfnrt";
    static constexpr std::string_view kMeaning = "\"\\/\b\f\n\r\t";
    if (const std::size_t k = kShort.find(e); k != std::string_view::npos) {
      value += kMeaning[k];
      continue;
    }
    FUZZ_CHECK(e == 'u' && text.size() >= 4);
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = selvan::fuzz::ModelHexDigit(text[static_cast<std::size_t>(i)]);
      FUZZ_CHECK(digit >= 0);
      code = code * 16 + static_cast<unsigned>(digit);
    }
    text.remove_prefix(4);
    FUZZ_CHECK(code < 128);  // the program escapes only control characters
    value += static_cast<char>(code);
  }
}

// One JSON object of string members, `{"key":"value",...}` with no blank anywhere: the members
// in their order.
std::vector<std::pair<std::string, std::string>> ParseJsonObject(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> members;
  FUZZ_CHECK(text.starts_with('{'));
  text.remove_prefix(1);
  if (text == "}") return members;
  for (;;) {
    std::string key = ParseJsonString(text);
    FUZZ_CHECK(text.starts_with(':'));
    text.remove_prefix(1);
    std::string value = ParseJsonString(text);
    members.emplace_back(std::move(key), std::move(value));
    FUZZ_CHECK(!text.empty());
    if (text == "}") return members;
    FUZZ_CHECK(text.front() == ',');
    text.remove_prefix(1);
  }
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    if (byte >= 0x80 && byte < 0xC2) return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// Characters of a list line: bytes, or in UTF-8 the bytes that begin a character.
std::size_t CharacterCount(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

std::string NumberText(int value) {
  return std::to_string(value);
}

// The listed fields in position order, as slots.
std::vector<int> ListedSlots(const ModelConfig& model) {
  std::vector<std::pair<int32_t, int>> held;
  for (int slot = 1; slot <= selvan::fuzz::kModelSlots; ++slot) {
    if (model.order[slot] != 0) held.emplace_back(model.order[slot], slot);
  }
  std::sort(held.begin(), held.end());
  std::vector<int> slots;
  for (const auto& [position, slot] : held) slots.push_back(slot);
  return slots;
}

class ListCheck {
 public:
  ListCheck(const Setup& setup, const ModelConfig& model, const Expected& expected)
      : setup_(setup), model_(model), expected_(expected), slots_(ListedSlots(model)) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i] == kUserNumberSlot) number_column_ = i;
    }
  }

  void Check(const std::string& list) const {
    if (model_.format == ModelFormat::kLabels) {
      FUZZ_CHECK(list.starts_with("%PDF-") && list.ends_with("%%EOF\n"));
      return;
    }
    FUZZ_CHECK(list.size() >= expected_.header.size() + expected_.footer.size());
    FUZZ_CHECK(list.starts_with(expected_.header));
    FUZZ_CHECK(list.ends_with(expected_.footer));
    const std::string_view body = std::string_view(list).substr(
        expected_.header.size(), list.size() - expected_.header.size() - expected_.footer.size());
    if (selvan::fuzz::ModelEncodingOf(model_) == selvan::fuzz::ModelEncoding::kUtf8 ||
        model_.format == ModelFormat::kJson)
      FUZZ_CHECK(ValidUtf8(body));
    if (model_.format == ModelFormat::kCsv) {
      CheckCsv(body);
    } else if (model_.format == ModelFormat::kJson) {
      CheckJson(body);
    } else if (expected_.listed.empty()) {
      FUZZ_CHECK(body == std::string(kNoMatchLine) + "\r\n");
    } else if (model_.single_line == 0) {
      CheckBlocks(body);
    } else {
      CheckLines(body);
    }
    // And byte for byte the list that the models of the field texts give.
    const std::string expected = ExpectedBody();
    if (body != expected) {
      const auto differ = std::mismatch(body.begin(), body.end(), expected.begin(), expected.end());
      std::fprintf(stderr, "the list differs from the model's at byte %zu of %zu (model: %zu)\n",
                   static_cast<std::size_t>(differ.first - body.begin()), body.size(),
                   expected.size());
    }
    FUZZ_CHECK(body == expected);
  }

 private:
  // A text as the list holds it: in code page 437, or translated byte by byte to UTF-8 (the
  // translation of each byte is held against an independent table by tests/csv).
  std::string Encoded(std::string_view text) const {
    if (selvan::fuzz::ModelEncodingOf(model_) != selvan::fuzz::ModelEncoding::kUtf8) {
      return std::string(text);
    }
    return selvan::Cp437ToUtf8(text);
  }

  // A field's text as the list shows it: a CSV or JSON Lines list writes its dates YYYY-MM-DD
  // unless OUTPUT_DATES DOS asks for MM/DD/YY.
  std::string Text(int position, int slot) const {
    return selvan::fuzz::ModelFieldText(
        slot, Bytes(position), Today(), model_.show_passwords,
        model_.format != ModelFormat::kText && model_.dates == selvan::fuzz::ModelDates::kIso);
  }
  const uint8_t* Bytes(int position) const {
    return reinterpret_cast<const uint8_t*>(User(position).record.data());
  }
  selvan::fuzz::ModelToday Today() const {
    return {setup_.today.year, setup_.today.month, setup_.today.day};
  }

  // A cell of a CSV row: quoted where RFC 4180 asks; a text that a spreadsheet would run as a
  // formula (its first character = + - @ TAB or CR, and no number such as -12 or -1.5) quoted
  // too, behind an apostrophe, unless CSV_FORMULAS ALLOW.
  std::string CsvField(const std::string& text) const {
    const bool guarded =
        model_.formulas == selvan::fuzz::ModelFormulas::kGuard && StartsFormula(text);
    if (!guarded && text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = guarded ? "\"'" : "\"";
    for (char c : text) {
      quoted += c;
      if (c == '"') quoted += '"';
    }
    return quoted + "\"";
  }

  static bool StartsFormula(const std::string& text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text[0]) == std::string_view::npos) {
      return false;
    }
    std::size_t digits = 0;
    std::size_t points = 0;
    for (std::size_t i = text[0] == '-' ? 1 : 0; i < text.size(); ++i) {
      if (text[i] >= '0' && text[i] <= '9') {
        ++digits;
      } else if (text[i] == '.') {
        ++points;
      } else {
        return true;
      }
    }
    return digits == 0 || points > 1;
  }

  // A text as a JSON string's contents: code page 437 as UTF-8, the quote, the backslash and
  // every byte below 32 escaped (the short forms where JSON has them, else \u00xx in lower-case
  // hex), nothing else.
  static std::string JsonText(std::string_view text) {
    std::string out;
    for (char c : text) {
      const auto byte = static_cast<uint8_t>(c);
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case 8:
          out += "\\b";
          break;
        case 9:
          out += "\\t";
          break;
        case 10:
          out += "\\n";
          break;
        case 12:
          out += "\\f";
          break;
        case 13:
          out += "\\r";
          break;
        default:
          if (byte < 32) {
            out += "\\u00";
            out += "0123456789abcdef"[byte >> 4];
            out += "0123456789abcdef"[byte & 15];
          } else if (byte >= 128) {
            out += selvan::Cp437ToUtf8(std::string_view(&c, 1));
          } else {
            out += c;
          }
      }
    }
    return out;
  }

  // The body of the list from the model texts of the users listed.
  std::string ExpectedBody() const {
    std::string body;
    const std::vector<int>& listed = expected_.listed;
    if (model_.format == ModelFormat::kJson) {
      for (int position : listed) {
        body += '{';
        for (std::size_t i = 0; i < slots_.size(); ++i) {
          if (i) body += ',';
          body += '"' + std::string(selvan::fuzz::kOutputKeywords[slots_[i] - 1]) + "\":\"" +
                  JsonText(Text(position, slots_[i])) + '"';
        }
        body += "}\n";
      }
      return body;
    }
    if (model_.format == ModelFormat::kCsv) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (i) body += ',';
        body += selvan::fuzz::kOutputKeywords[slots_[i] - 1];
      }
      body += "\r\n";
      for (int position : listed) {
        for (std::size_t i = 0; i < slots_.size(); ++i) {
          if (i) body += ',';
          body += Encoded(CsvField(Text(position, slots_[i])));
        }
        body += "\r\n";
      }
      return body;
    }
    if (listed.empty()) return std::string(kNoMatchLine) + "\r\n";
    const std::size_t gap = static_cast<std::size_t>(model_.single_line);
    // Single lines: each column as wide as its fixed width, or as the longest text measured
    // among the users listed, then the gap.
    std::vector<std::size_t> columns;
    for (int slot : slots_) {
      std::size_t width = 0;
      if (selvan::fuzz::ModelFixedWidth(slot) >= 0) {
        width = static_cast<std::size_t>(selvan::fuzz::ModelFixedWidth(slot));
      } else {
        for (int position : listed) {
          width = std::max(width, selvan::fuzz::ModelMeasuredLength(slot, Bytes(position), Today(),
                                                                    model_.show_passwords));
        }
      }
      columns.push_back(width + gap);
    }
    for (int position : listed) {
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        const std::string text = Text(position, slots_[i]);
        body += Encoded(text);
        if (gap == 0) {
          body += "\r\n";
        } else if (text.size() < columns[i]) {
          body.append(columns[i] - text.size(), ' ');
        }
      }
      body += "\r\n";
    }
    return body;
  }

  const UserFacts& User(int position) const {
    return setup_.users[static_cast<std::size_t>(position - 1)];
  }
  std::string NumberOf(int position) const { return "#" + NumberText(position); }

  // A password is shown only when asked for; masked, it is eight stars, or empty when none is
  // stored.
  void CheckPassword(const std::string& text, int position) const {
    if (model_.show_passwords) return;
    FUZZ_CHECK(text == (User(position).password_length == 0 ? "" : "********"));
  }

  void CheckFields(const std::vector<std::string>& fields, int position) const {
    FUZZ_CHECK(fields.size() == slots_.size());
    FUZZ_CHECK(fields[number_column_] == NumberOf(position));
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i] == kPasswordSlot) CheckPassword(fields[i], position);
    }
  }

  void CheckCsv(std::string_view body) const {
    const std::vector<std::vector<std::string>> rows = ParseCsv(body);
    FUZZ_CHECK(rows.size() == 1 + expected_.listed.size());
    FUZZ_CHECK(rows[0].size() == slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      FUZZ_CHECK(rows[0][i] == selvan::fuzz::kOutputKeywords[slots_[i] - 1]);
    }
    for (std::size_t u = 0; u < expected_.listed.size(); ++u) {
      CheckFields(rows[u + 1], expected_.listed[u]);
    }
  }

  // JSON Lines: every line one object, ended by LF, whose members are the fields listed, named
  // by their keywords in position order, each value a string.
  void CheckJson(std::string_view body) const {
    std::vector<std::vector<std::pair<std::string, std::string>>> objects;
    while (!body.empty()) {
      const std::size_t end = body.find('\n');
      FUZZ_CHECK(end != std::string_view::npos);
      objects.push_back(ParseJsonObject(body.substr(0, end)));
      body.remove_prefix(end + 1);
    }
    FUZZ_CHECK(objects.size() == expected_.listed.size());
    for (std::size_t u = 0; u < objects.size(); ++u) {
      FUZZ_CHECK(objects[u].size() == slots_.size());
      std::vector<std::string> fields;
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        FUZZ_CHECK(objects[u][i].first == selvan::fuzz::kOutputKeywords[slots_[i] - 1]);
        fields.push_back(objects[u][i].second);
      }
      CheckFields(fields, expected_.listed[u]);
    }
  }

  // One line per field listed, then an empty line, for every user.
  void CheckBlocks(std::string_view body) const {
    const std::vector<std::string> lines = SplitLines(body);
    const std::size_t block = slots_.size() + 1;
    FUZZ_CHECK(lines.size() == expected_.listed.size() * block);
    for (std::size_t u = 0; u < expected_.listed.size(); ++u) {
      const auto first = lines.begin() + static_cast<std::ptrdiff_t>(u * block);
      CheckFields(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(block - 1)),
                  expected_.listed[u]);
      FUZZ_CHECK(lines[u * block + block - 1].empty());
    }
  }

  // Single lines: every column as wide as its widest text plus the gap, so that all lines are
  // as long as each other and every column starts at the same place, except where a text is
  // longer than its column (an EXTRA_PHONE of more than 12 characters, an age with more
  // characters than the year difference its column was measured on); such a text shifts what
  // follows on its own line only.
  void CheckLines(std::string_view body) const {
    const std::vector<std::string> lines = SplitLines(body);
    FUZZ_CHECK(lines.size() == expected_.listed.size());
    const bool utf8 = selvan::fuzz::ModelEncodingOf(model_) == selvan::fuzz::ModelEncoding::kUtf8;
    const std::size_t gap = static_cast<std::size_t>(model_.single_line);
    std::size_t age_width = 0;
    for (int position : expected_.listed) {
      age_width = std::max(age_width, NumberText(YearDifference(User(position))).size());
    }
    std::size_t common_length = 0;
    std::set<std::size_t> number_offsets;
    for (std::size_t u = 0; u < lines.size(); ++u) {
      const UserFacts& user = User(expected_.listed[u]);
      std::size_t overflow = 0;         // beyond the columns, all fields
      std::size_t overflow_before = 0;  // beyond the columns, fields before USER_NUMBER
      for (std::size_t i = 0; i < slots_.size(); ++i) {
        std::size_t length = 0;
        std::size_t column = gap;
        if (slots_[i] == kExtraPhoneSlot) {
          length = user.phones[3].size();
          column += 12;
        } else if (slots_[i] == kAgeSlot) {
          length = NumberText(Age(user)).size();
          column += age_width;
        }
        const std::size_t beyond = length > column ? length - column : 0;
        overflow += beyond;
        if (i < number_column_) overflow_before += beyond;
      }
      const std::string& line = lines[u];
      const std::size_t length = CharacterCount(line, utf8) - overflow;
      if (u == 0) common_length = length;
      FUZZ_CHECK(length == common_length);
      // Where this user's "#n", followed by at least one blank, could start.
      const std::string number = NumberOf(expected_.listed[u]) + " ";
      std::set<std::size_t> offsets;
      std::size_t character = 0;
      for (std::size_t b = 0; b < line.size(); ++b) {
        if (utf8 && (static_cast<uint8_t>(line[b]) & 0xC0) == 0x80) continue;
        if (std::string_view(line).substr(b).starts_with(number) && character >= overflow_before) {
          offsets.insert(character - overflow_before);
        }
        ++character;
      }
      if (u == 0) {
        number_offsets = offsets;
      } else {
        std::set<std::size_t> both;
        std::set_intersection(number_offsets.begin(), number_offsets.end(), offsets.begin(),
                              offsets.end(), std::inserter(both, both.begin()));
        number_offsets = both;
      }
      FUZZ_CHECK(!number_offsets.empty());
      if (number_column_ == 0) FUZZ_CHECK(number_offsets.count(0) != 0);
    }
  }

  int YearDifference(const UserFacts& user) const {
    return setup_.today.year - Unpack(user.birthday).year;
  }
  int Age(const UserFacts& user) const {
    const StoredDate birth = Unpack(user.birthday);
    const selvan::CalendarDate& today = setup_.today;
    int age = today.year - birth.year;
    if (birth.month > today.month || (birth.month == today.month && birth.day > today.day)) --age;
    return age;
  }

  const Setup& setup_;
  const ModelConfig& model_;
  const Expected& expected_;
  std::vector<int> slots_;
  std::size_t number_column_ = 0;
};

// ---------------------------------------------------------------------------------------------

struct Outcome {
  int status = 0;
  std::string transcript;
  std::vector<uint32_t> spinner;
  std::string list;
};

// A file error in a rerun: one operation of one input file fails every time.
struct FileFault {
  int file = 0;      // 1 SELVAN.CFG, 2 SELVAN.FON, 3 STATUS.DAT, 4 and 5 USER.LST, 6 and 7 texts
  std::string path;  // empty: none
  int kind = 0;      // 0 open, 1 read, 2 end-of-file test, 3 close, 4 record count, 5 seek
  std::vector<std::string> names;  // the names its messages may give it
};

FileFault ChosenFault(const Setup& setup, const ModelConfig& model) {
  FileFault fault;
  const int file = setup.fault & 7;
  fault.kind = (setup.fault >> 3) & 7;
  if (file == 0 || fault.kind > 5) return fault;
  const std::string paths[] = {"SELVAN.CFG",
                               "SELVAN.FON",
                               std::string(kStatusFile),
                               Cut(setup.data_path, 79) + "USER.LST",
                               setup.alt_path + "USER.LST",
                               std::string(kHeaderFile),
                               std::string(kFooterFile)};
  const std::string& path = paths[file - 1];
  // Only a file that is there; the list itself fills up instead (limit_writes).
  bool present = false;
  for (const auto& [name, contents] : SetupFiles(setup))
    present = present || Normal(name) == Normal(path);
  if (!present || Normal(path) == Normal(model.output_path)) return fault;
  fault.file = file;
  fault.path = path;
  fault.names = {ModelFileName(path)};
  if (file == 3) fault.names.push_back("STATUS.DAT");
  if (file == 4 || file == 5) fault.names.push_back("USER.LST");
  // A header or footer is named by its own path.
  for (const std::string* copied : {&model.header_path, &model.footer_path}) {
    if (!copied->empty() && Normal(*copied) == Normal(path))
      fault.names.push_back(ModelFileName(*copied));
  }
  return fault;
}

// The list's file before any run: its bytes, empty when there is none.
std::string ListBefore(const Setup& setup, const ModelConfig& model) {
  for (const auto& [path, contents] : SetupFiles(setup)) {
    if (!model.output_path.empty() && Normal(path) == Normal(model.output_path)) return contents;
  }
  return "";
}

// One run on a file system of the setup's files (the list's new file filling the disk after
// `write_limit` bytes, unless it is -1).
Outcome RunOnce(const Setup& setup, const ModelConfig& model, int64_t write_limit,
                const FileFault& fault = {}) {
  selvan::MemoryFileSystem files;
  const auto inputs = SetupFiles(setup);
  for (const auto& [path, contents] : inputs) files.AddFile(path, contents);
  const std::string output = Normal(model.output_path);
  const bool list_named = !model.output_path.empty();
  // The faults of a list that is not there yet stand for an old list of no bytes.
  const bool had_list = list_named && (files.HasFile(output) || write_limit >= 0);
  if (write_limit >= 0) files.FaultsFor(model.output_path).write_limit = write_limit;
  if (!fault.path.empty()) {
    selvan::MemoryFileSystem::Faults& faults = files.FaultsFor(fault.path);
    bool* kinds[] = {&faults.open,  &faults.read,  &faults.at_end,
                     &faults.close, &faults.count, &faults.seek};
    *kinds[fault.kind] = true;
  }
  selvan::RecordingConsole console;
  Outcome outcome;
  selvan::RunOptions options;
  options.plan = setup.plan;
  outcome.status = selvan::RunProgram({}, setup.today, files, console, options);
  outcome.transcript = console.transcript;
  outcome.spinner = console.spinner;
  outcome.list = list_named ? files.Contents(model.output_path) : files.standard_output;
  // The run always ends with the cursor back, once, whatever happened.
  FUZZ_CHECK(console.titles == 1 && console.restores == 1 && !console.cursor_hidden);
  // No file but the list is changed, and the list only by a run that succeeded: it is whole, or
  // it is the one that was there. No other file is left behind.
  const bool list_replaced = list_named && outcome.status == 0;
  std::set<std::string> names;
  for (const auto& [path, contents] : inputs) {
    names.insert(Normal(path));
    if (list_replaced && Normal(path) == output) continue;
    FUZZ_CHECK(files.Contents(path) == contents);
  }
  if (list_replaced || had_list) names.insert(output);
  if (list_named && !list_replaced && !had_list) FUZZ_CHECK(!files.HasFile(output));
  for (const std::string& name : files.FileNames()) FUZZ_CHECK(names.count(name) != 0);
  return outcome;
}

// The rerun with a file error: it goes as the run without it did, or it stops where the error
// strikes, with the messages that name the file, after what the run without it said up to
// there; a list under a file name is then the one that was there, and standard output holds at
// most what that run wrote.
void CheckFaultedRun(const Setup& setup, const ModelConfig& model, const Outcome& reference) {
  const FileFault fault = ChosenFault(setup, model);
  if (fault.path.empty()) return;
  const Outcome faulted = RunOnce(setup, model, -1, fault);
  if (std::getenv("SELVAN_FUZZ_SHOW")) {
    const std::string shown = "--- with file error " + std::to_string(fault.kind) + " on " +
                              fault.path + " (status " + std::to_string(faulted.status) + ")\n" +
                              faulted.transcript;
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
  // A header or footer that is there but cannot be opened stops the run where it is opened,
  // as one that cannot be read; any other input that cannot be opened is one that is not
  // there (the other USER.LST taken when the check finds none at the data path).
  const bool copied_file = fault.file == 6 || fault.file == 7;
  if (fault.kind == 0 && !copied_file) {
    Setup without = setup;
    const bool same_user_files = Cut(setup.data_path, 79) == setup.alt_path;
    switch (fault.file) {
      case 2:
        without.has_exchanges = false;
        break;
      case 3:
        without.has_status = false;
        break;
      case 4:
        without.users_at_data = false;
        if (same_user_files) without.users_at_alt = false;
        break;
      case 5:
        without.users_at_alt = false;
        if (same_user_files) without.users_at_data = false;
        break;
    }
    Expected e;
    if (fault.file == 1) {
      e.transcript = StopLine("Unable to access ", "SELVAN.CFG", "SELVAN.CFG", kDenied);
    } else {
      e = Prediction(without, model, Normal(fault.path)).Run();
    }
    FUZZ_CHECK(faulted.transcript == e.transcript);
    FUZZ_CHECK(faulted.status == e.status && faulted.spinner == e.spinner);
    if (e.status == 0) ListCheck(without, model, e).Check(faulted.list);
    return;
  }
  if (faulted.status == reference.status && faulted.transcript == reference.transcript) {
    FUZZ_CHECK(faulted.list == reference.list && faulted.spinner == reference.spinner);
    return;
  }
  FUZZ_CHECK(faulted.status == 1);
  // Take the stop lines that name the file off the end.
  std::string before = faulted.transcript;
  bool stopped = false;
  for (bool taken = true; taken;) {
    taken = false;
    for (std::string_view what : {"Unable to access ", "Unable to read ", "Unable to close "}) {
      for (const std::string& name : fault.names) {
        const std::string line =
            StopLine(what, name, fault.path, fault.kind == 0 ? kDenied : kFaulty);
        if (before.ends_with(line)) {
          before.resize(before.size() - line.size());
          taken = stopped = true;
        }
      }
    }
  }
  if (!stopped) {
    std::fprintf(stderr, "file error %d on %s, transcript:\n%s\n", fault.kind, fault.path.c_str(),
                 faulted.transcript.c_str());
  }
  FUZZ_CHECK(stopped);
  FUZZ_CHECK(reference.transcript.starts_with(before));
  FUZZ_CHECK(before.empty() || before.ends_with("\n") || before.ends_with(" ... "));
  FUZZ_CHECK(faulted.spinner.size() <= reference.spinner.size());
  FUZZ_CHECK(std::equal(faulted.spinner.begin(), faulted.spinner.end(), reference.spinner.begin()));
  if (model.output_path.empty()) {
    FUZZ_CHECK(reference.list.starts_with(faulted.list));
  } else {
    FUZZ_CHECK(faulted.list == ListBefore(setup, model));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ModelConfig model;
  const Setup setup = BuildSetup(input, model);
  Prediction prediction(setup, model);
  const Expected expected = prediction.Run();

  const Outcome outcome = RunOnce(setup, model, -1);
  // SELVAN_FUZZ_SHOW=1 shows what a replayed input did, to read a finding by.
  if (std::getenv("SELVAN_FUZZ_SHOW")) {
    const std::string shown = "--- SELVAN.CFG\n" + setup.configuration +
                              "\n--- transcript (status " + std::to_string(outcome.status) + ")\n" +
                              outcome.transcript + "--- list\n" + outcome.list + "---\n";
    std::fwrite(shown.data(), 1, shown.size(), stderr);
  }
  if (outcome.transcript != expected.transcript) {
    std::fprintf(stderr, "transcript:\n%s\nexpected:\n%s\n", outcome.transcript.c_str(),
                 expected.transcript.c_str());
  }
  FUZZ_CHECK(outcome.transcript == expected.transcript);
  FUZZ_CHECK(outcome.status == expected.status);
  FUZZ_CHECK(outcome.spinner == expected.spinner);
  // The exit status and the transcript tell the same: a run that succeeds ends with a progress
  // line's "Done!", one that fails with a stop message behind three BEL characters.
  FUZZ_CHECK((outcome.status == 0) == outcome.transcript.ends_with(" ... Done!\n"));
  if (outcome.status != 0) {
    FUZZ_CHECK(LastLine(outcome.transcript).starts_with("  "));
    const std::string before_reason = outcome.transcript.substr(
        0, outcome.transcript.size() - LastLine(outcome.transcript).size() - 1);
    FUZZ_CHECK(LastLine(before_reason).find("\a\a\a") != std::string::npos);
  }
  CheckFaultedRun(setup, model, outcome);
  if (expected.status != 0) return 0;
  ListCheck(setup, model, expected).Check(outcome.list);

  // The same run on a disk that fills up after `limit` bytes of the list's new file: the run
  // stops at the write that did not fit, and the list is the one that was there (none: no
  // bytes); with room enough, the whole list.
  const std::string& output = model.output_path;
  const bool probe_named = Normal(output) == Normal(setup.data_path + "USER.LST");
  if (!setup.limit_writes || output.empty() || probe_named) return 0;
  const std::size_t full = outcome.list.size();
  const std::size_t limit = setup.limit_word % (full + 2);
  const Outcome limited = RunOnce(setup, model, static_cast<int64_t>(limit));
  if (limit >= full) {
    FUZZ_CHECK(limited.status == 0 && limited.transcript == outcome.transcript);
    FUZZ_CHECK(limited.list == outcome.list);
    return 0;
  }
  FUZZ_CHECK(limited.status == 1);
  FUZZ_CHECK(limited.list == ListBefore(setup, model));
  const std::string name = ModelFileName(output);
  const std::string& transcript = limited.transcript;
  const std::string write_stop = StopLine("Unable to write ", name, output, kFull);
  const std::string close_stop = StopLine("Unable to close ", name, output, kFull);
  FUZZ_CHECK(transcript.ends_with(write_stop) || transcript.ends_with(close_stop));
  const std::string before = transcript.substr(
      0, transcript.size() -
             (transcript.ends_with(write_stop) ? write_stop.size() : close_stop.size()));
  // Up to the stop, the run said what the run on the roomy disk said; the stop stands behind a
  // progress head or on a line of its own.
  FUZZ_CHECK(outcome.transcript.starts_with(before));
  FUZZ_CHECK(before.empty() || before.ends_with("\n") || before.ends_with(" ... "));
  FUZZ_CHECK(limited.spinner.size() <= outcome.spinner.size());
  FUZZ_CHECK(std::equal(
      limited.spinner.begin(), limited.spinner.end(), outcome.spinner.begin(),
      outcome.spinner.begin() +
          static_cast<std::ptrdiff_t>(std::min(limited.spinner.size(), outcome.spinner.size()))));
  return 0;
}
