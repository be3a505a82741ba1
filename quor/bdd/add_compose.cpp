// Substitution in ADDs: 0-1 ADDs for variables (one, all at once, or one
// after another), the general form with weights on both branches, and
// renaming.
#include <numeric>
#include <vector>

#include "bdd/step_support.h"

namespace {

// The deepest level whose variable functions[] changes: below it f stays
// as it is. -1 when no entry changes anything.
int deepest_changed_level(dd_manager_t* m, const dd_edge_t* functions) {
    int deepest = -1;
    for (int i = 0; i < dd_var_count(m); i++) {
        dd_edge_t own = dd_add_ith_var(m, i);
        if (!own)
            return dd_var_count(m); // no telling: substitute everywhere
        // The comparison is of edges, so an entry counts as unchanged when it is the very ADD of
        // its variable. If just the variable at level 1 of four is replaced, the result is 1 and
        // nodes at levels 2 and 3 are copied whole.
        if (functions[i] != own && dd_level_of_index(m, i) > deepest)
            deepest = dd_level_of_index(m, i);
        dd_deref(m, own);
    }
    return deepest;
}

// Substitutes for all variables at once: the functions are put in as they are and not substituted
// into again. With x replaced by y and y by x, the ADD of x becomes that of y and does not turn
// back.
dd_edge_t vector_step(dd_manager_t* m, dd_edge_t f, const dd_edge_t* functions, int deepest,
                      dd_edge_memo_t* memo) {
    if (dd_is_terminal(m, f) || dd_level(m, f) > deepest)
        return dd_copy(m, f);
    // f alone is enough as the key because functions and deepest stay the same for the life of the
    // memo; a memo must not be shared between different substitutions.
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    /* both branches substituted, then chosen by the variable's function */
    dd_edge_t t = vector_step(m, dd_then(m, f), functions, deepest, memo);
    if (!t)
        return DD_NO_EDGE;
    dd_edge_t e = vector_step(m, dd_else(m, f), functions, deepest, memo);
    if (!e)
        return dd_consume2(m, DD_NO_EDGE, t, DD_NO_EDGE);
    // An if-then-else is needed instead of a plain node, since the function and the substituted
    // branches may depend on variables at any level. t and e are released whether or not it
    // succeeds.
    r = dd_consume2(m, dd_add_ite(m, functions[dd_index(m, f)], t, e), t, e);
    return memo->remember(key, r);
}

// Each node becomes a weighted sum of its branches: constants 5 and 7 under weights 2 and 3 give 2
// * 5 + 3 * 7 = 31. There is no cut-off by level here, so the walk goes down to the terminals.
dd_edge_t general_step(dd_manager_t* m, dd_edge_t f, const dd_edge_t* on, const dd_edge_t* off,
                       dd_edge_memo_t* memo) {
    if (dd_is_terminal(m, f))
        return dd_copy(m, f);
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    int index = dd_index(m, f);
    dd_edge_t t = general_step(m, dd_then(m, f), on, off, memo);
    // After a failure each later step yields DD_NO_EDGE as well, so the two releases below serve
    // success and failure alike.
    dd_edge_t e = t ? general_step(m, dd_else(m, f), on, off, memo) : DD_NO_EDGE;
    /* on * then + off * else */
    dd_edge_t weighted_t = e ? dd_add_apply(m, dd_add_times, nullptr, on[index], t) : DD_NO_EDGE;
    dd_edge_t weighted_e =
        weighted_t ? dd_add_apply(m, dd_add_times, nullptr, off[index], e) : DD_NO_EDGE;
    r = weighted_e ? dd_add_apply(m, dd_add_plus, nullptr, weighted_t, weighted_e) : DD_NO_EDGE;
    dd_consume2(m, DD_NO_EDGE, t, e);
    dd_consume2(m, DD_NO_EDGE, weighted_t, weighted_e);
    return memo->remember(key, r);
}

// The ADDs of the variables renamed by a permutation; empty when one
// could not be made (the others released).
std::vector<dd_edge_t> renamed_variables(dd_manager_t* m, const int* permutation) {
    std::vector<dd_edge_t> functions;
    // Entry i is the ADD of variable permutation[i], which is what variable i turns into.
    // permutation needs an entry for each variable of the manager, and the caller must release the
    // edges returned.
    for (int i = 0; i < dd_var_count(m); i++) {
        dd_edge_t var = dd_add_ith_var(m, permutation[i]);
        if (!var) {
            for (dd_edge_t e : functions)
                dd_deref(m, e);
            return {};
        }
        functions.push_back(var);
    }
    return functions;
}

} // namespace

