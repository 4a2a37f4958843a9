#include "run/list_sink.h"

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

class ListSinkTest : public ::testing::Test {
 protected:
  ListSinkTest() {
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

  // Makes the list, writes the users and finishes it as a run does; true when every step
  // succeeded. A failure is shown on the console as a run shows it.
  bool WriteList(const std::vector<UserRecordBytes>& users) {
    ListSink sink(settings, files);
    if (!Shown(sink.Open(console))) return false;
    for (const UserRecordBytes& user : users) {
      if (!Write(sink, user)) return false;
    }
    return Shown(sink.Finish(!users.empty(), console));
  }
  // One user; a failure is shown as a run shows it.
  bool Write(ListSink& sink, const UserRecordBytes& user) {
    return sink.Take(UserRecord(user.data()), widths) || Shown(sink.TakeFailure());
  }
  // Whether the step went well; its failures are shown as a run shows them.
  bool Shown(const Status& status) { return console.ShowFailures(status); }

  std::string Output() const { return files.Contents(kOutput); }

  // After a failure: the list that was there keeps its bytes, and nothing else is left in its
  // directory.
  void ExpectTheOldListAlone(const std::string& old_list) const {
    EXPECT_EQ(Output(), old_list);
    std::vector<std::string> in_lists;
    for (const std::string& name : files.FileNames()) {
      if (name.starts_with("C:\\LISTS\\")) in_lists.push_back(name);
    }
    EXPECT_EQ(in_lists, std::vector<std::string>{"C:\\LISTS\\MAIL.TXT"});
  }

  Settings settings;
  MemoryFileSystem files;
  RecordingConsole console;
  FieldWidths widths{};
};

TEST_F(ListSinkTest, HeaderAndFooterFrameTheList) {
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

TEST_F(ListSinkTest, MissingHeaderIsSkippedWithoutAWord) {
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "");
}

TEST_F(ListSinkTest, EmptyHeaderStillShowsItsLine) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "");
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(Output(), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to MAIL.TXT ... Done!\n");
  EXPECT_TRUE(console.spinner.empty());
}

TEST_F(ListSinkTest, HeaderOf300LinesTurnsTheSpinner300Times) {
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

TEST_F(ListSinkTest, HeaderLinesAreCutAt255AndEndAtCtrlZ) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, std::string(300, 'a') + "\r\nsecond\r\nthird\x1Anot copied\r\n");
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), std::string(255, 'a') +
                          "\r\nsecond\r\nthird\r\nNo users matched the search criteria!\r\n");
}

// Files are named by the whole last component of their paths, however long; the list on
// standard output is named so.
TEST_F(ListSinkTest, MessagesNameFilesAsTheyAre) {
  const struct {
    const char* output_path;
    const char* name;
  } cases[] = {
      {kOutput, "MAIL.TXT"},
      {"C:\\LISTS\\CITY.JSONL", "CITY.JSONL"},
      {"OUT/REPORTFILE.TEXT", "REPORTFILE.TEXT"},
      {"", "standard output"},
  };
  for (const auto& c : cases) {
    settings.config.output_path = c.output_path;
    EXPECT_EQ(ListName(settings.config), c.name) << c.output_path;
  }
  settings.config.output_path = "C:\\LISTS\\CITY.JSONL";
  settings.config.output_header_path = "C:\\BBS\\BDAY_HEADER.TXT";
  files.AddFile(settings.config.output_header_path, "TOP\r\n");
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(console.transcript, "Adding BDAY_HEADER.TXT to CITY.JSONL ... Done!\n");
}

TEST_F(ListSinkTest, EmptyOutputPathWritesToStandardOutput) {
  settings.config.output_path = "";
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  ASSERT_TRUE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(files.standard_output, "TOP\r\nJoe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "Adding HEAD.TXT to standard output ... Done!\n");
}

// The failures, each with its exact console transcript.
TEST_F(ListSinkTest, OutputThatCannotBeCreated) {
  files.FaultsFor(kOutput).open = true;
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  ListSink sink(settings, files);
  EXPECT_FALSE(Shown(sink.Open(console)));
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to create MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: Permission denied\n");
  sink.Abandon();  // nothing to leave behind
}

TEST_F(ListSinkTest, HeaderFailures) {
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
      {"read", read,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: "
       "Input/output error\n"},
      {"read and close", read_and_close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: "
       "Input/output error\n"
       "\a\a\aUnable to close HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: Input/output error\n"},
      {"end test", at_end,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: "
       "Input/output error\n"},
      {"end test and close", at_end_and_close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to read HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: "
       "Input/output error\n"
       "\a\a\aUnable to close HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: Input/output error\n"},
      {"close at the end", close,
       "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to close HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: "
       "Input/output error\n"},
  };
  settings.config.output_header_path = kHeader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console = RecordingConsole();
    files.AddFile(kHeader, "TOP\r\n");
    files.FaultsFor(kHeader) = c.faults;
    ListSink sink(settings, files);
    EXPECT_FALSE(Shown(sink.Open(console)));
    EXPECT_EQ(console.transcript, c.transcript);
    sink.Abandon();
  }
}

