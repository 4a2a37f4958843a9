// A PDF document of text lines and rectangles, made with cairo and set with pango.
//
// The bytes go to a sink the caller gives; the canvas opens no file of its own. The fonts are
// the machine's: fontconfig chooses the file for the family asked for, which is why this lives
// with the other parts that depend on the machine. Every distinct text is shaped once, on a
// small pool of threads when there are many (each with a font map and context of its own, since
// pango's are not to be shared between threads), and drawn as glyph runs at whatever size it
// is set in; one font face per font file is used for drawing, so that each font is embedded
// once, as subsets. The same texts, drawn in the same order, give the same bytes whatever the
// number of threads.
//
// The program reaches the canvas through the PDF module (pdf_module.h), which it opens on the
// first Create, so that only a run that draws loads cairo, pango and fontconfig; the tests and
// tools link the canvas itself (cairo_pdf_canvas.h).
//
// Lengths are PDF points from the page's top left corner, y downwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/threads.h"

namespace selvan {

// Takes the next bytes of the document; false stops it (the document then fails).
using PdfByteSink = std::function<bool(std::string_view bytes)>;

// The most threads the shaping uses.
inline constexpr int kMaxShapingThreads = kMaxThreads;

// The threads the shaping uses: ThreadsToUse().
int ShapingThreads();

struct PdfCanvasOptions {
  std::string family = "Liberation Sans";  // asked of fontconfig, in any case
  int threads = 1;                         // 1 to kMaxShapingThreads
  // The document's creation date, seconds since 1970-01-01 00:00:00 UTC.
  int64_t creation_time = 0;
  double page_width = 612;  // every page
  double page_height = 792;
};

// The font file that fontconfig chose for the family.
struct PdfFontChoice {
  std::string file;              // its path
  std::string family;            // the family the file holds
  bool is_family_asked = false;  // the file holds the family asked for (fontconfig may fall back)
};

class PdfCanvas {
 public:
  // Null with `error` set when the font or the document cannot be made, or the PDF module
  // cannot be opened.
  static std::unique_ptr<PdfCanvas> Create(const PdfCanvasOptions& options, PdfByteSink sink,
                                           std::string& error);
  virtual ~PdfCanvas() = default;

  virtual const PdfFontChoice& font() const = 0;

  // Shapes the texts not yet shaped, spread over the threads (one line of UTF-8 each, no
  // control characters). Texts that are not prepared are shaped when first measured or drawn.
  virtual void Prepare(std::span<const std::string_view> texts) = 0;

  // The font files that set `text`, in order of first use, and how many of its characters no
  // font has a glyph for (they are left out of the drawing).
  struct Coverage {
    std::vector<std::string> files;
    int missing = 0;
  };
  virtual Coverage CoverageOf(std::string_view text) = 0;

  // The advance width of a line at `size` points.
  virtual double Width(std::string_view text, double size) = 0;
  // The font's line box at `size`: its height, and the baseline's depth within it.
  virtual double LineHeight(double size) const = 0;
  virtual double Ascent(double size) const = 0;

  // Draws a line, its baseline starting at (x, baseline), on the page being made (the first
  // draw begins the first page).
  virtual void DrawText(std::string_view text, double x, double baseline, double size) = 0;
  // Strokes the outline of a rectangle with a thin line inside its edges.
  virtual void DrawOutline(double x, double y, double width, double height) = 0;
  // Ends the page; the next draw begins another.
  virtual void EndPage() = 0;

  // Writes the rest of the document; false with `error` when it could not be made or the sink
  // refused its bytes. The canvas draws nothing after it.
  [[nodiscard]] virtual bool Finish(std::string& error) = 0;
};

}  // namespace selvan
