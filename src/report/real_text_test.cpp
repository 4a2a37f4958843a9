#include "report/real_text.h"

#include <gtest/gtest.h>
