// The product machine of two networks for equivalence checking: the second
// network's names moved aside with ":0", the first network's outputs and
// latches copied in, and the outputs of equal names compared.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "latch/latch.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// Merges two sequential networks into the second one, so that both machines run on the same real
// inputs and their outputs can be compared. compute_product_network first clears the names that
// would collide, then copies the first network's outputs with their logic, builds the comparisons
// and finally recreates the latches. The steps find nodes by name, so their order matters: a copy
// takes the original name only after the second network's node has given it up. Both networks are
// changed, since clashing internal nodes of the first are renamed too.
void add_suffix(network_t* network, node_t* node) {
    std::string name = std::string(node_long_name(node)) + ":0";
    network_change_node_name(network, node, util_strsav(name.c_str()));
}

void add_suffix_by_name(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    if (node)
        add_suffix(network, node);
}

node_t* new_input(network_t* network, const char* name) {
    node_t* input = node_alloc();
    input->name = util_strsav(name);
    network_add_primary_input(network, input);
    return input;
}

// Takes a snapshot, so that callers can rename or add nodes while they walk it without disturbing
// the network's own list.
std::vector<node_t*> nodes_of(lsList_t* list) {
    std::vector<node_t*> nodes;
    for (lsHandle_t* item = list->first; item; item = item->next)
        nodes.push_back((node_t*)item->data);
    return nodes;
}

// Name -> 0 or 1, the name owned by the table.
void set_machine(st_table_t* po_machine, const char* name, int machine) {
    char** slot;
    // An existing key keeps its string and only the value changes; the name is duplicated just for
    // a new entry.
    if (st_find(po_machine, name, &slot))
        *slot = (char*)(intptr_t)machine;
    else
        st_insert(po_machine, util_strsav(name), (char*)(intptr_t)machine);
}

// The copy of a node whose fanins are copied already.
node_t* copy_one(network_t* target, node_t* node, st_table_t* pi_by_name, st_table_t* copies) {
    auto copy_of = [copies](node_t* original) {
        char* copy = nullptr;
        st_lookup(copies, (const char*)original, &copy);
        return (node_t*)copy;
    };
    // Inputs are not copied but replaced by the input that compute_product_network registered
    // under the same name.
    if (node->type == NODE_PI) {
        char* input = nullptr;
        st_lookup(pi_by_name, node_long_name(node), &input);
        return (node_t*)input;
    }
    if (node->type == NODE_PO) {
        node_t* driver = copy_of(node->fanin[0]);
        // An output fed directly by an input gets a buffer between them, so the copied output's
        // driver is an internal node.
        if (driver->type == NODE_PI) {
            node_t* buffer = node_literal(driver, 1);
            network_add_node(target, buffer);
            driver = buffer;
        }
        node_t* output = network_add_fake_primary_output(target, driver);
        network_change_node_name(target, output, util_strsav(node_long_name(node)));
        return output;
    }
    node_t* copy = node_dup(node);
    // The duplicate still refers to the source network's fanins, so they are redirected to the
    // copies before the node joins the target.
    for (int i = 0; i < copy->nin; i++)
        copy->fanin[i] = copy_of(node->fanin[i]);
    network_add_node(target, copy);
    return copy;
}

// Step 5: the compared pairs of real outputs.
void compare_outputs(network_t* network1, network_t* network2, st_table_t* po_by_old_name,
                     output_info_t* info) {
    array_t* copy_drivers = array_make(node_t*, 0);
    array_t* own_drivers = array_make(node_t*, 0);
    std::vector<node_t*> compared;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network1, gen, output) {
        if (!network_is_real_po(network1, output))
            continue;
        // For an output z present in both networks, the plain name z now finds the copy, while the
        // second network's own output is called z:0 and is reached through its old name. Outputs
        // without a real partner are left out of the comparison.
        node_t* copy = network_find_node(network2, node_long_name(output));
        char* partner = nullptr;
        if (!copy || !st_lookup(po_by_old_name, node_long_name(output), &partner) ||
            !network_is_real_po(network2, (node_t*)partner))
            continue;
        array_store_last(node_t*, copy_drivers, copy->fanin[0]);
        array_store_last(node_t*, own_drivers, ((node_t*)partner)->fanin[0]);
        compared.push_back(copy);
        compared.push_back((node_t*)partner);
    }
    info->output_nodes = array_make(node_t*, 0);
    if (!compared.empty()) {
        node_t* conjunction = build_equivalence_node(network2, copy_drivers, own_drivers,
                                                     "equiv:output", info->output_nodes);
        if (info->single_output) {
            info->equiv_po = network_add_primary_output(network2, conjunction);
        } else {
            // Without a single output the conjunction is not needed, and each comparison in
            // output_nodes becomes an output of its own.
            network_delete_node(network2, conjunction);
            info->equiv_po = nullptr;
            for (int k = 0; k < array_length(info->output_nodes); k++)
                network_add_primary_output(network2, array_item(node_t*, info->output_nodes, k));
        }
        for (node_t* pair_output : compared)
            network_delete_node(network2, pair_output);
    }
    array_free(copy_drivers);
    array_free(own_drivers);
}

} // namespace

