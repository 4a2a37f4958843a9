// The run from start to end: title, configuration, the steps that make the list, with one fatal
// stop.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "report/report_writer.h"
#include "run/list_sink.h"
#include "support/calendar.h"

namespace selvan {

struct RunOptions {
  // --strict: a configuration line that is not read as written stops the run, once the
  // configuration is read and before anything is made.
  bool strict = false;
  // How the list's entries are rendered: on how many threads.
  RenderPlan plan;
  // Whether standard output is a terminal, where a list written there shows its users' control
  // characters written out.
  StandardOutput standard_output = StandardOutput::kNotATerminal;
};

// Runs the whole job once and gives the exit status: 0 after success, 1 after a fatal stop.
int RunProgram(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
               Console& console, const RunOptions& options = {});

}  // namespace selvan
