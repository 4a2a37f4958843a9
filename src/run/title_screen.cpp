/*
 * Builds the five lines of the title box as code page 437 bytes and hands them to the console.
 * They are put together afresh from the constants on each call, and the parts of a line must add
 * up to 80 characters.
 */
#include "run/title_screen.h"

#include "support/text.h"

namespace selvan {

namespace {

constexpr std::string_view kProgramName = "Selvan";
constexpr std::string_view kProgramVersion = "1.0";
constexpr std::string_view kTitle = "Selvan";
constexpr std::string_view kHostName = "BBS";
constexpr std::string_view kHostVersion = "2.6e";

constexpr char kSide = '\xBA';

// A frame line: the left corner, 78 fill characters, the right corner.
std::string FrameLine(char left, char fill, char right) {
  std::string line(1, left);
  line.append(78, fill);
  line.push_back(right);
  return line;
}

}  // namespace

std::string CentreText(std::string_view text, int width) {
  std::string centred(text);
  bool in_front = true;
  for (int count = static_cast<int>(text.size()); count <= width; ++count) {
    if (in_front) {
      centred.insert(centred.begin(), ' ');
    } else {
      centred.push_back(' ');
    }
    in_front = !in_front;
  }
  return centred;
}

TitleBox TitleBoxLines() {
  // The widths add up to 80: side 1, blanks 6, name 15, " Version " 9, number 28, blanks 20, side
  // 1.
  std::string program_line(1, kSide);
  program_line.append(6, ' ');
  program_line += PadText(UpperCase(kProgramName) + ".EXE", 15, true);
  program_line += " Version ";
  program_line += PadText(kProgramVersion, 28, false);
  program_line.append(20, ' ');
  program_line.push_back(kSide);

  std::string title =
      std::string(kTitle) + " for " + std::string(kHostName) + " v" + std::string(kHostVersion);
  std::string title_line(1, kSide);
  // 77, not 78, because CentreText fills to one more than its width: the 20-character title gets
  // 58 blanks, 29 on each side, which makes 78 between the sides.
  title_line += CentreText(title, 77);
  title_line.push_back(kSide);

  return {FrameLine('\xC9', '\xCD', '\xBB'), program_line, FrameLine('\xC7', '\xC4', '\xB6'),
          title_line, FrameLine('\xC8', '\xCD', '\xBC')};
}

void ShowTitleScreen(Console& console) {
  console.ShowTitleScreen(TitleBoxLines());
}

}  // namespace selvan
