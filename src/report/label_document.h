// An address-label list as a PDF: the labels placed and fitted on their sheets (label_layout.h)
// and drawn on a PDF canvas, whose bytes go to the caller's sink.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/label_settings.h"
#include "platform/pdf_canvas.h"
#include "report/label_layout.h"

namespace selvan {

struct LabelDocumentOptions {
  int threads = 1;  // for the shaping, 1 to kMaxShapingThreads (ShapingThreads())
  // The creation date written into the document, seconds since 1970 UTC: SOURCE_DATE_EPOCH
  // when it is set, else the run's date at 00:00:00 UTC, so that a list made again is the same.
  int64_t creation_time = 0;
};

// What was made, for the run's messages and the check.
struct LabelDocumentReport {
  PdfFontChoice font;
  LabelPlan plan;  // pages, where every label went, shrunk and cut labels
};

// Writes the PDF of `labels` (households already joined) to `sink`. False with `error` (the
// reason) when the font or the document could not be made or the sink refused its bytes.
[[nodiscard]] bool WriteLabelDocument(std::span<const LabelText> labels,
                                      const LabelSettings& settings,
                                      const LabelDocumentOptions& options, PdfByteSink sink,
                                      LabelDocumentReport& report, std::string& error);

}  // namespace selvan
