// The run from start to end: title, configuration, the steps that make the list, with one fatal
// stop.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "report/user_passes.h"
#include "support/calendar.h"

namespace selvan {

// Runs the whole job once and gives the exit status: 0 after success, 1 after a fatal stop.
// `sorted_chunk_users`: the most users a sorted list holds at once (tests make it small).
int RunProgram(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
               Console& console, std::size_t sorted_chunk_users = kSortedChunkUsers);

}  // namespace selvan