// A header or footer that is there but cannot be opened (no access, no descriptor left, a
// failing disk) stops the run as one that cannot be read; the list is given up.
TEST_F(ListSinkTest, HeaderOrFooterThatCannotBeOpenedStopsTheList) {
  for (const char* reason : {"Permission denied", "Too many open files", "Input/output error"}) {
    for (const bool header : {true, false}) {
      SCOPED_TRACE(std::string(reason) + (header ? ", the header" : ", the footer"));
      files = MemoryFileSystem();
      console = RecordingConsole();
      files.AddFile(kOutput, "OLD LIST\r\n");
      const char* path = header ? kHeader : kFooter;
      files.AddFile(path, "TEXT\r\n");
      files.FaultsFor(path).open = true;
      files.FaultsFor(path).open_reason = reason;
      settings.config.output_header_path = header ? kHeader : "";
      settings.config.output_footer_path = header ? "" : kFooter;
      EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
      const std::string name = header ? "HEAD.TXT" : "FOOT.TXT";
      EXPECT_EQ(console.transcript,
                "\a\a\aUnable to read " + name + "!\n  C:\\BBS\\" + name + ": " + reason + "\n");
      ExpectTheOldListAlone("OLD LIST\r\n");
    }
  }
}

TEST_F(ListSinkTest, HeaderThatCannotBeWrittenToAFullDisk) {
  settings.config.output_header_path = kHeader;
  std::string header;
  for (int i = 0; i < 300; ++i) header += std::string(255, 'h') + "\r\n";  // past the buffer
  files.AddFile(kHeader, header);
  files.AddFile(kOutput, "OLD LIST\r\n");
  files.FaultsFor(kOutput).write_limit = 1000;
  files.FaultsFor(kHeader).close = true;
  ListSink sink(settings, files);
  EXPECT_FALSE(Shown(sink.Open(console)));
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n  "
            "C:\\LISTS\\MAIL.TXT: No space left on device\n"
            "\a\a\aUnable to close HEAD.TXT!\n  C:\\BBS\\HEAD.TXT: Input/output error\n");
  EXPECT_EQ(files.Unfinished(kOutput), header.substr(0, 1000));  // the new file filled the disk
  sink.Abandon();
  ExpectTheOldListAlone("OLD LIST\r\n");
}

TEST_F(ListSinkTest, UserThatCannotBeWritten) {
  settings.config.single_line = 5;
  List({kSysopNote});
  widths[6] = 250;  // 257 bytes a user: the buffer fills after 256 users
  files.FaultsFor(kOutput).write_limit = 2570;
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  UserRecordBytes user;
  user.Set(f::SYSOP_NOTE, "NOTE");
  int written = 0;
  while (written < 1000 && Write(sink, user)) ++written;
  EXPECT_LT(written, 1000);
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to write MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  // The new file holds what reached the disk before it filled; given up, it goes.
  std::string line = "NOTE" + std::string(251, ' ') + "\r\n";
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += line;
  EXPECT_EQ(files.Unfinished(kOutput), expected);
  sink.Abandon();
  ExpectTheOldListAlone("");
}

TEST_F(ListSinkTest, JsonLinesListHasNothingButTheUsersLines) {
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
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  int written = 0;
  while (written < 10000 && Write(sink, User("ANN", ""))) {
    ++written;
  }
  EXPECT_LT(written, 10000);
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to write MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  sink.Abandon();
  ExpectTheOldListAlone("");
}

// A header or footer that fits in the buffer reaches the file before its "Done!": on a full
// disk the failure takes the place of "Done!" on its own line, and the old list stays.
TEST_F(ListSinkTest, ShortHeaderOrFooterOnAFullDiskFailsBeforeDone) {
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  files.AddFile(kOutput, "OLD LIST\r\n");
  files.FaultsFor(kOutput).write_limit = 2;
  settings.config.output_header_path = kHeader;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n  "
            "C:\\LISTS\\MAIL.TXT: No space left on device\n");
  ExpectTheOldListAlone("OLD LIST\r\n");

  console = RecordingConsole();
  settings.config.output_header_path.clear();
  settings.config.output_footer_path = kFooter;
  files.FaultsFor(kOutput).write_limit = 10;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "Adding FOOT.TXT to MAIL.TXT ... \a\a\aUnable to write MAIL.TXT!\n  "
            "C:\\LISTS\\MAIL.TXT: No space left on device\n");
  ExpectTheOldListAlone("OLD LIST\r\n");
}

