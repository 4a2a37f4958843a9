#include "support/string_tree.h"

#include <gtest/gtest.h>
