// Start-up and end of the ITE mapping.
#include "pld/pld_internal.h"

void init_ite() {}

void end_ite() {}
