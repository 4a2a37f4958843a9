// The label PDFs read back with the tools a printer's user would trust: poppler's pdfinfo,
// pdffonts, pdftotext and pdftoppm, and qpdf. Every test makes its PDF in memory with the
// engine and writes it into a temporary directory of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "report/label_document.h"
#include "report/label_households.h"
#include "sample_labels.h"
#include "support/cp437.h"

namespace selvan {
namespace {

namespace fs = std::filesystem;

// Make hands this to the engine as the creation time, so the date that pdfinfo prints can be
// compared with a fixed text and does not depend on when the test runs.
constexpr int64_t kChristmasEve = 1798070400;  // 2026-12-24 00:00:00 UTC
// Word boxes and pixels come from other programs' rounding and font measures, so positions are
// compared with this much slack on each side.
constexpr double kAllowance = 1;               // points

// Makes a path one word for the shell, which the blank in the test directory's name requires.
// Inside single quotes only a single quote is special: it closes the string, adds an escaped quote
// and opens the string again, so it's becomes 'it'\''s'.
std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (const char c : path.string()) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command and returns its standard output; `status` gets its exit status.
std::string Capture(const std::string& command, int* status = nullptr) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  // When the pipe cannot be opened, `status` is left as the caller set it; the callers that pass
  // one start it at -1, so this does not look like success.
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), got);
  const int result = pclose(pipe);
  // pclose returns a wait status, not the exit code. A command ended by a signal has no exit code
  // and is given as -1.
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

// A word and its box in points, measured from the page's top left corner with y growing downwards,
// the frame in which PageRect is compared with it.
struct Word {
  double x0, y0, x1, y1;
  std::string text;
};

// A finished document together with what the engine reported about it, so that a test can check
// the plan and the fonts as well as the PDF.
struct Made {
  std::string bytes;
  LabelDocumentReport report;
};

class LabelPdfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory with a blank in its name, wherever TMPDIR points.
    std::string pattern = (fs::temp_directory_path() / "selvan labels XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so `pattern` holds the real directory
    // name only after this call. If it fails, the fatal assertion keeps the test body from
    // running.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the teardown.
    fs::remove_all(dir_, ec);
  }

  // Runs the engine with a sink that collects the pieces in the order they arrive and accepts all
  // of them. A failed write is reported here, but the function still returns whatever was
  // collected, since the fatal ASSERT macros cannot be used in a function that returns a value.
  Made Make(const std::vector<LabelText>& labels, const LabelSettings& settings, int threads = 2,
            int64_t date = kChristmasEve) {
    Made made;
    LabelDocumentOptions options;
    options.threads = threads;
    options.creation_time = date;
    std::string error;
    const bool written = WriteLabelDocument(
        labels, settings, options,
        [&](std::string_view bytes) {
          made.bytes.append(bytes);
          return true;
        },
        made.report, error);
    EXPECT_TRUE(written) << error;
    return made;
  }

  fs::path Save(const Made& made, const std::string& name) {
    const fs::path path = dir_ / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any tool opens the file. Saving under the same name again replaces the earlier PDF.
    std::ofstream(path, std::ios::binary) << made.bytes;
    return path;
  }

  // The words of every page, as pdftotext finds them.
  std::vector<std::vector<Word>> Words(const fs::path& pdf) {
    const std::string html = Capture("pdftotext -bbox-layout " + Quoted(pdf) + " -");
    std::vector<std::vector<Word>> pages;
    // Pages begin at "<page "; a word is <word xMin="" yMin="" xMax="" yMax="">text</word>.
    for (std::size_t at = 0; at < html.size();) {
      const std::size_t page = html.find("<page ", at);
      const std::size_t word = html.find("<word ", at);
      if (page == std::string::npos && word == std::string::npos) break;
      // Whichever tag comes first is handled first. npos is the largest size_t, so the comparison
      // also holds when one of the two is not found: with no page left the word is taken, with no
      // word left the page is. A page without words still gets its empty entry.
      if (page < word) {
        pages.emplace_back();
        at = page + 1;
        continue;
      }
      const std::size_t end = html.find("</word>", word);
      const std::size_t text_at = html.find('>', word) + 1;
      // Reads one attribute of the current word's tag. The name is passed with its equals sign and
      // opening quote, so the number starts right behind the match and ends at the next quote.
      auto number = [&](const char* name) {
        const std::size_t value = html.find(name, word) + std::string_view(name).size();
        return std::stod(html.substr(value, html.find('"', value) - value));
      };
      std::string text = html.substr(text_at, end - text_at);
      for (const auto& [entity, c] : {std::pair{"&amp;", "&"},
                                      {"&lt;", "<"},
                                      {"&gt;", ">"},
                                      {"&quot;", "\""},
                                      {"&apos;", "'"}}) {
        for (std::size_t found; (found = text.find(entity)) != std::string::npos;) {
          text.replace(found, std::string_view(entity).size(), c);
        }
      }
      pages.back().push_back(
          {number("xMin=\""), number("yMin=\""), number("xMax=\""), number("yMax=\""), text});
      at = end + 1;
    }
    return pages;
  }

  // The page as a grey image at 100 dots per inch: width, height, one byte a pixel.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
  };
  Image Render(const fs::path& pdf, int page) {
    const fs::path root = dir_ / ("page" + std::to_string(page));
    const std::string p = std::to_string(page);
    int status = -1;
    // With -singlefile pdftoppm adds no page number to the root name, so the image is found at the
    // root plus .pgm. At 100 dots per inch a Letter page of 612 by 792 points becomes 850 by 1100
    // pixels.
    Capture("pdftoppm -r 100 -gray -singlefile -f " + p + " -l " + p + " " + Quoted(pdf) + " " +
                Quoted(root),
            &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(root.string() + ".pgm", std::ios::binary);
    Image image;
    std::string magic;
    int max = 0;
    in >> magic >> image.width >> image.height >> max;
    // One whitespace byte separates the PGM header from the pixels. Left unread, it would become
    // the first pixel and shift the whole image by one.
    in.get();
    EXPECT_EQ(magic, "P5");
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    return image;
  }

  fs::path dir_;
};

