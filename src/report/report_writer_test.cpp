#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "host_bytes/host_bytes.h"
#include "testing/memory_file_system.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

constexpr int kUserName = 1;
constexpr int kSysopNote = 6;
constexpr int kPhone = 10;
constexpr const char* kOutput = "C:\\LISTS\\MAIL.TXT";

class ReportWriterTest : public ::testing::Test {
 protected:
  ReportWriterTest() {
    settings.config.output_path = kOutput;
    settings.today = MakeToday({2026, 11, 1});
    List({kUserName, kPhone});
  }

  // The slots listed, in this order, as the configuration reader hands out positions.
  void List(std::initializer_list<int> slots) {
    settings.output_order.fill(0);
    settings.output_count = 0;
    for (int slot : slots) settings.output_order[slot] = ++settings.output_count;
  }

  static UserRecordBytes User(std::string_view name, std::string_view phone) {
    UserRecordBytes user;
    user.Name(name).Set(f::PHONE, phone);
    return user;
  }

  // Writes the users into the list's file and ends the list; true when every step succeeded.
  bool WriteList(const std::vector<UserRecordBytes>& users) {
    std::unique_ptr<TextOutput> sink = files.CreateTextOutput(files.PlanTextOutput(kOutput)).file;
    if (!sink) return false;
    ReportWriter writer(settings, *sink, controls);
    if (!writer.Begin()) return false;
    for (const UserRecordBytes& user : users) {
      if (!writer.WriteUser(UserRecord(user.data()), widths)) return false;
    }
    return writer.End(!users.empty()) && sink->Close() && sink->PutInPlace();
  }

  std::string Output() const { return files.Contents(kOutput); }

  Settings settings;
  MemoryFileSystem files;
  FieldWidths widths{};
  ControlCharacters controls = ControlCharacters::kAsStored;
};

TEST_F(ReportWriterTest, BlockLayoutIsOneLinePerFieldAndAnEmptyLine) {
  ASSERT_TRUE(WriteList({User("JOE SMITH", "555-123-4567"), User("ANN LEE", "555-9")}));
  EXPECT_EQ(Output(), "Joe Smith\r\n555-123-4567\r\n\r\nAnn Lee\r\n555-9\r\n\r\n");
}

TEST_F(ReportWriterTest, SingleLineLayoutPadsEveryColumnToWidthAndGap) {
  settings.config.single_line = 2;
  widths[1] = 10;  // the widest name measured
  ASSERT_TRUE(WriteList({User("JOE SMITHS", "555-123-4567"), User("ANN LEE", "555-9")}));
  EXPECT_EQ(Output(),
            "Joe Smiths  555-123-4567  \r\n"
            "Ann Lee     555-9         \r\n");
}

TEST_F(ReportWriterTest, GapOfOneLeavesATrailingBlank) {
  settings.config.single_line = 1;
  widths[1] = 3;
  ASSERT_TRUE(WriteList({User("BOB", "555-123-4567")}));
  EXPECT_EQ(Output(), "Bob 555-123-4567 \r\n");
}

TEST_F(ReportWriterTest, TextLongerThanItsColumnIsWrittenWholeAndShiftsTheLine) {
  settings.config.single_line = 2;
  widths[1] = 3;  // narrower than the name: the measuring pass did not see this user
  ASSERT_TRUE(WriteList({User("JOE SMITH", "555-123-4567"), User("AL", "555-1")}));
  EXPECT_EQ(Output(),
            "Joe Smith555-123-4567  \r\n"
            "Al   555-1         \r\n");
}

TEST_F(ReportWriterTest, ColumnsWiderThan255AreFilledWhole) {
  settings.config.single_line = 20;
  List({kSysopNote, kUserName});
  widths[6] = 250;
  widths[1] = 2;
  UserRecordBytes user;
  user.Name("AL").Set(f::SYSOP_NOTE, "NOTE");
  ASSERT_TRUE(WriteList({user}));
  EXPECT_EQ(Output(), "NOTE" + std::string(266, ' ') + "Al" + std::string(20, ' ') + "\r\n");
}

