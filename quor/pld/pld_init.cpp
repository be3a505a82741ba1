// Start-up and end of the pld package: the FPGA-mapping commands, then the
// ITE mapping's own start-up.
#include "command/command.h"
#include "pld/pld.h"
#include "pld/act_internal.h"
#include "pld/pld_internal.h"
#include "pld/xln_internal.h"

// Fills the command table and hooks the package into the life of nodes. Each command comes with a
// flag, 0 for _xl_nodevalue, _xl_cnets and _xl_clb and 1 for the rest. The three daemons have the
// p_act functions run when a node is allocated, freed or duplicated, so they must be registered
// before the nodes that rely on them are made. The ITE start-up comes last and is the one step
// that end_pld answers.
void init_pld() {
    com_add_command("act_map", com_act_main, 1);
    node_register_daemon(DAEMON_ALLOC, p_actAlloc);
    node_register_daemon(DAEMON_FREE, p_actFree);
    node_register_daemon(DAEMON_DUP, p_actDup);
    com_add_command("xl_partition", com_partition, 1);
    com_add_command("xl_merge", com_ULM_merge, 1);
    com_add_command("xl_cover", com_ULM_cover, 1);
    com_add_command("xl_k_decomp", com_karp_decomp, 1);
    com_add_command("xl_split", com_divide_network, 1);
    com_add_command("_xl_nodevalue", com__node_value, 0);
    com_add_command("_xl_cnets", com__count_nets, 0);
    com_add_command("_xl_clb", com__estimate_clb, 0);
    com_add_command("_xl_do_clb", com_and_or_map, 1);
    com_add_command("xl_imp", com_xln_improve, 1);
    com_add_command("xl_rl", com_xln_reduce_levels, 1);
    com_add_command("xl_ao", com_xln_ao, 1);
    com_add_command("xl_decomp_two", com_xln_decomp_for_merging_network, 1);
    com_add_command("xl_part_coll", com_xln_partial_collapse, 1);
    com_add_command("xl_absorb", com_xln_absorb_nodes_in_fanins, 1);
    com_add_command("xl_coll_ck", com_xln_collapse_check_area, 1);
    init_ite();
}

void end_pld() { end_ite(); }
