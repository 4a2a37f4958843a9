#include "run/command_line.h"

namespace selvan {

namespace {

constexpr const char* kUsage =
    "Usage: selvan [CONFIGURATION-FILE]\n"
    "       selvan --help | --version\n"
    "\n"
    "Writes a mailing list of the BBS users that meet the criteria of the configuration\n"
    "file (SELVAN.CFG in the current directory unless another file is named). The BBS's\n"
    "STATUS.DAT and USER.LST are only read, never changed.\n"
    "\n"
    "Paths are DOS paths. A drive X: stands for the directory in the environment variable\n"
    "SELVAN_DRIVE_X (SELVAN_DRIVE_C=/srv/bbs/c), or for / when it is unset; names match\n"
    "without regard to case; a path without a drive counts from the current directory.\n"
    "Every configuration keyword is described in the manual page: man selvan.\n"
    "\n"
    "Progress and error messages go to standard error; the list goes to OUTPUT_PATH, or to\n"
    "standard output when OUTPUT_PATH is empty.\n"
    "\n"
    "Exit status: 0 when the list was written, 1 after an error.\n";

}  // namespace

std::optional<std::string> CommandLineReply(const std::vector<std::string>& args) {
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--help") return std::string(kUsage);
  if (args[0] == "--version") return std::string("selvan 1.0\n");
  return std::nullopt;
}

}  // namespace selvan
