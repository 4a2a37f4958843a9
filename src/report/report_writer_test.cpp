#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "host_bytes/host_bytes.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

using host_bytes::UserRecordBytes;
namespace f = host_bytes::user;

constexpr int kUserName = 1;
constexpr int kSysopNote = 6;
constexpr int kPhone = 10;
constexpr const char* kOutput = "C:\\LISTS\\MAIL.TXT";
constexpr const char* kHeader = "C:\\BBS\\HEAD.TXT";
constexpr const char* kFooter = "C:\\BBS\\FOOT.TXT";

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

  // Creates the list, writes the users and finishes it; true when every step succeeded.
  bool WriteList(const std::vector<UserRecordBytes>& users) {
    ReportWriter writer(settings, files, console);
    if (!writer.CreateReport()) return false;
    for (const UserRecordBytes& user : users) {
      if (!writer.WriteUser(UserRecord(user.data()), widths)) return false;
    }
    return writer.FinishReport(!users.empty());
  }

  std::string Output() const { return files.Contents(kOutput); }

  Settings settings;
  MemoryFileSystem files;
  RecordingConsole console;
  FieldWidths widths{};
};

TEST_F(ReportWriterTest, BlockLayoutIsOneLinePerFieldAndAnEmptyLine) {
  ASSERT_TRUE(WriteList({User("JOE SMITH", "555-123-4567"), User("ANN LEE", "555-9")}));
  EXPECT_EQ(Output(), "Joe Smith\r\n555-123-4567\r\n\r\nAnn Lee\r\n555-9\r\n\r\n");
  EXPECT_EQ(console.transcript, "");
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
  EXPECT_EQ(console.transcript, "");
}

TEST_F(ReportWriterTest, HeaderAndFooterFrameTheList) {
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "MAILING LIST\r\n\r\n");
  files.AddFile(kFooter, "-- end");  // a last line without its line end gets one
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "MAILING LIST\r\n\r\nNo users matched the search criteria!\r\n-- end\r\n");
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... Done!\n"
            "Adding FOOT.TXT to MAIL.TXT ... Done!\n");
  EXPECT_EQ(console.spinner, (std::vector<uint32_t>{1, 2, 1}));
}

TEST_F(ReportWriterTest, MissingHeaderIsSkippedWithoutAWord) {
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "");
}

TEST_F(ReportWriterTest, EmptyHeaderStillShowsItsLine) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "");
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to MAIL.TXT ... Done!\n");
  EXPECT_TRUE(console.spinner.empty());
}

TEST_F(ReportWriterTest, HeaderOf300LinesTurnsTheSpinner300Times) {
  settings.config.output_header_path = kHeader;
  std::string header, expected;
  for (int i = 1; i <= 300; ++i) {
    header += "line " + std::to_string(i) + "\r\n";
    expected += "line " + std::to_string(i) + "\r\n";
  }
  files.AddFile(kHeader, header);
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), expected + "No users matched the search criteria!\r\n");
  ASSERT_EQ(console.spinner.size(), 300u);
  for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(console.spinner[i], i + 1);
}

TEST_F(ReportWriterTest, HeaderLinesAreCutAt255AndEndAtCtrlZ) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, std::string(300, 'a') + "\r\nsecond\r\nthird\x1Anot copied\r\n");
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), std::string(255, 'a') +
                          "\r\nsecond\r\nthird\r\nNo users matched the search criteria!\r\n");
}

TEST_F(ReportWriterTest, MessagesNameTheOutputByItsShortName) {
  ReportWriter writer(settings, files, console);
  EXPECT_EQ(writer.output_name(), "MAIL.TXT");
  settings.config.output_path = "";
  ReportWriter to_standard_output(settings, files, console);
  EXPECT_EQ(to_standard_output.output_name(), "");
}

TEST_F(ReportWriterTest, EmptyOutputPathWritesToStandardOutput) {
  settings.config.output_path = "";
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(files.standard_output, "TOP\r\nJoe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to  ... Done!\n");
}

// The failures, each with its exact console transcript.
TEST_F(ReportWriterTest, OutputThatCannotBeCreated) {
  files.FaultsFor(kOutput).open = true;
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  ReportWriter writer(settings, files, console);
  EXPECT_FALSE(writer.CreateReport());
  EXPECT_EQ(console.transcript, "\a\a\aUnable to create MAIL.TXT!\n");
  writer.Abandon();  // nothing to leave behind
}

