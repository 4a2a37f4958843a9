#include "config/criteria.h"
