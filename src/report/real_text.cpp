#include "report/real_text.h"

#include <array>
#include <cstring>

#include "report/digits.h"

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

// Values of 2^64 and more are split at 10^19, so the digits come from 64-bit divisions.
char* WriteDecimal(char* out, u128 value) {
  if (value <= UINT64_MAX) return digits::WriteUnsigned(out, static_cast<uint64_t>(value));
  constexpr uint64_t kLowUnit = 10'000'000'000'000'000'000u;  // 10^19
  char* p = WriteDecimal(out, value / kLowUnit);
  // The low part with its leading zeros: 19 digits.
  uint64_t low = static_cast<uint64_t>(value % kLowUnit);
  for (int i = 18; i >= 0; --i) {
    p[i] = static_cast<char>('0' + low % 10);
    low /= 10;
  }
  return p + 19;
}

// The values whose whole part has more than 11 digits, and those whose fraction needs more than
// 64 bits: the rounding of the exact 128-bit value.
char* WriteAnyRealWholeText(char* out, uint64_t mantissa, int e) {
  const u128 m = mantissa;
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
    out = WriteDecimal(out, rounded);
    std::memset(out, '0', static_cast<std::size_t>(k));
    return out + k;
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
  return WriteDecimal(out, rounded / static_cast<uint64_t>(kPowersOfTen[decimals]));
}

// The stored value is M * 2^e with the 40-bit mantissa M = 2^39 + F and e = E - 168, so that
// every value lies below 2^127.
uint64_t Mantissa(const uint8_t* bytes) {
  return uint64_t{1} << 39 | uint64_t{bytes[5] & 0x7Fu} << 32 | uint64_t{bytes[4]} << 24 |
         uint64_t{bytes[3]} << 16 | uint64_t{bytes[2]} << 8 | uint64_t{bytes[1]};
}

// Most stored values (counts of minutes and kilobytes) have a whole part of at most 11 digits
// and a fraction of at most 40 bits: the whole part W = M >> s is kept as it is, and the
// rounding behind the point carries into it only when the fraction f = M - W * 2^s is within
// half a unit of the last kept decimal of 1: (2^s - f) * 2 * 10^decimals <= 2^s. That takes
// one 64-bit by 64-bit product. Gives the rounded whole part without its sign, or false for the
// values that go the exact 128-bit way.
bool ShortWholePart(const uint8_t* bytes, uint64_t& whole) {
  const int exponent = bytes[0];
  const int s = 168 - exponent;
  // Zero, and values below 2^40 / 2^41 = 0.5, where nothing carries.
  if (exponent == 0 || s > 40) {
    whole = 0;
    return true;
  }
  if (s <= 0) return false;
  const uint64_t mantissa = Mantissa(bytes);
  whole = mantissa >> s;
  if (whole >= digits::kPowersOfTen[kKeptDigits]) return false;
  const int whole_digits = digits::CountDigits(whole);
  const int decimals = whole_digits == 0 ? kDecimals : kKeptDigits - whole_digits;
  const uint64_t unit = uint64_t{1} << s;
  const uint64_t gap = unit - (mantissa & (unit - 1));  // 1 .. 2^s
  whole += u128{gap} * (2 * digits::kPowersOfTen[static_cast<std::size_t>(decimals)]) <= unit;
  return true;
}

}  // namespace

char* WriteRealWholeText(char* out, const uint8_t* bytes) {
  *out = '-';
  out += bytes[5] >> 7;
  uint64_t whole;
  if (ShortWholePart(bytes, whole)) return digits::WriteUnsigned(out, whole);
  return WriteAnyRealWholeText(out, Mantissa(bytes), bytes[0] - 168);
}

std::size_t RealWholeTextLength(const uint8_t* bytes) {
  const std::size_t sign = bytes[5] >> 7;
  const int s = 168 - bytes[0];
  if (s > 0 && s <= 40 && bytes[0] != 0) {
    // The rounding carries at most one into the whole part, which changes its length only when
    // it is all nines (or 0, which is one digit either way).
    const uint64_t whole = Mantissa(bytes) >> s;
    const int whole_digits = digits::CountDigits(whole);
    if (whole_digits == 0) return sign + 1;
    if (whole_digits <= kKeptDigits &&
        whole + 1 != digits::kPowersOfTen[static_cast<std::size_t>(whole_digits)]) {
      return sign + static_cast<std::size_t>(whole_digits);
    }
  }
  uint64_t whole;
  if (ShortWholePart(bytes, whole)) {
    const int whole_digits = digits::CountDigits(whole);
    return sign + static_cast<std::size_t>(whole_digits == 0 ? 1 : whole_digits);
  }
  char text[kMaxRealTextLength + 24];
  return static_cast<std::size_t>(WriteRealWholeText(text, bytes) - text);
}

void AppendRealWholeText(std::string& out, const uint8_t* bytes) {
  char text[kMaxRealTextLength + 24];
  out.append(text, WriteRealWholeText(text, bytes));
}

}  // namespace selvan
