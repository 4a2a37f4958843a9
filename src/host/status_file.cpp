#include "host/status_file.h"
