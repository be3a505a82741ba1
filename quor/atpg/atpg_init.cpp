// Start-up and end of the atpg package.
#include "atpg/atpg.h"

void init_atpg() {}

void end_atpg() {}
