// Builders of the host's files, byte by byte: user records and user files (USER.LST) and the
// status record (STATUS.DAT), for the tests, the fuzz targets, the benchmark and the sample
// generator.
//
// The offsets below are written out from the record layouts on their own, not taken from the
// program's reader: a reader that looks at a wrong offset then reads bytes that a builder put
// somewhere else, and its tests fail. Nothing here depends on the program's libraries.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace selvan::host_bytes {

// The configuration's output keywords in the order of the fields they list (slot 1 first),
// spelled as the sysop writes them, written out on their own like the offsets below.
inline constexpr std::array<std::string_view, 68> kOutputKeywords = {
    "USER_NAME",
    "USER_REAL_NAME",
    "USER_ADDRESS",
    "USER_COMPUTER_TYPE",
    "USER_CITY_STATE_ZIP",
    "SYSOP_NOTE",
    "LAST_CALL_DATE",
    "LAST_CALL_TIME",
    "PASSWORD",
    "PHONE",
    "PHONE_2",
    "EXTRA_STRING_1",
    "EXTRA_STRING_2",
    "EXTRA_STRING_3",
    "EXTRA_DATE_1",
    "EXTRA_DATE_2",
    "EXTRA_NUMBER_1",
    "EXTRA_NUMBER_2",
    "EXTRA_NUMBER_3",
    "EXTRA_NUMBER_4",
    "EXTRA_CHARACTER_1",
    "EXTRA_CHARACTER_2",
    "EXTRA_CHARACTER_3",
    "EXTRA_CHARACTER_4",
    "EXTRA_PHONE",
    "VOTES",
    "CALL_SPREAD",
    "TOTAL_TIME_ON",
    "UPLOAD_KBYTES",
    "DOWNLOAD_KBYTES",
    "USER_NUMBER",
    "PRIVATE_POST",
    "PUBLIC_POST",
    "FEEDBACK",
    "TOTAL_NUMBER_OF_CALLS",
    "NUMBER_OF_UPLOADS",
    "NUMBER_OF_DOWNLOADS",
    "FOWARDED_MAIL",
    "HIGHEST_BAUD",
    "MINUTES_ON_SYSTEM_LAST_CALL",
    "MAIL_CREDIT",
    "MAIL_DEBIT",
    "FILE_POINTS",
    "MINUTES_IN_TIME_BANK",
    "BIRTHDAY",
    "SECURITY_LEVEL",
    "DOWNLOAD_SECURITY_LEVEL",
    "HELP_LEVEL",
    "NUMBER_OS_SCREEN_COLUMNS",
    "NUMBER_OF_SCREEN_LINES",
    "NUMBER_OF_CALLS_TO_SYSTEM_TODAY",
    "ILLEGAL_LOGON_ATTEMPTS",
    "GENDER",
    "DEFAULT_YES_NO",
    "ACCESS_RESTRICTION_FLAGS",
    "SPECIAL_FLAGS",
    "DATE_FIRST_ON",
    "EXPIRATION_DATE",
    "COLORS",
    "TIME_DEPOSITED_IN_BANK_LAST_CALL",
    "TIME_WITHDRAW_FROM_BANK_LAST_CALL",
    "ADJUSTED_TIME_DATE_OF_LAST_CALL",
    "CONFIGURATION_FLAGS",
    "LAST_MESSAGE_SECTION",
    "LAST_FILE_SECTION",
    "USER_AGE",
    "USER_CITY_STATE",
    "USER_ZIP",
};

inline constexpr std::size_t kUserRecordLength = 585;
inline constexpr std::size_t kStatusRecordLength = 6253;

