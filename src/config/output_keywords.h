// The 66 output keywords, in slot order: slot k (1..66) is kOutputKeywords[k - 1].
#pragma once

#include <array>
#include <string_view>

#include "config/settings.h"

namespace selvan {

extern const std::array<std::string_view, kOutputSlots> kOutputKeywords;

}  // namespace selvan
