// The cairo and pango canvas itself. The program reaches it through the PDF module
// (pdf_module.h), so that a run that draws no PDF never loads cairo, pango or fontconfig; the
// tests and tools link it directly.
#pragma once

#include <memory>
#include <string>

#include "platform/pdf_canvas.h"

namespace selvan {

// What PdfCanvas::Create gives: null with `error` set when the font or the document cannot be
// made.
std::unique_ptr<PdfCanvas> CreateCairoPdfCanvas(const PdfCanvasOptions& options, PdfByteSink sink,
                                                std::string& error);

}  // namespace selvan
