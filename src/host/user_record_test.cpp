/*
 * Checks that the field constants and the accessors of UserRecord agree with the byte layout of a
 * user record. The tests write raw bytes at literal offsets into one shared array and read them
 * back through the named fields, so a wrong constant and a wrong accessor both show up. Most of
 * them write a whole group of fields before reading any, which exposes fields that overlap. The
 * last test leaves the array aside and uses a heap block of exactly one record to check the
 * bounds.
 */
#include "host/user_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace selvan {
namespace {

namespace uf = user_field;

// One record with every field written at its offset, each string filled to its room, so a
// field at a wrong offset or with a wrong room reads another field's bytes.
class UserRecordTest : public ::testing::Test {
 protected:
  // at() throws beyond byte 584, so a wrong offset in a test fails instead of writing past the
  // array.
  void Put(std::size_t offset, std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) bytes_.at(offset++) = v;
  }
  void PutString(std::size_t offset, const std::string& text) {
    bytes_.at(offset) = static_cast<uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes_.at(offset + 1 + i) = text[i];
  }
  // A UserRecord holds only a pointer, so the view shows the current bytes_, and writes made after
  // it was created are seen too.
  UserRecord record() const { return UserRecord(bytes_.data()); }

  // The braces zero the record, and GoogleTest builds a new fixture for each test, so bytes that a
  // test did not write read as 0.
  std::array<uint8_t, kUserRecordSize> bytes_{};
};

TEST_F(UserRecordTest, StringsSitAtTheirOffsetsAndFillTheirRoom) {
  struct Case {
    StringField field;
    std::size_t offset;
    std::size_t room;
  };
  // Offsets and rooms are spelled out again as literals, because comparing the constants with
  // themselves would prove nothing.
  const Case cases[] = {
      {uf::USER_NAME, 0, 36},         {uf::USER_REAL_NAME, 37, 36},
      {uf::USER_ADDRESS, 74, 30},     {uf::USER_COMPUTER_TYPE, 105, 30},
      {uf::USER_CITY_STATE, 136, 30}, {uf::SYSOP_NOTE, 167, 30},
      {uf::PASSWORD, 202, 16},        {uf::PHONE, 219, 12},
      {uf::USER_ZIP, 232, 10},        {uf::PHONE_2, 243, 12},
      {uf::EXTRA_STRING_1, 256, 40},  {uf::EXTRA_STRING_2, 297, 40},
      {uf::EXTRA_STRING_3, 338, 40},  {uf::EXTRA_PHONE, 395, 15},
  };
  char letter = 'A';
  // All strings are written before one is read, so overlapping neighbours would damage each other.
  // USER_NAME fills bytes 0 to 36 and USER_REAL_NAME starts at 37.
  for (const Case& c : cases) PutString(c.offset, std::string(c.room, letter++));
  letter = 'A';
  for (const Case& c : cases) {
    EXPECT_EQ(c.field.offset, c.offset);
    EXPECT_EQ(c.field.room, c.room) << "at " << c.offset;
    EXPECT_EQ(record().Get(c.field), std::string(c.room, letter++)) << "at " << c.offset;
  }
}

TEST_F(UserRecordTest, StringTextIsTheLengthByteOfCharacters) {
  PutString(219, "555-1234XXXX");
  // Only the length byte changes: seven characters of the old text stay behind the new end and
  // must not show.
  bytes_[219] = 5;
  EXPECT_EQ(record().Get(uf::PHONE), "555-1");
  bytes_[219] = 0;
  EXPECT_EQ(record().Get(uf::PHONE), "");
}

TEST_F(UserRecordTest, LengthByteOverTheRoomIsCutToTheRoom) {
  bytes_.fill('x');
  const StringField fields[] = {uf::USER_NAME, uf::PASSWORD,       uf::PHONE,
                                uf::USER_ZIP,  uf::EXTRA_STRING_3, uf::EXTRA_PHONE};
  for (const StringField& f : fields) {
    // 255 is more than the room of these fields. Without the cut, PHONE would give 255 characters
    // from byte 220 on, far into later fields, instead of 12.
    bytes_[f.offset] = 255;
    EXPECT_EQ(record().Get(f).size(), f.room) << "at " << f.offset;
  }
  // The last string field ends right before VOTES.
  EXPECT_EQ(uf::EXTRA_PHONE.offset + 1 + uf::EXTRA_PHONE.room, uf::VOTES.offset);
}

