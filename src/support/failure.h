// What stops a run, as a value: readers and writers hand it up to the run, which shows it (and
// `selvan --check` quotes it). Nothing below the run writes an error message of its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace selvan {

// What failed, which also decides the words of the message.
enum class FailureKind : uint8_t {
  kAccess,           // a file could not be opened: "Unable to access USER.LST!"
  kRead,             // "Unable to read USER.LST!"
  kWrite,            // "Unable to write MAIL.TXT!"
  kCreate,           // the list could not be made: "Unable to create MAIL.TXT!"
  kClose,            // "Unable to close USER.LST!"
  kNoOutputOptions,  // the configuration lists no output field: "No Output Options listed in ..."
  // A strict run: a configuration line is not read as written (`line`; the warning is the
  // reason): "Line 4 of SELVAN.CFG is not read as written: ..."
  kNotReadAsWritten,
  kOutOfMemory,  // "Out of memory space!!!  System Halted", a line of its own
};

struct Failure {
  FailureKind kind = FailureKind::kAccess;
  // The file as the message names it: the last component of its path ("USER.LST"), "standard
  // output" for the list written there; empty where no file is concerned (out of memory).
  std::string file;
  // The path on this system that was tried: absolute, without "." components, links not
  // followed; "standard output" for the list written there; empty where no file was tried.
  std::string path;
  // Why, in the system's words ("No such file or directory") or in words of our own where no
  // call failed ("is 100 bytes, not 6,253").
  std::string reason;
  // kNotReadAsWritten: the line of the configuration, from 1.
  uint32_t line = 0;
};

// The message line that a run shows for `failure` (without the bells in front of it).
std::string FailureMessage(const Failure& failure);

// The line a run shows under the message, in code page 437 like every console text: two
// blanks, the path tried, ": " and the reason ("  /srv/bbs/c/BBS/STATUS.DAT: No such file or
// directory"); two blanks and the reason alone where no path was tried.
std::string FailureReasonLine(const Failure& failure);

// The run found no memory for what it had to hold while it read the file at `path`.
inline Failure OutOfMemory(std::string path = {}) {
  return {FailureKind::kOutOfMemory, {}, std::move(path), "not enough memory is free"};
}

// The outcome of a step that can stop the run: nothing when it succeeded; otherwise the failure
// that stops the run, then any met while the step gave up (a close that failed after a read).
class [[nodiscard]] Status {
 public:
  Status() = default;
  explicit Status(Failure failure) { failures_.push_back(std::move(failure)); }

  bool ok() const { return failures_.empty(); }
  const std::vector<Failure>& failures() const { return failures_; }

  // Adds what failed after these failures.
  Status& Then(Failure failure) {
    failures_.push_back(std::move(failure));
    return *this;
  }
  Status& Then(Status later) {
    for (Failure& failure : later.failures_) failures_.push_back(std::move(failure));
    return *this;
  }

 private:
  std::vector<Failure> failures_;
};

}  // namespace selvan
