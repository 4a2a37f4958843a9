/*
 * Turns lines of text into the bytes of user and status records. A text is cut into lines, the
 * name before the equals sign is looked up in a table, and the type of the place found there
 * selects the parser that checks the value and stores it. Errors travel back through one string:
 * the value's parser writes the reason, the lookup puts the field's name in front, and the line
 * loop adds the line number. The finished bytes go to the caller's string after the whole text has
 * been read, so a text that fails leaves that string as it was.
 */
#include "host_bytes/record_text.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace selvan::host_bytes {

namespace {

// A byte array whose elements are numbers, and the flag sets, named by letters.
struct NumbersAt {
  BytesAt at;
};
struct LettersAt {
  BytesAt at;
};
// Carries no place: SetField hands the letters to the record's own SetAccessFlags, so this type
// serves as a tag that selects that path.
struct AccessLettersAt {};

using Field = std::variant<TextAt, CharAt, ByteAt, WordAt, DateAt, TimeAt, RealAt, NumbersAt,
                           LettersAt, AccessLettersAt>;

struct NamedField {
  std::string_view name;
  Field field;
};

// The name is both turned into text and looked up in `user`, so the key in the table and the
// constant cannot drift apart. The constant's own type then picks the alternative of Field. Byte
// arrays and flag sets are written out by hand below, because a bare BytesAt would not tell the
// two apart.
#define SELVAN_FIELD(name) \
  { #name, user::name }
const NamedField kUserFields[] = {
    SELVAN_FIELD(USER_NAME),
    SELVAN_FIELD(USER_REAL_NAME),
    SELVAN_FIELD(USER_ADDRESS),
    SELVAN_FIELD(USER_COMPUTER_TYPE),
    SELVAN_FIELD(USER_CITY_STATE),
    SELVAN_FIELD(SYSOP_NOTE),
    SELVAN_FIELD(LAST_CALL_DATE),
    SELVAN_FIELD(LAST_CALL_TIME),
    SELVAN_FIELD(PASSWORD),
    SELVAN_FIELD(PHONE),
    SELVAN_FIELD(USER_ZIP),
    SELVAN_FIELD(PHONE_2),
    SELVAN_FIELD(EXTRA_STRING_1),
    SELVAN_FIELD(EXTRA_STRING_2),
    SELVAN_FIELD(EXTRA_STRING_3),
    SELVAN_FIELD(EXTRA_DATE_1),
    SELVAN_FIELD(EXTRA_DATE_2),
    SELVAN_FIELD(EXTRA_NUMBER_1),
    SELVAN_FIELD(EXTRA_NUMBER_2),
    SELVAN_FIELD(EXTRA_NUMBER_3),
    SELVAN_FIELD(EXTRA_NUMBER_4),
    SELVAN_FIELD(EXTRA_CHARACTER_1),
    SELVAN_FIELD(EXTRA_CHARACTER_2),
    SELVAN_FIELD(EXTRA_CHARACTER_3),
    SELVAN_FIELD(EXTRA_CHARACTER_4),
    SELVAN_FIELD(EXTRA_PHONE),
    {"VOTES", NumbersAt{user::VOTES}},
    {"CALL_SPREAD", NumbersAt{user::CALL_SPREAD}},
    SELVAN_FIELD(TOTAL_TIME_ON),
    SELVAN_FIELD(UPLOAD_KBYTES),
    SELVAN_FIELD(DOWNLOAD_KBYTES),
    SELVAN_FIELD(USER_NUMBER),
    SELVAN_FIELD(PRIVATE_POST),
    SELVAN_FIELD(PUBLIC_POST),
    SELVAN_FIELD(FEEDBACK),
    SELVAN_FIELD(TOTAL_NUMBER_OF_CALLS),
    SELVAN_FIELD(NUMBER_OF_UPLOADS),
    SELVAN_FIELD(NUMBER_OF_DOWNLOADS),
    SELVAN_FIELD(FOWARDED_MAIL),
    SELVAN_FIELD(HIGHEST_BAUD),
    SELVAN_FIELD(MINUTES_ON_SYSTEM_LAST_CALL),
    SELVAN_FIELD(MAIL_CREDIT),
    SELVAN_FIELD(MAIL_DEBIT),
    SELVAN_FIELD(FILE_POINTS),
    SELVAN_FIELD(MINUTES_IN_TIME_BANK),
    SELVAN_FIELD(BIRTHDAY),
    SELVAN_FIELD(SECURITY_LEVEL),
    SELVAN_FIELD(DOWNLOAD_SECURITY_LEVEL),
    SELVAN_FIELD(HELP_LEVEL),
    SELVAN_FIELD(NUMBER_OS_SCREEN_COLUMNS),
    SELVAN_FIELD(NUMBER_OF_SCREEN_LINES),
    SELVAN_FIELD(NUMBER_OF_CALLS_TO_SYSTEM_TODAY),
    SELVAN_FIELD(ILLEGAL_LOGON_ATTEMPTS),
    SELVAN_FIELD(GENDER),
    SELVAN_FIELD(DEFAULT_YES_NO),
    {"ACCESS_RESTRICTION_FLAGS", AccessLettersAt{}},
    {"SPECIAL_FLAGS", LettersAt{user::SPECIAL_FLAGS}},
    SELVAN_FIELD(DATE_FIRST_ON),
    SELVAN_FIELD(EXPIRATION_DATE),
    {"COLORS", NumbersAt{user::COLORS}},
    SELVAN_FIELD(TIME_DEPOSITED_IN_BANK_LAST_CALL),
    SELVAN_FIELD(TIME_WITHDRAW_FROM_BANK_LAST_CALL),
    SELVAN_FIELD(ADJUSTED_TIME_DATE_OF_LAST_CALL),
    {"CONFIGURATION_FLAGS", LettersAt{user::CONFIGURATION_FLAGS}},
    SELVAN_FIELD(LAST_MESSAGE_SECTION),
    SELVAN_FIELD(LAST_FILE_SECTION),
};

// Written out in full because SELVAN_FIELD looks its names up in `user`, not in `status`.
const NamedField kStatusFields[] = {
    {"AltDataPath", status::AltDataPath},
    {"DataPath", status::DataPath},
    {"DataPathCheck", status::DataPathCheck},
};
#undef SELVAN_FIELD

// The whole text must be one decimal number: from_chars takes a minus sign but no plus sign and no
// leading blank, and `stop == end` refuses leftovers as in "12x". An empty text and a number too
// large for a long fail as well. `value` can already be changed when a number outside [low, high]
// is refused.
bool ReadInteger(std::string_view text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  return failure == std::errc() && stop == end && value >= low && value <= high;
}

// Whole numbers joined by `separator`, each within [low, high].
bool ReadNumbers(std::string_view text, char separator, long low, long high,
                 std::vector<long>& numbers) {
  // "1977-03-05" split at '-' gives 1977, 3 and 5. An empty text, a doubled separator and a
  // separator at the end each leave an empty piece, which ReadInteger refuses, so success means at
  // least one number.
  numbers.clear();
  for (;;) {
    const std::size_t at = text.find(separator);
    long number = 0;
    if (!ReadInteger(text.substr(0, at), low, high, number)) return false;
    numbers.push_back(number);
    if (at == std::string_view::npos) return true;
    text.remove_prefix(at + 1);
  }
}

// Stores `value` in `field` of `record`; false with `error` when the value does not fit it.
template <std::size_t N>
bool SetField(RecordBytes<N>& record, const Field& field, std::string_view value,
              std::string& error) {
  std::string bytes;
  // Decoding comes before parsing, so an escape works in a value of any kind, and the messages
  // below quote the decoded bytes.
  if (!DecodeByteEscapes(value, bytes)) {
    error = "a \\x without two hex digits after it";
    return false;
  }
  std::vector<long> numbers;
  long number = 0;
  struct Visit {
    RecordBytes<N>& record;
    const std::string& bytes;
    std::vector<long>& numbers;
    long& number;
    std::string& error;

    bool Fail(const char* expected) {
      error = std::string("expected ") + expected + ", not \"" + bytes + "\"";
      return false;
    }
    bool operator()(const TextAt& at) {
      if (bytes.size() > 255) return Fail("a text of up to 255 characters");
      record.Set(at, bytes);
      return true;
    }
    bool operator()(const CharAt& at) {
      if (bytes.size() != 1) return Fail("one character");
      record.Set(at, bytes[0]);
      return true;
    }
    bool operator()(const ByteAt& at) {
      // The range joins the signed and the unsigned reading of one byte: -1 and 255 are the same
      // eight bits. The 16-bit case below does likewise.
      if (!ReadInteger(bytes, -128, 255, number)) return Fail("a number from -128 to 255");
      record.Set(at, static_cast<int>(number));
      return true;
    }
    bool operator()(const WordAt& at) {
      if (!ReadInteger(bytes, -32768, 65535, number)) return Fail("a number from -32768 to 65535");
      record.Set(at, static_cast<int>(number));
      return true;
    }
    bool operator()(const DateAt& at) {
      // The size is tested before the parts are indexed. ReadNumbers bounds the parts only by
      // 9999; the tighter limits follow here: 1900 + 127 = 2027 for seven bits of years, four bits
      // for the month, five for the day.
      if (!ReadNumbers(bytes, '-', 0, 9999, numbers) || numbers.size() != 3 || numbers[0] < 1900 ||
          numbers[0] > 2027 || numbers[1] > 15 || numbers[2] > 31) {
        return Fail("a date YYYY-MM-DD (1900 to 2027, month up to 15, day up to 31)");
      }
      record.Set(at, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                 static_cast<int>(numbers[2]));
      return true;
    }
    bool operator()(const TimeAt& at) {
      if (!ReadNumbers(bytes, ':', 0, 63, numbers) || numbers.size() != 3 || numbers[0] > 31) {
        return Fail("a time HH:MM:SS (hours up to 31, minutes and seconds up to 63)");
      }
      record.Set(at, static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                 static_cast<int>(numbers[2]));
      return true;
    }
    bool operator()(const RealAt& at) {
      char* end = nullptr;
      const double real = std::strtod(bytes.c_str(), &end);
      // For an empty text strtod stops at the end as well, so that case needs its own test. A zero
      // byte from an escape ends strtod early and is refused by the comparison.
      if (bytes.empty() || end != bytes.c_str() + bytes.size()) return Fail("a number");
      record.Set(at, real);
      return true;
    }
    bool operator()(const NumbersAt& at) {
      if (!ReadNumbers(bytes, ',', 0, 255, numbers) || numbers.size() > at.at.count) {
        return Fail("numbers from 0 to 255 joined by commas, no more than the array holds");
      }
      // Elements after the last number given keep what the record held.
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        record.Put(at.at.offset + i, {static_cast<uint8_t>(numbers[i])});
      }
      return true;
    }
    bool operator()(const LettersAt& at) {
      uint32_t bits = 0;
      for (const char letter : bytes) {
        // The array's length sets the last letter: two bytes hold 16 flags, A to P. A is bit 0, so
        // C sets bit 2, and a repeated letter changes nothing.
        if (letter < 'A' || letter >= static_cast<char>('A' + 8 * at.at.count)) {
          return Fail("the letters of the flags");
        }
        bits |= uint32_t{1} << (letter - 'A');
      }
      record.SetFlags(at.at, bits);
      return true;
    }
    bool operator()(const AccessLettersAt&) {
      // The tag has no place of its own, so the record's length decides at compile time whether
      // the access flags exist. Codes 64 to 95 run from @ to _, which makes 32 flags.
      if constexpr (N == kUserRecordLength) {
        for (const char letter : bytes) {
          if (letter < 64 || letter > 95) return Fail("the letters of the flags");
        }
        record.SetAccessFlags(bytes);
        return true;
      } else {
        return Fail("a field of a user record");
      }
    }
  };
  return std::visit(Visit{record, bytes, numbers, number, error}, field);
}

// Calls `line_of(number, line)` for every line of `text` that is neither blank nor a comment.
template <typename LineOf>
bool ForEachLine(std::string_view text, std::string& error, LineOf&& line_of) {
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Skipped lines are counted too, so the number in a message matches the one an editor shows.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An empty line ends the test before front() is called. The `#` must be the line's first
    // character; after a blank it no longer starts a comment.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    if (!line_of(line)) {
      error = "line " + std::to_string(number) + ": " + error;
      return false;
    }
  }
  return true;
}

