/*
 * Shapes texts with Pango and draws them as glyphs through cairo into a PDF that is streamed to a
 * byte sink. A text is shaped once at a fixed size, cached, and scaled whenever it is measured or
 * drawn. Prepare fills the cache ahead, on several threads when enough texts are new; a text not
 * yet there is shaped when first asked for. The threads share one font table, so a font index
 * means the same file and face whichever thread did the shaping. The canvas is opened before it is
 * handed out, and Finish must come last because it destroys the drawing context.
 */
#include "platform/cairo_pdf_canvas.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace selvan {

namespace {

// Texts are shaped once at this size (device units, which are points here); every other size
// scales the result, which holds because hinting is off and glyph positions are not rounded.
constexpr double kShapeSize = 100;
// A shaped length times a font size, divided by this, gives points. PANGO_SCALE is 1024, so the
// value is 102400, and a length of 51200 at size 12 comes to 6 points.
constexpr double kUnitsPerPoint = PANGO_SCALE * kShapeSize;
// Fewer texts than this are shaped on the calling thread: starting a font map costs more.
constexpr std::size_t kTextsPerThread = 512;
// Texts a thread takes at a time.
constexpr std::size_t kShapingChunk = 64;
constexpr double kOutlineWidth = 0.5;

// Compares without regard to ASCII case by folding a to z upwards. Other bytes, such as those of
// accented letters in UTF-8, must match exactly.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The ISO 8601 form of a UTC time that cairo takes for the creation date.
std::string Iso8601(int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions: 0 seconds gives
  // 1970-01-01T00:00:00Z.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

// Texts are looked up by view, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// A glyph of a shaped line: its index in its font, and its place from the line's start in
// Pango units at kShapeSize.
struct Glyph {
  uint32_t index;
  int32_t x;
  int32_t y;
};

// A run of glyphs of one font.
struct Run {
  uint32_t font;  // index into the canvas's fonts
  // The run's glyphs are `count` entries of ShapedText::glyphs from `first` on.
  uint32_t first;
  uint32_t count;
};

struct ShapedText {
  int64_t width = 0;  // Pango units at kShapeSize
  int missing = 0;    // characters without a glyph in any font
  std::vector<Run> runs;
  std::vector<Glyph> glyphs;
};

// The font files met while shaping, shared by every thread.
class FontTable {
 public:
  ~FontTable() {
    for (Entry& entry : entries_) {
      // A font that was measured but never drawn has no face.
      if (entry.face != nullptr) cairo_font_face_destroy(entry.face);
      FcPatternDestroy(entry.pattern);
    }
  }

  // The index of the font file behind `font` (a fontconfig font).
  uint32_t Register(PangoFont* font) {
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* file = nullptr;
    int face_index = 0;
    FcPatternGetString(pattern, FC_FILE, 0, &file);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &face_index);
    std::string key = file != nullptr ? reinterpret_cast<const char*>(file) : "";
    // The NUL keeps path and index apart: without it, face 12 of "a" and face 2 of "a1" would both
    // give "a12".
    key += '\0';
    key += std::to_string(face_index);
    std::lock_guard<std::mutex> lock(mutex_);
    // The next free index is offered, and ignored when the key is already there. The lookup and
    // the push below share one lock, so the index always matches the entry's position.
    const auto [found, added] = by_key_.try_emplace(key, static_cast<uint32_t>(entries_.size()));
    if (added) entries_.push_back({FcPatternDuplicate(pattern), nullptr});
    return found->second;
  }

  std::string File(uint32_t index) {
    // Another thread's Register may move the entries while it grows the vector, so even reading
    // needs the lock.
    std::lock_guard<std::mutex> lock(mutex_);
    FcChar8* file = nullptr;
    FcPatternGetString(entries_[index].pattern, FC_FILE, 0, &file);
    return file != nullptr ? reinterpret_cast<const char*>(file) : "";
  }

  // The face that draws font `index`, made on first use (by the drawing thread only).
  cairo_font_face_t* Face(uint32_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = entries_[index];
    if (entry.face == nullptr) entry.face = cairo_ft_font_face_create_for_pattern(entry.pattern);
    return entry.face;
  }

 private:
  struct Entry {
    FcPattern* pattern;
    cairo_font_face_t* face;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, uint32_t> by_key_;
};

// Pango's font map, context and layout for one thread.
class Shaper {
 public:
  // Each Shaper builds its own Pango objects, so one Shaper must be used by one thread at a time.
  // Only the FontTable is shared, and it must outlive the Shaper.
  Shaper(const std::string& family, FontTable& fonts) : fonts_(fonts) {
    map_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map_), 72);
    context_ = pango_font_map_create_context(map_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Rounded positions could be off by half a unit at size 100, which would become 0.05 points
    // per glyph at size 10 and add up along a line.
    pango_context_set_round_glyph_positions(context_, FALSE);
    description_ = pango_font_description_new();
    pango_font_description_set_family(description_, family.c_str());
    pango_font_description_set_absolute_size(description_, kShapeSize * PANGO_SCALE);
    pango_context_set_font_description(context_, description_);
    layout_ = pango_layout_new(context_);
    // A ligature would leave its letters without a place of their own in the text layer.
    PangoAttrList* attributes = pango_attr_list_new();
    // The list takes ownership of the attribute, and the layout keeps its own reference to the
    // list, so only the list is released here.
    pango_attr_list_insert(attributes, pango_attr_font_features_new("liga=0,clig=0"));
    pango_layout_set_attributes(layout_, attributes);
    pango_attr_list_unref(attributes);
  }
  ~Shaper() {
    g_object_unref(layout_);
    pango_font_description_free(description_);
    g_object_unref(context_);
    g_object_unref(map_);
  }
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;

  // Copies the glyphs out of the layout, whose line lasts only until the next text is set. Only
  // the first line is read, so anything after a line break adds neither glyphs nor width.
  ShapedText Shape(std::string_view text) {
    ShapedText shaped;
    pango_layout_set_text(layout_, text.data(), static_cast<int>(text.size()));
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, 0);
    if (line == nullptr) return shaped;
    int64_t x = 0;
    for (GSList* item = line->runs; item != nullptr; item = item->next) {
      const auto* run = static_cast<const PangoGlyphItem*>(item->data);
      const PangoGlyphString* glyphs = run->glyphs;
      // The run starts where the glyph list ends now, and its count follows once its glyphs are
      // in: after a run of 5, one that adds 3 has first 5 and count 3.
      Run out{FontIndex(run->item->analysis.font), static_cast<uint32_t>(shaped.glyphs.size()), 0};
      for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& info = glyphs->glyphs[i];
        // Empty glyphs and those no font has are not stored, yet their widths still move x, so
        // later glyphs keep their places.
        const bool drawn =
            info.glyph != PANGO_GLYPH_EMPTY && (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) == 0;
        if ((info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0) ++shaped.missing;
        if (drawn) {
          shaped.glyphs.push_back({info.glyph, static_cast<int32_t>(x + info.geometry.x_offset),
                                   info.geometry.y_offset});
        }
        x += info.geometry.width;
      }
      out.count = static_cast<uint32_t>(shaped.glyphs.size()) - out.first;
      // A run that draws nothing is dropped, so CoverageOf reports only files that supply glyphs.
      if (out.count > 0) shaped.runs.push_back(out);
    }
    shaped.width = x;
    return shaped;
  }

