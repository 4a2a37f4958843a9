#include "run/title_screen.h"

#include <gtest/gtest.h>

#include "testing/recording_console.h"

namespace selvan {
namespace {

TEST(CentreTextTest, AddsBlanksAlternatelyFirstInFront) {
  struct Case {
    int length;
    int width;
    std::size_t front;
    std::size_t behind;
  } cases[] = {
      {20, 77, 29, 29},  // an even number of blanks splits evenly
      {21, 77, 29, 28},  // an odd number gives the one more in front
      {77, 77, 1, 0},    // a text as wide as the window still gets one blank
      {0, 3, 2, 2},
  };
  for (const Case& c : cases) {
    std::string text(static_cast<std::size_t>(c.length), 'x');
    std::string centred = CentreText(text, c.width);
    EXPECT_EQ(centred, std::string(c.front, ' ') + text + std::string(c.behind, ' '))
        << "length " << c.length << " width " << c.width;
  }
}

TEST(CentreTextTest, LeavesTextLongerThanTheWidthUnchanged) {
  EXPECT_EQ(CentreText(std::string(78, 'x'), 77), std::string(78, 'x'));
  EXPECT_EQ(CentreText("abcd", 3), "abcd");
}

TEST(TitleBoxTest, LinesAreTheFrameProgramLineAndCentredTitle) {
  TitleBox box = TitleBoxLines();
  for (const std::string& line : box) EXPECT_EQ(line.size(), 80u);

  EXPECT_EQ(box[0], "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(box[2], "\xC7" + std::string(78, '\xC4') + "\xB6");
  EXPECT_EQ(box[4], "\xC8" + std::string(78, '\xCD') + "\xBC");

  // Six blanks, then SELVAN.EXE right-aligned in 15 columns: eleven blanks in front.
  const std::string side = "\xBA";
  EXPECT_EQ(box[1], side + std::string(11, ' ') + "SELVAN.EXE Version 1.0" +
                        std::string(25 + 20, ' ') + side);

  EXPECT_EQ(box[3],
            side + std::string(29, ' ') + "Selvan for BBS v2.6e" + std::string(29, ' ') + side);
}

TEST(TitleBoxTest, ShowTitleScreenHandsTheBoxToTheConsole) {
  RecordingConsole console;
  ShowTitleScreen(console);
  EXPECT_EQ(console.titles, 1);
  EXPECT_EQ(console.title, TitleBoxLines());
  EXPECT_TRUE(console.transcript.empty());
}

}  // namespace
}  // namespace selvan
