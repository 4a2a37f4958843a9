/*
 * Collects what is wrong with each configuration line into a single warning per line and turns a
 * warning into a failure, with LineWarnings handing every fault to AddFault, which also accepts
 * later faults.
 */
#include "config/configuration_warnings.h"

#include <algorithm>
#include <utility>

namespace selvan {

std::vector<ConfigurationWarning> LineWarnings(const ConfigurationTrace& trace) {
  std::vector<ConfigurationWarning> warnings;
  for (const LineEffect& effect : trace.lines) {
    for (std::string& fault : LineFaults(effect))
      AddFault(warnings, effect.number, std::move(fault));
  }
  return warnings;
}

void AddFault(std::vector<ConfigurationWarning>& warnings, uint32_t line, std::string fault) {
  auto at = std::lower_bound(
      warnings.begin(), warnings.end(), line,
      [](const ConfigurationWarning& warning, uint32_t number) { return warning.line < number; });
  if (at == warnings.end() || at->line != line) {
    warnings.insert(at, {line, std::move(fault)});
    return;
  }
  at->text.append("; ").append(fault);
}

Failure NotReadAsWritten(const ConfigurationWarning& warning, std::string_view name,
                         std::string path) {
  Failure failure{FailureKind::kNotReadAsWritten, std::string(name), std::move(path), warning.text};
  failure.line = warning.line;
  return failure;
}

}  // namespace selvan
