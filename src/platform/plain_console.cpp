#include "platform/plain_console.h"
