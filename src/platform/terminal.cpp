#include "platform/terminal.h"

#include <cstdio>

#include "platform/plain_console.h"
#include "platform/screen_console.h"

namespace selvan {

std::unique_ptr<Console> MakeConsole() {
  if (std::unique_ptr<Console> screen = MakeScreenConsole()) return screen;
  return std::make_unique<PlainConsole>(stderr, LocaleIsUtf8());
}

}  // namespace selvan
