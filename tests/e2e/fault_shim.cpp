// A library preloaded into the built program (LD_PRELOAD) that makes chosen system calls fail as
// a full disk, a failing disk, a signal or a busy pipe make them fail, so that end-to-end tests
// can strike at each moment of a run. SELVAN_FAULTS holds its rules, separated by commas:
//
//   create=E    the open that makes the list's new file (O_CREAT | O_EXCL) fails with E
//   write=E@N   writes to that new file fail with E once it holds N bytes (a full disk)
//   stall@N     writes to that new file wait for good once it holds N bytes (a disk that stops
//               answering), so that a test can signal the run while its list is half written
//   fchown=E, fchmod=E, close=E
//               that call on the new file fails with E (close closes it all the same)
//   rename=E    the rename that puts the list in place fails with E
//   read=E@N    reads of USER.LST fail with E once N of its bytes were read
//   interrupt   every open, stat, lstat, fstat, fcntl and lseek is interrupted (EINTR) once
//               before it is let through
//   busy        every other write to standard output finds it full (EAGAIN)
//
// E is an errno name (ENOSPC, EIO, EACCES, EPERM, EXDEV, EDQUOT, EMFILE). With
// SELVAN_FAULTS_COUNT naming a file, the number of faults made is written there as the program
// ends, so that a test can tell that its faults struck.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Rules {
  int create = 0;
  int write = 0;
  long write_at = 0;
  long stall_at = -1;
  int fchown = 0;
  int fchmod = 0;
  int close = 0;
  int rename = 0;
  int read = 0;
  long read_at = 0;
  bool interrupt = false;
  bool busy = false;
};

int ErrorNamed(const char* name, std::size_t length) {
  static const struct {
    const char* name;
    int error;
  } kErrors[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EACCES", EACCES}, {"EPERM", EPERM},
                 {"EXDEV", EXDEV},   {"EDQUOT", EDQUOT}, {"EMFILE", EMFILE}};
  for (const auto& known : kErrors) {
    if (std::strlen(known.name) == length && std::strncmp(known.name, name, length) == 0) {
      return known.error;
    }
  }
  return EIO;
}

// One rule, "name", "name@N", "name=E" or "name=E@N".
void TakeRule(const char* rule, std::size_t length, Rules& rules) {
  const char* end = rule + length;
  const char* equals = static_cast<const char*>(std::memchr(rule, '=', length));
  const char* sign = static_cast<const char*>(std::memchr(rule, '@', length));
  const char* name_end = equals != nullptr ? equals : (sign != nullptr ? sign : end);
  const auto name_length = static_cast<std::size_t>(name_end - rule);
  int error = 0;
  long at = 0;
  if (equals != nullptr) {
    const char* value = equals + 1;
    error = ErrorNamed(value, (sign != nullptr && sign > equals ? sign : end) - value);
  }
  if (sign != nullptr) at = std::strtol(sign + 1, nullptr, 10);
  const auto is = [&](const char* name) {
    return std::strlen(name) == name_length && std::strncmp(name, rule, name_length) == 0;
  };
  if (is("create")) rules.create = error;
  if (is("write")) {
    rules.write = error;
    rules.write_at = at;
  }
  if (is("stall")) rules.stall_at = at;
  if (is("fchown")) rules.fchown = error;
  if (is("fchmod")) rules.fchmod = error;
  if (is("close")) rules.close = error;
  if (is("rename")) rules.rename = error;
  if (is("read")) {
    rules.read = error;
    rules.read_at = at;
  }
  if (is("interrupt")) rules.interrupt = true;
  if (is("busy")) rules.busy = true;
}

const Rules& TheRules() {
  static const Rules rules = [] {
    Rules made;
    const char* text = std::getenv("SELVAN_FAULTS");
    while (text != nullptr && *text != '\0') {
      const char* comma = std::strchr(text, ',');
      const std::size_t length = comma != nullptr ? comma - text : std::strlen(text);
      TakeRule(text, length, made);
      text = comma != nullptr ? comma + 1 : nullptr;
    }
    return made;
  }();
  return rules;
}

// What the shim knows of the run: the list's new file, the user file, and the faults made.
int new_file = -1;
long new_file_bytes = 0;
int user_file = -1;
long user_file_bytes = 0;
long faults = 0;

// The real function of that name, further down the libraries.
template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int Fail(int error) {
  ++faults;
  errno = error;
  return -1;
}

// Interrupts every other call made through `pending`: the first, then lets the retry through.
bool Interrupted(bool& pending) {
  if (!TheRules().interrupt) return false;
  pending = !pending;
  return pending;
}

bool EndsWith(const char* text, const char* end) {
  const std::size_t length = std::strlen(text);
  const std::size_t end_length = std::strlen(end);
  return length >= end_length && std::strcmp(text + length - end_length, end) == 0;
}

