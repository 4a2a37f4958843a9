#include "platform/terminal.h"

#include <unistd.h>

#include <cstdio>

#include "platform/plain_console.h"
#include "platform/process.h"
#include "platform/screen_console.h"

namespace selvan {

std::unique_ptr<Console> MakePlainConsole() {
  return std::make_unique<PlainConsole>(stderr, LocaleIsUtf8());
}

bool StandardOutputIsATerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<Console> MakeConsole(const std::function<bool()>& list_to_standard_output) {
  if (std::unique_ptr<Console> screen = MakeScreenConsole()) {
    if (!isatty(STDOUT_FILENO) || !list_to_standard_output()) return screen;
    // The screen console drew nothing yet; the bytes it left for the signal handlers go with it.
    screen.reset();
    SetSignalRestoreBytes("");
    SetSignalResumeBytes("");
    return std::make_unique<PlainConsole>(stderr, LocaleIsUtf8(), true);
  }
  return std::make_unique<PlainConsole>(stderr, LocaleIsUtf8());
}

}  // namespace selvan
