// Removal of the dependence of chosen outputs on one input: the logic
// shared with other outputs is duplicated and the input replaced by a
// constant in the copy.
#include <vector>

#include "io/io.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// Cuts the dependence by walking the input's transitive fanout backwards, from the chosen outputs
// to the input, and growing a set of roots. Roots are the chosen outputs, the nodes read by roots
// alone, and the copies made of nodes that other logic reads as well. When the walk reaches the
// input, its root readers get a constant instead. The network is changed in place, after the node
// list has been checked. This variable carries the caller's options to the helpers and is
// overwritten by each call that gets that far.
prl_dep_options_t prl_dep_options;

// step 1: a real input, then real outputs
bool valid_list(network_t* network, array_t* nodes) {
    if (array_length(nodes) == 0)
        return false;
    node_t* input = array_item(node_t*, nodes, 0);
    if (input->type != NODE_PI || !network_is_real_pi(network, input))
        return false;
    for (int i = 1; i < array_length(nodes); i++) {
        node_t* output = array_item(node_t*, nodes, i);
        if (output->type != NODE_PO || !network_is_real_po(network, output))
            return false;
    }
    return true;
}

// step 3: the input, then the nodes of its transitive fanout in dfs order
std::vector<node_t*> transitive_fanout(network_t* network, node_t* input) {
    st_table_t* members = st_init_table(st_ptrcmp, st_ptrhash);
    // The table serves as a set: the values are null and lookups ask only whether the key is
    // present.
    st_insert(members, (const char*)input, nullptr);
    std::vector<node_t*> list = {input};
    // Depth-first order puts fanins before their readers, so one pass is enough: in input -> a ->
    // b, a is already a member when b is examined.
    array_t* order = network_dfs(network);
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        if (node == input)
            continue;
        for (int i = 0; i < node->nin; i++)
            if (st_lookup(members, (const char*)node->fanin[i], nullptr)) {
                st_insert(members, (const char*)node, nullptr);
                list.push_back(node);
                // One member among the fanins is enough; going on would list a node with two such
                // fanins twice.
                break;
            }
    }
    array_free(order);
    st_free_table(members);
    return list;
}

void report_move(node_t* fanout, node_t* from, node_t* to) {
    if (prl_dep_options.verbose)
        fprintf(quorout, "move input of \"%s\" from \"%s\" to \"%s\"\n", node_long_name(fanout),
                node_long_name(from), node_long_name(to));
}

// Every root fanout of `from` reads `to` instead.
void move_root_fanouts(const std::vector<node_t*>& root_fanouts, node_t* from, node_t* to) {
    for (node_t* fanout : root_fanouts) {
        node_patch_fanin(fanout, from, to);
        node_scc(fanout);
        report_move(fanout, from, to);
    }
}

// step 5 for one node of the list
void process_node(network_t* network, node_t* node, node_t* input, st_table_t* roots) {
    if (prl_dep_options.verbose)
        fprintf(quorout, "process node \"%s\"\n", node_long_name(node));
    if (node->type == NODE_PO)
        return;
    // The readers are collected before any is patched, because patching changes the fanout list
    // being walked.
    std::vector<node_t*> root_fanouts;
    bool all_roots = true;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (st_lookup(roots, (const char*)fanout, nullptr))
            root_fanouts.push_back(fanout);
        else
            all_roots = false;
    }
    // No root reads this node, so it does not feed a chosen output through this path and stays as
    // it is.
    if (root_fanouts.empty())
        return;
    // The input is not duplicated: its root readers get the constant, 1 if insert_one is set and 0
    // otherwise, while other readers keep the input.
    if (node == input) {
        node_t* constant = node_constant(prl_dep_options.insert_one);
        network_add_node(network, constant);
        move_root_fanouts(root_fanouts, input, constant);
        return;
    }
    node_t* new_root = node;
    // If n is read by root r and by a non-root p, the copy feeds r, n still feeds p, and the copy
    // becomes the root. If all readers are roots, n itself becomes one and no copy is needed.
    if (!all_roots) {
        node_t* duplicate = node_dup(node);
        // The copy carries the names of the original, and two nodes of one network cannot share a
        // name.
        node_name_free(duplicate->name);
        node_name_free(duplicate->short_name);
        network_add_node(network, duplicate);
        move_root_fanouts(root_fanouts, node, duplicate);
        new_root = duplicate;
    }
    // The fanins of this node come later in the walk and must find its root version among their
    // fanouts, or the path through them would stay uncut.
    st_insert(roots, (const char*)new_root, nullptr);
    if (prl_dep_options.verbose)
        fprintf(quorout, "node \"%s\" is a new root\n", node_long_name(node));
}

} // namespace

int Prl_RemoveDependencies(network_t* network, array_t* nodes, prl_dep_options_t* options) {
    /* steps 1 and 2 */
    if (!valid_list(network, nodes))
        return 1;
    // With no outputs listed there is nothing to cut, which counts as success.
    if (array_length(nodes) == 1)
        return 0;
    prl_dep_options = *options;

    /* steps 3 and 4 */
    node_t* input = array_item(node_t*, nodes, 0);
    // The list has fanins first and step 5 runs through it from the end, so the readers of a node
    // are settled as roots or not before the node itself is processed.
    std::vector<node_t*> list = transitive_fanout(network, input);
    st_table_t* roots = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 1; i < array_length(nodes); i++) {
        node_t* output = array_item(node_t*, nodes, i);
        // A chosen output that does not depend on the input becomes a root too, but no listed node
        // feeds it, so its logic is not touched by the walk.
        st_insert(roots, (const char*)output, nullptr);
        if (prl_dep_options.verbose)
            fprintf(quorout, "PO \"%s\" is a root\n", io_name(output, 0));
    }

    /* step 5: from the outputs back to the input */
    for (int k = (int)list.size() - 1; k >= 0; k--)
        process_node(network, list[k], input, roots);
    st_free_table(roots);

    /* step 6 */
    network_sweep(network);
    return 0;
}
