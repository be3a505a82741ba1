// ZDD operations on raw nodes: families, covers and ZDD variables.
#include "cuPort/cuPort_internal.h"

namespace {

// E and N translate between the node pointers of this interface and the edges the dd_ functions
// work on: a wrapper passes its nodes through E and a resulting edge back through N.
inline dd_edge_t E(bdd_node_t* node) { return bdd_node_edge(node); }
inline bdd_node_t* N(dd_edge_t edge) { return bdd_edge_node(edge); }

} // namespace

// The last parameter is called E_node because one named E would hide the conversion function E
// that the body calls.
bdd_node_t* bdd_zdd_get_node(bdd_manager_t* mgr, int id, bdd_node_t* T, bdd_node_t* E_node) {
    return N(dd_zdd_node(mgr, id, E(T), E(E_node)));
}
bdd_node_t* bdd_zdd_product(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_product(mgr, E(f), E(g)));
}
// Makes the same call as bdd_zdd_product, so the two are interchangeable; the other _recur forms
// below match their plain forms in the same way.
bdd_node_t* bdd_zdd_product_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_product(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_union(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_union(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_union_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_union(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_weak_div(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_weak_div(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_weak_div_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_weak_div(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_isop(bdd_manager_t* mgr, bdd_node_t* L, bdd_node_t* U, bdd_node_t** zdd_I) {
    // Starts at DD_NO_EDGE so that *zdd_I gets a defined value even if dd_zdd_isop leaves the
    // cover unset; *zdd_I is written whatever r turns out to be.
    dd_edge_t cover = DD_NO_EDGE;
    dd_edge_t r = dd_zdd_isop(mgr, E(L), E(U), &cover);
    *zdd_I = N(cover);
    return N(r);
}
bdd_node_t* bdd_zdd_isop_recur(bdd_manager_t* mgr, bdd_node_t* L, bdd_node_t* U,
                               bdd_node_t** zdd_I) {
    return bdd_zdd_isop(mgr, L, U, zdd_I);
}
int bdd_zdd_get_cofactors3(bdd_manager_t* mgr, bdd_node_t* f, int v, bdd_node_t** f1,
                           bdd_node_t** f0, bdd_node_t** fd) {
    // These start uninitialised, so they may be read only after the call reports success; on
    // failure the function returns 0 and the caller's three outputs keep their old values.
    dd_edge_t e1, e0, ed;
    if (!dd_zdd_cofactors3(mgr, E(f), v, &e1, &e0, &ed))
        return 0;
    *f1 = N(e1);
    *f0 = N(e0);
    *fd = N(ed);
    return 1;
}
bdd_node_t* bdd_zdd_diff(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_diff(mgr, E(f), E(g)));
}
bdd_node_t* bdd_zdd_diff_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_zdd_diff(mgr, E(f), E(g)));
}
double bdd_zdd_count(bdd_manager_t* mgr, bdd_node_t* f) { return dd_zdd_count(mgr, E(f)); }
bdd_node_t* bdd_zdd_complement(bdd_manager_t* mgr, bdd_node_t* node) {
    return N(dd_zdd_complement(mgr, E(node)));
}
bdd_node_t* bdd_make_bdd_from_zdd_cover(bdd_manager_t* mgr, bdd_node_t* node) {
    return N(dd_make_bdd_from_zdd_cover(mgr, E(node)));
}
int bdd_zdd_vars_from_bdd_vars(bdd_manager_t* mgr, int multiplicity) {
    return dd_zdd_vars_from_bdd_vars(mgr, multiplicity);
}
void bdd_recursive_deref_zdd(bdd_manager_t* mgr, bdd_node_t* f) { dd_deref(mgr, E(f)); }
int bdd_num_zdd_vars(bdd_manager_t* mgr) { return dd_zdd_var_count(mgr); }
int bdd_read_zdd_level(bdd_manager_t* mgr, int index) {
    // The constant index is its own level. It is tested first so that the range check below cannot
    // turn it into -1.
    if (index == DD_CONSTANT_INDEX)
        return DD_CONSTANT_INDEX;
    if (index < 0 || index >= dd_zdd_var_count(mgr))
        return -1;
    return dd_zdd_level_of_index(mgr, index);
}