TEST_F(ReportWriterTest, HeaderFailures) {
  struct Case {
    const char* what;
    MemoryFileSystem::Faults faults;
    const char* transcript;
  };
  MemoryFileSystem::Faults read, read_and_close, at_end, at_end_and_close, close;
  read.read = true;
  read_and_close.read = read_and_close.close = true;
  at_end.at_end = true;
  at_end_and_close.at_end = at_end_and_close.close = true;
  close.close = true;
  const Case cases[] = {
      {"read", read, "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n"},
      {"read and close", read_and_close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n"
       "\a\a\aUnable to close HEAD.TXT!\n"},
      {"end test", at_end, "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n"},
      {"end test and close", at_end_and_close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n"
       "\a\a\aUnable to close HEAD.TXT!\n"},
      {"close at the end", close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to close HEAD.TXT!\n"},
  };
  settings.config.output_header_path = kHeader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console = RecordingConsole();
    files.AddFile(kHeader, "TOP\r\n");
    files.FaultsFor(kHeader) = c.faults;
    ReportWriter writer(settings, files, console);
    EXPECT_FALSE(writer.CreateReport());
    EXPECT_EQ(console.transcript, c.transcript);
    writer.Abandon();
  }
}

TEST_F(ReportWriterTest, HeaderThatCannotBeWrittenToAFullDisk) {
  settings.config.output_header_path = kHeader;
  std::string header;
  for (int i = 0; i < 300; ++i) header += std::string(255, 'h') + "\r\n";  // past the buffer
  files.AddFile(kHeader, header);
  files.FaultsFor(kOutput).write_limit = 1000;
  files.FaultsFor(kHeader).close = true;
  ReportWriter writer(settings, files, console);
  EXPECT_FALSE(writer.CreateReport());
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n"
            "\a\a\aUnable to close HEAD.TXT!\n");
  writer.Abandon();
  EXPECT_EQ(Output(), header.substr(0, 1000));
}

TEST_F(ReportWriterTest, UserThatCannotBeWritten) {
  settings.config.single_line = 5;
  List({kSysopNote});
  widths[6] = 250;  // 257 bytes a user: the buffer fills after 256 users
  files.FaultsFor(kOutput).write_limit = 2570;
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  UserRecordBytes user;
  user.Set(f::SYSOP_NOTE, "NOTE");
  int written = 0;
  while (written < 1000 && writer.WriteUser(UserRecord(user.data()), widths)) ++written;
  EXPECT_LT(written, 1000);
  EXPECT_EQ(console.transcript, "\a\a\aUnable to write MAIL.TXT!\n");
  writer.Abandon();
  // What reached the disk before it filled stays there.
  std::string line = "NOTE" + std::string(251, ' ') + "\r\n";
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += line;
  EXPECT_EQ(Output(), expected);
}

TEST_F(ReportWriterTest, JsonLinesListHasNothingButTheUsersLines) {
  settings.config.output_format = OutputFormat::kJson;
  settings.config.output_encoding = OutputEncoding::kCp437;  // a JSON Lines list is UTF-8
  settings.config.single_line = 2;
  widths[1] = 30;
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  ASSERT_TRUE(WriteList({User("JOE \x84", "555\t1"), User("ANN", "")}));
  EXPECT_EQ(Output(),
            "{\"USER_NAME\":\"Joe \xc3\xa4\",\"PHONE\":\"555\\t1\"}\n"
            "{\"USER_NAME\":\"Ann\",\"PHONE\":\"\"}\n");
  EXPECT_EQ(console.transcript, "");
  // Nobody: no no-match line either.
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "");

  // A full disk.
  files.FaultsFor(kOutput).write_limit = 1000;
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  int written = 0;
  while (written < 10000 && writer.WriteUser(UserRecord(User("ANN", "").data()), widths)) {
    ++written;
  }
  EXPECT_LT(written, 10000);
  EXPECT_EQ(console.transcript, "\a\a\aUnable to write MAIL.TXT!\n");
  writer.Abandon();
}

