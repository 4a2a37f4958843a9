#include "run/list_output.h"

#include <utility>

#include "config/exchange_file.h"
#include "platform/text_lines.h"
#include "report/report_writer.h"
#include "support/text.h"

namespace selvan {

std::string ListName(const SearchConfig& config) {
  return config.output_path.empty() ? std::string(kStandardOutputName)
                                    : FileNameOf(config.output_path);
}

ListOutput::ListOutput(const SearchConfig& config, FileSystem& files)
    : config_(config), files_(files), name_(ListName(config)) {}

const OutputPlan& ListOutput::Plan() {
  if (planned_) return plan_;
  for (const std::string* path : {&config_.output_header_path, &config_.output_footer_path}) {
    if (!path->empty()) files_.ProtectInput(*path);
  }
  files_.ProtectInput(kExchangeFileName);
  plan_ = files_.PlanTextOutput(config_.output_path);
  // A PDF's bytes would only garble the screen.
  if (config_.output_format == OutputFormat::kLabels &&
      plan_.action == OutputAction::kStandardOutput && plan_.terminal) {
    plan_.action = OutputAction::kRefuse;
    plan_.reason = std::string(kNoPdfOnATerminal);
    onto_terminal_ = true;
  }
  planned_ = true;
  return plan_;
}

Failure ListOutput::Refusal() {
  const OutputPlan& plan = Plan();
  if (onto_terminal_) {
    return {FailureKind::kWrite, std::string(kStandardOutputName), plan.path_tried, plan.reason};
  }
  return {FailureKind::kCreate, name_, plan.path_tried, plan.reason};
}

Status ListOutput::Create(Console& console) {
  if (Plan().action == OutputAction::kRefuse) return Status(Refusal());
  Opened<TextOutput> opened = files_.CreateTextOutput(Plan());
  if (!opened.file) return Status(FailureOf(FailureKind::kCreate, name_, opened.error));
  output_ = std::move(opened.file);
  if (!ListTakesHeaderAndFooter(config_) || config_.output_header_path.empty()) return Status();
  return CopyIn(config_.output_header_path, console);
}

Failure ListOutput::WriteFailure() const {
  return FailureOf(FailureKind::kWrite, name_, output_->error());
}

Status ListOutput::Flush() {
  if (output_->Flush()) return Status();
  return Status(WriteFailure());
}

Status ListOutput::Finish(Console& console) {
  if (ListTakesHeaderAndFooter(config_) && !config_.output_footer_path.empty()) {
    if (Status copied = CopyIn(config_.output_footer_path, console); !copied.ok()) return copied;
  }
  // Close flushes first: what the no-match line and the footer left in the buffer. Only a list
  // that is whole, written and closed, takes the place of the old one.
  Status status;
  if (!output_->Close()) {
    status = Status(FailureOf(FailureKind::kClose, name_, output_->error()));
    output_->Abandon();
  } else if (!output_->PutInPlace()) {
    status = Status(FailureOf(FailureKind::kCreate, name_, output_->error()));
  }
  output_.reset();
  return status;
}

void ListOutput::Abandon() {
  if (!output_) return;
  // The unfinished list goes, and the one it was to replace stays; standard output or a
  // device keeps what it was given.
  output_->Abandon();
  output_.reset();
}

Status ListOutput::CopiedFileFailure(const std::string& path) {
  if (!ListTakesHeaderAndFooter(config_) || path.empty()) return Status();
  Opened<TextInput> opened = files_.OpenTextInput(path);
  if (opened.file) {
    (void)opened.file->Close();
    return Status();
  }
  if (opened.error.missing) return Status();
  return Status(FailureOf(FailureKind::kRead, FileNameOf(path), opened.error));
}

Status ListOutput::CopyIn(const std::string& path, Console& console) {
  const std::string source_name = FileNameOf(path);
  Opened<TextInput> opened = files_.OpenTextInput(path);
  // Only a file that is not there is left out; one that is there must be copied.
  if (!opened.file) {
    if (opened.error.missing) return Status();
    return Status(FailureOf(FailureKind::kRead, source_name, opened.error));
  }
  std::string head = "Adding ";
  head.append(source_name).append(" to ").append(name_).append(" ... ");
  console.WriteMessage(head);

  Status failed;
  Status read = ReadTextLines(*opened.file, source_name, console, {}, [&](const std::string& line) {
    if (output_->WriteLine(line)) return LineAction::kGoOn;
    failed = Status(WriteFailure());
    return LineAction::kStop;
  });
  // A write that failed stops the copy; the source's close, should it fail too, comes after.
  if (!failed.ok()) return failed.Then(std::move(read));
  if (!read.ok()) return read;
  // The copied lines reach the file before "Done!", so that a full disk shows on this line.
  if (Status flushed = Flush(); !flushed.ok()) return flushed;
  console.WriteMessageLine("Done!");
  return Status();
}

}  // namespace selvan
