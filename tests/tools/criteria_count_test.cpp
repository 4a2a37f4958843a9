// The check's count of the users each criterion lets through, held against a count made by hand
// from the sample BBS's records: every field decoded from its bytes here, the dates worked out
// with the sample generator's own calendar, not the program's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "platform/posix_file_system.h"
#include "process_runner.h"
#include "run/check.h"
#include "sample_bbs.h"

namespace selvan {
namespace {

namespace fs = std::filesystem;
namespace ub = host_bytes::user;
using sample::Date;
using sample::DaysFromCivil;

constexpr Date kToday{2024, 6, 15};

// What the criteria look at in one valid user, read from the record's bytes.
struct HandUser {
  int level = 0;
  int download_level = 0;
  uint32_t flags = 0;  // bit c - 64 for the letter of code c
  Date birthday;
  Date last_call;
  std::string phone;
};

uint16_t Word(const uint8_t* record, std::size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

Date DateAt(const uint8_t* record, std::size_t offset) {
  const uint16_t word = Word(record, offset);
  return {1900 + (word >> 9), (word >> 5) & 0x0F, word & 0x1F};
}

// The valid users of a user file: the records whose user number is their position.
std::vector<HandUser> ValidUsers(const std::string& file) {
  std::vector<HandUser> users;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const std::size_t records = file.size() / host_bytes::kUserRecordLength;
  for (std::size_t position = 1; position < records; ++position) {
    const uint8_t* record = bytes + position * host_bytes::kUserRecordLength;
    if (Word(record, ub::USER_NUMBER.offset) != position) continue;
    HandUser user;
    user.level = record[ub::SECURITY_LEVEL.offset];
    user.download_level = record[ub::DOWNLOAD_SECURITY_LEVEL.offset];
    for (std::size_t k = 0; k < 4; ++k) {
      user.flags |= uint32_t{record[ub::ACCESS_RESTRICTION_FLAGS.offset + k]} << (8 * k);
    }
    user.birthday = DateAt(record, ub::BIRTHDAY.offset);
    user.last_call = DateAt(record, ub::LAST_CALL_DATE.offset);
    const uint8_t length = record[ub::PHONE.offset];
    user.phone.assign(reinterpret_cast<const char*>(record + ub::PHONE.offset + 1), length);
    users.push_back(user);
  }
  return users;
}

uint32_t Letters(std::string_view letters) {
  uint32_t set = 0;
  for (char c : letters) set |= uint32_t{1} << (c - 64);
  return set;
}

bool Before(int month, int day, const Date& date) {
  return month < date.month || (month == date.month && day < date.day);
}

int AgeOf(const HandUser& user) {
  return kToday.year - user.birthday.year -
         (Before(kToday.month, kToday.day, user.birthday) ? 1 : 0);
}

int64_t DaysSinceLastCall(const HandUser& user) {
  return DaysFromCivil(kToday) - DaysFromCivil(user.last_call);
}

bool IsLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days to the next birthday, a 29 February one kept on 28 February in other years.
int64_t DaysToBirthday(const HandUser& user) {
  const auto on = [&](int year) {
    const int day = user.birthday.month == 2 && user.birthday.day == 29 && !IsLeap(year)
                        ? 28
                        : user.birthday.day;
    return DaysFromCivil({year, user.birthday.month, day});
  };
  const int64_t today = DaysFromCivil(kToday);
  const int64_t this_year = on(kToday.year);
  return this_year >= today ? this_year - today : on(kToday.year + 1) - today;
}

struct HandCriterion {
  std::string shown;  // as the check names it: keyword and value
  std::function<bool(const HandUser&)> holds;
};

// The check's lines under its criteria heading.
std::vector<std::string> CriteriaLines(const std::string& report) {
  const std::string heading = "\nCriteria, in the order a run tests them\n";
  std::vector<std::string> lines;
  std::size_t at = report.find(heading);
  if (at == std::string::npos) return lines;
  at += heading.size();
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos && end != at;
       at = end + 1) {
    lines.push_back(report.substr(at, end - at));
  }
  return lines;
}

class CriteriaCountTest : public ::testing::Test {
 protected:
  CriteriaCountTest() {
    sample::SampleOptions options;
    options.records = 2000;
    options.seed = 11;
    options.today = kToday;
    std::string error;
    EXPECT_TRUE(sample::WriteSampleBbs((dir_.path() / "BBS").string(), options, error)) << error;
    users_ = ValidUsers(testing::ReadWholeFile(dir_.path() / "BBS" / "DATA" / "USER.LST"));
    // SELVAN.FON: the area code, a note, then one exchange a line.
    std::ifstream exchanges(dir_.path() / "BBS" / "SELVAN.FON");
    std::string area, line;
    std::getline(exchanges, area);
    std::getline(exchanges, line);
    area = area.substr(0, area.find('\r'));
    while (std::getline(exchanges, line)) {
      local_.insert(area + "-" + line.substr(0, line.find('\r')));
    }
  }

  bool Local(const HandUser& user) const { return local_.count(user.phone.substr(0, 7)) != 0; }

