// The sample BBS generator: the encodings it writes, the shape of the files, and that a seed
// always gives the same bytes.
#include "sample_bbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/output_fields.h"
#include "host/user_record.h"
#include "process_runner.h"
#include "support/cp437.h"

namespace selvan::sample {
namespace {

namespace uf = selvan::user_field;
using selvan::testing::ProcessOptions;
using selvan::testing::ReadWholeFile;
using selvan::testing::RunProcess;
using selvan::testing::TempDir;

constexpr Date kToday{2026, 3, 14};

SampleOptions Options(int records, uint64_t seed = 7) {
  SampleOptions options;
  options.records = records;
  options.seed = seed;
  options.today = kToday;
  return options;
}

struct DecodedDate {
  int year, month, day;
};
DecodedDate Unpack(uint16_t word) {
  return {1900 + (word >> 9), (word >> 5) & 15, word & 31};
}
int64_t Days(uint16_t word) {
  const DecodedDate d = Unpack(word);
  return DaysFromCivil({d.year, d.month, d.day});
}

TEST(SampleBbsEncodingTest, DayCounts) {
  EXPECT_EQ(DaysFromCivil({1970, 1, 1}), 0);
  EXPECT_EQ(DaysFromCivil({2000, 3, 1}) - DaysFromCivil({2000, 2, 28}), 2);
  EXPECT_EQ(DaysFromCivil({1900, 3, 1}) - DaysFromCivil({1900, 2, 28}), 1);
  for (int64_t day = DaysFromCivil({1900, 1, 1}); day <= DaysFromCivil({2027, 12, 31}); day += 7) {
    const Date date = CivilFromDays(day);
    ASSERT_EQ(DaysFromCivil(date), day);
  }
}

class SampleBbsFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const SampleOptions& options, const std::string& name = "BBS") {
    const std::filesystem::path dir = temp_.path() / name;
    std::string error;
    EXPECT_TRUE(WriteSampleBbs(dir.string(), options, error)) << error;
    return dir;
  }

  TempDir temp_;
};

TEST_F(SampleBbsFilesTest, StatusFileNamesTheDataDirectory) {
  const std::filesystem::path dir = Write(Options(10), "bbs");
  const std::string status = ReadWholeFile(dir / "STATUS.DAT");
  ASSERT_EQ(status.size(), host_bytes::kStatusRecordLength);
  const std::string data_path = "C:\\BBS\\DATA\\";
  EXPECT_EQ(status.substr(host_bytes::status::DataPath.offset, 1 + data_path.size()),
            static_cast<char>(data_path.size()) + data_path);
  EXPECT_EQ(status.substr(host_bytes::status::AltDataPath.offset, 1 + data_path.size()),
            static_cast<char>(data_path.size()) + data_path);
  EXPECT_NE(status[host_bytes::status::DataPathCheck.offset], 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "DATA" / "USER.LST"));
}

