// The warnings of a configuration: every line that a run does not read as it is written, with
// all that is wrong with it, found from what the recording reader noted of each line (and, for a
// header or footer, from the file the line names). `selvan --check` lists them; `--strict`
// makes the first of them the failure a run stops with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration_trace.h"
#include "support/failure.h"

namespace selvan {

struct ConfigurationWarning {
  uint32_t line = 0;  // from 1
  std::string text;   // every fault of the line, "; " between them
  bool operator==(const ConfigurationWarning&) const = default;
};

// The warnings of the lines, one for each line that is not read as written, in line order.
std::vector<ConfigurationWarning> LineWarnings(const ConfigurationTrace& trace);

// Adds `fault` to the warning of `line`, made when the line has none; the warnings stay in
// line order.
void AddFault(std::vector<ConfigurationWarning>& warnings, uint32_t line, std::string fault);

// The failure that a strict run stops with for `warning`, in the configuration that the
// messages call `name` and that was opened by `path`: "Line 4 of SELVAN.CFG is not read as
// written: ...".
Failure NotReadAsWritten(const ConfigurationWarning& warning, std::string_view name,
                         std::string path);

}  // namespace selvan