// A list on a terminal: the control characters in the users' texts are written out, so that a
// user's name cannot clear the screen or set the clipboard; the layout's own line ends and
// padding are untouched. In code page 437 the bytes 128 to 159 too, which a terminal may take
// for controls; in UTF-8 they are letters.
TEST_F(ReportWriterTest, OnATerminalControlCharactersAreWrittenOut) {
  const struct {
    const char* what;
    OutputFormat format;
    OutputEncoding encoding;
    uint8_t single_line;
    std::string list;
  } cases[] = {
      {"blocks", OutputFormat::kText, OutputEncoding::kCp437, 0,
       "A\\x1B[2J\\x07\\x9BB\\x7F\r\n555-1\r\n\r\n"
       "Plain\r\n555-2\r\n\r\n"},
      {"blocks in UTF-8", OutputFormat::kText, OutputEncoding::kUtf8, 0,
       "A\\x1B[2J\\x07\xC2\xA2"
       "B\\x7F\r\n555-1\r\n\r\n"
       "Plain\r\n555-2\r\n\r\n"},
      // The grown text takes its room out of the padding, down to the gap: the next column
      // stays in line where the column has room.
      {"single lines", OutputFormat::kText, OutputEncoding::kCp437, 2,
       "A\\x1B[2J\\x07\\x9BB\\x7F    555-1         \r\n"
       "Plain                    555-2         \r\n"},
      {"CSV rows", OutputFormat::kCsv, OutputEncoding::kCp437, 0,
       "SYSOP_NOTE,PHONE\r\n"
       "A\\x1B[2J\\x07\\x9BB\\x7F,555-1\r\n"
       "Plain,555-2\r\n"},
      {"JSON Lines escape them anyway", OutputFormat::kJson, OutputEncoding::kUtf8, 0,
       "{\"SYSOP_NOTE\":\"A\\u001b[2J\\u0007\xC2\xA2"
       "B\x7F\",\"PHONE\":\"555-1\"}\n"
       "{\"SYSOP_NOTE\":\"Plain\",\"PHONE\":\"555-2\"}\n"},
  };
  List({kSysopNote, kPhone});
  controls = ControlCharacters::kWrittenOut;
  UserRecordBytes hostile;
  hostile
      .Set(f::SYSOP_NOTE,
           "A\x1B[2J\a\x9B"
           "B\x7F")
      .Set(f::PHONE, "555-1");
  UserRecordBytes plain;
  plain.Set(f::SYSOP_NOTE, "Plain").Set(f::PHONE, "555-2");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings.config.output_format = c.format;
    settings.config.output_encoding = c.encoding;
    settings.config.single_line = c.single_line;
    widths[kSysopNote] = 23;  // room for the stored 9 and more
    ASSERT_TRUE(WriteList({hostile, plain}));
    EXPECT_EQ(Output(), c.list);
  }

  // A CR LF in a text is the user's, not the layout's; kept as stored, the bytes stay.
  settings.config.output_format = OutputFormat::kText;
  settings.config.output_encoding = OutputEncoding::kCp437;
  settings.config.single_line = 0;
  UserRecordBytes lines;
  lines.Set(f::SYSOP_NOTE, "ONE\r\nTWO").Set(f::PHONE, "555-3");
  ASSERT_TRUE(WriteList({lines}));
  EXPECT_EQ(Output(), "ONE\\x0D\\x0ATWO\r\n555-3\r\n\r\n");
  controls = ControlCharacters::kAsStored;
  ASSERT_TRUE(WriteList({hostile, lines}));
  EXPECT_EQ(Output(),
            "A\x1B[2J\a\x9B"
            "B\x7F\r\n555-1\r\n\r\nONE\r\nTWO\r\n555-3\r\n\r\n");
}

TEST_F(ReportWriterTest, RepeatedKeywordLeavesItsEarlierPositionEmpty) {
  // USER_NAME, PHONE, USER_NAME: the name keeps the later position 3; position 1 is empty.
  settings.output_order.fill(0);
  settings.output_order[kPhone] = 2;
  settings.output_order[kUserName] = 3;
  settings.output_count = 3;
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "555-1\r\nJoe\r\n\r\n");

  settings.config.single_line = 1;
  widths[1] = 4;
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "555-1        Joe  \r\n");
}

TEST_F(ReportWriterTest, PositionsAbove255KeepTheirOrder) {
  settings.output_order.fill(0);
  settings.output_order[kPhone] = 300;
  settings.output_order[kUserName] = 299;
  settings.output_order[kSysopNote] = 301;  // beyond the positions handed out: not written
  settings.output_count = 300;
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
}

TEST_F(ReportWriterTest, FieldsSeeTodayAndThePasswordSetting) {
  constexpr int kPassword = 9, kUserAge = 66;
  List({kPassword, kUserAge});
  UserRecordBytes user;
  user.Set(f::PASSWORD, "SECRET").Set(f::BIRTHDAY, 1960, 6, 27);
  ASSERT_TRUE(WriteList({user}));
  EXPECT_EQ(Output(), "********\r\n66\r\n\r\n");
  settings.config.show_passwords = true;
  ASSERT_TRUE(WriteList({user}));
  EXPECT_EQ(Output(), "Secret\r\n66\r\n\r\n");
}

