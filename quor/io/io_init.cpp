// Start-up and end of the io package.
#include "io/io.h"

void init_io() {}

void end_io() {}
