#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "platform/retried.h"

namespace selvan {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// `base` followed by `name`, with one "/" between them; an empty base is the current directory.
std::string Join(const std::string& base, std::string_view name) {
  std::string joined = base;
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined.append(name);
  return joined;
}

// The name under which `name` is found in directory `base`: the exact name when it exists,
// otherwise the first case-blind match of the sorted listing. Empty when there is none.
std::string FindComponent(const std::string& base, std::string_view name,
                          const PathLookup& lookup) {
  std::string exact = Join(base, name);
  if (lookup.exists(exact)) return std::string(name);
  std::vector<std::string> names = lookup.list_directory(base.empty() ? "." : base);
  std::sort(names.begin(), names.end());
  for (const std::string& candidate : names) {
    if (SameIgnoringCase(candidate, name)) return candidate;
  }
  return {};
}

}  // namespace

std::string ResolveDosPath(std::string_view dos_path, const PathLookup& lookup, DriveUse* drive) {
  // No file name holds a NUL byte. A path that does (a stored path padded with NULs) names no
  // file at all, rather than the file named by the part before the NUL.
  if (dos_path.find('\0') != std::string_view::npos) return {};
  std::string resolved;
  std::string_view rest = dos_path;
  bool has_drive = rest.size() >= 2 && rest[1] == ':' &&
                   ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'));
  if (has_drive) {
    char letter = rest[0] >= 'a' ? static_cast<char>(rest[0] - 'a' + 'A') : rest[0];
    const std::string variable = std::string("SELVAN_DRIVE_") + letter;
    std::optional<std::string> root = lookup.environment(variable);
    const bool mapped = root && !root->empty();
    if (mapped) {
      resolved = *root;
    } else {
      resolved.push_back('/');
    }
    if (drive != nullptr) *drive = {letter, variable, mapped, resolved};
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    resolved.push_back('/');
  }
  // Relative paths stay relative: `resolved` is empty for the current directory.

  bool trailing_separator = !rest.empty() && IsSeparator(rest.back());
  bool found = true;  // false once a component is missing: the rest is kept as written
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t stop = start;
    while (stop < rest.size() && !IsSeparator(rest[stop])) ++stop;
    std::string_view name = rest.substr(start, stop - start);
    start = stop + 1;
    if (name.empty()) continue;  // repeated separators
    if (found && name != "." && name != "..") {
      std::string match = FindComponent(resolved, name, lookup);
      if (!match.empty()) {
        resolved = Join(resolved, match);
        continue;
      }
      found = false;
    }
    resolved = Join(resolved, name);
  }
  if (trailing_separator && !resolved.empty() && resolved.back() != '/') resolved.push_back('/');
  if (resolved.empty() && !dos_path.empty()) resolved.push_back('.');
  return resolved;
}

const PathLookup& SystemPathLookup() {
  static const PathLookup lookup{
      [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      [](const std::string& path) {
        struct stat info;
        return Retried([&] { return ::lstat(path.c_str(), &info); }) == 0;
      },
      [](const std::string& path) {
        std::vector<std::string> names;
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr) return names;
        while (const dirent* entry = ::readdir(dir)) {
          std::string_view name = entry->d_name;
          if (name != "." && name != "..") names.emplace_back(name);
        }
        ::closedir(dir);
        return names;
      },
  };
  return lookup;
}

}  // namespace selvan
