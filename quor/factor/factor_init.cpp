// Start-up and end of the factor package.
#include "factor/factor.h"

void init_factor() {}

void end_factor() {}
