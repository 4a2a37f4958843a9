#include "run/command_line.h"

#include <string>
#include <utility>

namespace selvan {

namespace {

constexpr const char* kUsage =
    "Usage: selvan [--] [CONFIGURATION-FILE]\n"
    "       selvan --check [--] [CONFIGURATION-FILE]\n"
    "       selvan -h | --help\n"
    "       selvan -V | --version\n"
    "\n"
    "Writes a mailing list of the BBS users that meet the criteria of the configuration\n"
    "file: the one file named, or SELVAN.CFG in the current directory when none is named\n"
    "(two or more names are a usage error). The BBS's STATUS.DAT and USER.LST are only\n"
    "read, never changed. An argument after \"--\" is a file name even when it begins\n"
    "with \"-\"; any other argument that begins with \"-\" is an option.\n"
    "\n"
    "Paths are DOS paths. A drive X: stands for the directory in the environment variable\n"
    "SELVAN_DRIVE_X (SELVAN_DRIVE_C=/srv/bbs/c), or for / when it is unset; names match\n"
    "without regard to case; a path without a drive counts from the current directory.\n"
    "Every configuration keyword is described in the manual page: man selvan.\n"
    "\n"
    "Progress and error messages go to standard error; the list goes to OUTPUT_PATH, or to\n"
    "standard output when OUTPUT_PATH is empty. On a terminal the messages appear below a\n"
    "title box, without colours when NO_COLOR is set and not empty; when the list itself\n"
    "goes to the terminal, they are plain lines.\n"
    "\n"
    "With --check, nothing is run and no file is created or changed: a report on standard\n"
    "output tells how every configuration line is read (with \"did you mean\" for unknown\n"
    "keywords), the settings, the BBS's files and paths as found on this machine, how many\n"
    "users a run would list and where, and last \"check passed\" or \"check failed\" with the\n"
    "message a run would stop with.\n"
    "\n"
    "Exit status: 0 when the list was written, 1 after an error, 2 for an unknown option\n"
    "or more than one configuration file.\n"
    "With --check: 0 when a run would succeed, 1 when it would stop.\n";

constexpr const char* kVersion = "selvan 1.0\n";

constexpr const char* kTryHelp = "Try 'selvan --help'.\n";

CommandLine Answer(int status, std::string standard_output, std::string standard_error) {
  CommandLine answer;
  answer.answered = true;
  answer.status = status;
  answer.standard_output = std::move(standard_output);
  answer.standard_error = std::move(standard_error);
  return answer;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (options_ended || arg.size() < 2 || arg.front() != '-') {
      command.names.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (arg == "--check") {
      command.check = true;
    } else if (arg == "--strict") {
      command.strict = true;
    } else if (arg == "-h" || arg == "--help") {
      return Answer(0, kUsage, "");
    } else if (arg == "-V" || arg == "--version") {
      return Answer(0, kVersion, "");
    } else {
      return Answer(2, "", "selvan: unknown option '" + arg + "'\n" + kTryHelp);
    }
  }
  // Two names are most likely a pattern the shell expanded (*.cfg): which one was meant is
  // not for the program to guess.
  if (command.names.size() > 1) {
    return Answer(2, "",
                  "selvan: one configuration file at most (got " +
                      std::to_string(command.names.size()) + ")\n" + kTryHelp);
  }
  return command;
}

}  // namespace selvan
