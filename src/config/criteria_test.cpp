#include "config/criteria.h"

#include <gtest/gtest.h>
