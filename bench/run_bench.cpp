// The end-to-end benchmark behind `make bench`.
//
// It writes two sample BBSes: the densest user file (32,768 records, every one from 1 on a valid
// user) and the largest (65,535 records, of which 32,767 can be valid users, every one of them
// valid). For each it then runs, in rounds that take every run in turn, `cat USER.LST > copy`
// and selvan with all 68 fields listed and every user selected: in the single-line layout (two
// passes over the file), in the block layout, as a CSV list in UTF-8, and in the single-line
// layout on a pseudo-terminal. Each program runs as a child process with its standard error in a
// file, so selvan writes plain console lines. It reports the median wall time of the rounds, the
// peak resident memory of the child (ru_maxrss from wait4), the size of what was written, the
// ratios to the copy and whether the targets are met on both files: the single-line run within
// 1.5 times the copy's time, the block run within 1.2 times, the CSV run within 1.5 times, and
// at most 8 MiB of resident memory.
//
// The block-layout configuration is also run sorted (SORT_BY USER_CITY_STATE_ZIP, then
// USER_NAME: text keys, many of them longer than what the sort keeps of them), which has to stay
// within 1.5 times the unsorted block run and within the same 8 MiB, and as a JSON Lines list.
//
// The run on the 80x25 pseudo-terminal (TERM=xterm-256color, a UTF-8 locale) has selvan draw its
// title box, message window and spinner. The parent reads all the terminal output as it comes,
// as a terminal emulator would, and counts it. The screen run holds the title box for one
// second; with that second taken off, it has to stay within 10% of the plain single-line run,
// so that the spinner and the drawing cost nothing noticeable.
//
//   selvan_run_bench --selvan PATH --generator PATH --work DIR [--runs N]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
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
};

struct Case {
  std::string name;
  std::vector<std::string> argv;
  fs::path output;  // the file the run writes
  std::vector<Measurement> runs;
  bool on_terminal = false;
};

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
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
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("wait4");
      return false;
    }
  }
  measurement.seconds = Now() - start;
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

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "/bin/" + name;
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
  std::fputs("usage: selvan_run_bench --selvan PATH --generator PATH --work DIR [--runs N]\n",
             stderr);
  return 2;
}

}  // namespace

// One user file and the runs made on it.
struct DataSet {
  std::string title;                   // how the report names the file
  std::vector<std::string> generator;  // the generator's options for it
  long long valid_users = 0;
  fs::path dir;
  std::vector<Case> cases;  // the copy first, then single-line, block, CSV and terminal runs
};

enum CaseIndex { kCopy, kSingleLine, kBlock, kCsv, kTerminal, kSorted, kJson };

// The fields of the generator's all-fields configurations: every output field.
constexpr int kListedFields = 68;

