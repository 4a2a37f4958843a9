// A plain model of the forgiving number rule, written from its description and shared by the
// fuzz targets that check values: the longest leading part of a text that forms a whole number
// (blanks, an optional sign, decimal digits or "$" and hexadecimal digits) gives the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace selvan::fuzz {

// The number rule: the value, or the 1-based position at which the text stops being a number.
struct RuleResult {
  bool accepted = false;
  int32_t value = 0;
  std::size_t fail_position = 0;
};

inline int ModelHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline RuleResult ReadByRule(std::string_view text) {
  RuleResult result;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) {
    result.fail_position = n + 1;
    return result;
  }
  uint64_t value = 0;
  if (text[i] == '$') {
    ++i;
    if (i == n) {
      result.fail_position = n + 1;
      return result;
    }
    for (; i < n; ++i) {
      int digit = ModelHexDigit(text[i]);
      if (digit < 0 || value * 16 + static_cast<uint64_t>(digit) > 0xFFFFFFFFull) {
        result.fail_position = i + 1;
        return result;
      }
      value = value * 16 + static_cast<uint64_t>(digit);
    }
  } else {
    for (; i < n; ++i) {
      char c = text[i];
      if (c < '0' || c > '9' || value * 10 + static_cast<uint64_t>(c - '0') > 2147483647ull) {
        result.fail_position = i + 1;
        return result;
      }
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (negative) bits = 0u - bits;
  result.accepted = true;
  result.value = static_cast<int32_t>(bits);
  return result;
}

// The number of a text: -1 when the acceptable leading part is empty, 0 when it is only blanks
// or a sign.
inline int32_t ModelNumber(std::string_view text) {
  RuleResult whole = ReadByRule(text);
  if (whole.accepted) return text.empty() ? -1 : whole.value;
  std::string_view cut = text.substr(0, whole.fail_position - 1);
  if (cut.empty()) return -1;
  RuleResult part = ReadByRule(cut);
  return part.accepted ? part.value : 0;
}

}  // namespace selvan::fuzz