// True when the whole box lies in the rectangle, not just part of it. With a rectangle from x =
// 100 and 180 wide, a word may reach from 99 to 281.
bool Inside(const Word& word, const PageRect& rect) {
  return word.x0 >= rect.x - kAllowance && word.y0 >= rect.y - kAllowance &&
         word.x1 <= rect.x + rect.width + kAllowance &&
         word.y1 <= rect.y + rect.height + kAllowance;
}

// Splits the expected lines at white space, the way pdftotext splits the page, so both sides
// compare as flat word lists: "12 Oak St" gives three tokens. Where one line ends and the next
// begins is not compared.
std::vector<std::string> Tokens(const std::vector<std::string>& lines) {
  std::vector<std::string> tokens;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    for (std::string word; words >> word;) tokens.push_back(word);
  }
  return tokens;
}

// Which label's text rectangle (with the allowance) holds each word of a page; every word must
// lie in one. Returns the words of each slot in reading order.
std::vector<std::vector<std::string>> WordsBySlot(const std::vector<Word>& words,
                                                  const LabelSettings& settings) {
  // One entry for each slot of the sheet, filled or not, so an index into the result is the slot
  // number and an unused label shows as an empty list.
  std::vector<std::vector<Word>> slots(settings.sheet.LabelsPerSheet());
  for (const Word& word : words) {
    int found = -1;
    // The search stops at the first rectangle that holds the word. A word in none of them fails
    // the test and is left out of the result.
    for (int slot = 0; slot < settings.sheet.LabelsPerSheet() && found < 0; ++slot) {
      if (Inside(word, TextRect(settings, slot))) found = slot;
    }
    EXPECT_GE(found, 0) << "\"" << word.text << "\" at " << word.x0 << "," << word.y0
                        << " lies in no label";
    if (found >= 0) slots[found].push_back(word);
  }
  std::vector<std::vector<std::string>> texts(slots.size());
  for (std::size_t s = 0; s < slots.size(); ++s) {
    std::sort(slots[s].begin(), slots[s].end(), [](const Word& a, const Word& b) {
      // Words whose tops differ by at most one point count as one line and are ordered from left
      // to right; otherwise the higher one comes first.
      return a.y0 + 1 < b.y0 || (std::abs(a.y0 - b.y0) <= 1 && a.x0 < b.x0);
    });
    for (const Word& word : slots[s]) texts[s].push_back(word.text);
  }
  return texts;
}

