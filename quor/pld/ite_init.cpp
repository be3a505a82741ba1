// Start-up and end of the ITE mapping: its commands.
#include "command/command.h"
#include "pld/ite_internal.h"
#include "pld/pld_internal.h"

void init_ite() {
    com_add_command("_act_bool", com_act_bool_map_network, 0);
}

void end_ite() {}
