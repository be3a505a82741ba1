// Support of the operations written over the engine's public operations:
// results remembered during one call, keyed by up to four words (operand
// edges, a depth ...), references held across a step, and node making by
// level. Every edge a step holds is referenced, so that collections inside
// the call keep it.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bdd/bdd_internal.h"

// The node (level, t, e) over referenced children, with one reference for
// the caller; DD_NO_EDGE when memory runs out.
inline dd_edge_t dd_node_at_level(dd_manager_t* m, int level, dd_edge_t t, dd_edge_t e) {
    return dd_hand_over(m, dd_make_node(m, (uint16_t)level, t, e));
}

// The highest level (nearest the top) among the operands' top variables.
inline int dd_top_level(const dd_manager_t* m, std::initializer_list<dd_edge_t> operands) {
    int top = DD_CONSTANT_INDEX;
    for (dd_edge_t f : operands) {
        int level = dd_level(m, f);
        if (level < top)
            top = level;
    }
    return top;
}

// f with one more reference, for the caller.
inline dd_edge_t dd_copy(dd_manager_t* m, dd_edge_t f) {
    dd_ref(m, f);
    return f;
}

// The node (level, t, e) from branch results the caller owns (DD_NO_EDGE
// for a failed one), releasing them: the result owned, or DD_NO_EDGE.
inline dd_edge_t dd_join_owned(dd_manager_t* m, int level, dd_edge_t t, dd_edge_t e) {
    dd_edge_t r = t && e ? dd_node_at_level(m, level, t, e) : DD_NO_EDGE;
    if (t)
        dd_deref(m, t);
    if (e)
        dd_deref(m, e);
    return r;
}

// The result of an operation on two owned edges, which it releases.
inline dd_edge_t dd_consume2(dd_manager_t* m, dd_edge_t r, dd_edge_t a, dd_edge_t b) {
    if (a)
        dd_deref(m, a);
    if (b)
        dd_deref(m, b);
    return r;
}

// The cofactors of f by the variable at `level` (at or above f's top).
inline void dd_branches(const dd_manager_t* m, dd_edge_t f, int level, dd_edge_t* t, dd_edge_t* e) {
    dd_cofactors(m, f, (uint16_t)level, t, e);
}

// Puts the operands of a commutative operation in one order, so that one
// cache entry serves both orders.
inline void dd_order_operands(dd_edge_t* f, dd_edge_t* g) {
    if (*f > *g)
        std::swap(*f, *g);
}

// The permutation of the manager's variables that exchanges x[i] and y[i]
// for every i < count and keeps the others; 0 when an index is out of
// range.
inline int dd_swap_permutation(const dd_manager_t* m, const int* x, const int* y, int count,
                               std::vector<int>* permutation) {
    int n = dd_var_count(m);
    permutation->resize(n);
    for (int i = 0; i < n; i++)
        (*permutation)[i] = i;
    for (int i = 0; i < count; i++) {
        if (x[i] < 0 || x[i] >= n || y[i] < 0 || y[i] >= n)
            return 0;
        (*permutation)[x[i]] = y[i];
        (*permutation)[y[i]] = x[i];
    }
    return 1;
}

// f, a BDD or an ADD, with every terminal t replaced by leaf(t) (owned) and
// the nodes above rebuilt: owned, DD_NO_EDGE when memory runs out
// (add_terminal.cpp).
dd_edge_t dd_map_terminals(dd_manager_t* m, dd_edge_t f,
                           const std::function<dd_edge_t(dd_edge_t)>& leaf);

// Literals of a cube: (level, 1 positive or 0 negative), one per level.
typedef std::vector<std::pair<int, int>> dd_literals_t;
// The cube of the literals, built from the deepest level up; owned.
dd_edge_t dd_literal_cube(dd_manager_t* m, dd_literals_t literals);
// Appends the literals of f's first path to the constant one in the cube
// generator's order (else branch first wherever it is not zero); f must not
// be zero.
void dd_first_path(dd_manager_t* m, dd_edge_t f, dd_literals_t* literals);

struct dd_memo_key_t {
    uint32_t a, b, c, d;
    bool operator==(const dd_memo_key_t& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d;
    }
};

struct dd_memo_key_hash_t {
    std::size_t operator()(const dd_memo_key_t& k) const {
        uint64_t h = (uint64_t)k.a * 0x9e3779b97f4a7c15ull ^ (uint64_t)k.b * 0xc2b2ae3d27d4eb4full ^
                     (uint64_t)k.c * 0x165667b19e3779f9ull ^ (uint64_t)k.d * 0x27d4eb2f165667c5ull;
        h ^= h >> 29;
        return (std::size_t)h;
    }
};

// Plain values (counts, truth values, distances): nothing to release.
template <typename Value>
using dd_value_memo_t = std::unordered_map<dd_memo_key_t, Value, dd_memo_key_hash_t>;

// Edge results, each referenced while remembered.
struct dd_edge_memo_t {
    dd_manager_t* manager;
    dd_value_memo_t<dd_edge_t> results;

    explicit dd_edge_memo_t(dd_manager_t* m) : manager(m) {}
    ~dd_edge_memo_t() {
        for (const auto& entry : results)
            dd_deref(manager, entry.second);
    }
    dd_edge_memo_t(const dd_edge_memo_t&) = delete;
    dd_edge_memo_t& operator=(const dd_edge_memo_t&) = delete;

    // The remembered result with a new reference for the caller, or
    // DD_NO_EDGE when there is none.
    dd_edge_t find(const dd_memo_key_t& key) {
        auto it = results.find(key);
        if (it == results.end())
            return DD_NO_EDGE;
        dd_ref(manager, it->second);
        return it->second;
    }
    // Remembers a result (which the caller keeps); returns it.
    dd_edge_t remember(const dd_memo_key_t& key, dd_edge_t r) {
        if (r == DD_NO_EDGE)
            return r;
        dd_ref(manager, r);
        results.emplace(key, r);
        return r;
    }
};
