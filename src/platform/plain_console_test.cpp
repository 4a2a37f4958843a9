#include "platform/plain_console.h"

#include <gtest/gtest.h>
