// Runs a piece of a test in a child process that has given up root for the account nobody, so
// that what depends on permissions is seen as an ordinary account sees it, also when the tests
// run as root.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace selvan {

constexpr uid_t kNobody = 65534;

class AsNobody {
 public:
  // Whether this process may switch accounts; `why` says why not.
  static bool Possible(std::string& why) {
    if (::geteuid() == 0) return true;
    why = "only root can run a child as another account";
    return false;
  }
  // The child's exit status after it ran `body` as nobody (125: the switch failed; 128+N: it
  // ended by signal N).
  static int Run(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
      ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

}  // namespace selvan
