#include "platform/screen_console.h"

namespace selvan {

// Stand-in until the terminal realisation is in place: every process uses the plain console.
std::unique_ptr<Console> MakeScreenConsole() {
  return nullptr;
}

}  // namespace selvan
