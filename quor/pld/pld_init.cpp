// Start-up and end of the pld package.
#include "pld/pld.h"

void init_pld() {}

void end_pld() {}
