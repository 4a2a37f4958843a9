// The blanks of a configuration line: a space or a tab (byte 9), which an editor may put where
// the sysop meant a space. They are passed over wherever the reader looks for a blank: around
// a line, in front of a value, between the words of a value. (Texts elsewhere, the entries of
// SELVAN.FON and the users' fields among them, count only the space.)
#pragma once

#include <string_view>

namespace selvan {

inline constexpr std::string_view kLineBlanks = " \t";

constexpr bool IsLineBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr std::string_view SkipLineBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kLineBlanks);
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

constexpr std::string_view DropTrailingLineBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(kLineBlanks);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The text up to its first blank (all of it when it has none).
constexpr std::string_view UpToLineBlank(std::string_view text) {
  return text.substr(0, text.find_first_of(kLineBlanks));
}

}  // namespace selvan
