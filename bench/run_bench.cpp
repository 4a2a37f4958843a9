// The end-to-end benchmark behind `make bench`.
//
// It writes two sample BBSes: the densest user file (32,768 records, every one from 1 on a valid
// user) and the largest (65,535 records, of which 32,767 can be valid users, every one of them
// valid). On each, with all 68 fields listed and every user selected, it makes the list in the
// single-line layout (a measuring pass first), in the block layout, as CSV rows in UTF-8 and as
// JSON Lines, each list sorted too (by one key, and by four), and the single-line list once
// more on a pseudo-terminal. Beside them runs the floor (selvan_io_floor): a plain program that
// reads USER.LST in 1 MiB reads and writes a new file of a list's length in 1 MiB writes, then
// renames it over the one before; one floor for each layout's length, so that every list is
// measured against the input and output it cannot do without.
//
// The runs are made in rounds that take every run in turn, each run after a `sync`, so that
// none pays for writing back what the run before it wrote. For each run it reports the median
// wall time, the peak resident memory of the child (ru_maxrss from wait4), the bytes written,
// and how many times the run read USER.LST: the bytes the child read (rchar of
// /proc/<pid>/io, read before the child is reaped) over the file's size. rchar counts every
// read the process made, so the configuration and STATUS.DAT add some thousandths; it needs
// nothing of the program and counts what reaches it from the page cache too, where read_bytes
// counts only what came from the disk. Then the goals, on both files: blocks and CSV within 1.3
// times their floor, single lines (measuring pass included) and JSON Lines within 1.5 times
// theirs; every sorted list within 1.25 times the unsorted list of its layout, reading USER.LST
// once; peak memory at most 8 MiB unsorted, 32 MiB sorted. The block and single-line lists are
// also made on one thread (SELVAN_THREADS=1), for comparison.
//
// The run on the 80x25 pseudo-terminal (TERM=xterm-256color, a UTF-8 locale) has selvan draw its
// title box, message window and spinner. The parent reads all the terminal output as it comes,
// as a terminal emulator would, and counts it. The screen run holds the title box for one
// second; with that second taken off, it has to stay within 10% of the plain single-line run,
// so that the spinner and the drawing cost nothing noticeable.
//
// Run as root where /proc/sys/vm/drop_caches can be written, it ends with a cold-cache run of the
// floor and of each unsorted layout, the page cache dropped before each (no goal there).
//
//   selvan_run_bench --selvan PATH --floor PATH --generator PATH --work DIR [--runs N]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The screen console holds its title box this long before the scan starts.
constexpr double kTitleHoldSeconds = 1.0;
// A run on the terminal that takes longer than this is stopped and counts as a failure.
constexpr double kTerminalRunLimitSeconds = 60.0;

struct Measurement {
  double seconds = 0;
  long max_rss_kib = 0;
  long long terminal_bytes = 0;  // what the terminal received (runs on the pseudo-terminal)
  long long read_chars = -1;     // rchar of the child; -1 when it could not be read
};

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The bytes that process `pid` (ended, not yet reaped) read through read(2) and its kin.
long long ReadChars(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long long value = 0;
  while (in >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Runs `argv` in `directory` with standard input from /dev/null, standard output into
// `stdout_path` (or /dev/null when empty) and standard error into `stderr_path`. Returns false
// when it could not be started or did not exit with status 0.
bool Run(const std::vector<std::string>& argv, const fs::path& directory,
         const fs::path& stdout_path, const fs::path& stderr_path,
         const std::vector<std::string>& environment, Measurement& measurement) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return false;
  }
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = stdout_path.empty()
                        ? open("/dev/null", O_WRONLY)
                        : open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(directory.c_str()) != 0) {
      _exit(126);
    }
    close(in);
    close(out);
    close(err);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  // The child's counts of what it read are there until it is reaped.
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0) {
    if (errno != EINTR) {
      std::perror("waitid");
      return false;
    }
  }
  const double end = Now();
  measurement.read_chars = ReadChars(pid);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return false;
    }
  }
  measurement.seconds = end - start;
  measurement.max_rss_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "run_bench: %s ended with status %d (messages in %s)\n", argv[0].c_str(),
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                 stderr_path.c_str());
    return false;
  }
  return true;
}

