// Bringing a node's cover to minimum base (no fanin twice, every fanin used,
// no cube contained in another), distance-1 merging of its cubes, and the
// replacement of a node's fanins and cover.
#include "network/network.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// 1 when no fanin stands twice, found by comparing every pair of a short
// fanin list; 0 when one repeats or the list is too long to compare so.
bool surely_distinct(const node_t* f) {
    if (f->nin > 16)
        return false;
    for (int i = 1; i < f->nin; i++)
        for (int j = 0; j < i; j++)
            if (f->fanin[i] == f->fanin[j])
                return false;
    return true;
}

// Merges repeated fanins: the cover re-expressed over the distinct fanins in
// id order. Afterwards no fanin stands twice.
void merge_repeated_fanins(node_t* f) {
    if (f->fanins_distinct)
        return;
    if (surely_distinct(f)) {
        f->fanins_distinct = 1;
        return;
    }
    int n;
    node_t** distinct = node_distinct_by_id(f->fanin, f->nin, &n);
    if (n < f->nin)
        node_replace_internal(f, distinct, n, node_sf_adjust(f, distinct, n));
    else
        FREE(distinct);
    f->fanins_distinct = 1;
}

// Drops the fanins that no cube uses (both parts left in the intersection of
// all cubes), keeping the others in their order.
void drop_unused_fanins(node_t* f) {
    set_t common = sf_and(f->F);
    int n = 0;
    for (int i = 0; i < f->nin; i++)
        n += node_variable_bits(common, i) != 3;
    if (n == f->nin) {
        set_free(common);
        return;
    }
    node_t** used = n > 0 ? ALLOC(node_t*, n) : nullptr;
    n = 0;
    for (int i = 0; i < f->nin; i++)
        if (node_variable_bits(common, i) != 3)
            used[n++] = f->fanin[i];
    set_free(common);
    node_replace_internal(f, used, n, node_sf_adjust(f, used, n));
}

} // namespace

void node_minimum_base(node_t* f) {
    if (f->type == NODE_PI || f->type == NODE_PO)
        return;
    node_require_function(f, nodemisc_source, 240,
                          "node_minimum_base: node does not have a function");

    /* one variable per fanin */
    merge_repeated_fanins(f);

    /* no fanins left: constant 0 or 1 */
    if (f->nin == 0) {
        if (f->F->count > 1)
            f->F->count = 1;
        return;
    }

    /* no cube contained in another, then no fanin unused */
    if (!f->cover_minimal)
        f->F = sf_contain(f->F);
    drop_unused_fanins(f);
    f->fanins_distinct = 1;
    f->cover_minimal = 1;
}

void node_remove_dup_fanin(node_t* f) {
    if (f->F)
        merge_repeated_fanins(f);
}

void node_scc(node_t* f) {
    f->fanins_distinct = 0;
    f->cover_minimal = 0;
    node_minimum_base(f);
}

void node_d1merge(node_t* f) {
    if (!f->F)
        return;

    /* merge over every variable until the literals stop decreasing */
    define_cube_size(f->nin);
    int before;
    do {
        before = node_cover_literals(f->F, f->nin);
        for (int v = 0; v < f->nin; v++)
            f->F = d1merge(f->F, v);
    } while (node_cover_literals(f->F, f->nin) < before);

    /* a merged cube may now contain another */
    f->cover_minimal = 0;
    node_minimum_base(f);
}

void node_replace(node_t* f, node_t* g) {
    node_require_function(g, nodemisc_source, 348, "node_replace: node does not have a function");
    node_replace_internal(f, g->fanin, g->nin, g->F);
    f->fanins_distinct = g->fanins_distinct;
    f->cover_minimal = g->cover_minimal;

    /* g gave its fanins and cover away */
    g->fanin = nullptr;
    g->nin = 0;
    g->F = nullptr;
    g->fanins_distinct = 0;
    g->cover_minimal = 0;
    node_free(g);
}

void node_replace_internal(node_t* f, node_t** fanin, int nin, set_family_t* F) {
    /* an input with a function is an input no longer */
    if (f->type == NODE_PI) {
        if (f->network)
            network_change_node_type(f->network, f, NODE_INTERNAL);
        else
            f->type = NODE_UNASSIGNED;
    }

    /* the new fanins and cover, with the fanout records moved */
    if (f->network)
        fanin_remove_fanout(f);
    FREE(f->fanin);
    if (f->F)
        sf_free(f->F);
    f->fanin = fanin;
    f->nin = nin;
    f->F = F;
    if (f->network)
        fanin_add_fanout(f);

    node_invalid(f);
    f->fanin_changed = 1;
}
