/*
 * Checks the texts and widths of the output fields against values worked out by hand and against
 * each other. A test sets stored bytes in a record that starts as zeros, renders a slot and
 * compares the text; several also measure the same record and check the width entry. One crafted
 * record runs through all 68 slots, small tables cover the edges of single rules, and a closing
 * test feeds in random records to check bounds that must hold for any bytes.
 */
#include "report/field_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "host_bytes/host_bytes.h"

namespace selvan {
namespace {

namespace uf = host_bytes::user;
using host_bytes::PackDate;
using host_bytes::UserRecordBytes;

constexpr int kSlotCount = 68;

UserRecord Record(const UserRecordBytes& bytes) {
  return UserRecord(bytes.data());
}

// Many values sit on edges: 0, 0xFFFF, negative numbers, bytes that are no printable character, a
// phone longer than its column. The date word 0xBADB splits into 7, 4 and 5 bits as 93, 6 and 27.
// The time word 0x6DAF splits into 5, 6 and 5 bits as 13, 45 and 15, the last counting steps of
// two seconds, hence 30.
UserRecordBytes CraftedRecord() {
  UserRecordBytes r;
  r.Set(uf::USER_NAME, "JOHN SMITH")
      .Set(uf::USER_REAL_NAME, "John Q. Public")
      .Set(uf::USER_ADDRESS, "12 ELM ST")
      .Set(uf::USER_COMPUTER_TYPE, "IBM PC")
      .Set(uf::USER_CITY_STATE, "SPRINGFIELD, IL")
      .Set(uf::USER_ZIP, "62701")
      .Set(uf::SYSOP_NOTE, "quiet one")
      .SetWord(uf::LAST_CALL_DATE, 0xBADB)  // 06/27/93
      .SetWord(uf::LAST_CALL_TIME, 0x6DAF)  // 13:45:30
      .Set(uf::PASSWORD, "SECRET")
      .Set(uf::PHONE, "217-555-0100")
      .Set(uf::PHONE_2, "217-555-0199")
      .Set(uf::EXTRA_STRING_1, "one")
      .Set(uf::EXTRA_STRING_2, "two")
      .Set(uf::EXTRA_STRING_3, "THREE")
      .Set(uf::EXTRA_DATE_1, 2005, 3, 5)
      .SetWord(uf::EXTRA_DATE_2, 0)
      .Set(uf::EXTRA_NUMBER_1, 0)
      .Set(uf::EXTRA_NUMBER_2, 1)
      .Set(uf::EXTRA_NUMBER_3, 0xFFFF)
      .Set(uf::EXTRA_NUMBER_4, 1234)
      .Set(uf::EXTRA_CHARACTER_1, '\0')
      .Set(uf::EXTRA_CHARACTER_2, 'X')
      .Set(uf::EXTRA_CHARACTER_3, '\xFF')
      .Set(uf::EXTRA_CHARACTER_4, ' ')
      .Set(uf::EXTRA_PHONE, "1-217-555-01234");
  for (uint8_t k = 1; k <= 20; ++k) r.Put(uf::VOTES.offset + k - 1, {k});
  // The six-byte reals hold the exponent in the first byte, with 129 for 2^0, and the sign in the
  // top bit of the last. For 1234.5 the exponent 0x8B gives 2^10 and the bytes 0x1A and 0x50 give
  // the factor 1.20556640625. For -7.25 the exponent 0x83 gives 2^2, and 0xE8 is the sign plus
  // 0x68, the factor 1.8125; 4 times that is 7.25.
  r.Fill(uf::CALL_SPREAD.offset, uf::CALL_SPREAD.count, 255)
      .Set(uf::TOTAL_TIME_ON, {0x8B, 0x00, 0x00, 0x00, 0x50, 0x1A})    // 1234.5
      .Set(uf::UPLOAD_KBYTES, {0x83, 0x00, 0x00, 0x00, 0x00, 0xE8})    // -7.25
      .Set(uf::DOWNLOAD_KBYTES, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55})  // exponent 0: zero
      .Set(uf::USER_NUMBER, 17)
      .Set(uf::PRIVATE_POST, 0xFFFF)
      .Set(uf::PUBLIC_POST, 12)
      .Set(uf::FEEDBACK, 3)
      .Set(uf::TOTAL_NUMBER_OF_CALLS, 1000)
      .Set(uf::NUMBER_OF_UPLOADS, 4)
      .Set(uf::NUMBER_OF_DOWNLOADS, 5)
      .Set(uf::FOWARDED_MAIL, 0xFFFF)
      .Set(uf::HIGHEST_BAUD, 9600)
      .Set(uf::MINUTES_ON_SYSTEM_LAST_CALL, 45)
      .Set(uf::MAIL_CREDIT, 6)
      .Set(uf::MAIL_DEBIT, 7)
      .Set(uf::FILE_POINTS, 8)
      .Set(uf::MINUTES_IN_TIME_BANK, 9)
      .Set(uf::BIRTHDAY, 1960, 6, 27)
      .Set(uf::SECURITY_LEVEL, 255)
      .Set(uf::DOWNLOAD_SECURITY_LEVEL, 10)
      .Set(uf::HELP_LEVEL, 2)
      .Set(uf::NUMBER_OS_SCREEN_COLUMNS, 80)
      .Set(uf::NUMBER_OF_SCREEN_LINES, 25)
      .Set(uf::NUMBER_OF_CALLS_TO_SYSTEM_TODAY, 1)
      .Set(uf::ILLEGAL_LOGON_ATTEMPTS, 0)
      .Set(uf::GENDER, 'M')
      .Set(uf::DEFAULT_YES_NO, 1)
      .Set(uf::ACCESS_RESTRICTION_FLAGS, {0x0B, 0x00, 0x00, 0xFC})  // A, C, Z; bits of no letter
      .Set(uf::SPECIAL_FLAGS, {0x21, 0x00, 0x80})                   // flags 0, 5 and 23
      .Set(uf::DATE_FIRST_ON, 1985, 1, 1)
      .Set(uf::EXPIRATION_DATE, 1999, 12, 31);
  for (uint8_t j = 0; j < 20; ++j) r.Put(uf::COLORS.offset + j, {j});
  r.Set(uf::TIME_DEPOSITED_IN_BANK_LAST_CALL, 30)
      .Set(uf::TIME_WITHDRAW_FROM_BANK_LAST_CALL, 0)
      .Set(uf::ADJUSTED_TIME_DATE_OF_LAST_CALL, -300)
      .Set(uf::CONFIGURATION_FLAGS, {0xFD, 0xFF, 0xFF})  // A and C of the three used
      .Set(uf::LAST_MESSAGE_SECTION, 3)
      .Set(uf::LAST_FILE_SECTION, 0xFFFF);
  return r;
}

// The fixed widths: 8 for the dates and the time, 12 for the phones, 1 for the characters.
int FixedWidth(int slot) {
  // These lists stand apart from the field table, so the property test compares the table with an
  // independent answer. For a slot not named here the result 0 means that its width is an entry.
  for (int s : {7, 8, 15, 16, 45, 57, 58}) {
    if (slot == s) return 8;
  }
  for (int s : {10, 11, 25}) {
    if (slot == s) return 12;
  }
  for (int s : {21, 22, 23, 24, 53}) {
    if (slot == s) return 1;
  }
  return 0;
}

Today TodayOn(int year, int month, int day) {
  return MakeToday(CalendarDate{year, month, day});
}

std::string Render(int slot, const UserRecord& record, const RenderOptions& options) {
  FieldWidths widths{};
  std::string text;
  RenderField(slot, record, widths, options, text);
  return text;
}

TEST(FieldRenderTest, EverySlotOfACraftedRecord) {
  struct Case {
    int slot;
    std::string text;
    int width;  // 100 + k for width entry k, else the fixed width
  };
  // Slots 19, 32 and 65 show the stored 0xFFFF as 65535, while slot 38 shows it as -1. Slot 25 has
  // 15 characters in a field 12 wide: the text comes out whole, with the fixed width returned
  // beside it. Slots 28 and 29 show reals without their fraction.
  const Case cases[] = {
      {1, "John Smith", 101},
      {2, "John Q. Public", 102},
      {3, "12 ELM ST", 103},
      {4, "IBM PC", 104},
      {5, "SPRINGFIELD, IL 62701", 105},
      {6, "quiet one", 106},
      {7, "06/27/93", 8},
      {8, "13:45:30", 8},
      {9, "********", 107},
      {10, "217-555-0100", 12},
      {11, "217-555-0199", 12},
      {12, "one", 108},
      {13, "two", 109},
      {14, "THREE", 110},
      {15, "03/05/05", 8},
      {16, "00/00/00", 8},
      {17, "0", 111},
      {18, "1", 112},
      {19, "65535", 113},
      {20, "1234", 114},
      {21, std::string(1, '\0'), 1},
      {22, "X", 1},
      {23, "\xFF", 1},
      {24, " ", 1},
      {25, "1-217-555-01234", 12},
      {26, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20", 115},
      {27, "255,255,255,255,255,255,255,255,255,255,255,255,255,255,255", 116},
      {28, "1234", 117},
      {29, "-7", 118},
      {30, "0", 119},
      {31, "#17", 120},
      {32, "65535", 121},
      {33, "12", 122},
      {34, "3", 123},
      {35, "1000", 124},
      {36, "4", 125},
      {37, "5", 126},
      {38, "-1", 127},
      {39, "9600", 128},
      {40, "45", 129},
      {41, "6", 130},
      {42, "7", 131},
      {43, "8", 132},
      {44, "9", 133},
      {45, "06/27/60", 8},
      {46, "255", 134},
      {47, "10", 135},
      {48, "2", 136},
      {49, "80", 137},
      {50, "25", 138},
      {51, "1", 139},
      {52, "0", 140},
      {53, "M", 1},
      {54, "Yes", 141},
      {55, "@ACZ", 142},
      {56, "AFX", 143},
      {57, "01/01/85", 8},
      {58, "12/31/99", 8},
      {59, "False,0,1,2,3,4,5,6,7,8,9,True,10,11,12,13,14,15,16,17,18,19", 144},
      {60, "30", 145},
      {61, "0", 146},
      {62, "-300", 147},
      {63, "AC", 148},
      {64, "3", 149},
      {65, "65535", 150},
      {66, "66", 151},
      {67, "SPRINGFIELD, IL", 152},
      {68, "62701", 153},
  };
  static_assert(std::size(cases) == kSlotCount);

  const UserRecordBytes bytes = CraftedRecord();
  const Today today = TodayOn(2026, 12, 22);
  const RenderOptions options{&today, false};
  FieldWidths widths{};
  // Entry k holds 100 + k, so the returned width tells which entry was read: slot 67 must give
  // 152. The fixed widths are all below 100 and cannot be mistaken for one.
  for (int k = 1; k <= kWidthEntries; ++k) widths[k] = static_cast<uint8_t>(100 + k);

  // Starts with text in it, and later holds the text of the previous slot, so a RenderField that
  // appended would fail at the first row.
  std::string text = "left over";
  for (const Case& c : cases) {
    const uint8_t width = RenderField(c.slot, Record(bytes), widths, options, text);
    EXPECT_EQ(text, c.text) << "slot " << c.slot;
    EXPECT_EQ(width, c.width) << "slot " << c.slot;
    EXPECT_EQ(WidthEntryOfSlot(c.slot), c.width >= 100 ? c.width - 100 : 0) << "slot " << c.slot;
  }
  EXPECT_EQ(WidthEntryOfSlot(0), 0);
  EXPECT_EQ(WidthEntryOfSlot(kSlotCount + 1), 0);
}

TEST(FieldRenderTest, RenderingReusesTheCallersString) {
  const UserRecordBytes bytes = CraftedRecord();
  const Today today = TodayOn(2026, 12, 22);
  const RenderOptions options{&today, true};
  const FieldWidths widths{};
  std::string text;
  // 128 bytes are more than the longest text, 90 characters for the colors, so the buffer has no
  // reason to move. An unchanged data() shows that no call swapped the caller's storage for new
  // storage.
  text.reserve(128);
  const char* const buffer = text.data();
  for (int round = 0; round < 2; ++round) {
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      RenderField(slot, Record(bytes), widths, options, text);
      ASSERT_EQ(text.data(), buffer) << "slot " << slot;
    }
  }
}

TEST(FieldRenderTest, ProperCase) {
  // An upper-case letter stays after a character that is not a letter and is lowered after one
  // that is; no letter is raised, so "mCDONALD" keeps its small m. The strings with \x80 are split
  // in two because a hexadecimal escape takes in all the hexadecimal digits that follow, and A, B
  // and C are such digits.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"JOHN SMITH", "John Smith"},
      {"O'BRIEN", "O'Brien"},
      {"ANNE-MARIE", "Anne-Marie"},
      {"J.R. EWING", "J.R. Ewing"},
      {"4THE WIN", "4The Win"},
      {"mCDONALD", "mcdonald"},
      {"@ADMIN", "@Admin"},  // the at sign starts a word
      {"[ABC", "[abc"},      // 91 and above are letters
      {"\x80"
       "ABC",
       "\x80"
       "abc"},  // so are the bytes above 127
      {"a B", "a B"},
      {"ZZ TOP", "Zz Top"},
      {"", ""},
  };
  const RenderOptions options;
  for (const auto& [stored, expected] : cases) {
    UserRecordBytes bytes;
    bytes.Set(uf::USER_NAME, stored);
    EXPECT_EQ(Render(1, Record(bytes), options), expected) << stored;
  }
}

