// The table of the basic signal transition graph commands, registered at
// start-up; at shut-down the graph daemons are released.
#include "astg/astg_internal.h"
#include "command/command.h"

namespace {

struct command_row {
    const char* name;
    command_fp_t handler;
    int changes_network;
};

const command_row basic_table[] = {
    {"read_astg", com_astg_read, 1},        {"_astg_flow", com_astg_flow, 1},
    {"astg_current", com_astg_current, 0},  {"astg_persist", com_astg_persist, 1},
    {"astg_lockgraph", com_astg_lockgraph, 1}, {"_astg_cycle", com_astg_cycle, 0},
    {"write_astg", com_astg_write, 0},      {"astg_marking", com_astg_marking, 1},
    {"_astg_irred", com_astg_irred, 1},     {"astg_contract", com_astg_contract, 1},
    {"_astg_smc", com_astg_smc, 0},         {"_astg_mgc", com_astg_mgc, 0},
};

} // namespace

void astg_basic_cmds(int flag) {
    if (!flag) {
        astg_discard_daemons();
        return;
    }
    for (const command_row& row : basic_table)
        com_add_command(row.name, row.handler, row.changes_network);
}