TEST_F(UserRecordTest, NumbersAreLittleEndianWithTheirSign) {
  struct U16Case {
    U16Field field;
    std::size_t offset;
    uint8_t low, high;
    uint16_t value;
  };
  // With its bytes swapped, 0x1234 would read as 0x3412. The values 32768 and 65535 would come out
  // negative if the words were taken as signed.
  const U16Case u16[] = {
      {uf::EXTRA_NUMBER_1, 383, 0x01, 0x00, 1},
      {uf::EXTRA_NUMBER_2, 385, 0x34, 0x12, 0x1234},
      {uf::EXTRA_NUMBER_3, 387, 0x00, 0x80, 32768},
      {uf::EXTRA_NUMBER_4, 389, 0xFF, 0xFF, 65535},
      {uf::PRIVATE_POST, 466, 0xFF, 0xFF, 65535},
      {uf::PUBLIC_POST, 468, 0x02, 0x01, 258},
      {uf::FEEDBACK, 470, 0x03, 0x00, 3},
      {uf::TOTAL_NUMBER_OF_CALLS, 472, 0x10, 0x27, 10000},
      {uf::NUMBER_OF_UPLOADS, 474, 0x05, 0x00, 5},
      {uf::NUMBER_OF_DOWNLOADS, 476, 0x06, 0x00, 6},
      {uf::HIGHEST_BAUD, 480, 0x80, 0x25, 9600},
      {uf::MINUTES_ON_SYSTEM_LAST_CALL, 482, 0x07, 0x00, 7},
      {uf::MAIL_CREDIT, 484, 0x08, 0x00, 8},
      {uf::MAIL_DEBIT, 486, 0x09, 0x00, 9},
      {uf::FILE_POINTS, 488, 0x0A, 0x00, 10},
      {uf::MINUTES_IN_TIME_BANK, 490, 0x0B, 0x00, 11},
      {uf::LAST_MESSAGE_SECTION, 576, 0x0C, 0x01, 268},
      {uf::LAST_FILE_SECTION, 578, 0x0D, 0x02, 525},
  };
  struct S16Case {
    S16Field field;
    std::size_t offset;
    uint8_t low, high;
    int16_t value;
  };
  // FF FF, which is 65535 in an unsigned field, is -1 here. Offset 571 is odd, which works because
  // a word is put together from single bytes.
  const S16Case s16[] = {
      {uf::USER_NUMBER, 464, 0xFF, 0xFF, -1},
      {uf::FOWARDED_MAIL, 478, 0xFE, 0x7F, 32766},
      {uf::ADJUSTED_TIME_DATE_OF_LAST_CALL, 571, 0x00, 0x80, -32768},
  };
  struct U8Case {
    U8Field field;
    std::size_t offset;
    uint8_t value;
  };
  const U8Case u8[] = {
      {uf::SECURITY_LEVEL, 497, 0xFF},
      {uf::DOWNLOAD_SECURITY_LEVEL, 498, 0x80},
      {uf::HELP_LEVEL, 499, 2},
      {uf::NUMBER_OS_SCREEN_COLUMNS, 500, 80},
      {uf::NUMBER_OF_SCREEN_LINES, 501, 25},
      {uf::NUMBER_OF_CALLS_TO_SYSTEM_TODAY, 502, 3},
      {uf::ILLEGAL_LOGON_ATTEMPTS, 503, 4},
      {uf::TIME_DEPOSITED_IN_BANK_LAST_CALL, 569, 5},
      {uf::TIME_WITHDRAW_FROM_BANK_LAST_CALL, 570, 6},
  };
  for (const U16Case& c : u16) Put(c.offset, {c.low, c.high});
  for (const S16Case& c : s16) Put(c.offset, {c.low, c.high});
  for (const U8Case& c : u8) Put(c.offset, {c.value});
  Put(508, {0xFF});

  for (const U16Case& c : u16) {
    EXPECT_EQ(c.field.offset, c.offset);
    EXPECT_EQ(record().Get(c.field), c.value) << "at " << c.offset;
  }
  for (const S16Case& c : s16) {
    EXPECT_EQ(c.field.offset, c.offset);
    EXPECT_EQ(record().Get(c.field), c.value) << "at " << c.offset;
  }
  for (const U8Case& c : u8) {
    EXPECT_EQ(c.field.offset, c.offset);
    EXPECT_EQ(record().Get(c.field), c.value) << "at " << c.offset;
  }
  // This is the one field of the signed byte kind: 0xFF gives -1 here, while SECURITY_LEVEL gives
  // 255 for the same byte.
  EXPECT_EQ(uf::DEFAULT_YES_NO.offset, 508u);
  EXPECT_EQ(record().Get(uf::DEFAULT_YES_NO), -1);
}