// Where a stored field lies, by the way it is stored.
struct TextAt {  // a length byte, then room for `room` characters
  std::size_t offset;
  std::size_t room;
};
struct CharAt {  // one byte shown as a character
  std::size_t offset;
};
struct ByteAt {  // an 8-bit number, unsigned or signed
  std::size_t offset;
};
struct WordAt {  // a 16-bit little-endian number, unsigned or signed
  std::size_t offset;
};
struct DateAt {  // a packed date word: day in bits 0-4, month 5-8, year from 1900 9-15
  std::size_t offset;
};
struct TimeAt {  // a packed time word: seconds / 2 in bits 0-4, minutes 5-10, hours 11-15
  std::size_t offset;
};
struct RealAt {  // a 48-bit real, six bytes, the exponent first
  std::size_t offset;
};
struct BytesAt {  // consecutive unsigned bytes: a byte array or the bytes of a flag set
  std::size_t offset;
  std::size_t count;
};

// The fields of a user record, named by the output keywords that show them.
namespace user {
inline constexpr TextAt USER_NAME{0, 36};
inline constexpr TextAt USER_REAL_NAME{37, 36};
inline constexpr TextAt USER_ADDRESS{74, 30};
inline constexpr TextAt USER_COMPUTER_TYPE{105, 30};
inline constexpr TextAt USER_CITY_STATE{136, 30};
inline constexpr TextAt SYSOP_NOTE{167, 30};
inline constexpr DateAt LAST_CALL_DATE{198};
inline constexpr TimeAt LAST_CALL_TIME{200};
inline constexpr TextAt PASSWORD{202, 16};
inline constexpr TextAt PHONE{219, 12};
inline constexpr TextAt USER_ZIP{232, 10};
inline constexpr TextAt PHONE_2{243, 12};
inline constexpr TextAt EXTRA_STRING_1{256, 40};
inline constexpr TextAt EXTRA_STRING_2{297, 40};
inline constexpr TextAt EXTRA_STRING_3{338, 40};
inline constexpr DateAt EXTRA_DATE_1{379};
inline constexpr DateAt EXTRA_DATE_2{381};
inline constexpr WordAt EXTRA_NUMBER_1{383};
inline constexpr WordAt EXTRA_NUMBER_2{385};
inline constexpr WordAt EXTRA_NUMBER_3{387};
inline constexpr WordAt EXTRA_NUMBER_4{389};
inline constexpr CharAt EXTRA_CHARACTER_1{391};
inline constexpr CharAt EXTRA_CHARACTER_2{392};
inline constexpr CharAt EXTRA_CHARACTER_3{393};
inline constexpr CharAt EXTRA_CHARACTER_4{394};
inline constexpr TextAt EXTRA_PHONE{395, 15};
inline constexpr BytesAt VOTES{411, 20};
inline constexpr BytesAt CALL_SPREAD{431, 15};
inline constexpr RealAt TOTAL_TIME_ON{446};
inline constexpr RealAt UPLOAD_KBYTES{452};
inline constexpr RealAt DOWNLOAD_KBYTES{458};
inline constexpr WordAt USER_NUMBER{464};  // signed
inline constexpr WordAt PRIVATE_POST{466};
inline constexpr WordAt PUBLIC_POST{468};
inline constexpr WordAt FEEDBACK{470};
inline constexpr WordAt TOTAL_NUMBER_OF_CALLS{472};
inline constexpr WordAt NUMBER_OF_UPLOADS{474};
inline constexpr WordAt NUMBER_OF_DOWNLOADS{476};
inline constexpr WordAt FOWARDED_MAIL{478};  // signed
inline constexpr WordAt HIGHEST_BAUD{480};
inline constexpr WordAt MINUTES_ON_SYSTEM_LAST_CALL{482};
inline constexpr WordAt MAIL_CREDIT{484};
inline constexpr WordAt MAIL_DEBIT{486};
inline constexpr WordAt FILE_POINTS{488};
inline constexpr WordAt MINUTES_IN_TIME_BANK{490};
inline constexpr DateAt BIRTHDAY{492};
inline constexpr ByteAt SECURITY_LEVEL{497};
inline constexpr ByteAt DOWNLOAD_SECURITY_LEVEL{498};
inline constexpr ByteAt HELP_LEVEL{499};
inline constexpr ByteAt NUMBER_OS_SCREEN_COLUMNS{500};
inline constexpr ByteAt NUMBER_OF_SCREEN_LINES{501};
inline constexpr ByteAt NUMBER_OF_CALLS_TO_SYSTEM_TODAY{502};
inline constexpr ByteAt ILLEGAL_LOGON_ATTEMPTS{503};
inline constexpr CharAt GENDER{504};
inline constexpr ByteAt DEFAULT_YES_NO{508};                // signed: 0, 1 or 2
inline constexpr BytesAt ACCESS_RESTRICTION_FLAGS{509, 4};  // set elements 64..95
inline constexpr BytesAt SPECIAL_FLAGS{513, 3};             // set elements 0..23
inline constexpr DateAt DATE_FIRST_ON{516};
inline constexpr DateAt EXPIRATION_DATE{518};
inline constexpr BytesAt COLORS{549, 20};  // ten for false, then ten for true
inline constexpr ByteAt TIME_DEPOSITED_IN_BANK_LAST_CALL{569};
inline constexpr ByteAt TIME_WITHDRAW_FROM_BANK_LAST_CALL{570};
inline constexpr WordAt ADJUSTED_TIME_DATE_OF_LAST_CALL{571};  // signed
inline constexpr BytesAt CONFIGURATION_FLAGS{573, 3};          // set elements 0..23, 3 used
inline constexpr WordAt LAST_MESSAGE_SECTION{576};
inline constexpr WordAt LAST_FILE_SECTION{578};

// The ranges that nothing reads.
inline constexpr BytesAt kReserved[] = {{494, 3}, {505, 3}, {520, 29}, {580, 5}};
}  // namespace user

