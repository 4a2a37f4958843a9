// The warnings of a configuration as a run meets it: those of its lines, and a header or footer
// that does not exist, which a run leaves out without a word.
#pragma once

#include <vector>

#include "config/configuration_trace.h"
#include "config/configuration_warnings.h"
#include "config/settings.h"
#include "platform/file_system.h"

namespace selvan {

// The warnings of the configuration read into `settings`, `trace` holding what the reader did
// with each line; the header and footer are looked for through `files`, which opens them as
// a run would and changes nothing.
std::vector<ConfigurationWarning> RunWarnings(const Settings& settings,
                                              const ConfigurationTrace& trace, FileSystem& files);

}  // namespace selvan
