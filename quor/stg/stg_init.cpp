// Start-up and end of the stg package.
#include "stg/stg.h"

void init_stg() {}

void end_stg() {}
