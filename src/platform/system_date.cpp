#include "platform/system_date.h"
