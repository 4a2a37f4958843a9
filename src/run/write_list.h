// The list of a run: the steps of the pipeline with a sink that writes the selected users into
// the list's file.
#pragma once

#include <cstddef>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "report/user_passes.h"
#include "support/string_tree.h"

namespace selvan {

// Takes the steps of a run with the settings read and writes the list. `exchanges` is the
// loaded exchange tree (null when no phone criterion is set). A failure is shown on the console
// and the list left as far as it was written; false then. `sorted_chunk_users` is the most
// users a sorted list holds at once (tests make it small).
[[nodiscard]] bool WriteList(const Settings& settings, const StringTree* exchanges,
                             FileSystem& files, Console& console,
                             std::size_t sorted_chunk_users = kSortedChunkUsers);

}  // namespace selvan
