// The whole-number text of a stored 48-bit real.
#pragma once

#include <cstdint>
#include <string>

namespace selvan {

// The longest text: "-" and 39 digits (the largest real is about 1.7 * 10^38).
inline constexpr std::size_t kMaxRealTextLength = 40;

// Writes the integer part of the real in `bytes` (six bytes, exponent first) as written with 11
// significant digits rounded half up and ten decimals: 1234.5 gives 1234, -0.5 gives -0,
// 99.9999999999 gives 100. Returns the end of the text; stores up to kMaxRealTextLength + 8
// bytes from `out`. Exact integer arithmetic: every encoding gives the same digits on every
// machine.
char* WriteRealWholeText(char* out, const uint8_t* bytes);

// The length of that text.
std::size_t RealWholeTextLength(const uint8_t* bytes);

// The same text appended to `out`.
void AppendRealWholeText(std::string& out, const uint8_t* bytes);

}  // namespace selvan
