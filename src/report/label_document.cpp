/*
 * Turns a list of labels into a PDF by planning on the same canvas that later draws, so measured
 * and printed widths come from the same fonts. The canvas is created first, then given the label
 * lines to shape, then measured through an adapter while PlanLabels chooses pages, slots and
 * sizes. Drawing follows the plan in order and closes a page when the next label lies beyond it.
 * The report keeps the font and the plan even when finishing the document fails.
 */
#include "report/label_document.h"

#include <memory>
#include <string_view>
#include <vector>

namespace selvan {

namespace {

// The layout measures with the canvas's fonts.
class CanvasMeasurer final : public TextMeasurer {
 public:
  // Holds a reference, so the canvas must outlive the measurer.
  explicit CanvasMeasurer(PdfCanvas& canvas) : canvas_(canvas) {}
  double Width(std::string_view text, double size) override { return canvas_.Width(text, size); }
  double LineHeight(double size) override { return canvas_.LineHeight(size); }
  double Ascent(double size) override { return canvas_.Ascent(size); }

 private:
  PdfCanvas& canvas_;
};

void DrawOutlines(const LabelSettings& settings, PdfCanvas& canvas) {
  // Goes over the slots of the sheet, not the placed labels, so skipped and unused positions get
  // an outline too.
  for (int slot = 0; slot < settings.sheet.LabelsPerSheet(); ++slot) {
    const PageRect rect = LabelRect(settings, slot);
    canvas.DrawOutline(rect.x, rect.y, rect.width, rect.height);
  }
}

}  // namespace

bool WriteLabelDocument(std::span<const LabelText> labels, const LabelSettings& settings,
                        const LabelDocumentOptions& options, PdfByteSink sink,
                        LabelDocumentReport& report, std::string& error) {
  PdfCanvasOptions canvas_options;
  canvas_options.family = settings.font;
  canvas_options.threads = options.threads;
  canvas_options.creation_time = options.creation_time;
  canvas_options.page_width = PageWidth(settings.sheet);
  canvas_options.page_height = PageHeight(settings.sheet);
  const std::unique_ptr<PdfCanvas> canvas =
      PdfCanvas::Create(canvas_options, std::move(sink), error);
  if (canvas == nullptr) return false;
  report.font = canvas->font();

  // Every distinct line is shaped once, all of them together, before the fitting asks.
  std::vector<std::string_view> texts;
  // The views point into the strings of `labels`, which must stay unchanged until Prepare returns.
  for (const LabelText& label : labels) {
    for (const std::string& line : label.lines) texts.push_back(line);
  }
  canvas->Prepare(texts);
  texts = {};

  CanvasMeasurer measurer(*canvas);
  report.plan = PlanLabels(labels, settings, measurer);
  const LabelPlan& plan = report.plan;
  uint32_t page = 0;
  // The first page gets its outlines here, because the loop below draws them only after it has
  // ended a page.
  if (settings.outlines) DrawOutlines(settings, *canvas);
  for (const PlacedLabel& placed : plan.placed) {
    while (page < placed.page) {
      canvas->EndPage();
      ++page;
      if (settings.outlines) DrawOutlines(settings, *canvas);
    }
    // The no-labels line carries index 0 although `labels` may be empty, so its text must come
    // from the plan.
    const LabelText& label = plan.no_labels ? plan.no_labels_text : labels[placed.label];
    for (const PlacedLine& line : placed.fit.lines) {
      const std::string& text = line.cut ? line.cut_text : label.lines[line.line];
      // A cut text is empty when not even the ellipsis fits, and then there is nothing to draw.
      if (!text.empty()) canvas->DrawText(text, line.x, line.baseline, placed.fit.size);
    }
  }
  // The loop ends a page only on reaching a later one, so the last page is still open here.
  canvas->EndPage();
  return canvas->Finish(error);
}

}  // namespace selvan
