// Simplification against care sets and within intervals: restrict, safe
// minimisation, squeezing and the choice between two bounds.
#include "cuPort/cuPort_internal.h"

bdd_t* bdd_minimize(bdd_t* f, bdd_t* c) {
    return bdd_handle(f->mgr, dd_restrict(f->mgr, bdd_edge(f), bdd_edge(c)));
}

bdd_t* bdd_minimize_array(bdd_t* f, array_t* c_array) {
    return bdd_successively(f, c_array, dd_restrict);
}

bdd_t* bdd_compact(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_li_compaction(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_squeeze(bdd_t* l, bdd_t* u) {
    return bdd_handle(l->mgr, dd_squeeze(l->mgr, bdd_edge(l), bdd_edge(u)));
}

bdd_t* bdd_between(bdd_t* f_min, bdd_t* f_max) {
    if (bdd_edge(f_min) == bdd_edge(f_max))
        return bdd_dup(f_min);
    /* f_min may grow anywhere below f_max */
    bdd_manager_t* mgr = f_min->mgr;
    dd_edge_t care = dd_or(mgr, bdd_edge(f_min), dd_not(bdd_edge(f_max)));
    if (!care)
        return nullptr;
    dd_edge_t r = dd_restrict(mgr, bdd_edge(f_min), care);
    dd_deref(mgr, care);
    if (!r)
        return nullptr;
    if (dd_dag_size(mgr, r) < dd_dag_size(mgr, bdd_edge(f_max)))
        return bdd_handle(mgr, r);
    dd_deref(mgr, r);
    return bdd_dup(f_max);
}