TEST_F(UserRecordTest, DatesTimesCharactersRealsAndArrays) {
  struct WordCase {
    std::size_t field_offset;
    std::size_t offset;
    uint8_t low, high;
  };
  const WordCase dates[] = {
      {uf::LAST_CALL_DATE.offset, 198, 0xDB, 0xBA}, {uf::EXTRA_DATE_1.offset, 379, 0x21, 0x00},
      {uf::EXTRA_DATE_2.offset, 381, 0x42, 0x10},   {uf::BIRTHDAY.offset, 492, 0x9F, 0x79},
      {uf::DATE_FIRST_ON.offset, 516, 0xFF, 0xFF},  {uf::EXPIRATION_DATE.offset, 518, 0x01, 0x02},
  };
  for (const WordCase& c : dates) Put(c.offset, {c.low, c.high});
  for (const WordCase& c : dates) {
    EXPECT_EQ(c.field_offset, c.offset);
    // The packed word is neither unpacked nor checked: bytes DB BA give 0xBADB, and FF FF comes
    // back as 0xFFFF.
    EXPECT_EQ(record().Get(DateField{c.offset}), c.low | c.high << 8) << "at " << c.offset;
  }
  EXPECT_EQ(uf::LAST_CALL_TIME.offset, 200u);
  Put(200, {0xAF, 0x6D});
  EXPECT_EQ(record().Get(uf::LAST_CALL_TIME), 0x6DAF);

  const std::pair<CharField, std::size_t> characters[] = {{uf::EXTRA_CHARACTER_1, 391},
                                                          {uf::EXTRA_CHARACTER_2, 392},
                                                          {uf::EXTRA_CHARACTER_3, 393},
                                                          {uf::EXTRA_CHARACTER_4, 394},
                                                          {uf::GENDER, 504}};
  Put(391, {0x00, 'b', 0xFF, 'd'});
  Put(504, {'M'});
  // A zero byte is a character like the others, since the view has length 1 whatever it holds. It
  // needs std::string(1, '\0') because the literal "\0" would convert to an empty string.
  const std::string expected_characters[] = {std::string(1, '\0'), "b", "\xFF", "d", "M"};
  for (std::size_t i = 0; i < std::size(characters); ++i) {
    EXPECT_EQ(characters[i].first.offset, characters[i].second);
    EXPECT_EQ(record().Get(characters[i].first), expected_characters[i]);
  }

  const std::pair<RealField, std::size_t> reals[] = {
      {uf::TOTAL_TIME_ON, 446}, {uf::UPLOAD_KBYTES, 452}, {uf::DOWNLOAD_KBYTES, 458}};
  Put(446, {0x81, 1, 2, 3, 4, 5});
  Put(452, {0x82, 6, 7, 8, 9, 10});
  Put(458, {0x83, 11, 12, 13, 14, 15});
  // The first and last byte identify each real: 0x81 and 5, 0x82 and 10, 0x83 and 15.
  for (std::size_t i = 0; i < std::size(reals); ++i) {
    EXPECT_EQ(reals[i].first.offset, reals[i].second);
    const uint8_t* real = record().Get(reals[i].first);
    EXPECT_EQ(real[0], 0x81 + i);
    EXPECT_EQ(real[5], 5 * (i + 1));
  }

  EXPECT_EQ(uf::VOTES.offset, 411u);
  EXPECT_EQ(uf::VOTES.count, 20u);
  EXPECT_EQ(uf::CALL_SPREAD.offset, 431u);
  EXPECT_EQ(uf::CALL_SPREAD.count, 15u);
  EXPECT_EQ(uf::COLORS.offset, 549u);
  EXPECT_EQ(uf::COLORS.count, 20u);
  // The values run from 1 to 20, 101 to 115 and 200 to 219, so none occurs in two arrays, and the
  // checks of both ends reveal a shift by a single byte. VOTES ends at 430, right before
  // CALL_SPREAD.
  for (std::size_t k = 1; k <= 20; ++k) bytes_[410 + k] = static_cast<uint8_t>(k);
  for (std::size_t k = 1; k <= 15; ++k) bytes_[430 + k] = static_cast<uint8_t>(100 + k);
  for (std::size_t j = 0; j < 20; ++j) bytes_[549 + j] = static_cast<uint8_t>(200 + j);
  EXPECT_EQ(record().Get(uf::VOTES)[0], 1);
  EXPECT_EQ(record().Get(uf::VOTES)[19], 20);
  EXPECT_EQ(record().Get(uf::CALL_SPREAD)[0], 101);
  EXPECT_EQ(record().Get(uf::CALL_SPREAD)[14], 115);
  EXPECT_EQ(record().Get(uf::COLORS)[0], 200);
  EXPECT_EQ(record().Get(uf::COLORS)[19], 219);
}

