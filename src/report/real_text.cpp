#include "report/real_text.h"
