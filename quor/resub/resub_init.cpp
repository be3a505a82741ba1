// Start-up and end of the resub package.
#include "resub/resub.h"

void init_resub() {}

void end_resub() {}
