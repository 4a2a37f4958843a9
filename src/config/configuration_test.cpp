#include "config/configuration.h"

#include <gtest/gtest.h>