// Reaps `pid`, waiting at most until `deadline`; on the deadline the child is killed. Returns
// false when it had to be killed or could not be reaped.
bool Reap(pid_t pid, double deadline, int& status, rusage& usage) {
  for (;;) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) {
      std::perror("wait4");
      return false;
    }
    if (Now() > deadline) {
      kill(-pid, SIGKILL);  // the child leads its own session and process group
      while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      return false;
    }
    timespec pause = {0, 100'000};
    nanosleep(&pause, nullptr);
  }
}

// Runs `argv` in `directory` on a new pseudo-terminal of 80x25: standard input, output and error
// are the terminal (the list goes to the file the configuration names). Everything the program
// writes is read from the master side as it comes, so the program never waits on a full terminal
// buffer; the last run's bytes are kept in `screen_bytes`. A run that outlasts
// kTerminalRunLimitSeconds is killed. Returns false when the program could not be started, was
// killed, or did not exit with status 0.
bool RunOnTerminal(const std::vector<std::string>& argv, const fs::path& directory,
                   const std::vector<std::string>& environment, Measurement& measurement,
                   std::string& screen_bytes) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;

  screen_bytes.clear();
  const double start = Now();
  const double deadline = start + kTerminalRunLimitSeconds;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    return false;
  }
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }

  // Drain the master until every holder of the terminal's other side has closed it (read gives
  // EIO or end of file), or until the time limit.
  bool timed_out = false;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const double left = deadline - Now();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd fd = {master, POLLIN, 0};
    const int ready = poll(&fd, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::perror("poll");
      timed_out = true;  // cannot watch the child any more; stop it below
      break;
    }
    if (ready == 0) continue;
    const ssize_t got = read(master, buffer.data(), buffer.size());
    if (got > 0) {
      screen_bytes.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // 0 or EIO: the terminal's other side is closed
  }

  int status = 0;
  rusage usage{};
  if (timed_out) kill(-pid, SIGKILL);  // forkpty made the child a process-group leader
  const bool reaped = Reap(pid, timed_out ? Now() : deadline, status, usage) && !timed_out;
  measurement.seconds = Now() - start;
  close(master);
  measurement.max_rss_kib = usage.ru_maxrss;
  measurement.terminal_bytes = static_cast<long long>(screen_bytes.size());
  if (!reaped) {
    std::fprintf(stderr, "run_bench: %s on the terminal was stopped after %.0f s\n",
                 argv[0].c_str(), kTerminalRunLimitSeconds);
    return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "run_bench: %s on the terminal ended with status %d\n", argv[0].c_str(),
                 WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return false;
  }
  return true;
}

// Line ends (LF bytes) in a file.
long long CountLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buffer(1 << 16);
  long long lines = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    lines += std::count(buffer.begin(), buffer.begin() + in.gcount(), '\n');
  }
  return lines;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Grouped(unsigned long long value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  }
  return "unknown CPU";
}

int Usage() {
  std::fputs(
      "usage: selvan_run_bench --selvan PATH --floor PATH --generator PATH --work DIR"
      " [--runs N]\n",
      stderr);
  return 2;
}

// The processors this process may run on, as the program counts them for its threads.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
}

// Whether the page cache may be dropped: root, and the knob writable.
bool CanDropCaches() {
  return geteuid() == 0 && access("/proc/sys/vm/drop_caches", W_OK) == 0;
}

bool DropCaches() {
  sync();
  std::ofstream knob("/proc/sys/vm/drop_caches");
  knob << "3\n";
  knob.close();
  return static_cast<bool>(knob);
}

}  // namespace

// The layouts, each with its configuration and its list.
struct Layout {
  const char* name;
  const char* config;
  const char* output;
};
constexpr Layout kLayouts[] = {
    {"single-line", "LINES.CFG", "LINES.TXT"},
    {"block layout", "BLOCK.CFG", "BLOCK.TXT"},
    {"CSV in UTF-8", "CSV.CFG", "CSV.TXT"},
    {"JSON Lines", "JSON.CFG", "LIST.JSN"},
};
enum LayoutIndex { kLines, kBlocks, kCsv, kJson, kLayoutCount };

