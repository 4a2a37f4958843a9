#include "run/run_program.h"

#include <gtest/gtest.h>
