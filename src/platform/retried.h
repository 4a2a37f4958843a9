// System calls made again when a signal interrupted them before they did anything (EINTR), as
// a handler installed without SA_RESTART, or a stop and continue, can make open, stat, fcntl
// and lseek fail. close(2) is never made again: on Linux the descriptor is gone whatever it
// answered, and a second close could close a descriptor opened meanwhile.
#pragma once

#include <cerrno>

namespace selvan {

// Makes `call` (a system call answering -1 with errno set on failure) until it answers
// anything but -1 with EINTR.
template <typename Call>
auto Retried(Call call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace selvan
