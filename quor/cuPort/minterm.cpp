// Minterms picked from functions, subsets by mask variables, essential
// variables and the minterm fractions of the positive cofactors.
#include "cuPort/cuPort_internal.h"
#include "util/util.h"

bdd_t* bdd_pick_one_minterm(bdd_t* f, array_t* var_array) {
    std::vector<int> vars = bdd_indices_of(var_array);
    return bdd_handle(f->mgr,
                      dd_pick_one_minterm(f->mgr, bdd_edge(f), vars.data(), (int)vars.size()));
}

array_t* bdd_bdd_pick_arbitrary_minterms(bdd_t* f, array_t* var_array, int n, int k) {
    // Asking for no minterms is a valid request with an empty array as its answer; NULL is kept
    // for failure.
    if (k <= 0)
        return array_make(bdd_t*, 0);
    std::vector<int> vars = bdd_indices_of(var_array);
    // n can shorten the list but not lengthen it: of five variables, 3 keeps the first three and 9
    // keeps all five. A negative n keeps none.
    if (n < (int)vars.size())
        vars.resize(n < 0 ? 0 : n);
    std::vector<dd_edge_t> minterms(k);
    if (!dd_pick_minterms(f->mgr, bdd_edge(f), vars.data(), (int)vars.size(), k, minterms.data()))
        return nullptr;
    // The references of the k minterms pass to the handles, or are released there if one of them
    // is no edge.
    return bdd_handle_array(f->mgr, minterms);
}

bdd_t* bdd_subset_with_mask_vars(bdd_t* f, array_t* var_array, array_t* mask_array) {
    std::vector<int> vars = bdd_indices_of(var_array), mask = bdd_indices_of(mask_array);
    return bdd_handle(f->mgr,
                      dd_subset_with_mask_vars(f->mgr, bdd_edge(f), vars.data(), (int)vars.size(),
                                               mask.data(), (int)mask.size()));
}

array_t* bdd_find_essential(bdd_t* f) {
    bdd_manager_t* mgr = f->mgr;
    dd_edge_t cube = dd_find_essential(mgr, bdd_edge(f));
    if (!cube)
        return nullptr;
    /* down the cube: into the then child unless it is a constant */
    std::vector<dd_edge_t> variables;
    // A negative literal has a constant then child, so the walk goes on through the else child.
    // For a and not b, the then child of a leads to b, whose two children are constants, and the
    // loop ends. After a last positive literal the else child is constant as well. A function
    // without essential variables has the cube one and gives an empty array.
    for (dd_edge_t c = cube; !dd_is_constant(c);) {
        // The plain variable is stored for literals of either sign, so the polarity is not
        // reported. dd_var hands out a reference, which the handle takes over.
        variables.push_back(dd_var(mgr, dd_index(mgr, c)));
        dd_edge_t t = dd_then(mgr, c);
        c = dd_is_constant(t) ? dd_else(mgr, c) : t;
    }
    dd_deref(mgr, cube);
    return bdd_handle_array(mgr, variables);
}

double* bdd_cof_minterm(bdd_t* f) {
    // The array has one entry more than there are variables. It belongs to the caller.
    double* fractions = ALLOC(double, dd_var_count(f->mgr) + 1);
    if (!dd_cof_minterm(f->mgr, bdd_edge(f), fractions))
        FREE(fractions);
    return fractions;
}
