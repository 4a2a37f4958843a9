#include "support/text.h"

#include <gtest/gtest.h>
