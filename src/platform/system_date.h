#pragma once

#include "support/calendar.h"

namespace selvan {

// Today's local date from the system clock.
CalendarDate SystemDate();

// The environment's SOURCE_DATE_EPOCH, the time stamp that reproducible files carry instead of
// the time they were made; null when it is not set.
const char* SourceDateEpochText();

}  // namespace selvan
