// PdfCanvas::Create for the program: the canvas lives in the PDF module, which is opened on the
// first call, so that only a run that draws a PDF loads cairo, pango, fontconfig and glib.
//
// The module is found by the program's own path, never by the library search path or the
// working directory: beside the program (the build directory), else in ../lib/selvan from the
// program's directory (the installed layout). It stays loaded to the end of the process, since
// the canvases it makes run its code.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/pdf_canvas.h"
#include "platform/pdf_module.h"

namespace selvan {

namespace {

namespace fs = std::filesystem;

// The module's table, or null with the reason it cannot be had.
struct LoadedModule {
  const PdfModule* module = nullptr;
  std::string error;
};

// The directory of the running program, from /proc/self/exe.
bool ProgramDirectory(fs::path& directory, std::string& error) {
  std::error_code code;
  const fs::path program = fs::read_symlink("/proc/self/exe", code);
  if (code) {
    error = "the program's own path cannot be read: " + code.message();
    return false;
  }
  directory = program.parent_path();
  return true;
}

// The first of the module's places that holds a file; when none does, the installed place,
// whose opening then says that nothing is there.
bool ModulePath(std::string& path, std::string& error) {
  fs::path directory;
  if (!ProgramDirectory(directory, error)) return false;
  const fs::path places[] = {
      directory / kPdfModuleFile,
      (directory / kPdfModuleInstalledDirectory / kPdfModuleFile).lexically_normal()};
  for (const fs::path& place : places) {
    struct stat info;
    if (::stat(place.c_str(), &info) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      error = place.string() + ": " + std::strerror(errno);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {
      error = place.string() + ": not a regular file";
      return false;
    }
    path = place.string();
    return true;
  }
  path = places[1].string();
  return true;
}

LoadedModule Load() {
  LoadedModule loaded;
  std::string path;
  if (!ModulePath(path, loaded.error)) return loaded;
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    loaded.error = reason != nullptr ? reason : path + ": cannot be opened";
    return loaded;
  }
  ::dlerror();
  void* entry = ::dlsym(handle, kPdfModuleEntryName);
  if (entry == nullptr) {
    const char* reason = ::dlerror();
    loaded.error = reason != nullptr ? reason : path + ": no " + kPdfModuleEntryName;
    return loaded;
  }
  const PdfModule* module = reinterpret_cast<PdfModuleEntry>(entry)();
  if (module == nullptr || module->version != kPdfModuleVersion || module->create == nullptr) {
    loaded.error = path + ": the PDF module of another version of the program";
    return loaded;
  }
  loaded.module = module;
  return loaded;
}

}  // namespace

std::unique_ptr<PdfCanvas> PdfCanvas::Create(const PdfCanvasOptions& options, PdfByteSink sink,
                                             std::string& error) {
  // Opened once for the process; a module that could not be opened is not tried again.
  static const LoadedModule loaded = Load();
  if (loaded.module == nullptr) {
    error = loaded.error;
    return nullptr;
  }
  return std::unique_ptr<PdfCanvas>(loaded.module->create(options, std::move(sink), error));
}

}  // namespace selvan
