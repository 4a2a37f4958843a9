// The command line: the configuration names it gives, whether it asks for a check instead of a
// run (--check), or the answer it gets without either (-h or --help, -V or --version, an
// unknown option).
#pragma once

#include <string>
#include <vector>

namespace selvan {

struct CommandLine {
  // The argument that names the configuration file, the options and the "--" that ends them
  // taken out: none (the run reads SELVAN.CFG) or one; two or more are answered as an error.
  std::vector<std::string> names;
  // --check: the configuration and the BBS's files are checked and reported on instead of run.
  bool check = false;
  // --strict: a configuration line that is not read as written is an error, for a run and for
  // a check.
  bool strict = false;
  // Set when the command line is answered without a run: its exit status and the texts for
  // standard output and standard error.
  bool answered = false;
  int status = 0;
  std::string standard_output;
  std::string standard_error;
};

// Reads `args` (program name excluded). Up to a "--", an argument of "-" and at least one more
// character is an option; the first option that is answered decides the answer, and --check
// and --strict may stand before it. Every other argument, and every argument after the "--", is a
// name; more than one name is answered with a usage error when no option answered first.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace selvan
