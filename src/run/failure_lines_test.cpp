#include "run/failure_lines.h"

#include <gtest/gtest.h>

#include "testing/recording_console.h"

namespace selvan {
namespace {

// The lines a run stops with; the recording console of the tests shows failures just so.
TEST(ShowFailuresTest, BellsBeforeEachMessageAndAnEmptyLineBeforeTheMemoryStop) {
  const struct {
    const char* what;
    Status status;
    const char* lines;
  } cases[] = {
      {"none", Status(), ""},
      {"a read, then the close",
       Status(Failure{FailureKind::kRead, "HEAD.TXT", "/bbs/HEAD.TXT", "Input/output error"})
           .Then(Failure{FailureKind::kClose, "HEAD.TXT", "/bbs/HEAD.TXT", "Input/output error"}),
       "\a\a\aUnable to read HEAD.TXT!\n\a\a\aUnable to close HEAD.TXT!\n"},
      {"out of memory", Status(OutOfMemory()), "\nOut of memory space!!!  System Halted\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingConsole console;
    console.WriteMessage("Reading SELVAN.FON ... ");
    ShowFailures(console, c.status);
    EXPECT_EQ(console.transcript, std::string("Reading SELVAN.FON ... ") + c.lines);

    RecordingConsole recording;
    recording.WriteMessage("Reading SELVAN.FON ... ");
    EXPECT_EQ(recording.ShowFailures(c.status), c.status.ok());
    EXPECT_EQ(recording.transcript, console.transcript);
  }
}

}  // namespace
}  // namespace selvan
