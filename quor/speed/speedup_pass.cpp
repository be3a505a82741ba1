// One pass of the older speed-up engine: the critical nodes of a minimum-
// weight cutset collapsed within the distance and rebuilt from 2-input
// gates; also the same rebuilding for one given node.
#include <string>
#include <vector>

#include "maxflow/maxflow.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// After a pass no output reads a buffer, and inverters feeding outputs are
// folded into their internal readers.
void clean_up_outputs(network_t* network) {
    std::vector<node_t*> outputs;
    for (int i = 0; i < network_num_po(network); i++)
        outputs.push_back(network_get_po(network, i));
    for (node_t* output : outputs) {
        node_t* driver = node_get_fanin(output, 0);
        node_function_t function = node_function(driver);
        if (function != FUNC_BUF && function != FUNC_INV)
            continue;
        if (function == FUNC_BUF)
            node_patch_fanin(output, driver, node_get_fanin(driver, 0));
        /* an output never absorbs a node, so an inverter stays for it */
        for (node_t* fanout : node_fanouts(driver))
            node_collapse(fanout, driver);
        if (node_num_fanout(driver) == 0)
            speed_network_delete_node(network, driver);
    }
}

} // namespace

speed_node_ref speed_remember_node(node_t* node) {
    return {node, node->name ? node->name : "", node->id};
}

int speed_node_still_there(network_t* network, const speed_node_ref& ref) {
    node_t* found = ref.name.empty() ? nullptr : network_find_node(network, ref.name.c_str());
    return found == ref.node && found->id == ref.id;
}

int speed_is_decomposable(node_t* node) {
    return node->type == NODE_INTERNAL && node_num_literal(node) > 0 &&
           (node_num_fanin(node) > 2 || node_num_cube(node) > 1);
}

int speed_is_fanout_po(node_t* node) {
    for (node_t* fanout : node_fanouts(node))
        if (fanout->type == NODE_PO)
            return 1;
    return 0;
}

void speed_up_node(network_t* network, node_t* node, speed_options_t* options,
                   int use_speed_arrivals) {
    if (!speed_is_decomposable(node)) {
        delay_time_t arrival;
        speed_single_level_update(node, options, &arrival);
        return;
    }
    array_t* decomposition = speed_decomp(node, options, use_speed_arrivals);
    if (!decomposition)
        fail("speed/speedup", 184, "Speed_decomp returned a null array");
    speed_replace(network, node, decomposition, options);
    array_free(decomposition);
}

void speed_node_interface(network_t* network, node_t* node, double coeff, delay_model_t model) {
    speed_options_t options{};
    speed_fill_options(&options, 0, nullptr);
    options.coeff = coeff;
    options.model = model;
    speed_set_delay_data(&options, 0);
    speed_up_node(network, node, &options, 0);
}

void speed_up_network(network_t* network, speed_options_t* options) {
    set_speed_thresh(network, options);
    st_table_t* weights = speed_compute_weight(network, options, nullptr);
    array_t* cut = cutset(network, weights);
    array_t* order = sp_generate_revised_order(cut, options, nullptr);
    array_free(cut);

    /* first collapse every chosen node's fanin within the distance, then
       rebuild the chosen nodes that are still there */
    /* collapsing one chosen node may delete another */
    std::vector<speed_node_ref> chosen;
    for (int i = 0; i < array_length(order); i++)
        chosen.push_back(speed_remember_node(array_item(node_t*, order, i)));
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (speed_node_still_there(network, chosen[i]))
            speed_absorb(node, options);
    }
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!speed_node_still_there(network, chosen[i]) || node->type != NODE_INTERNAL)
            continue;
        if (options->debug) {
            fprintf(quorout, "\nSPEED DECOMPOSING NODE \t ");
            node_print(quorout, node);
        }
        speed_up_node(network, node, options, 0);
    }
    clean_up_outputs(network);
    array_free(order);
    st_free_table(weights);
}
