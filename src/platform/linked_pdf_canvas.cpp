// PdfCanvas::Create for the tests and tools, which link the cairo and pango canvas itself.
#include <memory>
#include <string>
#include <utility>

#include "platform/cairo_pdf_canvas.h"
#include "platform/pdf_canvas.h"

namespace selvan {

std::unique_ptr<PdfCanvas> PdfCanvas::Create(const PdfCanvasOptions& options, PdfByteSink sink,
                                             std::string& error) {
  return CreateCairoPdfCanvas(options, std::move(sink), error);
}

}  // namespace selvan
