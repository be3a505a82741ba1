// Tests and measures of functions: equality, implication, counts, sizes,
// supports, cube and unateness tests, correlation, and the compare and hash
// functions of tables keyed by handles.
#include "cuPort/cuPort_internal.h"

// BDDs are canonical within a manager, so equal functions have equal edges and one comparison
// decides. Both handles must belong to the same manager.
int bdd_equal(bdd_t* f, bdd_t* g) { return bdd_edge(f) == bdd_edge(g); }

int bdd_is_tautology(bdd_t* f, int phase) { return bdd_edge(f) == (phase ? DD_ONE : DD_ZERO); }

int bdd_leq(bdd_t* f, bdd_t* g, int f_phase, int g_phase) {
    return dd_leq(f->mgr, bdd_phased(f, f_phase), bdd_phased(g, g_phase));
}

// With g_phase nonzero f must imply all the elements, and the first that fails settles it. With
// g_phase 0 one element whose complement f implies is enough for 1. An empty array therefore gives
// 1 in the first case and 0 in the second.
int bdd_leq_array(bdd_t* f, array_t* g_array, int f_phase, int g_phase) {
    dd_edge_t below = bdd_phased(f, f_phase);
    for (int i = 0; i < array_length(g_array); i++) {
        int implied = dd_leq(f->mgr, below, bdd_phased(bdd_element(g_array, i), g_phase));
        if (g_phase && !implied)
            return 0;
        if (!g_phase && implied)
            return 1;
    }
    return g_phase ? 1 : 0;
}

int bdd_equal_mod_care_set(bdd_t* f, bdd_t* g, bdd_t* care) {
    // Outside the care set the functions may differ, so its complement is the exception passed to
    // both implications. Together the two directions make an equality on the care set.
    dd_edge_t dont_care = dd_not(bdd_edge(care));
    return dd_leq_unless(f->mgr, bdd_edge(f), bdd_edge(g), dont_care) &&
           dd_leq_unless(f->mgr, bdd_edge(g), bdd_edge(f), dont_care);
}

int bdd_lequal_mod_care_set(bdd_t* f, bdd_t* g, int f_phase, int g_phase, bdd_t* care) {
    return dd_leq_unless(f->mgr, bdd_phased(f, f_phase), bdd_phased(g, g_phase),
                         dd_not(bdd_edge(care)));
}

double bdd_count_onset(bdd_t* f, array_t* var_array) {
    // Just the length of var_array counts, not which variables it holds. A single variable has 1
    // minterm over one variable and 4 over three.
    return dd_count_minterm(f->mgr, bdd_edge(f), array_length(var_array));
}

int bdd_size(bdd_t* f) { return dd_dag_size(f->mgr, bdd_edge(f)); }

int bdd_size_multiple(array_t* array) {
    // The manager is taken from the first element, so an empty array has to be answered before
    // that.
    if (array_length(array) == 0)
        return 0;
    std::vector<dd_edge_t> functions;
    for (int i = 0; i < array_length(array); i++)
        functions.push_back(bdd_edge(bdd_element(array, i)));
    return dd_sharing_size(bdd_element(array, 0)->mgr, functions.data(), (int)functions.size());
}

int bdd_top_var_id(bdd_t* f) { return dd_index(f->mgr, bdd_edge(f)); }

int bdd_top_var_level(bdd_manager_t* mgr, bdd_t* f) { return dd_level(mgr, bdd_edge(f)); }

int bdd_get_id_from_level(bdd_manager_t* mgr, long level) {
    // The constant's level maps to itself and must be tested before the range check, since it
    // names no variable. The range is checked on the long, before the cast to int could cut it.
    if (level == DD_CONSTANT_INDEX)
        return DD_CONSTANT_INDEX;
    if (level < 0 || level >= dd_var_count(mgr))
        return -1;
    return dd_index_at_level(mgr, (int)level);
}

var_set_t* bdd_get_support(bdd_t* f) {
    int n = dd_var_count(f->mgr);
    std::vector<char> in_support(n);
    dd_support(f->mgr, bdd_edge(f), in_support.data());
    var_set_t* support = var_set_new(n);
    for (int i = 0; i < n; i++)
        if (in_support[i])
            var_set_set_elt(support, i);
    return support;
}

int bdd_is_support_var(bdd_t* f, bdd_t* var) {
    return bdd_is_support_var_id(f, dd_index(var->mgr, bdd_edge(var)));
}

// There are three answers: 1 for found, 0 for not in the support and -1 when the support cube
// could not be built. A plain truth test would take the failure for a yes.
int bdd_is_support_var_id(bdd_t* f, int index) {
    /* a walk of the support cube */
    dd_edge_t cube = dd_support_cube(f->mgr, bdd_edge(f));
    if (!cube)
        return -1;
    int found = 0;
    // The support cube is a product of uncomplemented variables, so the then child leads to the
    // next one until the constant. These children are borrowed from the cube, which is why it is
    // released after the walk and the children are not.
    for (dd_edge_t c = cube; !dd_is_constant(c) && !found; c = dd_then(f->mgr, c))
        found = dd_index(f->mgr, c) == index;
    dd_deref(f->mgr, cube);
    return found;
}

array_t* bdd_get_varids(array_t* var_array) {
    array_t* ids = array_make(int, array_length(var_array));
    for (int index : bdd_indices_of(var_array))
        array_store_last(int, ids, index);
    return ids;
}

int bdd_var_is_dependent(bdd_t* f, bdd_t* var) {
    return dd_var_is_dependent(f->mgr, bdd_edge(f), dd_index(var->mgr, bdd_edge(var)));
}

int bdd_is_cube(bdd_t* f) {
    // Both stops end the program; no error value is returned for a bad handle.
    if (!f)
        bdd_port_fail(__LINE__, "bdd_is_cube: invalid BDD");
    if (f->free)
        bdd_port_fail(__LINE__, "Freed BDD passed to bdd_is_cube");
    return dd_is_cube(f->mgr, bdd_edge(f));
}

double bdd_correlation(bdd_t* f, bdd_t* g) {
    return dd_correlation(f->mgr, bdd_edge(f), bdd_edge(g));
}

int bdd_estimate_cofactor(bdd_t* f, bdd_t* var, int phase) {
    /* the cofactor's exact size */
    dd_edge_t literal = bdd_phased(var, phase);
    dd_edge_t cofactor = dd_cofactor(f->mgr, bdd_edge(f), literal);
    if (!cofactor)
        return -1;
    // The size must be read while the cofactor is still referenced. Nothing of it remains for the
    // caller, who gets the number or -1 on failure.
    int size = dd_dag_size(f->mgr, cofactor);
    dd_deref(f->mgr, cofactor);
    return size;
}

int bdd_test_unate(bdd_t* f, int index, int phase) {
    return phase ? dd_is_increasing(f->mgr, bdd_edge(f), index)
                 : dd_is_decreasing(f->mgr, bdd_edge(f), index);
}

// As with strcmp, 0 means equal. The edges are compared and not the handle addresses, so two
// handles on the same function are the same key.
int bdd_ptrcmp(const char* f, const char* g) {
    return bdd_edge((const bdd_t*)f) != bdd_edge((const bdd_t*)g);
}

// The hash comes from the edge too, because keys that bdd_ptrcmp finds equal must share a bucket.
// The two lowest bits are dropped, so a function and its complement collide: edges 12 and 13 both
// become 3, which is bucket 3 in a table of 11. The size must not be 0.
int bdd_ptrhash(const char* f, int size) {
    return (int)((bdd_edge((const bdd_t*)f) >> 2) % (unsigned int)size);
}
