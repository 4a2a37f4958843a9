#include "report/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <variant>

#include "host_bytes/host_bytes.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

// Slots of the fields used here.
constexpr uint8_t kUserName = 1;
constexpr uint8_t kRealName = 2;
constexpr uint8_t kCityLine = 5;
constexpr uint8_t kLastCallTime = 8;
constexpr uint8_t kPassword = 9;
constexpr uint8_t kExtraString1 = 12;
constexpr uint8_t kExtraString2 = 13;
constexpr uint8_t kVotes = 26;
constexpr uint8_t kTotalTimeOn = 28;
constexpr uint8_t kUserNumber = 31;
constexpr uint8_t kPrivatePost = 32;
constexpr uint8_t kFowardedMail = 38;
constexpr uint8_t kBirthday = 45;
constexpr uint8_t kSecurityLevel = 46;
constexpr uint8_t kDefaultYesNo = 54;
constexpr uint8_t kExpirationDate = 58;
constexpr uint8_t kAdjustedTime = 62;
constexpr uint8_t kUserAge = 66;
constexpr uint8_t kUserCityState = 67;
constexpr uint8_t kUserZip = 68;

SortKey Up(uint8_t slot) {
  return {slot, false};
}
SortKey Down(uint8_t slot) {
  return {slot, true};
}

// Users stored at positions 1, 2, 3, ... as a user file holds them; every one is numbered by
// its position. Sort gives the list order as positions; read-agains are counted.
class UserOrderTest : public ::testing::Test {
 protected:
  UserRecordBytes& AddUser() {
    users.emplace_back();
    users.back().Number(static_cast<int>(users.size()));
    return users.back();
  }

  std::vector<int> Order(const std::vector<SortKey>& keys) {
    UserOrder order(keys, options, std::pmr::get_default_resource(), sort_room);
    for (const UserRecordBytes& user : users) order.Add(UserRecord(user.data()));
    reads.clear();
    EXPECT_TRUE(order.Sort(ReadAgain()));
    std::vector<int> positions;
    for (std::size_t i = 0; i < order.size(); ++i) positions.push_back(order.PositionAt(i));
    return positions;
  }

  // Reads from `users`, or from `changed` where a test put the host's later version.
  ReadUserAgain ReadAgain() {
    return [this](int32_t position, uint8_t* bytes) {
      reads.push_back(position);
      if (failing_read == position) return ReadAgain::kFailed;
      if (gone.count(position) != 0) return ReadAgain::kGone;
      const UserRecordBytes& user = changed.count(position) != 0
                                        ? changed.at(position)
                                        : users.at(static_cast<std::size_t>(position - 1));
      std::copy(user.array().begin(), user.array().end(), bytes);
      return ReadAgain::kSameUser;
    };
  }

  Today today = MakeToday({2026, 6, 15});
  RenderOptions options{&today, false};
  std::vector<UserRecordBytes> users;
  std::map<int32_t, UserRecordBytes> changed;
  std::set<int32_t> gone;
  int32_t failing_read = -1;
  std::vector<int32_t> reads;
  bool sort_room = true;
};

