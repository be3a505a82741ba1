// Start-up and end of the genlib package.
#include "genlib/genlib.h"

void init_genlib() {}

void end_genlib() {}
