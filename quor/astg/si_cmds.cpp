// The table of the synthesis commands and state-graph printers, registered
// at start-up.
#include "astg/astg_internal.h"
#include "command/command.h"

void si_cmds() {
    com_add_command("astg_syn", com_astg_syn, 1);
    com_add_command("astg_print_sg", com_astg_print_sg, 0);
    com_add_command("astg_print_stat", com_astg_print_stat, 0);
}
