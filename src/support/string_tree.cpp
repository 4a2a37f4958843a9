#include "support/string_tree.h"
