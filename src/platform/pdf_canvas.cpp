/*
 * Defers the shaping thread count to ThreadsToUse, keeping no separate setting.
 */
#include "platform/pdf_canvas.h"

#include "platform/threads.h"

namespace selvan {

int ShapingThreads() {
  return ThreadsToUse();
}

}  // namespace selvan
