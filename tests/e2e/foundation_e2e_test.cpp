#include "process_runner.h"

#include <gtest/gtest.h>
