// Matching an external don't-care network with the network under test:
// refusing inputs and outputs without a namesake, and adding the inputs and
// outputs the don't-care network lacks.
#include <cstring>

#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Whether the list holds a node of that name.
bool list_has_name(lsList_t* list, const char* name) {
    // A null name on either side never matches, so an unnamed node counts as having no namesake.
    for (lsHandle_t* item = list->first; item; item = item->next) {
        const char* other = ((node_t*)item->data)->name;
        if (name && other && strcmp(name, other) == 0)
            return true;
    }
    return false;
}

} // namespace

// Works in one direction only, from the network's names into the don't-care network; names found
// only in the latter are left alone, which is why atpg_exdc_prepare refuses those first.
void atpg_add_pi_and_po(network_t* exdc_network, atpg_info_t* info) {
    bool added = false;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(info->network, gen, node) {
        if (list_has_name(exdc_network->pi, node->name))
            continue;
        node_t* input = node_alloc();
        input->name = util_strsav(node->name);
        network_add_primary_input(exdc_network, input);
        added = true;
    }
    foreach_primary_output(info->network, gen, node) {
        if (list_has_name(exdc_network->po, node->name))
            continue;
        // A constant 0 output marks no pattern as don't care, so the fault simulators, which mask
        // differences with the complement of this word, keep every difference at that output.
        node_t* zero = node_constant(0);
        zero->name = util_strsav(node->name);
        network_add_node(exdc_network, zero);
        network_add_primary_output(exdc_network, zero);
        added = true;
    }
    if (added)
        fprintf(quorout,
                "\nNOTE: When using an external don't care network, the primary inputs and\n"
                "outputs of the external don't care network must match exactly with the\n"
                "primary inputs and outputs of the network.  Your external don't care network\n"
                "was missing some inputs or outputs, so dummy primary inputs or outputs\n"
                "have been added to the exdc network.  This will not change the behavior\n"
                "of the circuit.\n\n");
}

// Returns 1 when the don't-care network can be used and 0 when it is refused. With network inputs
// a and b, a don't-care network with inputs a and c is refused for c, while one with input a alone
// is accepted and gains b.
int atpg_exdc_prepare(network_t* dc_network, atpg_info_t* info) {
    lsGen_t* gen;
    node_t* node;
    bool matched = true;
    foreach_primary_input(dc_network, gen, node) {
        if (!list_has_name(info->network->pi, node->name))
            matched = false;
    }
    foreach_primary_output(dc_network, gen, node) {
        if (!list_has_name(info->network->po, node->name))
            matched = false;
    }
    // The refusal comes before the additions, so a network that is turned down has not been
    // altered.
    if (!matched) {
        fprintf(quorout, "NOTE: the external don't care network has inputs or outputs that the "
                         "network does not have, so it is not used.\n");
        return 0;
    }
    atpg_add_pi_and_po(dc_network, info);
    return 1;
}
