#include "platform/text_io.h"

#include <gtest/gtest.h>
