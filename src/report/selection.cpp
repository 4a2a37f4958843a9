#include "report/selection.h"
