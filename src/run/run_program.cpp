#include "run/run_program.h"
