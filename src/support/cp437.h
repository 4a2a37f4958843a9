// Translation of code page 437 text to UTF-8 for terminals and files that expect Unicode.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selvan {

// The Unicode code point that code page 437 shows for `byte`. Bytes below 128 map to themselves,
// so control characters (BEL, CR, LF) keep their meaning.
char32_t Cp437CodePoint(uint8_t byte);

// Appends the UTF-8 bytes of a code point of the Basic Multilingual Plane (below U+10000), which
// holds every character code page 437 shows.
void AppendUtf8(std::string& out, char32_t code_point);

// Appends `text` translated byte by byte from code page 437 to UTF-8.
void AppendCp437AsUtf8(std::string& out, std::string_view text);

std::string Cp437ToUtf8(std::string_view text);

}  // namespace selvan
