// Restriction of a function to a care set (restrict), which never returns
// a larger diagram than the function itself.
#include <vector>

#include "bdd/step_support.h"

namespace {

dd_edge_t restrict_step(dd_manager_t* m, dd_edge_t f, dd_edge_t c, dd_edge_memo_t* memo) {
    /* terminal cases */
    if (c == DD_ONE || dd_is_constant(f))
        return dd_copy(m, f);
    if (f == c)
        return DD_ONE;
    if (f == dd_not(c))
        return DD_ZERO;
    /* f regular; its complement goes to the result */
    uint32_t complement = f & 1u;
    f ^= complement;
    dd_memo_key_t key = {f, c, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r ^ complement;

    int f_level = dd_level(m, f);
    int c_level = dd_level(m, c);
    dd_edge_t ft, fe, ct, ce;
    if (c_level < f_level) {
        /* a variable of c above f: either value may come */
        dd_branches(m, c, c_level, &ct, &ce);
        dd_edge_t either = dd_or(m, ct, ce);
        if (!either)
            return DD_NO_EDGE;
        r = restrict_step(m, f, either, memo);
        dd_deref(m, either);
    } else {
        dd_branches(m, f, f_level, &ft, &fe);
        dd_branches(m, c, f_level, &ct, &ce);
        if (ct == DD_ZERO) {
            /* the care set lies in one half: the variable drops out */
            r = restrict_step(m, fe, ce, memo);
        } else if (ce == DD_ZERO) {
            r = restrict_step(m, ft, ct, memo);
        } else {
            dd_edge_t t = restrict_step(m, ft, ct, memo);
            if (!t)
                return DD_NO_EDGE;
            r = dd_join_owned(m, f_level, t, restrict_step(m, fe, ce, memo));
        }
    }
    if (!r)
        return DD_NO_EDGE;
    return memo->remember(key, r) ^ complement;
}

// c with the variables quantified that f does not depend on.
dd_edge_t care_within_support(dd_manager_t* m, dd_edge_t f, dd_edge_t c) {
    int n = dd_var_count(m);
    std::vector<char> in_f(n), in_c(n);
    dd_support(m, f, in_f.data());
    dd_support(m, c, in_c.data());
    std::vector<int> outside;
    for (int i = 0; i < n; i++)
        if (in_c[i] && !in_f[i])
            outside.push_back(i);
    dd_edge_t cube = dd_cube(m, outside.data(), (int)outside.size());
    if (!cube)
        return DD_NO_EDGE;
    return dd_consume2(m, dd_exist(m, c, cube), cube, DD_NO_EDGE);
}

} // namespace

dd_edge_t dd_restrict(dd_manager_t* m, dd_edge_t f, dd_edge_t c) {
    if (c == DD_ZERO)
        return DD_ZERO;
    /* quantify the care set down to f's support, then restrict */
    dd_edge_t care = care_within_support(m, f, c);
    if (!care)
        return DD_NO_EDGE;
    dd_edge_t r;
    {
        dd_edge_memo_t memo(m);
        r = restrict_step(m, f, care, &memo);
    }
    dd_deref(m, care);
    /* never larger than f */
    if (r && dd_dag_size(m, r) > dd_dag_size(m, f)) {
        dd_deref(m, r);
        r = dd_copy(m, f);
    }
    return r;
}
