// ADDs from BDDs, variables and cubes; if-then-else over a 0-1 ADD and the
// complement of an ADD.
#include "bdd/step_support.h"

namespace {

// Builds ADDs whose edges the caller owns, by recursion on the top variable. If-then-else settles
// its terminal cases, then splits all three operands at their highest level and joins the branch
// results, caching each triple. Conversion and complement only remap terminals, while a cube is a
// running product of literals.
dd_edge_t ite_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) {
    /* terminal cases */
    if (f == DD_ONE || g == h)
        return dd_copy(m, g);
    dd_edge_t zero = dd_add_zero(m);
    if (f == zero)
        return dd_copy(m, h);
    // Giving back f itself relies on f being 0-1: picking 1 where f is 1 and 0 where f is 0 yields
    // f.
    if (g == DD_ONE && h == zero)
        return dd_copy(m, f);
    dd_edge_t r = dd_cache_find_owned(m, DD_OP_ADD_ITE, f, g, h);
    if (r)
        return r;

    int top = dd_top_level(m, {f, g, h});
    dd_edge_t ft, fe, gt, ge, ht, he;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    dd_branches(m, h, top, &ht, &he);
    dd_edge_t t = ite_step(m, ft, gt, ht);
    if (!t)
        return DD_NO_EDGE;
    r = dd_join_owned(m, top, t, ite_step(m, fe, ge, he));
    if (r)
        dd_cache_insert(m, DD_OP_ADD_ITE, f, g, h, r);
    return r;
}

// The literal of a variable as a 0-1 ADD: x for phase 1, 1 - x for phase 0.
dd_edge_t literal(dd_manager_t* m, int index, int phase) {
    if (index < 0 || index >= dd_var_count(m))
        return DD_NO_EDGE;
    dd_edge_t zero = dd_add_zero(m);
    if (!zero)
        return DD_NO_EDGE;
    int level = dd_level_of_index(m, index);
    return phase ? dd_node_at_level(m, level, DD_ONE, zero)
                 : dd_node_at_level(m, level, zero, DD_ONE);
}

} // namespace

dd_edge_t dd_bdd_to_add(dd_manager_t* m, dd_edge_t f) {
    return dd_map_terminals(m, f,
                            [m](dd_edge_t t) { return t == DD_ONE ? DD_ONE : dd_add_zero(m); });
}

dd_edge_t dd_add_ite(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) {
    return ite_step(m, f, g, h);
}

// Every terminal but zero becomes zero: 0, 1 and 5 turn into 1, 0 and 0.
dd_edge_t dd_add_cmpl(dd_manager_t* m, dd_edge_t f) {
    return dd_map_terminals(
        m, f, [m](dd_edge_t t) { return t == dd_add_zero(m) ? DD_ONE : dd_add_zero(m); });
}

dd_edge_t dd_add_ith_var(dd_manager_t* m, int index) { return literal(m, index, 1); }

// A count of 0 gives the constant one, and null phases make all literals positive. Indices {0, 2}
// with phases {1, 0} give x0 * (1 - x2).
dd_edge_t dd_add_compute_cube(dd_manager_t* m, const int* indices, const int* phases, int count) {
    dd_edge_t cube = DD_ONE;
    for (int i = 0; i < count && cube; i++) {
        dd_edge_t factor = literal(m, indices[i], phases ? phases[i] : 1);
        dd_edge_t next = factor ? dd_add_apply(m, dd_add_times, nullptr, cube, factor) : DD_NO_EDGE;
        // The old cube and the factor are given up on failure too; a bad index leaves next at
        // DD_NO_EDGE, which ends the loop and is returned.
        cube = dd_consume2(m, next, cube, factor);
    }
    return cube;
}