TEST_F(LabelPdfTest, PagesHaveTheSheetsSize) {
  struct Case {
    const char* sheet;
    int labels;
    int pages;
    double width, height;
  };
  // The label counts run past full sheets: 65 labels at 30 a sheet need 3 pages, and 22 at 21 a
  // sheet need 2. The sizes are in points: 612 by 792 is Letter, 595.28 by 841.89 is A4, and a DL
  // envelope of 220 by 110 mm gives 623.62 by 311.81.
  const Case cases[] = {
      {"AVERY_5160", 65, 3, 612, 792},
      {"AVERY_L7160", 22, 2, 595.28, 841.89},
      {"ENVELOPE_DL", 2, 2, 623.62, 311.81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    LabelSettings settings;
    ASSERT_EQ(ReadLabelSheet(c.sheet, settings), LabelValue::kTaken);
    const Made made = Make(SampleLabels(c.labels), settings);
    EXPECT_EQ(made.report.plan.pages, static_cast<uint32_t>(c.pages));
    const std::string info = Capture("pdfinfo " + Quoted(Save(made, "sheet.pdf")));
    std::istringstream lines(info);
    // The -1 values stay if pdfinfo prints no such line, so missing output fails the comparisons
    // below.
    int pages = -1;
    double width = -1;
    double height = -1;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string key;
      words >> key;
      if (key == "Pages:") words >> pages;
      std::string second;
      // The size line splits into "Page", "size:", the width, "x", the height and "pts", so two
      // words have to match before the numbers are read.
      if (key == "Page" && words >> second && second == "size:") {
        std::string x, pts;
        words >> width >> x >> height >> pts;
        EXPECT_EQ(x + pts, "xpts") << line;
      }
    }
    EXPECT_EQ(pages, c.pages) << info;
    EXPECT_NEAR(width, c.width, 0.01) << info;
    EXPECT_NEAR(height, c.height, 0.01) << info;
    EXPECT_NE(info.find("CreationDate:    Thu Dec 24 00:00:00 2026 UTC"), std::string::npos)
        << info;
  }
}

