#include "report/field_render.h"