int Opened(const char* path, int flags, int fd) {
  if (fd < 0) return fd;
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    new_file = fd;
    new_file_bytes = 0;
  } else if (EndsWith(path, "/USER.LST")) {
    user_file = fd;
  }
  return fd;
}

// Cuts a read of the user file to what the read rule lets through; false when it fails.
bool ReadAllowed(int fd, std::size_t& count) {
  if (fd != user_file || TheRules().read == 0) return true;
  if (user_file_bytes >= TheRules().read_at) return false;
  const auto room = static_cast<std::size_t>(TheRules().read_at - user_file_bytes);
  if (count > room) count = room;
  return true;
}

__attribute__((destructor)) void ReportFaults() {
  const char* path = std::getenv("SELVAN_FAULTS_COUNT");
  if (path == nullptr) return;
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%ld\n", faults);
    std::fclose(file);
  }
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, mode_t);
    va_end(args);
  }
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && TheRules().create != 0) {
    return Fail(TheRules().create);
  }
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  return Opened(path, flags, real(path, flags, mode));
}

int stat(const char* path, struct stat* info) {
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  static const auto real = Next<int (*)(const char*, struct stat*)>("stat");
  return real(path, info);
}

int lstat(const char* path, struct stat* info) {
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  static const auto real = Next<int (*)(const char*, struct stat*)>("lstat");
  return real(path, info);
}

int fstat(int fd, struct stat* info) {
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  static const auto real = Next<int (*)(int, struct stat*)>("fstat");
  return real(fd, info);
}

int fcntl(int fd, int command, ...) {
  va_list args;
  va_start(args, command);
  void* argument = va_arg(args, void*);
  va_end(args);
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  static const auto real = Next<int (*)(int, int, ...)>("fcntl");
  return real(fd, command, argument);
}

off_t lseek(int fd, off_t offset, int whence) {
  static bool pending = false;
  if (Interrupted(pending)) return Fail(EINTR);
  static const auto real = Next<off_t (*)(int, off_t, int)>("lseek");
  return real(fd, offset, whence);
}

ssize_t write(int fd, const void* data, std::size_t count) {
  static bool busy = false;
  if (fd == STDOUT_FILENO && TheRules().busy) {
    busy = !busy;
    if (busy) return Fail(EAGAIN);
  }
  if (fd == new_file && TheRules().write != 0) {
    if (new_file_bytes >= TheRules().write_at) return Fail(TheRules().write);
    const auto room = static_cast<std::size_t>(TheRules().write_at - new_file_bytes);
    if (count > room) count = room;
  }
  if (fd == new_file && TheRules().stall_at >= 0) {
    // Never to return: the run goes on only as far as a signal that ends it.
    if (new_file_bytes >= TheRules().stall_at) {
      for (;;) ::pause();
    }
    const auto room = static_cast<std::size_t>(TheRules().stall_at - new_file_bytes);
    if (count > room) count = room;
  }
  static const auto real = Next<ssize_t (*)(int, const void*, std::size_t)>("write");
  const ssize_t written = real(fd, data, count);
  if (fd == new_file && written > 0) new_file_bytes += written;
  return written;
}

ssize_t read(int fd, void* data, std::size_t count) {
  if (!ReadAllowed(fd, count)) return Fail(TheRules().read);
  static const auto real = Next<ssize_t (*)(int, void*, std::size_t)>("read");
  const ssize_t got = real(fd, data, count);
  if (fd == user_file && got > 0) user_file_bytes += got;
  return got;
}

ssize_t pread(int fd, void* data, std::size_t count, off_t offset) {
  if (!ReadAllowed(fd, count)) return Fail(TheRules().read);
  static const auto real = Next<ssize_t (*)(int, void*, std::size_t, off_t)>("pread");
  const ssize_t got = real(fd, data, count, offset);
  if (fd == user_file && got > 0) user_file_bytes += got;
  return got;
}

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  if (fd == user_file) user_file = -1;
  if (fd != new_file) return real(fd);
  new_file = -1;
  const int closed = real(fd);
  if (closed == 0 && TheRules().close != 0) return Fail(TheRules().close);
  return closed;
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (fd == new_file && TheRules().fchown != 0) return Fail(TheRules().fchown);
  static const auto real = Next<int (*)(int, uid_t, gid_t)>("fchown");
  return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
  if (fd == new_file && TheRules().fchmod != 0) return Fail(TheRules().fchmod);
  static const auto real = Next<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int rename(const char* from, const char* to) {
  if (TheRules().rename != 0) return Fail(TheRules().rename);
  static const auto real = Next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

}  // extern "C"
