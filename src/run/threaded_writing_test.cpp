// The list rendered on several threads is the list of one thread: the same bytes, the same
// console lines and spinner, the same failures at the same users, however many threads and
// however many users to a chunk, with the disk filling up or the user file failing at any
// moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/status_file.h"
#include "host_bytes/host_bytes.h"
#include "run/list_sink.h"
#include "sample_bbs.h"
#include "testing/memory_file_system.h"
#include "testing/recording_console.h"

namespace selvan {
namespace {

constexpr const char* kStatus = "C:\\BBS\\STATUS.DAT";
constexpr const char* kUsers = "C:\\BBS\\DATA\\USER.LST";
constexpr const char* kOutput = "C:\\LISTS\\MAIL.TXT";
constexpr const char* kHeader = "C:\\BBS\\HEAD.TXT";
constexpr const char* kFooter = "C:\\BBS\\FOOT.TXT";
constexpr int kRecords = 400;

// What a run gave.
struct Outcome {
  bool ok = false;
  std::string list;
  std::string transcript;
  std::vector<uint32_t> spinner;
  std::vector<std::size_t> write_ends;  // where each write of the list ended
  std::vector<std::string> files;       // the files there after the run
  bool operator==(const Outcome&) const = default;
};

// Where a fault strikes: the disk full once the list holds `write_limit` bytes, a bad spot at
// byte `bad_byte` of USER.LST (-1: none).
struct Fault {
  int64_t write_limit = -1;
  int64_t bad_byte = -1;
  std::size_t piece_bytes = 0;  // the list handed on in pieces ending on such multiples
};

std::string SampleUsers() {
  sample::SampleOptions options;
  options.records = kRecords;
  options.seed = 7;
  options.today = {2026, 11, 1};
  options.invalid_percent = 10;
  std::string bytes;
  for (int position = 0; position < kRecords; ++position) {
    const auto record = sample::MakeUserRecord(position, options);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

// Every field listed, the users of level 20 and more, a header and a footer.
Settings ListSettings() {
  Settings settings;
  settings.config.output_path = kOutput;
  settings.config.output_header_path = kHeader;
  settings.config.output_footer_path = kFooter;
  settings.config.search_sl = {20, NumericOperator::kGreaterOrEqual};
  settings.today = MakeToday({2026, 11, 1});
  for (int slot = 1; slot <= kOutputSlots; ++slot) settings.output_order[slot] = slot;
  settings.output_count = kOutputSlots;
  return settings;
}

Outcome MakeList(const Settings& settings, const std::string& users, const RenderPlan& plan,
                 const Fault& fault = {},
                 StandardOutput standard_output = StandardOutput::kNotATerminal) {
  MemoryFileSystem files;
  files.AddFile(kStatus, host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  files.AddFile(kUsers, users);
  files.AddFile(kHeader, "TOP\r\n");
  files.AddFile(kFooter, "END\r\n");
  files.AddFile(kOutput, "OLD LIST\r\n");
  files.FaultsFor(kOutput).write_limit = fault.write_limit;
  files.FaultsFor(kOutput).piece_bytes = fault.piece_bytes;
  files.FaultsFor(kUsers).bad_byte = fault.bad_byte;
  RecordingConsole console;
  Outcome outcome;
  outcome.ok = WriteList(settings, nullptr, files, console, plan, standard_output);
  outcome.list =
      settings.config.output_path.empty() ? files.standard_output : files.Contents(kOutput);
  outcome.transcript = console.transcript;
  outcome.spinner = console.spinner;
  outcome.write_ends = files.output_write_ends;
  outcome.files = files.FileNames();
  return outcome;
}

// The files a run begins with, as the in-memory file system names them.
const std::vector<std::string> kFilesBefore = {"C:\\BBS\\DATA\\USER.LST", "C:\\BBS\\FOOT.TXT",
                                               "C:\\BBS\\HEAD.TXT", "C:\\BBS\\STATUS.DAT",
                                               "C:\\LISTS\\MAIL.TXT"};

// The layouts, each unsorted and sorted.
struct Layout {
  const char* name;
  void (*set)(SearchConfig& config);
};
const Layout kLayouts[] = {
    {"blocks", [](SearchConfig&) {}},
    {"single lines", [](SearchConfig& config) { config.single_line = 2; }},
    {"CSV", [](SearchConfig& config) { config.output_format = OutputFormat::kCsv; }},
    {"JSON Lines", [](SearchConfig& config) { config.output_format = OutputFormat::kJson; }},
};
// By the city line, then by level, highest first.
const std::vector<SortKey> kOrder = {{5, false}, {46, true}};

RenderPlan Plan(int threads, std::size_t chunk_users) {
  RenderPlan plan;
  plan.threads = threads;
  plan.chunk_users = chunk_users;
  return plan;
}

TEST(ThreadedWritingTest, EveryThreadCountAndChunkSizeGivesTheListOfOneThread) {
  const std::string users = SampleUsers();
  for (const Layout& layout : kLayouts) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(layout.name);
      SCOPED_TRACE(sorted ? "sorted" : "unsorted");
      Settings settings = ListSettings();
      layout.set(settings.config);
      if (sorted) settings.config.sort_by = kOrder;
      const Outcome one = MakeList(settings, users, Plan(1, kRenderChunkUsers));
      ASSERT_TRUE(one.ok) << one.transcript;
      ASSERT_GT(one.list.size(), std::size_t{100'000});
      // In aligned pieces: the same list, every write of the users' entries ending on a
      // multiple of the piece (the header's, the last of the entries and the footer's aside).
      const Fault aligned{-1, -1, 4096};
      const Outcome pieces = MakeList(settings, users, Plan(1, kRenderChunkUsers), aligned);
      EXPECT_EQ(pieces.list, one.list);
      ASSERT_GT(pieces.write_ends.size(), 4u);
      for (std::size_t i = 1; i + 2 < pieces.write_ends.size(); ++i) {
        EXPECT_EQ(pieces.write_ends[i] % 4096, 0u) << i;
      }
      for (const int threads : {2, 3, 8}) {
        for (const std::size_t chunk_users : {std::size_t{1}, std::size_t{2}, std::size_t{7},
                                              std::size_t{101}, kRenderChunkUsers}) {
          SCOPED_TRACE(threads);
          SCOPED_TRACE(chunk_users);
          EXPECT_EQ(MakeList(settings, users, Plan(threads, chunk_users)), one);
          EXPECT_EQ(MakeList(settings, users, Plan(threads, chunk_users), aligned), pieces);
        }
      }
    }
  }
}

// Where a failure stops the list, every thread count writes its new file as far as one thread
// does, stops at the same user with the same message and leaves the same spinner behind; and
// the new file goes, leaving the old list as it was and nothing beside it.
TEST(ThreadedWritingTest, FailuresStopWhereOneThreadStops) {
  const std::string users = SampleUsers();
  for (const Layout* layout : {&kLayouts[0], &kLayouts[1], &kLayouts[3]}) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(layout->name);
      SCOPED_TRACE(sorted ? "sorted" : "unsorted");
      Settings settings = ListSettings();
      layout->set(settings.config);
      if (sorted) settings.config.sort_by = kOrder;
      const auto length = static_cast<int64_t>(MakeList(settings, users, Plan(1, 1)).list.size());
      std::vector<Fault> faults;
      // The disk full at the header, at and about the blocks the list is handed on in, and
      // anywhere in between.
      for (const int64_t limit : {int64_t{0}, int64_t{3}, int64_t{65535}, int64_t{65536},
                                  int64_t{65537}, length - 7, length}) {
        faults.push_back({limit, -1});
      }
      for (int64_t limit = 1000; limit < length; limit += length / 9) faults.push_back({limit, -1});
      // A bad spot in USER.LST: in its first batch, at the edge of two, in the last one.
      for (const int64_t record : {1, 51, 52, 200, kRecords - 1}) {
        faults.push_back({-1, record * int64_t{kUserRecordSize} + 100});
      }
      // A full disk with the list in aligned pieces.
      for (const int64_t limit : {int64_t{4095}, int64_t{4096}, int64_t{70000}, length / 2}) {
        faults.push_back({limit, -1, 4096});
      }
      for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.write_limit);
        SCOPED_TRACE(fault.bad_byte);
        const Outcome one = MakeList(settings, users, Plan(1, kRenderChunkUsers), fault);
        EXPECT_FALSE(one.ok && fault.bad_byte >= 0);
        if (!one.ok) {
          EXPECT_EQ(one.list, "OLD LIST\r\n");
          EXPECT_EQ(one.files, kFilesBefore);
        }
        for (const int threads : {2, 8}) {
          for (const std::size_t chunk_users : {std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(threads);
            SCOPED_TRACE(chunk_users);
            EXPECT_EQ(MakeList(settings, users, Plan(threads, chunk_users), fault), one);
          }
        }
      }
    }
  }
}

// A list on a terminal has its users' control characters written out, on every thread as on
// one: no user's text reaches the terminal as a control.
TEST(ThreadedWritingTest, OnATerminalEveryThreadWritesTheControlsOut) {
  std::vector<host_bytes::UserRecordBytes> records;
  for (int n = 1; n <= 300; ++n) {
    records.push_back(host_bytes::UserRecordBytes()
                          .Number(n)
                          .Name("USER " + std::to_string(n))
                          .Set(host_bytes::user::SECURITY_LEVEL, 30)
                          .Set(host_bytes::user::SYSOP_NOTE,
                               "A\x1B[2J\a\x9B"
                               "B\x7F"));
  }
  const std::string users = host_bytes::UserFile(records);
  for (const Layout& layout : kLayouts) {
    for (const bool sorted : {false, true}) {
      SCOPED_TRACE(layout.name);
      SCOPED_TRACE(sorted ? "sorted" : "unsorted");
      Settings settings = ListSettings();
      settings.config.output_path = "";
      layout.set(settings.config);
      if (sorted) settings.config.sort_by = kOrder;
      const Outcome one =
          MakeList(settings, users, Plan(1, kRenderChunkUsers), {}, StandardOutput::kTerminal);
      ASSERT_TRUE(one.ok) << one.transcript;
      EXPECT_EQ(one.list.find('\x1B'), std::string::npos);
      // JSON Lines escapes them anyway.
      const bool json = settings.config.output_format == OutputFormat::kJson;
      EXPECT_NE(one.list.find(json ? "\\u001b[2J" : "\\x1B[2J"), std::string::npos);
      for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(MakeList(settings, users, Plan(threads, 7), {}, StandardOutput::kTerminal), one);
      }
    }
  }
}

}  // namespace
}  // namespace selvan
