// The cube of a function nearest (in Hamming distance) to another function.
#include <climits>

#include "bdd/step_support.h"

namespace {

const int FAR = INT_MAX / 4; // no pair of minterms at all

struct closest_t {
    dd_manager_t* m;
    dd_value_memo_t<int> distances;
};

// The least Hamming distance between a minterm of f and one of g.
int distance_step(closest_t* s, dd_edge_t f, dd_edge_t g) {
    if (f == DD_ZERO || g == DD_ZERO)
        return FAR;
    if (f == DD_ONE || g == DD_ONE || f == g)
        return 0;
    dd_memo_key_t key = {f, g, 0, 0};
    auto known = s->distances.find(key);
    if (known != s->distances.end())
        return known->second;
    int top = dd_top_level(s->m, {f, g});
    dd_edge_t ft, fe, gt, ge;
    dd_branches(s->m, f, top, &ft, &fe);
    dd_branches(s->m, g, top, &gt, &ge);
    int d = distance_step(s, ft, gt);
    if (d > 0)
        d = std::min(d, distance_step(s, fe, ge));
    if (d > 0)
        d = std::min(d, 1 + std::min(distance_step(s, ft, ge), distance_step(s, fe, gt)));
    if (d > FAR)
        d = FAR;
    s->distances.emplace(key, d);
    return d;
}

// Adds the literals of a cube of f at the distance found for (f, g).
void cube_literals(closest_t* s, dd_edge_t f, dd_edge_t g, dd_literals_t* literals) {
    dd_manager_t* m = s->m;
    if (f == DD_ONE && g == DD_ONE)
        return;
    if (f == DD_ONE || g == DD_ONE || f == g) {
        /* every minterm of a path of the other one is in both */
        dd_first_path(m, f == DD_ONE ? g : f, literals);
        return;
    }
    int top = dd_top_level(m, {f, g});
    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    int d = distance_step(s, f, g);
    /* the first way that reaches the distance: f's branch sets the literal */
    struct {
        dd_edge_t f_part, g_part;
        int cost, positive;
    } ways[] = {{ft, gt, 0, 1}, {fe, ge, 0, 0}, {ft, ge, 1, 1}, {fe, gt, 1, 0}};
    for (const auto& way : ways) {
        if (way.cost + distance_step(s, way.f_part, way.g_part) != d)
            continue;
        literals->push_back({top, way.positive});
        cube_literals(s, way.f_part, way.g_part, literals);
        return;
    }
}

} // namespace

dd_edge_t dd_closest_cube(dd_manager_t* m, dd_edge_t f, dd_edge_t g, int* distance) {
    closest_t s = {m, {}};
    int d = distance_step(&s, f, g);
    if (d >= FAR) {
        *distance = INT_MAX;
        return DD_ZERO;
    }
    dd_literals_t literals;
    cube_literals(&s, f, g, &literals);
    *distance = d;
    return dd_literal_cube(m, literals);
}
