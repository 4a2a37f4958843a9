#include "support/cp437.h"
