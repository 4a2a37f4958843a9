// The end-to-end benchmark behind `make bench`.
//
// It writes a sample BBS whose USER.LST holds 65,535 records (32,767 valid users), then runs, in
// rounds, `cat USER.LST > copy` and selvan with all 66 fields listed and every user selected,
// once in the single-line layout (two passes over the file) and once in the block layout. Each
// program runs as a child process with its standard error in a file, so selvan writes plain
// console lines. It reports the median wall time of the rounds, the peak resident memory of the
// child (ru_maxrss from wait4) and the size of what was written, and whether the targets are
// met: the single-line run within 5 times the copy's time, and under 8 MiB of resident memory.
//
// The block-layout configuration is also run sorted (SORT_BY USER_CITY_STATE_ZIP, then
// USER_NAME: text keys, many of them longer than what the sort keeps of them), which has to stay
// within 1.5 times the unsorted block run and within the same 8 MiB, and as a JSON Lines list.
//
// The single-line run is also made on an 80x25 pseudo-terminal (TERM=xterm-256color, a UTF-8
// locale), so selvan draws its title box, message window and spinner. The parent reads all the
// terminal output as it comes, as a terminal emulator would, and counts it. The screen run holds
// the title box for one second; with that second taken off, it has to stay within 10% of the
// plain single-line run, so that the spinner and the drawing cost nothing noticeable.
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

  const std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LANG=C", "TERM=dumb",
                                                "SELVAN_DRIVE_C=" + work.string()};
  const std::vector<std::string> terminal_environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                                         "TERM=xterm-256color",
                                                         "SELVAN_DRIVE_C=" + work.string()};
  Measurement ignored;
  std::fputs("Writing the sample BBS (65,535 records) ...\n", stderr);
  if (!Run({generator, "--users", "65535", "--seed", "1", "--invalid-percent", "0",
            "--all-fields-config", "BLOCK.CFG", "--all-fields-single-line", "LINES.CFG", "BBS"},
           work, "", work / "generator.err", environment, ignored)) {
    return 1;
  }
  const fs::path user_file = work / "BBS" / "DATA" / "USER.LST";
  const auto user_file_size = fs::file_size(user_file);
  // The sorted and the JSON Lines runs: the block configuration with a few lines more (a later
  // OUTPUT_PATH takes the place of the earlier one).
  {
    std::ifstream block_in(work / "BLOCK.CFG", std::ios::binary);
    const std::string block((std::istreambuf_iterator<char>(block_in)), {});
    std::ofstream sorted(work / "SORTED.CFG", std::ios::binary);
    sorted << block
           << "OUTPUT_PATH SORTED.TXT\r\nSORT_BY USER_CITY_STATE_ZIP\r\nSORT_BY USER_NAME\r\n";
    std::ofstream json(work / "JSON.CFG", std::ios::binary);
    json << block << "OUTPUT_PATH LIST.JSN\r\nOUTPUT_FORMAT JSON\r\n";
    if (!block_in || !sorted.flush() || !json.flush()) {
      std::fprintf(stderr, "run_bench: cannot write the sorted and JSON configurations\n");
      return 1;
    }
  }

  std::vector<Case> cases = {
      {"cat USER.LST > copy", {FindInPath("cat"), user_file.string()}, work / "USER.CPY", {}},
      {"selvan, single-line (2 passes)", {selvan, "LINES.CFG"}, work / "LINES.TXT", {}},
      {"selvan, block layout", {selvan, "BLOCK.CFG"}, work / "BLOCK.TXT", {}},
      {"selvan, single-line, terminal", {selvan, "LINES.CFG"}, work / "LINES.TXT", {}, true},
      {"selvan, block layout, sorted", {selvan, "SORTED.CFG"}, work / "SORTED.TXT", {}},
      {"selvan, JSON Lines", {selvan, "JSON.CFG"}, work / "LIST.JSN", {}},
  };
  std::string screen_bytes;  // what the last run on the terminal drew
  std::fprintf(stderr, "Running %d rounds after one warm-up round ...\n", runs);
  for (int round = 0; round <= runs; ++round) {
    for (Case& c : cases) {
      Measurement m;
      const bool is_cat = &c == &cases[0];
      const bool ran =
          c.on_terminal
              ? RunOnTerminal(c.argv, work, terminal_environment, m, screen_bytes)
              : Run(c.argv, work, is_cat ? c.output : fs::path(), work / "run.err", environment, m);
      if (!ran) return 1;
      if (round > 0) c.runs.push_back(m);  // round 0 warms the page cache
    }
  }
  // The console lines of the last plain run (the JSON Lines list), to show it ran in plain mode
  // to its end.
  std::ifstream err_in(work / "run.err");
  std::string last_console((std::istreambuf_iterator<char>(err_in)), {});
  {
    std::ofstream screen_out(work / "screen.out", std::ios::binary);
    screen_out << screen_bytes;
  }

  // The terminal run wrote LINES.TXT last, after the plain single-line run.
  const long long lines_single = CountLines(cases[1].output);
  const long long lines_block = CountLines(cases[2].output);
  const long long lines_sorted = CountLines(cases[4].output);
  const long long lines_json = CountLines(cases[5].output);

  std::printf("\nSelvan benchmark: USER.LST of 65,535 records (%s bytes, 32,767 valid users),\n",
              Grouped(user_file_size).c_str());
  std::printf(
      "all 66 fields listed, every user selected, plain console (the last run on an 80x25\n"
      "terminal); median of %d runs.\n",
      runs);
  std::printf("Machine: %ld CPUs, %s\n\n", sysconf(_SC_NPROCESSORS_ONLN), CpuModel().c_str());
  std::printf("| %-30s | %11s | %9s | %14s | %9s |\n", "run", "median wall", "peak RSS",
              "output bytes", "lines");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(32, '-').c_str(), std::string(13, '-').c_str(),
              std::string(11, '-').c_str(), std::string(16, '-').c_str(),
              std::string(11, '-').c_str());
  std::vector<double> medians;
  std::vector<long> peaks;
  for (const Case& c : cases) {
    std::vector<double> seconds;
    long peak = 0;
    for (const Measurement& m : c.runs) {
      seconds.push_back(m.seconds);
      peak = std::max(peak, m.max_rss_kib);
    }
    medians.push_back(Median(seconds));
    peaks.push_back(peak);
    const auto size = fs::file_size(c.output, ec);
    const std::size_t index = static_cast<std::size_t>(&c - cases.data());
    const long long lines_of[] = {-1, lines_single, lines_block, lines_single, lines_sorted,
                                  lines_json};
    const long long lines = lines_of[index];
    std::printf("| %-30s | %8.1f ms | %5.2f MiB | %14s | %9s |\n", c.name.c_str(),
                medians.back() * 1e3, static_cast<double>(peak) / 1024.0,
                Grouped(ec ? 0 : size).c_str(), lines < 0 ? "" : Grouped(lines).c_str());
  }

  const double ratio = medians[1] / medians[0];
  const double rss_mib =
      static_cast<double>(std::max({peaks[1], peaks[2], peaks[3], peaks[4], peaks[5]})) / 1024.0;
  const double sorted_ratio = medians[4] / medians[2];
  std::printf("\nTargets:\n");
  std::printf("  single-line run within 5x the copy's time: %.1fx  %s\n", ratio,
              ratio <= 5 ? "met" : "NOT met");
  std::printf("  block run: %.1fx the copy's time\n", medians[2] / medians[0]);
  std::printf("  sorted block run within 1.5x the unsorted one: %.2fx  %s\n", sorted_ratio,
              sorted_ratio <= 1.5 ? "met" : "NOT met");
  std::printf("  sorted run's peak resident memory: %.2f MiB  %s\n",
              static_cast<double>(peaks[4]) / 1024.0, peaks[4] <= 8 * 1024 ? "met" : "NOT met");
  std::printf("  JSON Lines run: %.1fx the copy's time\n", medians[5] / medians[0]);
  std::printf("  peak resident memory under 8 MiB: %.2f MiB  %s\n", rss_mib,
              rss_mib < 8 ? "met" : "NOT met");
  const double screen_scan = medians[3] - kTitleHoldSeconds;
  const double screen_ratio = screen_scan / medians[1];
  std::printf(
      "  screen mode within 10%% of plain mode (title hold aside): %.3fx  %s\n"
      "    (terminal %.1f ms - %.3f s title hold = %.1f ms, plain single-line %.1f ms)\n",
      screen_ratio, screen_ratio <= 1.10 ? "met" : "NOT met", medians[3] * 1e3, kTitleHoldSeconds,
      screen_scan * 1e3, medians[1] * 1e3);
  std::vector<long long> terminal_bytes;
  for (const Measurement& m : cases[3].runs) terminal_bytes.push_back(m.terminal_bytes);
  std::sort(terminal_bytes.begin(), terminal_bytes.end());
  std::printf("  bytes the terminal received per screen run: median %s (%s to %s)\n",
              Grouped(terminal_bytes[terminal_bytes.size() / 2]).c_str(),
              Grouped(terminal_bytes.front()).c_str(), Grouped(terminal_bytes.back()).c_str());

  // A list of every valid user has one line per user (single-line, JSON Lines) or 67 (block);
  // the sorted list holds the same bytes in another order.
  bool sane = lines_single == 32767 && lines_block == 32767LL * 67 &&
              lines_sorted == lines_block && lines_json == 32767 &&
              fs::file_size(cases[4].output, ec) == fs::file_size(cases[2].output, ec) &&
              last_console.find("Done!") != std::string::npos;
  if (!sane) {
    std::printf("\nThe lists do not hold one entry per valid user; console of the last run:\n%s",
                last_console.c_str());
    return 1;
  }
  // The screen run has to have drawn the title box (its frame in UTF-8) and run to its end.
  if (screen_bytes.find("\u2554") == std::string::npos ||
      screen_bytes.find("Done!") == std::string::npos) {
    std::printf(
        "\nThe run on the terminal did not draw the title box and \"Done!\"; its output"
        " is in %s\n",
        (work / "screen.out").c_str());
    return 1;
  }
  fs::remove(work / "USER.CPY", ec);
  return 0;
}
