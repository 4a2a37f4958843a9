/*
 * Turns the arguments after the program name into a CommandLine that either describes a run or a
 * check, or already carries the whole answer. One pass gathers names and flags; help, version and
 * an unknown option leave it at once through Answer, so whichever of them comes first wins. The
 * count of names is tested after the pass, which lets such an option outrank a surplus name.
 * Nothing is printed here: the texts and the exit status travel back in the result, and its
 * answered field tells which of the two kinds it is.
 */
#include "run/command_line.h"

#include <string>
#include <utility>

namespace selvan {

namespace {

// Adjacent literals join into one string, so each line needs its own newline. The tests look for
// phrases of this text and compare its first line exactly, so a rewording or a moved line break
// can fail them.
constexpr const char* kUsage =
    "Usage: selvan [--strict] [--] [CONFIGURATION-FILE]\n"
    "       selvan --check [--strict] [--] [CONFIGURATION-FILE]\n"
    "       selvan -h | --help\n"
    "       selvan -V | --version\n"
    "\n"
    "Writes a mailing list of the BBS users that meet the criteria of the configuration\n"
    "file: the one file named, or SELVAN.CFG in the current directory when none is named\n"
    "(two or more names are a usage error). The BBS's STATUS.DAT and USER.LST are only\n"
    "read, never changed. An argument after \"--\" is a file name even when it begins\n"
    "with \"-\"; any other argument that begins with \"-\" is an option.\n"
    "\n"
    "Paths are DOS paths, used whole however long the line. A drive X: stands for the\n"
    "directory in the environment variable SELVAN_DRIVE_X (SELVAN_DRIVE_C=/srv/bbs/c), or\n"
    "for / when it is unset; names match without regard to case, and the list takes the\n"
    "case its name is written in; a path without a drive counts from the current\n"
    "directory. In the configuration a tab is a blank like the space. Every configuration\n"
    "keyword is described in the manual page: man selvan.\n"
    "\n"
    "Progress and error messages go to standard error; the list goes to OUTPUT_PATH, or to\n"
    "standard output when OUTPUT_PATH is empty. On a terminal the messages appear below a\n"
    "title box, drawn with the terminal's own line characters (or + - |) when the locale\n"
    "is not UTF-8; only the box is coloured, the rest keeps the terminal's colours, and\n"
    "NO_COLOR (set and not empty) leaves the box uncoloured too. When the list itself goes\n"
    "to the terminal, the messages are plain lines, and the control characters in users'\n"
    "texts are written out (\\x1B) so that they act on nothing.\n"
    "\n"
    "With --check, nothing is run and no file is created or changed: a report on standard\n"
    "output tells how every configuration line is read (with \"did you mean\" for unknown\n"
    "keywords), the settings, how many users each criterion lets through, the BBS's files\n"
    "and paths as found on this machine, how many users a run would list and where, the\n"
    "warnings (the lines a run does not read as written), and last \"check passed\" or\n"
    "\"check failed\" with the message a run would stop with.\n"
    "\n"
    "With --strict, a warning is an error: the run stops once the configuration is read,\n"
    "before anything is made, with \"Line N of SELVAN.CFG is not read as written: ...\",\n"
    "and a check fails.\n"
    "\n"
    "Exit status: 0 when the list was written, 1 after an error, 2 for an unknown option\n"
    "or more than one configuration file.\n"
    "With --check: 0 when a run would succeed, 1 when it would stop.\n";

constexpr const char* kVersion = "selvan 1.0\n";

constexpr const char* kTryHelp = "Try 'selvan --help'.\n";

// Starts from a fresh CommandLine, so names and flags gathered earlier do not reach the answer:
// after "--check --help" check is false.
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
    // The size test comes before front(), which must not be called on an empty argument. It also
    // makes "" and "-" names; after "--" every argument is one.
    if (options_ended || arg.size() < 2 || arg.front() != '-') {
      command.names.push_back(arg);
    } else if (arg == "--") {
      // Only the first "--" gets here; in "-- --" the second is already a name.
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
      // Options match whole, so joined short ones such as "-hV" and forms such as "--check=1" end
      // up here.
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
