#include "report/real_text.h"

#include <array>

namespace selvan {
namespace {

using u128 = unsigned __int128;

constexpr int kKeptDigits = 11;  // significant digits kept
constexpr int kDecimals = 10;    // digits after the decimal point

// 10^0 .. 10^38, every power below 2^127.
constexpr auto kPowersOfTen = [] {
  std::array<u128, 39> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

int DigitCount(u128 value) {
  int digits = 0;
  while (digits < static_cast<int>(kPowersOfTen.size()) && value >= kPowersOfTen[digits]) {
    ++digits;
  }
  return digits;
}

// Writes the digits of `value` in front of `p` and returns the first of them.
char* WriteDigits(char* p, uint64_t value) {
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return p;
}

// Values of 2^64 and more are split at 10^19, so the digits come from 64-bit divisions.
void AppendDecimal(std::string& out, u128 value) {
  constexpr uint64_t kLowUnit = 10'000'000'000'000'000'000u;  // 10^19
  char digits[40];
  char* const end = digits + sizeof digits;
  char* p = end;
  while (value > UINT64_MAX) {
    char* const low_end = p;
    p = WriteDigits(p, static_cast<uint64_t>(value % kLowUnit));
    while (low_end - p < 19) *--p = '0';
    value /= kLowUnit;
  }
  p = WriteDigits(p, static_cast<uint64_t>(value));
  out.append(p, end);
}

}  // namespace

// The stored value is M * 2^e with the 40-bit mantissa M = 2^39 + F and e = E - 168, so that
// every value lies below 2^127: unsigned 128-bit arithmetic holds every step exactly.
void AppendRealWholeText(std::string& out, const uint8_t* bytes) {
  if (bytes[5] & 0x80) out += '-';
  const int exponent = bytes[0];
  if (exponent == 0) {
    out += '0';
    return;
  }
  uint64_t mantissa = uint64_t{1} << 39;
  mantissa |= uint64_t{bytes[5] & 0x7Fu} << 32;
  mantissa |= uint64_t{bytes[4]} << 24 | uint64_t{bytes[3]} << 16 | uint64_t{bytes[2]} << 8 |
              uint64_t{bytes[1]};
  const u128 m = mantissa;
  const int e = exponent - 168;  // -167 .. 87
  const int s = e < 0 ? -e : 0;  // bits below the binary point

  const u128 whole = e >= 0 ? m << e : (s < 40 ? m >> s : 0);
  const int whole_digits = DigitCount(whole);

  if (whole_digits > kKeptDigits) {
    // Digits are dropped from the whole part: round half up at 10^k, zeros behind.
    const int k = whole_digits - kKeptDigits;
    const u128 unit = kPowersOfTen[k];  // even, since k >= 1
    // floor(value / unit + 1/2); for e < 0 here, s is at most 3 and k at most 2.
    u128 rounded;
    if (e < 0) {
      rounded = (mantissa + ((static_cast<uint64_t>(unit) / 2) << s)) /
                (static_cast<uint64_t>(unit) << s);
    } else if (whole <= UINT64_MAX / 2) {
      rounded = (static_cast<uint64_t>(whole) + static_cast<uint64_t>(unit) / 2) /
                static_cast<uint64_t>(unit);
    } else {
      rounded = (whole + unit / 2) / unit;
    }
    AppendDecimal(out, rounded);
    out.append(static_cast<std::size_t>(k), '0');
    return;
  }

  // All whole digits are kept (here e < 0); keep `decimals` digits behind the point, the
  // fewer of ten and what the 11 significant digits leave, and round half up behind them.
  const int decimals = whole_digits == 0 ? kDecimals : kKeptDigits - whole_digits;
  // floor(m * 10^decimals / 2^s + 1/2) = floor((2 * m * 10^decimals + 2^s) / 2^(s + 1)).
  // 2 * m * 10^10 < 2^75, so for s of 75 or more the result is 0; otherwise it is below 10^12.
  uint64_t rounded = 0;
  if (s < 75) {
    rounded = static_cast<uint64_t>(((m * kPowersOfTen[decimals]) * 2 + (u128{1} << s)) >> (s + 1));
  }
  AppendDecimal(out, rounded / static_cast<uint64_t>(kPowersOfTen[decimals]));
}

}  // namespace selvan
