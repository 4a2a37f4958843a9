#include "run/title_screen.h"

#include <gtest/gtest.h>
