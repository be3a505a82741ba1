// Cofactors, composition and renaming of variables.
#include "cuPort/cuPort_internal.h"

// Builds new functions by replacing or fixing variables, leaving the input functions untouched.
// Renaming turns old and new variable lists into a permutation over the manager's variables, which
// is then applied to one function or to an array of them. Composition takes one variable or a
// whole table of functions, and cofactoring by an array folds an operation over its elements.
// Intermediate edges hold references that are released once the next result exists.
bdd_t* bdd_successively(bdd_t* f, array_t* array,
                        dd_edge_t (*op)(dd_manager_t*, dd_edge_t, dd_edge_t)) {
    bdd_manager_t* mgr = f->mgr;
    dd_edge_t r = bdd_edge(f);
    // The loop releases r at each step, so it needs a reference of its own beside the one f holds.
    dd_ref(mgr, r);
    for (int i = 0; i < array_length(array) && r; i++) {
        dd_edge_t next = op(mgr, r, bdd_edge(bdd_element(array, i)));
        dd_deref(mgr, r);
        r = next;
    }
    return bdd_handle(mgr, r);
}

namespace {

// The permutation that renames old_i to new_i and keeps the others.
std::vector<int> renaming(bdd_manager_t* mgr, array_t* old_array, array_t* new_array) {
    std::vector<int> permutation(dd_var_count(mgr));
    for (size_t i = 0; i < permutation.size(); i++)
        permutation[i] = (int)i;
    std::vector<int> from = bdd_indices_of(old_array), to = bdd_indices_of(new_array);
    // Pairs beyond the shorter list are ignored. With four variables, old {0, 2} and new {2, 0}
    // give {2, 1, 0, 3}, a swap.
    for (size_t i = 0; i < from.size() && i < to.size(); i++)
        permutation[from[i]] = to[i];
    return permutation;
}

array_t* each_permuted(array_t* f_array, const int* permutation) {
    // The manager comes from the first element, so an empty array has to be answered before that.
    if (array_length(f_array) == 0)
        return array_make(bdd_t*, 0);
    bdd_manager_t* mgr = bdd_element(f_array, 0)->mgr;
    std::vector<dd_edge_t> results;
    for (int i = 0; i < array_length(f_array); i++) {
        results.push_back(dd_permute(mgr, bdd_edge(bdd_element(f_array, i)), permutation));
        // A failed result stays as the last entry, which lets bdd_handle_array see it.
        if (!results.back())
            break;
    }
    return bdd_handle_array(mgr, results);
}

} // namespace

bdd_t* bdd_cofactor(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_constrain(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_cofactor_array(bdd_t* f, array_t* g_array) {
    return bdd_successively(f, g_array, dd_constrain);
}

bdd_t* bdd_var_cofactor(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_cofactor(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_compose(bdd_t* f, bdd_t* v, bdd_t* g) {
    // Only the index of v's top variable is used.
    int index = dd_index(f->mgr, bdd_edge(v));
    return bdd_handle(f->mgr, dd_compose(f->mgr, bdd_edge(f), bdd_edge(g), index));
}

bdd_t* bdd_vector_compose(bdd_t* f, array_t* vars, array_t* funcs) {
    bdd_manager_t* mgr = f->mgr;
    /* every variable stands for itself unless listed */
    int n = dd_var_count(mgr);
    std::vector<dd_edge_t> table(n);
    for (int i = 0; i < n; i++)
        table[i] = dd_var(mgr, i);
    std::vector<int> listed = bdd_indices_of(vars);
    for (size_t i = 0; i < listed.size() && (int)i < array_length(funcs); i++) {
        // Each table slot owns one reference, so the old edge is released before the replacement
        // is stored and referenced. If a variable is listed twice, the later function wins.
        dd_deref(mgr, table[listed[i]]);
        table[listed[i]] = bdd_edge(bdd_element(funcs, (int)i));
        dd_ref(mgr, table[listed[i]]);
    }
    dd_edge_t r = dd_vector_compose(mgr, bdd_edge(f), table.data());
    // The table's references must last until the composition is done.
    for (dd_edge_t e : table)
        dd_deref(mgr, e);
    return bdd_handle(mgr, r);
}

bdd_t* bdd_substitute(bdd_t* f, array_t* old_array, array_t* new_array) {
    std::vector<int> permutation = renaming(f->mgr, old_array, new_array);
    return bdd_handle(f->mgr, dd_permute(f->mgr, bdd_edge(f), permutation.data()));
}

bdd_t* bdd_substitute_with_permut(bdd_t* f, int* permutation) {
    return bdd_handle(f->mgr, dd_permute(f->mgr, bdd_edge(f), permutation));
}

array_t* bdd_substitute_array(array_t* f_array, array_t* old_array, array_t* new_array) {
    if (array_length(f_array) == 0)
        return array_make(bdd_t*, 0);
    bdd_manager_t* mgr = bdd_element(f_array, 0)->mgr;
    std::vector<int> permutation = renaming(mgr, old_array, new_array);
    return each_permuted(f_array, permutation.data());
}

array_t* bdd_substitute_array_with_permut(array_t* f_array, int* permutation) {
    return each_permuted(f_array, permutation);
}
