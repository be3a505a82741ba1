// The mapping commands: map runs the whole flow and carries the sequential
// data of the network over to the mapped one; _tree_map, _fanout_opt and
// _build_map run one stage of it.
#include <cstdio>

#include "clock/clock.h"
#include "error/error.h"
#include "latch/latch.h"
#include "map/map_driver_internal.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

typedef network_t* (*map_stage_t)(network_t*, map_options_t*);

// The control node of a latch in the new network: the node of the same
// name, else a new output reading the node named like the old control's
// fanin (a new primary input when there is none).
node_t* carried_control(network_t* to, node_t* control) {
    node_t* found = network_find_node(to, control->name);
    if (found)
        return found;
    node_t* old_fanin = node_get_fanin(control, 0);
    node_t* fanin = network_find_node(to, old_fanin->name);
    if (!fanin) {
        fanin = node_alloc();
        network_change_node_name(to, fanin, util_strsav(old_fanin->name));
        network_add_primary_input(to, fanin);
    }
    node_t* output = network_add_fake_primary_output(to, fanin);
    network_change_node_name(to, output, util_strsav(control->name));
    return output;
}

// Every latch of `from` re-created between the nodes of the same names.
void carry_latches(network_t* from, network_t* to) {
    if (!to->latch_table)
        to->latch_table = st_init_table(st_ptrcmp, st_ptrhash);
    if (!to->latch)
        to->latch = lsCreate();
    for (lsHandle_t* item = from->latch->first; item; item = item->next) {
        latch_t* old_latch = (latch_t*)item->data;
        node_t* input = network_find_node(to, old_latch->latch_input->name);
        node_t* output = network_find_node(to, old_latch->latch_output->name);
        if (!input || !output)
            continue;
        latch_t* latch;
        network_create_latch(to, &latch, input, output);
        latch->initial_value = old_latch->initial_value;
        latch->current_value = old_latch->current_value;
        latch->synch_type = old_latch->synch_type;
        latch->gate = input->nin > 0 ? lib_gate_of(node_get_fanin(input, 0)) : nullptr;
        if (old_latch->control)
            latch_set_control(latch, carried_control(to, old_latch->control));
    }
}

// The don't cares, the state table, the latches and the clocks of the
// network before mapping, on the mapped network.
void carry_over(network_t* from, network_t* to) {
    if (from->dc_network && !to->dc_network)
        to->dc_network = network_dup(from->dc_network);
    if (from->stg && !to->stg)
        to->stg = stg_dup(from->stg);
    if (from->latch)
        carry_latches(from, to);
    network_clock_dup(from, to);
}

// The common frame of the four commands. `carry` copies the sequential data
// over, `always_replace` makes the result the current network even when it
// is the same.
int run_stage(network_t** network, int argc, char** argv, map_stage_t stage, bool carry,
              bool always_replace) {
    map_options_t options;
    if (map_fill_options(&options, argc, argv)) {
        fprintf(quorerr, "%s", error_string());
        map_print_usage();
        return 1;
    }
    network_t* result = stage(*network, &options);
    if (!result) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    if (result != *network || always_replace) {
        if (carry)
            carry_over(*network, result);
        if (result != *network)
            network_free(*network);
        *network = result;
    }
    return 0;
}

} // namespace

int map_cmd::com_map(network_t** network, int argc, char** argv) {
    return run_stage(network, argc, argv, complete_map_interface, true, false);
}

int com_build_map(network_t** network, int argc, char** argv) {
    return run_stage(network, argc, argv, build_mapped_network_interface, false, true);
}

int com_tree_map(network_t** network, int argc, char** argv) {
    return run_stage(network, argc, argv, tree_map_interface, false, false);
}

int com_fanout_opt(network_t** network, int argc, char** argv) {
    return run_stage(network, argc, argv, fanout_opt_interface, false, false);
}
