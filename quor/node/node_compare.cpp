// Comparing node functions: containment and equality over the common base,
// equality with fanins matched by name, and containment of fanin sets.
#include <cstdlib>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

// 1 when every cube of A is covered by the cubes of B; the cube space must
// fit them.
int cover_covers(const set_family_t* B, const set_family_t* A) {
    cubelist_t T = cube1list(B);
    int covered = 1;
    for (int c = 0; covered && c < A->count; c++)
        covered = cube_is_covered(T, sf_set(A, c));
    free_cubelist(T);
    return covered;
}

void release_base(node_t** fanin, set_family_t* Ff, set_family_t* Fg) {
    FREE(fanin);
    sf_free(Ff);
    sf_free(Fg);
}

} // namespace

int node_contains(node_t* f, node_t* g) {
    node_require_function(f, node_source, 283, "node_contains: node does not have a function");
    node_require_function(g, node_source, 283, "node_contains: node does not have a function");
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base(f, g, &fanin, &nin, &Ff, &Fg);
    define_cube_size(nin);
    int contains = cover_covers(Ff, Fg);
    release_base(fanin, Ff, Fg);
    return contains;
}

int node_equal(node_t* f, node_t* g) { return node_contains(f, g) && node_contains(g, f); }

int node_equal_by_name(node_t* f, node_t* g) {
    /* inputs and outputs: equal in type */
    bool f_io = f->type == NODE_PI || f->type == NODE_PO;
    if (f_io || g->type == NODE_PI || g->type == NODE_PO)
        return f_io && f->type == g->type;

    node_require_function(f, node_source, 340, "node_equal_by_name: node does not have a function");
    node_require_function(g, node_source, 340, "node_equal_by_name: node does not have a function");
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base_by_name(f, g, &fanin, &nin, &Ff, &Fg);
    int equal;
    if (nin == 0) {
        equal = Ff->count == Fg->count;
    } else {
        define_cube_size(nin);
        equal = cover_covers(Fg, Ff) && cover_covers(Ff, Fg);
    }
    release_base(fanin, Ff, Fg);
    return equal;
}

int node_base_contain(node_t* f, node_t* g) {
    if (g->nin > f->nin)
        return 0;
    if (g->nin == 0)
        return 1;

    /* few fanins: each of g's looked for among f's */
    if (f->nin * g->nin <= 256) {
        for (int i = 0; i < g->nin; i++)
            if (node_get_fanin_index(f, g->fanin[i]) < 0)
                return 0;
        return 1;
    }

    /* both fanin lists in id order, walked together */
    node_t** f_fanins = nodevec_dup(f->fanin, f->nin);
    node_t** g_fanins = nodevec_dup(g->fanin, g->nin);
    qsort(f_fanins, f->nin, sizeof(node_t*), node_order_by_id);
    qsort(g_fanins, g->nin, sizeof(node_t*), node_order_by_id);
    int contained = 1;
    for (int i = 0, j = 0; contained && i < g->nin; i++) {
        while (j < f->nin && f_fanins[j]->id < g_fanins[i]->id)
            j++;
        contained = j < f->nin && f_fanins[j] == g_fanins[i];
    }
    FREE(f_fanins);
    FREE(g_fanins);
    return contained;
}

int node_compare_id(const void* pa, const void* pb) { return node_order_by_id(pa, pb); }
