// Boolean operations on node functions: AND, OR, NOT, XOR and XNOR over the
// common base of their operands, and the cached off-set of a node.
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

// Complements kept by the cover they were taken of: the complement depends
// on the cover's words and size alone, and the timing transformations
// complement the same collapsed roots again and again. Memory is bounded by
// dropping every entry when their words reach a limit; larger complements
// are not kept.
constexpr std::size_t OFFSET_MEMO_WORDS = (std::size_t)1 << 22;
constexpr std::size_t OFFSET_KEPT_WORDS = (std::size_t)1 << 16;

struct offset_memo_t {
    std::unordered_map<std::string, set_family_t*> entries;
    std::size_t words = 0;

    void clear() {
        for (auto& [key, cover] : entries)
            sf_free(cover);
        entries.clear();
        words = 0;
    }
    ~offset_memo_t() { clear(); }
};

offset_memo_t& offset_memo() {
    static offset_memo_t memo;
    return memo;
}

std::size_t cover_words(const set_family_t* F) { return (std::size_t)F->count * F->set_words; }

// The fanin count and the cover word for word (set headers included).
std::string offset_key(const node_t* f) {
    const set_family_t* F = f->F;
    unsigned int head[4] = {(unsigned int)f->nin, (unsigned int)F->sf_size,
                            (unsigned int)F->set_words, (unsigned int)F->count};
    std::string key((const char*)head, sizeof head);
    key.append((const char*)F->data, sizeof(unsigned int) * cover_words(F));
    return key;
}

// The complement of a node's cover, free of contained cubes.
set_family_t* offset_of(node_t* f) {
    define_cube_size(f->nin);
    /* a cover whose key alone is over the kept size is never kept */
    if (debug || 4 + cover_words(f->F) > OFFSET_KEPT_WORDS)
        return sf_contain(complement(cube1list(f->F)));
    std::string key = offset_key(f);
    offset_memo_t& memo = offset_memo();
    auto found = memo.entries.find(key);
    if (found != memo.entries.end())
        return sf_save(found->second);
    set_family_t* R = sf_contain(complement(cube1list(f->F)));
    std::size_t words = cover_words(R) + key.size() / sizeof(unsigned int);
    if (words <= OFFSET_KEPT_WORDS) {
        if (memo.words + words > OFFSET_MEMO_WORDS)
            memo.clear();
        memo.entries.emplace(std::move(key), sf_save(R));
        memo.words += words;
    }
    return R;
}

// Whether a node's cover, over its common base with another node, is free
// of contained cubes: its flag says so and no fanin repeats (merging
// repeated fanins can make cubes contain others).
bool containment_free(const node_t* f) { return f->cover_minimal && f->fanins_distinct; }

// The intersection of the covers of f and g over their common base; a side
// that is a sum of single literals meets a containment-free other side
// without pairwise containment checks.
set_family_t* intersect_covers(const node_t* f, const set_family_t* Ff, const node_t* g,
                               const set_family_t* Fg, int nin) {
    if (containment_free(f) && node_is_literal_sum(Fg, nin))
        return node_literal_sum_product(Ff, Fg, nin);
    if (containment_free(g) && node_is_literal_sum(Ff, nin))
        return node_literal_sum_product(Fg, Ff, nin);
    return cv_intersect(Ff, Fg);
}

// Whether the cubes of F, stamped with their sizes as sorting does, stand
// in the order that removing contained cubes leaves.
bool stamped_in_descend_order(set_family_t* F) {
    for (int c = 0; c < F->count; c++)
        put_set_stamp(sf_set(F, c), set_ord(sf_set(F, c)));
    for (int c = 0; c + 1 < F->count; c++) {
        set_t pair[2] = {sf_set(F, c), sf_set(F, c + 1)};
        if (descend(&pair[0], &pair[1]) >= 0)
            return false;
    }
    return true;
}

