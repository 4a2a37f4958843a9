#include "report/field_render.h"

#include <gtest/gtest.h>
