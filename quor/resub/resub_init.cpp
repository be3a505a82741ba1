// Start-up and end of the resub package.
#include "resub/resub_internal.h"

void init_resub() { resub_register_command(); }

void end_resub() {}
