// Quantification over arrays of variables or over cubes: existential,
// universal, of a conjunction, of an exclusive or, clipped, and the
// compatible projection.
#include "cuPort/cuPort_internal.h"

namespace {

// The quantification cube of bdd_smooth: each variable entered at its
// level (a later one replacing an earlier one there), conjoined from the
// deepest level up, so that each conjunction adds one node on top.
dd_edge_t cube_by_level(bdd_manager_t* mgr, array_t* vars) {
    std::vector<dd_edge_t> at_level(dd_var_count(mgr), DD_NO_EDGE);
    for (int i = 0; i < array_length(vars); i++) {
        dd_edge_t var = bdd_edge(bdd_element(vars, i));
        at_level[dd_level_of_index(mgr, dd_index(mgr, var))] = var;
    }
    dd_edge_t cube = DD_ONE;
    for (size_t level = at_level.size(); level-- > 0 && cube;) {
        if (!at_level[level])
            continue;
        dd_edge_t next = dd_and(mgr, at_level[level], cube);
        dd_deref(mgr, cube);
        cube = next;
    }
    return cube;
}

typedef dd_edge_t (*quantifier_t)(dd_manager_t*, dd_edge_t, dd_edge_t);
typedef dd_edge_t (*pair_quantifier_t)(dd_manager_t*, dd_edge_t, dd_edge_t, dd_edge_t);

// f quantified by the cube of the variables conjoined in array order.
bdd_t* over_array(bdd_t* f, array_t* vars, quantifier_t quantify) {
    dd_edge_t cube = bdd_conjoin_array(f->mgr, vars);
    if (!cube)
        return nullptr;
    dd_edge_t r = quantify(f->mgr, bdd_edge(f), cube);
    dd_deref(f->mgr, cube);
    return bdd_handle(f->mgr, r);
}

bdd_t* pair_over_array(bdd_t* f, bdd_t* g, array_t* vars, pair_quantifier_t quantify) {
    dd_edge_t cube = bdd_conjoin_array(f->mgr, vars);
    if (!cube)
        return nullptr;
    dd_edge_t r = quantify(f->mgr, bdd_edge(f), bdd_edge(g), cube);
    dd_deref(f->mgr, cube);
    return bdd_handle(f->mgr, r);
}

} // namespace

bdd_t* bdd_smooth(bdd_t* f, array_t* vars) {
    dd_edge_t cube = cube_by_level(f->mgr, vars);
    if (!cube)
        return nullptr;
    dd_edge_t r = dd_exist(f->mgr, bdd_edge(f), cube);
    dd_deref(f->mgr, cube);
    return bdd_handle(f->mgr, r);
}

bdd_t* bdd_smooth_with_cube(bdd_t* f, bdd_t* cube) {
    return bdd_handle(f->mgr, dd_exist(f->mgr, bdd_edge(f), bdd_edge(cube)));
}

bdd_t* bdd_and_smooth(bdd_t* f, bdd_t* g, array_t* vars) {
    return pair_over_array(f, g, vars, dd_and_exist);
}

bdd_t* bdd_and_smooth_with_cube(bdd_t* f, bdd_t* g, bdd_t* cube) {
    return bdd_handle(f->mgr, dd_and_exist(f->mgr, bdd_edge(f), bdd_edge(g), bdd_edge(cube)));
}

bdd_t* bdd_clipping_and_smooth(bdd_t* f, bdd_t* g, array_t* vars, int max_depth, int direction) {
    dd_edge_t cube = bdd_conjoin_array(f->mgr, vars);
    if (!cube)
        return nullptr;
    dd_edge_t r =
        dd_clipping_and_exist(f->mgr, bdd_edge(f), bdd_edge(g), cube, max_depth, direction);
    dd_deref(f->mgr, cube);
    return bdd_handle(f->mgr, r);
}

bdd_t* bdd_xor_smooth(bdd_t* f, bdd_t* g, array_t* vars) {
    return pair_over_array(f, g, vars, dd_xor_exist);
}

bdd_t* bdd_consensus(bdd_t* f, array_t* vars) { return over_array(f, vars, dd_forall); }

bdd_t* bdd_cproject(bdd_t* f, array_t* vars) {
    if (!f)
        bdd_port_fail(__LINE__, "bdd_cproject: invalid BDD");
    if (array_length(vars) == 0)
        bdd_port_fail(__LINE__, "bdd_cproject: no projection variables");
    /* the cube from the last variable to the first */
    bdd_manager_t* mgr = f->mgr;
    dd_edge_t cube = DD_ONE;
    for (int i = array_length(vars) - 1; i >= 0 && cube; i--) {
        dd_edge_t next = dd_and(mgr, cube, bdd_edge(bdd_element(vars, i)));
        dd_deref(mgr, cube);
        cube = next;
    }
    if (!cube)
        return nullptr;
    dd_edge_t r = dd_cprojection(mgr, bdd_edge(f), cube);
    dd_deref(mgr, cube);
    return bdd_handle(mgr, r);
}
