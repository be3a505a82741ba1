// AND/OR decomposition of a wide node into balanced trees of nodes of at
// most k fanins: AND and OR nodes directly, other covers cube by cube.
#include <cstdio>

#include "decomp/decomp.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char* const aodecomp_source = "pld/xln_aodecomp";

// The fatal lines and messages of one tree kind.
struct tree_kind_t {
    node_function_t function;
    node_t* (*op)(node_t*, node_t*);
    int limit_line;
    const char* limit_message;
    int kind_line;
    const char* kind_message;
    int phase_line;
    const char* phase_message;
};

const tree_kind_t and_kind = {FUNC_AND,
                              node_and,
                              67,
                              "Error: wrong fanin limit for AND gate",
                              71,
                              "Error: function type is not AND in decomp_and",
                              93,
                              "Error: wrong phase of a input in decomp_and"};
const tree_kind_t or_kind = {FUNC_OR,
                             node_or,
                             123,
                             "Error: wrong fanin limit for OR gate",
                             127,
                             "Error: function type is not OR in decomp_or",
                             155,
                             "Error: wrong phase of a input in decomp_or"};

// Rebuilds an AND (OR) node as a balanced tree of nodes of at most k fanins;
// the node becomes the root and the other tree nodes join the network.
void decomp_tree(network_t* network, node_t* f, int k, const tree_kind_t& kind) {
    /* the limit and the kind; a one-input tree over several leaves has no
       end, so k = 1 is refused like k < 1 */
    if (k < 1 || (k == 1 && node_num_fanin(f) >= 2))
        fail(aodecomp_source, kind.limit_line, kind.limit_message);
    if (node_function(f) != kind.function)
        fail(aodecomp_source, kind.kind_line, kind.kind_message);

    /* merge cubes at distance 1; a constant is left as it is */
    node_d1merge(f);
    if (pld_constant_value(f) >= 0) {
        fprintf(quorout, "redundancy in logic, advise u to \n minimise logic and proceed\n");
        node_print(quorout, f);
        return;
    }

    /* the tree */
    int n = node_num_fanin(f);
    node_t* root = nullptr;
    array_t* nodes = nullptr;
    array_t* leaves = nullptr;
    balanced_tree(n, k, kind.op, &root, &nodes, &leaves);

    /* leaf i is the literal of fanin i in its phase, the last leaf first */
    for (int i = n - 1; i >= 0; i--) {
        node_t* fanin = node_get_fanin(f, i);
        input_phase_t phase = node_input_phase(f, fanin);
        if (phase != PHASE_POS_UNATE && phase != PHASE_NEG_UNATE)
            fail(aodecomp_source, kind.phase_line, kind.phase_message);
        node_replace(array_item(node_t*, leaves, i),
                     node_literal(fanin, phase == PHASE_POS_UNATE ? 1 : 0));
    }

    /* the tree nodes from the last: the root's function replaces f's */
    for (int i = array_length(nodes) - 1; i >= 1; i--)
        network_add_node(network, array_item(node_t*, nodes, i));
    node_replace(f, root);
    array_free(nodes);
    array_free(leaves);
}

void decomp_and(network_t* network, node_t* f, int k) { decomp_tree(network, f, k, and_kind); }

void decomp_or(network_t* network, node_t* f, int k) { decomp_tree(network, f, k, or_kind); }

} // namespace

int pld_decomp_and_or(network_t* network, node_t* f, int k) {
    if (XLN_DEBUG)
        node_print(quorout, f);

    /* an AND or an OR is one tree */
    node_function_t function = node_function(f);
    if (function == FUNC_AND) {
        decomp_and(network, f, k);
        return 1;
    }
    if (function == FUNC_OR) {
        decomp_or(network, f, k);
        return 1;
    }

    /* otherwise a node per cube, from the last cube, ORed together */
    node_t* sum = node_constant(0);
    for (int i = node_num_cube(f) - 1; i >= 0; i--) {
        node_t* cube = dec_node_cube(f, i);
        network_add_node(network, cube);
        if (node_num_fanin(cube) > k)
            decomp_and(network, cube, k);
        node_t* literal = node_literal(cube, 1);
        node_t* next = node_or(sum, literal);
        node_free(literal);
        node_free(sum);
        sum = next;
    }
    node_replace(f, sum);
    if (node_num_fanin(f) > k)
        decomp_or(network, f, k);
    return 1;
}
