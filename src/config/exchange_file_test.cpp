#include "config/exchange_file.h"

#include <gtest/gtest.h>
