// The PDF module: the cairo and pango canvas as a shared object that the program opens with
// dlopen the first time it makes a canvas (pdf_module_loader.cpp), and what the module and the
// program agree on. Both sides are built together, by the same compiler and with the same C++
// library, so C++ objects cross between them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pdf_canvas.h"

namespace selvan {

// The module's file name: beside the program in the build directory, in ../lib/selvan from
// the program's directory when installed.
inline constexpr const char* kPdfModuleFile = "selvan-pdf.so";
inline constexpr const char* kPdfModuleInstalledDirectory = "../lib/selvan";

// The module's one exported symbol, a function of type PdfModuleEntry.
inline constexpr const char* kPdfModuleEntryName = "selvan_pdf_module";

// Changed whenever PdfCanvas, its options or this table change, so that a module left over
// from another build is refused instead of called.
inline constexpr uint32_t kPdfModuleVersion = 1;

struct PdfModule {
  uint32_t version;
  // CreateCairoPdfCanvas; the caller owns the canvas (null with `error` set).
  PdfCanvas* (*create)(const PdfCanvasOptions& options, PdfByteSink sink, std::string& error);
};

using PdfModuleEntry = const PdfModule* (*)();

}  // namespace selvan
