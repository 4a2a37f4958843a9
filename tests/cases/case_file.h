// A golden run case as written in its file (README.md in this folder describes the format): the
// lines before the first section (today's date, the names given to the run, its exit status),
// then sections of input files and of what the run is expected to write.
//
// A section's body turns into bytes by its style (line ends, a last line without one, byte
// escapes, bars that show trailing blanks); EncodeBody is the way back, so that the expected
// output can be written anew from what a run gave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selvan::golden {

struct BodyStyle {
  bool lf = false;       // lines end with LF rather than CR LF
  bool noeol = false;    // the last line has no line end
  bool escapes = false;  // \xHH is the byte HH
  bool bars = false;     // every line ends with '|', which is not part of it
  bool operator==(const BodyStyle&) const = default;
};

struct Section {
  int line = 0;         // the line of its header in the file, from 1
  std::string header;   // that line as written
  bool expect = false;  // what the run is to write, rather than an input
  std::string name;     // a DOS path, or "console" or "stdout" for what a run is expected to write
  std::string kind;     // inputs: "" for a text file, "users" or "status" for records from text
  BodyStyle style;
  std::vector<std::string> lines;  // the body as written in the file
};

struct CaseFile {
  std::vector<std::string> prologue;  // the lines before the first section, as written
  std::string today;                  // YYYY-MM-DD
  std::vector<std::string> args;      // the configuration names given to the run
  int status = 0;                     // the exit status the run is to give
  std::vector<Section> sections;
};

// Reads a case file; false with `error` ("line 7: ...") when it is not one.
bool ParseCaseFile(std::string_view text, CaseFile& file, std::string& error);

// The bytes of a text section's body; false with `error` when a line breaks its style (a bar or
// an escape missing).
bool DecodeBody(const Section& section, std::string& bytes, std::string& error);

// Sets `section`'s style and lines to write `bytes`, keeping its line end when the bytes hold
// none. DecodeBody gives the bytes back.
void EncodeBody(std::string_view bytes, Section& section);

// The file again, its expected sections as they are now in `file`, the rest as it was written.
std::string WriteCaseFile(const CaseFile& file);

// The line end a section of this name has unless it says otherwise: LF for the console, CR LF
// for the files.
BodyStyle DefaultStyle(std::string_view name);

}  // namespace selvan::golden
