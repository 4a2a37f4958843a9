// The threads of a run besides its main thread, and how many it uses.
//
// The signals that end or stop the run are held back in every thread started here, so that
// the kernel hands them to the main thread: its handlers then never interrupt a worker, and
// the main thread's SignalsHeld keeps them out of its escape sequences as before.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace selvan {

// The most threads a run uses for one kind of work.
inline constexpr int kMaxThreads = 8;

// The threads to use for work that is shared out: SELVAN_THREADS when it is a number from 1 on
// (at most kMaxThreads), else the processors this process may run on, at most kMaxThreads.
int ThreadsToUse();

// `count` threads, each running `work` with its index (0 to count - 1), with the ending and
// stopping signals held back; they are joined when the object goes. The system may refuse a
// thread (a limit on this account's processes): the ones before it run, and started_all() is
// false, so that the caller can do without them.
class WorkerThreads {
 public:
  WorkerThreads(int count, const std::function<void(int index)>& work);
  ~WorkerThreads();
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  bool started_all() const { return started_all_; }

 private:
  std::vector<std::thread> threads_;
  bool started_all_ = true;
};

}  // namespace selvan
