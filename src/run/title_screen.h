// The title box shown at the top of the screen for the whole run.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace selvan {

// Adds blanks alternately in front and behind (the first in front), once for each count from
// the text's length up to `width`: a text of n <= width characters becomes width + 1 long.
std::string CentreText(std::string_view text, int width);

// The five lines of the box, each 80 code page 437 characters.
TitleBox TitleBoxLines();

// Draws the title box on the console.
void ShowTitleScreen(Console& console);

}  // namespace selvan