// The orders every layout is sorted in: by a text key, and by four keys of every kind.
struct SortOrder {
  const char* name;
  const char* tag;  // in the names of its configurations and lists
  const char* lines;
};
constexpr SortOrder kOrders[] = {
    {"sorted by 1 key", "S1", "SORT_BY USER_NAME\r\n"},
    {"sorted by 4 keys", "S4",
     "SORT_BY USER_CITY_STATE_ZIP\r\nSORT_BY SECURITY_LEVEL DESCENDING\r\nSORT_BY BIRTHDAY\r\n"
     "SORT_BY USER_NAME\r\n"},
};

// The goals, as multiples of the floor or of the unsorted list, and the memory bounds.
constexpr double kFloorGoal[kLayoutCount] = {1.5, 1.3, 1.3, 1.5};
constexpr double kSortedGoal = 1.25;
constexpr double kUnsortedMemoryMib = 8;
constexpr double kSortedMemoryMib = 32;
// A list that reads USER.LST once reads this many times its size at most: the configuration
// and STATUS.DAT come on top of it.
constexpr double kReadOnce = 1.05;

enum class Kind { kFloor, kList, kSorted, kOneThread, kTerminal };

struct Case {
  std::string name;
  Kind kind;
  int layout;
  std::vector<std::string> argv;
  fs::path output;  // the file the run writes
  std::vector<std::string> extra_environment;
  std::vector<Measurement> runs;
  double median = 0;
  long peak_kib = 0;
  double reads = -1;  // median bytes read over USER.LST's size
};

Case MakeCase(std::string name, Kind kind, int layout, std::vector<std::string> argv,
              fs::path output, std::vector<std::string> extra_environment = {}) {
  Case c;
  c.name = std::move(name);
  c.kind = kind;
  c.layout = layout;
  c.argv = std::move(argv);
  c.output = std::move(output);
  c.extra_environment = std::move(extra_environment);
  return c;
}

// One user file and the runs made on it.
struct DataSet {
  std::string title;                   // how the report names the file
  std::vector<std::string> generator;  // the generator's options for it
  long long valid_users = 0;
  fs::path dir;
  std::vector<Case> cases;
  int floor[kLayoutCount] = {};  // the index of each layout's floor in `cases`
  int list[kLayoutCount] = {};   // and of its unsorted list
};

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign((std::istreambuf_iterator<char>(in)), {});
  return true;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The CSV configuration: the block configuration writing CSV.TXT as CSV rows in UTF-8.
bool WriteCsvConfiguration(const fs::path& block_config, const fs::path& csv_config) {
  std::string text;
  if (!ReadFile(block_config, text)) return false;
  const std::string output_line = "OUTPUT_PATH BLOCK.TXT\r\n";
  const std::size_t at = text.find(output_line);
  if (at == std::string::npos) return false;
  text.replace(at, output_line.size(),
               "OUTPUT_PATH CSV.TXT\r\nOUTPUT_FORMAT CSV\r\nOUTPUT_ENCODING UTF8\r\n");
  return WriteFile(csv_config, text);
}

// A configuration with lines added (a later OUTPUT_PATH takes the place of the earlier one).
bool WriteVariant(const fs::path& base, const fs::path& variant, const std::string& lines) {
  std::string text;
  return ReadFile(base, text) && WriteFile(variant, text + lines);
}

// The fields of the generator's all-fields configurations: every output field.
constexpr int kListedFields = 68;

// The lines a list of every valid user has: one per user (single-line, JSON Lines), one per
// field and an empty one per user (block), or one per user after the row of column names (CSV).
long long ExpectedLines(int layout, long long users) {
  switch (layout) {
    case kBlocks:
      return users * (kListedFields + 1);
    case kCsv:
      return users + 1;
    default:
      return users;
  }
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::string text_a, text_b;
  return ReadFile(a, text_a) && ReadFile(b, text_b) && text_a == text_b;
}

