#include "run/title_screen.h"
