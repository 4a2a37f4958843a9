#include "platform/screen_console.h"
