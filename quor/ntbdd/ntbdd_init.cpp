// Start-up and end of the ntbdd package.
#include "ntbdd/ntbdd.h"

void init_ntbdd() {}

void end_ntbdd() {}
