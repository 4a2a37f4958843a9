// The program under test on a terminal: a small host BBS in a directory, and the child that
// runs the built program there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace selvan::testing {

void WriteFile(const std::filesystem::path& path, const std::string& contents);

// A host BBS below `dir`, reached as drive C: the configuration asks for user names, the status
// file names C:\BBS\ as the data directory, and USER.LST holds `records` records, record n with
// user number n. With `sparse_size` the user file is then stretched (without using disk space)
// to that many records of zeros, for a scan that takes a while.
void WriteSampleBbs(const std::filesystem::path& dir, int records, int64_t sparse_size = 0);

// Runs selvan in `dir`; with `list_file`, its standard output goes to that file of `dir`
// instead of the terminal.
std::function<void()> RunSelvanIn(const std::filesystem::path& dir,
                                  const char* list_file = nullptr);

}  // namespace selvan::testing