TEST_F(UserOrderTest, NumbersOrderByValueNotByText) {
  struct Case {
    const char* what;
    uint8_t slot;
    std::vector<std::function<void(UserRecordBytes&)>> users;
    std::vector<int> ascending;  // positions
  };
  auto word = [](host_bytes::WordAt field, int value) {
    return [=](UserRecordBytes& u) { u.Set(field, value); };
  };
  auto byte = [](host_bytes::ByteAt field, int value) {
    return [=](UserRecordBytes& u) { u.Set(field, value); };
  };
  const Case cases[] = {
      {"unsigned 16-bit: 65535 is the largest, 10 after 9",
       kPrivatePost,
       {word(f::PRIVATE_POST, 0xFFFF), word(f::PRIVATE_POST, 10), word(f::PRIVATE_POST, 9)},
       {3, 2, 1}},
      {"signed 16-bit: FFFF is -1",
       kFowardedMail,
       {word(f::FOWARDED_MAIL, 5), word(f::FOWARDED_MAIL, -1), word(f::FOWARDED_MAIL, 0),
        word(f::FOWARDED_MAIL, -32768)},
       {4, 2, 3, 1}},
      {"signed 16-bit: ADJUSTED_TIME_DATE_OF_LAST_CALL",
       kAdjustedTime,
       {word(f::ADJUSTED_TIME_DATE_OF_LAST_CALL, 32767),
        word(f::ADJUSTED_TIME_DATE_OF_LAST_CALL, -2)},
       {2, 1}},
      {"unsigned 8-bit: 200 after 30 after 9",
       kSecurityLevel,
       {byte(f::SECURITY_LEVEL, 200), byte(f::SECURITY_LEVEL, 9), byte(f::SECURITY_LEVEL, 30)},
       {2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    users.clear();
    for (const auto& set : c.users) set(AddUser());
    EXPECT_EQ(Order({Up(c.slot)}), c.ascending);
    std::vector<int> descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(Order({Down(c.slot)}), descending);
  }
}

TEST_F(UserOrderTest, UserNumberOrdersByNumberNotByItsText) {
  // #10 would come before #9 as a text.
  for (int n = 1; n <= 12; ++n) AddUser();
  std::vector<int> expected(12);
  std::iota(expected.rbegin(), expected.rend(), 1);
  EXPECT_EQ(Order({Down(kUserNumber)}), expected);
}

TEST_F(UserOrderTest, RealsOrderByTheirExactValue) {
  const std::array<uint8_t, 6> zero_with_sign = {0, 0x12, 0x34, 0, 0, 0x80};
  const std::array<uint8_t, 6> zero_with_fraction = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  AddUser().Set(f::TOTAL_TIME_ON, 1.4);                 // 1: lists "1"
  AddUser().Set(f::TOTAL_TIME_ON, 1.2);                 // 2: lists "1"
  AddUser().Set(f::TOTAL_TIME_ON, -3.0);                // 3
  AddUser().Set(f::TOTAL_TIME_ON, zero_with_sign);      // 4: zero ("-0")
  AddUser().Set(f::TOTAL_TIME_ON, 1e10);                // 5
  AddUser().Set(f::TOTAL_TIME_ON, -0.5);                // 6: lists "-0"
  AddUser().Set(f::TOTAL_TIME_ON, 0.0);                 // 7: zero
  AddUser().Set(f::TOTAL_TIME_ON, 0.5);                 // 8
  AddUser().Set(f::TOTAL_TIME_ON, zero_with_fraction);  // 9: zero
  AddUser().Set(f::TOTAL_TIME_ON, -1e-30);              // 10
  AddUser().Set(f::TOTAL_TIME_ON, 1.2 + 1e-11);         // 11: just above user 2
  // The three zeros are tied and keep their file order in both directions.
  EXPECT_EQ(Order({Up(kTotalTimeOn)}), (std::vector<int>{3, 6, 10, 4, 7, 9, 8, 2, 11, 1, 5}));
  EXPECT_EQ(Order({Down(kTotalTimeOn)}), (std::vector<int>{5, 1, 11, 2, 8, 4, 7, 9, 10, 6, 3}));
}

TEST_F(UserOrderTest, DatesOrderByFullYearAsStoredAndTheTimeByTheDay) {
  AddUser().Set(f::BIRTHDAY, 2000, 1, 1);                     // 1: 01/01/00
  AddUser().Set(f::BIRTHDAY, 1999, 12, 31);                   // 2: 12/31/99
  AddUser().SetWord(f::BIRTHDAY, (99 << 9) | (13 << 5) | 1);  // 3: month 13 of 1999
  AddUser().SetWord(f::BIRTHDAY, (99 << 9) | (0 << 5) | 9);   // 4: month 0 of 1999
  AddUser().Set(f::BIRTHDAY, 1985, 6, 15);                    // 5
  AddUser().Set(f::BIRTHDAY, 2027, 1, 2);                     // 6: the latest year a word holds
  AddUser().SetWord(f::BIRTHDAY, 0);                          // 7: 00/00/00
  AddUser().Set(f::BIRTHDAY, 1999, 1, 30);                    // 8
  EXPECT_EQ(Order({Up(kBirthday)}), (std::vector<int>{7, 5, 4, 8, 2, 3, 1, 6}));

  users.clear();
  AddUser().Set(f::EXPIRATION_DATE, 2001, 3, 4);
  AddUser().Set(f::EXPIRATION_DATE, 1998, 3, 4);
  EXPECT_EQ(Order({Up(kExpirationDate)}), (std::vector<int>{2, 1}));

  users.clear();
  AddUser().Set(f::LAST_CALL_TIME, 23, 59, 58);
  AddUser().Set(f::LAST_CALL_TIME, 0, 0, 0);
  AddUser().Set(f::LAST_CALL_TIME, 12, 30, 0);
  AddUser().Set(f::LAST_CALL_TIME, 9, 5, 2);  // 09:05:02 before 12:30:00
  EXPECT_EQ(Order({Up(kLastCallTime)}), (std::vector<int>{2, 4, 3, 1}));
}

TEST_F(UserOrderTest, AgeOrdersByTheAgeListedNegativeIncluded) {
  // Today is 06/15/26.
  AddUser().Set(f::BIRTHDAY, 1996, 6, 16);  // 1: 29, the birthday comes tomorrow
  AddUser().Set(f::BIRTHDAY, 2027, 1, 1);   // 2: -1
  AddUser().Set(f::BIRTHDAY, 1996, 6, 15);  // 3: 30 today
  AddUser().Set(f::BIRTHDAY, 2021, 1, 1);   // 4: 5
  AddUser().Set(f::BIRTHDAY, 1996, 1, 1);   // 5: 30
  EXPECT_EQ(Order({Up(kUserAge)}), (std::vector<int>{2, 4, 1, 3, 5}));
}

TEST_F(UserOrderTest, TextsCompareFoldedToUpperCaseByteByByte) {
  AddUser().Set(f::USER_REAL_NAME, "_ADMIN");  // 1
  AddUser().Set(f::USER_REAL_NAME, "zed");     // 2: folded ZED, before _ (95)
  AddUser().Set(f::USER_REAL_NAME, "Alpha");   // 3
  AddUser().Set(f::USER_REAL_NAME, "ALPH");    // 4: the beginning of ALPHA comes first
  AddUser().Set(f::USER_REAL_NAME, "[x]");     // 5: [ (91) after Z
  AddUser().Set(f::USER_REAL_NAME,
                "\x81"
                "ber");                         // 6: byte 129 after every ASCII byte
  AddUser().Set(f::USER_REAL_NAME, "ALPHA");    // 7: tied with Alpha
  AddUser().Set(f::USER_REAL_NAME, "");         // 8: empty first
  AddUser().Set(f::USER_REAL_NAME, "alpha 2");  // 9
  AddUser().Set(f::USER_REAL_NAME,
                "\x9a"
                "BER");  // 10: 154, after 129; not folded
  EXPECT_EQ(Order({Up(kRealName)}), (std::vector<int>{8, 4, 3, 7, 9, 2, 5, 1, 6, 10}));
  EXPECT_EQ(Order({Down(kRealName)}), (std::vector<int>{10, 6, 1, 5, 2, 9, 3, 7, 4, 8}));
}

TEST_F(UserOrderTest, OtherFieldsOrderByTheirListedText) {
  // DEFAULT_YES_NO by its words, not its code; VOTES by the text of its list; USER_NAME
  // proper-cased (mCDONALD lists as mcdonald).
  AddUser().Set(f::DEFAULT_YES_NO, 1);  // Yes
  AddUser().Set(f::DEFAULT_YES_NO, 2);  // No
  AddUser().Set(f::DEFAULT_YES_NO, 0);  // Default
  EXPECT_EQ(Order({Up(kDefaultYesNo)}), (std::vector<int>{3, 2, 1}));

  users.clear();
  AddUser().Set(f::VOTES, {9});
  AddUser().Set(f::VOTES, {10});
  EXPECT_EQ(Order({Up(kVotes)}), (std::vector<int>{2, 1}));

  users.clear();
  AddUser().Name("MCDONALD");   // Mcdonald
  AddUser().Name("mCDONALD");   // mcdonald, the same folded: tied
  AddUser().Name("MC DONALD");  // Mc Donald: the blank first
  EXPECT_EQ(Order({Up(kUserName)}), (std::vector<int>{3, 1, 2}));
}

TEST_F(UserOrderTest, PasswordOrdersByTheTextListed) {
  AddUser().Set(f::PASSWORD, "ZEBRA");
  AddUser().Set(f::PASSWORD, "apple");
  AddUser().Set(f::PASSWORD, "");
  options.show_passwords = true;
  EXPECT_EQ(Order({Up(kPassword)}), (std::vector<int>{3, 2, 1}));
  // Masked, every password is the same ******** (the reader keeps PASSWORD out as a key then).
  options.show_passwords = false;
  EXPECT_EQ(Order({Up(kPassword)}), (std::vector<int>{3, 1, 2}));
}

TEST_F(UserOrderTest, LaterKeysBreakTiesAndDirectionsAreByKey) {
  // Level, then name descending, then the city line: two and three keys.
  auto user = [&](int level, const char* name, const char* city) {
    AddUser().Set(f::SECURITY_LEVEL, level).Name(name).Set(f::USER_CITY_STATE, city);
  };
  user(20, "BOB", "B");  // 1
  user(10, "AMY", "B");  // 2
  user(20, "CAT", "A");  // 3
  user(10, "AMY", "A");  // 4
  user(20, "BOB", "A");  // 5
  user(10, "ZOE", "C");  // 6
  EXPECT_EQ(Order({Up(kSecurityLevel), Down(kUserName)}), (std::vector<int>{6, 2, 4, 3, 1, 5}));
  EXPECT_EQ(Order({Up(kSecurityLevel), Down(kUserName), Up(kCityLine)}),
            (std::vector<int>{6, 4, 2, 3, 5, 1}));
  EXPECT_EQ(Order({Down(kSecurityLevel), Up(kUserName), Down(kCityLine)}),
            (std::vector<int>{1, 5, 3, 2, 4, 6}));
}

TEST_F(UserOrderTest, FourKeysAndUsersTiedOnAllOfThemKeepTheirFileOrder) {
  // Every combination of two values of four keys, twice: the second copy of each combination
  // follows the first in both directions.
  for (int copy = 0; copy < 2; ++copy) {
    for (int bits = 0; bits < 16; ++bits) {
      AddUser()
          .Set(f::SECURITY_LEVEL, (bits & 8) ? 50 : 5)
          .Set(f::EXTRA_STRING_1, (bits & 4) ? "b" : "A")
          .Set(f::BIRTHDAY, (bits & 2) ? 2000 : 1999, 1, 1)
          .Set(f::TOTAL_TIME_ON, (bits & 1) ? 2.5 : -2.5);
    }
  }
  const std::vector<SortKey> keys = {Up(kSecurityLevel), Down(kExtraString1), Up(kBirthday),
                                     Down(kTotalTimeOn)};
  std::vector<int> expected;
  for (int level : {0, 1}) {
    for (int text : {1, 0}) {
      for (int date : {0, 1}) {
        for (int real : {1, 0}) {
          const int bits = level * 8 + text * 4 + date * 2 + real;
          expected.push_back(bits + 1);
          expected.push_back(bits + 17);
        }
      }
    }
  }
  EXPECT_EQ(Order(keys), expected);
}

TEST_F(UserOrderTest, TiedUsersKeepTheirFileOrderInBothDirections) {
  for (int n = 0; n < 300; ++n) AddUser().Set(f::SECURITY_LEVEL, n % 3 == 0 ? 7 : 3);
  std::vector<int> threes, sevens;
  for (int n = 1; n <= 300; ++n) ((n - 1) % 3 == 0 ? sevens : threes).push_back(n);
  std::vector<int> up = threes, down = sevens;
  up.insert(up.end(), sevens.begin(), sevens.end());
  down.insert(down.end(), threes.begin(), threes.end());
  EXPECT_EQ(Order({Up(kSecurityLevel)}), up);
  EXPECT_EQ(Order({Down(kSecurityLevel)}), down);
}

TEST_F(UserOrderTest, TextsBeyondTheBytesKeptAreReadAgainAndComparedWhole) {
  const std::string head(kSortTextPrefix, 'M');
  AddUser().Set(f::EXTRA_STRING_1, head + "b").Set(f::SECURITY_LEVEL, 1);   // 1
  AddUser().Set(f::EXTRA_STRING_1, head + "A2").Set(f::SECURITY_LEVEL, 1);  // 2
  AddUser().Set(f::EXTRA_STRING_1, head).Set(f::SECURITY_LEVEL, 1);         // 3: kept whole
  AddUser().Set(f::EXTRA_STRING_1, "SHORT").Set(f::SECURITY_LEVEL, 1);      // 4
  AddUser().Set(f::EXTRA_STRING_1, head + "B").Set(f::SECURITY_LEVEL, 0);   // 5: ties with 1
  AddUser().Set(f::EXTRA_STRING_1, head + "a").Set(f::SECURITY_LEVEL, 1);   // 6
  EXPECT_EQ(Order({Up(kExtraString1), Up(kSecurityLevel)}), (std::vector<int>{3, 6, 2, 5, 1, 4}));
  // Only the users whose texts run on beyond the bytes kept are read again, once each.
  std::sort(reads.begin(), reads.end());
  EXPECT_EQ(reads, (std::vector<int32_t>{1, 2, 5, 6}));
  EXPECT_EQ(Order({Down(kExtraString1), Up(kSecurityLevel)}), (std::vector<int>{4, 5, 1, 2, 6, 3}));

  // Nothing is read again when the kept bytes tell every pair apart.
  users.clear();
  AddUser().Set(f::EXTRA_STRING_1, head + "X");
  AddUser().Set(f::EXTRA_STRING_1, "A" + head);
  EXPECT_EQ(Order({Up(kExtraString1)}), (std::vector<int>{2, 1}));
  EXPECT_TRUE(reads.empty());
}

TEST_F(UserOrderTest, UsersGoneWhenReadAgainAreStillOrderedAndAFailedReadStops) {
  const std::string head(kSortTextPrefix + 3, 'Q');
  for (const char* tail : {"C", "A", "B", "D"}) AddUser().Set(f::EXTRA_STRING_2, head + tail);
  gone = {3};
  // The user no longer there compares by an empty text: it is left out when written.
  EXPECT_EQ(Order({Up(kExtraString2)}), (std::vector<int>{3, 2, 1, 4}));
  // A host change seen when read again orders by what was read.
  gone.clear();
  changed[4] = UserRecordBytes(users[3]).Set(f::EXTRA_STRING_2, head + "0");
  EXPECT_EQ(Order({Up(kExtraString2)}), (std::vector<int>{4, 2, 3, 1}));

  failing_read = 2;
  UserOrder order({Up(kExtraString2)}, options);
  for (const UserRecordBytes& user : users) order.Add(UserRecord(user.data()));
  EXPECT_FALSE(order.Sort(ReadAgain()));
}

// ---------------------------------------------------------------------------------------------
// Against a plain model: every key's whole value worked out afresh, a stable sort of the users
// by them, on random users with many ties and long texts that share their first bytes.

using ModelValue = std::variant<std::string, double, std::tuple<int, int, int>, int64_t>;

ModelValue ModelKey(uint8_t slot, const UserRecordBytes& user, const RenderOptions& options) {
  const auto* bytes = user.data();
  auto word = [&](std::size_t offset) { return bytes[offset] | (bytes[offset + 1] << 8); };
  switch (slot) {
    case kTotalTimeOn: {  // (1 + F / 2^39) * 2^(E - 129): exact in a double
      const uint8_t* r = bytes + f::TOTAL_TIME_ON.offset;
      if (r[0] == 0) return 0.0;
      double fraction = r[5] & 0x7F;
      for (int i = 4; i >= 1; --i) fraction = fraction * 256 + r[i];
      const double value = std::ldexp(1 + std::ldexp(fraction, -39), r[0] - 129);
      return (r[5] & 0x80) ? -value : value;
    }
    case kBirthday: {
      const int w = word(f::BIRTHDAY.offset);
      return std::make_tuple(1900 + (w >> 9), (w >> 5) & 15, w & 31);
    }
    case kFowardedMail:
      return int64_t{static_cast<int16_t>(word(f::FOWARDED_MAIL.offset))};
    case kSecurityLevel:
      return int64_t{bytes[f::SECURITY_LEVEL.offset]};
    default: {
      std::string text;
      RenderField(slot, UserRecord(bytes), FieldWidths{}, options, text);
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // toupper in the C locale changes a-z only; compare as unsigned bytes.
      return text;
    }
  }
}

bool ModelLess(const ModelValue& a, const ModelValue& b) {
  if (const auto* text_a = std::get_if<std::string>(&a)) {
    const std::string& text_b = std::get<std::string>(b);
    return std::lexicographical_compare(
        text_a->begin(), text_a->end(), text_b.begin(), text_b.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
  }
  return a < b;
}

TEST_F(UserOrderTest, AgreesWithAPlainModelOnRandomUsers) {
  std::mt19937 random(15);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string long_head(kSortTextPrefix - 2, 'k');
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "A",
                                          "ab",
                                          "_x",
                                          "Zed",
                                          long_head,
                                          long_head + "aa",
                                          long_head + "AAb",
                                          long_head + "ab",
                                          long_head + "abZZZZZZ",
                                          long_head + "abzzzzzz0",
                                          "\x80\xff"};
  const std::vector<double> reals = {0, -0.0, 1.2, 1.4, -1.2, 1e-5, 123456.75, -7};
  // Postal codes as a bulk mailing meets them: of different lengths, with letters of either
  // case, some sharing their first characters.
  const std::vector<std::string> zips = {"",
                                         "1",
                                         "10115",
                                         "1011",
                                         "90210-1234",
                                         "90210",
                                         "J0K 1T9",
                                         "j0k 1t9",
                                         "SW1A 1AA",
                                         "sw1a",
                                         "0",
                                         "\x99"
                                         "1234"};
  const uint8_t slots[] = {kExtraString1,  kUserName, kTotalTimeOn,   kBirthday, kFowardedMail,
                           kSecurityLevel, kCityLine, kUserCityState, kUserZip};
  for (int n = 0; n < 400; ++n) {
    AddUser()
        .Set(f::EXTRA_STRING_1, texts[pick(static_cast<int>(texts.size()))])
        .Name(texts[pick(static_cast<int>(texts.size()))].substr(0, 36))
        .Set(f::USER_CITY_STATE, texts[pick(4)])
        .Set(f::USER_ZIP, zips[pick(static_cast<int>(zips.size()))])
        .Set(f::TOTAL_TIME_ON, reals[pick(static_cast<int>(reals.size()))])
        .Set(f::BIRTHDAY, 1995 + pick(8), 1 + pick(2), 1 + pick(2))
        .Set(f::FOWARDED_MAIL, pick(3) - 1)
        .Set(f::SECURITY_LEVEL, pick(3) * 100);
  }
  for (int round = 0; round < 60; ++round) {
    std::vector<SortKey> keys(1 + pick(4));
    for (SortKey& key : keys) key = {slots[pick(static_cast<int>(std::size(slots)))], pick(2) == 1};
    SCOPED_TRACE(round);
    std::vector<int> expected(users.size());
    std::iota(expected.begin(), expected.end(), 1);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      for (const SortKey& key : keys) {
        const ModelValue va = ModelKey(key.slot, users[a - 1], options);
        const ModelValue vb = ModelKey(key.slot, users[b - 1], options);
        if (ModelLess(va, vb)) return !key.descending;
        if (ModelLess(vb, va)) return key.descending;
      }
      return false;
    });
    ASSERT_EQ(Order(keys), expected);
  }
}

