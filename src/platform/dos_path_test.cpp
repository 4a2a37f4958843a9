#include "platform/dos_path.h"

#include <gtest/gtest.h>
