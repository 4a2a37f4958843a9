#pragma once

#include "support/calendar.h"

namespace selvan {

// Today's local date from the system clock.
CalendarDate SystemDate();

}  // namespace selvan
