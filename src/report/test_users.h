// Small builders of host data for the scan, selection and report tests: user records written
// byte by byte at the offsets of the record layout, user files and status records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status_file.h"
#include "host/user_record.h"

namespace selvan::test {

// One 585-byte user record, all zero until set.
class RecordBuilder {
 public:
  RecordBuilder() : bytes_(kUserRecordSize, '\0') {}

  RecordBuilder& Set(StringField f, std::string_view text) {
    bytes_[f.offset] = static_cast<char>(text.size());
    bytes_.replace(f.offset + 1, text.size(), text);
    return *this;
  }
  RecordBuilder& Set(U8Field f, uint8_t value) {
    bytes_[f.offset] = static_cast<char>(value);
    return *this;
  }
  RecordBuilder& Set(S16Field f, int16_t value) { return Word(f.offset, uint16_t(value)); }
  RecordBuilder& Set(U16Field f, uint16_t value) { return Word(f.offset, value); }
  // A packed date: bits 0-4 day, 5-8 month, 9-15 year from 1900.
  RecordBuilder& Set(DateField f, int year, int month, int day) {
    return Word(f.offset, static_cast<uint16_t>(((year - 1900) << 9) | (month << 5) | day));
  }
  // The flag letters of a flag set whose first element is code 64.
  RecordBuilder& SetAccessFlags(std::string_view letters) {
    for (char c : letters) {
      int bit = c - 64;
      bytes_[user_field::ACCESS_RESTRICTION_FLAGS.offset + bit / 8] |=
          static_cast<char>(1 << (bit % 8));
    }
    return *this;
  }
  // A valid user: the stored number equals the record's position.
  RecordBuilder& Number(int16_t number) { return Set(user_field::USER_NUMBER, number); }
  RecordBuilder& Name(std::string_view name) { return Set(user_field::USER_NAME, name); }

  const std::string& bytes() const { return bytes_; }
  UserRecord record() const { return UserRecord(reinterpret_cast<const uint8_t*>(bytes_.data())); }

 private:
  RecordBuilder& Word(std::size_t offset, uint16_t value) {
    bytes_[offset] = static_cast<char>(value & 0xFF);
    bytes_[offset + 1] = static_cast<char>(value >> 8);
    return *this;
  }

  std::string bytes_;
};

// A user file: an empty record 0, then the records given, in order.
inline std::string UserFile(const std::vector<RecordBuilder>& records) {
  std::string file(kUserRecordSize, '\0');
  for (const RecordBuilder& r : records) file += r.bytes();
  return file;
}

// A user file of `count` valid users after record 0, user n named "USER n".
inline std::string NumberedUsers(int count) {
  std::string file(kUserRecordSize, '\0');
  for (int n = 1; n <= count; ++n) {
    file +=
        RecordBuilder().Number(static_cast<int16_t>(n)).Name("USER " + std::to_string(n)).bytes();
  }
  return file;
}

// A whole status record naming `data_path` as the host's data directory, unchecked.
inline std::string StatusRecord(std::string_view data_path) {
  std::string record(kStatusRecordSize, '\0');
  record[814] = static_cast<char>(data_path.size());
  record.replace(815, data_path.size(), data_path);
  return record;
}

}  // namespace selvan::test
