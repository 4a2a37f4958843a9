// The whole-number text of a stored 48-bit real.
#pragma once

#include <cstdint>
#include <string>

namespace selvan {

// Appends the integer part of the real in `bytes` (six bytes, exponent first) as written with
// 11 significant digits rounded half up and ten decimals: 1234.5 gives 1234, -0.5 gives -0,
// 99.9999999999 gives 100. Exact integer arithmetic: every encoding gives the same digits on
// every machine.
void AppendRealWholeText(std::string& out, const uint8_t* bytes);

}  // namespace selvan
