// The address-label benchmark behind `make bench`.
//
// It writes the densest sample user file (32,767 users), renders every user's label (real
// name, address, city line) on AVERY_5160 sheets with selvan_label_pdf in rounds, and reports
// the median time and the size of the PDF against the goals: at most 2 s and 4,000,000 bytes
// for the 1,093 sheets. With --selvan it times the whole program the same way, a run of
// OUTPUT_FORMAT LABELS from its configuration to the closed PDF, against the same goals. Then, when
// glabels-3-batch is installed, it makes the same labels with it from a CSV of the same users and a
// project of the same sheet geometry and fields: the first 1,000 and 4,000 users run to the end,
// the whole file stopped at ten times Selvan's time.
//
//   selvan_label_bench --labels PATH --generator PATH --work DIR [--selvan PATH] [--runs N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kGoalSeconds = 2.0;
constexpr long long kGoalBytes = 4'000'000;
constexpr double kPeerLimitRatio = 10;
constexpr double kPeerRunLimitSeconds = 600;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs `argv` with standard output and error into `log`; stops it after `limit` seconds. The
// result: the seconds it took, or -1 when it failed, -2 when it was stopped.
double Timed(const std::vector<std::string>& argv, const fs::path& log, double limit) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its own group, to stop it
  pid_t pid = 0;
  const double start = Now();
  const int spawned = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      const double seconds = Now() - start;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
    }
    if (done < 0 && errno != EINTR) return -1;
    if (Now() - start > limit) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -2;
    }
    timespec pause = {0, 2'000'000};
    nanosleep(&pause, nullptr);
  }
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// A glabels 3 project of AVERY_5160's geometry with the three merged fields in one text object,
// left-aligned, centred vertically and shrunk to fit, inside the same 1.6 mm padding; `csv` is
// the merge source (a header line naming the fields). Lines break at <NL/>: the file is read
// without its blank text.
std::string GlabelsProject(const fs::path& csv) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="Selvan" part="AVERY_5160" size="US-Letter" description="Address labels">
    <Meta category="label"/>
    <Label-rectangle id="0" width="66.68mm" height="25.4mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="1.6mm"/>
      <Layout nx="3" ny="10" x0="4.78mm" y0="12.7mm" dx="69.85mm" dy="25.4mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="1.6mm" y="1.6mm" w="63.48mm" h="22.2mm" justify="Left" valign="Center" auto_shrink="True" a0="1" a1="0" a2="0" a3="1" a4="0" a5="0">
      <Span color="0x000000ff" font_family="Liberation Sans" font_size="10" font_weight="normal" font_italic="False" line_spacing="1"><Field name="name"/><NL/><Field name="address"/><NL/><Field name="city"/></Span>
    </Object-text>
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src=")" +
         csv.string() + R"("/>
</Glabels-document>
)";
}

