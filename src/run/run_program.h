// The run from start to end: title, configuration, scan and list, with one fatal stop.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "support/calendar.h"

namespace selvan {

// Runs the whole job once and gives the exit status: 0 after success, 1 after a fatal stop.
int RunProgram(const std::vector<std::string>& args, const CalendarDate& today,
               FileSystem& files, Console& console);

}  // namespace selvan
