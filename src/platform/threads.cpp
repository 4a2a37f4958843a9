/*
 * Settles how many threads to use and runs them under a held signal mask, from construction to the
 * join in the destructor.
 */
#include "platform/threads.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/process.h"

namespace selvan {

int ThreadsToUse() {
  if (const char* value = std::getenv("SELVAN_THREADS"); value != nullptr) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Refuses text without digits and trailing characters, as in "2x".
    if (end != value && *end == '\0' && n >= 1)
      return static_cast<int>(std::min<long>(n, kMaxThreads));
  }
  cpu_set_t usable;
  CPU_ZERO(&usable);
  long cores = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable)
                                                                 : sysconf(_SC_NPROCESSORS_ONLN);
  // Also turns a -1 from sysconf into 1.
  return static_cast<int>(std::clamp<long>(cores, 1, kMaxThreads));
}

WorkerThreads::WorkerThreads(int count, const std::function<void(int index)>& work) {
  // A new thread starts with the signal mask of the thread that made it.
  SignalsHeld held;
  threads_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int index = 0; index < count; ++index) {
    try {
      threads_.emplace_back(work, index);
    } catch (const std::system_error&) {
      // Returning instead of throwing lets the destructor run, which joins the threads already
      // started.
      started_all_ = false;
      return;
    }
  }
}

WorkerThreads::~WorkerThreads() {
  for (std::thread& thread : threads_) thread.join();
}

}  // namespace selvan
