#include "report/user_scan.h"

#include <gtest/gtest.h>
