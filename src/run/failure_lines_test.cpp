/*
 * Sends statuses with no failure, one and two through ShowFailures and compares everything the
 * recording console took down. The same status then goes through the console's own ShowFailures,
 * which must give the same transcript, so tests that rely on that one see what a run would show.
 */
#include "run/failure_lines.h"

#include <gtest/gtest.h>

#include "testing/recording_console.h"

namespace selvan {
namespace {

// The lines a run stops with; the recording console of the tests shows failures just so. Under
// each message, the path tried and the reason, in code page 437 like all the console's text.
TEST(ShowFailuresTest, BellsBeforeEachMessageAndAnEmptyLineBeforeTheMemoryStop) {
  // The lines field is what follows the opening progress text, byte for byte. Console text is code
  // page 437, so the two UTF-8 bytes C3 B6 of the path are expected as the single byte 94.
  const struct {
    const char* what;
    Status status;
    const char* lines;
  } cases[] = {
      {"none", Status(), ""},
      {"a read, then the close",
       Status(Failure{FailureKind::kRead, "HEAD.TXT", "/bbs/HEAD.TXT", "Input/output error"})
           .Then(Failure{FailureKind::kClose, "HEAD.TXT", "/bbs/HEAD.TXT", "Input/output error"}),
       "\a\a\aUnable to read HEAD.TXT!\n  /bbs/HEAD.TXT: Input/output error\n"
       "\a\a\aUnable to close HEAD.TXT!\n  /bbs/HEAD.TXT: Input/output error\n"},
      {"words of our own",
       Status(Failure{FailureKind::kRead, "STATUS.DAT", "/srv/bbs/c/BBS/STATUS.DAT",
                      "is 6,000 bytes, not 6,253"}),
       "\a\a\aUnable to read STATUS.DAT!\n  /srv/bbs/c/BBS/STATUS.DAT: is 6,000 bytes, not "
       "6,253\n"},
      {"the list on standard output",
       Status(Failure{FailureKind::kWrite, "standard output", "standard output", "Broken pipe"}),
       "\a\a\aUnable to write standard output!\n  standard output: Broken pipe\n"},
      {"a UTF-8 path",
       Status(Failure{FailureKind::kAccess, "USER.LST", "/home/j\xC3\xB6rg/DATA/USER.LST",
                      "No such file or directory"}),
       "\a\a\aUnable to access USER.LST!\n  /home/j\x94rg/DATA/USER.LST: No such file or "
       "directory\n"},
      {"no path tried",
       Status(Failure{FailureKind::kAccess, "USER.LST", "",
                      "the name holds a NUL byte, so it names no file"}),
       "\a\a\aUnable to access USER.LST!\n  the name holds a NUL byte, so it names no file\n"},
      {"out of memory", Status(OutOfMemory("/bbs/SELVAN.FON")),
       "\nOut of memory space!!!  System Halted\n  /bbs/SELVAN.FON: not enough memory is free\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingConsole console;
    // Leaves a line open, as a stop in the middle of a step would. The memory stop's empty line
    // ends it, so its message starts on a line of its own; other messages follow on the same line
    // after their bells.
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
