// Runs the built program as a child process in a directory of its own and captures what it
// writes, for end-to-end tests.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace selvan::testing {

// The exit status of a child that never started its program (the runner has already reported
// why as a test failure).
inline constexpr int kCouldNotStart = -2;

struct ProcessResult {
  // The exit code, 128 + the signal that ended the process, or kCouldNotStart.
  int exit_status = -1;
  std::string standard_output;
  std::string standard_error;
};

struct ProcessOptions {
  std::filesystem::path directory;                 // the working directory
  std::map<std::string, std::string> environment;  // added to a small clean environment
  std::string standard_input;
  // When set, standard output goes to this file, opened for appending as `>>` does, instead of
  // being captured.
  std::filesystem::path standard_output_file;
  // When set, the child gives up root before it starts the program: no supplementary groups,
  // then this number as its group and user id.
  std::optional<uid_t> run_as;
  // Descriptors (0, 1, 2) closed in the child before the program starts; what the program
  // would have written to a closed one is not captured.
  std::vector<int> closed_descriptors;
  // When set, the program may hold no more descriptors than this, as `ulimit -n` sets it, and
  // gets none open but 0, 1 and 2.
  std::optional<rlim_t> open_file_limit;
  // When set, the most processes and threads the account may have (RLIMIT_NPROC), set in the
  // child after the switch of user: with 1, the program may start no thread.
  std::optional<rlim_t> most_processes;
};

// The account that unprivileged runs use: nobody's user and group number.
inline constexpr uid_t kNobody = 65534;

// True when a child of this process can run as `id` (it must be root to switch); otherwise
// false, with the reason in `why`.
bool CanRunAs(uid_t id, std::string& why);

// Runs `program`. When the child cannot start it (no such file, a directory on the way that the
// account may not pass, a working directory it cannot enter, a switch of user refused), the
// test fails with "could not run <program> as uid N: <reason>" and the result's exit status is
// kCouldNotStart.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options);

// Runs the selvan binary of this build, or the one that the environment variable
// SELVAN_TEST_PROGRAM names. With run_as it runs a copy of that binary in a directory that every
// account can pass through, so that the other account reaches it wherever the build lies.
ProcessResult RunSelvan(const std::vector<std::string>& args, const ProcessOptions& options);

// An entry of a directory tree as far as a program could change it: its kind, bytes, size and
// modification time.
struct EntryState {
  mode_t type = 0;
  std::string contents;  // a regular file's bytes, a symbolic link's target
  off_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const EntryState&) const = default;
};

// Every entry below `root` (links not followed), by its path relative to `root`.
std::map<std::string, EntryState> Snapshot(const std::filesystem::path& root);

// The line the program writes under a stop message: two blanks, the path it tried, ": " and the
// reason, and the line end.
std::string ReasonLine(const std::filesystem::path& path, const std::string& reason);

// The whole contents of a file, empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// A fresh temporary directory, removed when the object goes.
class TempDir {
 public:
  enum class Reach {
    // Mode 0700 in the temporary directory of the environment (TMPDIR).
    kThisAccount,
    // Mode 0755 in a temporary directory that every account can pass through: TMPDIR when
    // every directory on its path lets others search it, else /tmp or /var/tmp. For the files
    // that a test hands to another account.
    kEveryAccount,
  };

  explicit TempDir(Reach reach = Reach::kThisAccount);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to `name` below the directory, making directories on the way. What it
  // makes has the mode 0755 (a directory) or 0644 (the file), whatever the umask; a test
  // that wants less for another account sets it.
  void Write(const std::string& name, const std::string& contents) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace selvan::testing
