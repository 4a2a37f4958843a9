// `selvan --check`: how the configuration and the BBS's files are understood and what a run
// would do with them, found by the run's own readers and set out as a report, without creating
// or changing any file.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/calendar.h"

namespace selvan {

// Checks the configuration that `args` names (none or one, as for a run) with
// today's date `today`, and writes the report into `report`: UTF-8 lines ending in "\n", the
// last one the verdict. `queries` answers the questions about `files` that only the check
// asks. Gives the exit status: 0 when a run would succeed, 1 when it would stop. With `strict`
// the run checked for is a strict one (selvan --strict), which a warning stops.
int RunCheck(const std::vector<std::string>& args, const CalendarDate& today, FileSystem& files,
             FileQueries& queries, std::string& report, bool strict = false);

}  // namespace selvan