int main(int argc, char** argv) {
  std::string selvan, floor, generator, work_arg;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--selvan") {
      selvan = fs::absolute(value).string();
    } else if (arg == "--floor") {
      floor = fs::absolute(value).string();
    } else if (arg == "--generator") {
      generator = fs::absolute(value).string();
    } else if (arg == "--work") {
      work_arg = value;
    } else if (arg == "--runs") {
      runs = std::atoi(value.c_str());
      if (runs < 1) return Usage();
    } else {
      return Usage();
    }
  }
  if (selvan.empty() || floor.empty() || generator.empty() || work_arg.empty()) return Usage();

  const fs::path work = fs::absolute(work_arg);
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "run_bench: cannot make %s: %s\n", work.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<DataSet> sets(2);
  sets[0].title = "32,768 records, all 32,767 users valid";
  sets[0].generator = {"--dense"};
  sets[0].dir = work / "dense";
  sets[1].title = "65,535 records, 32,767 valid users";
  sets[1].generator = {"--users", "65535", "--invalid-percent", "0"};
  sets[1].dir = work / "full";
  for (DataSet& set : sets) set.valid_users = 32767;
  const auto environment_of = [](const DataSet& set, const Case& c) {
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin",
                                            "SELVAN_DRIVE_C=" + set.dir.string()};
    if (c.kind == Kind::kTerminal) {
      environment.insert(environment.end(), {"LANG=C.UTF-8", "TERM=xterm-256color"});
    } else {
      environment.insert(environment.end(), {"LANG=C", "TERM=dumb"});
    }
    environment.insert(environment.end(), c.extra_environment.begin(), c.extra_environment.end());
    return environment;
  };
  const auto run_case = [&](const DataSet& set, const Case& c, Measurement& m,
                            std::string& screen_bytes) {
    // Each run starts with no dirty pages of an earlier one waiting to be written: otherwise a
    // run pays for the writing-back of what the run before it wrote (the JSON Lines list alone
    // is 60 MB).
    sync();
    return c.kind == Kind::kTerminal
               ? RunOnTerminal(c.argv, set.dir, environment_of(set, c), m, screen_bytes)
               : Run(c.argv, set.dir, "", set.dir / "run.err", environment_of(set, c), m);
  };

  std::string screen_bytes;  // what the last run on the terminal drew
  for (DataSet& set : sets) {
    fs::create_directories(set.dir, ec);
    std::fprintf(stderr, "Writing the sample BBS (%s) ...\n", set.title.c_str());
    std::vector<std::string> args = {generator, "--seed", "1"};
    args.insert(args.end(), set.generator.begin(), set.generator.end());
    args.insert(args.end(), {"--all-fields-config", "BLOCK.CFG", "--all-fields-single-line",
                             "LINES.CFG", "BBS"});
    Measurement ignored;
    if (!Run(args, set.dir, "", set.dir / "generator.err", {"PATH=/usr/bin:/bin", "LANG=C"},
             ignored)) {
      return 1;
    }
    bool written = WriteCsvConfiguration(set.dir / "BLOCK.CFG", set.dir / "CSV.CFG") &&
                   WriteVariant(set.dir / "BLOCK.CFG", set.dir / "JSON.CFG",
                                "OUTPUT_PATH LIST.JSN\r\nOUTPUT_FORMAT JSON\r\n");
    const fs::path user_file = set.dir / "BBS" / "DATA" / "USER.LST";
    for (int layout = 0; layout < kLayoutCount; ++layout) {
      const Layout& l = kLayouts[layout];
      set.floor[layout] = static_cast<int>(set.cases.size());
      // The floor's length is the list's, known once the list has been made.
      set.cases.push_back(MakeCase(
          std::string("floor for the ") + l.name + " list", Kind::kFloor, layout,
          {floor, user_file.string(), (set.dir / ("FLOOR-" + std::string(l.output))).string(), "0"},
          set.dir / ("FLOOR-" + std::string(l.output))));
      set.list[layout] = static_cast<int>(set.cases.size());
      set.cases.push_back(MakeCase(std::string("selvan, ") + l.name, Kind::kList, layout,
                                   {selvan, l.config}, set.dir / l.output));
    }
    for (int layout = 0; layout < kLayoutCount; ++layout) {
      const Layout& l = kLayouts[layout];
      for (const SortOrder& order : kOrders) {
        const std::string stem = std::string(order.tag) + "-" + l.config;
        const std::string output = std::string(order.tag) + "-" + l.output;
        written = written && WriteVariant(set.dir / l.config, set.dir / stem,
                                          "OUTPUT_PATH " + output + "\r\n" + order.lines);
        set.cases.push_back(MakeCase(std::string("selvan, ") + l.name + ", " + order.name,
                                     Kind::kSorted, layout, {selvan, stem}, set.dir / output));
      }
    }
    for (const int layout : {kLines, kBlocks}) {
      const Layout& l = kLayouts[layout];
      const std::string stem = std::string("T1-") + l.config;
      const std::string output = std::string("T1-") + l.output;
      written = written &&
                WriteVariant(set.dir / l.config, set.dir / stem, "OUTPUT_PATH " + output + "\r\n");
      set.cases.push_back(MakeCase(std::string("selvan, ") + l.name + ", one thread",
                                   Kind::kOneThread, layout, {selvan, stem}, set.dir / output,
                                   {"SELVAN_THREADS=1"}));
    }
    set.cases.push_back(MakeCase("selvan, single-line, terminal", Kind::kTerminal, kLines,
                                 {selvan, kLayouts[kLines].config},
                                 set.dir / kLayouts[kLines].output));
    if (!written) {
      std::fprintf(stderr, "run_bench: cannot write the configurations in %s\n", set.dir.c_str());
      return 1;
    }
    // The lists once, for the floors' lengths.
    for (const int index : set.list) {
      Case& c = set.cases[static_cast<std::size_t>(index)];
      Measurement m;
      if (!run_case(set, c, m, screen_bytes)) return 1;
    }
    for (int layout = 0; layout < kLayoutCount; ++layout) {
      const auto size =
          fs::file_size(set.cases[static_cast<std::size_t>(set.list[layout])].output, ec);
      if (ec) return 1;
      set.cases[static_cast<std::size_t>(set.floor[layout])].argv.back() = std::to_string(size);
    }
  }

  std::fprintf(stderr, "Running %d rounds after one warm-up round ...\n", runs);
  for (int round = 0; round <= runs; ++round) {
    for (DataSet& set : sets) {
      for (Case& c : set.cases) {
        Measurement m;
        if (!run_case(set, c, m, screen_bytes)) return 1;
        if (round > 0) c.runs.push_back(m);  // round 0 warms the page cache
      }
    }
  }
  {
    std::ofstream screen_out(work / "screen.out", std::ios::binary);
    screen_out << screen_bytes;
  }

  const int cores = UsableCores();
  std::printf(
      "\nSelvan benchmark: all 68 fields listed, every user selected, plain console (and the\n"
      "single-line list once more on an 80x25 terminal); median of %d rounds, each round\n"
      "taking every run in turn, each run after a sync.\n",
      runs);
  std::printf("Machine: %ld CPUs, %s; the runs may use %d cores: %d rendering threads each\n",
              sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str(), cores, std::clamp(cores, 1, 8));

  bool met = true;
  bool sane = true;
  auto verdict = [&](bool ok) {
    met = met && ok;
    return ok ? "met" : "NOT met";
  };
  for (DataSet& set : sets) {
    const fs::path user_file = set.dir / "BBS" / "DATA" / "USER.LST";
    const double user_bytes = static_cast<double>(fs::file_size(user_file));
    std::printf("\nUSER.LST of %s (%s bytes):\n\n", set.title.c_str(),
                Grouped(fs::file_size(user_file)).c_str());
    std::printf("| %-40s | %11s | %9s | %14s | %10s | %-15s |\n", "run", "median wall", "peak RSS",
                "output bytes", "USER.LST x", "ratio");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(13, '-').c_str(),
                std::string(11, '-').c_str(), std::string(16, '-').c_str(),
                std::string(12, '-').c_str(), std::string(17, '-').c_str());
    for (Case& c : set.cases) {
      std::vector<double> seconds, reads;
      for (const Measurement& m : c.runs) {
        seconds.push_back(m.seconds);
        c.peak_kib = std::max(c.peak_kib, m.max_rss_kib);
        if (m.read_chars >= 0) reads.push_back(static_cast<double>(m.read_chars) / user_bytes);
      }
      c.median = Median(seconds);
      if (!reads.empty()) c.reads = Median(reads);
    }
    for (const Case& c : set.cases) {
      char ratio[32] = "";
      const Case& floor_case = set.cases[static_cast<std::size_t>(set.floor[c.layout])];
      const Case& list_case = set.cases[static_cast<std::size_t>(set.list[c.layout])];
      if (c.kind == Kind::kList) {
        std::snprintf(ratio, sizeof ratio, "%.2fx floor", c.median / floor_case.median);
      } else if (c.kind == Kind::kSorted) {
        std::snprintf(ratio, sizeof ratio, "%.2fx unsorted", c.median / list_case.median);
      } else if (c.kind == Kind::kOneThread) {
        std::snprintf(ratio, sizeof ratio, "%.2fx threaded", c.median / list_case.median);
      }
      char reads[16] = "";
      if (c.kind != Kind::kTerminal && c.reads >= 0) {
        std::snprintf(reads, sizeof reads, "%.3f", c.reads);
      }
      const auto size = fs::file_size(c.output, ec);
      std::printf("| %-40s | %8.1f ms | %5.2f MiB | %14s | %10s | %-15s |\n", c.name.c_str(),
                  c.median * 1e3, static_cast<double>(c.peak_kib) / 1024.0,
                  Grouped(ec ? 0 : size).c_str(), reads, ratio);
    }

    std::printf("\nGoals on this file:\n");
    for (int layout = 0; layout < kLayoutCount; ++layout) {
      const Case& list = set.cases[static_cast<std::size_t>(set.list[layout])];
      const double ratio =
          list.median / set.cases[static_cast<std::size_t>(set.floor[layout])].median;
      std::printf("  %-14s within %.1fx its floor: %.2fx  %s\n", kLayouts[layout].name,
                  kFloorGoal[layout], ratio, verdict(ratio <= kFloorGoal[layout]));
    }
    double worst_sorted = 0;
    double most_reads = 0;
    long unsorted_peak = 0, sorted_peak = 0;
    std::string worst_name;
    for (const Case& c : set.cases) {
      if (c.kind == Kind::kSorted) {
        const double ratio =
            c.median / set.cases[static_cast<std::size_t>(set.list[c.layout])].median;
        if (ratio > worst_sorted) {
          worst_sorted = ratio;
          worst_name = c.name;
        }
        most_reads = std::max(most_reads, c.reads);
        sorted_peak = std::max(sorted_peak, c.peak_kib);
      } else if (c.kind == Kind::kList || c.kind == Kind::kOneThread || c.kind == Kind::kTerminal) {
        unsorted_peak = std::max(unsorted_peak, c.peak_kib);
      }
    }
    std::printf("  every sorted list within %.2fx the unsorted one: at most %.2fx (%s)  %s\n",
                kSortedGoal, worst_sorted, worst_name.c_str(),
                verdict(worst_sorted <= kSortedGoal));
    std::printf("  every sorted list reads USER.LST once: at most %.3f times its size  %s\n",
                most_reads, verdict(most_reads <= kReadOnce));
    const double unsorted_mib = static_cast<double>(unsorted_peak) / 1024.0;
    const double sorted_mib = static_cast<double>(sorted_peak) / 1024.0;
    std::printf("  peak memory of the unsorted lists at most %.0f MiB: %.2f MiB  %s\n",
                kUnsortedMemoryMib, unsorted_mib, verdict(unsorted_mib <= kUnsortedMemoryMib));
    std::printf("  peak memory of the sorted lists at most %.0f MiB: %.2f MiB  %s\n",
                kSortedMemoryMib, sorted_mib, verdict(sorted_mib <= kSortedMemoryMib));
    const Case& terminal = set.cases.back();
    const Case& lines = set.cases[static_cast<std::size_t>(set.list[kLines])];
    const double screen_scan = terminal.median - kTitleHoldSeconds;
    const double screen_ratio = screen_scan / lines.median;
    std::printf(
        "  screen mode within 10%% of plain mode (title hold aside): %.3fx  %s\n"
        "    (terminal %.1f ms - %.3f s title hold = %.1f ms, plain single-line %.1f ms)\n",
        screen_ratio, verdict(screen_ratio <= 1.10), terminal.median * 1e3, kTitleHoldSeconds,
        screen_scan * 1e3, lines.median * 1e3);
    std::vector<long long> terminal_bytes;
    for (const Measurement& m : terminal.runs) terminal_bytes.push_back(m.terminal_bytes);
    std::sort(terminal_bytes.begin(), terminal_bytes.end());
    std::printf("  bytes the terminal received per screen run: median %s (%s to %s)\n",
                Grouped(terminal_bytes[terminal_bytes.size() / 2]).c_str(),
                Grouped(terminal_bytes.front()).c_str(), Grouped(terminal_bytes.back()).c_str());

    // Every list holds one entry per valid user, and the list of one thread is the list of many.
    for (const Case& c : set.cases) {
      if (c.kind == Kind::kFloor || c.kind == Kind::kTerminal) continue;
      const long long lines_found = CountLines(c.output);
      if (lines_found != ExpectedLines(c.layout, set.valid_users)) {
        std::printf("\n%s: %lld lines, not %lld\n", c.name.c_str(), lines_found,
                    ExpectedLines(c.layout, set.valid_users));
        sane = false;
      }
      if (c.kind == Kind::kOneThread &&
          !SameBytes(c.output, set.cases[static_cast<std::size_t>(set.list[c.layout])].output)) {
        std::printf("\n%s: not the list that many threads made\n", c.name.c_str());
        sane = false;
      }
    }
  }

  if (CanDropCaches()) {
    std::printf(
        "\nCold cache: one run each, the page cache dropped before it (no goal; the program and\n"
        "its libraries are read from the disk too):\n\n");
    std::printf("| %-40s | %11s | %14s |\n", "run", "wall", "ratio");
    std::printf("|%s|%s|%s|\n", std::string(42, '-').c_str(), std::string(13, '-').c_str(),
                std::string(16, '-').c_str());
    for (DataSet& set : sets) {
      for (int layout = 0; layout < kLayoutCount; ++layout) {
        Measurement floor_run, list_run;
        const Case& floor_case = set.cases[static_cast<std::size_t>(set.floor[layout])];
        const Case& list_case = set.cases[static_cast<std::size_t>(set.list[layout])];
        if (!DropCaches() || !run_case(set, floor_case, floor_run, screen_bytes) || !DropCaches() ||
            !run_case(set, list_case, list_run, screen_bytes)) {
          std::printf("(the cold runs could not be made)\n");
          break;
        }
        const std::string where = set.dir.filename().string() + ": ";
        std::printf("| %-40s | %8.1f ms | %14s |\n", (where + floor_case.name).c_str(),
                    floor_run.seconds * 1e3, "");
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%.2fx floor", list_run.seconds / floor_run.seconds);
        std::printf("| %-40s | %8.1f ms | %14s |\n", (where + list_case.name).c_str(),
                    list_run.seconds * 1e3, ratio);
      }
    }
  } else {
    std::printf("\nNo cold-cache run: the page cache can be dropped only by root.\n");
  }

  std::printf("\nAll goals %s.\n", met ? "met" : "NOT met");
  if (!sane) return 1;
  // The screen run has to have drawn the title box (its frame in UTF-8) and run to its end.
  if (screen_bytes.find("\u2554") == std::string::npos ||
      screen_bytes.find("Done!") == std::string::npos) {
    std::printf(
        "\nThe run on the terminal did not draw the title box and \"Done!\"; its output"
        " is in %s\n",
        (work / "screen.out").c_str());
    return 1;
  }
  return 0;
}