TEST_F(ReportWriterTest, NoMatchLineReplacesAnExistingList) {
  files.AddFile(kOutput, std::string(10000, 'x'));
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "No users matched the search criteria!\r\n");
}

// The users' entries are buffered and handed to the sink in blocks, and whenever asked; a sink
// that refuses the bytes stops the writer, and after a stop what is buffered goes to the sink
// as far as it takes it. (The sink is the new file of the list, not yet in place.)
TEST_F(ReportWriterTest, TheSinkGetsTheEntriesInBlocksWhenAskedAndAfterAStop) {
  std::unique_ptr<TextOutput> sink = files.CreateTextOutput(files.PlanTextOutput(kOutput)).file;
  ASSERT_NE(sink, nullptr);
  const auto flushed = [&] {
    EXPECT_TRUE(sink->Flush());
    return files.Unfinished(kOutput);
  };
  {
    ReportWriter writer(settings, *sink);
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
    EXPECT_EQ(flushed(), "");  // buffered
    ASSERT_TRUE(writer.HandOn());
    EXPECT_EQ(flushed(), "Joe\r\n555-1\r\n\r\n");
    // 14 bytes a user: a block of 64 KiB is handed on by itself.
    int users = 1;
    while (files.Unfinished(kOutput).size() == 14) {
      ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
      ++users;
      (void)flushed();
    }
    EXPECT_EQ(users, 1 + (64 * 1024 + 13) / 14);
    ASSERT_TRUE(writer.WriteUser(UserRecord(User("ANN", "555-2").data()), widths));
    writer.Abandon();
    EXPECT_TRUE(flushed().ends_with("Ann\r\n555-2\r\n\r\n"));
  }

  files.FaultsFor(kOutput).write_limit = 10;
  sink = files.CreateTextOutput(files.PlanTextOutput(kOutput)).file;
  ASSERT_NE(sink, nullptr);
  ReportWriter writer(settings, *sink);
  ASSERT_TRUE(writer.Begin());
  ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
  EXPECT_FALSE(writer.HandOn() && sink->Flush());
  EXPECT_EQ(sink->error().reason, "No space left on device");
  EXPECT_EQ(files.Unfinished(kOutput), "Joe\r\n555-1");  // what fitted
}

// CSV rows and UTF-8 texts.
class ListFormatTest : public ReportWriterTest {
 protected:
  ListFormatTest() { settings.config.output_format = OutputFormat::kCsv; }

  static UserRecordBytes Noted(std::string_view note) {
    UserRecordBytes user;
    user.Set(f::SYSOP_NOTE, note).Set(f::PHONE, "555-1");
    return user;
  }
};

TEST_F(ListFormatTest, CsvQuotesFieldsWithCommasQuotesAndLineEnds) {
  struct Case {
    const char* note;
    const char* field;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"", ""},
      {"Smith, Joe", "\"Smith, Joe\""},
      {"Al \"Big\" Lee", "\"Al \"\"Big\"\" Lee\""},
      {"\"", "\"\"\"\""},
      {"\"\"x\"", "\"\"\"\"\"x\"\"\""},
      {"first\rsecond", "\"first\rsecond\""},
      {"first\nsecond", "\"first\nsecond\""},
      {"semi;colon 'single' \t tab", "semi;colon 'single' \t tab"},
  };
  List({kSysopNote, kPhone});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    ASSERT_TRUE(WriteList({Noted(c.note)}));
    EXPECT_EQ(Output(), std::string("SYSOP_NOTE,PHONE\r\n") + c.field + ",555-1\r\n");
  }
}

TEST_F(ListFormatTest, CsvRowsFollowThePositionsAndIgnoreSingleLine) {
  // USER_NAME, PHONE, USER_NAME: position 1 is held by no field and makes no empty column.
  settings.output_order.fill(0);
  settings.output_order[kPhone] = 2;
  settings.output_order[kUserName] = 3;
  settings.output_count = 3;
  settings.config.single_line = 3;
  widths[1] = 20;
  ASSERT_TRUE(WriteList({User("JOE", "555-1"), User("ANN LEE", "555-123-4567")}));
  EXPECT_EQ(Output(), "PHONE,USER_NAME\r\n555-1,Joe\r\n555-123-4567,Ann Lee\r\n");
}

