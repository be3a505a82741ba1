// Start-up and end of the latch package.
#include "command/command.h"
#include "latch/latch_internal.h"

void init_latch() { com_add_command("print_latch", com_print_latch, 0); }

void end_latch() {}
