// Start-up and end of the decomp package.
#include "decomp/decomp.h"

void init_decomp() {}

void end_decomp() {}
