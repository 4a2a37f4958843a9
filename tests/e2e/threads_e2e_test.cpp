// The built program on several threads: the list is the list of one thread, and where the
// system refuses the threads (the account may start no more) the run makes it on one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host_bytes/host_bytes.h"
#include "process_runner.h"

namespace selvan::testing {
namespace {

TEST(ThreadsE2eTest, RefusedThreadsLeaveTheRunToOneThread) {
  std::string why;
  if (!CanRunAs(kNobody, why)) GTEST_SKIP() << why;
  std::vector<std::string> names;
  for (int n = 1; n <= 600; ++n) names.push_back("USER " + std::to_string(n) + ", TOWN");
  TempDir dir(TempDir::Reach::kEveryAccount);
  dir.Write("c/BBS/STATUS.DAT", host_bytes::StatusRecord("C:\\BBS\\DATA\\").bytes());
  dir.Write("c/BBS/DATA/USER.LST", host_bytes::UserFileOfNames(names));
  dir.Write("work/SELVAN.CFG",
            "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH LIST.TXT\r\nOUTPUT_FORMAT CSV\r\nUSER_NAME\r\n"
            "USER_NUMBER\r\nSECURITY_LEVEL\r\n");
  ASSERT_EQ(chown((dir.path() / "work").c_str(), kNobody, kNobody), 0);

  struct Case {
    const char* what;
    const char* threads;
    std::optional<rlim_t> most_processes;
  };
  const Case cases[] = {
      {"one thread", "1", std::nullopt},
      {"eight threads", "8", std::nullopt},
      {"eight threads refused", "8", 1},
  };
  std::string one_thread;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProcessOptions options;
    options.directory = dir.path() / "work";
    options.environment = {{"SELVAN_DRIVE_C", (dir.path() / "c").string()},
                           {"SELVAN_THREADS", c.threads}};
    options.run_as = kNobody;
    options.most_processes = c.most_processes;
    if (c.most_processes) {
      // The leak check at the end of a sanitized program needs a thread of its own.
      const char* sanitizer = std::getenv("ASAN_OPTIONS");
      options.environment["ASAN_OPTIONS"] =
          std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    }
    const ProcessResult result = RunSelvan({}, options);
    ASSERT_NE(result.exit_status, kCouldNotStart);
    EXPECT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_error,
              "Reading SELVAN.CFG ... Done!\nReading USER.LST and Writing LIST.TXT ... Done!\n");
    const std::string list = dir.Read("work/LIST.TXT");
    EXPECT_EQ(list.substr(0, 44), "USER_NAME,USER_NUMBER,SECURITY_LEVEL\r\n\"User ");
    if (one_thread.empty()) one_thread = list;
    EXPECT_EQ(list, one_thread);
  }
}

}  // namespace
}  // namespace selvan::testing
