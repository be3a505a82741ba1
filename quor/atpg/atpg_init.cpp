// Start-up and end of the atpg package: the test-generation commands.
#include "atpg/atpg.h"
#include "atpg/atpg_internal.h"
#include "command/command.h"

void init_atpg() { com_add_command("atpg", com_atpg, 1); }

void end_atpg() {}
