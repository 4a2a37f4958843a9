// DOS paths on a POSIX file system.
//
// "\" and "/" both separate directories. A leading drive "X:" maps to the directory named by
// the environment variable SELVAN_DRIVE_X, or to "/" when it is unset. Without a drive, a path
// that begins with a separator counts from "/" and any other from the current directory. Every
// component is looked up case-insensitively: the exact name first, then an ASCII case-blind
// match; a component that does not exist is kept as written, so a file to create gets the name
// given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvan {

struct PathLookup {
  // The value of an environment variable, if set.
  std::function<std::optional<std::string>(const std::string& name)> environment;
  // True when `path` exists (any kind of file).
  std::function<bool(const std::string& path)> exists;
  // The names in directory `path`; empty when it cannot be listed.
  std::function<std::vector<std::string>(const std::string& path)> list_directory;
};

// A drive letter that a path named, and the directory it stood for.
struct DriveUse {
  char letter = 'C';     // upper case
  std::string variable;  // SELVAN_DRIVE_X
  bool mapped = false;   // the variable was set and not empty
  std::string root;      // its value, or "/" when it was not mapped
};

// The POSIX path that `dos_path` names. When the path begins with a drive and `drive` is given,
// `drive` tells which drive it was and what it stood for.
std::string ResolveDosPath(std::string_view dos_path, const PathLookup& lookup,
                           DriveUse* drive = nullptr);

// The lookup backed by the real environment and file system.
const PathLookup& SystemPathLookup();

}  // namespace selvan
