#include "process_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace selvan::testing {

namespace {

namespace fs = std::filesystem;

// In the child: gives up root for `id`; false when any step fails.
bool SwitchUser(uid_t id) {
  return setgroups(0, nullptr) == 0 && setgid(static_cast<gid_t>(id)) == 0 && setuid(id) == 0 &&
         geteuid() == id;
}

// The step at which a child gave up before its program started.
enum ChildStep : int { kOpenOutput, kSwitchUser, kEnterDirectory, kExecute };

// In the child: tells the parent, down the close-on-exec pipe `report`, at which step it gave
// up and why, then ends.
[[noreturn]] void GiveUp(int report, ChildStep step, int status) {
  const int failure[2] = {step, errno != 0 ? errno : EPERM};
  ssize_t ignored = write(report, failure, sizeof failure);
  (void)ignored;
  _exit(status);
}

// What the child wrote down `report` before it ended or started its program: empty when the
// program started, else the reason it did not.
std::string ReasonNotStarted(int report, const ProcessOptions& options) {
  int failure[2] = {0, 0};
  ssize_t got;
  do {
    got = read(report, failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return "";
  if (got != static_cast<ssize_t>(sizeof failure)) return "the child ended without a word";
  const std::string error = std::strerror(failure[1]);
  switch (failure[0]) {
    case kOpenOutput:
      return "cannot open " + options.standard_output_file.string() + ": " + error;
    case kSwitchUser:
      return "cannot give up root (setgroups, setgid or setuid): " + error;
    case kEnterDirectory:
      return "cannot enter " + options.directory.string() + ": " + error;
    default:
      return error;
  }
}

// True when every directory on the way to `dir`, as named and with its links resolved, lets
// accounts other than its owner and group search it.
bool EveryoneCanPass(const fs::path& dir) {
  std::error_code error;
  const fs::path resolved = fs::canonical(dir, error);
  if (error) return false;
  for (const fs::path& path : {fs::absolute(dir), resolved}) {
    fs::path prefix;
    for (const fs::path& part : path) {
      prefix /= part;
      struct stat info {};
      if (stat(prefix.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
          (info.st_mode & S_IXOTH) == 0) {
        return false;
      }
    }
  }
  return true;
}

// A temporary directory that every account can pass through.
fs::path SharedTemporaryDirectory() {
  std::error_code error;
  fs::path from_environment = fs::temp_directory_path(error);
  std::vector<fs::path> candidates = {"/tmp", "/var/tmp"};
  if (!error) candidates.insert(candidates.begin(), from_environment);
  for (const fs::path& candidate : candidates) {
    if (EveryoneCanPass(candidate)) return candidate;
  }
  throw std::runtime_error(
      "no temporary directory that every account can pass through: neither TMPDIR, /tmp nor "
      "/var/tmp");
}

// The program that RunSelvan runs.
std::string BuiltProgram() {
  const char* chosen = std::getenv("SELVAN_TEST_PROGRAM");
  return chosen != nullptr && *chosen != '\0' ? chosen : SELVAN_BINARY;
}

// A copy of `program`, mode 0755, in a directory of mode 0755 that every account can pass
// through, with the PDF module beside it as in the build directory; made once for the test
// process and removed at its end.
const std::string& SharedCopyOf(const std::string& program) {
  static const TempDir dir(TempDir::Reach::kEveryAccount);
  static const std::string copy = [&] {
    const fs::path path = dir.path() / fs::path(program).filename();
    fs::copy_file(program, path);
    if (chmod(path.c_str(), 0755) != 0) throw std::runtime_error("cannot chmod " + path.string());
    const fs::path module = fs::path(program).parent_path() / SELVAN_PDF_MODULE_NAME;
    if (fs::exists(module)) {
      fs::copy_file(module, dir.path() / SELVAN_PDF_MODULE_NAME);
      if (chmod((dir.path() / SELVAN_PDF_MODULE_NAME).c_str(), 0644) != 0) {
        throw std::runtime_error("cannot chmod the copy of " + module.string());
      }
    }
    return path.string();
  }();
  return copy;
}

}  // namespace

bool CanRunAs(uid_t id, std::string& why) {
  if (geteuid() != 0) {
    why = "the tests do not run as root, so a child cannot switch to user " + std::to_string(id);
    return false;
  }
  pid_t pid = fork();
  if (pid < 0) {
    why = "fork failed";
    return false;
  }
  if (pid == 0) _exit(SwitchUser(id) ? 0 : 1);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = "a child of root could not switch to user " + std::to_string(id) +
          " (setgroups, setgid or setuid refused)";
    return false;
  }
  return true;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2], report_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0 ||
      pipe2(report_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "LANG=C", "TERM=dumb"};
  // The working directory by the name it was given, as a shell's cd leaves it in PWD.
  if (!options.directory.empty() && options.environment.count("PWD") == 0) {
    env_strings.push_back("PWD=" + fs::absolute(options.directory).string());
  }
  for (const auto& [key, value] : options.environment) env_strings.push_back(key + "=" + value);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1],
                   report_pipe[0]}) {
      close(fd);
    }
    const int report = report_pipe[1];
    errno = 0;
    if (!options.standard_output_file.empty()) {
      int file = open(options.standard_output_file.c_str(), O_WRONLY | O_APPEND);
      if (file < 0 || dup2(file, 1) != 1) GiveUp(report, kOpenOutput, 126);
      close(file);
    }
    for (int fd : options.closed_descriptors) close(fd);
    if (options.open_file_limit) {
      // Counted from descriptor 3 on: none that this process was handed reaches the program
      // (the report's closes as the program starts).
      if (report > 3) close_range(3, static_cast<unsigned>(report) - 1, 0);
      close_range(static_cast<unsigned>(report) + 1, ~0U, 0);
      const rlimit limit{*options.open_file_limit, *options.open_file_limit};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) GiveUp(report, kExecute, 127);
    }
    errno = 0;
    if (options.run_as && !SwitchUser(*options.run_as)) GiveUp(report, kSwitchUser, 125);
    if (options.most_processes) {
      const rlimit limit{*options.most_processes, *options.most_processes};
      if (setrlimit(RLIMIT_NPROC, &limit) != 0) GiveUp(report, kSwitchUser, 125);
    }
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) {
      GiveUp(report, kEnterDirectory, 126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    GiveUp(report, kExecute, 127);
  }
  close(report_pipe[1]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  // Whether the program started: the report pipe ends at execve, or carries why not.
  const std::string not_started = ReasonNotStarted(report_pipe[0], options);
  close(report_pipe[0]);
  // The input is small; write it whole, then close so the child sees its end.
  if (not_started.empty() && !options.standard_input.empty()) {
    ssize_t ignored =
        write(in_pipe[1], options.standard_input.data(), options.standard_input.size());
    (void)ignored;
  }
  close(in_pipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.standard_output, &result.standard_error};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!not_started.empty()) {
    ADD_FAILURE() << "could not run " << program << " as uid "
                  << (options.run_as ? *options.run_as : geteuid()) << ": " << not_started;
    result.exit_status = kCouldNotStart;
  } else if (WIFEXITED(status)) {
    result.exit_status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exit_status = 128 + WTERMSIG(status);
  }
  return result;
}

