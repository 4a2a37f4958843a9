/*
 * Turns the text of a case into a CaseFile and back, and a section's body lines into bytes and
 * back. ParseCaseFile makes one pass: lines before the first section mark go through
 * ParseDirective, a marked line goes through ParseHeader, and what follows is stored raw in the
 * newest section. DecodeBody applies the style later, so a body that breaks its style still
 * parses. EncodeBody picks a style along with the lines, and WriteCaseFile has to spell that style
 * in the header, or the text would decode to other bytes.
 */
#include "case_file.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "host_bytes/record_text.h"

namespace selvan::golden {

namespace {

constexpr std::string_view kSectionMark = "--- ";

// A newline ends a line and does not begin another: "a\n" and "a" both give one line, "a\n\n"
// gives "a" and "", and empty text gives none.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// `line` must start with the section mark, whose length is cut off without a check. Words are
// split at blanks, so a name cannot hold one.
bool ParseHeader(const std::string& line, Section& section, std::string& error) {
  std::vector<std::string> words = Words(std::string_view(line).substr(kSectionMark.size()));
  std::size_t at = 0;
  if (at < words.size() && words[at] == "expect") {
    section.expect = true;
    ++at;
  }
  if (at == words.size()) {
    error = "a section without a name";
    return false;
  }
  section.name = words[at++];
  // Inputs pass an empty name, so an input called console still starts with CR LF. The style words
  // below override this default; of lf and crlf the later one wins.
  section.style = DefaultStyle(section.expect ? section.name : "");
  for (; at < words.size(); ++at) {
    const std::string& word = words[at];
    // A second kind, or a kind on an expected section, falls through to the error below.
    if (!section.expect && (word == "users" || word == "status") && section.kind.empty()) {
      section.kind = word;
    } else if (word == "lf" || word == "crlf") {
      section.style.lf = word == "lf";
    } else if (word == "noeol") {
      section.style.noeol = true;
    } else if (word == "escapes") {
      section.style.escapes = true;
    } else if (word == "bars") {
      section.style.bars = true;
    } else {
      error = "\"" + word + "\" is no kind or style of a section";
      return false;
    }
  }
  return true;
}

bool ParseDirective(const std::string& line, CaseFile& file, std::string& error) {
  const std::vector<std::string> words = Words(line);
  if (words.empty() || words[0].front() == '#') return true;
  if (words[0] == "today" && words.size() == 2) {
    int year = 0, month = 0, day = 0;
    char end = 0;
    // The trailing %c catches leftovers: "2026-12-24" converts 3 fields, "2026-12-24x" converts 4,
    // and "24/12/26" stops at the slash with 1.
    if (std::sscanf(words[1].c_str(), "%d-%d-%d%c", &year, &month, &day, &end) != 3) {
      error = "today takes a date YYYY-MM-DD";
      return false;
    }
    file.today = words[1];
  } else if (words[0] == "args") {
    // A later args line replaces the names of an earlier one.
    file.args.assign(words.begin() + 1, words.end());
  } else if (words[0] == "status" && words.size() == 2) {
    char end = 0;
    if (std::sscanf(words[1].c_str(), "%d%c", &file.status, &end) != 1) {
      error = "status takes a number";
      return false;
    }
  } else {
    error = "\"" + line + "\" is no line of a case: today, args or status";
    return false;
  }
  return true;
}

bool NeedsEscapes(const std::string& line) {
  // Written plainly, such a body line would be read back as the header of a new section.
  if (line.starts_with(kSectionMark)) return true;
  // Printable ASCII and whole UTF-8 characters stand for themselves.
  for (std::size_t i = 0; i < line.size();) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    // The lead byte gives the length: 0xC3 means 2, while a stray 0x82 or 0xC0 gives 0 and so
    // calls for escapes.
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || byte > 0xF4 || i + length > line.size()) return true;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return true;
    }
    i += length;
  }
  return false;
}

// Once one line needs escapes the whole section is written this way, so UTF-8 characters in it
// become hex as well.
std::string Escaped(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // A literal backslash before x would be decoded as an escape, so C:\x is written C:\x5Cx.
    // Other backslashes stay as they are.
    const bool escape_x = byte == '\\' && i + 1 < line.size() && line[i + 1] == 'x';
    const bool section_mark = i == 0 && line.starts_with(kSectionMark);
    if (byte < 0x20 || byte >= 0x7F || escape_x || section_mark) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

BodyStyle DefaultStyle(std::string_view name) {
  BodyStyle style;
  style.lf = name == "console";
  return style;
}

bool ParseCaseFile(std::string_view text, CaseFile& file, std::string& error) {
  file = CaseFile();
  const std::vector<std::string> lines = SplitLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i + 1);
    if (line.starts_with(kSectionMark)) {
      Section section;
      section.line = number;
      section.header = line;
      if (!ParseHeader(line, section, error)) {
        error = "line " + std::to_string(number) + ": " + error;
        return false;
      }
      file.sections.push_back(std::move(section));
    } else if (!file.sections.empty()) {
      // Blank lines and lines starting with '#' are body here, so an empty line before the next
      // header adds a line end to the bytes.
      file.sections.back().lines.push_back(line);
    } else {
      file.prologue.push_back(line);
      if (!ParseDirective(line, file, error)) {
        error = "line " + std::to_string(number) + ": " + error;
        return false;
      }
    }
  }
  if (file.today.empty()) {
    error = "no \"today YYYY-MM-DD\" line before the first section";
    return false;
  }
  return true;
}