// A header or footer that fits in the buffer reaches the file before its "Done!": on a full
// disk the failure takes the place of "Done!" on its own line.
TEST_F(ReportWriterTest, ShortHeaderOrFooterOnAFullDiskFailsBeforeDone) {
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  files.FaultsFor(kOutput).write_limit = 2;
  settings.config.output_header_path = kHeader;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n");
  EXPECT_EQ(Output(), "TO");

  console = RecordingConsole();
  settings.config.output_header_path.clear();
  settings.config.output_footer_path = kFooter;
  files.FaultsFor(kOutput).write_limit = 10;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "Adding FOOT.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n");
  EXPECT_EQ(Output(), "Joe\r\n555-1");
}

TEST_F(ReportWriterTest, FlushHandsTheListToTheFile) {
  files.FaultsFor(kOutput).write_limit = 14;  // room for one user
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
  EXPECT_EQ(Output(), "");
  ASSERT_TRUE(writer.FlushReport());
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "");

  ASSERT_TRUE(writer.WriteUser(UserRecord(User("ANN", "555-2").data()), widths));
  EXPECT_FALSE(writer.FlushReport());
  EXPECT_EQ(console.transcript, "\a\a\aUnable to write MAIL.TXT!\n");
  writer.Abandon();
}

TEST_F(ReportWriterTest, NoMatchLineOnAFullDiskShowsAtTheClose) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  files.FaultsFor(kOutput).write_limit = 5;  // room for the header alone
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  EXPECT_FALSE(writer.FinishReport(false));
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... Done!\n\a\a\aUnable to close MAIL.TXT!\n");
  EXPECT_EQ(Output(), "TOP\r\n");
}

TEST_F(ReportWriterTest, OutputThatCannotBeClosed) {
  files.FaultsFor(kOutput).close = true;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript, "\a\a\aUnable to close MAIL.TXT!\n");
}

TEST_F(ReportWriterTest, FullDiskShowsWhenTheOutputIsClosed) {
  files.FaultsFor(kOutput).write_limit = 5;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript, "\a\a\aUnable to close MAIL.TXT!\n");
  EXPECT_EQ(Output(), "Joe\r\n");
}

TEST_F(ReportWriterTest, FooterFailureComesAfterTheUsers) {
  settings.config.output_footer_path = kFooter;
  files.AddFile(kFooter, "END\r\n");
  files.FaultsFor(kFooter).read = true;
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
  EXPECT_FALSE(writer.FinishReport(true));
  EXPECT_EQ(console.transcript, "Adding FOOT.TXT to MAIL.TXT ... \a\a\aUnable to read FOOT.TXT!\n");
  writer.Abandon();
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
}

// The list never takes the place of an input of the run: a file read before, the header or
// the footer, whatever name it goes by, nor a footer still to come under the list's name.
TEST_F(ReportWriterTest, ListNeverTakesThePlaceOfAnInput) {
  enum Input { kHeaderFile, kFooterByLink, kTextRead, kRecordsRead, kFooterToCome };
  const char* names[] = {"the header", "the footer through a link", "a text file read",
                         "a record file read", "a footer still to come"};
  for (Input input : {kHeaderFile, kFooterByLink, kTextRead, kRecordsRead, kFooterToCome}) {
    SCOPED_TRACE(names[input]);
    files = MemoryFileSystem();
    console = RecordingConsole();
    settings.config.output_header_path.clear();
    settings.config.output_footer_path.clear();
    if (input != kFooterToCome) files.AddFile(kOutput, "KEEP\r\n");
    if (input == kHeaderFile) settings.config.output_header_path = "c:/lists/mail.txt";
    if (input == kFooterByLink) {
      files.AddFile(kFooter, "END\r\n");
      files.RemoveFile(kOutput);
      files.AddLink(kOutput, kFooter);
      settings.config.output_footer_path = kFooter;
    }
    if (input == kTextRead) {
      ASSERT_NE(files.OpenTextInput("c:/lists/MAIL.TXT").file, nullptr);
    }
    if (input == kRecordsRead) {
      ASSERT_NE(files.OpenRecordFile(kOutput, 1, 0x40).file, nullptr);
    }
    if (input == kFooterToCome) settings.config.output_footer_path = kOutput;
    const std::string before = Output();
    ReportWriter writer(settings, files, console);
    EXPECT_FALSE(writer.CreateReport());
    EXPECT_EQ(console.transcript, "\a\a\aUnable to create MAIL.TXT!\n");
    EXPECT_EQ(files.HasFile(kOutput), input != kFooterToCome);
    EXPECT_EQ(Output(), before);
  }
}

