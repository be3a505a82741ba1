// Algebraic division of one node's function by another's: the quotient and
// the remainder, so that f = quotient g + remainder.
#include <algorithm>
#include <vector>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char divide_source[] = "node/divide";

// The quotient 0 and the remainder f.
node_t* zero_quotient(node_t* f, node_t** r) {
    if (r)
        *r = node_dup(f);
    return node_constant(0);
}

// The quotient node over the fanin list (taken over) and, when asked, the
// remainder node over a copy of it.
node_t* division_nodes(node_t* f, set_family_t* Q, set_family_t* remainder, node_t** fanin, int nin,
                       int fanins_distinct, node_t** r) {
    if (r)
        *r = node_from_cover(remainder, nodevec_dup(fanin, nin), nin, fanins_distinct,
                             f->cover_minimal);
    else
        sf_free(remainder);
    return node_from_cover(Q, fanin, nin, fanins_distinct, f->cover_minimal);
}

// g is a single cube of several literals, or constant 1: the cubes of f
// that lie within it, with its literals removed, are the quotient.
node_t* divide_by_cube(node_t* f, node_t* g, node_t** r) {
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base(f, g, &fanin, &nin, &Ff, &Fg);
    const unsigned int* divisor = sf_set(Fg, 0);
    set_t outside = node_parts_outside(divisor, nin);
    set_t quotient_cube = set_new(2 * nin);

    set_family_t* Q = sf_new(Ff->count, 2 * nin);
    set_family_t* remainder = sf_new(Ff->count, 2 * nin);
    for (int c = 0; c < Ff->count; c++) {
        const unsigned int* cube = sf_set(Ff, c);
        if (setp_implies(cube, divisor))
            Q = sf_addset(Q, set_or(quotient_cube, cube, outside));
        else
            remainder = sf_addset(remainder, cube);
    }
    set_free(quotient_cube);
    set_free(outside);
    sf_free(Ff);
    sf_free(Fg);
    return division_nodes(f, Q, remainder, fanin, nin, 1, r);
}

// g is a single literal: the cubes of f with that literal, the variable
// freed, are the quotient.
node_t* divide_by_literal(node_t* f, node_t* g, node_t** r) {
    int position = node_get_fanin_index(f, g->fanin[0]);
    if (position < 0)
        return zero_quotient(f, r);
    unsigned int literal = node_variable_bits(sf_set(g->F, 0), 0);

    set_family_t* Q = sf_new(f->F->count, 2 * f->nin);
    set_family_t* remainder = sf_new(f->F->count, 2 * f->nin);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        if (node_variable_bits(cube, position) == literal)
            Q = node_add_cube_freed(Q, cube, position);
        else
            remainder = sf_addset(remainder, cube);
    }

    /* the fanins of f, which may hold a node twice */
    return division_nodes(f, Q, remainder, nodevec_dup(f->fanin, f->nin), f->nin,
                          f->fanins_distinct, r);
}

// A cube taking part in a division: a divisor cube keyed by itself, a
// dividend cube by itself reduced to the divisor's literals.
struct division_record_t {
    const unsigned int* cube;
    set_t key;
    int divisor;  // 1 for a divisor cube, 0 for a dividend cube
    int dividend; // the dividend cube's index in f's cover
};

// A quotient candidate: a dividend cube with a divisor cube's literals
// removed.
struct candidate_t {
    set_t cube;
    int dividend;
};

int compare_sets(const unsigned int* a, const unsigned int* b) {
    set_t pa = (set_t)a, pb = (set_t)b;
    return lex_order(&pa, &pb);
}

// The records of both covers sorted by key, divisor records first among
// equal keys.
std::vector<division_record_t> sorted_records(set_family_t* Ff, set_family_t* Fg,
                                              const unsigned int* divisor_literals, int nin) {
    std::vector<division_record_t> records;
    records.reserve(Ff->count + Fg->count);
    for (int d = 0; d < Fg->count; d++)
        records.push_back({sf_set(Fg, d), set_save(sf_set(Fg, d)), 1, -1});
    for (int c = 0; c < Ff->count; c++) {
        set_t key = set_or(set_new(2 * nin), sf_set(Ff, c), divisor_literals);
        records.push_back({sf_set(Ff, c), key, 0, c});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const division_record_t& a, const division_record_t& b) {
                         int order = compare_sets(a.key, b.key);
                         return order != 0 ? order < 0 : a.divisor > b.divisor;
                     });
    return records;
}

