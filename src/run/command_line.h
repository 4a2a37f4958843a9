// The two command lines that are answered without a run: exactly --help or exactly --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selvan {

// The text to print on standard output for `args` (program name excluded), or nothing when the
// arguments start a run.
std::optional<std::string> CommandLineReply(const std::vector<std::string>& args);

}  // namespace selvan
