#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