TEST_F(SampleBbsFilesTest, UserFileHoldsRealisticUsersAndAFewInvalidRecords) {
  const std::filesystem::path dir = Write(Options(2000));
  const std::string users = ReadWholeFile(dir / "DATA" / "USER.LST");
  ASSERT_EQ(users.size(), 2000 * kUserRecordSize);
  const auto* bytes = reinterpret_cast<const uint8_t*>(users.data());
  EXPECT_EQ(UserRecord(bytes).Get(uf::USER_NUMBER), 0);

  const int64_t today = DaysFromCivil(kToday);
  int valid = 0;
  std::set<int> levels;
  std::set<std::string> area_codes;
  std::set<uint8_t> accented;
  for (int position = 1; position < 2000; ++position) {
    SCOPED_TRACE(position);
    const UserRecord record(bytes + position * kUserRecordSize);
    // Names, addresses and towns in code page 437: the accented letters as single bytes, never
    // the two bytes of UTF-8 (whose first bytes, 0xC2 to 0xDF, are box-drawing characters there)
    // and never a letter the word lists could not spell.
    for (StringField field :
         {uf::USER_NAME, uf::USER_REAL_NAME, uf::USER_ADDRESS, uf::USER_CITY_STATE}) {
      for (const char c : record.Get(field)) {
        const auto byte = static_cast<uint8_t>(c);
        ASSERT_FALSE(byte == '?' || (byte >= 0xB0 && byte <= 0xDF)) << record.Get(field);
        if (byte >= 0x80) accented.insert(byte);
      }
    }
    // Every length byte lies within its field's room, valid record or not.
    for (StringField field :
         {uf::USER_NAME, uf::USER_REAL_NAME, uf::USER_ADDRESS, uf::USER_COMPUTER_TYPE,
          uf::USER_CITY_STATE, uf::SYSOP_NOTE, uf::PASSWORD, uf::PHONE, uf::USER_ZIP, uf::PHONE_2,
          uf::EXTRA_STRING_1, uf::EXTRA_STRING_2, uf::EXTRA_STRING_3, uf::EXTRA_PHONE}) {
      ASSERT_LE(record.bytes()[field.offset], field.room);
    }
    if (record.Get(uf::USER_NUMBER) != position) continue;
    ++valid;
    EXPECT_FALSE(record.Get(uf::USER_NAME).empty());
    EXPECT_FALSE(record.Get(uf::USER_CITY_STATE).empty());
    const std::string_view phone = record.Get(uf::PHONE);
    ASSERT_EQ(phone.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
      ASSERT_TRUE(i == 3 || i == 7 ? phone[i] == '-' : std::isdigit(phone[i])) << phone;
    }
    area_codes.insert(std::string(phone.substr(0, 3)));
    levels.insert(record.Get(uf::SECURITY_LEVEL));

    const DecodedDate birthday = Unpack(record.Get(uf::BIRTHDAY));
    EXPECT_GE(birthday.year, 1935);
    EXPECT_LE(birthday.year, 2010);
    for (uint16_t word : {record.Get(uf::BIRTHDAY), record.Get(uf::LAST_CALL_DATE),
                          record.Get(uf::DATE_FIRST_ON)}) {
      const DecodedDate d = Unpack(word);
      ASSERT_TRUE(d.month >= 1 && d.month <= 12 && d.day >= 1) << word;
      ASSERT_EQ(CivilFromDays(Days(word)).day, d.day) << word;  // a real calendar day
    }
    EXPECT_LE(Days(record.Get(uf::LAST_CALL_DATE)), today);
    EXPECT_LE(Days(record.Get(uf::DATE_FIRST_ON)), Days(record.Get(uf::LAST_CALL_DATE)));
    EXPECT_GE(Unpack(record.Get(uf::DATE_FIRST_ON)).year, 1986);
    const uint16_t time = record.Get(uf::LAST_CALL_TIME);
    EXPECT_LE(time >> 11, 23);
    EXPECT_LE((time >> 5) & 63, 59);
    EXPECT_LE(time & 31, 29);
    const int8_t yes_no = record.Get(uf::DEFAULT_YES_NO);
    EXPECT_TRUE(yes_no >= 0 && yes_no <= 2);
    // Only letters A..Z among the access flags.
    EXPECT_EQ(record.Get(uf::ACCESS_RESTRICTION_FLAGS) & ~0x07FFFFFEu, 0u);
    EXPECT_EQ(record.bytes()[uf::TOTAL_TIME_ON.offset] == 0,
              record.Get(uf::TOTAL_NUMBER_OF_CALLS) == 0);
  }
  EXPECT_EQ(UserRecord(bytes + kUserRecordSize).Get(uf::SECURITY_LEVEL), 255);  // the sysop
  // About 3% deleted or invalid.
  EXPECT_GE(valid, 1999 * 94 / 100);
  EXPECT_LE(valid, 1999 * 99 / 100);
  EXPECT_GE(levels.size(), 6u);
  EXPECT_GE(area_codes.size(), 4u);
  // é è ö ü ñ ç ß Å, as code page 437 stores them.
  for (const uint8_t letter : {0x82, 0x8A, 0x94, 0x81, 0xA4, 0x87, 0xE1, 0x8F}) {
    EXPECT_EQ(accented.count(letter), 1u) << std::hex << int{letter};
  }
}