// The new file of the list gets what is written when the list is flushed.
TEST_F(ListSinkTest, FlushHandsTheListToTheFile) {
  files.FaultsFor(kOutput).write_limit = 14;  // room for one user
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  ASSERT_TRUE(Write(sink, User("JOE", "555-1")));
  EXPECT_EQ(files.Unfinished(kOutput), "");
  ASSERT_TRUE(Shown(sink.Flush()));
  EXPECT_EQ(files.Unfinished(kOutput), "Joe\r\n555-1\r\n\r\n");
  EXPECT_EQ(console.transcript, "");

  ASSERT_TRUE(Write(sink, User("ANN", "555-2")));
  EXPECT_FALSE(Shown(sink.Flush()));
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to write MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  sink.Abandon();
}

TEST_F(ListSinkTest, NoMatchLineOnAFullDiskShowsAtTheClose) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  files.FaultsFor(kOutput).write_limit = 5;  // room for the header alone
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  EXPECT_FALSE(Shown(sink.Finish(false, console)));
  EXPECT_EQ(console.transcript,
            "Adding HEAD.TXT to MAIL.TXT ... Done!\n\a\a\aUnable to close MAIL.TXT!\n"
            "  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  ExpectTheOldListAlone("");
}

TEST_F(ListSinkTest, OutputThatCannotBeClosed) {
  files.FaultsFor(kOutput).close = true;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to close MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: Input/output error\n");
  ExpectTheOldListAlone("");
}

TEST_F(ListSinkTest, FullDiskShowsWhenTheOutputIsClosed) {
  files.FaultsFor(kOutput).write_limit = 5;
  EXPECT_FALSE(WriteList({User("JOE", "555-1")}));
  EXPECT_EQ(console.transcript,
            "\a\a\aUnable to close MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: No space left on device\n");
  ExpectTheOldListAlone("");
}

TEST_F(ListSinkTest, FooterFailureComesAfterTheUsers) {
  settings.config.output_footer_path = kFooter;
  files.AddFile(kFooter, "END\r\n");
  files.FaultsFor(kFooter).read = true;
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  ASSERT_TRUE(Write(sink, User("JOE", "555-1")));
  EXPECT_FALSE(Shown(sink.Finish(true, console)));
  EXPECT_EQ(console.transcript,
            "Adding FOOT.TXT to MAIL.TXT ... \a\a\aUnable to read FOOT.TXT!\n  C:\\BBS\\FOOT.TXT: "
            "Input/output error\n");
  sink.Abandon();
  EXPECT_TRUE(files.FileNames().empty() || !files.HasFile(kOutput));
  EXPECT_FALSE(files.HasFile(kOutput));  // there was none, and none is made
  EXPECT_EQ(files.Unfinished(kOutput), "");
}

// The list never takes the place of an input of the run: a file read before, the header or
// the footer, whatever name it goes by, nor a footer still to come under the list's name.
TEST_F(ListSinkTest, ListNeverTakesThePlaceOfAnInput) {
  enum Input { kHeaderFile, kFooterByLink, kTextRead, kRecordsRead, kFooterToCome };
  const char* names[] = {"the header", "the footer through a link", "a text file read",
                         "a record file read", "a footer still to come"};
  const char* reasons[] = {"is MAIL.TXT, an input", "is FOOT.TXT, an input",
                           "is MAIL.TXT, an input", "is MAIL.TXT, an input",
                           "would become MAIL.TXT, an input"};
  for (Input input : {kHeaderFile, kFooterByLink, kTextRead, kRecordsRead, kFooterToCome}) {
    SCOPED_TRACE(names[input]);
    files = MemoryFileSystem();
    console = RecordingConsole();
    settings.config.output_header_path.clear();
    settings.config.output_footer_path.clear();
    if (input != kFooterToCome) files.AddFile(kOutput, "KEEP\r\n");
    if (input == kHeaderFile) settings.config.output_header_path = "C:/LISTS/MAIL.TXT";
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
    ListSink sink(settings, files);
    EXPECT_FALSE(Shown(sink.Open(console)));
    EXPECT_EQ(console.transcript,
              std::string("\a\a\aUnable to create MAIL.TXT!\n  C:\\LISTS\\MAIL.TXT: ") +
                  reasons[input] + "\n");
    EXPECT_EQ(files.HasFile(kOutput), input != kFooterToCome);
    EXPECT_EQ(Output(), before);
  }
}

