// Start-up and end of the decomp package.
#include "decomp/decomp_internal.h"

void init_decomp() { decomp_register_commands(); }

void end_decomp() {}
