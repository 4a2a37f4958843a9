#include "support/display_text.h"

#include <cstdint>

#include "support/cp437.h"

namespace selvan {

namespace {

bool IsControl(uint8_t byte) {
  return IsTerminalControl(byte, false);
}

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (2 to 4 bytes), or 0.
std::size_t SequenceLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = at(0);
  std::size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  // U+0080 to U+009F are control characters too (C1).
  if (lead == 0xC2 && at(1) <= 0x9F) return 0;
  return length;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start of `text`.
char32_t CodePointOf(std::string_view text, std::size_t length) {
  const auto at = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  char32_t code_point = at(0) & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code_point = (code_point << 6) | (at(i) & 0x3F);
  return code_point;
}

// The code page 437 byte of a code point from U+0080 on, or '?' where it has none.
char Cp437ByteOf(char32_t code_point) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    if (Cp437CodePoint(static_cast<uint8_t>(byte)) == code_point) return static_cast<char>(byte);
  }
  return '?';
}

}  // namespace

void AppendWrittenOut(std::string& out, uint8_t byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out.append("\\x");
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

std::string WithControlsWrittenOut(std::string_view text, bool c1) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsTerminalControl(byte, c1)) {
      AppendWrittenOut(out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Cp437ForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsControl(byte)) {
      AppendWrittenOut(out, byte);
    } else {
      AppendUtf8(out, Cp437CodePoint(byte));
    }
  }
  return out;
}

std::string SystemTextForDisplay(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte < 0x80) {
      if (IsControl(byte)) {
        AppendWrittenOut(out, byte);
      } else {
        out.push_back(text[i]);
      }
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(text.substr(i));
    if (length == 0) {
      AppendWrittenOut(out, byte);
      ++i;
      continue;
    }
    out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

std::string SystemTextAsCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length =
        static_cast<uint8_t>(text[i]) < 0x80 ? 0 : SequenceLength(text.substr(i));
    if (length == 0) {
      out.push_back(text[i++]);
      continue;
    }
    out.push_back(Cp437ByteOf(CodePointOf(text.substr(i), length)));
    i += length;
  }
  return out;
}

}  // namespace selvan