// SELVAN.FON is the program's own file: no list takes its place, also in a run that has no
// phone criterion and so never reads it, and also before it exists.
TEST_F(ListSinkTest, ListNeverTakesThePlaceOfTheExchangeFile) {
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "SELVAN.FON there" : "no SELVAN.FON yet");
    files = MemoryFileSystem();
    console = RecordingConsole();
    if (exists) files.AddFile("SELVAN.FON", "555\r\nlocal\r\n123\r\n");
    settings.config.output_path = "SELVAN.FON";
    ListSink sink(settings, files);
    EXPECT_FALSE(Shown(sink.Open(console)));
    EXPECT_EQ(console.transcript,
              std::string("\a\a\aUnable to create SELVAN.FON!\n  SELVAN.FON: ") +
                  (exists ? "is" : "would become") + " SELVAN.FON, an input\n");
    EXPECT_EQ(files.HasFile("SELVAN.FON"), exists);
    if (exists) {
      EXPECT_EQ(files.Contents("SELVAN.FON"), "555\r\nlocal\r\n123\r\n");
    }
  }
}

TEST_F(ListSinkTest, HeaderAndFooterKeepAByteOrderMark) {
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

// A list given up goes, and the one it was to replace stays as it was; a list on standard
// output keeps what it was given.
TEST_F(ListSinkTest, AbandonLeavesTheOldList) {
  settings.config.output_header_path = kHeader;
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kOutput, "OLD LIST\r\n");
  ListSink sink(settings, files);
  ASSERT_TRUE(Shown(sink.Open(console)));
  ASSERT_TRUE(Write(sink, User("JOE", "555-1")));
  EXPECT_EQ(files.Unfinished(kOutput), "TOP\r\n");  // the header reached it before its "Done!"
  EXPECT_EQ(Output(), "OLD LIST\r\n");
  sink.Abandon();
  ExpectTheOldListAlone("OLD LIST\r\n");
  sink.Abandon();  // a second time does nothing
  ExpectTheOldListAlone("OLD LIST\r\n");

  settings.config.output_path = "";
  ListSink to_standard_output(settings, files);
  ASSERT_TRUE(Shown(to_standard_output.Open(console)));
  ASSERT_TRUE(Write(to_standard_output, User("JOE", "555-1")));
  to_standard_output.Abandon();
  EXPECT_EQ(files.standard_output, "TOP\r\nJoe\r\n555-1\r\n\r\n");
}

// CSV rows and UTF-8 texts between a header and a footer.
class ListSinkFormatTest : public ListSinkTest {
 protected:
  ListSinkFormatTest() { settings.config.output_format = OutputFormat::kCsv; }

  static UserRecordBytes Noted(std::string_view note) {
    UserRecordBytes user;
    user.Set(f::SYSOP_NOTE, note).Set(f::PHONE, "555-1");
    return user;
  }
};

TEST_F(ListSinkFormatTest, CsvWithNobodyHoldsTheColumnNamesBetweenHeaderAndFooter) {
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

TEST_F(ListSinkFormatTest, Utf8TranslatesFieldsButNotHeaderOrFooter) {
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

  settings.config.output_encoding = OutputEncoding::kCp437;
  ASSERT_TRUE(WriteList({Noted(note)}));  // code page 437: the stored bytes
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"" + note + "\",555-1\r\n\x94\r\n");

  settings.config.output_encoding.reset();  // a CSV list is UTF-8 unless told otherwise
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"" + utf8 + "\",555-1\r\n\x94\r\n");

  settings.config.output_encoding = OutputEncoding::kUtf8;
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"" + utf8 + "\",555-1\r\n\x94\r\n");

  // A quote between accented letters is doubled in the translated text.
  ASSERT_TRUE(WriteList({Noted("\x82\"\x82")}));
  EXPECT_EQ(Output(), "Caf\x82\r\nSYSOP_NOTE,PHONE\r\n\"\u00E9\"\"\u00E9\",555-1\r\n\x94\r\n");

  settings.config.output_format = OutputFormat::kText;
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\n" + utf8 + "\r\n555-1\r\n\r\n\x94\r\n");
  settings.config.output_encoding.reset();  // the text layouts keep code page 437
  ASSERT_TRUE(WriteList({Noted(note)}));
  EXPECT_EQ(Output(), "Caf\x82\r\n" + note + "\r\n555-1\r\n\r\n\x94\r\n");
  settings.config.output_header_path.clear();
  settings.config.output_footer_path.clear();
  ASSERT_TRUE(WriteList({}));
  EXPECT_EQ(Output(), "No users matched the search criteria!\r\n");
}

}  // namespace
}  // namespace selvan