std::map<std::string, EntryState> Snapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, EntryState> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat info {};
    EXPECT_EQ(lstat(entry.path().c_str(), &info), 0) << entry.path();
    EntryState state;
    state.type = info.st_mode & S_IFMT;
    state.size = info.st_size;
    state.mtime_ns = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      state.contents.assign(std::istreambuf_iterator<char>(in), {});
    } else if (S_ISLNK(info.st_mode)) {
      state.contents = fs::read_symlink(entry.path()).string();
    }
    entries[fs::relative(entry.path(), root).string()] = std::move(state);
  }
  return entries;
}

ProcessResult RunSelvan(const std::vector<std::string>& args, const ProcessOptions& options) {
  const std::string program = BuiltProgram();
  return RunProcess(options.run_as ? SharedCopyOf(program) : program, args, options);
}

TempDir::TempDir(Reach reach) {
  const fs::path base =
      reach == Reach::kEveryAccount ? SharedTemporaryDirectory() : fs::temp_directory_path();
  std::string pattern = (base / "selvan-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + base.string());
  path_ = pattern;
  if (reach == Reach::kEveryAccount && chmod(path_.c_str(), 0755) != 0) {
    throw std::runtime_error("cannot chmod " + path_.string());
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& contents) const {
  const fs::path file = path_ / name;
  fs::path dir = path_;
  for (const fs::path& part : fs::path(name).parent_path()) {
    dir /= part;
    if (fs::create_directory(dir) && chmod(dir.c_str(), 0755) != 0) {
      throw std::runtime_error("cannot chmod " + dir.string());
    }
  }
  const bool made = !fs::exists(file);
  std::ofstream out(file, std::ios::binary);
  out << contents;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
  if (made && chmod(file.c_str(), 0644) != 0) {
    throw std::runtime_error("cannot chmod " + file.string());
  }
}

std::string ReasonLine(const std::filesystem::path& path, const std::string& reason) {
  return "  " + path.string() + ": " + reason + "\n";
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::string TempDir::Read(const std::string& name) const {
  return ReadWholeFile(path_ / name);
}

}  // namespace selvan::testing