// The days to the next birthday, counted one day at a time from today on the calendar: the first
// day with the birthday's month and day, 28 February for a 29 February birthday in a year
// without one. None for a birthday that is no date in its year.
std::optional<int> ModelDaysToBirthday(const Today& today, uint16_t birthday) {
  using namespace std::chrono;
  const year_month_day born{year(1900 + (birthday >> 9)), month((birthday >> 5) & 15),
                            day(birthday & 31)};
  if (!born.ok()) return std::nullopt;
  const sys_days from{year_month_day{year(today.year), month(static_cast<unsigned>(today.month)),
                                     day(static_cast<unsigned>(today.day))}};
  for (int days = 0;; ++days) {
    const year_month_day on{from + std::chrono::days(days)};
    if (on.month() == born.month() && on.day() == born.day()) return days;
    if (born.month() == February && born.day() == day(29) && !on.year().is_leap() &&
        on.month() == February && on.day() == day(28)) {
      return days;
    }
  }
}

// NEXT_BIRTHDAY across the turn of the year and 29 February, in a leap year and in a common
// one, in both directions and with a second key: as the count of days orders them, the users
// whose birthday is no date after all others.
TEST_F(UserOrderTest, NextBirthdayOrdersAsTheCountOfDaysAndNoDatesLast) {
  const uint16_t birthdays[] = {host_bytes::PackDate(1960, 12, 31),
                                host_bytes::PackDate(1970, 1, 1),
                                host_bytes::PackDate(1980, 2, 28),
                                host_bytes::PackDate(1996, 2, 29),
                                host_bytes::PackDate(1981, 3, 1),
                                host_bytes::PackDate(1999, 2, 29),  // no date
                                host_bytes::PackDate(1975, 12, 30),
                                host_bytes::PackDate(1985, 1, 2),
                                host_bytes::PackDate(2000, 2, 29),
                                host_bytes::PackDate(1990, 13, 1),  // no date
                                host_bytes::PackDate(1990, 6, 15),
                                host_bytes::PackDate(1990, 4, 0),  // no date
                                0,
                                host_bytes::PackDate(1991, 6, 14),
                                host_bytes::PackDate(1960, 12, 31),
                                host_bytes::PackDate(1996, 2, 29)};
  for (const uint16_t birthday : birthdays) {
    AddUser().SetWord(f::BIRTHDAY, birthday).Name(users.size() % 2 == 0 ? "B" : "A");
  }
  const CalendarDate todays[] = {{2026, 12, 30}, {2026, 12, 31}, {2027, 1, 1},
                                 {2027, 2, 28},  {2028, 2, 28},  {2028, 2, 29},
                                 {2027, 3, 1},   {2028, 3, 1},   {2026, 6, 15}};
  for (const CalendarDate& date : todays) {
    today = MakeToday(date);
    SCOPED_TRACE(today.text);
    std::vector<std::optional<int>> days;
    for (const UserRecordBytes& user : users) {
      days.push_back(ModelDaysToBirthday(
          today, user.array()[f::BIRTHDAY.offset] | user.array()[f::BIRTHDAY.offset + 1] << 8));
      EXPECT_EQ(DaysToNextBirthday(UserRecord(user.data()), options), days.back());
    }
    for (const bool descending : {false, true}) {
      for (const bool by_name : {false, true}) {
        SortKey key = kNextBirthdaySortKey;
        key.descending = descending;
        std::vector<SortKey> keys = {key};
        if (by_name) keys.push_back(Down(kUserName));
        std::vector<int> expected(users.size());
        std::iota(expected.begin(), expected.end(), 1);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
          const std::optional<int>& da = days[static_cast<std::size_t>(a - 1)];
          const std::optional<int>& db = days[static_cast<std::size_t>(b - 1)];
          if (da.has_value() != db.has_value()) return da.has_value();
          if (da != db) return descending ? *da > *db : *da < *db;
          return by_name && users[a - 1].array()[1] > users[b - 1].array()[1];
        });
        EXPECT_EQ(Order(keys), expected)
            << (descending ? "descending" : "ascending") << (by_name ? ", then by name" : "");
      }
    }
  }
  // Without today's date nobody has a next birthday: the order of the user file.
  RenderOptions no_today;
  EXPECT_EQ(DaysToNextBirthday(UserRecord(users[0].data()), no_today), std::nullopt);
}

