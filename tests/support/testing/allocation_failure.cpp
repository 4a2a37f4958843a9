/*
 * Replaces the global allocation operators with malloc and free behind one countdown, which the
 * two functions set and clear.
 */
#include "testing/allocation_failure.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace selvan {
namespace {
int allocations_before_failure = -1;  // -1: never fail
}  // namespace

void FailAllocationsAfter(int successful_allocations) {
  allocations_before_failure = successful_allocations;
}

void AllowAllAllocations() {
  allocations_before_failure = -1;
}

}  // namespace selvan

void* operator new(std::size_t size) {
  // Zero is not counted down, so failure lasts: after FailAllocationsAfter(2), two allocations
  // succeed and the third and later ones throw.
  if (selvan::allocations_before_failure == 0) throw std::bad_alloc();
  if (selvan::allocations_before_failure > 0) --selvan::allocations_before_failure;
  // malloc(0) may return null, which would pass for exhausted memory.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
