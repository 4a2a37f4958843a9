// The program's entry: picks the console and the file system of this process, runs the job,
// and leaves through the one way out that restores the terminal.
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "platform/posix_file_system.h"
#include "platform/process.h"
#include "platform/system_date.h"
#include "platform/terminal.h"
#include "platform/threads.h"
#include "run/check.h"
#include "run/command_line.h"
#include "run/run_program.h"

namespace {

// selvan --check: the report goes to standard output; the plain console is there only for the
// way out, and for a report that could not be written.
[[noreturn]] void Check(const std::vector<std::string>& names, bool strict) {
  std::unique_ptr<selvan::Console> console = selvan::MakePlainConsole();
  selvan::SetExitConsole(console.get());
  selvan::InstallSignalHandlers();
  selvan::PosixFileSystem files(selvan::StandardOutputWasClosed());
  std::string report;
  int code = selvan::RunCheck(names, selvan::SystemDate(), files, files, report, strict);
  std::string reason;
  if (!selvan::WriteStandardOutput(report, reason)) {
    console->WriteMessageLine("selvan: the report cannot be written: " + reason);
    code = 1;
  }
  selvan::ExitProgram(code);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard stream that cannot be filled leaves nowhere to say so, and the files of
  // the run would take its place: the run ends at once.
  if (!selvan::OpenMissingStandardStreams()) return 1;
  const selvan::CommandLine command =
      selvan::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.answered) {
    // Help that did not reach its reader is a failure.
    if (!selvan::WriteStandardStreams(command.standard_output, command.standard_error) &&
        command.status == 0) {
      return 1;
    }
    return command.status;
  }
  if (command.check) Check(command.names, command.strict);
  // A list meant for a standard output that was closed would be lost: writing it fails.
  selvan::PosixFileSystem files(selvan::StandardOutputWasClosed());
  // The list on a terminal: the configuration is looked at quietly first, to learn whether the
  // list goes to standard output.
  std::unique_ptr<selvan::Console> console = selvan::MakeConsole([&] {
    std::string output_path;
    return selvan::ReadOutputPath(command.names, files, output_path) && output_path.empty();
  });
  selvan::SetExitConsole(console.get());
  selvan::InstallSignalHandlers();
  selvan::RunOptions options;
  options.strict = command.strict;
  if (selvan::StandardOutputIsATerminal()) {
    options.standard_output = selvan::StandardOutput::kTerminal;
  }
  // The list's entries are rendered on as many threads as the machine offers (SELVAN_THREADS).
  options.plan.threads = selvan::ThreadsToUse();
  int code = selvan::RunProgram(command.names, selvan::SystemDate(), files, *console, options);
  selvan::ExitProgram(code);
}
