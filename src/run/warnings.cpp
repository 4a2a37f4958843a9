/*
 * Collects the warnings of the configuration's lines, then probes the header and footer paths and
 * adds a fault for a file that is missing. The probing is skipped when the list takes no header or
 * footer.
 */
#include "run/warnings.h"

#include <string>
#include <string_view>

#include "report/report_writer.h"

namespace selvan {

namespace {

// A header or footer that a run would copy, but that does not exist: a fault of the line that
// names it.
void LookForCopiedFile(std::string_view keyword, std::string_view what, const std::string& path,
                       const ConfigurationTrace& trace, FileSystem& files,
                       std::vector<ConfigurationWarning>& warnings) {
  if (path.empty()) return;
  Opened<TextInput> opened = files.OpenTextInput(path);
  // Opening was only the test for existence, so the file is closed unread and the result of
  // closing does not matter.
  if (opened.file) {
    (void)opened.file->Close();
    return;
  }
  // A file that fails to open for another reason than being missing gives no warning here.
  if (!opened.error.missing) return;
  const auto line = trace.setting_lines.find(keyword);
  // A warning needs a line to point at; without one recorded for the keyword, none is added.
  if (line == trace.setting_lines.end()) return;
  AddFault(warnings, line->second,
           path + " does not exist: a run leaves the " + std::string(what) + " out without a word");
}

}  // namespace

std::vector<ConfigurationWarning> RunWarnings(const Settings& settings,
                                              const ConfigurationTrace& trace, FileSystem& files) {
  std::vector<ConfigurationWarning> warnings = LineWarnings(trace);
  const SearchConfig& config = settings.config;
  if (ListTakesHeaderAndFooter(config)) {
    LookForCopiedFile("OUTPUT_HEADER_PATH", "header", config.output_header_path, trace, files,
                      warnings);
    LookForCopiedFile("OUTPUT_FOOTER_PATH", "footer", config.output_footer_path, trace, files,
                      warnings);
  }
  return warnings;
}

}  // namespace selvan
