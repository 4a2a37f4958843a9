// Test aid: makes the program's heap allocations fail on demand, to exercise the paths taken
// when memory runs out. Linked only into test executables; it replaces the global operator new.
#pragma once

namespace selvan {

// From now on, the allocation after `successful_allocations` further ones throws
// std::bad_alloc, and so does every one after it until AllowAllAllocations.
void FailAllocationsAfter(int successful_allocations);
void AllowAllAllocations();

}  // namespace selvan