// SELVAN.FON is the program's own file: no list takes its place, also in a run that has no
// phone criterion and so never reads it, and also before it exists.
TEST_F(ReportWriterTest, ListNeverTakesThePlaceOfTheExchangeFile) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "SELVAN.FON there" : "no SELVAN.FON yet");
    files = MemoryFileSystem();
    console = RecordingConsole();
    if (exists) files.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
    settings.config.output_path = "SELVAN.FON";
    ReportWriter writer(settings, files, console);
    EXPECT_FALSE(writer.CreateReport());
    EXPECT_EQ(console.transcript, "\a\a\aUnable to create SELVAN.FON!\n");
    EXPECT_EQ(files.HasFile("SELVAN.FON"), exists);
    if (exists) {
      EXPECT_EQ(files.Contents("SELVAN.FON"), "555\r\nlocal\r\n123\r\n");
    }
  }
}

TEST_F(ReportWriterTest, HeaderAndFooterKeepAByteOrderMark) {
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "\xEF\xBB\xBFTOP\r\n");
  files.AddFile(kFooter,
                "\xEF\xBB\xBF"
                "END\r\n");
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(),
            "\xEF\xBB\xBFTOP\r\nNo users matched the search criteria!\r\n\xEF\xBB\xBF"
            "END\r\n");
}

TEST_F(ReportWriterTest, AbandonLeavesWhatWasWritten) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  ReportWriter writer(settings, files, console);
  ASSERT_TRUE(writer.CreateReport());
  ASSERT_TRUE(writer.WriteUser(UserRecord(User("JOE", "555-1").data()), widths));
  EXPECT_EQ(Output(), "TOP\r\n");  // the header reached the file before its "Done!"
  writer.Abandon();
  EXPECT_EQ(Output(), "TOP\r\nJoe\r\n555-1\r\n\r\n");
  writer.Abandon();  // a second time does nothing
  EXPECT_EQ(Output(), "TOP\r\nJoe\r\n555-1\r\n\r\n");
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

TEST_F(ListFormatTest, CsvWithNobodyHoldsTheColumnNamesBetweenHeaderAndFooter) {
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "USER_NAME,PHONE\r\n");
  EXPECT_EQ(console.transcript, "");

  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "# MAILING LIST\r\n");
  files.AddFile(kFooter, "# END");
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "# MAILING LIST\r\nUSER_NAME,PHONE\r\n# END\r\n");
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... Done!\n"
            "Adding FOOT.TXT to MAIL.TXT ... Done!\n");

  ASSERT_TRUE(WriteList({User("JOE", "555-1"), User("ANN", "555-2")}));
  EXPECT_EQ(Output(), "# MAILING LIST\r\nUSER_NAME,PHONE\r\nJoe,555-1\r\nAnn,555-2\r\n# END\r\n");
}

TEST_F(ListFormatTest, Utf8TranslatesFieldsButNotHeaderOrFooter) {
  // Code page 437: 0x81 u-umlaut, 0x82 e-acute, 0x94 o-umlaut, 0xE1 sharp s, 0xC9 a box corner.
  const std::string note =
      "Gr\x81\xE1"
      "e, M\x94ller \xC9 caf\x82";
  const std::string utf8 = "Gr\u00FC\u00DFe, M\u00F6ller \u2554 caf\u00E9";
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  files.AddFile(kHeader, "Caf\x82\r\n");  // the sysop's own bytes, copied as they are
  files.AddFile(kFooter, "\x94");
  List({kSysopNote, kPhone});

  ASSERT_TRUE(WriteList({Noted(note)}));  // code page 437: the stored bytes
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"" + note + "\",555-1\r\n\x94\r\n");

  settings.config.output_encoding = OutputEncoding::kUtf8;
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"" + utf8 + "\",555-1\r\n\x94\r\n");

  // A quote between accented letters is doubled in the translated text.
  ASSERT_TRUE(WriteList({Noted("\x82\"\x82")}));
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"\u00E9\"\"\u00E9\",555-1\r\n\x94\r\n");

  settings.config.output_format = OutputFormat::kText;
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\n" + utf8 + "\r\n555-1\r\n\r\n\x94\r\n");
  settings.config.output_header_path.clear();
  settings.config.output_footer_path.clear();
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "No users matched the search criteria!\r\n");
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
