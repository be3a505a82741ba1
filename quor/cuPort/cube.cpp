// Cubes and single nodes of functions: cubes of variables, the top node's
// branches and variable, intersections, closest cubes, shortest paths and
// essential cubes.
#include "cuPort/cuPort_internal.h"

// A missing or empty list gives NULL, not the constant one that an empty product would be.
// Duplicate indices are passed on to dd_cube as they stand.
bdd_t* bdd_compute_cube(bdd_manager_t* mgr, array_t* var_ids) {
    if (!var_ids || array_length(var_ids) == 0)
        return nullptr;
    std::vector<int> indices;
    for (int i = 0; i < array_length(var_ids); i++) {
        int index = array_item(int, var_ids, i);
        /* the variables are made when missing */
        bdd_t* var = bdd_var_with_index(mgr, index);
        if (!var)
            return nullptr;
        // The handle served to make the variable exist. Its reference can go at once, because the
        // variable stays in the manager and dd_cube works from the indices.
        bdd_free(var);
        indices.push_back(index);
    }
    return bdd_handle(mgr, dd_cube(mgr, indices.data(), (int)indices.size()));
}

bdd_t* bdd_then(bdd_t* f) {
    dd_edge_t t = dd_then(f->mgr, bdd_edge(f));
    // dd_then lends the child without a reference, while bdd_handle takes one over. Without this
    // step the later bdd_free would give back a reference that was never taken.
    dd_ref(f->mgr, t);
    return bdd_handle(f->mgr, t);
}

bdd_t* bdd_else(bdd_t* f) {
    dd_edge_t e = dd_else(f->mgr, bdd_edge(f));
    dd_ref(f->mgr, e);
    return bdd_handle(f->mgr, e);
}

bdd_t* bdd_top_var(bdd_t* f) {
    // A constant has no top variable. The copy gives the caller a handle of its own to free, as in
    // the other case.
    if (dd_is_constant(bdd_edge(f)))
        return bdd_dup(f);
    return bdd_handle(f->mgr, dd_var(f->mgr, dd_index(f->mgr, bdd_edge(f))));
}

bdd_t* bdd_intersects(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_and(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_closest_cube(bdd_t* f, bdd_t* g, int* distance) {
    return bdd_handle(f->mgr, dd_closest_cube(f->mgr, bdd_edge(f), bdd_edge(g), distance));
}

bdd_t* bdd_shortest_path(bdd_t* f, int* weights, int* support, int* length) {
    return bdd_handle(f->mgr, dd_shortest_path(f->mgr, bdd_edge(f), weights, support, length));
}

bdd_t* bdd_find_essential_cube(bdd_t* f) {
    return bdd_handle(f->mgr, dd_find_essential(f->mgr, bdd_edge(f)));
}
