// The run from start to end: title, configuration, the steps that make the list, with one fatal
// stop.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "report/user_passes.h"
#include "run/list_sink.h"
#include "support/calendar.h"

namespace selvan {

struct RunOptions {
  // --strict: a configuration line that is not read as written stops the run, once the
  // configuration is read and before anything is made.
  bool strict = false;
  // The most users a sorted list holds at once (tests make it small).
  std::size_t sorted_chunk_users = kSortedChunkUsers;
  // Whether standard output is a terminal, where a list written there shows its users' control
  // characters written out.
  StandardOutput standard_output = StandardOutput::kNotATerminal;
};

// Runs the whole job once and gives the exit status: 0 after success, 1 after a fatal stop.
int RunProgram(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
               Console& console, const RunOptions& options = {});

}  // namespace selvan