// For each divisor record, the dividend records of the same key that follow
// it give their candidates.
std::vector<candidate_t> quotient_candidates(const std::vector<division_record_t>& records,
                                             int nin) {
    std::vector<candidate_t> candidates;
    for (std::size_t i = 0; i < records.size(); i++) {
        if (!records[i].divisor)
            continue;
        set_t outside = node_parts_outside(records[i].cube, nin);
        for (std::size_t j = i + 1; j < records.size() && !records[j].divisor &&
                                    setp_equal(records[j].key, records[i].key);
             j++) {
            set_t candidate = set_or(set_new(2 * nin), records[j].cube, outside);
            candidates.push_back({candidate, records[j].dividend});
        }
        set_free(outside);
    }
    return candidates;
}

// g has several cubes (or none): the dividend cubes matched by every divisor
// cube with one candidate give that candidate to the quotient.
node_t* divide_by_cover(node_t* f, node_t* g, node_t** r) {
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base(f, g, &fanin, &nin, &Ff, &Fg);

    /* a literal of g in no cube of f: nothing divides */
    set_t f_literals = sf_and(Ff), g_literals = sf_and(Fg);
    if (!setp_implies(f_literals, g_literals)) {
        set_free(f_literals);
        set_free(g_literals);
        FREE(fanin);
        sf_free(Ff);
        sf_free(Fg);
        return zero_quotient(f, r);
    }

    /* the candidates of the matching records, grouped by candidate cube */
    std::vector<division_record_t> records = sorted_records(Ff, Fg, g_literals, nin);
    std::vector<candidate_t> candidates = quotient_candidates(records, nin);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const candidate_t& a, const candidate_t& b) {
                         return compare_sets(a.cube, b.cube) < 0;
                     });

    /* a group as large as g: its candidate once to the quotient */
    set_family_t* Q = sf_new(Ff->count, 2 * nin);
    std::vector<char> divided(Ff->count, 0);
    for (std::size_t first = 0, end; first < candidates.size(); first = end) {
        for (end = first + 1;
             end < candidates.size() && setp_equal(candidates[end].cube, candidates[first].cube);
             end++) {
        }
        if ((int)(end - first) != Fg->count)
            continue;
        Q = sf_addset(Q, candidates[first].cube);
        for (std::size_t k = first; k < end; k++)
            divided[candidates[k].dividend] = 1;
    }

    /* every other dividend cube, in f's order, to the remainder */
    set_family_t* remainder = sf_new(Ff->count, 2 * nin);
    for (int c = 0; c < Ff->count; c++)
        if (!divided[c])
            remainder = sf_addset(remainder, sf_set(Ff, c));

    for (const division_record_t& record : records)
        set_free(record.key);
    for (const candidate_t& candidate : candidates)
        set_free(candidate.cube);
    set_free(f_literals);
    set_free(g_literals);
    sf_free(Ff);
    sf_free(Fg);
    return division_nodes(f, Q, remainder, fanin, nin, 1, r);
}

} // namespace

node_t* node_div(node_t* f, node_t* g, node_t** r) {
    node_require_function(f, divide_source, 364, "node_div: node does not have a function");
    node_require_function(g, divide_source, 364, "node_div: node does not have a function");

    /* fewer cubes than the divisor: nothing divides */
    if (f->F->count < g->F->count)
        return zero_quotient(f, r);

    /* by a cube, a literal or a cover */
    if (g->F->count == 1 && g->nin != 1)
        return divide_by_cube(f, g, r);
    if (g->F->count == 1)
        return divide_by_literal(f, g, r);
    return divide_by_cover(f, g, r);
}
