// Start-up and end of the network package.
#include "command/command.h"
#include "network/network_internal.h"

// Enters the network commands by name in the command table, with last argument 0 for _check and
// verify, 1 for the others.
void init_network() {
    com_add_command("_check", com_check, 0);
    com_add_command("_ripup", com_ripup, 1);
    com_add_command("collapse", com_collapse, 1);
    com_add_command("espresso", com_espresso, 1);
    com_add_command("sweep", com_sweep, 1);
    com_add_command("csweep", com_csweep, 1);
    com_add_command("verify", com_verify, 0);
}

// Empty because init_network keeps nothing of its own to release.
void end_network() {}
