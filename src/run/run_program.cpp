#include "run/run_program.h"

#include "config/configuration.h"
#include "config/settings.h"
#include "run/failure_lines.h"
#include "run/list_sink.h"
#include "run/title_screen.h"
#include "run/warnings.h"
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
               Console& console, const RunOptions& options) {
  Settings settings;
  StringTree exchanges;  // SELVAN.FON, when a phone criterion asks for it

  console.HideCursor();
  ShowTitleScreen(console);
  WarningFinder strict;
  if (options.strict) {
    strict = [&files](const Settings& read, const ConfigurationTrace& trace) {
      return RunWarnings(read, trace, files);
    };
  }
  if (Status status =
          ReadConfiguration(args, today, files, console, settings, exchanges, nullptr, strict);
      !status.ok()) {
    ShowFailures(console, status);
    return FatalStop(console);
  }
  if (!WriteList(settings, exchanges.loaded() ? &exchanges : nullptr, files, console,
                 options.plan, options.standard_output)) {
    return FatalStop(console);
  }
  console.RestoreCursor();
  return 0;
}

}  // namespace selvan
