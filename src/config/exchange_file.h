// SELVAN.FON: the local exchanges of one area code, read into the exchange tree.
//
// Line 1 is the area code, line 2 is skipped, every further line is an exchange; an entry is
// area code + "-" + exchange, exactly as read.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "support/failure.h"
#include "support/string_tree.h"

namespace selvan {

inline constexpr std::string_view kExchangeFileName = "SELVAN.FON";

// What the loader found in SELVAN.FON, kept for `selvan --check`.
struct ExchangeReading {
  bool attempted = false;  // a phone criterion asked for the file
  bool opened = false;
  bool read = false;                 // every line was read: the tree holds every entry
  std::string open_failure;          // the system's reason when it could not be opened
  std::string read_failure;          // the system\'s reason when it could not be read to its end
  std::string area_code;             // line 1
  std::vector<std::string> entries;  // area code, "-", exchange: one per exchange line
};

// Reads SELVAN.FON with its progress line into `tree`, which is loaded() once the file is open.
// `reading`, when given, is told what the file held.
Status LoadExchanges(FileSystem& files, Console& console, StringTree& tree,
                     ExchangeReading* reading = nullptr);

}  // namespace selvan
