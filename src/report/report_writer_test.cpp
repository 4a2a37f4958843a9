#include "report/report_writer.h"

#include <gtest/gtest.h>
