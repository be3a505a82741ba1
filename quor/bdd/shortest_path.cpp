// The cheapest path of a function to the constant one under weights of the
// then-arcs.
#include <climits>

#include "bdd/step_support.h"

namespace {

// Computes the least cost from each visited edge to the constant one, then walks down from the
// root along the cheaper arcs. The walk reads its costs from the memo the first pass filled.
// Else-arcs are free, and variables the path skips cost nothing.
const long long NO_PATH = LLONG_MAX / 4;

struct shortest_t {
    dd_manager_t* m;
    const int* weights;
    dd_value_memo_t<long long> costs;

    long long weight(dd_edge_t f) const { return weights ? weights[dd_index(m, f)] : 1; }
};

long long cost_step(shortest_t* s, dd_edge_t f) {
    if (f == DD_ONE)
        return 0;
    if (f == DD_ZERO)
        return NO_PATH;
    // The key keeps the complement bit, since a function and its negation can differ in cost.
    dd_memo_key_t key = {f, 0, 0, 0};
    auto known = s->costs.find(key);
    if (known != s->costs.end())
        return known->second;
    long long through_then = cost_step(s, dd_then(s->m, f));
    // NO_PATH stays exact, so later comparisons still recognise a dead end.
    if (through_then < NO_PATH)
        through_then += s->weight(f);
    long long through_else = cost_step(s, dd_else(s->m, f));
    // For x or y, x on top, with weights 5 and 2: min(5, 0 + 2) = 2.
    long long cost = std::min(through_then, through_else);
    s->costs.emplace(key, cost);
    return cost;
}

} // namespace

dd_edge_t dd_shortest_path(dd_manager_t* m, dd_edge_t f, const int* weights, int* support,
                           int* length) {
    shortest_t s = {m, weights, {}};
    long long cost = cost_step(&s, f);
    if (support)
        for (int i = 0; i < dd_var_count(m); i++)
            support[i] = 0;
    if (cost >= NO_PATH) {
        *length = INT_MAX;
        return DD_ZERO;
    }
    /* follow the cheaper arc down, else-arcs on ties */
    dd_literals_t literals;
    while (!dd_is_constant(f)) {
        dd_edge_t t = dd_then(m, f), e = dd_else(m, f);
        long long through_then = cost_step(&s, t);
        if (through_then < NO_PATH)
            through_then += s.weight(f);
        int positive = through_then < cost_step(&s, e);
        literals.push_back({dd_level(m, f), positive});
        if (support)
            support[dd_index(m, f)] = 1;
        f = positive ? t : e;
    }
    *length = (int)cost;
    return dd_literal_cube(m, literals);
}