  PangoContext* context() const { return context_; }
  PangoFontMap* map() const { return map_; }
  const PangoFontDescription* description() const { return description_; }

 private:
  // Remembers the index for each font object, which spares most runs the key building and the
  // shared lock in Register.
  uint32_t FontIndex(PangoFont* font) {
    const auto found = font_index_.find(font);
    if (found != font_index_.end()) return found->second;
    const uint32_t index = fonts_.Register(font);
    font_index_.emplace(font, index);
    return index;
  }

  FontTable& fonts_;
  PangoFontMap* map_;
  PangoContext* context_;
  PangoFontDescription* description_;
  PangoLayout* layout_;
  std::unordered_map<PangoFont*, uint32_t> font_index_;
};

class CairoPdfCanvas final : public PdfCanvas {
 public:
  CairoPdfCanvas(const PdfCanvasOptions& options, PdfByteSink sink)
      : options_(options), sink_(std::move(sink)), main_shaper_(options.family, fonts_) {}

  ~CairoPdfCanvas() override {
    // If Finish was not called, destroying the surface finishes it and may still pass bytes to the
    // sink. This body runs before the members are destroyed, so sink_ is still there.
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
  }

  // Must succeed before anything is measured or drawn: it sets the line metrics and creates the
  // surface and context. Whatever it made before a failure is released by the destructor.
  bool Open(std::string& error) {
    PangoFont* font = pango_font_map_load_font(main_shaper_.map(), main_shaper_.context(),
                                               main_shaper_.description());
    if (font == nullptr || !PANGO_IS_FC_FONT(font)) {
      if (font != nullptr) g_object_unref(font);
      error = "no font for the family \"" + options_.family + "\"";
      return false;
    }
    FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(font));
    FcChar8* text = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &text) == FcResultMatch) {
      font_.file = reinterpret_cast<const char*>(text);
    }
    // A font can carry several family names. The first one is reported unless another matches the
    // name asked for; with no match, is_family_asked is not set here, which tells that a
    // substitute was loaded.
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &text) == FcResultMatch; ++i) {
      const std::string_view family = reinterpret_cast<const char*>(text);
      if (i == 0) font_.family = family;
      if (SameLetters(family, options_.family)) {
        font_.family = family;
        font_.is_family_asked = true;
      }
    }
    PangoFontMetrics* metrics = pango_font_get_metrics(font, nullptr);
    ascent_ = pango_font_metrics_get_ascent(metrics);
    descent_ = pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    g_object_unref(font);

    // cairo keeps `this` for its calls to Write, so the canvas must stay at one address until the
    // surface is gone.
    surface_ = cairo_pdf_surface_create_for_stream(&CairoPdfCanvas::Write, this,
                                                   options_.page_width, options_.page_height);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATE_DATE,
                                   Iso8601(options_.creation_time).c_str());
    cr_ = cairo_create(surface_);
    // A context created on a failed surface takes over its error, so this one check also covers
    // the surface creation above.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
      error = cairo_status_to_string(cairo_status(cr_));
      return false;
    }
    cairo_font_options_t* font_options = cairo_font_options_create();
    // These match the options in Shaper; with hinting on here, drawn glyphs would no longer fit
    // the positions that were shaped.
    cairo_font_options_set_hint_style(font_options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(font_options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, font_options);
    cairo_font_options_destroy(font_options);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    return true;
  }

  const PdfFontChoice& font() const override { return font_; }

  // Adds the texts that are not yet cached; repeats within `texts` are skipped too. It may grow
  // shaped_, so a reference obtained from Shaped does not survive a call.
  void Prepare(std::span<const std::string_view> texts) override {
    std::vector<std::string_view> pending;
    for (const std::string_view text : texts) {
      if (index_.find(text) != index_.end()) continue;
      const auto [found, added] = index_.try_emplace(std::string(text), shaped_.size());
      if (!added) continue;
      // The view points at the map's own key, which stays in place when the map grows, so it does
      // not depend on the caller's text.
      pending.push_back(found->first);
      // Every slot is made before shaping starts, so the vector does not move while threads write
      // to it.
      shaped_.emplace_back();
    }
    // The new entries are the last ones: with 10 texts cached and 3 added, base is 10 and
    // pending[i] belongs to shaped_[10 + i].
    const std::size_t base = shaped_.size() - pending.size();
    // 1100 new texts allow at most 2 threads; fewer than 1024 give 0 or 1 and stay on this thread.
    const std::size_t threads = std::min<std::size_t>(
        std::clamp(options_.threads, 1, kMaxShapingThreads), pending.size() / kTextsPerThread);
    if (threads <= 1) {
      for (std::size_t i = 0; i < pending.size(); ++i) {
        shaped_[base + i] = main_shaper_.Shape(pending[i]);
      }
      return;
    }
    // Each thread takes the next chunk of texts and writes only their entries.
    std::atomic<std::size_t> next{0};
    auto work = [&](Shaper& shaper) {
      for (;;) {
        // Each call hands out a different range. With 1100 texts the last chunk starts at 1088 and
        // is cut to 12; the next start, 1152, ends the loop.
        const std::size_t first = next.fetch_add(kShapingChunk);
        if (first >= pending.size()) return;
        const std::size_t last = std::min(pending.size(), first + kShapingChunk);
        for (std::size_t i = first; i < last; ++i) shaped_[base + i] = shaper.Shape(pending[i]);
      }
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread does a share of the work itself, with main_shaper_.
    for (std::size_t t = 1; t < threads; ++t) {
      pool.emplace_back([&] {
        Shaper shaper(options_.family, fonts_);
        work(shaper);
      });
    }
    work(main_shaper_);
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread& thread : pool) thread.join();
  }

  Coverage CoverageOf(std::string_view text) override {
    const ShapedText& shaped = Shaped(text);
    Coverage coverage;
    coverage.missing = shaped.missing;
    for (const Run& run : shaped.runs) {
      std::string file = fonts_.File(run.font);
      // Different font entries can come from one file, such as two faces of a collection, so the
      // names are compared rather than the indices.
      if (std::find(coverage.files.begin(), coverage.files.end(), file) == coverage.files.end()) {
        coverage.files.push_back(std::move(file));
      }
    }
    return coverage;
  }

  double Width(std::string_view text, double size) override {
    return static_cast<double>(Shaped(text).width) * size / kUnitsPerPoint;
  }
  // Uses the metrics of the font loaded in Open, so fallback fonts within a text do not change the
  // spacing. An ascent of 92160 and a descent of 20480 give 11 points at size 10.
  double LineHeight(double size) const override {
    return (ascent_ + descent_) * size / kUnitsPerPoint;
  }
  double Ascent(double size) const override { return ascent_ * size / kUnitsPerPoint; }

  void DrawText(std::string_view text, double x, double baseline, double size) override {
    const ShapedText& shaped = Shaped(text);
    const double scale = size / kUnitsPerPoint;
    for (const Run& run : shaped.runs) {
      cairo_font_face_t* face = fonts_.Face(run.font);
      // Setting the font is skipped while face and size stay the same. Any other code that changes
      // the font on cr_ must update face_ and size_ too.
      if (face != face_ || size != size_) {
        cairo_set_font_face(cr_, face);
        cairo_set_font_size(cr_, size);
        face_ = face;
        size_ = size;
      }
      glyphs_.resize(run.count);
      for (uint32_t i = 0; i < run.count; ++i) {
        const Glyph& glyph = shaped.glyphs[run.first + i];
        glyphs_[i] = {glyph.index, x + glyph.x * scale, baseline + glyph.y * scale};
      }
      cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(run.count));
    }
  }

  void DrawOutline(double x, double y, double width, double height) override {
    // A stroke lies half on each side of its path, so the path is moved in by 0.25. A box 100 wide
    // at x 0 is traced from 0.25 to 99.75, and its ink covers exactly 0 to 100.
    const double inset = kOutlineWidth / 2;
    cairo_set_line_width(cr_, kOutlineWidth);
    cairo_rectangle(cr_, x + inset, y + inset, width - kOutlineWidth, height - kOutlineWidth);
    cairo_stroke(cr_);
  }

  void EndPage() override { cairo_show_page(cr_); }

  bool Finish(std::string& error) override {
    cairo_destroy(cr_);
    // Keeps the destructor from destroying the context a second time. No drawing is possible after
    // this.
    cr_ = nullptr;
    // Finishing writes out the rest of the document through Write, so the status and sink_refused_
    // are final only after it.
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    // Checked first because cairo would report a refusal by the sink only as a general write
    // error.
    if (sink_refused_) {
      error = "the document's bytes could not be written";
      return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
      error = cairo_status_to_string(status);
      return false;
    }
    return true;
  }

 private:
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* canvas = static_cast<CairoPdfCanvas*>(closure);
    // After one refusal the sink is not called again, so it never receives later bytes with a gap
    // before them.
    if (canvas->sink_refused_ ||
        !canvas->sink_(std::string_view(reinterpret_cast<const char*>(data), length))) {
      canvas->sink_refused_ = true;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  // Returns the cached shaping, adding it through Prepare when absent. The reference holds only
  // until another text is added.
  const ShapedText& Shaped(std::string_view text) {
    auto found = index_.find(text);
    if (found == index_.end()) {
      const std::string_view one[] = {text};
      Prepare(one);
      found = index_.find(text);
    }
    return shaped_[found->second];
  }

  PdfCanvasOptions options_;
  PdfByteSink sink_;
  bool sink_refused_ = false;
  // Declared before main_shaper_, which holds a reference to it and is therefore destroyed first.
  FontTable fonts_;
  Shaper main_shaper_;
  PdfFontChoice font_;
  int ascent_ = 0;  // Pango units at kShapeSize
  int descent_ = 0;
  // Maps a text to its position in shaped_. TextHash and equal_to<> both accept views, which lets
  // find work without building a string.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
  std::vector<ShapedText> shaped_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_font_face_t* face_ = nullptr;  // the face and size set on cr_
  double size_ = 0;
  std::vector<cairo_glyph_t> glyphs_;
};

}  // namespace

std::unique_ptr<PdfCanvas> CreateCairoPdfCanvas(const PdfCanvasOptions& options, PdfByteSink sink,
                                                std::string& error) {
  auto canvas = std::make_unique<CairoPdfCanvas>(options, std::move(sink));
  if (!canvas->Open(error)) return nullptr;
  return canvas;
}

}  // namespace selvan
