// The decomposition of a whole network into 2-input gates before the first
// speed-up pass, with area recovery among the new gates.
#include <vector>

#include "phase/phase.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "speed/speed_internal.h"

namespace {

void sweep_or_add_inverters(network_t* network, speed_options_t* options) {
    if (options->add_inv)
        add_inv_network(network);
    else
        network_csweep(network);
}

// Every internal node, fanins first, simplified and rebuilt when worth it.
void decompose_every_node(network_t* network, speed_options_t* options) {
    array_t* order = network_dfs(network);
    std::vector<speed_node_ref> nodes;
    for (int i = 0; i < array_length(order); i++)
        nodes.push_back(speed_remember_node(array_item(node_t*, order, i)));
    array_free(order);
    for (const speed_node_ref& ref : nodes) {
        if (!speed_node_still_there(network, ref) || ref.node->type != NODE_INTERNAL)
            continue;
        node_replace(ref.node, node_simplify(ref.node, nullptr, 1));
        speed_up_node(network, ref.node, options, 1);
    }
}

// Resubstitution scans over the node list until one deletes nothing.
void recover_area(network_t* network) {
    for (int deleted = 1; deleted;) {
        deleted = 0;
        std::vector<node_t*> nodes;
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) nodes.push_back(node);
        for (node_t* current : nodes)
            deleted |= speed_resub_node(network, current, nullptr);
    }
}

} // namespace

int speed_init_decomp(network_t* network, speed_options_t* options) {
    if (options->new_mode && options->model == DELAY_MODEL_MAPPED) {
        if (options->interactive)
            fprintf(quorout, "INFO: For mapped network, 2-input decomp BYPASSED\n");
        return 0;
    }
    sweep_or_add_inverters(network, options);
    speed_delay_trace(network, options);

    int saved_tries = options->num_tries;
    int saved_debug = options->debug;
    int saved_del_crit_cubes = options->del_crit_cubes;
    options->num_tries = 1;
    options->debug = 0;
    options->del_crit_cubes = 1;
    decompose_every_node(network, options);
    options->num_tries = saved_tries;
    options->debug = saved_debug;
    options->del_crit_cubes = saved_del_crit_cubes;

    if (options->do_reduce)
        recover_area(network);
    sweep_or_add_inverters(network, options);
    return 0;
}
