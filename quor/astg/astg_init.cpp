// Start-up and end of the astg package.
#include "astg/astg.h"

void init_astg() {}

void end_astg() {}
