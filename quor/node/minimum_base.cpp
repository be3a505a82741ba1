// Bringing a node's cover to minimum base (no fanin twice, every fanin used,
// no cube contained in another), distance-1 merging of its cubes, and the
// replacement of a node's fanins and cover.
#include <algorithm>

#include "network/network.h"
#include "node/cube_parts.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// 1 when no fanin stands twice, found by comparing every pair of a short
// fanin list; 0 when one repeats or the list is too long to compare so.
bool surely_distinct(node_t* const* fanin, int nin) {
    if (nin > 16)
        return false;
    for (int i = 1; i < nin; i++)
        for (int j = 0; j < i; j++)
            if (fanin[i] == fanin[j])
                return false;
    return true;
}

// Merges repeated fanins: the cover re-expressed over the distinct fanins in
// id order. Afterwards no fanin stands twice.
void merge_repeated_fanins(node_t* f) {
    if (f->fanins_distinct)
        return;
    if (surely_distinct(f->fanin, f->nin)) {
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

// The fanins some cube of F uses (both parts left in the intersection of all
// cubes marks an unused one), in their order: a new array of *n, or null
// when every fanin is used.
node_t** used_fanins(set_family_t* F, node_t** fanin, int nin, int* n) {
    node_common_parts_t common(F);
    *n = 0;
    for (int i = 0; i < nin; i++)
        *n += common.variable_bits(i) != 3;
    node_t** used = nullptr;
    if (*n < nin) {
        used = *n > 0 ? ALLOC(node_t*, *n) : nullptr;
        int k = 0;
        for (int i = 0; i < nin; i++)
            if (common.variable_bits(i) != 3)
                used[k++] = fanin[i];
    }
    return used;
}

// Keeps in F, in place, only the variables marked in `kept` (n of them, at
// least one), each cube re-expressed over them in their order: the cubes a
// re-expression over the kept fanins gives (the same parts of each kept
// variable, nothing beyond), with F over 2 * n parts afterwards.
void keep_variables(set_family_t* F, int nin, const char* kept, int n) {
    int words = words_for_size(2 * n);
    util_small_buffer_t<unsigned int, 9> buffer(words + 1);
    unsigned int* cube = buffer.data();
    for (int c = 0; c < F->count; c++) {
        const unsigned int* old_cube = sf_set(F, c);
        if (node_has_empty_variable(old_cube, nin))
            fail(nodemisc_source, 209, "do_sf_permute: improper set encountered\n");
        set_clear(cube, 2 * n);
        for (int i = 0, k = 0; i < nin; i++)
            if (kept[i]) {
                cube[(2 * k) / 32 + 1] |= node_variable_bits(old_cube, i) << ((2 * k) % 32);
                k++;
            }
        std::copy(cube, cube + words + 1, F->data + (long)c * (words + 1));
    }
    F->sf_size = 2 * n;
    F->set_words = words + 1;
}

// Drops the fanins that no cube uses, keeping the others in their order.
void drop_unused_fanins(node_t* f) {
    int n;
    node_t** used = used_fanins(f->F, f->fanin, f->nin, &n);
    if (n < f->nin)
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
    int nin = g->nin;
    node_replace_internal(f, node_take_fanin_array(g), nin, g->F);
    f->fanins_distinct = g->fanins_distinct;
    f->cover_minimal = g->cover_minimal;

    /* g gave its fanins and cover away */
    g->nin = 0;
    g->F = nullptr;
    g->fanins_distinct = 0;
    g->cover_minimal = 0;
    node_free(g);
}

namespace {

// node_replace_internal; with take_fanins, a node of a network keeps a short
// fanin array in its block of fanout records.
void replace_fanins_and_cover(node_t* f, node_t** fanin, int nin, set_family_t* F,
                              bool take_fanins) {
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
    node_free_fanin_array(f);
    if (f->F)
        sf_free(f->F);
    f->fanin = fanin;
    f->nin = nin;
    f->F = F;
    if (f->network) {
        if (take_fanins)
            node_add_fanout_taking_fanins(f);
        else
            fanin_add_fanout(f);
    }

    node_invalid(f);
    f->fanin_changed = 1;
}

} // namespace

void node_replace_internal(node_t* f, node_t** fanin, int nin, set_family_t* F) {
    replace_fanins_and_cover(f, fanin, nin, F, false);
}

void node_replace_in_minimum_base(node_t* f, node_t** fanin, int nin, set_family_t* F) {
    if (!surely_distinct(fanin, nin)) {
        node_replace_internal(f, fanin, nin, F);
        node_scc(f);
        return;
    }

    /* no cube contained in another */
    F = sf_contain(F);

    /* the cover re-expressed over the fanins it uses, as drop_unused_fanins
       would: the unused variables leave the cubes and the fanin array in
       place; with none used, a constant */
    util_small_buffer_t<char, 32> kept(nin);
    int n = 0;
    {
        node_common_parts_t common(F);
        for (int i = 0; i < nin; i++)
            n += kept[i] = common.variable_bits(i) != 3;
    }
    if (n == 0) {
        set_family_t* constant = node_constant_cover(F->count > 0);
        sf_free(F);
        FREE(fanin);
        F = constant;
        nin = 0;
    } else if (n < nin) {
        keep_variables(F, nin, kept.data(), n);
        for (int i = 0, k = 0; i < nin; i++)
            if (kept[i])
                fanin[k++] = fanin[i];
        nin = n;
    }

    /* the node takes them over once */
    replace_fanins_and_cover(f, fanin, nin, F, true);
    f->fanins_distinct = 1;
    f->cover_minimal = 1;
}

node_common_parts_t::node_common_parts_t(const set_family_t* F) : set(F->set_words) {
    int data_words = F->set_words - 1;
    for (int w = 1; w <= data_words; w++)
        set[w] = ~0u;
    for (int c = 0; c < F->count; c++) {
        const unsigned int* cube = sf_set(F, c);
        for (int w = 1; w <= data_words; w++)
            set[w] &= cube[w];
    }
}