int extract_product_network_info(network_t* network1, network_t* network2,
                                 verif_options_t* options) {
    if (options->verbose > 0)
        report_elapsed_time(options, "compute product network");
    compute_product_network(network1, network2, options->output_info);
    return extract_network_info(network2, options);
}

void compute_product_network(network_t* network1, network_t* network2, output_info_t* info) {
    /* step 1: network1's inputs in network2; its latch outputs new ones */
    st_table_t* pi_by_name = st_init_table(strcmp, st_strhash);
    // Inputs the second network lacks are created after step 2, because one of its outputs or
    // internal nodes may hold the name until then.
    std::vector<node_t*> missing;
    for (node_t* input : nodes_of(network1->pi)) {
        const char* name = node_long_name(input);
        // The machines have separate states even when their latch outputs share a name. With q in
        // both, the second network's becomes q:0 and a new input q stands for the first network's
        // latch output.
        if (!network_is_real_pi(network1, input)) {
            add_suffix_by_name(network2, name);
            if (network2->dc_network)
                add_suffix_by_name(network2->dc_network, name);
            st_insert(pi_by_name, name, (char*)new_input(network2, name));
            continue;
        }
        node_t* same = network_find_node(network2, name);
        if (same && same->type == NODE_PI)
            st_insert(pi_by_name, name, (char*)same);
        else
            missing.push_back(input);
    }

    /* step 2: network2's outputs and internal nodes, and network1's clashes */
    st_table_t* po_by_old_name = st_init_table(strcmp, st_strhash);
    for (node_t* output : nodes_of(network2->po)) {
        // The old name is duplicated before the renaming, since it has to outlive the node's own
        // name; the table's strings are freed at the end.
        char* old_name = util_strsav(node_long_name(output));
        add_suffix(network2, output);
        st_insert(po_by_old_name, old_name, (char*)output);
    }
    for (node_t* node : nodes_of(network2->nodes))
        if (node->type == NODE_INTERNAL)
            add_suffix(network2, node);
    // A clash remains possible here, for example when an internal node x meets an input x of the
    // second network, as inputs shared by both keep their names.
    for (node_t* node : nodes_of(network1->nodes))
        if (node->type == NODE_INTERNAL && network_find_node(network2, node_long_name(node)))
            add_suffix(network1, node);
    for (node_t* input : missing)
        st_insert(pi_by_name, node_long_name(input),
                  (char*)new_input(network2, node_long_name(input)));

    /* step 3: which machine each output belongs to */
    if (!info->po_machine)
        info->po_machine = st_init_table(strcmp, st_strhash);
    // Outputs named z in both networks appear as z with 0 and z:0 with 1. This must precede step
    // 4, after which the second network's list also contains the copies.
    for (node_t* output : nodes_of(network1->po))
        set_machine(info->po_machine, node_long_name(output), 0);
    for (node_t* output : nodes_of(network2->po))
        set_machine(info->po_machine, node_long_name(output), 1);

    /* step 4: network1's outputs copied */
    st_table_t* copies = st_init_table(st_ptrcmp, st_ptrhash);
    // One table of copies serves all outputs, so logic shared between them is copied once.
    for (node_t* output : nodes_of(network1->po))
        network_copy_subnetwork(network2, output, pi_by_name, copies);
    st_free_table(copies);

    /* step 5 */
    compare_outputs(network1, network2, po_by_old_name, info);

    /* step 6: network1's latches */
    for (lsHandle_t* item = network1->latch->first; item; item = item->next) {
        latch_t* original = (latch_t*)item->data;
        latch_t* latch;
        // Both ends are found under their original names: the copied output from step 4, which
        // step 5 leaves alone because it is not real, and the input from step 1.
        network_create_latch(network2, &latch,
                             network_find_node(network2, node_long_name(original->latch_input)),
                             network_find_node(network2, node_long_name(original->latch_output)));
        latch->initial_value = original->initial_value;
    }

    st_generator_t* gen = st_init_gen(po_by_old_name);
    char* old_name;
    while (st_gen(gen, &old_name, nullptr))
        FREE(old_name);
    st_free_gen(gen);
    st_free_table(po_by_old_name);
    st_free_table(pi_by_name);
}

node_t* network_copy_subnetwork(network_t* target, node_t* node, st_table_t* pi_by_name,
                                st_table_t* copies) {
    /* depth first without recursion: each node after its fanins, once */
    std::vector<std::pair<node_t*, int>> pending = {{node, 0}};
    while (!pending.empty()) {
        // These references point into the vector, so nothing may use them after a push_back, which
        // can move the elements; the branch that pushes therefore continues at once.
        auto& [current, next_fanin] = pending.back();
        // A node can be pending more than once, for instance when it feeds two fanins of the same
        // node; the later visit finds the copy and is dropped.
        if (st_lookup(copies, (const char*)current, nullptr)) {
            pending.pop_back();
            continue;
        }
        if (current->type != NODE_PI && next_fanin < current->nin) {
            pending.push_back({current->fanin[next_fanin++], 0});
            continue;
        }
        node_t* copy = copy_one(target, current, pi_by_name, copies);
        st_insert(copies, (const char*)current, (char*)copy);
        pending.pop_back();
    }
    char* copy = nullptr;
    st_lookup(copies, (const char*)node, &copy);
    return (node_t*)copy;
}
