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
//   selvan_run_bench --selvan PATH --generator PATH --work DIR [--runs N]
#include <fcntl.h>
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

struct Measurement {
  double seconds = 0;
  long max_rss_kib = 0;
};

struct Case {
  std::string name;
  std::vector<std::string> argv;
  fs::path output;  // the file the run writes
  std::vector<Measurement> runs;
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
  Measurement ignored;
  std::fputs("Writing the sample BBS (65,535 records) ...\n", stderr);
  if (!Run({generator, "--users", "65535", "--seed", "1", "--invalid-percent", "0",
            "--all-fields-config", "BLOCK.CFG", "--all-fields-single-line", "LINES.CFG", "BBS"},
           work, "", work / "generator.err", environment, ignored)) {
    return 1;
  }
  const fs::path user_file = work / "BBS" / "DATA" / "USER.LST";
  const auto user_file_size = fs::file_size(user_file);

  std::vector<Case> cases = {
      {"cat USER.LST > copy", {FindInPath("cat"), user_file.string()}, work / "USER.CPY", {}},
      {"selvan, single-line (2 passes)", {selvan, "LINES.CFG"}, work / "LINES.TXT", {}},
      {"selvan, block layout", {selvan, "BLOCK.CFG"}, work / "BLOCK.TXT", {}},
  };
  std::fprintf(stderr, "Running %d rounds after one warm-up round ...\n", runs);
  for (int round = 0; round <= runs; ++round) {
    for (Case& c : cases) {
      Measurement m;
      const bool is_cat = &c == &cases[0];
      if (!Run(c.argv, work, is_cat ? c.output : fs::path(), work / "run.err", environment, m)) {
        return 1;
      }
      if (round > 0) c.runs.push_back(m);  // round 0 warms the page cache
    }
  }
  // The console lines of the last run (the block layout), to show it ran in plain mode to its
  // end.
  std::ifstream err_in(work / "run.err");
  std::string last_console((std::istreambuf_iterator<char>(err_in)), {});

  const long long lines_single = CountLines(cases[1].output);
  const long long lines_block = CountLines(cases[2].output);

  std::printf("\nSelvan benchmark: USER.LST of 65,535 records (%s bytes, 32,767 valid users),\n",
              Grouped(user_file_size).c_str());
  std::printf("all 66 fields listed, every user selected, plain console; median of %d runs.\n",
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
    const long long lines = &c == &cases[1] ? lines_single : &c == &cases[2] ? lines_block : -1;
    std::printf("| %-30s | %8.1f ms | %5.2f MiB | %14s | %9s |\n", c.name.c_str(),
                medians.back() * 1e3, static_cast<double>(peak) / 1024.0,
                Grouped(ec ? 0 : size).c_str(), lines < 0 ? "" : Grouped(lines).c_str());
  }

  const double ratio = medians[1] / medians[0];
  const double rss_mib = static_cast<double>(std::max(peaks[1], peaks[2])) / 1024.0;
  std::printf("\nTargets:\n");
  std::printf("  single-line run within 5x the copy's time: %.1fx  %s\n", ratio,
              ratio <= 5 ? "met" : "NOT met");
  std::printf("  block run: %.1fx the copy's time\n", medians[2] / medians[0]);
  std::printf("  peak resident memory under 8 MiB: %.2f MiB  %s\n", rss_mib,
              rss_mib < 8 ? "met" : "NOT met");

  // A list of every valid user has one line per user (single-line) or 67 (block).
  bool sane = lines_single == 32767 && lines_block == 32767LL * 67 &&
              last_console.find("Done!") != std::string::npos;
  if (!sane) {
    std::printf("\nThe lists do not hold one entry per valid user; console of the last run:\n%s",
                last_console.c_str());
    return 1;
  }
  fs::remove(work / "USER.CPY", ec);
  return 0;
}
