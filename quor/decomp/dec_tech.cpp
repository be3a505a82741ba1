// Technology decomposition: every internal node rewritten as AND gates and
// OR gates of bounded fanin and inverters, in five passes over the network.
#include "decomp/decomp_internal.h"
#include "util/util.h"

namespace {

const char dec_tech_source[] = "decomp/dec_tech";

bool wanted(int limit) { return limit >= 2; }

// Pass 1: an OR reading some fanin in both phases is the constant 1.
void replace_tautologous_ors(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL || node_function(node) != FUNC_OR)
            continue;
        for (int i = 0; i < node->nin; i++)
            if (node_input_phase(node, node->fanin[i]) == PHASE_BINATE) {
                node_replace(node, node_constant(1));
                break;
            }
    }
}

// Pass 2: a complex node becomes the OR of one new node per cube.
void split_cubes(network_t* network, node_t* node) {
    int n = node_num_cube(node);
    node_t** fanin = ALLOC(node_t*, n);
    set_family_t* F = sf_new(n, 2 * n);
    for (int i = n - 1, k = 0; i >= 0; i--, k++) {
        fanin[k] = dec_node_cube(node, i);
        network_add_node(network, fanin[k]);
        set_t cube = set_fill(sf_set(F, F->count++), 2 * n);
        set_remove(cube, 2 * k); // positive literal of cube node k
    }
    node_replace(node, node_create(F, fanin, n));
}

// Pass 3: the kind that is not wanted is complemented into the other one.
void adjust_phases(network_t* network, int and_limit, int or_limit) {
    if (wanted(and_limit) && wanted(or_limit))
        return;
    node_function_t unwanted = !wanted(or_limit) ? FUNC_OR : FUNC_AND;
    array_t* order = network_dfs(network);
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type == NODE_INTERNAL && node_function(node) == unwanted)
            node_invert(node);
    }
    array_free(order);
}

// Pass 4, one node: a tree of gates of at most `limit` inputs, the node its
// root; the other tree nodes join the network.
void build_tree(network_t* network, node_t* node, int limit, bool is_and) {
    const char* kind_message = is_and ? "Error: function type is not AND in decomp_and"
                                      : "Error: function type is not OR in decomp_or";
    const char* phase_message = is_and ? "Error: wrong phase of a input in decomp_and"
                                       : "Error: wrong phase of a input in decomp_or";
    if (node_function(node) != (is_and ? FUNC_AND : FUNC_OR))
        fail(dec_tech_source, __LINE__, kind_message);

    /* the tree */
    node_t* root;
    array_t *nodes, *leaves;
    balanced_tree(node->nin, limit, is_and ? node_and : node_or, &root, &nodes, &leaves);

    /* leaf i is the literal of fanin i in its phase */
    for (int i = 0; i < node->nin; i++) {
        input_phase_t phase = node_input_phase(node, node->fanin[i]);
        if (phase != PHASE_POS_UNATE && phase != PHASE_NEG_UNATE)
            fail(dec_tech_source, __LINE__, phase_message);
        node_replace(array_item(node_t*, leaves, i),
                     node_literal(node->fanin[i], phase == PHASE_POS_UNATE ? 1 : 0));
    }

    /* the root's function for the node, the rest into the network */
    node_replace(node, root);
    for (int i = 1; i < array_length(nodes); i++)
        network_add_node(network, array_item(node_t*, nodes, i));
    array_free(nodes);
    array_free(leaves);
}

// Pass 4: every AND and OR node rebuilt as a tree with its limit.
void build_trees(network_t* network, int and_limit, int or_limit) {
    array_t* order = network_dfs(network);
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type != NODE_INTERNAL)
            continue;
        node_function_t kind = node_function(node);
        if (kind == FUNC_AND) {
            if (!wanted(and_limit))
                fail(dec_tech_source, __LINE__, "Error: wrong fanin limit for AND gate");
            build_tree(network, node, and_limit, true);
        } else if (kind == FUNC_OR) {
            if (!wanted(or_limit))
                fail(dec_tech_source, __LINE__, "Error: wrong fanin limit for OR gate");
            build_tree(network, node, or_limit, false);
        }
    }
    array_free(order);
}

// 1 for a constant or a buffer, the nodes the last pass folds away.
bool foldable(node_t* node) {
    node_function_t kind = node_function(node);
    return kind == FUNC_ZERO || kind == FUNC_ONE || kind == FUNC_BUF;
}

// Folds a node's constant and buffer fanins into it (an output skips a
// buffer driving it); 1 when it changed.
int fold_node(node_t* node) {
    if (node->type == NODE_PO) {
        node_t* driver = node->fanin[0];
        return node_function(driver) == FUNC_BUF &&
               node_patch_fanin(node, driver, driver->fanin[0]);
    }
    int changed = 0;
    for (int i = 0; i < node->nin;) {
        if (foldable(node->fanin[i]) && node_collapse(node, node->fanin[i])) {
            changed = 1;
            i = 0;
        } else {
            i++;
        }
    }
    return changed;
}

// Pass 5: constants and buffers folded until none is left, then the nodes
// nobody reads deleted. Inverters stay: they are gates of the result.
void sweep_keeping_inverters(network_t* network) {
    for (int changed = 1; changed;) {
        changed = 0;
        array_t* order = network_dfs(network);
        for (int i = 0; i < array_length(order); i++)
            changed |= fold_node(array_item(node_t*, order, i));
        array_free(order);
    }
    network_cleanup(network);
}

} // namespace

node_t* dec_node_cube(node_t* node, int i) {
    set_t cube = node_get_cube(node, i);
    node_t* product = node_constant(1);
    for (int j = 0; j < node->nin; j++) {
        int literal = node_get_literal(cube, j);
        if (literal == 2)
            continue;
        node_t* fanin_literal = node_literal(node->fanin[j], literal);
        node_t* next = node_and(product, fanin_literal);
        node_free(product);
        node_free(fanin_literal);
        product = next;
    }
    return product;
}

void decomp_tech_network(network_t* network, int and_limit, int or_limit) {
    /* tautologous ORs */
    replace_tautologous_ors(network);

    /* cube splitting, from the last node of a depth-first order back */
    array_t* order = network_dfs(network);
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type == NODE_INTERNAL && node_function(node) == FUNC_COMPLEX)
            split_cubes(network, node);
    }
    array_free(order);

    /* phases, trees, then the sweep */
    adjust_phases(network, and_limit, or_limit);
    build_trees(network, and_limit, or_limit);
    sweep_keeping_inverters(network);
}