TEST(FieldRenderTest, NumberListsAndColors) {
  const RenderOptions options;
  UserRecordBytes zeros;
  const std::string votes = Render(26, Record(zeros), options);
  EXPECT_EQ(votes, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(votes.size(), 39u);
  EXPECT_EQ(Render(27, Record(zeros), options), "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
  const std::string colors = Render(59, Record(zeros), options);
  EXPECT_EQ(colors, "False,0,0,0,0,0,0,0,0,0,0,True,0,0,0,0,0,0,0,0,0,0");
  EXPECT_EQ(colors.size(), 50u);

  UserRecordBytes full;
  // With 255 in all bytes the lists reach their longest: 20 * 3 digits and 19 commas make 79, 15 *
  // 3 and 14 make 59. The colors come to 12 characters of heads and two lists of 39, together 90,
  // which is the limit in the property test.
  full.Fill(0, host_bytes::kUserRecordLength, 255);
  EXPECT_EQ(Render(26, Record(full), options).size(), 79u);
  EXPECT_EQ(Render(27, Record(full), options).size(), 59u);
  EXPECT_EQ(Render(59, Record(full), options),
            "False,255,255,255,255,255,255,255,255,255,255,"
            "True,255,255,255,255,255,255,255,255,255,255");

  UserRecordBytes mixed;
  mixed.Set(uf::COLORS, {9, 10, 99, 100, 101}).Put(uf::COLORS.offset + 10, {7});
  EXPECT_EQ(Render(59, Record(mixed), options),
            "False,9,10,99,100,101,0,0,0,0,0,True,7,0,0,0,0,0,0,0,0,0");
}

TEST(FieldRenderTest, CityLineKeepsItsBlank) {
  // Two empty parts leave the blank alone, and the measured entry must count it: 1 here, 10 for
  // "AKRON, OH ".
  const struct {
    std::string_view city, zip, text;
  } cases[] = {{"", "", " "}, {"AKRON, OH", "", "AKRON, OH "}, {"", "44301", " 44301"}};
  const RenderOptions options;
  for (const auto& c : cases) {
    UserRecordBytes bytes;
    bytes.Set(uf::USER_CITY_STATE, c.city).Set(uf::USER_ZIP, c.zip);
    EXPECT_EQ(Render(5, Record(bytes), options), c.text);
    FieldWidths widths{};
    MeasureFieldWidths(Record(bytes), widths, options);
    EXPECT_EQ(widths[5], c.text.size());
  }
}

TEST(FieldRenderTest, PasswordsAreMaskedUnlessShown) {
  // The mask is 8 characters whatever is stored, except that an empty password stays empty. Shown
  // passwords are put in proper case, and the measured width follows the same switch:
  // VERYLONGPASSWORD counts 8 or 16.
  const struct {
    std::string_view stored;
    bool show;
    std::string_view text;
  } cases[] = {
      {"", false, ""},
      {"X", false, "********"},
      {"SECRET", false, "********"},
      {"VERYLONGPASSWORD", false, "********"},
      {"", true, ""},
      {"SECRET", true, "Secret"},
      {"VERYLONGPASSWORD", true, "Verylongpassword"},
  };
  for (const auto& c : cases) {
    UserRecordBytes bytes;
    bytes.Set(uf::PASSWORD, c.stored);
    RenderOptions options;
    options.show_passwords = c.show;
    EXPECT_EQ(Render(9, Record(bytes), options), c.text) << c.stored << " " << c.show;
    FieldWidths widths{};
    MeasureFieldWidths(Record(bytes), widths, options);
    EXPECT_EQ(widths[7], c.text.size()) << c.stored << " " << c.show;
  }
}

TEST(FieldRenderTest, DefaultYesNoCodes) {
  // Codes 0 to 2 have names; the rest are shown as signed numbers. 0x80 is 128 - 256 = -128, the
  // lowest, and 0x7F the highest.
  const std::pair<uint8_t, std::string_view> cases[] = {
      {0, "Default"}, {1, "Yes"}, {2, "No"}, {3, "3"}, {0xFF, "-1"}, {0x7F, "127"}, {0x80, "-128"},
  };
  const RenderOptions options;
  for (const auto& [code, text] : cases) {
    UserRecordBytes bytes;
    bytes.Set(uf::DEFAULT_YES_NO, code);
    EXPECT_EQ(Render(54, Record(bytes), options), text) << int{code};
  }
}

TEST(FieldRenderTest, FlagLetters) {
  // Access bit n stands for the n-th letter and bit 0 for none. In the fourth row, bits 7, 8, 16
  // and 24 give G, H, P and X; bit 26 is Z, and the bits above it add nothing.
  const struct {
    std::array<uint8_t, 4> access;
    std::string_view text;
  } access_cases[] = {
      {{0x00, 0x00, 0x00, 0x00}, "@"},
      {{0x01, 0x00, 0x00, 0xF8}, "@"},  // only the bits that stand for no letter
      {{0x02, 0x00, 0x00, 0x04}, "@AZ"},
      {{0x80, 0x01, 0x01, 0x01}, "@GHPX"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "@ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
  };
  const RenderOptions options;
  for (const auto& c : access_cases) {
    UserRecordBytes bytes;
    bytes.Set(uf::ACCESS_RESTRICTION_FLAGS, {c.access[0], c.access[1], c.access[2], c.access[3]});
    EXPECT_EQ(Render(55, Record(bytes), options), c.text);
  }

  UserRecordBytes bytes;
  EXPECT_EQ(Render(56, Record(bytes), options), "");
  EXPECT_EQ(Render(63, Record(bytes), options), "");
  // For the special and configuration flags bit 0 is already A, one place lower than for the
  // access flags. All 24 special bits have letters, A to X.
  bytes.Set(uf::SPECIAL_FLAGS, {0xFF, 0xFF, 0xFF}).Set(uf::CONFIGURATION_FLAGS, {0xF8, 0xFF, 0xFF});
  EXPECT_EQ(Render(56, Record(bytes), options), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(Render(63, Record(bytes), options), "");  // only bits 0 to 2 are flags
  bytes.Set(uf::SPECIAL_FLAGS, {0x00, 0x01, 0x00}).Set(uf::CONFIGURATION_FLAGS, {0x02, 0x00, 0x00});
  EXPECT_EQ(Render(56, Record(bytes), options), "I");
  EXPECT_EQ(Render(63, Record(bytes), options), "B");
}

TEST(FieldRenderTest, UserNumberSignedAndUnsigned) {
  const RenderOptions options;
  UserRecordBytes bytes;
  // The 16 bytes are eight words of 0xFFFF, so the same stored bits are read as -1 or as 65535 by
  // the rule of the slot alone.
  bytes.Fill(uf::USER_NUMBER.offset, 16, 0xFF);  // USER_NUMBER to FOWARDED_MAIL
  EXPECT_EQ(Render(31, Record(bytes), options), "#-1");
  EXPECT_EQ(Render(32, Record(bytes), options), "65535");
  EXPECT_EQ(Render(38, Record(bytes), options), "-1");
  bytes.Set(uf::USER_NUMBER, 0x8000);
  EXPECT_EQ(Render(31, Record(bytes), options), "#-32768");
  bytes.Set(uf::SECURITY_LEVEL, 0xFF);
  EXPECT_EQ(Render(46, Record(bytes), options), "255");
  bytes.Set(uf::ADJUSTED_TIME_DATE_OF_LAST_CALL, 0x8000);
  EXPECT_EQ(Render(62, Record(bytes), options), "-32768");
}

TEST(FieldRenderTest, AgeAroundTheBirthday) {
  // The age is the year difference, less one when the birthday is still to come this year: 2026 -
  // 1960 = 66, but 65 for June 28 seen from June 27. The width is measured on the difference, so a
  // birth on 07/01/2026 shows "-1", two characters, with a measured width of 1, and a difference
  // of 10 measures 2 for the age "9".
  const struct {
    Today today;
    uint16_t birthday;
    std::string_view age;
    uint8_t measured;  // entry 51: the length of the year difference
  } cases[] = {
      {TodayOn(2026, 6, 27), PackDate(1960, 6, 27), "66", 2},  // birthday today
      {TodayOn(2026, 6, 27), PackDate(1960, 6, 28), "65", 2},  // tomorrow
      {TodayOn(2026, 6, 27), PackDate(1960, 6, 26), "66", 2},  // yesterday
      {TodayOn(2026, 6, 27), PackDate(1960, 7, 1), "65", 2},   // next month
      {TodayOn(2026, 6, 27), PackDate(1960, 5, 31), "66", 2},  // last month
      {TodayOn(2026, 12, 22), PackDate(1960, 6, 27), "66", 2},
      {TodayOn(2026, 1, 1), PackDate(1999, 12, 31), "26", 2},
      {TodayOn(2026, 6, 27), PackDate(2016, 12, 31), "9", 2},  // year difference 10
      {TodayOn(2026, 6, 27), PackDate(2026, 7, 1), "-1", 1},   // year difference 0
      {TodayOn(2000, 1, 15), PackDate(1960, 12, 31), "39", 2},
      {TodayOn(2026, 6, 27), PackDate(1926, 1, 1), "100", 3},
      {TodayOn(2026, 6, 27), 0, "126", 3},  // 00/00/00 is 1900
  };
  for (const auto& c : cases) {
    UserRecordBytes bytes;
    bytes.SetWord(uf::BIRTHDAY, c.birthday);
    const RenderOptions options{&c.today, false};
    EXPECT_EQ(Render(66, Record(bytes), options), c.age) << c.today.text;
    FieldWidths widths{};
    MeasureFieldWidths(Record(bytes), widths, options);
    EXPECT_EQ(widths[51], c.measured) << c.today.text;
  }
}

TEST(MeasureFieldWidthsTest, EntriesAreTheLongestTextsAndNeverDrop) {
  const RenderOptions options;
  UserRecordBytes short_name, long_name;
  short_name.Set(uf::USER_NAME, "ALICE");
  long_name.Set(uf::USER_NAME, "BARTHOLOMEW Q");
  // Both orders must end at 13, the length of "BARTHOLOMEW Q": the longer name raises the entry
  // when it comes second, and the shorter one must not lower it when it does.
  for (const bool long_first : {false, true}) {
    FieldWidths widths{};
    MeasureFieldWidths(Record((long_first ? long_name : short_name)), widths, options);
    MeasureFieldWidths(Record((long_first ? short_name : long_name)), widths, options);
    EXPECT_EQ(widths[1], 13);
  }
}

TEST(MeasureFieldWidthsTest, MeasuresTheRenderedTexts) {
  const UserRecordBytes bytes = CraftedRecord();
  // Today is the birthday in the record, so the age and the year difference are both 66, and the
  // age text fits the entry measured on the difference.
  const Today today = TodayOn(2026, 6, 27);
  for (const bool show : {false, true}) {
    const RenderOptions options{&today, show};
    FieldWidths widths{};
    MeasureFieldWidths(Record(bytes), widths, options);
    std::string text;
    for (int slot = 1; slot < kSlotCount; ++slot) {
      const int entry = WidthEntryOfSlot(slot);
      if (entry == 0) continue;
      const uint8_t width = RenderField(slot, Record(bytes), widths, options, text);
      EXPECT_EQ(width, text.size()) << "slot " << slot;
    }
    EXPECT_EQ(widths[51], 2);
    EXPECT_EQ(widths[0], 0);  // the unused index stays untouched
  }
}

// Random bytes in a heap block of exactly one record, so that the sanitizer build catches any
// read past its end; a random today for the age.
TEST(FieldRenderPropertyTest, AnyRecordRendersInsideItsBytesAndWidthsNeverDrop) {
  // The fixed seed repeats the same record bytes on each run, so a failing round can be reached
  // again. `widths` is kept across the rounds and gathers the maxima of the records so far.
  std::mt19937 random(1993);
  FieldWidths widths{};
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    auto block = std::make_unique<uint8_t[]>(kUserRecordSize);
    for (std::size_t j = 0; j < kUserRecordSize; ++j) {
      // Many length bytes over their room, and many zero bytes.
      const uint32_t r = random();
      // Bits 8 and 9 decide and the low 8 bits give the value, so about one byte in four is forced
      // to zero whatever its value would have been.
      block[j] = (r & 0x300) == 0 ? 0 : static_cast<uint8_t>(r);
    }
    const UserRecord record(block.get());
    // The day is drawn without regard to the month, so combinations such as February 31 occur. A
    // year as early as 1980 can lie before a random birthday, which gives negative ages.
    const Today today =
        TodayOn(1980 + static_cast<int>(random() % 60), 1 + static_cast<int>(random() % 12),
                1 + static_cast<int>(random() % 31));
    const RenderOptions options{&today, (random() & 1) != 0};

    const FieldWidths before = widths;
    MeasureFieldWidths(record, widths, options);
    for (int k = 1; k <= kWidthEntries; ++k) ASSERT_GE(widths[k], before[k]) << "entry " << k;

    // Measured alone, every entry is exactly the length of the text it owns (the age's is
    // measured on the year difference).
    FieldWidths alone{};
    MeasureFieldWidths(record, alone, options);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      const int entry = WidthEntryOfSlot(slot);
      // Slot 66 is left out here: its age can be longer or shorter than the difference that was
      // measured.
      if (entry == 0 || slot == 66) continue;
      RenderField(slot, record, alone, options, text);
      ASSERT_EQ(alone[entry], text.size()) << "slot " << slot;
    }

    // These widths come from all records so far, so a text may be shorter than its entry but not
    // longer. For the age, a difference of -9 may become -10, one character more.
    for (int slot = 1; slot <= kSlotCount; ++slot) {
      const uint8_t width = RenderField(slot, record, widths, options, text);
      ASSERT_LE(text.size(), 90u) << "slot " << slot;
      const int entry = WidthEntryOfSlot(slot);
      if (entry == 0) {
        ASSERT_EQ(width, FixedWidth(slot)) << "slot " << slot;
        continue;
      }
      ASSERT_EQ(width, widths[entry]) << "slot " << slot;
      // The age may be one character longer than the year difference it is measured on.
      ASSERT_LE(text.size(), width + (slot == 66 ? 1u : 0u)) << "slot " << slot;
    }
  }
}

}  // namespace
}  // namespace selvan
