// One 585-byte record of the host's user file, read in place.
//
// Fields are described by their offset and kind and read only through the accessors below
// (explicit little-endian reads). A string's length byte is never trusted beyond the room of
// its field, so no text runs into the next field or past the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selvan {

inline constexpr std::size_t kUserRecordSize = 585;

// Kinds of stored field.
struct StringField {  // a length byte, then room for `room` characters
  std::size_t offset;
  std::size_t room;
};
struct CharField {
  std::size_t offset;
};
struct U8Field {
  std::size_t offset;
};
struct S8Field {
  std::size_t offset;
};
struct U16Field {
  std::size_t offset;
};
struct S16Field {
  std::size_t offset;
};
struct DateField {  // packed date word
  std::size_t offset;
};
struct TimeField {  // packed time word
  std::size_t offset;
};
struct RealField {  // 48-bit real, six bytes
  std::size_t offset;
};
struct BytesField {  // consecutive unsigned bytes
  std::size_t offset;
  std::size_t count;
};
struct FlagsField {  // a slice of a 256-bit set
  std::size_t offset;
  std::size_t bytes;
};

// The stored fields, named by the output keywords that show them.
namespace user_field {
inline constexpr StringField USER_NAME{0, 36};
inline constexpr StringField USER_REAL_NAME{37, 36};
inline constexpr StringField USER_ADDRESS{74, 30};
inline constexpr StringField USER_COMPUTER_TYPE{105, 30};
inline constexpr StringField USER_CITY_STATE{136, 30};
inline constexpr StringField SYSOP_NOTE{167, 30};
inline constexpr DateField LAST_CALL_DATE{198};
inline constexpr TimeField LAST_CALL_TIME{200};
inline constexpr StringField PASSWORD{202, 16};
inline constexpr StringField PHONE{219, 12};
inline constexpr StringField USER_ZIP{232, 10};
inline constexpr StringField PHONE_2{243, 12};
inline constexpr StringField EXTRA_STRING_1{256, 40};
inline constexpr StringField EXTRA_STRING_2{297, 40};
inline constexpr StringField EXTRA_STRING_3{338, 40};
inline constexpr DateField EXTRA_DATE_1{379};
inline constexpr DateField EXTRA_DATE_2{381};
inline constexpr U16Field EXTRA_NUMBER_1{383};
inline constexpr U16Field EXTRA_NUMBER_2{385};
inline constexpr U16Field EXTRA_NUMBER_3{387};
inline constexpr U16Field EXTRA_NUMBER_4{389};
inline constexpr CharField EXTRA_CHARACTER_1{391};
inline constexpr CharField EXTRA_CHARACTER_2{392};
inline constexpr CharField EXTRA_CHARACTER_3{393};
inline constexpr CharField EXTRA_CHARACTER_4{394};
inline constexpr StringField EXTRA_PHONE{395, 15};
inline constexpr BytesField VOTES{411, 20};
inline constexpr BytesField CALL_SPREAD{431, 15};
inline constexpr RealField TOTAL_TIME_ON{446};
inline constexpr RealField UPLOAD_KBYTES{452};
inline constexpr RealField DOWNLOAD_KBYTES{458};
inline constexpr S16Field USER_NUMBER{464};
inline constexpr U16Field PRIVATE_POST{466};
inline constexpr U16Field PUBLIC_POST{468};
inline constexpr U16Field FEEDBACK{470};
inline constexpr U16Field TOTAL_NUMBER_OF_CALLS{472};
inline constexpr U16Field NUMBER_OF_UPLOADS{474};
inline constexpr U16Field NUMBER_OF_DOWNLOADS{476};
inline constexpr S16Field FOWARDED_MAIL{478};
inline constexpr U16Field HIGHEST_BAUD{480};
inline constexpr U16Field MINUTES_ON_SYSTEM_LAST_CALL{482};
inline constexpr U16Field MAIL_CREDIT{484};
inline constexpr U16Field MAIL_DEBIT{486};
inline constexpr U16Field FILE_POINTS{488};
inline constexpr U16Field MINUTES_IN_TIME_BANK{490};
inline constexpr DateField BIRTHDAY{492};
inline constexpr U8Field SECURITY_LEVEL{497};
inline constexpr U8Field DOWNLOAD_SECURITY_LEVEL{498};
inline constexpr U8Field HELP_LEVEL{499};
inline constexpr U8Field NUMBER_OS_SCREEN_COLUMNS{500};
inline constexpr U8Field NUMBER_OF_SCREEN_LINES{501};
inline constexpr U8Field NUMBER_OF_CALLS_TO_SYSTEM_TODAY{502};
inline constexpr U8Field ILLEGAL_LOGON_ATTEMPTS{503};
inline constexpr CharField GENDER{504};
inline constexpr S8Field DEFAULT_YES_NO{508};
inline constexpr FlagsField ACCESS_RESTRICTION_FLAGS{509, 4};  // elements 64..95
inline constexpr FlagsField SPECIAL_FLAGS{513, 3};             // elements 0..23
inline constexpr DateField DATE_FIRST_ON{516};
inline constexpr DateField EXPIRATION_DATE{518};
inline constexpr BytesField COLORS{549, 20};  // group for false, then group for true
inline constexpr U8Field TIME_DEPOSITED_IN_BANK_LAST_CALL{569};
inline constexpr U8Field TIME_WITHDRAW_FROM_BANK_LAST_CALL{570};
inline constexpr S16Field ADJUSTED_TIME_DATE_OF_LAST_CALL{571};
inline constexpr FlagsField CONFIGURATION_FLAGS{573, 3};  // only elements 0..2 are used
inline constexpr U16Field LAST_MESSAGE_SECTION{576};
inline constexpr U16Field LAST_FILE_SECTION{578};
}  // namespace user_field

class UserRecord {
 public:
  // `bytes` must hold kUserRecordSize bytes for as long as the record is used.
  explicit UserRecord(const uint8_t* bytes) : bytes_(bytes) {}

  const uint8_t* bytes() const { return bytes_; }

  std::string_view Get(StringField f) const {
    std::size_t length = bytes_[f.offset];
    if (length > f.room) length = f.room;
    return {reinterpret_cast<const char*>(bytes_ + f.offset + 1), length};
  }
  std::string_view Get(CharField f) const {
    return {reinterpret_cast<const char*>(bytes_ + f.offset), 1};
  }
  uint8_t Get(U8Field f) const { return bytes_[f.offset]; }
  int8_t Get(S8Field f) const { return static_cast<int8_t>(bytes_[f.offset]); }
  uint16_t Get(U16Field f) const { return Word(f.offset); }
  int16_t Get(S16Field f) const { return static_cast<int16_t>(Word(f.offset)); }
  uint16_t Get(DateField f) const { return Word(f.offset); }
  uint16_t Get(TimeField f) const { return Word(f.offset); }
  // The six stored bytes of a real, byte 0 (the exponent) first.
  const uint8_t* Get(RealField f) const { return bytes_ + f.offset; }
  const uint8_t* Get(BytesField f) const { return bytes_ + f.offset; }
  // The stored bytes of a flag set as a little-endian number: bit n is element
  // (first element of the slice) + n.
  uint32_t Get(FlagsField f) const {
    uint32_t value = 0;
    for (std::size_t i = 0; i < f.bytes; ++i) value |= uint32_t{bytes_[f.offset + i]} << (8 * i);
    return value;
  }

 private:
  uint16_t Word(std::size_t offset) const {
    return static_cast<uint16_t>(bytes_[offset] | (bytes_[offset + 1] << 8));
  }

  const uint8_t* bytes_;
};

}  // namespace selvan
