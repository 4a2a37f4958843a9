/*
 * Converts the clock's time to a local calendar date, and hands out an environment variable's text
 * unparsed.
 */
#include "platform/system_date.h"

#include <cstdlib>
#include <ctime>

namespace selvan {

CalendarDate SystemDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
    return {};
  }
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

const char* SourceDateEpochText() {
  return std::getenv("SOURCE_DATE_EPOCH");
}

}  // namespace selvan
