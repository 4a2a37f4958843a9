#include "host/user_record.h"

#include <gtest/gtest.h>
