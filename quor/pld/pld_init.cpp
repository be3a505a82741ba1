// Start-up and end of the pld package: the FPGA-mapping commands, then the
// ITE mapping's own start-up.
#include "command/command.h"
#include "pld/pld.h"
#include "pld/pld_internal.h"

void init_pld() {
    com_add_command("_xl_nodevalue", com__node_value, 0);
    com_add_command("_xl_cnets", com__count_nets, 0);
    init_ite();
}

void end_pld() { end_ite(); }
