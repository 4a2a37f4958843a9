#include "support/text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace selvan {
namespace {

// The outcome of reading a whole text as a number: either a value, or the 1-based position of
// the character at which reading failed.
struct NumberReading {
  bool ok = false;
  int32_t value = 0;
  std::size_t fail_position = 0;
};

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the whole text as blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits. Fails at the first character that does not fit, at the digit that would overflow, or
// just behind the end when the digits are missing.
NumberReading ReadWholeNumber(std::string_view text) {
  const std::size_t length = text.size();
  const auto fail = [](std::size_t index) { return NumberReading{false, 0, index + 1}; };
  std::size_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= length) return fail(length);

  uint32_t bits = 0;
  if (text[i] == '$') {
    ++i;
    if (i >= length) return fail(length);
    uint64_t value = 0;
    for (; i < length; ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) return fail(i);
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return fail(i);
    }
    bits = static_cast<uint32_t>(value);
  } else {
    uint64_t value = 0;
    for (; i < length; ++i) {
      const char c = text[i];
      if (c < '0' || c > '9') return fail(i);
      value = value * 10 + static_cast<uint64_t>(c - '0');
      if (value > 2147483647u) return fail(i);
    }
    bits = static_cast<uint32_t>(value);
  }
  if (negative) bits = 0u - bits;
  return NumberReading{true, static_cast<int32_t>(bits), 0};
}

}  // namespace

int32_t NumberFromText(std::string_view text, std::size_t* used) {
  const NumberReading whole = ReadWholeNumber(text);
  if (used != nullptr) *used = whole.ok ? text.size() : whole.fail_position - 1;
  if (whole.ok) return whole.value;
  // Fall back to the part in front of the character that stopped the reading.
  const std::string_view leading = text.substr(0, whole.fail_position - 1);
  if (leading.empty()) return -1;
  const NumberReading cut = ReadWholeNumber(leading);
  return cut.ok ? cut.value : 0;
}

int16_t SmallNumberFromText(std::string_view text) {
  return static_cast<int16_t>(static_cast<uint16_t>(NumberFromText(text)));
}

void AppendNumber(std::string& out, int64_t number) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void AppendGroupedNumber(std::string& out, int64_t number) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  const char* digits = buffer;
  if (*digits == '-') out.push_back(*digits++);
  for (const char* p = digits; p != result.ptr; ++p) {
    if (p != digits && (result.ptr - p) % 3 == 0) out.push_back(',');
    out.push_back(*p);
  }
}

std::string NumberToText(int32_t number) {
  std::string text;
  AppendNumber(text, number);
  return text;
}

std::string TwoDigitText(std::string_view text) {
  if (text.size() > 2) return std::string(text.substr(text.size() - 2));
  if (text.size() == 1) return std::string("0") + text[0];
  return std::string(text);
}

std::string_view TrimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

std::string PadText(std::string_view text, int width, bool right_align) {
  // A text never grows past its greatest length, so a wider column stops at that length.
  const std::size_t target =
      static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(kMaxTextLength)));
  if (text.size() >= target) return std::string(text);
  const std::size_t blanks = target - text.size();
  std::string padded;
  padded.reserve(target);
  if (right_align) padded.append(blanks, ' ');
  padded.append(text);
  if (!right_align) padded.append(blanks, ' ');
  return padded;
}

std::string FileNameOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/:");
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace selvan
