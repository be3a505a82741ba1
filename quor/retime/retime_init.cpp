// Start-up and end of the retime package: its verbosity and its commands.
#include "command/command.h"
#include "retime/retime_internal.h"

int retime_debug = 0;

void init_retime() {
    com_add_command("retime", com_retime, 1);
    com_add_command("_check_tr", com__check_tr, 1);
    com_add_command("_print_stats", com__print_stats, 0);
}

void end_retime() {}
