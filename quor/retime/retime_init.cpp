// Start-up and end of the retime package.
#include "retime/retime.h"

void init_retime() {}

void end_retime() {}
