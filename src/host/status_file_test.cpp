#include "host/status_file.h"

#include <gtest/gtest.h>
