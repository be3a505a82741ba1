// Start-up and end of the stg package: its commands.
#include "command/command.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"

using namespace stg_internal;

// Registers handlers that take a network_t**, so a command that rebuilds the network can swap the
// caller's pointer.
void init_stg() {
    com_add_command("stg_extract", com_stg_extract, 1);
    com_add_command("stg_to_network", com_stg_to_network, 1);
    com_add_command("state_assign", com_stg_state_assign, 1);
    com_add_command("state_minimize", com_stg_state_minimize, 1);
    com_add_command("stg_cover", com_stg_cover, 0);
    com_add_command("one_hot", com_one_hot, 1);
    com_add_command("_stg_dump_graph", com_stg_dump_graph, 0);
}

// Releases nothing: a label store goes with its last graph, and the chunk table must outlast
// graphs freed late in the exit.
void end_stg() {}