// Every byte value is folded, or left alone, on its own, wherever it stands in the bytes kept.
TEST_F(UserOrderTest, EveryByteValueComparesAsThePlainModelSays) {
  for (int byte = 255; byte >= 0; --byte) {
    const char c = static_cast<char>(byte);
    AddUser().Set(f::EXTRA_STRING_1, std::string(1, c) + "xxxxxx" + c);
    AddUser().Set(f::EXTRA_STRING_1, "m" + std::string(6, c) + "m" + c);
  }
  for (const bool descending : {false, true}) {
    std::vector<ModelValue> values;
    for (const UserRecordBytes& user : users)
      values.push_back(ModelKey(kExtraString1, user, options));
    std::vector<int> expected(users.size());
    std::iota(expected.begin(), expected.end(), 1);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      return descending ? ModelLess(values[b - 1], values[a - 1])
                        : ModelLess(values[a - 1], values[b - 1]);
    });
    EXPECT_EQ(Order({{kExtraString1, descending}}), expected);
  }
}

// Thousands of users, hundreds of them tied on the first keys: the ranges that later keys order
// are large too. With or without room for the faster sort, the order is the same.
TEST_F(UserOrderTest, LargeTiedRangesAgreeWithThePlainModel) {
  std::mt19937 random(16);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::string head(kSortTextPrefix - 4, 'h');
  const std::vector<std::string> texts = {
      "", "b", "B", head + "ab", head + "abcdeF", head + "ABCDEF", head + "zz", "\xe9t\xe9"};
  for (int n = 0; n < 3000; ++n) {
    AddUser()
        .Set(f::EXTRA_STRING_1, texts[pick(static_cast<int>(texts.size()))])
        .Name(texts[pick(3)])
        .Set(f::FOWARDED_MAIL, pick(3) - 1)
        .Set(f::SECURITY_LEVEL, pick(2) * 100)
        .Set(f::BIRTHDAY, 1999 + pick(2), 12, 31);
  }
  const uint8_t slots[] = {kExtraString1, kUserName, kFowardedMail, kSecurityLevel, kBirthday};
  std::map<uint8_t, std::vector<ModelValue>> values;
  for (const uint8_t slot : slots) {
    for (const UserRecordBytes& user : users) values[slot].push_back(ModelKey(slot, user, options));
  }
  for (int round = 0; round < 12; ++round) {
    // Without the room for the faster sort every half round.
    sort_room = round % 2 == 0;
    std::vector<SortKey> keys = {{kSecurityLevel, pick(2) == 1}, {kFowardedMail, pick(2) == 1}};
    for (int more = pick(3); more > 0; --more) {
      keys.push_back({slots[pick(static_cast<int>(std::size(slots)))], pick(2) == 1});
    }
    SCOPED_TRACE(round);
    std::vector<int> expected(users.size());
    std::iota(expected.begin(), expected.end(), 1);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      for (const SortKey& key : keys) {
        const ModelValue& va = values[key.slot][a - 1];
        const ModelValue& vb = values[key.slot][b - 1];
        if (ModelLess(va, vb)) return !key.descending;
        if (ModelLess(vb, va)) return key.descending;
      }
      return false;
    });
    ASSERT_EQ(Order(keys), expected);
  }
}

}  // namespace
}  // namespace selvan
