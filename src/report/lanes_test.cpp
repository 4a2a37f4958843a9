#include "report/lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace selvan::lanes {
namespace {

using Block = std::array<uint8_t, kLanes>;
using Lanes = std::array<bool, kLanes>;

// The lanes of a mask, read back through the operations themselves: lane i is set when the
// first i + 1 lanes hold one more set lane than the first i.
Lanes LanesOf(const Mask& mask) {
  Lanes lanes{};
  for (std::size_t i = 0; i < kLanes; ++i) {
    lanes[i] = CountSet(mask & Mask::FirstLanes(i + 1)) != CountSet(mask & Mask::FirstLanes(i));
  }
  return lanes;
}

template <typename Test>
Lanes ModelLanes(const Block& block, Test test) {
  Lanes lanes{};
  for (std::size_t i = 0; i < kLanes; ++i) lanes[i] = test(block[i]);
  return lanes;
}

std::size_t ModelCount(const Lanes& lanes) {
  std::size_t count = 0;
  for (const bool lane : lanes) count += lane;
  return count;
}

std::size_t ModelFirst(const Lanes& lanes) {
  for (std::size_t i = 0; i < kLanes; ++i) {
    if (lanes[i]) return i;
  }
  return kLanes;
}

// Blocks of the bytes where comparisons go wrong: both sides of each compared value, the top
// bit, the characters the scans look for, and all-equal blocks; then random ones.
std::vector<Block> Blocks() {
  constexpr uint8_t kEdges[] = {0,   1,   9,   10,  11,   99,   100, 101, 127, 128, 129,
                                254, 255, ',', '"', '\r', '\n', '+', '#', '!', '\\'};
  std::vector<Block> blocks;
  for (const uint8_t byte : kEdges) {
    Block same;
    same.fill(byte);
    blocks.push_back(same);
  }
  std::mt19937 random(20261226);
  for (int n = 0; n < 2000; ++n) {
    Block block;
    for (uint8_t& byte : block) {
      byte =
          random() % 2 == 0 ? kEdges[random() % std::size(kEdges)] : static_cast<uint8_t>(random());
    }
    blocks.push_back(block);
  }
  return blocks;
}

TEST(LanesTest, ComparisonsAndWhatTheirMasksTellAreThoseOfEachByte) {
  constexpr uint8_t kValues[] = {0, 1, 10, 100, 127, 128, 129, 255, ',', '"', '\r', '\n'};
  for (const Block& block : Blocks()) {
    // Loads at every alignment read the same bytes.
    alignas(16) uint8_t memory[2 * kLanes] = {};
    const std::size_t shift = block[0] % kLanes;
    std::copy(block.begin(), block.end(), memory + shift);
    const Bytes bytes = Bytes::Load(memory + shift);
    for (const uint8_t value : kValues) {
      SCOPED_TRACE(::testing::Message() << "value " << int{value} << ", shift " << shift);
      const Lanes equal = ModelLanes(block, [&](uint8_t byte) { return byte == value; });
      const Lanes at_least = ModelLanes(block, [&](uint8_t byte) { return byte >= value; });
      EXPECT_EQ(LanesOf(bytes == value), equal);
      EXPECT_EQ(LanesOf(bytes.AtLeast(value)), at_least);
      const Mask mask = bytes.AtLeast(value);
      EXPECT_EQ(mask.Any(), ModelCount(at_least) != 0);
      EXPECT_EQ(mask.First(), ModelFirst(at_least));
      EXPECT_EQ(CountSet(mask), ModelCount(at_least));
      EXPECT_EQ(CountSet(mask, bytes == value, mask), 2 * ModelCount(at_least) + ModelCount(equal));
      EXPECT_EQ((bytes == value).First(), ModelFirst(equal));
    }
    const Lanes high = ModelLanes(block, [](uint8_t byte) { return byte >= 128; });
    EXPECT_EQ(LanesOf(bytes.HighBytes()), high);
    const Lanes either = ModelLanes(block, [](uint8_t byte) { return byte == ',' || byte >= 128; });
    EXPECT_EQ(LanesOf((bytes == ',') | bytes.HighBytes()), either);
    const Lanes from_10 = ModelLanes(block, [](uint8_t byte) { return byte >= 10; });
    const Lanes from_100 = ModelLanes(block, [](uint8_t byte) { return byte >= 100; });
    EXPECT_EQ(LanesOf(bytes.AtLeast(10) & bytes.AtLeast(100)), from_100);
    Mask tens = bytes.AtLeast(10);
    tens |= bytes.AtLeast(100);
    tens &= Mask::FirstLanes(kLanes);
    EXPECT_EQ(LanesOf(tens), from_10);
  }
}

TEST(LanesTest, FirstLanesMarksTheBytesOfAShortText) {
  for (std::size_t count = 0; count <= kLanes; ++count) {
    SCOPED_TRACE(count);
    const Mask mask = Mask::FirstLanes(count);
    Lanes expected{};
    for (std::size_t i = 0; i < count; ++i) expected[i] = true;
    EXPECT_EQ(LanesOf(mask), expected);
    EXPECT_EQ(mask.Any(), count != 0);
    EXPECT_EQ(mask.First(), count == 0 ? kLanes : 0);
    EXPECT_EQ(CountSet(mask), count);
  }
  // One byte in lane 0, zeros behind it.
  const Bytes one = Bytes::OneByte(200);
  EXPECT_EQ(LanesOf(one.HighBytes()), (Lanes{true}));
  EXPECT_EQ(CountSet(one == 0), kLanes - 1);
  EXPECT_EQ((one == 200).First(), 0u);
  EXPECT_FALSE(Mask().Any());
  EXPECT_EQ(Mask().First(), kLanes);
  // Fifteen full masks, the most CountSet takes: 240 lanes, no lane's sum carried.
  const Mask all = Mask::FirstLanes(kLanes);
  EXPECT_EQ(CountSet(all, all, all, all, all, all, all, all, all, all, all, all, all, all, all),
            15 * kLanes);
}

// The build's form is the one its configuration asked for: the sanitizer build of `make test`
// runs every test over the scalar form, the normal build over the vector extension.
TEST(LanesTest, TheFormIsTheOneTheBuildAskedFor) {
  EXPECT_EQ(kScalarForm, SELVAN_BUILD_ASKS_SCALAR_LANES != 0);
}

}  // namespace
}  // namespace selvan::lanes