// The fields of the status record that the program reads.
namespace status {
inline constexpr TextAt AltDataPath{762, 51};  // the 52 bytes up to DataPath
// The room of DataPath is not part of the layout; 255 is what its length byte can count.
inline constexpr TextAt DataPath{814, 255};
inline constexpr ByteAt DataPathCheck{3636};
}  // namespace status

// The packed date and time words (years 1900 to 2027).
uint16_t PackDate(int year, int month, int day);
uint16_t PackTime(int hours, int minutes, int seconds);

// The six bytes of a 48-bit real, exponent byte first: value = (1 + F / 2^39) * 2^(E - 129),
// sign in bit 7 of byte 5. Rounds to the nearest fraction; 0, values too small for the format
// and non-finite values give six zero bytes; values too large saturate at the largest one.
std::array<uint8_t, 6> EncodeReal48(double value);

// A record of N bytes, all zero until set. Every setter writes only inside the record: what
// would lie behind its end is left out.
template <std::size_t N>
class RecordBytes {
 public:
  // A text: the length byte (the text's length, at most 255), then the characters. The text
  // is not cut to the field's room, so that a test can store one that runs past it.
  RecordBytes& Set(TextAt f, std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    Byte(f.offset, static_cast<uint8_t>(length));
    for (std::size_t i = 0; i < length; ++i) Byte(f.offset + 1 + i, static_cast<uint8_t>(text[i]));
    return *this;
  }
  // The length byte alone, whatever the characters behind it.
  RecordBytes& SetLength(TextAt f, uint8_t length) { return Byte(f.offset, length); }
  RecordBytes& Set(CharAt f, char c) { return Byte(f.offset, static_cast<uint8_t>(c)); }
  // The low eight bits: -1 stores FF.
  RecordBytes& Set(ByteAt f, int value) { return Byte(f.offset, static_cast<uint8_t>(value)); }
  // The low sixteen bits, low byte first: -1 stores FF FF.
  RecordBytes& Set(WordAt f, int value) { return Word(f.offset, static_cast<uint16_t>(value)); }
  RecordBytes& Set(DateAt f, int year, int month, int day) {
    return Word(f.offset, PackDate(year, month, day));
  }
  // A date word as it is stored, including words that name no date.
  RecordBytes& SetWord(DateAt f, uint16_t word) { return Word(f.offset, word); }
  RecordBytes& Set(TimeAt f, int hours, int minutes, int seconds) {
    return Word(f.offset, PackTime(hours, minutes, seconds));
  }
  RecordBytes& SetWord(TimeAt f, uint16_t word) { return Word(f.offset, word); }
  RecordBytes& Set(RealAt f, const std::array<uint8_t, 6>& bytes) {
    return Put(f.offset, bytes.begin(), bytes.end());
  }
  RecordBytes& Set(RealAt f, double value) { return Set(f, EncodeReal48(value)); }
  // Elements from the first on; the array's other bytes stay as they are.
  RecordBytes& Set(BytesAt f, std::initializer_list<uint8_t> values) {
    return Put(f.offset, values.begin(), values.begin() + std::min(values.size(), f.count));
  }
  // The bytes of a flag set as one little-endian number: bit n is the slice's element n.
  RecordBytes& SetFlags(BytesAt f, uint32_t bits) {
    for (std::size_t i = 0; i < f.count && i < 4; ++i) Byte(f.offset + i, bits >> (8 * i));
    return *this;
  }
  // Raw bytes from `offset` on, for what the named fields do not say.
  RecordBytes& Put(std::size_t offset, std::initializer_list<uint8_t> values) {
    return Put(offset, values.begin(), values.end());
  }
  RecordBytes& Fill(std::size_t offset, std::size_t count, uint8_t value) {
    for (std::size_t i = 0; i < count; ++i) Byte(offset + i, value);
    return *this;
  }