// The covers of f and g over their common base joined, contained cubes
// removed (both taken over). Two containment-free covers, each in that
// order already, are merged as a union: the same cubes in the same order,
// without sorting them again.
set_family_t* join_covers(const node_t* f, set_family_t* Ff, const node_t* g, set_family_t* Fg) {
    if (containment_free(f) && containment_free(g) && stamped_in_descend_order(Ff) &&
        stamped_in_descend_order(Fg))
        return sf_union(Ff, Fg);
    return sf_contain(sf_append(Ff, Fg));
}

} // namespace

node_t* node_nameless_copy(node_t* node) {
    node_t* copy = node_dup(node);
    node_name_free(copy->name);
    node_name_free(copy->short_name);
    copy->type = NODE_UNASSIGNED;
    return copy;
}

node_t* node_and(node_t* f, node_t* g) {
    node_require_function(f, node_source, 26, "node_and: node does not have a function");
    node_require_function(g, node_source, 26, "node_and: node does not have a function");

    /* a constant side: 0, or the other node */
    if (f->nin == 0)
        return f->F->count == 0 ? node_constant(0) : node_nameless_copy(g);
    if (g->nin == 0)
        return g->F->count == 0 ? node_constant(0) : node_nameless_copy(f);

    /* both covers over the common base, intersected */
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base(f, g, &fanin, &nin, &Ff, &Fg);
    define_cube_size(nin);
    set_family_t* F = intersect_covers(f, Ff, g, Fg, nin);
    sf_free(Ff);
    sf_free(Fg);
    return node_from_cover(F, fanin, nin, 1);
}

node_t* node_or(node_t* f, node_t* g) {
    node_require_function(f, node_source, 86, "node_or: node does not have a function");
    node_require_function(g, node_source, 86, "node_or: node does not have a function");

    /* a constant side: 1, or the other node */
    if (f->nin == 0)
        return f->F->count > 0 ? node_constant(1) : node_nameless_copy(g);
    if (g->nin == 0)
        return g->F->count > 0 ? node_constant(1) : node_nameless_copy(f);

    /* both covers over the common base, joined, contained cubes removed */
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fg;
    make_common_base(f, g, &fanin, &nin, &Ff, &Fg);
    set_family_t* F = join_covers(f, Ff, g, Fg);
    return node_from_cover(F, fanin, nin, 1);
}

node_t* node_not(node_t* f) {
    node_require_function(f, node_source, 139, "node_not: node does not have a function");
    if (f->nin == 0)
        return node_constant(f->F->count == 0 ? 1 : 0);

    /* the off-set, cached in internal and unassigned nodes */
    if (!f->R && (f->type == NODE_INTERNAL || f->type == NODE_UNASSIGNED))
        f->R = offset_of(f);
    set_family_t* R = f->R ? sf_save(f->R) : offset_of(f);
    return node_from_cover(R, nodevec_dup(f->fanin, f->nin), f->nin, f->fanins_distinct);
}

node_t* node_xor(node_t* f, node_t* g) {
    node_t* not_f = node_not(f);
    node_t* not_g = node_not(g);
    node_t* only_g = node_and(not_f, g);
    node_t* only_f = node_and(f, not_g);
    node_t* result = node_or(only_g, only_f);
    for (node_t* temporary : {not_f, not_g, only_g, only_f})
        node_free(temporary);
    return result;
}

node_t* node_xnor(node_t* f, node_t* g) {
    node_t* both = node_and(f, g);
    node_t* not_f = node_not(f);
    node_t* not_g = node_not(g);
    node_t* neither = node_and(not_f, not_g);
    node_t* result = node_or(both, neither);
    for (node_t* temporary : {both, not_f, not_g, neither})
        node_free(temporary);
    return result;
}

void node_complement(node_t* f) {
    if (f->R || f->type == NODE_PI || f->type == NODE_PO)
        return;
    node_require_function(f, node_source, 654, "node_complement: node does not have a function");
    f->R = f->nin > 0 ? offset_of(f) : node_constant_cover(f->F->count == 0);
}
