// Orderings of a network's nodes by logic level: the ordering record kept
// in the don't-care slot while an order is computed, levels, values and the
// comparisons the orders sort with.
#include <set>

#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

// The record sits in the node's dc_slot only between odc_alloc and odc_free. The comparisons below
// read it without a null test, so every node in a sort must still hold one.
odc_t* odc(node_t* node) { return (odc_t*)node->dc_slot; }
// A sort hands over the address of an array element, and the elements are themselves node
// pointers, hence the extra dereference.
odc_t* odc_at(const void* p) { return odc(*(node_t* const*)p); }

// Comparing instead of subtracting cannot overflow for any pair of ints.
int compare(int x, int y) { return x < y ? -1 : x > y; }

} // namespace

void odc_alloc(node_t* node) {
    odc_t* record = ALLOC(odc_t, 1);
    record->index = record->level = record->value = 0;
    node->dc_slot = record;
}

void odc_free(node_t* node) {
    odc_t* record = odc(node);
    FREE(record);
    node->dc_slot = nullptr;
}

// Sets each record's level to the longest path over fanins that have records. Fanins come first in
// the order, so their levels are final when read: fanins at levels 0 and 2 give 3. Nodes without a
// record are passed over, and a node with no recorded fanin gets 0.
void find_odc_level(network_t* network) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        odc_t* record = odc(node);
        if (!record)
            continue;
        int level = 0;
        if (node->type != NODE_PI)
            for (int j = 0; j < node->nin; j++)
                if (odc(node->fanin[j]) && odc(node->fanin[j])->level + 1 > level)
                    level = odc(node->fanin[j])->level + 1;
        record->level = level;
    }
    array_free(order);
}

int odc_value(node_t* node) {
    if (node->type == NODE_PO)
        return VALUE_INFINITY;

    /* the uses in each distinct fanout that is no output */
    std::set<node_t*> seen;
    int value = 0;
    bool internal_fanout = false;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (fanout->type == NODE_PO || !seen.insert(fanout).second)
            continue;
        // Kept apart from the sum, so that a sum of 0 is not mistaken for having no fanout but
        // outputs, which gives VALUE_INFINITY.
        internal_fanout = true;
        value += factor_num_used(fanout, node);
    }
    return internal_fanout ? value : VALUE_INFINITY;
}

// The caller owns the returned array. Outputs get records as well but are left out of it.
array_t* order_nodes_elim(network_t* network) {
    /* records with index and value, in from-input order */
    array_t* from_input = network_dfs_from_input(network);
    array_t* nodes = array_make(node_t*, 0);
    for (int i = 0; i < array_length(from_input); i++) {
        node_t* node = array_item(node_t*, from_input, i);
        odc_alloc(node);
        odc(node)->index = i;
        odc(node)->value = odc_value(node);
        if (node->type != NODE_PO)
            array_store_last(node_t*, nodes, node);
    }

    /* levels, then the sort */
    find_odc_level(network);
    // Must follow find_odc_level, as every level is still 0 before it, and precede the freeing of
    // the records.
    array_sort(nodes, level_elim_cmp);

    // Runs over from_input rather than nodes, because the outputs' records have to go too.
    for (int i = 0; i < array_length(from_input); i++)
        odc_free(array_item(node_t*, from_input, i));
    array_free(from_input);
    return nodes;
}

// Higher level first, then larger value, then later index. The swapped arguments reverse the
// order: levels 3 and 1 give compare(1, 3) = -1, so level 3 comes first.
int level_node_cmp1(const void* a, const void* b) {
    odc_t *x = odc_at(a), *y = odc_at(b);
    if (x->level != y->level)
        return compare(y->level, x->level);
    if (x->value != y->value)
        return compare(y->value, x->value);
    return compare(y->index, x->index);
}

int level_node_cmp2(const void* a, const void* b) {
    odc_t *x = odc_at(a), *y = odc_at(b);
    if (x->level != y->level)
        return compare(y->level, x->level);
    return compare(y->index, x->index);
}

// Lower level first, then fewer cubes. Nodes equal in both compare as 0, and their order is left
// to the sort.
int level_node_cmp3(const void* a, const void* b) {
    odc_t *x = odc_at(a), *y = odc_at(b);
    if (x->level != y->level)
        return compare(x->level, y->level);
    return compare(node_num_cube(*(node_t* const*)a), node_num_cube(*(node_t* const*)b));
}

// Lower level first. Indices are distinct within order_nodes_elim, so no two of its nodes tie and
// the result is fully determined.
int level_elim_cmp(const void* a, const void* b) {
    odc_t *x = odc_at(a), *y = odc_at(b);
    if (x->level != y->level)
        return compare(x->level, y->level);
    return compare(y->index, x->index);
}