// Every character of code page 437 from 128 to 255, and the sample users, in the default font:
// each has a glyph of that font, and the file holds one family, embedded as subsets that map
// back to Unicode.
TEST_F(LabelPdfTest, FontsAreEmbeddedSubsetsOfOneFamilyAndTheFileIsClean) {
  std::vector<LabelText> labels = SampleLabels(40);
  std::string all;
  // The 128 characters become eight more labels of 16 characters each; the first holds bytes 128
  // to 143 and is closed at 143, where the remainder is 15.
  for (int byte = 128; byte < 256; ++byte) {
    std::string character;
    AppendUtf8(character, Cp437CodePoint(static_cast<uint8_t>(byte)));
    all += character;
    if (byte % 16 == 15) {
      labels.push_back({{all}});
      all.clear();
    }
  }
  const Made made = Make(labels, LabelSettings{});
  EXPECT_TRUE(made.report.font.is_family_asked);
  EXPECT_EQ(made.report.font.family, "Liberation Sans");
  EXPECT_NE(made.report.font.file.find("LiberationSans"), std::string::npos);
  {
    std::string error;
    // The canvas only answers questions about its font here, so its sink takes everything and
    // keeps nothing.
    const auto canvas = PdfCanvas::Create(
        {}, [](std::string_view) { return true; }, error);
    ASSERT_NE(canvas, nullptr) << error;
    for (int byte = 128; byte < 256; ++byte) {
      std::string character;
      AppendUtf8(character, Cp437CodePoint(static_cast<uint8_t>(byte)));
      const PdfCanvas::Coverage coverage = canvas->CoverageOf(character);
      EXPECT_EQ(coverage.missing, 0) << byte;
      // A single entry equal to the canvas's own font file shows that the glyph did not come from
      // another font.
      EXPECT_EQ(coverage.files, std::vector<std::string>{canvas->font().file}) << byte;
    }
  }

  const fs::path pdf = Save(made, "fonts.pdf");
  const std::string fonts = Capture("pdffonts " + Quoted(pdf));
  std::istringstream rows(fonts);
  std::string row;
  std::getline(rows, row);
  std::getline(rows, row);  // the heading and its rule
  int count = 0;
  while (std::getline(rows, row)) {
    SCOPED_TRACE(row);
    ++count;
    // name, type words, encoding, then "yes yes yes" and the object number and generation.
    std::istringstream words(row);
    std::vector<std::string> columns;
    for (std::string word; words >> word;) columns.push_back(word);
    ASSERT_GE(columns.size(), 6u);
    // A subset font's name begins with a tag of six capitals and a plus sign, as in
    // ABCDEF+LiberationSans, so the plus sign must be at index 6.
    EXPECT_EQ(columns[0].find("+LiberationSans"), 6u);
    EXPECT_TRUE(std::all_of(columns[0].begin(), columns[0].begin() + 6,
                            [](char c) { return c >= 'A' && c <= 'Z'; }));
    // The type can be one word or two ("TrueType", "CID TrueType"), so the columns are counted
    // from the end: the last two are the object's number and generation, and the three before them
    // say embedded, subset and Unicode map.
    const std::size_t n = columns.size();
    EXPECT_EQ(columns[n - 5] + columns[n - 4] + columns[n - 3], "yesyesyes");
  }
  EXPECT_GE(count, 1);
  EXPECT_LE(count, 2);  // a simple and a CID subset at most

  int status = -1;
  // Capture returns standard output only, so the redirection brings qpdf's complaints into
  // `check`, where a failure can show them.
  const std::string check = Capture("qpdf --check " + Quoted(pdf) + " 2>&1", &status);
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;

  // The text layer gives the characters back.
  const std::string text = Capture("pdftotext -enc UTF-8 " + Quoted(pdf) + " -");
  // These bytes are the UTF-8 of code page 437's 128, 129 and 130, which stand side by side at the
  // start of the first label added above.
  EXPECT_NE(text.find("\xC3\x87\xC3\xBC\xC3\xA9"), std::string::npos);  // ÇüéâäàåçêëèïîìÄÅ
  EXPECT_NE(text.find("\xE2\x95\x94"), std::string::npos);              // ╔
}

// User k is in slot skip + k, sheet after sheet, and every word lies inside its own label's
// padded rectangle.
TEST_F(LabelPdfTest, EveryUserIsInItsOwnLabelInListOrder) {
  struct Case {
    const char* sheet;
    int skip;
    int users;
  };
  // The last case skips 13 of the sheet's 14 labels, so its first user takes the final slot of
  // page one and the other two go on to page two.
  for (const Case& c :
       {Case{"AVERY_5160", 5, 70}, Case{"ZWECKFORM_3422", 0, 30}, Case{"AVERY_L7163", 13, 3}}) {
    SCOPED_TRACE(c.sheet);
    LabelSettings settings;
    ASSERT_EQ(ReadLabelSheet(c.sheet, settings), LabelValue::kTaken);
    settings.skip = c.skip;
    const std::vector<LabelText> labels = SampleLabels(c.users);
    const Made made = Make(labels, settings);
    const std::vector<std::vector<Word>> pages = Words(Save(made, "order.pdf"));
    const int per_sheet = settings.sheet.LabelsPerSheet();
    // Rounds the page count up: 5 skipped and 70 users fill 75 slots, and (75 + 29) / 30 gives 3
    // pages.
    ASSERT_EQ(static_cast<int>(pages.size()), (c.skip + c.users + per_sheet - 1) / per_sheet);
    std::vector<std::vector<std::string>> found;  // the words of every slot of every page
    for (const std::vector<Word>& page : pages) {
      for (auto& slot : WordsBySlot(page, settings)) found.push_back(std::move(slot));
    }
    for (int k = 0; k < static_cast<int>(found.size()); ++k) {
      // Slots are numbered on across the pages. With 5 skipped, slot 5 holds user 0 and slot 74
      // user 69; slots 0 to 4 and 75 to 89 must be empty. Comparing all the words also shows that
      // no label was cut.
      const int user = k - c.skip;
      const std::vector<std::string> expected =
          user >= 0 && user < c.users ? Tokens(labels[user].lines) : std::vector<std::string>{};
      EXPECT_EQ(found[k], expected) << "slot " << k;
    }
  }
}