// The demo's list of local users, name, address and town line two blanks apart (the last
// column padded too), fits an 80-column screen whoever the criteria pick, on any seed.
TEST_F(SampleBbsFilesTest, LocalUsersFitOneScreenLine) {
  const std::set<std::string> local_exchanges = {"555-201", "555-234", "555-267", "555-312",
                                                 "555-389"};
  std::size_t widest[3] = {0, 0, 0};
  int local = 0;
  for (uint64_t seed : {1, 2, 3}) {
    for (int position = 1; position < 5000; ++position) {
      const auto bytes = MakeUserRecord(position, Options(5000, seed));
      const UserRecord record(bytes.data());
      if (!local_exchanges.count(std::string(record.Get(uf::PHONE).substr(0, 7)))) continue;
      ++local;
      widest[0] = std::max(widest[0], record.Get(uf::USER_REAL_NAME).size());
      widest[1] = std::max(widest[1], record.Get(uf::USER_ADDRESS).size());
      widest[2] = std::max(
          widest[2], record.Get(uf::USER_CITY_STATE).size() + 1 + record.Get(uf::USER_ZIP).size());
    }
  }
  EXPECT_GT(local, 3000);
  EXPECT_LE(widest[0] + 2 + widest[1] + 2 + widest[2] + 2, 80u)
      << widest[0] << " " << widest[1] << " " << widest[2];
}

TEST_F(SampleBbsFilesTest, RecordsBeyondTheSignedRangeAreNeverValid) {
  SampleOptions options = Options(kMaxRecords);
  options.invalid_percent = 0;
  int valid = 0;
  for (int position = 1; position < kMaxRecords; ++position) {
    const auto bytes = MakeUserRecord(position, options);
    const int16_t number = UserRecord(bytes.data()).Get(uf::USER_NUMBER);
    if (number == position) ++valid;
    if (position >= 32768) {
      ASSERT_EQ(number, static_cast<int16_t>(static_cast<uint16_t>(position)));
    }
  }
  EXPECT_EQ(valid, 32767);
}

TEST_F(SampleBbsFilesTest, SmallestFiles) {
  EXPECT_EQ(std::filesystem::file_size(Write(Options(0), "EMPTY") / "DATA" / "USER.LST"), 0u);
  EXPECT_EQ(std::filesystem::file_size(Write(Options(1), "ONE") / "DATA" / "USER.LST"),
            kUserRecordSize);
  std::string error;
  EXPECT_FALSE(WriteSampleBbs((temp_.path() / "BIG").string(), Options(kMaxRecords + 1), error));
  EXPECT_FALSE(WriteSampleBbs((temp_.path() / "not.dos").string(), Options(5), error));
  EXPECT_NE(error.find("DOS name"), std::string::npos);
}

// The bytes of a seed are pinned: the generator draws every number in an order of its own
// making, never in one the compiler picks (the operands of +, * or a call), so every compiler
// gives these bytes. A change to the sample data changes the number on purpose, nothing else
// may; the README's CSV example pins the texts of another seed as well.
TEST(SampleBbsBytesTest, ASeedGivesTheSameBytesOnEveryCompiler) {
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a, 64 bits
  for (int position = 0; position < 3000; ++position) {
    for (const uint8_t byte : MakeUserRecord(position, Options(3000, 4))) {
      hash = (hash ^ byte) * 0x100000001B3ull;
    }
  }
  EXPECT_EQ(hash, 0xDB1A1F452712DADBull) << std::hex << hash;
}

TEST_F(SampleBbsFilesTest, SameSeedSameBytesAndShorterFilesArePrefixes) {
  const std::string a = ReadWholeFile(Write(Options(300, 11), "A") / "DATA" / "USER.LST");
  const std::string b = ReadWholeFile(Write(Options(300, 11), "B") / "DATA" / "USER.LST");
  const std::string shorter = ReadWholeFile(Write(Options(120, 11), "C") / "DATA" / "USER.LST");
  const std::string other = ReadWholeFile(Write(Options(300, 12), "D") / "DATA" / "USER.LST");
  EXPECT_EQ(a, b);
  EXPECT_EQ(shorter, a.substr(0, shorter.size()));
  EXPECT_NE(a, other);
  SampleOptions no_invalid = Options(300, 11);
  no_invalid.invalid_percent = 0;
  const std::string all_valid = ReadWholeFile(Write(no_invalid, "E") / "DATA" / "USER.LST");
  EXPECT_NE(a, all_valid);
  // Only the user numbers differ when the invalid records are turned off.
  int differing = 0;
  for (int position = 1; position < 300; ++position) {
    std::string x = a.substr(position * kUserRecordSize, kUserRecordSize);
    std::string y = all_valid.substr(position * kUserRecordSize, kUserRecordSize);
    if (x == y) continue;
    ++differing;
    // The number, and the names a deletion may have wiped with it.
    for (std::string* record : {&x, &y}) {
      record->replace(uf::USER_NUMBER.offset, 2, 2, '.');
      record->replace(0, uf::USER_ADDRESS.offset, uf::USER_ADDRESS.offset, '.');
    }
    EXPECT_EQ(x, y) << position;
  }
  EXPECT_GT(differing, 0);
}

