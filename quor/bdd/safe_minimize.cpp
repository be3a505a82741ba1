// Safe minimisation against a care set (never larger than the function)
// and the search for a small function within an interval.
#include <algorithm>
#include <map>
#include <vector>

#include "bdd/node_map.h"
#include "bdd/step_support.h"
#include "util/util.h"

namespace {

// Nodes of one level considered as replacements for a node of that level.
const int KEPT_CANDIDATES = 16;

// 1 when f and g agree wherever care holds.
int agree_on(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t care) {
    return dd_leq_unless(m, f, g, dd_not(care)) && dd_leq_unless(m, g, f, dd_not(care));
}

// The working state of one compaction: per node of f (by number) its care
// set (owned) and what replaces it.
struct compaction_t {
    dd_manager_t* m;
    dd_node_map_t<dd_edge_t> care;
    dd_node_map_t<dd_edge_t> replacement; // an edge standing for the node
    dd_node_map_t<dd_edge_t> image;       // the node's function rebuilt (owned)

    explicit compaction_t(dd_manager_t* manager) : m(manager) {}
    ~compaction_t() {
        for (dd_node_map_t<dd_edge_t>* map : {&care, &image})
            for (uint32_t slot = 0; slot <= map->mask; slot++)
                if (map->keys[slot])
                    dd_deref(m, map->values[slot]);
    }

    dd_edge_t care_of(uint32_t node) {
        dd_edge_t* c = care.find(node);
        return c ? *c : DD_ZERO;
    }
    // Adds `more` to the care set of a node; 0 when memory runs out.
    int widen_care(uint32_t node, dd_edge_t more) {
        if (more == DD_ZERO || dd_is_constant(node << 1))
            return 1;
        dd_edge_t* c = care.find(node);
        if (!c) {
            care.insert(node, dd_copy(m, more));
            return 1;
        }
        dd_edge_t wider = dd_or(m, *c, more);
        if (!wider)
            return 0;
        dd_deref(m, *c);
        *c = wider;
        return 1;
    }
};

// The replacement of node u by one of the candidates, or DD_NO_EDGE when
// none agrees with it on its care set.
dd_edge_t find_replacement(compaction_t* s, uint32_t u, const std::vector<uint32_t>& kept) {
    dd_manager_t* m = s->m;
    dd_edge_t function = u << 1;
    dd_edge_t care = s->care_of(u);
    std::vector<dd_edge_t> candidates = {DD_ZERO, DD_ONE};
    for (dd_edge_t child : {dd_raw_then(m, function), dd_raw_else(m, function)}) {
        candidates.push_back(child);
        candidates.push_back(dd_not(child));
    }
    int tried = 0;
    for (uint32_t k : kept) {
        if (tried++ == KEPT_CANDIDATES)
            break;
        candidates.push_back(k << 1);
        candidates.push_back(dd_not(k << 1));
    }
    for (dd_edge_t w : candidates)
        if (care == DD_ZERO || agree_on(m, function, w, care))
            return w;
    return DD_NO_EDGE;
}

// Decides for every node of one level whether it is kept or replaced, and
// passes the care sets on; 0 when memory runs out.
int compact_level(compaction_t* s, const std::vector<uint32_t>& level_nodes) {
    dd_manager_t* m = s->m;
    std::vector<uint32_t> kept;
    for (uint32_t u : level_nodes) {
        dd_edge_t w = find_replacement(s, u, kept);
        if (!w) {
            kept.push_back(u);
            continue;
        }
        s->replacement.insert(u, w);
        /* the replacement now answers for u's care set too */
        if (!s->widen_care(w >> 1, s->care_of(u)))
            return 0;
    }
    /* kept nodes pass their care set, cofactored, to their children */
    for (uint32_t u : kept) {
        dd_edge_t care = s->care_of(u);
        if (care == DD_ZERO)
            continue;
        dd_edge_t x = dd_var(m, dd_index(m, u << 1));
        for (int positive : {1, 0}) {
            dd_edge_t part = dd_cofactor(m, care, positive ? x : dd_not(x));
            if (!part) {
                dd_deref(m, x);
                return 0;
            }
            dd_edge_t child = positive ? dd_raw_then(m, u << 1) : dd_raw_else(m, u << 1);
            int widened = s->widen_care(child >> 1, part);
            dd_deref(m, part);
            if (!widened) {
                dd_deref(m, x);
                return 0;
            }
        }
        dd_deref(m, x);
    }
    return 1;
}

// The function of edge f after the replacements, owned by the caller.
dd_edge_t rebuild(compaction_t* s, dd_edge_t f) {
    dd_manager_t* m = s->m;
    if (dd_is_constant(f))
        return f;
    uint32_t complement = f & 1u;
    uint32_t u = f >> 1;
    if (dd_edge_t* done = s->image.find(u))
        return dd_copy(m, *done) ^ complement;
    dd_edge_t r;
    if (dd_edge_t* w = s->replacement.find(u)) {
        r = rebuild(s, *w);
    } else {
        dd_edge_t t = rebuild(s, dd_raw_then(m, u << 1));
        if (!t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, dd_level(m, u << 1), t, rebuild(s, dd_raw_else(m, u << 1)));
    }
    if (!r)
        return DD_NO_EDGE;
    s->image.insert(u, dd_copy(m, r));
    return r ^ complement;
}

} // namespace

