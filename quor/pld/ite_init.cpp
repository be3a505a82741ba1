// Start-up and end of the ITE mapping: its commands and node daemons.
#include "command/command.h"
#include "pld/ite_internal.h"
#include "pld/pld_internal.h"

void init_ite() {
    com_add_command("ite_map", com_act_ite_map, 1);
    com_add_command("_ite_mux", com_act_ite_mux_network, 1);
    com_add_command("_act_bool", com_act_bool_map_network, 0);
    node_register_daemon(DAEMON_ALLOC, act_ite_alloc);
    node_register_daemon(DAEMON_FREE, act_ite_free);
}

void end_ite() {}
