// Algebraic decomposition: a node divided by a divisor that becomes a node
// of its own, the node and the divisor divided again until no divisor is
// left; with the quick divisor or the best sub-kernel.
#include <vector>

#include "decomp/decomp_internal.h"
#include "extract/extract.h"
#include "util/util.h"

namespace {

const char dec_alg_source[] = "decomp/dec_alg";

} // namespace

void decomp_take_parts(network_t* network, node_t* node, array_t* parts) {
    if (array_length(parts) == 1) {
        node_free(array_item(node_t*, parts, 0));
    } else {
        node_replace(node, array_item(node_t*, parts, 0));
        for (int i = 1; i < array_length(parts); i++)
            network_add_node(network, array_item(node_t*, parts, i));
    }
    array_free(parts);
}

void decomp_each_internal(network_t* network, void (*decompose)(network_t*, node_t*)) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            decompose(network, node);
    }
}

array_t* decomp_recur(node_t* f, decomp_divisor_t divisor) {
    /* divide f while it has a divisor; the divisors in order of discovery */
    std::vector<node_t*> divisors;
    for (node_t* d; (d = divisor(f)) != nullptr;) {
        if (!node_substitute(f, d, 1))
            fail(dec_alg_source, __LINE__, "Internal error: divisor can't be substituted\n");
        divisors.push_back(d);
    }

    /* f, then the decomposition of each divisor, the last found first */
    array_t* result = array_make(node_t*, 0);
    array_store_last(node_t*, result, f);
    for (auto d = divisors.rbegin(); d != divisors.rend(); ++d) {
        array_t* parts = decomp_recur(*d, divisor);
        array_append(result, parts);
        array_free(parts);
    }
    return result;
}

node_t* decomp_quick_kernel(node_t* f) { return ex_find_divisor_quick(f); }

node_t* decomp_good_kernel(node_t* f) { return ex_find_divisor(f, 1, 1); }

array_t* decomp_quick(node_t* f) {
    node_scc(f);
    return decomp_recur(node_dup(f), decomp_quick_kernel);
}

array_t* decomp_good(node_t* f) {
    node_scc(f);
    return decomp_recur(node_dup(f), decomp_good_kernel);
}

void decomp_quick_node(network_t* network, node_t* node) {
    if (node->type != NODE_INTERNAL)
        return;

    /* the quick divisor starts from a literal in two cubes or more: without
       one the node stays as it is */
    node_scc(node);
    bool repeated = false;
    if (node->F->count >= 2) {
        int* counts = node_literal_count(node);
        for (int i = 0; i < 2 * node->nin && !repeated; i++)
            repeated = counts[i] >= 2;
        FREE(counts);
    }
    if (repeated)
        decomp_take_parts(network, node, decomp_recur(node_dup(node), decomp_quick_kernel));
}

void decomp_good_node(network_t* network, node_t* node) {
    if (node->type == NODE_INTERNAL)
        decomp_take_parts(network, node, decomp_good(node));
}

void decomp_quick_network(network_t* network) { decomp_each_internal(network, decomp_quick_node); }

void decomp_good_network(network_t* network) { decomp_each_internal(network, decomp_good_node); }