// The CSV configuration: the block configuration writing CSV.TXT as CSV rows in UTF-8.
bool WriteCsvConfiguration(const fs::path& block_config, const fs::path& csv_config) {
  std::ifstream in(block_config, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string output_line = "OUTPUT_PATH BLOCK.TXT\r\n";
  const std::size_t at = text.find(output_line);
  if (at == std::string::npos) return false;
  text.replace(at, output_line.size(),
               "OUTPUT_PATH CSV.TXT\r\nOUTPUT_FORMAT CSV\r\nOUTPUT_ENCODING UTF8\r\n");
  std::ofstream out(csv_config, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// The block configuration with lines added (a later OUTPUT_PATH takes the place of the earlier
// one): the sorted and the JSON Lines runs.
bool WriteBlockVariant(const fs::path& block_config, const fs::path& variant,
                       const std::string& lines) {
  std::ifstream in(block_config, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::ofstream out(variant, std::ios::binary | std::ios::trunc);
  out << text << lines;
  out.close();
  return static_cast<bool>(out);
}

// A row of the results table.
void PrintRow(const std::string& name, double seconds, long peak_kib, unsigned long long bytes,
              long long lines, double ratio) {
  char times[16] = "";
  if (ratio >= 0) std::snprintf(times, sizeof times, "%.2fx", ratio);
  std::printf("| %-30s | %8.1f ms | %5.2f MiB | %14s | %9s | %6s |\n", name.c_str(), seconds * 1e3,
              static_cast<double>(peak_kib) / 1024.0, Grouped(bytes).c_str(),
              lines < 0 ? "" : Grouped(static_cast<unsigned long long>(lines)).c_str(), times);
}

int main(int argc, char** argv) {
  std::string selvan, generator, work_arg;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--selvan") {
      selvan = fs::absolute(value).string();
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
  if (selvan.empty() || generator.empty() || work_arg.empty()) return Usage();

  const fs::path work = fs::absolute(work_arg);
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "run_bench: cannot make %s: %s\n", work.c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<DataSet> sets = {
      {"32,768 records, all 32,767 users valid", {"--dense"}, 32767, work / "dense", {}},
      {"65,535 records, 32,767 valid users",
       {"--users", "65535", "--invalid-percent", "0"},
       32767,
       work / "full",
       {}},
  };
  const std::string cat = FindInPath("cat");
  for (DataSet& set : sets) {
    fs::create_directories(set.dir, ec);
    // Each file's runs name the host directory as C:\BBS below their own directory.
    const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "TERM=dumb",
                                                  "SELVAN_DRIVE_C=" + set.dir.string()};
    std::fprintf(stderr, "Writing the sample BBS (%s) ...\n", set.title.c_str());
    std::vector<std::string> args = {generator, "--seed", "1"};
    args.insert(args.end(), set.generator.begin(), set.generator.end());
    args.insert(args.end(), {"--all-fields-config", "BLOCK.CFG", "--all-fields-single-line",
                             "LINES.CFG", "BBS"});
    Measurement ignored;
    if (!Run(args, set.dir, "", set.dir / "generator.err", environment, ignored)) return 1;
    if (!WriteCsvConfiguration(set.dir / "BLOCK.CFG", set.dir / "CSV.CFG") ||
        !WriteBlockVariant(
            set.dir / "BLOCK.CFG", set.dir / "SORTED.CFG",
            "OUTPUT_PATH SORTED.TXT\r\nSORT_BY USER_CITY_STATE_ZIP\r\nSORT_BY USER_NAME\r\n") ||
        !WriteBlockVariant(set.dir / "BLOCK.CFG", set.dir / "JSON.CFG",
                           "OUTPUT_PATH LIST.JSN\r\nOUTPUT_FORMAT JSON\r\n")) {
      std::fprintf(stderr, "run_bench: cannot write the configurations in %s\n", set.dir.c_str());
      return 1;
    }
    const fs::path user_file = set.dir / "BBS" / "DATA" / "USER.LST";
    set.cases = {
        {"cat USER.LST > copy", {cat, user_file.string()}, set.dir / "USER.CPY", {}},
        {"selvan, single-line (2 passes)", {selvan, "LINES.CFG"}, set.dir / "LINES.TXT", {}},
        {"selvan, block layout", {selvan, "BLOCK.CFG"}, set.dir / "BLOCK.TXT", {}},
        {"selvan, CSV in UTF-8", {selvan, "CSV.CFG"}, set.dir / "CSV.TXT", {}},
        {"selvan, single-line, terminal", {selvan, "LINES.CFG"}, set.dir / "LINES.TXT", {}, true},
        {"selvan, block layout, sorted", {selvan, "SORTED.CFG"}, set.dir / "SORTED.TXT", {}},
        {"selvan, JSON Lines", {selvan, "JSON.CFG"}, set.dir / "LIST.JSN", {}},
    };
  }

  std::string screen_bytes;  // what the last run on the terminal drew
  std::fprintf(stderr, "Running %d rounds after one warm-up round ...\n", runs);
  for (int round = 0; round <= runs; ++round) {
    for (DataSet& set : sets) {
      const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "TERM=dumb",
                                                    "SELVAN_DRIVE_C=" + set.dir.string()};
      const std::vector<std::string> terminal_environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                                             "TERM=xterm-256color",
                                                             "SELVAN_DRIVE_C=" + set.dir.string()};
      for (Case& c : set.cases) {
        Measurement m;
        // Each run starts with no dirty pages of an earlier one waiting to be written: otherwise
        // a run pays for the writing-back of what the run before it wrote (the JSON Lines list
        // alone is 60 MB), and the copy, which follows it, most of all.
        sync();
        const bool is_cat = &c == &set.cases[kCopy];
        const bool ran = c.on_terminal
                             ? RunOnTerminal(c.argv, set.dir, terminal_environment, m, screen_bytes)
                             : Run(c.argv, set.dir, is_cat ? c.output : fs::path(),
                                   set.dir / "run.err", environment, m);
        if (!ran) return 1;
        if (round > 0) c.runs.push_back(m);  // round 0 warms the page cache
      }
    }
  }
  {
    std::ofstream screen_out(work / "screen.out", std::ios::binary);
    screen_out << screen_bytes;
  }

  std::printf(
      "\nSelvan benchmark: all 68 fields listed, every user selected, plain console (and\n"
      "the single-line run once more on an 80x25 terminal); median of %d rounds, each\n"
      "round taking every run in turn.\n",
      runs);
  std::printf("Machine: %ld CPUs, %s\n", sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str());

  bool met = true;
  bool sane = true;
  long peak_all = 0;
  auto verdict = [&](bool ok) {
    met = met && ok;
    return ok ? "met" : "NOT met";
  };
  for (DataSet& set : sets) {
    const fs::path user_file = set.dir / "BBS" / "DATA" / "USER.LST";
    std::printf("\nUSER.LST of %s (%s bytes):\n\n", set.title.c_str(),
                Grouped(fs::file_size(user_file)).c_str());
    std::printf("| %-30s | %11s | %9s | %14s | %9s | %6s |\n", "run", "median wall", "peak RSS",
                "output bytes", "lines", "/ copy");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(32, '-').c_str(), std::string(13, '-').c_str(),
                std::string(11, '-').c_str(), std::string(16, '-').c_str(),
                std::string(11, '-').c_str(), std::string(8, '-').c_str());
    // The terminal run wrote LINES.TXT last, after the plain single-line run.
    std::vector<long long> lines(set.cases.size(), -1);
    lines[kSingleLine] = lines[kTerminal] = CountLines(set.cases[kSingleLine].output);
    lines[kBlock] = CountLines(set.cases[kBlock].output);
    lines[kCsv] = CountLines(set.cases[kCsv].output);
    lines[kSorted] = CountLines(set.cases[kSorted].output);
    lines[kJson] = CountLines(set.cases[kJson].output);
    std::vector<double> medians;
    for (const Case& c : set.cases) {
      std::vector<double> seconds;
      long peak = 0;
      for (const Measurement& m : c.runs) {
        seconds.push_back(m.seconds);
        peak = std::max(peak, m.max_rss_kib);
      }
      medians.push_back(Median(seconds));
      if (&c != &set.cases[kCopy]) peak_all = std::max(peak_all, peak);
      const auto size = fs::file_size(c.output, ec);
      const std::size_t index = static_cast<std::size_t>(&c - &set.cases[0]);
      PrintRow(c.name, medians.back(), peak, ec ? 0 : size, lines[index],
               index == kCopy || index == kTerminal ? -1.0 : medians.back() / medians[kCopy]);
    }
    const double single = medians[kSingleLine] / medians[kCopy];
    const double block = medians[kBlock] / medians[kCopy];
    const double csv = medians[kCsv] / medians[kCopy];
    std::printf("\nTargets on this file:\n");
    std::printf("  single-line run within 1.5x the copy's time: %.2fx  %s\n", single,
                verdict(single <= 1.5));
    std::printf("  block run within 1.2x the copy's time: %.2fx  %s\n", block,
                verdict(block <= 1.2));
    std::printf("  CSV run in UTF-8 within 1.5x the copy's time: %.2fx  %s\n", csv,
                verdict(csv <= 1.5));
    const double sorted = medians[kSorted] / medians[kBlock];
    std::printf("  sorted block run within 1.5x the unsorted one: %.2fx  %s\n", sorted,
                verdict(sorted <= 1.5));
    const double screen_scan = medians[kTerminal] - kTitleHoldSeconds;
    const double screen_ratio = screen_scan / medians[kSingleLine];
    std::printf(
        "  screen mode within 10%% of plain mode (title hold aside): %.3fx  %s\n"
        "    (terminal %.1f ms - %.3f s title hold = %.1f ms, plain single-line %.1f ms)\n",
        screen_ratio, verdict(screen_ratio <= 1.10), medians[kTerminal] * 1e3, kTitleHoldSeconds,
        screen_scan * 1e3, medians[kSingleLine] * 1e3);
    std::vector<long long> terminal_bytes;
    for (const Measurement& m : set.cases[kTerminal].runs)
      terminal_bytes.push_back(m.terminal_bytes);
    std::sort(terminal_bytes.begin(), terminal_bytes.end());
    std::printf("  bytes the terminal received per screen run: median %s (%s to %s)\n",
                Grouped(terminal_bytes[terminal_bytes.size() / 2]).c_str(),
                Grouped(terminal_bytes.front()).c_str(), Grouped(terminal_bytes.back()).c_str());

    // A list of every valid user has one line per user (single-line, JSON Lines), one per field
    // and an empty one (block, sorted or not), or one per user after the row of column names
    // (CSV).
    const long long users = set.valid_users;
    constexpr long long kBlockLines = kListedFields + 1;
    if (lines[kSingleLine] != users || lines[kBlock] != users * kBlockLines ||
        lines[kCsv] != users + 1 || lines[kSorted] != users * kBlockLines ||
        lines[kJson] != users) {
      std::ifstream err_in(set.dir / "run.err");
      std::string last_console((std::istreambuf_iterator<char>(err_in)), {});
      std::printf("\nThe lists do not hold one entry per valid user; console of the last run:\n%s",
                  last_console.c_str());
      sane = false;
    }
    fs::remove(set.cases[kCopy].output, ec);
  }
  const double rss_mib = static_cast<double>(peak_all) / 1024.0;
  std::printf("\nPeak resident memory of every selvan run at most 8 MiB: %.2f MiB  %s\n", rss_mib,
              verdict(rss_mib <= 8));
  std::printf("All targets %s.\n", met ? "met" : "NOT met");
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