// A cell that a spreadsheet would run as a formula becomes a text cell: quoted, behind an
// apostrophe. A number stays a number; the guard is for CSV only and can be turned off.
TEST_F(ListFormatTest, CsvCellsThatWouldStartAFormulaBecomeText) {
  struct Case {
    const char* note;
    const char* cell;
  };
  const Case cases[] = {
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
      {"+1+2", "\"'+1+2\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1:A9)", "\"'@SUM(A1:A9)\""},
      {"\tTAB", "\"'\tTAB\""},
      {"\r=1", "\"'\r=1\""},
      {"=", "\"'=\""},
      {"-", "\"'-\""},
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},  // quoted anyway: one apostrophe
      {"=1,2", "\"'=1,2\""},
      {"-12", "-12"},  // numbers stay numbers
      {"-3.5", "-3.5"},
      {"-.5", "-.5"},
      {"-1.2.3", "\"'-1.2.3\""},
      {"plain", "plain"},
      {"a=b", "a=b"},
      {" =1", " =1"},
      {"", ""},
  };
  List({kSysopNote, kPhone});
  for (const bool utf8 : {false, true}) {
    settings.config.output_encoding = utf8 ? OutputEncoding::kUtf8 : OutputEncoding::kCp437;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.note);
      ASSERT_TRUE(WriteList({Noted(c.note)}));
      EXPECT_EQ(Output(), std::string("SYSOP_NOTE,PHONE\r\n") + c.cell + ",555-1\r\n");
    }
  }
  // After the translation to UTF-8 as before it: an accented letter starts no formula.
  ASSERT_TRUE(WriteList({Noted("=caf\x82"), Noted("\x82=1")}));
  EXPECT_EQ(Output(), "SYSOP_NOTE,PHONE\r\n\"'=caf\u00E9\",555-1\r\n\u00E9=1,555-1\r\n");

  settings.config.csv_formulas = CsvFormulas::kAllow;
  ASSERT_TRUE(WriteList({Noted("=1+2"), Noted("@A, B")}));
  EXPECT_EQ(Output(), "SYSOP_NOTE,PHONE\r\n=1+2,555-1\r\n\"@A, B\",555-1\r\n");

  settings.config.csv_formulas = CsvFormulas::kGuard;
  settings.config.output_format = OutputFormat::kText;
  ASSERT_TRUE(WriteList({Noted("=1+2")}));
  EXPECT_EQ(Output(), "=1+2\r\n555-1\r\n\r\n");
}

// Every field that can begin so is guarded: the access flags always begin with "@", a stored
// character can be one; the numbers the list writes, signed or not, stay numbers.
TEST_F(ListFormatTest, TheFormulaGuardCoversEveryKindOfField) {
  constexpr int kGender = 53, kAccessFlags = 55, kForwardedMail = 38, kDefaultYesNo = 54,
                kTotalTimeOn = 28, kUserCityState = 67, kUserZip = 68;
  List({kAccessFlags, kGender, kForwardedMail, kDefaultYesNo, kTotalTimeOn, kUserCityState,
        kUserZip});
  UserRecordBytes user;
  user.Set(f::ACCESS_RESTRICTION_FLAGS, {0x0A, 0, 0, 0})  // A and C
      .Set(f::GENDER, '+')
      .Set(f::FOWARDED_MAIL, -5)
      .Set(f::DEFAULT_YES_NO, -3)
      .Set(f::TOTAL_TIME_ON, -12.0)
      .Set(f::USER_CITY_STATE, "@Home")
      .Set(f::USER_ZIP, "-1 AB");
  UserRecordBytes no_flags;
  no_flags.Set(f::GENDER, 'M').Set(f::USER_ZIP, "-12345");
  ASSERT_TRUE(WriteList({user, no_flags}));
  EXPECT_EQ(Output(),
            "ACCESS_RESTRICTION_FLAGS,GENDER,FOWARDED_MAIL,DEFAULT_YES_NO,TOTAL_TIME_ON,"
            "USER_CITY_STATE,USER_ZIP\r\n"
            "\"'@AC\",\"'+\",-5,-3,-12,\"'@Home\",\"'-1 AB\"\r\n"
            "\"'@\",M,0,Default,0,,-12345\r\n");
}