  // User records only. Sets the access-restriction flags of the characters given: code c (64 to
  // 95; the letters A..Z are the flags) is bit (c - 64) mod 8 of byte (c - 64) div 8 of the
  // field. Other characters set nothing.
  RecordBytes& SetAccessFlags(std::string_view letters) requires(N == kUserRecordLength) {
    for (char letter : letters) {
      const std::size_t element = static_cast<uint8_t>(letter) - 64u;  // wraps below 64
      if (element >= 32) continue;
      const std::size_t at = user::ACCESS_RESTRICTION_FLAGS.offset + element / 8;
      bytes_[at] |= static_cast<uint8_t>(1u << (element % 8));
    }
    return *this;
  }
  // A valid user at position n stores n as its user number.
  RecordBytes& Number(int number) requires(N == kUserRecordLength) {
    return Set(user::USER_NUMBER, number);
  }
  RecordBytes& Name(std::string_view name) requires(N == kUserRecordLength) {
    return Set(user::USER_NAME, name);
  }

  const uint8_t* data() const { return bytes_.data(); }
  const std::array<uint8_t, N>& array() const { return bytes_; }
  std::string bytes() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  RecordBytes& Byte(std::size_t offset, uint32_t value) {
    if (offset < N) bytes_[offset] = static_cast<uint8_t>(value);
    return *this;
  }
  RecordBytes& Word(std::size_t offset, uint16_t value) {
    Byte(offset, value & 0xFF);
    return Byte(offset + 1, value >> 8);
  }
  template <typename It>
  RecordBytes& Put(std::size_t offset, It begin, It end) {
    for (It it = begin; it != end; ++it) Byte(offset++, *it);
    return *this;
  }

  std::array<uint8_t, N> bytes_{};
};

using UserRecordBytes = RecordBytes<kUserRecordLength>;
using StatusRecordBytes = RecordBytes<kStatusRecordLength>;

// A valid user: the number `number` (its position in the file) and a name.
UserRecordBytes User(int number, std::string_view name);

// A user file: an empty record 0 (never read), then the records given, in order.
std::string UserFile(const std::vector<UserRecordBytes>& records);
// A user file of record 0 and one valid user per name, numbered from 1.
std::string UserFileOfNames(const std::vector<std::string>& names);
// A user file of record 0 and `count` valid users, user n named `prefix` and n ("USER 1").
std::string NumberedUsers(int count, std::string_view prefix = "USER ");

// A status record naming `data_path` as the host's data directory and `alt_data_path` as the
// other one, with the check byte `check` (0: DataPath is taken unchecked).
StatusRecordBytes StatusRecord(std::string_view data_path, std::string_view alt_data_path = "",
                               uint8_t check = 0);

}  // namespace selvan::host_bytes
