// Sixteen bytes looked at together, one "lane" a byte: the scans of the field texts load a block
// of text, compare every byte with a value at once, and ask the mask of results whether any lane
// holds, how many do, or which is the first byte that does.
//
// Two forms give the same results:
// - by default the GCC/Clang vector extension (vector_size(16)), which the compiler turns into
//   one or two SIMD instructions per operation (SSE2 on x86-64, NEON on ARM);
// - with SELVAN_SCALAR_LANES defined (the CMake option of that name; the sanitizer build of
//   `make test` uses it) plain loops over the sixteen bytes, for compilers without the
//   extension, and so that the whole suite runs over a second form.
// lanes_test.cpp holds either against the same byte-by-byte model. The whole build uses one
// form: the option defines the macro for every file.
//
// A load reads all sixteen bytes, whatever the length of the text in them: the caller keeps that
// room readable (see field_slack.h) and masks off the lanes behind the text with FirstLanes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace selvan::lanes {

inline constexpr std::size_t kLanes = 16;

#ifdef SELVAN_SCALAR_LANES
inline constexpr bool kScalarForm = true;
#else
inline constexpr bool kScalarForm = false;
#endif

// The result of a comparison in every lane: all bits set where it holds, none elsewhere.
class Mask {
 public:
  // No lane set.
  constexpr Mask() = default;

  // Lanes 0 to count - 1 set (count at most 16): the bytes of a block that belong to the text.
  static Mask FirstLanes(std::size_t count);

  Mask operator|(const Mask& other) const;
  Mask operator&(const Mask& other) const;
  Mask& operator|=(const Mask& other) { return *this = *this | other; }
  Mask& operator&=(const Mask& other) { return *this = *this & other; }

  // Whether any lane is set.
  bool Any() const;
  // The first lane set (the first byte that passed the test), 16 when none is.
  std::size_t First() const;

  // The lanes set in all of `masks`, added up (a lane set in two masks counts twice): how many
  // of the tests each byte passed, summed over the block. At most 15 masks, so that no lane's
  // sum reaches 256.
  template <typename... Masks>
  friend std::size_t CountSet(const Masks&... masks);

 private:
  friend class Bytes;

#ifdef SELVAN_SCALAR_LANES
  uint8_t lanes_[kLanes] = {};
#else
  using Raw = uint8_t __attribute__((vector_size(16)));
  explicit Mask(Raw lanes) : lanes_(lanes) {}
  Raw lanes_ = {};
#endif

  // The two halves of the block as 64-bit words, lane 0 in the first byte in memory.
  void Halves(uint64_t (&halves)[2]) const {
    std::memcpy(halves, &lanes_, sizeof halves);
  }
};

// Sixteen bytes of text, lane 0 the first.
class Bytes {
 public:
  // The sixteen bytes at `from` (any alignment); all of them must be readable.
  static Bytes Load(const void* from) {
    Bytes bytes;
    std::memcpy(&bytes.lanes_, from, sizeof bytes.lanes_);
    return bytes;
  }

  // `byte` in lane 0, zeros in the others.
  static Bytes OneByte(uint8_t byte) {
    Bytes bytes;
    bytes.lanes_[0] = byte;
    return bytes;
  }

  // The lanes that hold `byte`.
  Mask operator==(uint8_t byte) const;
  // The lanes whose byte is `low` or more, as unsigned numbers.
  Mask AtLeast(uint8_t low) const;
  // The lanes whose byte has its top bit set (128 or more): one test of the sign of each lane.
  Mask HighBytes() const;

 private:
#ifdef SELVAN_SCALAR_LANES
  uint8_t lanes_[kLanes] = {};
#else
  using Raw = Mask::Raw;
  using Signed = int8_t __attribute__((vector_size(16)));
  Raw lanes_ = {};
#endif
};

#ifdef SELVAN_SCALAR_LANES

inline Mask Mask::FirstLanes(std::size_t count) {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i) mask.lanes_[i] = i < count ? 0xFF : 0;
  return mask;
}

