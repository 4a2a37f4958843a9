// The fault library (fault_shim.cpp) where the dynamic loader can take it: LD_PRELOAD ends a
// path at a blank or a colon, so a build below such a path is copied somewhere plain for as
// long as the object lives.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace selvan::testing {

class PreloadedShim {
 public:
  PreloadedShim() {
    const std::string built = SELVAN_FAULT_SHIM;
    if (built.find_first_of(" :") == std::string::npos) {
      path_ = built;
      return;
    }
    const char* tmpdir = std::getenv("TMPDIR");
    for (const char* base : {tmpdir, "/tmp", "/var/tmp"}) {
      if (base == nullptr || std::string(base).find_first_of(" :") != std::string::npos) continue;
      std::string pattern = std::string(base) + "/selvan-shim-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) continue;
      copy_ = pattern;
      path_ = copy_ + "/fault_shim.so";
      std::filesystem::copy_file(built, path_);
      return;
    }
  }
  ~PreloadedShim() {
    std::error_code ignored;
    if (!copy_.empty()) std::filesystem::remove_all(copy_, ignored);
  }
  PreloadedShim(const PreloadedShim&) = delete;
  PreloadedShim& operator=(const PreloadedShim&) = delete;

  // Empty when there was no place without blanks for it.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string copy_;
};

}  // namespace selvan::testing
