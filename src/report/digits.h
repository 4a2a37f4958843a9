// Decimal digits written straight into a buffer, two at a time from a lookup table of two
// digits, for the field writers. Like them, these store whole words and may write up to 8 bytes
// from where the digits start, or up to 20 for the 64-bit numbers, whatever the number's length.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selvan::digits {

// Eight characters held in a number, the first in its lowest byte, stored at `out` in that
// order on machines of either byte order.
inline void StoreText8(char* out, uint64_t text) {
  if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
  std::memcpy(out, &text, sizeof text);
}

// Eight characters at `text` as a number, the first in its lowest byte.
inline uint64_t LoadText8(const void* text) {
  uint64_t value;
  std::memcpy(&value, text, sizeof value);
  if constexpr (std::endian::native == std::endian::big) value = __builtin_bswap64(value);
  return value;
}

// The two digits of value % 100 for 0..127 (the largest two-digit part of a date or time), the
// tens in the low byte.
inline constexpr auto kTwoDigits = [] {
  std::array<uint16_t, 128> pairs{};
  for (unsigned value = 0; value < pairs.size(); ++value) {
    const unsigned low = value % 100;
    pairs[value] = static_cast<uint16_t>(('0' + low / 10) | ('0' + low % 10) << 8);
  }
  return pairs;
}();

inline void PutTwoDigits(char* out, unsigned value) {
  const uint16_t pair = kTwoDigits[value];
  out[0] = static_cast<char>(pair & 0xFF);
  out[1] = static_cast<char>(pair >> 8);
}

// Characters of the decimal text of a number up to 99,999.
constexpr int CountUpTo5(uint32_t value) {
  return 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000);
}

// The five digits of `value` (0..99,999), leading zeros included, the first in the lowest byte.
inline uint64_t FiveDigits(uint32_t value) {
  const uint32_t high = value / 100;  // 0..999
  const uint32_t top = value / 10000;
  return uint64_t{'0' + top} | uint64_t{kTwoDigits[high - top * 100]} << 8 |
         uint64_t{kTwoDigits[value - high * 100]} << 24;
}

// Writes `value` (0..99,999) without leading zeros and returns the end; stores 8 bytes.
inline char* WriteUpTo5(char* out, uint32_t value) {
  const uint64_t text = FiveDigits(value);
  // The leading '0' characters, at most four, are shifted out: the first character that is not
  // '0' is the lowest nonzero byte of text ^ "00000" (the fifth stands in for a last '0'), found
  // by SWAR as the count of trailing zero bits.
  const uint64_t marks = (text ^ 0x3030303030u) | uint64_t{1} << 32;
  const int skipped_bits = std::countr_zero(marks) & ~7;
  StoreText8(out, text >> skipped_bits);
  return out + 5 - (skipped_bits >> 3);
}

// 10^0 .. 10^19.
inline constexpr auto kPowersOfTen = [] {
  std::array<uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// Decimal digits of `value`; 0 for 0.
inline int CountDigits(uint64_t value) {
  // The digit count from the bit length: bit_width * log10(2) (1233 / 4096), then one more when
  // the value reaches the next power.
  const int guess = static_cast<int>((std::bit_width(value) * 1233u) >> 12);
  return guess + (value >= kPowersOfTen[static_cast<std::size_t>(guess)]);
}

// Writes `value` without leading zeros ("0" for 0) and returns the end; stores up to 20 bytes.
inline char* WriteUnsigned(char* out, uint64_t value) {
  if (value < 100000) return WriteUpTo5(out, static_cast<uint32_t>(value));
  if (value < 10'000'000'000u) {
    // Five digits and five more.
    out = WriteUpTo5(out, static_cast<uint32_t>(value / 100000));
    StoreText8(out, FiveDigits(static_cast<uint32_t>(value % 100000)));
    return out + 5;
  }
  char* const end = out + CountDigits(value);
  char* p = end;
  while (value >= 100) {
    p -= 2;
    PutTwoDigits(p, static_cast<unsigned>(value % 100));
    value /= 100;
  }
  if (value >= 10) {
    PutTwoDigits(p - 2, static_cast<unsigned>(value));
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// Writes `value` with "-" in front when negative and returns the end.
inline char* WriteSigned(char* out, int64_t value) {
  *out = '-';
  out += value < 0;
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return WriteUnsigned(out, magnitude);
}

// Characters of the decimal text of `value`, "-" included.
inline int SignedLength(int64_t value) {
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const int digits = CountDigits(magnitude);
  return (value < 0) + (digits == 0 ? 1 : digits);
}

}  // namespace selvan::digits
