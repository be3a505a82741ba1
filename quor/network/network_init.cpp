// Start-up and end of the network package.
#include "command/command.h"
#include "network/network_internal.h"

void init_network() { com_add_command("_check", com_check, 0); }

void end_network() {}
