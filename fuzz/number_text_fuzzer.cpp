// NumberFromText and SmallNumberFromText over arbitrary texts, against a plain model of the
// number rule written from its description; NumberToText read back; ShortFileName's limits.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "support/text.h"

namespace {

// The number rule: the value, or the 1-based position at which the text stops being a number.
struct RuleResult {
  bool accepted = false;
  int32_t value = 0;
  std::size_t fail_position = 0;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

RuleResult ReadByRule(std::string_view text) {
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
      int digit = HexDigit(text[i]);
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

int32_t ModelNumber(std::string_view text) {
  RuleResult whole = ReadByRule(text);
  if (whole.accepted) return text.empty() ? -1 : whole.value;
  std::string_view cut = text.substr(0, whole.fail_position - 1);
  if (cut.empty()) return -1;
  RuleResult part = ReadByRule(cut);
  return part.accepted ? part.value : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts hold at most 255 characters.
  std::string text(reinterpret_cast<const char*>(data), size < 255 ? size : 255);

  const int32_t expected = ModelNumber(text);
  const int32_t number = selvan::NumberFromText(text);
  if (number != expected) {
    std::fprintf(stderr, "NumberFromText(\"%s\") = %d, the rule gives %d\n", text.c_str(), number,
                 expected);
  }
  FUZZ_CHECK(number == expected);
  const int16_t small = selvan::SmallNumberFromText(text);
  FUZZ_CHECK(small == static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(expected))));

  // The first four bytes as a number: its text is the plain decimal form and reads back whole
  // (the lowest number reads back cut, its last digit lying past the range).
  if (size >= 4) {
    uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    const int32_t value = static_cast<int32_t>(bits);
    const std::string written = selvan::NumberToText(value);
    FUZZ_CHECK(written == std::to_string(value));
    if (value != INT32_MIN) {
      FUZZ_CHECK(selvan::NumberFromText(written) == value);
    } else {
      FUZZ_CHECK(selvan::NumberFromText(written) == -214748364);
    }
  }

  // A short file name has no directory part and at most 8 + 4 characters.
  const std::string short_name = selvan::ShortFileName(text);
  FUZZ_CHECK(short_name.size() <= 12);
  FUZZ_CHECK(short_name.find_first_of("\\/:") == std::string::npos);
  FUZZ_CHECK(text.find(short_name.substr(0, short_name.find('.'))) != std::string::npos);
  return 0;
}