// A CSV or JSON Lines list writes its dates YYYY-MM-DD with the full year, and nothing for a
// stored date that is no day of the calendar; OUTPUT_DATES DOS and the text layouts keep
// MM/DD/YY.
TEST_F(ListFormatTest, DatesOfCsvAndJsonLinesAreIsoDates) {
  constexpr int kBirthday = 45, kLastCallDate = 7;
  struct Case {
    uint16_t word;
    const char* iso;
    const char* dos;
  };
  const Case cases[] = {
      {host_bytes::PackDate(1936, 4, 7), "1936-04-07", "04/07/36"},
      {host_bytes::PackDate(1999, 12, 31), "1999-12-31", "12/31/99"},
      {host_bytes::PackDate(2000, 1, 1), "2000-01-01", "01/01/00"},
      {host_bytes::PackDate(2027, 12, 31), "2027-12-31", "12/31/27"},  // the last year stored
      {host_bytes::PackDate(1900, 1, 1), "1900-01-01", "01/01/00"},
      {host_bytes::PackDate(2000, 2, 29), "2000-02-29", "02/29/00"},
      {host_bytes::PackDate(1996, 2, 29), "1996-02-29", "02/29/96"},
      {host_bytes::PackDate(1900, 2, 29), "", "02/29/00"},  // 1900 was no leap year
      {host_bytes::PackDate(1999, 2, 29), "", "02/29/99"},
      {host_bytes::PackDate(1999, 4, 31), "", "04/31/99"},
      {host_bytes::PackDate(1999, 13, 1), "", "13/01/99"},
      {host_bytes::PackDate(1999, 0, 5), "", "00/05/99"},
      {host_bytes::PackDate(1999, 5, 0), "", "05/00/99"},
      {0, "", "00/00/00"},  // never set
  };
  List({kBirthday, kLastCallDate});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    UserRecordBytes user;
    user.SetWord(f::BIRTHDAY, c.word).Set(f::LAST_CALL_DATE, 2026, 12, 24);
    settings.config.output_format = OutputFormat::kCsv;
    settings.config.output_dates = OutputDates::kIso;
    ASSERT_TRUE(WriteList({user}));
    EXPECT_EQ(Output(), std::string("BIRTHDAY,LAST_CALL_DATE\r\n") + c.iso + ",2026-12-24\r\n");
    settings.config.output_format = OutputFormat::kJson;
    ASSERT_TRUE(WriteList({user}));
    EXPECT_EQ(Output(),
              std::string("{\"BIRTHDAY\":\"") + c.iso + "\",\"LAST_CALL_DATE\":\"2026-12-24\"}\n");
    settings.config.output_dates = OutputDates::kDos;
    ASSERT_TRUE(WriteList({user}));
    EXPECT_EQ(Output(),
              std::string("{\"BIRTHDAY\":\"") + c.dos + "\",\"LAST_CALL_DATE\":\"12/24/26\"}\n");
    settings.config.output_format = OutputFormat::kCsv;
    ASSERT_TRUE(WriteList({user}));
    EXPECT_EQ(Output(), std::string("BIRTHDAY,LAST_CALL_DATE\r\n") + c.dos + ",12/24/26\r\n");
    settings.config.output_format = OutputFormat::kText;
    settings.config.output_dates = OutputDates::kIso;
    ASSERT_TRUE(WriteList({user}));
    EXPECT_EQ(Output(), std::string(c.dos) + "\r\n12/24/26\r\n\r\n");
  }
}

// The characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t CodePoints(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

TEST_F(ListFormatTest, Utf8SingleLineColumnsAlignByCharacters) {
  settings.config.output_format = OutputFormat::kText;
  settings.config.output_encoding = OutputEncoding::kUtf8;
  settings.config.single_line = 2;
  List({kSysopNote, kPhone, kUserName});
  widths[6] = 9;  // the widest note: nine characters, whatever their bytes
  widths[1] = 3;
  const char* notes[] = {"M\x94ller", "\xB0\xB1\xB2\xDB\xDB\xDB\xB2\xB1\xB0", "plain", ""};
  std::vector<UserRecordBytes> users;
  for (const char* note : notes) users.push_back(Noted(note).Name("AL"));
  ASSERT_TRUE(WriteList(users));

  const std::string out = Output();
  EXPECT_EQ(out.substr(0, out.find("\r\n")),
            "M\u00F6ller" + std::string(5, ' ') + "555-1" + std::string(9, ' ') + "Al   ");
  std::size_t lines = 0;
  for (std::size_t start = 0; start < out.size(); ++lines) {
    const std::size_t end = out.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string_view line(out.data() + start, end - start);
    SCOPED_TRACE(std::string(line));
    // The phone starts at character 11 and the name at character 25 on every line.
    const std::size_t phone = line.find("555-1");
    const std::size_t name = line.find("Al");
    ASSERT_NE(phone, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(CodePoints(line.substr(0, phone)), 11u);
    EXPECT_EQ(CodePoints(line.substr(0, name)), 25u);
    EXPECT_EQ(CodePoints(line), 30u);
    start = end + 2;
  }
  EXPECT_EQ(lines, 4u);
}

}  // namespace
}  // namespace selvan
