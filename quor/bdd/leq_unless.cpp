// Implication up to a don't-care set: does f imply g OR d?
#include "bdd/step_support.h"

namespace {

// Descends three diagrams together until a terminal case settles the question or leaves a
// two-operand test for dd_leq. Answers for triples live in a memo that lasts for one dd_leq_unless
// call.
int leq_unless_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t d,
                    dd_value_memo_t<int>* memo) {
    /* terminal cases */
    if (f == DD_ZERO || g == DD_ONE || d == DD_ONE || f == g || f == d || g == dd_not(d))
        return 1;
    // Where f holds, its complement adds nothing to g, so d drops out just as if it were zero.
    if (d == DD_ZERO || d == dd_not(f))
        return dd_leq(m, f, g);
    if (g == DD_ZERO || g == dd_not(f))
        return dd_leq(m, f, d);
    // With f one, g OR d must be one everywhere, so d has to hold wherever g does not.
    if (f == DD_ONE)
        return dd_leq(m, dd_not(g), d);
    dd_memo_key_t key = {f, g, d, 0};
    auto known = memo->find(key);
    if (known != memo->end())
        return known->second;

    /* both cofactor triples must hold */
    int top = dd_top_level(m, {f, g, d});
    dd_edge_t ft, fe, gt, ge, dt, de;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    dd_branches(m, d, top, &dt, &de);
    int result = leq_unless_step(m, ft, gt, dt, memo) && leq_unless_step(m, fe, ge, de, memo);
    memo->emplace(key, result);
    return result;
}

} // namespace

int dd_leq_unless(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t d) {
    dd_value_memo_t<int> memo;
    return leq_unless_step(m, f, g, d, &memo);
}