// The demo's criteria (level 20 and up, a call in the last year, 18 or older, a local voice
// number) pick a list that is neither empty nor the whole file.
TEST_F(SampleBbsFilesTest, SampleConfigurationSelectsAVisibleList) {
  const std::filesystem::path dir = Write(Options(200));
  const std::string config = ReadWholeFile(dir / "SELVAN.CFG");
  for (const char* line :
       {"STATUS_PATH C:\\BBS\r\n", "SEARCH_SL >= 20\r\n", "SEARCH_LAST_CALL_DAYS <= 365\r\n",
        "SEARCH_AGE >= 18\r\n", "SEARCH_LOCAL_PHONE PHONE\r\n", "SINGLE_LINE 2\r\n",
        "OUTPUT_ENCODING UTF8\r\n", "OUTPUT_HEADER_PATH C:\\BBS\\HEADER.TXT\r\n",
        "OUTPUT_FOOTER_PATH C:\\BBS\\FOOTER.TXT\r\n",
        "\r\nUSER_REAL_NAME\r\nUSER_ADDRESS\r\nUSER_CITY_STATE_ZIP\r\n"}) {
    EXPECT_NE(config.find(line), std::string::npos) << line;
  }
  const std::string exchanges = ReadWholeFile(dir / "SELVAN.FON");
  ASSERT_EQ(exchanges.substr(0, 5), "555\r\n");
  std::set<std::string> local;
  std::size_t start = exchanges.find("\r\n", 5) + 2;  // behind the free second line
  for (std::size_t end; (end = exchanges.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    local.insert("555-" + exchanges.substr(start, end - start));
  }
  EXPECT_EQ(start, exchanges.size());
  EXPECT_GE(local.size(), 3u);
  for (const std::string& entry : local) EXPECT_EQ(entry.size(), 7u) << entry;

  const std::string users = ReadWholeFile(dir / "DATA" / "USER.LST");
  const auto* bytes = reinterpret_cast<const uint8_t*>(users.data());
  const int64_t today = DaysFromCivil(kToday);
  int selected = 0;
  for (int position = 1; position < 200; ++position) {
    const UserRecord record(bytes + position * kUserRecordSize);
    if (record.Get(uf::USER_NUMBER) != position) continue;
    const DecodedDate birthday = Unpack(record.Get(uf::BIRTHDAY));
    const int age = kToday.year - birthday.year -
                    ((kToday.month * 32 + kToday.day < birthday.month * 32 + birthday.day) ? 1 : 0);
    if (record.Get(uf::SECURITY_LEVEL) >= 20 &&
        today - Days(record.Get(uf::LAST_CALL_DATE)) <= 365 && age >= 18 &&
        local.count(std::string(record.Get(uf::PHONE).substr(0, 7)))) {
      ++selected;
    }
  }
  EXPECT_GE(selected, 10);
  EXPECT_LE(selected, 40);
}

// The characters of a UTF-8 text: every byte but the continuation bytes 0x80 to 0xBF.
std::size_t Utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (const char c : text) length += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return length;
}

