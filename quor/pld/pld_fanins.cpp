// Tests and lists over fanin sets: fanin arrays, subsets, membership, node
// equality with constants, the composite fanins of a node and a fanout, and
// whether a node feeds a primary output.
#include "pld/pld_internal.h"

// Answers questions about fanin and fanout sets by linear scans over node pointers. The functions
// that return arrays allocate them, and the caller frees them, as xln_num_composite_fanin does. A
// primary input yields null instead of an empty array from pld_get_array_of_fanins, so check
// before taking its length.
array_t* pld_get_array_of_fanins(node_t* n) {
    if (node_type(n) == NODE_PI)
        return nullptr;
    array_t* fanins = array_make(node_t*, node_num_fanin(n));
    for (int i = 0; i < node_num_fanin(n); i++)
        array_store_last(node_t*, fanins, node_get_fanin(n, i));
    return fanins;
}

array_t* pld_get_non_common_fanins(node_t* n, array_t* nodes) {
    array_t* fanins = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(n); i++) {
        node_t* fanin = node_get_fanin(n, i);
        if (!pld_is_node_in_array(fanin, nodes))
            array_store_last(node_t*, fanins, fanin);
    }
    return fanins;
}

int pld_is_fanin_subset(node_t* a, node_t* b) {
    for (int i = 0; i < node_num_fanin(a); i++)
        if (node_get_fanin_index(b, node_get_fanin(a, i)) < 0)
            return 0;
    return 1;
}

int pld_is_node_in_array(node_t* n, array_t* nodes) {
    for (int i = 0; i < array_length(nodes); i++)
        if (array_item(node_t*, nodes, i) == n)
            return 1;
    return 0;
}

int pld_constant_value(node_t* node) {
    if (node_type(node) == NODE_PI || node_type(node) == NODE_PO || !node->F)
        return -1;
    if (node_num_cube(node) == 0)
        return 0;
    // A cube without literals covers everything, so one is enough for constant 1. A cover such as
    // a + a' has no such cube and gives -1.
    for (int c = 0; c < node_num_cube(node); c++)
        if (pld_num_fanin_cube(node, node_get_cube(node, c)) == 0)
            return 1;
    return -1;
}

// Constants are compared by value first; -1 never counts as a match, and those pairs go on to
// node_equal.
int my_node_equal(node_t* a, node_t* b) {
    int constant = pld_constant_value(a);
    if (constant >= 0 && constant == pld_constant_value(b))
        return 1;
    return node_equal(a, b);
}

int xln_num_composite_fanin(node_t* x, node_t* y) {
    array_t* fanins = xln_composite_fanin(x, y);
    int count = array_length(fanins);
    array_free(fanins);
    return count;
}

// Lists the fanins that x and y would have once merged, without duplicates. For x with fanins y,
// a, b and y with fanins b, c, the result is a, b, c.
array_t* xln_composite_fanin(node_t* x, node_t* y) {
    array_t* fanins = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(x); i++) {
        node_t* fanin = node_get_fanin(x, i);
        if (fanin != y)
            array_store_last(node_t*, fanins, fanin);
    }
    for (int i = 0; i < node_num_fanin(y); i++) {
        node_t* fanin = node_get_fanin(y, i);
        if (fanin != x && node_get_fanin_index(x, fanin) < 0)
            array_store_last(node_t*, fanins, fanin);
    }
    return fanins;
}

int is_anyfo_PO(node_t* node) {
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (node_type(fanout) == NODE_PO) {
            // Leaving the loop early requires closing the generator by hand.
            lsFinish(gen);
            return 1;
        }
    }
    return 0;
}
