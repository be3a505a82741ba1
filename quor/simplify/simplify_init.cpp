// Start-up and end of the simplify package.
#include "simplify/simplify.h"

void init_simplify() {}

void end_simplify() {}
