#include "report/selection.h"

#include <gtest/gtest.h>
