// Registration of the commands of the delay package: print_delay,
// set_delay and constraints, none of them changing the network.
#include "command/command.h"
#include "delay/delay_internal.h"

void delay_register_commands() {
    com_add_command("print_delay", com_print_delay, 0);
    com_add_command("set_delay", com_set_delay, 0);
    com_add_command("constraints", com_constraints, 0);
}
