#include "config/exchange_file.h"
