#include "support/calendar.h"

#include <gtest/gtest.h>
