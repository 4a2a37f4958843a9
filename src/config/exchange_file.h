// SELVAN.FON: the local exchanges of one area code, read into the exchange tree.
//
// Line 1 is the area code, line 2 is skipped, every further line is an exchange; an entry is
// area code + "-" + exchange, exactly as read.
#pragma once

#include "platform/console.h"
#include "platform/file_system.h"
#include "support/string_tree.h"

namespace selvan {

inline constexpr std::string_view kExchangeFileName = "SELVAN.FON";

// Reads SELVAN.FON with its progress line into `tree`; `tree_made` is set once the tree exists.
// On failure the messages are written and false is returned.
[[nodiscard]] bool LoadExchanges(FileSystem& files, Console& console, StringTree& tree,
                                 bool& tree_made);

}  // namespace selvan
