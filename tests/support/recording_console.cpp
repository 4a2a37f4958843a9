#include "support/recording_console.h"
