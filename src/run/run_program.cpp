#include "run/run_program.h"

#include "config/configuration.h"
#include "config/settings.h"
#include "run/failure_lines.h"
#include "run/list_sink.h"
#include "run/title_screen.h"
#include "support/string_tree.h"

namespace selvan {

namespace {

// The end of a run after a fatal error: its messages are already on the console. The cursor
// comes back, and the run reports failure.
int FatalStop(Console& console) {
  console.RestoreCursor();
  return 1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
               Console& console, std::size_t sorted_chunk_users) {
  Settings settings;
  StringTree exchanges;  // SELVAN.FON, when a phone criterion asks for it

  console.HideCursor();
  ShowTitleScreen(console);
  if (Status status = ReadConfiguration(args, today, files, console, settings, exchanges);
      !status.ok()) {
    ShowFailures(console, status);
    return FatalStop(console);
  }
  if (!WriteList(settings, exchanges.loaded() ? &exchanges : nullptr, files, console,
                 sorted_chunk_users)) {
    return FatalStop(console);
  }
  console.RestoreCursor();
  return 0;
}

}  // namespace selvan
