#include "config/output_keywords.h"