// Five members at two addresses, listed alternately and with differing capitals and blanks, must
// become two labels, which saves three.
TEST_F(LabelPdfTest, HouseholdsShareOneLabel) {
  auto member = [](std::string name, std::string address) {
    HouseholdMember m;
    m.label.lines = {name, address, "Millbrook, MN 55812"};
    m.key = HouseholdKey(address, "Millbrook, MN", "55812");
    // The index in `lines` of the line with the name, the one in which the members are joined.
    m.name_line = 0;
    return m;
  };
  const std::vector<HouseholdMember> members = {
      member("Anne Smith", "12 Oak St"), member("Carl Young", "5 Elm Ave"),
      member("Bob Smith", "12 OAK  ST"), member("Dora Young", "5 elm ave"),
      member("Carl Smith", "12 Oak St")};
  const Households households = JoinHouseholds(members);
  EXPECT_EQ(households.saved, 3u);
  LabelSettings settings;
  settings.households = true;
  const std::vector<std::vector<Word>> pages =
      Words(Save(Make(households.labels, settings), "households.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  const auto slots = WordsBySlot(pages[0], settings);
  // The label stands where the household's first member stood in the list and keeps that member's
  // spelling of the address, not "12 OAK  ST".
  EXPECT_EQ(slots[0],
            Tokens({"Anne Smith, Bob Smith & Carl Smith", "12 Oak St", "Millbrook, MN 55812"}));
  EXPECT_EQ(slots[1], Tokens({"Carl Young & Dora Young", "5 Elm Ave", "Millbrook, MN 55812"}));
  EXPECT_TRUE(slots[2].empty());
}

// No ink outside the label rectangles: text only inside the padded ones, outlines where the
// sheet's figures put them.
TEST_F(LabelPdfTest, InkStaysInsideTheLabels) {
  const double pixel = 72.0 / 100;  // points a pixel
  for (const char* sheet : {"AVERY_5160", "ZWECKFORM_3422", "ENVELOPE_C5"}) {
    for (const bool outlines : {false, true}) {
      SCOPED_TRACE(std::string(sheet) + (outlines ? " with outlines" : ""));
      LabelSettings settings;
      ASSERT_EQ(ReadLabelSheet(sheet, settings), LabelValue::kTaken);
      settings.outlines = outlines;
      std::vector<LabelText> labels = SampleLabels(settings.sheet.LabelsPerSheet());
      // Sixty wide letters cannot fit, so an engine that failed to cut the line would leave ink
      // beyond the label. The next line adds descenders, accented capitals and block characters,
      // which reach far below and above the baseline.
      labels[0].lines.push_back(std::string(60, 'W'));  // cut at the edge
      labels[0].lines.push_back("gjpqy \xC3\x89\xC3\x85\xC3\x91 \xE2\x95\x94\xE2\x96\x88");
      const Image image = Render(Save(Make(labels, settings), "ink.pdf"), 1);
      ASSERT_EQ(image.width, static_cast<int>(std::lround(PageWidth(settings.sheet) / pixel)));
      std::vector<PageRect> rects;
      for (int slot = 0; slot < settings.sheet.LabelsPerSheet(); ++slot) {
        // The outlines run along the label's edges, outside the padded text area, so a page drawn
        // with them is held to the full labels and a page without them to the tighter text
        // rectangles.
        rects.push_back(outlines ? LabelRect(settings, slot) : TextRect(settings, slot));
      }
      int outside = 0;
      int inked = 0;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          // 255 is white; any darker pixel counts as ink, including the pale ones at the smoothed
          // edges of letters.
          if (image.pixels[static_cast<std::size_t>(y) * image.width + x] == 255) continue;
          // The pixel's square, in points, must touch a rectangle widened by the allowance.
          const bool in = std::any_of(rects.begin(), rects.end(), [&](const PageRect& r) {
            return (x + 1) * pixel >= r.x - kAllowance && x * pixel <= r.x + r.width + kAllowance &&
                   (y + 1) * pixel >= r.y - kAllowance && y * pixel <= r.y + r.height + kAllowance;
          });
          ++inked;
          if (!in) ++outside;
        }
      }
      EXPECT_EQ(outside, 0);
      // Without a minimum of ink, a blank page would pass the check above.
      EXPECT_GT(inked, 500);  // the page was drawn
      if (!outlines) continue;
      // Each outline is drawn along its label's edges, inside them: ink in the pixels that
      // the 0.5-point line inside each side's middle covers.
      auto ink = [&](double x0, double y0, double x1, double y1) {
        int least = 255;
        for (int y = static_cast<int>(y0 / pixel); y <= static_cast<int>(y1 / pixel); ++y) {
          for (int x = static_cast<int>(x0 / pixel); x <= static_cast<int>(x1 / pixel); ++x) {
            // An edge on the paper's border can map to a pixel just past the image, so such pixels
            // are passed over.
            if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
              least =
                  std::min<int>(least, image.pixels[static_cast<std::size_t>(y) * image.width + x]);
            }
          }
        }
        // At 0.72 points a pixel, a 0.5-point line covers about 0.7 of a pixel and may be shared
        // between two, so it can come out grey; the limit is therefore well above black.
        return least < 192;
      };
      for (const PageRect& r : rects) {
        const double mx = r.x + r.width / 2;
        const double my = r.y + r.height / 2;
        const double line = 0.5;
        EXPECT_TRUE(ink(r.x, my, r.x + line, my));
        EXPECT_TRUE(ink(r.x + r.width - line, my, r.x + r.width, my));
        EXPECT_TRUE(ink(mx, r.y, mx, r.y + line));
        EXPECT_TRUE(ink(mx, r.y + r.height - line, mx, r.y + r.height));
      }
    }
  }
}

