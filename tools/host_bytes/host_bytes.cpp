/*
 * Turns dates, times and doubles into their stored bit patterns and builds whole records and user
 * files. The header's record setters call the packing functions, while both list builders make
 * records through User and join them in UserFile. No state is shared between calls.
 */
#include "host_bytes/host_bytes.h"

#include <cmath>

namespace selvan::host_bytes {

// Parts are not masked, so a month above 15 would spill into the year bits.
uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1900) << 9) | (month << 5) | day);
}

uint16_t PackTime(int hours, int minutes, int seconds) {
  return static_cast<uint16_t>((hours << 11) | (minutes << 5) | (seconds / 2));
}

std::array<uint8_t, 6> EncodeReal48(double value) {
  std::array<uint8_t, 6> bytes{};
  if (value == 0 || !std::isfinite(value)) return bytes;
  const bool negative = std::signbit(value);
  int exponent = 0;
  // |value| = m * 2^exponent with m in [0.5, 1), so |value| = (1 + f) * 2^(exponent - 1) with
  // f = 2m - 1 in [0, 1); 2m - 1 is exact in a double.
  const double m = std::frexp(std::fabs(value), &exponent);
  uint64_t fraction = static_cast<uint64_t>(std::llround(std::ldexp(2 * m - 1, 39)));
  // Without this carry the masking below would drop the bit and store about half the value.
  if (fraction == (uint64_t{1} << 39)) {  // rounded up to the next power of two
    fraction = 0;
    ++exponent;
  }
  int biased = exponent - 1 + 129;
  if (biased < 1) return bytes;
  if (biased > 255) {
    biased = 255;
    fraction = (uint64_t{1} << 39) - 1;
  }
  bytes[0] = static_cast<uint8_t>(biased);
  for (int i = 0; i < 4; ++i) bytes[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  // The leading 1 is implied, leaving bit 7 free for the sign: -2.5 gives 82 00 00 00 00 A0.
  bytes[5] = static_cast<uint8_t>(((fraction >> 32) & 0x7F) | (negative ? 0x80 : 0));
  return bytes;
}

UserRecordBytes User(int number, std::string_view name) {
  UserRecordBytes record;
  record.Number(number).Name(name);
  return record;
}

std::string UserFile(const std::vector<UserRecordBytes>& records) {
  // Record 0 puts user n at n * 585, so user 2 starts at byte 1170.
  std::string file(kUserRecordLength, '\0');
  file.reserve(kUserRecordLength * (records.size() + 1));
  for (const UserRecordBytes& record : records) file += record.bytes();
  return file;
}

std::string UserFileOfNames(const std::vector<std::string>& names) {
  std::vector<UserRecordBytes> records;
  for (std::size_t i = 0; i < names.size(); ++i) {
    records.push_back(User(static_cast<int>(i + 1), names[i]));
  }
  return UserFile(records);
}

std::string NumberedUsers(int count, std::string_view prefix) {
  std::vector<UserRecordBytes> records;
  for (int n = 1; n <= count; ++n) {
    records.push_back(User(n, std::string(prefix) + std::to_string(n)));
  }
  return UserFile(records);
}

StatusRecordBytes StatusRecord(std::string_view data_path, std::string_view alt_data_path,
                               uint8_t check) {
  StatusRecordBytes record;
  // DataPath goes second: an alternate path over 51 characters runs into offset 814, and this
  // restores the length byte there.
  record.Set(status::AltDataPath, alt_data_path)
      .Set(status::DataPath, data_path)
      .Set(status::DataPathCheck, check);
  return record;
}

}  // namespace selvan::host_bytes