int Usage() {
  std::fputs(
      "usage: selvan_label_bench --labels PATH --generator PATH --work DIR [--selvan PATH]\n"
      "         [--runs N]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string labels, generator, work_arg, selvan;
  int runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--labels") {
      labels = fs::absolute(argv[i + 1]).string();
    } else if (arg == "--generator") {
      generator = fs::absolute(argv[i + 1]).string();
    } else if (arg == "--selvan") {
      selvan = fs::absolute(argv[i + 1]).string();
    } else if (arg == "--work") {
      work_arg = argv[i + 1];
    } else if (arg == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else {
      return Usage();
    }
  }
  if (labels.empty() || generator.empty() || work_arg.empty() || argc % 2 == 0) return Usage();
  const fs::path work = fs::absolute(work_arg);
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  const fs::path bbs = work / "BBS";
  if (Timed({generator, "--dense", "--seed", "1", bbs.string()}, work / "generator.log", 300) < 0) {
    std::fprintf(stderr, "label_bench: the sample BBS could not be made\n");
    return 1;
  }
  const fs::path users = bbs / "DATA" / "USER.LST";
  const fs::path pdf = work / "LABELS.PDF";

  std::fprintf(stderr, "Making the labels of 32,767 users, %d rounds after a warm-up ...\n", runs);
  std::vector<double> walls;
  std::vector<double> engines;
  for (int round = 0; round <= runs; ++round) {
    const double wall = Timed({labels, "--date", "1798070400", users.string(), pdf.string()},
                              work / "run.log", 120);
    if (wall < 0) {
      std::fprintf(stderr, "label_bench: selvan_label_pdf failed:\n%s",
                   Read(work / "run.log").c_str());
      return 1;
    }
    const std::string log = Read(work / "run.log");
    const std::size_t at = log.find("seconds ");
    if (round > 0) {
      walls.push_back(wall);
      engines.push_back(at == std::string::npos ? wall : std::atof(log.c_str() + at + 8));
    }
  }
  const std::string log = Read(work / "run.log");
  const long long bytes = static_cast<long long>(fs::file_size(pdf));
  const double wall = Median(walls);
  const double engine = Median(engines);
  std::printf("\nAddress labels on AVERY_5160, 32,767 users (median of %d rounds):\n", runs);
  std::printf("  %s", log.c_str());
  std::printf("  Selvan: %.3f s engine, %.3f s whole process, %lld bytes\n", engine, wall, bytes);
  std::printf("  at most %.0f s: %s; at most %lld bytes: %s\n", kGoalSeconds,
              wall <= kGoalSeconds ? "met" : "NOT met", kGoalBytes,
              bytes <= kGoalBytes ? "met" : "NOT met");

  if (!selvan.empty()) {
    // The whole run: the configuration read, the user file passed through, the labels drawn
    // into the list's file. Every user, the same three fields, the sample's drive C:.
    std::ofstream(bbs / "BENCH.CFG") << "STATUS_PATH C:\\BBS\r\nOUTPUT_PATH C:\\BBS\\RUN.PDF\r\n"
                                        "OUTPUT_FORMAT LABELS\r\nUSER_REAL_NAME\r\nUSER_ADDRESS\r\n"
                                        "USER_CITY_STATE_ZIP\r\n";
    setenv("SELVAN_DRIVE_C", work.c_str(), 1);
    setenv("SOURCE_DATE_EPOCH", "1798070400", 1);
    setenv("TERM", "dumb", 1);
    fs::current_path(bbs, ec);
    std::vector<double> runs_of_selvan;
    for (int round = 0; round <= runs; ++round) {
      const double seconds = Timed({selvan, "BENCH.CFG"}, work / "selvan.log", 120);
      if (seconds < 0) {
        std::fprintf(stderr, "label_bench: selvan failed:\n%s", Read(work / "selvan.log").c_str());
        return 1;
      }
      if (round > 0) runs_of_selvan.push_back(seconds);
    }
    const double whole = Median(runs_of_selvan);
    const long long run_bytes = static_cast<long long>(fs::file_size(bbs / "RUN.PDF", ec));
    std::printf("  The whole run, selvan with OUTPUT_FORMAT LABELS: %.3f s, %lld bytes\n", whole,
                run_bytes);
    std::printf("  at most %.0f s: %s; at most %lld bytes: %s\n", kGoalSeconds,
                whole <= kGoalSeconds ? "met" : "NOT met", kGoalBytes,
                run_bytes <= kGoalBytes ? "met" : "NOT met");
  }

  const std::string glabels = FindInPath("glabels-3-batch");
  if (glabels.empty()) {
    std::printf("  glabels-3-batch is not installed: no comparison\n");
    return 0;
  }
  std::printf("\nglabels-3-batch, the same sheet and fields from a CSV of the same users:\n");
  struct Peer {
    long users;
    double limit;
  };
  const Peer peers[] = {
      {1000, kPeerRunLimitSeconds}, {4000, kPeerRunLimitSeconds}, {32767, kPeerLimitRatio * wall}};
  for (const Peer& peer : peers) {
    const fs::path csv = work / ("users-" + std::to_string(peer.users) + ".csv");
    const fs::path ours = work / ("selvan-" + std::to_string(peer.users) + ".pdf");
    if (Timed({labels, "--users", std::to_string(peer.users), "--csv", csv.string(), users.string(),
               ours.string()},
              work / "csv.log", 120) < 0) {
      std::fprintf(stderr, "label_bench: the CSV of %ld users could not be made\n", peer.users);
      return 1;
    }
    const double selvan =
        Timed({labels, "--users", std::to_string(peer.users), users.string(), ours.string()},
              work / "csv.log", 120);
    const fs::path project = work / ("labels-" + std::to_string(peer.users) + ".glabels");
    std::ofstream(project) << GlabelsProject(csv);
    const fs::path out = work / ("glabels-" + std::to_string(peer.users) + ".pdf");
    const double seconds =
        Timed({glabels, "-o", out.string(), project.string()}, work / "glabels.log", peer.limit);
    if (seconds == -2) {
      std::printf("  %5ld users: stopped after %.1f s, more than %.0f times Selvan's %.3f s\n",
                  peer.users, peer.limit, kPeerLimitRatio, wall);
    } else if (seconds < 0) {
      std::printf("  %5ld users: glabels-3-batch failed:\n%s", peer.users,
                  Read(work / "glabels.log").c_str());
    } else {
      std::printf("  %5ld users: %.3f s, %lld bytes; Selvan %.3f s (glabels %.1f times)\n",
                  peer.users, seconds, static_cast<long long>(fs::file_size(out, ec)), selvan,
                  seconds / selvan);
    }
  }
  return 0;
}
