/*
 * Checks the signal mask inside the workers and in the thread that made them, and how
 * SELVAN_THREADS and the core count settle the number of threads.
 */
#include "platform/threads.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>
#include <set>

#include "platform/process.h"

namespace selvan {
namespace {

// Every worker runs with the ending and stopping signals held back, whatever the mask of the
// thread that made it, and that thread's mask is as it was.
TEST(WorkerThreadsTest, WorkersHoldTheHandledSignalsBack) {
  sigset_t before;
  // With no new set given, the call only reads the current mask.
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
  std::mutex mutex;
  std::set<int> indexes;
  std::atomic<int> unblocked{0};
  {
    // The enclosing block ends the object and so joins the workers; after it `indexes` can be read
    // without the lock.
    WorkerThreads workers(5, [&](int index) {
      sigset_t mask;
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGTSTP}) {
        // Atomic because the workers count here before they take the lock.
        if (sigismember(&mask, signal_number) != 1) ++unblocked;
      }
      std::lock_guard lock(mutex);
      indexes.insert(index);
    });
  }
  EXPECT_EQ(indexes, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(unblocked.load(), 0);
  sigset_t after;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
  for (int signal_number : {SIGINT, SIGTERM, SIGTSTP}) {
    EXPECT_EQ(sigismember(&after, signal_number), sigismember(&before, signal_number));
  }
}

TEST(WorkerThreadsTest, ThreadsToUse) {
  unsetenv("SELVAN_THREADS");
  // The number without the variable, which each unusable value below must give as well.
  const int cores = ThreadsToUse();
  EXPECT_GE(cores, 1);
  EXPECT_LE(cores, kMaxThreads);
  struct Case {
    const char* value;
    int threads;
  };
  const Case cases[] = {{"1", 1},     {"3", 3},      {"8", 8},       {"9", 8},      {"1000000", 8},
                        {"0", cores}, {"-2", cores}, {"two", cores}, {"2x", cores}, {"", cores}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("SELVAN_THREADS", c.value, 1);
    EXPECT_EQ(ThreadsToUse(), c.threads);
  }
  unsetenv("SELVAN_THREADS");
}

}  // namespace
}  // namespace selvan
