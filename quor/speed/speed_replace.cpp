// Splicing a decomposition into the network in place of a node's function,
// with area recovery over the new 2-input nodes.
#include <utility>
#include <vector>

#include "quor.h"
#include "simplify/simplify.h"
#include "speed/speed_internal.h"

namespace {

// A decomposition that added nothing: the node keeps its own function,
// simplified, and its arrival is recomputed.
void simplify_in_place(node_t* node, speed_options_t* options) {
    node_replace(node, node_simplify(node, nullptr, 1));
    speed_reset_arrival_time(node);
    speed_update_arrival_time(node, options);
}

} // namespace

void speed_replace(network_t* network, node_t* node, array_t* array, speed_options_t* options) {
    if (array_length(array) < 4) {
        simplify_in_place(node, options);
        return;
    }
    node_free(array_item(node_t*, array, 0));
    node_t* root = array_item(node_t*, array, 1);
    delay_time_t root_arrival;
    speed_delay_arrival_time(root, options, &root_arrival);

    /* add the new nodes from the inputs towards the root; each 2-input node
       remembers the nodes still to come, which lie nearer the root */
    st_table_t* pending = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = array_length(array) - 1; i >= 2; i--)
        st_insert(pending, (const char*)array_item(node_t*, array, i), nullptr);
    std::vector<node_t*> single;
    std::vector<std::pair<node_t*, st_table_t*>> added;
    for (int i = array_length(array) - 1; i >= 2; i--) {
        node_t* current = array_item(node_t*, array, i);
        if (current->type == NODE_PI) {
            node_free(current);
            continue;
        }
        network_add_node(network, current);
        char* key = (char*)current;
        st_delete(pending, &key, nullptr);
        if (node_num_fanin(current) < 2)
            single.push_back(current);
        else if (options->do_reduce)
            added.emplace_back(current, st_copy(pending));
    }
    node_replace(node, root);
    speed_set_arrival_time(node, root_arrival.rise, root_arrival.fall);
    st_free_table(pending);

    /* area recovery over the new 2-input nodes */
    for (auto& [current, still_pending] : added) {
        if (options->debug) {
            fprintf(quorout, "Trying resub for");
            node_print(quorout, current);
        }
        if (!speed_resub_node(network, current, still_pending) && options->debug) {
            fprintf(quorout, "After resub");
            node_print(quorout, current);
        }
        st_free_table(still_pending);
    }

    if (!options->add_inv)
        for (node_t* wire : single)
            speed_delete_single_fanin_node(network, wire);
    if (node_num_fanin(node) == 1 && !speed_is_fanout_po(node))
        speed_delete_single_fanin_node(network, node);
}