  // The check's report for the sample with `settings` as the criteria of its configuration.
  std::string Check(const std::string& settings) {
    dir_.Write("BBS/COUNTS.CFG",
               "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH COUNTS.TXT\r\n" + settings + "USER_NAME\r\n");
    const fs::path cwd = fs::current_path();
    EXPECT_EQ(::setenv("SELVAN_DRIVE_C", dir_.path().c_str(), 1), 0);
    fs::current_path(dir_.path() / "BBS");
    std::string report;
    {
      PosixFileSystem files;
      EXPECT_EQ(
          RunCheck({"COUNTS.CFG"}, {kToday.year, kToday.month, kToday.day}, files, files, report),
          0);
    }
    fs::current_path(cwd);
    EXPECT_EQ(::unsetenv("SELVAN_DRIVE_C"), 0);
    return report;
  }

  // The lines the check should give for `criteria` (in the selection's order), counted by hand.
  std::vector<std::string> ByHand(const std::vector<HandCriterion>& criteria) const {
    std::vector<std::string> lines;
    std::vector<HandUser> through = users_;
    for (std::size_t k = 0; k < criteria.size(); ++k) {
      std::erase_if(through, [&](const HandUser& user) { return !criteria[k].holds(user); });
      std::string line = (k == 0 ? "" : "then ") + criteria[k].shown + ": " +
                         Grouped(static_cast<int64_t>(through.size()));
      if (k == 0) line += " of " + Grouped(static_cast<int64_t>(users_.size())) + " valid users";
      lines.push_back("  " + line);
      EXPECT_FALSE(through.empty()) << criteria[k].shown << " leaves nobody: a weak sample";
    }
    EXPECT_LT(through.size() * 4, users_.size()) << "the criteria leave too many";
    return lines;
  }

  // 1,234: written from the last digit back.
  static std::string Grouped(int64_t number) {
    std::string reversed;
    for (int digits = 0; digits == 0 || number > 0; ++digits, number /= 10) {
      if (digits > 0 && digits % 3 == 0) reversed.push_back(',');
      reversed.push_back(static_cast<char>('0' + number % 10));
    }
    return std::string(reversed.rbegin(), reversed.rend());
  }

  testing::TempDir dir_;
  std::vector<HandUser> users_;
  std::set<std::string> local_;
};

TEST_F(CriteriaCountTest, EachCriterionInTheOrderTheSelectionTestsThem) {
  ASSERT_GT(users_.size(), 1000u);
  // Written in another order than the selection tests them; the check counts in its order.
  const std::string report = Check(
      "SEARCH_LOCAL_PHONE PHONE\r\n"
      "SEARCH_LAST_CALL_DAYS <= 1100\r\n"
      "SEARCH_AGE >= 30\r\n"
      "SEARCH_AR >= A\r\n"
      "SEARCH_DSL <> 30\r\n"
      "SEARCH_SL >= 20\r\n");
  EXPECT_EQ(CriteriaLines(report),
            ByHand({
                {"SEARCH_SL >= 20", [](const HandUser& u) { return u.level >= 20; }},
                {"SEARCH_DSL <> 30", [](const HandUser& u) { return u.download_level != 30; }},
                {"SEARCH_AR >= A",
                 [](const HandUser& u) { return (u.flags & Letters("A")) == Letters("A"); }},
                {"SEARCH_AGE >= 30", [](const HandUser& u) { return AgeOf(u) >= 30; }},
                {"SEARCH_LAST_CALL_DAYS <= 1100",
                 [](const HandUser& u) { return DaysSinceLastCall(u) <= 1100; }},
                {"SEARCH_LOCAL_PHONE PHONE (the PHONE field)",
                 [&](const HandUser& u) { return Local(u); }},
            }))
      << report;
}

TEST_F(CriteriaCountTest, TheRemotePhoneAndTheBirthdayWindow) {
  const std::string report = Check(
      "SEARCH_BIRTHDAY_DAYS <= 120\r\n"
      "SEARCH_REMOTE_PHONE PHONE\r\n"
      "SEARCH_AGE < 60\r\n"
      "SEARCH_AR <= ABCDFMPSTXZ\r\n");
  EXPECT_EQ(CriteriaLines(report),
            ByHand({
                {"SEARCH_AR <= ABCDFMPSTXZ",
                 [](const HandUser& u) { return (u.flags & ~Letters("ABCDFMPSTXZ")) == 0; }},
                {"SEARCH_AGE < 60", [](const HandUser& u) { return AgeOf(u) < 60; }},
                {"SEARCH_REMOTE_PHONE PHONE (the PHONE field)",
                 [&](const HandUser& u) { return !Local(u); }},
                {"SEARCH_BIRTHDAY_DAYS <= 120",
                 [](const HandUser& u) { return DaysToBirthday(u) <= 120; }},
            }))
      << report;
}

TEST_F(CriteriaCountTest, NoCriterionListsEveryValidUser) {
  EXPECT_EQ(CriteriaLines(Check("")),
            std::vector<std::string>{"  none: a run lists every valid user"});
}

}  // namespace
}  // namespace selvan
