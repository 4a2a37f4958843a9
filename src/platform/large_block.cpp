#include "platform/large_block.h"

#include <sys/mman.h>

namespace selvan {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

LargeBlock::LargeBlock(std::size_t bytes) {
  // Whole huge pages, at a huge page's start: the mapping is made one page longer and cut to
  // fit.
  const std::size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* mapped = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return;
  auto* start = static_cast<uint8_t*>(mapped);
  const std::size_t head =
      (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  if (head != 0) munmap(start, head);
  if (kHugePage - head != 0) munmap(start + head + size, kHugePage - head);
  data_ = start + head;
  mapped_ = size;
  // Only a hint: without huge pages the block is made of ordinary ones.
  (void)madvise(data_, mapped_, MADV_HUGEPAGE);
}

LargeBlock::~LargeBlock() {
  if (data_ != nullptr) munmap(data_, mapped_);
}

}  // namespace selvan
