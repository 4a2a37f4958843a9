// Texts shown to the sysop as UTF-8 with every control character written out (\x07), so that
// nothing read from a file can act on the terminal that shows it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace selvan {

// Whether a byte would act on a terminal rather than show: the controls 0 to 31 and 127, and
// with `c1` also 128 to 159, which a terminal may take for the controls of that range (in text
// that is not UTF-8, where such a byte stands alone).
constexpr bool IsTerminalControl(uint8_t byte, bool c1) {
  return byte < 0x20 || byte == 0x7F || (c1 && byte >= 0x80 && byte <= 0x9F);
}

// Appends the byte written out as \xNN (upper-case hexadecimal digits).
void AppendWrittenOut(std::string& out, uint8_t byte);

// The text with every byte that IsTerminalControl names written out, the rest as it is.
std::string WithControlsWrittenOut(std::string_view text, bool c1);

// Code page 437 text (a configuration line, a path stored by the BBS) in UTF-8; the bytes 0 to
// 31 and 127 as \xNN.
std::string Cp437ForDisplay(std::string_view text);

// Bytes of this system (a path as the system spells it): UTF-8 sequences as they are; control
// characters (C0, DEL, C1) and bytes that form no UTF-8 character as \xNN.
std::string SystemTextForDisplay(std::string_view text);

// Bytes of this system in code page 437, for the console: each UTF-8 character as code page 437
// writes it, "?" for one that it lacks; a byte that begins no UTF-8 character stays as it is
// (a name from the configuration, which is code page 437 already).
std::string SystemTextAsCp437(std::string_view text);

}  // namespace selvan
