// A large block of memory that is filled soon after it is taken (the records a sorted list
// keeps): taken from the system in huge pages where it offers them, so that filling many
// megabytes costs a page fault every 2 MiB rather than every 4 KiB. Its pages are taken only
// as they are first written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace selvan {

class LargeBlock {
 public:
  // `bytes` of room; data() is null when the system had no memory for them.
  explicit LargeBlock(std::size_t bytes);
  ~LargeBlock();
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
  std::size_t mapped_ = 0;
};

}  // namespace selvan
