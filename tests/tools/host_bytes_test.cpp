// The builders of the host's files: the encodings they write, the layout their offsets make,
// and that every setter stays inside its record.
#include "host_bytes/host_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace selvan::host_bytes {
namespace {

// The value of six stored bytes, by the format's own formula.
double DecodeReal48(const std::array<uint8_t, 6>& b) {
  if (b[0] == 0) return 0;
  uint64_t fraction = 0;
  for (int i = 0; i < 4; ++i) fraction |= uint64_t{b[1 + i]} << (8 * i);
  fraction |= uint64_t{b[5] & 0x7Fu} << 32;
  const double magnitude =
      std::ldexp(1 + std::ldexp(static_cast<double>(fraction), -39), b[0] - 129);
  return (b[5] & 0x80) ? -magnitude : magnitude;
}

TEST(HostBytesEncodingTest, RealsMatchTheFormatsExamplesAndRoundTrip) {
  struct Case {
    double value;
    std::array<uint8_t, 6> bytes;
  };
  const Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},      {0.5, {0x80, 0, 0, 0, 0, 0}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},  {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {100.0, {0x87, 0, 0, 0, 0, 0x48}}, {1234.5, {0x8B, 0, 0, 0, 0x50, 0x1A}},
      {0.0, {0, 0, 0, 0, 0, 0}},         {NAN, {0, 0, 0, 0, 0, 0}},
      {1e-60, {0, 0, 0, 0, 0, 0}},       {1e300, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(EncodeReal48(c.value), c.bytes);
  }
  // Values the generator writes (whole 16ths and 1024ths) are kept exactly; others to within
  // half a unit of the 39-bit fraction.
  for (double value : {3.0, 12345.0625, -7.25, 98765.4990234375, 2.0 - std::ldexp(1, -39)}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(DecodeReal48(EncodeReal48(value)), value);
  }
  for (double value : {0.1, -1.0 / 3, 6.02e23, 1.7e38}) {
    SCOPED_TRACE(value);
    EXPECT_NEAR(DecodeReal48(EncodeReal48(value)), value, std::fabs(value) * std::ldexp(1, -39));
  }
  // Rounding up to the next power of two carries into the exponent.
  EXPECT_EQ(EncodeReal48(2.0 - std::ldexp(1, -41)), (std::array<uint8_t, 6>{0x82, 0, 0, 0, 0, 0}));
}

TEST(HostBytesEncodingTest, PackedDatesAndTimes) {
  EXPECT_EQ(PackDate(1993, 6, 27), 0xBADB);
  EXPECT_EQ(PackDate(1900, 1, 1), 0x0021);
  EXPECT_EQ(PackDate(2027, 12, 31), 0xFF9F);
  EXPECT_EQ(PackTime(13, 45, 30), 0x6DAF);
  EXPECT_EQ(PackTime(23, 59, 59), 0xBF7D);  // seconds are kept halved
}

// Every field and reserved range of the user record, in offset order, takes up the 585 bytes
// exactly, so that a mistyped offset or room shows as a gap or an overlap.
TEST(HostBytesLayoutTest, UserFieldsTileTheRecord) {
  using Span = std::pair<std::size_t, std::size_t>;  // offset, size
  auto text = [](TextAt f) { return Span{f.offset, f.room + 1}; };
  auto one = [](std::size_t offset) { return Span{offset, 1}; };
  auto two = [](std::size_t offset) { return Span{offset, 2}; };
  auto bytes = [](BytesAt f) { return Span{f.offset, f.count}; };
  namespace u = user;
  std::vector<Span> spans = {
      text(u::USER_NAME),
      text(u::USER_REAL_NAME),
      text(u::USER_ADDRESS),
      text(u::USER_COMPUTER_TYPE),
      text(u::USER_CITY_STATE),
      text(u::SYSOP_NOTE),
      two(u::LAST_CALL_DATE.offset),
      two(u::LAST_CALL_TIME.offset),
      text(u::PASSWORD),
      text(u::PHONE),
      text(u::USER_ZIP),
      text(u::PHONE_2),
      text(u::EXTRA_STRING_1),
      text(u::EXTRA_STRING_2),
      text(u::EXTRA_STRING_3),
      two(u::EXTRA_DATE_1.offset),
      two(u::EXTRA_DATE_2.offset),
      two(u::EXTRA_NUMBER_1.offset),
      two(u::EXTRA_NUMBER_2.offset),
      two(u::EXTRA_NUMBER_3.offset),
      two(u::EXTRA_NUMBER_4.offset),
      one(u::EXTRA_CHARACTER_1.offset),
      one(u::EXTRA_CHARACTER_2.offset),
      one(u::EXTRA_CHARACTER_3.offset),
      one(u::EXTRA_CHARACTER_4.offset),
      text(u::EXTRA_PHONE),
      bytes(u::VOTES),
      bytes(u::CALL_SPREAD),
      {u::TOTAL_TIME_ON.offset, 6},
      {u::UPLOAD_KBYTES.offset, 6},
      {u::DOWNLOAD_KBYTES.offset, 6},
      two(u::USER_NUMBER.offset),
      two(u::PRIVATE_POST.offset),
      two(u::PUBLIC_POST.offset),
      two(u::FEEDBACK.offset),
      two(u::TOTAL_NUMBER_OF_CALLS.offset),
      two(u::NUMBER_OF_UPLOADS.offset),
      two(u::NUMBER_OF_DOWNLOADS.offset),
      two(u::FOWARDED_MAIL.offset),
      two(u::HIGHEST_BAUD.offset),
      two(u::MINUTES_ON_SYSTEM_LAST_CALL.offset),
      two(u::MAIL_CREDIT.offset),
      two(u::MAIL_DEBIT.offset),
      two(u::FILE_POINTS.offset),
      two(u::MINUTES_IN_TIME_BANK.offset),
      two(u::BIRTHDAY.offset),
      one(u::SECURITY_LEVEL.offset),
      one(u::DOWNLOAD_SECURITY_LEVEL.offset),
      one(u::HELP_LEVEL.offset),
      one(u::NUMBER_OS_SCREEN_COLUMNS.offset),
      one(u::NUMBER_OF_SCREEN_LINES.offset),
      one(u::NUMBER_OF_CALLS_TO_SYSTEM_TODAY.offset),
      one(u::ILLEGAL_LOGON_ATTEMPTS.offset),
      one(u::GENDER.offset),
      one(u::DEFAULT_YES_NO.offset),
      bytes(u::ACCESS_RESTRICTION_FLAGS),
      bytes(u::SPECIAL_FLAGS),
      two(u::DATE_FIRST_ON.offset),
      two(u::EXPIRATION_DATE.offset),
      bytes(u::COLORS),
      one(u::TIME_DEPOSITED_IN_BANK_LAST_CALL.offset),
      one(u::TIME_WITHDRAW_FROM_BANK_LAST_CALL.offset),
      two(u::ADJUSTED_TIME_DATE_OF_LAST_CALL.offset),
      bytes(u::CONFIGURATION_FLAGS),
      two(u::LAST_MESSAGE_SECTION.offset),
      two(u::LAST_FILE_SECTION.offset),
  };
  for (const BytesAt& reserved : u::kReserved) spans.push_back(bytes(reserved));
  std::sort(spans.begin(), spans.end());
  std::size_t next = 0;
  for (const Span& span : spans) {
    EXPECT_EQ(span.first, next) << "a gap or an overlap before offset " << span.first;
    next = span.first + span.second;
  }
  EXPECT_EQ(next, kUserRecordLength);
}

TEST(HostBytesRecordTest, SettersWriteLittleEndianAtTheirFields) {
  UserRecordBytes r;
  r.Set(user::PHONE, "555-1")
      .Set(user::FOWARDED_MAIL, -1)
      .Set(user::HIGHEST_BAUD, 9600)
      .Set(user::DEFAULT_YES_NO, -1)
      .Set(user::GENDER, 'F')
      .Set(user::BIRTHDAY, 1993, 6, 27)
      .Set(user::LAST_CALL_TIME, 13, 45, 30)
      .Set(user::TOTAL_TIME_ON, 1234.5)
      .Set(user::VOTES, {1, 2, 3})
      .SetFlags(user::SPECIAL_FLAGS, 0x800001)
      .SetAccessFlags("AZ");
  const std::string b = r.bytes();
  ASSERT_EQ(b.size(), kUserRecordLength);
  EXPECT_EQ(b.substr(219, 6),
            "\x05"
            "555-1");
  EXPECT_EQ(b.substr(478, 2), "\xFF\xFF");
  EXPECT_EQ(b.substr(480, 2), "\x80\x25");
  EXPECT_EQ(b[508], '\xFF');
  EXPECT_EQ(b[504], 'F');
  EXPECT_EQ(b.substr(492, 2), "\xDB\xBA");
  EXPECT_EQ(b.substr(200, 2), "\xAF\x6D");
  EXPECT_EQ(b.substr(446, 6), std::string("\x8B\x00\x00\x00\x50\x1A", 6));
  EXPECT_EQ(b.substr(411, 4), std::string("\x01\x02\x03\x00", 4));
  EXPECT_EQ(b.substr(513, 3), std::string("\x01\x00\x80", 3));
  // A is byte 509 bit 1, Z is byte 512 bit 2; bit 0 of byte 509 stands for no letter.
  EXPECT_EQ(b.substr(509, 4), std::string("\x02\x00\x00\x04", 4));
  r.SetAccessFlags(" a~");  // outside the slice: nothing set
  EXPECT_EQ(r.bytes().substr(509, 4), std::string("\x02\x00\x00\x04", 4));
  r.SetAccessFlags("@[");  // codes 64 and 91, which stand for no letter
  EXPECT_EQ(r.bytes().substr(509, 4), std::string("\x03\x00\x00\x0C", 4));
}

TEST(HostBytesRecordTest, TextsAreStoredWholeButNeverPastTheRecord) {
  // A text longer than its room runs on into the next field, as a test may want; its length
  // byte counts at most 255.
  UserRecordBytes r;
  r.Set(user::PHONE, std::string(20, 'P'));
  EXPECT_EQ(static_cast<uint8_t>(r.bytes()[219]), 20);
  EXPECT_EQ(r.bytes().substr(232, 7), "PPPPPPP");
  r.Set(user::USER_NAME, std::string(300, 'N'));
  EXPECT_EQ(static_cast<uint8_t>(r.bytes()[0]), 255);
  EXPECT_EQ(r.bytes().substr(1, 255), std::string(255, 'N'));
  EXPECT_EQ(r.bytes()[256], '\0');
  // Whatever would lie behind the record's end is left out.
  r.Set(TextAt{580, 4}, std::string(200, 'Z')).Fill(583, 10, 0xEE).Put(584, {1, 2, 3});
  EXPECT_EQ(r.bytes().size(), kUserRecordLength);
  EXPECT_EQ(r.bytes().substr(580, 5), "\xC8ZZ\xEE\x01");
  r.SetLength(user::PHONE, 3);
  EXPECT_EQ(r.bytes().substr(219, 4), "\x03NNN");  // only the length byte changes
}

TEST(HostBytesFileTest, UserFilesAndTheStatusRecord) {
  const std::string file = UserFileOfNames({"ANN", "BOB"});
  ASSERT_EQ(file.size(), 3 * kUserRecordLength);
  EXPECT_EQ(file.substr(0, kUserRecordLength), std::string(kUserRecordLength, '\0'));
  EXPECT_EQ(file.substr(kUserRecordLength, 4),
            "\x03"
            "ANN");
  EXPECT_EQ(file.substr(kUserRecordLength + 464, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(file.substr(2 * kUserRecordLength + 464, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(UserFile({User(1, "ANN"), User(2, "BOB")}), file);
  EXPECT_EQ(UserFile({}), std::string(kUserRecordLength, '\0'));

  const std::string status = StatusRecord("C:\\DATA\\", "D:\\ALT\\", 1).bytes();
  ASSERT_EQ(status.size(), kStatusRecordLength);
  EXPECT_EQ(status.substr(814, 9),
            "\x08"
            "C:\\DATA\\");
  EXPECT_EQ(status.substr(762, 8),
            "\x07"
            "D:\\ALT\\");
  EXPECT_EQ(status[3636], '\x01');
  // Nothing else is written.
  EXPECT_EQ(std::count(status.begin(), status.end(), '\0'), kStatusRecordLength - 9 - 8 - 1);
}

}  // namespace
}  // namespace selvan::host_bytes
