#include "testing/recording_console.h"
