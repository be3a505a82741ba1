// Start-up and end of the sim package.
#include "command/command.h"
#include "sim/sim_internal.h"

void init_sim() {
    com_add_command("simulate", com_simulate, 0);
    com_add_command("set_state", com_set_state, 1);
    com_add_command("print_state", com_print_state, 0);
    com_add_command("sim_verify", com_sim_verify, 0);
}

void end_sim() {}
