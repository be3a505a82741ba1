// The implication test: does f imply g?
#include "bdd/bdd_internal.h"

namespace {

// Decides implication by descending both diagrams together and comparing their cofactors, without
// building a node. Answers are kept under DD_OP_LEQ in the manager's computed cache.
int leq_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    /* terminal cases */
    if (f == g || f == DD_ZERO || g == DD_ONE) return 1;
    if (f == DD_ONE || g == DD_ZERO || f == (g ^ 1u)) return 0;
    dd_edge_t known = dd_cache_lookup(m, DD_OP_LEQ, f, g, 0);
    if (known) return known == DD_ONE;

    /* both cofactor pairs must hold */
    uint16_t f_level = dd_level_fast(m, f);
    uint16_t g_level = dd_level_fast(m, g);
    uint16_t top = f_level < g_level ? f_level : g_level;
    dd_edge_t ft, fe, gt, ge;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, g, top, &gt, &ge);
    int result = leq_step(m, ft, gt) && leq_step(m, fe, ge);
    // Both answers are stored as nonzero edges, so a lookup that gives 0 can only mean "not known
    // yet".
    dd_cache_insert(m, DD_OP_LEQ, f, g, 0, result ? DD_ONE : DD_ZERO);
    return result;
}

} // namespace

int dd_leq(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return leq_step(m, f, g);
}