// The first equals sign splits the line, so a value may hold more of them. Nothing is trimmed:
// "PHONE =1" looks for a name that ends in a blank and fails.
template <std::size_t N, std::size_t M>
bool SetNamedField(RecordBytes<N>& record, const NamedField (&fields)[M], std::string_view line,
                   std::string& error) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    error = "expected FIELD=value, not \"" + std::string(line) + "\"";
    return false;
  }
  const std::string_view name = line.substr(0, equals);
  for (const NamedField& named : fields) {
    if (named.name != name) continue;
    if (SetField(record, named.field, line.substr(equals + 1), error)) return true;
    error = std::string(name) + ": " + error;
    return false;
  }
  error = "no field is named \"" + std::string(name) + "\"";
  return false;
}

}  // namespace

// One pass from left to right: `\x41B` becomes "AB", and a backslash that is not followed by an x
// stays as it is. On failure `bytes` holds what was decoded up to the faulty escape.
bool DecodeByteEscapes(std::string_view value, std::string& bytes) {
  bytes.clear();
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 >= value.size() || value[i + 1] != 'x') {
      bytes.push_back(value[i]);
      continue;
    }
    if (i + 3 >= value.size() || hex(value[i + 2]) < 0 || hex(value[i + 3]) < 0) return false;
    bytes.push_back(static_cast<char>(hex(value[i + 2]) * 16 + hex(value[i + 3])));
    // Three are skipped here and the loop's own step takes the fourth character of the escape.
    i += 3;
  }
  return true;
}

bool UserFileFromText(std::string_view text, std::string& file, std::string& error) {
  std::vector<UserRecordBytes> records;
  const bool read = ForEachLine(text, error, [&](std::string_view line) {
    if (line == "user") {
      // The number is the count so far plus one, so the first "user" line makes user 1. The fields
      // that follow go to records.back(), and a USER_NUMBER line can still replace the number.
      records.push_back(User(static_cast<int>(records.size() + 1), ""));
      return true;
    }
    if (records.empty()) {
      error = "a field before the first \"user\" line";
      return false;
    }
    return SetNamedField(records.back(), kUserFields, line, error);
  });
  if (!read) return false;
  file = UserFile(records);
  return true;
}

bool StatusRecordFromText(std::string_view text, std::string& record, std::string& error) {
  StatusRecordBytes status;
  const bool read = ForEachLine(text, error, [&](std::string_view line) {
    return SetNamedField(status, kStatusFields, line, error);
  });
  if (!read) return false;
  record = status.bytes();
  return true;
}

}  // namespace selvan::host_bytes
