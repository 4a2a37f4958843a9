// The scan of the host's user file: found through the status file, read in batches of 51
// records, every valid record that the selection accepts measured (single-line layout) and
// written to the list.
#pragma once

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/string_tree.h"

namespace selvan {

inline constexpr std::size_t kRecordsPerBatch = 51;

// Runs the whole scan and writes the list. `exchanges` is the loaded exchange tree (null when no
// phone criterion is set). On failure the messages are written and false is returned.
[[nodiscard]] bool ScanUserFile(const Settings& settings, const StringTree* exchanges,
                                FileSystem& files, Console& console);

}  // namespace selvan
