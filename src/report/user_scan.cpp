#include "report/user_scan.h"