// The demo as `make demo` runs it (the users and seed of tools/demo.sh): the sample directory
// made for today, selvan run on it with the sample configuration. The list holds the header,
// then exactly the users the criteria pick, in file order, one line each with the accented
// letters in UTF-8, aligned and no wider than an 80-column screen, then the footer.
TEST(SampleBbsProgramTest, SelvanListsTheUsersTheSampleConfigurationPicks) {
  TempDir temp;
  ProcessOptions options;
  options.directory = temp.path();
  ASSERT_EQ(RunProcess(SAMPLE_BBS_BINARY, {"--users", "200", "--seed", "1259", "BBS"}, options)
                .exit_status,
            0);
  options.directory = temp.path() / "BBS";
  options.environment["SELVAN_DRIVE_C"] = temp.path().string();
  const auto result = selvan::testing::RunSelvan({}, options);
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;

  // Today as selvan sees it (the generator took the same clock).
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const Date today{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  if (today.year > 2027) GTEST_SKIP() << "the records cannot hold dates after 2027";

  const std::string users = ReadWholeFile(temp.path() / "BBS" / "DATA" / "USER.LST");
  const auto* bytes = reinterpret_cast<const uint8_t*>(users.data());
  const std::set<std::string> local_exchanges = {"555-201", "555-234", "555-267", "555-312",
                                                 "555-389"};
  struct Expected {
    std::string name, address, city_line;
  };
  std::vector<Expected> expected;
  for (int position = 1; position < 200; ++position) {
    const UserRecord record(bytes + position * kUserRecordSize);
    if (record.Get(uf::USER_NUMBER) != position) continue;
    const DecodedDate birthday = Unpack(record.Get(uf::BIRTHDAY));
    const int age = today.year - birthday.year -
                    ((today.month * 32 + today.day < birthday.month * 32 + birthday.day) ? 1 : 0);
    const std::string phone(record.Get(uf::PHONE));
    if (record.Get(uf::SECURITY_LEVEL) >= 20 &&
        DaysFromCivil(today) - Days(record.Get(uf::LAST_CALL_DATE)) <= 365 && age >= 18 &&
        local_exchanges.count(phone.substr(0, 7))) {
      expected.push_back({Cp437ToUtf8(record.Get(uf::USER_REAL_NAME)),
                          Cp437ToUtf8(record.Get(uf::USER_ADDRESS)),
                          Cp437ToUtf8(record.Get(uf::USER_CITY_STATE)) + " " +
                              std::string(record.Get(uf::USER_ZIP))});
    }
  }
  ASSERT_GE(expected.size(), 10u);

  const std::string list = ReadWholeFile(temp.path() / "BBS" / "MAILLIST.TXT");
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = list.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    lines.push_back(list.substr(start, end - start));
  }
  const std::string header = SampleHeader();
  const std::string footer = SampleFooter();
  ASSERT_EQ(list.substr(0, header.size()), header);
  ASSERT_EQ(list.substr(list.size() - footer.size()), footer);
  const std::size_t header_lines = 3, footer_lines = 2;
  ASSERT_EQ(lines.size(), header_lines + expected.size() + footer_lines) << list;
  const std::size_t width = Utf8Length(lines[header_lines]);
  EXPECT_LE(width, 80u);
  bool accented = false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string& line = lines[header_lines + i];
    const std::size_t address = line.find("  " + expected[i].address + "  ");
    const std::size_t city_line = line.find("  " + expected[i].city_line + "  ");
    EXPECT_TRUE(line.starts_with(expected[i].name + "  ") && address != std::string::npos &&
                city_line > address)
        << line;
    EXPECT_EQ(Utf8Length(line), width) << "columns are aligned: " << line;
    accented = accented || Utf8Length(line) != line.size();
  }
  EXPECT_TRUE(accented) << "no accented letter in the demo's list";
}

TEST(SampleBbsProgramTest, WritesTheDirectoryAndTheAllFieldsConfigurations) {
  TempDir temp;
  ProcessOptions options;
  options.directory = temp.path();
  const auto result =
      RunProcess(SAMPLE_BBS_BINARY,
                 {"--users", "50", "--seed", "5", "--today", "2024-02-29", "--all-fields-config",
                  "BLOCK.CFG", "--all-fields-single-line", "LINES.CFG", "bench"},
                 options);
  ASSERT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(std::filesystem::file_size(temp.path() / "bench" / "DATA" / "USER.LST"),
            50 * kUserRecordSize);
  for (const auto& [name, gap] : {std::pair{"BLOCK", "0"}, {"LINES", "2"}}) {
    SCOPED_TRACE(name);
    const std::string config = temp.Read(std::string(name) + ".CFG");
    std::string expected = "STATUS_PATH C:\\BENCH\r\nOUTPUT_PATH " + std::string(name) +
                           ".TXT\r\nSINGLE_LINE " + gap + "\r\n";
    for (const OutputField& field : kOutputFields) expected += std::string(field.keyword) + "\r\n";
    EXPECT_NE(config.find(expected), std::string::npos) << config;
    EXPECT_EQ(config.find("SEARCH_"), std::string::npos);
  }
  EXPECT_EQ(kOutputFields.size(), 68u);
  std::set<std::string_view> keywords;
  for (const OutputField& field : kOutputFields) keywords.insert(field.keyword);
  EXPECT_EQ(keywords.size(), 68u);

  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"--users", "65536", "x"},
                                               {"--today", "2026-02-30", "x"},
                                               {"--today", "2030-01-01", "x"},
                                               {"--bogus", "x"},
                                               {"a", "b"}}) {
    EXPECT_EQ(RunProcess(SAMPLE_BBS_BINARY, args, options).exit_status, 2);
  }
}

}  // namespace
}  // namespace selvan::sample
