// Writes the UTF-8 translation of every byte 0 to 255, in order, to standard output, so that a
// test can hold the code page 437 table against an independent one.
#include <cstdio>
#include <string>
#include <string_view>

#include "support/cp437.h"

int main() {
  std::string table;
  for (int code = 0; code < 256; ++code) {
    const char byte = static_cast<char>(code);
    selvan::AppendCp437AsUtf8(table, std::string_view(&byte, 1));
  }
  if (std::fwrite(table.data(), 1, table.size(), stdout) != table.size()) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
