// Start-up and end of the atpg package: the test-generation commands.
#include "atpg/atpg.h"
#include "atpg/atpg_internal.h"
#include "command/command.h"

void init_atpg() {
    com_add_command("atpg", com_atpg, 1);
    com_add_command("red_removal", com_redundancy_removal, 1);
    com_add_command("short_tests", com_short_tests, 1);
}

void end_atpg() {}
