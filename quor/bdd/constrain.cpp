// The generalised cofactor (constrain) of a function by a care set.
#include "bdd/bdd_internal.h"

namespace {

dd_edge_t constrain_step(dd_manager_t* m, dd_edge_t f, dd_edge_t c) {
    /* terminal cases */
    if (c == DD_ZERO) return DD_ZERO;
    if (c == DD_ONE || dd_is_constant(f)) return f;
    if (f == c) return DD_ONE;
    if (f == (c ^ 1u)) return DD_ZERO;
    /* f regular; its complement goes to the result */
    uint32_t complement = f & 1u;
    f ^= complement;
    dd_edge_t r = dd_cache_lookup(m, DD_OP_CONSTRAIN, f, c, 0);
    if (r) return r ^ complement;

    /* cofactors by the top variable of f and c */
    uint16_t f_level = dd_level_fast(m, f);
    uint16_t c_level = dd_level_fast(m, c);
    uint16_t top = f_level < c_level ? f_level : c_level;
    dd_edge_t ft, fe, ct, ce;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, c, top, &ct, &ce);

    if (ct == DD_ZERO) {
        /* the care set lies in the else half: the variable drops out */
        r = constrain_step(m, fe, ce);
    } else if (ce == DD_ZERO) {
        r = constrain_step(m, ft, ct);
    } else {
        dd_edge_t t = constrain_step(m, ft, ct);
        if (!t) return DD_NO_EDGE;
        dd_ref_fast(m, t);
        r = dd_join_branches(m, top, t, constrain_step(m, fe, ce));
    }
    if (!r) return DD_NO_EDGE;
    dd_cache_insert(m, DD_OP_CONSTRAIN, f, c, 0, r);
    return r ^ complement;
}

} // namespace

dd_edge_t dd_constrain(dd_manager_t* m, dd_edge_t f, dd_edge_t c) {
    return dd_hand_over(m, constrain_step(m, f, c));
}
