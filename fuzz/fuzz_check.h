// What every fuzz target shares: a check that stops the run with the failed condition, and a
// plain model of how text files are cut into lines, independent of the reader under test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A violated property is a finding: report it and abort, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)

namespace selvan::fuzz {

// The lines a text file holds: Ctrl-Z or the physical end ends the file; CR, CR LF and a lone
// LF end a line; a line keeps at most its first 255 characters.
inline std::vector<std::string> ModelLines(std::string_view bytes) {
  std::size_t end = bytes.find('\x1a');
  if (end != std::string_view::npos) bytes = bytes.substr(0, end);
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t stop = bytes.find_first_of("\r\n", i);
    if (stop == std::string_view::npos) stop = bytes.size();
    std::string_view line = bytes.substr(i, stop - i);
    lines.emplace_back(line.substr(0, 255));
    i = stop;
    if (i < bytes.size()) {
      bool carriage_return = bytes[i] == '\r';
      ++i;
      if (carriage_return && i < bytes.size() && bytes[i] == '\n') ++i;
    }
  }
  return lines;
}

}  // namespace selvan::fuzz