inline Mask Mask::operator|(const Mask& other) const {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i)
    mask.lanes_[i] = static_cast<uint8_t>(lanes_[i] | other.lanes_[i]);
  return mask;
}

inline Mask Mask::operator&(const Mask& other) const {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i)
    mask.lanes_[i] = static_cast<uint8_t>(lanes_[i] & other.lanes_[i]);
  return mask;
}

inline bool Mask::Any() const {
  for (const uint8_t lane : lanes_) {
    if (lane != 0) return true;
  }
  return false;
}

inline std::size_t Mask::First() const {
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (lanes_[i] != 0) return i;
  }
  return kLanes;
}

template <typename... Masks>
std::size_t CountSet(const Masks&... masks) {
  static_assert(sizeof...(Masks) >= 1 && sizeof...(Masks) <= 15);
  std::size_t count = 0;
  for (std::size_t i = 0; i < kLanes; ++i) count += ((masks.lanes_[i] != 0) + ...);
  return count;
}

inline Mask Bytes::operator==(uint8_t byte) const {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i) mask.lanes_[i] = lanes_[i] == byte ? 0xFF : 0;
  return mask;
}

inline Mask Bytes::AtLeast(uint8_t low) const {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i) mask.lanes_[i] = lanes_[i] >= low ? 0xFF : 0;
  return mask;
}

inline Mask Bytes::HighBytes() const {
  Mask mask;
  for (std::size_t i = 0; i < kLanes; ++i) mask.lanes_[i] = lanes_[i] >= 128 ? 0xFF : 0;
  return mask;
}

#else  // the vector extension

// A comparison of two vectors gives a vector of signed lanes, -1 where it holds: as unsigned
// lanes, all bits set.

inline Mask Mask::FirstLanes(std::size_t count) {
  using Signed = int8_t __attribute__((vector_size(16)));
  constexpr Signed kLaneNumbers = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return Mask(std::bit_cast<Raw>(kLaneNumbers < static_cast<int8_t>(count)));
}

inline Mask Mask::operator|(const Mask& other) const {
  return Mask(lanes_ | other.lanes_);
}

inline Mask Mask::operator&(const Mask& other) const {
  return Mask(lanes_ & other.lanes_);
}

inline bool Mask::Any() const {
  uint64_t halves[2];
  Halves(halves);
  return (halves[0] | halves[1]) != 0;
}

// The first set byte of each half, found from the zero bits below it (above it on machines that
// keep the first byte in the top of a word).
inline std::size_t Mask::First() const {
  uint64_t halves[2];
  Halves(halves);
  auto first_in = [](uint64_t half) -> std::size_t {
    if constexpr (std::endian::native == std::endian::big) {
      return static_cast<std::size_t>(std::countl_zero(half)) / 8;
    } else {
      return static_cast<std::size_t>(std::countr_zero(half)) / 8;
    }
  };
  if (halves[0] != 0) return first_in(halves[0]);
  return halves[1] != 0 ? 8 + first_in(halves[1]) : kLanes;
}

// A set lane negated is 1: the masks' lanes are added as counts, the two halves added lane by
// lane, and the eight byte sums of the result added up by one multiplication (SWAR), whose top
// byte collects them.
template <typename... Masks>
std::size_t CountSet(const Masks&... masks) {
  static_assert(sizeof...(Masks) >= 1 && sizeof...(Masks) <= 15);
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const Mask counts((-masks.lanes_ + ...));
  uint64_t halves[2];
  counts.Halves(halves);
  return static_cast<std::size_t>(((halves[0] + halves[1]) * kOnes) >> 56);
}

inline Mask Bytes::operator==(uint8_t byte) const {
  return Mask(std::bit_cast<Raw>(lanes_ == byte));
}

inline Mask Bytes::AtLeast(uint8_t low) const {
  return Mask(std::bit_cast<Raw>(lanes_ >= low));
}

inline Mask Bytes::HighBytes() const {
  return Mask(std::bit_cast<Raw>(std::bit_cast<Signed>(lanes_) < 0));
}

#endif

}  // namespace selvan::lanes
