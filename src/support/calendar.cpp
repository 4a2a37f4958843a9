#include "support/calendar.h"