// The long name must first take its label down to the smallest size and then, still too wide, be
// cut. The second label keeps the largest size, which shows that sizes are chosen label by label.
TEST_F(LabelPdfTest, ALongNameIsShrunkAndCutWithAnEllipsis) {
  const std::string ws(36, 'W');
  const std::vector<LabelText> labels = {{{ws, "12 Oak St", "Millbrook, MN 55812"}},
                                         {{"Anne Smith", "12 Oak St"}}};
  LabelSettings settings;
  const Made made = Make(labels, settings);
  const LabelPlan& plan = made.report.plan;
  EXPECT_EQ(plan.placed[0].fit.size, settings.font_min);
  EXPECT_EQ(plan.placed[1].fit.size, settings.font_max);
  EXPECT_EQ(plan.shrunk, 1u);
  EXPECT_EQ(plan.smallest_size, 7);
  EXPECT_EQ(plan.cut_labels, std::vector<uint32_t>{0});
  const auto pages = Words(Save(made, "long.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  const auto slots = WordsBySlot(pages[0], settings);
  // One word for the cut name with its ellipsis attached, three for the street line and three for
  // the city line.
  ASSERT_EQ(slots[0].size(), 7u) << ::testing::PrintToString(slots[0]);
  const std::string& cut = slots[0][0];
  // The index of the first character that is not a W, which is also the number of letters kept;
  // what follows must be exactly the UTF-8 bytes of the ellipsis.
  const std::size_t ws_kept = cut.find_first_not_of('W');
  EXPECT_GE(ws_kept, 20u) << cut;
  EXPECT_LT(ws_kept, 36u) << cut;
  EXPECT_EQ(cut.substr(ws_kept), "\xE2\x80\xA6") << cut;
}

// With 29 of 30 labels skipped, the first user gets slot 29, the last of page one. The second
// starts page two at slot 0, so the skip applies to the first sheet only.
TEST_F(LabelPdfTest, SkippingAllButOneLabelPutsTheSecondUserOnPageTwo) {
  LabelSettings settings;
  settings.skip = 29;
  const std::vector<LabelText> labels = {{{"Anne Smith"}}, {{"Bob Jones"}}, {{"Carl Young"}}};
  const auto pages = Words(Save(Make(labels, settings), "skip.pdf"));
  ASSERT_EQ(pages.size(), 2u);
  auto first = WordsBySlot(pages[0], settings);
  auto second = WordsBySlot(pages[1], settings);
  EXPECT_EQ(first[29], Tokens({"Anne Smith"}));
  EXPECT_EQ(second[0], Tokens({"Bob Jones"}));
  EXPECT_EQ(second[1], Tokens({"Carl Young"}));
}

// An envelope carries one label, so three users give three pages. As y grows downwards, the lower
// right quarter is where both coordinates are at least half the page's size; the far sides must
// also keep the paper-edge margin, converted from millimetres to points.
TEST_F(LabelPdfTest, AnEnvelopeCarriesTheAddressInItsLowerRightQuarter) {
  for (const char* sheet : {"ENVELOPE_10", "ENVELOPE_DL", "ENVELOPE_C5"}) {
    SCOPED_TRACE(sheet);
    LabelSettings settings;
    ASSERT_EQ(ReadLabelSheet(sheet, settings), LabelValue::kTaken);
    const auto pages = Words(Save(Make(SampleLabels(3), settings), "envelope.pdf"));
    ASSERT_EQ(pages.size(), 3u);
    const double width = PageWidth(settings.sheet);
    const double height = PageHeight(settings.sheet);
    for (const auto& page : pages) {
      // A page without words would pass the loop below unchecked.
      EXPECT_GE(page.size(), 3u);
      for (const Word& word : page) {
        EXPECT_GE(word.x0, width / 2) << word.text;
        EXPECT_GE(word.y0, height / 2) << word.text;
        EXPECT_LE(word.x1, width - kPaperEdgeMm * kPointsPerMm + kAllowance) << word.text;
        EXPECT_LE(word.y1, height - kPaperEdgeMm * kPointsPerMm + kAllowance) << word.text;
      }
    }
  }
}

// Users without any line still yield a document that can be opened and printed: a single page
// whose first label holds the message.
TEST_F(LabelPdfTest, NobodyGivesOnePageWithTheNoMatchLine) {
  const std::vector<LabelText> nobody(2);  // users without a line
  const Made made = Make(nobody, LabelSettings{});
  const auto pages = Words(Save(made, "nobody.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(WordsBySlot(pages[0], LabelSettings{})[0],
            Tokens({"No users matched the search criteria!"}));
}

// A family that cannot be found does not fail the document: Make still expects the write to
// succeed, and the report says that another font was used and names a file that exists. The second
// half shows that the family's name is matched without regard to case.
TEST_F(LabelPdfTest, AFamilyThatIsNotInstalledIsReportedWithTheFileUsed) {
  LabelSettings settings;
  settings.font = "NO SUCH FAMILY ANYWHERE";
  const Made made = Make(SampleLabels(2), settings);
  EXPECT_FALSE(made.report.font.is_family_asked);
  EXPECT_FALSE(made.report.font.file.empty());
  EXPECT_TRUE(fs::exists(made.report.font.file));
  settings.font = "LIBERATION SANS";  // as the configuration gives it: upper-cased
  EXPECT_TRUE(Make(SampleLabels(2), settings).report.font.is_family_asked);
}

// A sink returns false to stop the writing, as a full disk might make it do; the engine must then
// return false and give a reason.
TEST_F(LabelPdfTest, ASinkThatRefusesFailsTheDocument) {
  LabelDocumentOptions options;
  LabelDocumentReport report;
  std::string error;
  std::size_t taken = 0;
  EXPECT_FALSE(WriteLabelDocument(
      SampleLabels(100), LabelSettings{}, options,
      [&](std::string_view bytes) {
        // The refused piece is counted too. A hundred labels make a document larger than 2000
        // bytes, so the refusal is sure to come.
        taken += bytes.size();
        return taken < 2000;
      },
      report, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace selvan