// functions is indexed by variable, not by level, and needs an entry for each variable, its own
// ADD where nothing changes. The references stay with the caller.
dd_edge_t dd_add_vector_compose(dd_manager_t* m, dd_edge_t f, const dd_edge_t* functions) {
    int deepest = deepest_changed_level(m, functions);
    dd_edge_memo_t memo(m);
    return vector_step(m, f, functions, deepest, &memo);
}

dd_edge_t dd_add_compose(dd_manager_t* m, dd_edge_t f, dd_edge_t g, int index) {
    if (index < 0 || index >= dd_var_count(m))
        return DD_NO_EDGE;
    /* every variable its own, but the one given */
    std::vector<int> identity(dd_var_count(m));
    std::iota(identity.begin(), identity.end(), 0);
    std::vector<dd_edge_t> functions = renamed_variables(m, identity.data());
    if (functions.empty())
        return DD_NO_EDGE;
    dd_edge_t own = functions[index];
    // g is only lent to the table. Its slot must get own back before the release loop, which would
    // otherwise drop the caller's reference to g and keep the one to own.
    functions[index] = g;
    dd_edge_memo_t memo(m);
    // Only this variable changes, so its level is the deepest changed one and no scan of the table
    // is needed.
    dd_edge_t r = vector_step(m, f, functions.data(), dd_level_of_index(m, index), &memo);
    functions[index] = own;
    for (dd_edge_t e : functions)
        dd_deref(m, e);
    return r;
}

dd_edge_t dd_add_general_vector_compose(dd_manager_t* m, dd_edge_t f, const dd_edge_t* on,
                                        const dd_edge_t* off) {
    dd_edge_memo_t memo(m);
    return general_step(m, f, on, off, &memo);
}

// Works from the deepest level up, each substitution acting on the result of the ones before. With
// x above y, x replaced by y and y by x, the ADD of y first becomes x and then y again, where
// dd_add_vector_compose would give x.
dd_edge_t dd_add_nonsim_compose(dd_manager_t* m, dd_edge_t f, const dd_edge_t* functions) {
    dd_edge_t r = dd_copy(m, f);
    for (int level = dd_var_count(m) - 1; level >= 0 && r; level--) {
        int index = dd_index_at_level(m, level);
        dd_edge_t own = dd_add_ith_var(m, index);
        if (!own)
            return dd_consume2(m, DD_NO_EDGE, r, DD_NO_EDGE);
        dd_edge_t next =
            functions[index] == own ? dd_copy(m, r) : dd_add_compose(m, r, functions[index], index);
        dd_deref(m, own);
        // The old r may go only now, because next was built from it. A failed step leaves
        // DD_NO_EDGE in r, which ends the loop and is returned.
        dd_deref(m, r);
        r = next;
    }
    return r;
}

dd_edge_t dd_add_permute(dd_manager_t* m, dd_edge_t f, const int* permutation) {
    std::vector<dd_edge_t> functions = renamed_variables(m, permutation);
    // An empty vector also comes back from a manager without variables, so it means failure only
    // when there are some.
    if (functions.empty() && dd_var_count(m) > 0)
        return DD_NO_EDGE;
    dd_edge_t r = dd_add_vector_compose(m, f, functions.data());
    for (dd_edge_t e : functions)
        dd_deref(m, e);
    return r;
}

// The exchange works in one pass because dd_add_permute renames all variables at once; renaming x
// to y first and y to x afterwards would merge the two.
dd_edge_t dd_add_swap_variables(dd_manager_t* m, dd_edge_t f, const int* x, const int* y,
                                int count) {
    std::vector<int> permutation;
    if (!dd_swap_permutation(m, x, y, count, &permutation))
        return DD_NO_EDGE;
    return dd_add_permute(m, f, permutation.data());
}