dd_edge_t dd_li_compaction(dd_manager_t* m, dd_edge_t f, dd_edge_t c) {
    if (c == DD_ZERO)
        return DD_ZERO;
    if (dd_is_constant(f))
        return f;
    /* the nodes of f by level, top level first */
    std::map<int, std::vector<uint32_t>> levels;
    dd_node_gen_t* gen = dd_node_gen_start(m, f);
    for (; dd_node_gen_has_node(gen); dd_node_gen_next(gen)) {
        dd_edge_t node = dd_node_gen_node(gen);
        if (!dd_is_constant(node))
            levels[dd_level(m, node)].push_back(node >> 1);
    }
    dd_node_gen_free(gen);
    /* decide level by level, then rebuild from the root */
    compaction_t s(m);
    s.care.insert(f >> 1, dd_copy(m, c));
    for (const auto& level : levels)
        if (!compact_level(&s, level.second))
            return DD_NO_EDGE;
    return rebuild(&s, f);
}

namespace {

dd_edge_t squeeze_step(dd_manager_t* m, dd_edge_t l, dd_edge_t u, dd_edge_memo_t* memo) {
    /* terminal cases: a constant or a bound is the smallest choice */
    if (l == u)
        return dd_copy(m, l);
    if (l == DD_ZERO)
        return DD_ZERO;
    if (u == DD_ONE)
        return DD_ONE;
    dd_memo_key_t key = {l, u, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;

    int top = dd_top_level(m, {l, u});
    dd_edge_t lt, le, ut, ue;
    dd_branches(m, l, top, &lt, &le);
    dd_branches(m, u, top, &ut, &ue);
    if (dd_leq(m, lt, ue) && dd_leq(m, le, ut)) {
        /* the two intervals meet: the variable drops out */
        dd_edge_t low = dd_or(m, lt, le);
        if (!low)
            return DD_NO_EDGE;
        dd_edge_t high = dd_and(m, ut, ue);
        if (!high)
            return dd_consume2(m, DD_NO_EDGE, low, DD_NO_EDGE);
        r = dd_consume2(m, squeeze_step(m, low, high, memo), low, high);
    } else {
        dd_edge_t t = squeeze_step(m, lt, ut, memo);
        if (!t)
            return DD_NO_EDGE;
        r = dd_join_owned(m, top, t, squeeze_step(m, le, ue, memo));
    }
    if (!r)
        return DD_NO_EDGE;
    return memo->remember(key, r);
}

} // namespace

dd_edge_t dd_squeeze(dd_manager_t* m, dd_edge_t l, dd_edge_t u) {
    if (!dd_leq(m, l, u))
        return DD_NO_EDGE;
    dd_edge_t r;
    {
        dd_edge_memo_t memo(m);
        r = squeeze_step(m, l, u, &memo);
    }
    if (!r)
        return DD_NO_EDGE;
    /* never larger than the smaller bound */
    int size = dd_dag_size(m, r);
    for (dd_edge_t bound : {l, u}) {
        int bound_size = dd_dag_size(m, bound);
        if (bound_size < size) {
            dd_deref(m, r);
            r = dd_copy(m, bound);
            size = bound_size;
        }
    }
    return r;
}