TEST_F(UserRecordTest, FlagSetsReadTheirBytesLowFirst) {
  EXPECT_EQ(uf::ACCESS_RESTRICTION_FLAGS.offset, 509u);
  EXPECT_EQ(uf::ACCESS_RESTRICTION_FLAGS.bytes, 4u);
  EXPECT_EQ(uf::SPECIAL_FLAGS.offset, 513u);
  EXPECT_EQ(uf::SPECIAL_FLAGS.bytes, 3u);
  EXPECT_EQ(uf::CONFIGURATION_FLAGS.offset, 573u);
  EXPECT_EQ(uf::CONFIGURATION_FLAGS.bytes, 3u);

  // Byte 509 = 02 and byte 512 = 04: bits 1 and 26, the codes of A (65) and Z (90).
  Put(509, {0x02, 0x00, 0x00, 0x04});
  const uint32_t access = record().Get(uf::ACCESS_RESTRICTION_FLAGS);
  EXPECT_EQ(access, (1u << ('A' - 64)) | (1u << ('Z' - 64)));
  // One bit in each of the four bytes: 0x80 in byte 509 is bit 7, and 0x01 in bytes 510, 511 and
  // 512 is bit 8, 16 and 24.
  Put(509, {0x80, 0x01, 0x01, 0x01});  // G, H, P and X
  EXPECT_EQ(record().Get(uf::ACCESS_RESTRICTION_FLAGS),
            (1u << ('G' - 64)) | (1u << ('H' - 64)) | (1u << ('P' - 64)) | (1u << ('X' - 64)));

  Put(513, {0x01, 0x00, 0x80});  // flags 0 and 23
  // Bits beyond the used elements 0..2 are not masked: 07 FF FF gives 0xFFFF07, and a caller has
  // to pick out the bits it wants.
  Put(573, {0x07, 0xFF, 0xFF});
  EXPECT_EQ(record().Get(uf::SPECIAL_FLAGS), 0x800001u);
  EXPECT_EQ(record().Get(uf::CONFIGURATION_FLAGS), 0xFFFF07u);
}

TEST_F(UserRecordTest, AZeroRecordReadsAsEmptyAndZero) {
  EXPECT_EQ(record().Get(uf::USER_NAME), "");
  EXPECT_EQ(record().Get(uf::USER_NUMBER), 0);
  EXPECT_EQ(record().Get(uf::BIRTHDAY), 0);
  EXPECT_EQ(record().Get(uf::ACCESS_RESTRICTION_FLAGS), 0u);
  EXPECT_EQ(record().Get(uf::TOTAL_TIME_ON)[0], 0);
}

// Reading every field of a record that fills exactly its own heap block: the sanitizer build
// catches a read past its end.
TEST(UserRecordBoundsTest, EveryFieldStaysInsideTheRecord) {
  // The fill also sets each length byte to 255, the worst case for the string accessor.
  std::vector<uint8_t> bytes(kUserRecordSize, 0xFF);
  const UserRecord record(bytes.data());
  std::size_t total = 0;
  for (const StringField& f :
       {uf::USER_NAME, uf::SYSOP_NOTE, uf::EXTRA_STRING_3, uf::EXTRA_PHONE}) {
    const std::string_view text = record.Get(f);
    // Adding up the characters touches each byte of the view, which creating the view does not do.
    // The cast keeps 0xFF at 255 where char is signed.
    for (char c : text) total += static_cast<uint8_t>(c);
    EXPECT_LE(f.offset + 1 + text.size(), kUserRecordSize);
  }
  // LAST_FILE_SECTION takes bytes 578 and 579, the highest of the defined fields.
  EXPECT_EQ(record.Get(uf::LAST_FILE_SECTION), 0xFFFF);
  EXPECT_EQ(record.Get(uf::CONFIGURATION_FLAGS), 0xFFFFFFu);
  EXPECT_GT(total, 0u);
}

}  // namespace
}  // namespace selvan
