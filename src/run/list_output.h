// The list's file: where and how it is made, decided once and alike for a run and for
// `selvan --check`; the header and footer copied into it; every failure on it a value that
// names it. Everything a run does to the file it writes is done here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "support/failure.h"

namespace selvan {

// Why a PDF of labels is not written to standard output when that is a terminal.
inline constexpr std::string_view kNoPdfOnATerminal = "a PDF is not written to a terminal";

// What messages call the list written to standard output.
inline constexpr std::string_view kStandardOutputName = "standard output";

// The name that every message and progress line gives the list: the last component of
// OUTPUT_PATH, or "standard output". The one place that decides how the list is named.
std::string ListName(const SearchConfig& config);

class ListOutput {
 public:
  ListOutput(const SearchConfig& config, FileSystem& files);
  ListOutput(const ListOutput&) = delete;
  ListOutput& operator=(const ListOutput&) = delete;

  const std::string& name() const { return name_; }

  // Where and how the list would be made now, found once and kept. The files the run reads only
  // after the list is made are counted as its inputs first, so that the list takes the place
  // of none of them, nor becomes one: the header and footer, and SELVAN.FON, the program's own
  // file of exchanges, which a run without a phone criterion never opens.
  const OutputPlan& Plan();
  // The failure a plan that refuses the list stands for. A PDF is refused onto a terminal:
  // "Unable to write standard output!".
  Failure Refusal();

  // Makes the list as planned, then copies the header into it (with its progress line) unless
  // the list takes none.
  Status Create(Console& console);
  // The list made: where the list's own lines go.
  TextOutput& output() { return *output_; }
  // A write of the list that failed, as output()'s error tells it.
  Failure WriteFailure() const;
  // Hands everything written so far to the file, so that a full disk shows before "Done!".
  Status Flush();
  // Copies the footer in (unless the list takes none), then closes the list, which then takes
  // the place of the file of its name.
  Status Finish(Console& console);
  // After a fatal stop: the unfinished list is removed and the file of its name left as it
  // was; standard output or a device keeps what it was given.
  void Abandon();

  // For `selvan --check`: the failure a run would meet opening the header, or the footer, that
  // the list takes (none for a file that is not there), found by opening and closing it.
  Status HeaderFailure() { return CopiedFileFailure(config_.output_header_path); }
  Status FooterFailure() { return CopiedFileFailure(config_.output_footer_path); }

 private:
  // Copies the text file `path` line by line to the end of the list. A file that is not there
  // is left out without a word; one that is there but cannot be opened stops the run as one
  // that cannot be read.
  Status CopyIn(const std::string& path, Console& console);
  // The failure a run would meet opening the header or footer at `path`.
  Status CopiedFileFailure(const std::string& path);

  const SearchConfig& config_;
  FileSystem& files_;
  std::string name_;
  bool planned_ = false;
  bool onto_terminal_ = false;  // the plan refuses a PDF for standard output, a terminal
  OutputPlan plan_;
  std::unique_ptr<TextOutput> output_;
};

}  // namespace selvan
