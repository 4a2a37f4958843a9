// The entry point of the PDF module (selvan-pdf.so): the table the program looks up by name.
#include "platform/pdf_module.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/cairo_pdf_canvas.h"

namespace {

selvan::PdfCanvas* Create(const selvan::PdfCanvasOptions& options, selvan::PdfByteSink sink,
                          std::string& error) {
  return selvan::CreateCairoPdfCanvas(options, std::move(sink), error).release();
}

constexpr selvan::PdfModule kModule = {selvan::kPdfModuleVersion, &Create};

}  // namespace

extern "C" __attribute__((visibility("default"))) const selvan::PdfModule* selvan_pdf_module() {
  return &kModule;
}