bool DecodeBody(const Section& section, std::string& bytes, std::string& error) {
  bytes.clear();
  const std::string_view end = section.style.lf ? "\n" : "\r\n";
  for (std::size_t i = 0; i < section.lines.size(); ++i) {
    std::string_view line = section.lines[i];
    const int number = section.line + 1 + static_cast<int>(i);
    // The bar comes off before escapes are decoded, the reverse of EncodeBody, so a '|' that comes
    // from an escape is never taken for the bar.
    if (section.style.bars) {
      if (!line.ends_with('|')) {
        error = "line " + std::to_string(number) + ": the section's lines end with '|'";
        return false;
      }
      line.remove_suffix(1);
    }
    if (section.style.escapes) {
      std::string decoded;
      if (!host_bytes::DecodeByteEscapes(line, decoded)) {
        error = "line " + std::to_string(number) + ": a \\x without two hex digits after it";
        return false;
      }
      bytes += decoded;
    } else {
      bytes += line;
    }
    if (i + 1 < section.lines.size() || !section.style.noeol) bytes += end;
  }
  return true;
}

void EncodeBody(std::string_view bytes, Section& section) {
  BodyStyle style;
  style.lf = section.style.lf;
  if (bytes.find('\n') != std::string_view::npos) {
    bool all_crlf = true;
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
      // One bare LF makes the whole body LF: "mixed\r\nends\n" becomes "mixed\x0D" and "ends", the
      // CR kept as an escaped byte.
      if (at == 0 || bytes[at - 1] != '\r') all_crlf = false;
    }
    style.lf = !all_crlf;
  }
  const std::string_view end = style.lf ? "\n" : "\r\n";
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t at = bytes.find(end);
    if (at == std::string_view::npos) {
      // Bytes left after the last line end form a line without one. Empty input gives no lines and
      // leaves noeol unset.
      lines.emplace_back(bytes);
      style.noeol = true;
      break;
    }
    lines.emplace_back(bytes.substr(0, at));
    bytes.remove_prefix(at + end.size());
  }
  for (const std::string& line : lines) {
    if (NeedsEscapes(line)) style.escapes = true;
    // Bars then go on all lines, since DecodeBody demands one on each.
    if (!line.empty() && (line.back() == ' ' || line.back() == '\t')) style.bars = true;
  }
  section.style = style;
  section.lines.clear();
  for (const std::string& line : lines) {
    std::string written = style.escapes ? Escaped(line) : line;
    if (style.bars) written += '|';
    section.lines.push_back(std::move(written));
  }
}

// The prologue is copied as text, so changes to `today` or `args` do not show; `status` is the one
// field written from its value.
std::string WriteCaseFile(const CaseFile& file) {
  auto directive = [](const std::string& line) {
    const std::vector<std::string> words = Words(line);
    return words.empty() ? std::string() : words[0];
  };
  const bool had_status =
      std::any_of(file.prologue.begin(), file.prologue.end(),
                  [&](const std::string& line) { return directive(line) == "status"; });
  const std::string status = "status " + std::to_string(file.status) + "\n";
  std::string out;
  for (const std::string& line : file.prologue) {
    if (directive(line) == "status") {
      if (file.status != 0) out += status;
      continue;
    }
    out += line + "\n";
    // A status other than 0 goes right behind today's date when the case gave none.
    if (directive(line) == "today" && !had_status && file.status != 0) out += status;
  }
  for (const Section& section : file.sections) {
    if (section.expect) {
      std::string header = std::string(kSectionMark) + "expect " + section.name;
      // The line end is named just where it differs from the default: a LIST.TXT with LF gets "
      // lf", a console with CR LF gets " crlf".
      if (section.style.lf != DefaultStyle(section.name).lf) {
        header += section.style.lf ? " lf" : " crlf";
      }
      if (section.style.noeol) header += " noeol";
      if (section.style.escapes) header += " escapes";
      if (section.style.bars) header += " bars";
      out += header + "\n";
    } else {
      out += section.header + "\n";
    }
    for (const std::string& line : section.lines) out += line + "\n";
  }
  return out;
}

}  // namespace selvan::golden
