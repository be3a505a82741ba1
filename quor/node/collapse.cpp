// Collapsing a fanin into a node: the fanin's function takes the place of
// its variable, so that the node no longer reads it.
#include <algorithm>
#include <vector>

#include "node/node_internal.h"
#include "util/util.h"
#include "util/util_small_buffer.h"

namespace {

// g is constant `value`: the cubes of f that need g to be the other value
// go, and g's variable is freed in the others.
void collapse_constant(node_t* f, int position, int value) {
    unsigned int dropped = value ? 1 : 2; // the literal that is now 0
    set_family_t* F = sf_new(f->F->count, 2 * f->nin);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        if (node_variable_bits(cube, position) != dropped)
            F = node_add_cube_freed(F, cube, position);
    }
    sf_free(f->F);
    f->F = F;
    node_invalid(f);
    node_minimum_base(f);
}

// f as rest + pos g + neg g'. The products and the sum come out in the
// order of their own containment removal, whatever the order of the parts.
node_t* expanded_function(node_t* f, node_t* g) {
    node_t *pos, *neg, *rest;
    node_cofactor_parts(f, g, &pos, &neg, &rest);
    node_t* function = rest;
    if (!node_is_constant_zero(pos)) {
        node_t* term = node_and(pos, g);
        node_t* sum = node_or(function, term);
        node_free(term);
        node_free(function);
        function = sum;
    }
    if (!node_is_constant_zero(neg)) {
        node_t* not_g = node_not(g);
        if (not_g->nin == 0) // a constant hands neg on as it is: sorted
            node_scc(neg);
        node_t* term = node_and(neg, not_g);
        node_t* sum = node_or(function, term);
        node_free(not_g);
        node_free(term);
        node_free(function);
        function = sum;
    }
    node_free(pos);
    node_free(neg);
    return function;
}

// Whether collapsing g into f only renames g's variable: g a buffer or an
// inverter of a node f does not read, f of two fanins or more, each read by
// some cube, none twice, no cube within another.
bool only_renames(node_t* f, node_t* g) {
    if (f->nin < 2 || !f->fanins_distinct || !f->cover_minimal || g->nin != 1 ||
        g->F->count != 1 || node_get_fanin_index(f, g->fanin[0]) >= 0)
        return false;
    int words = f->F->set_words;
    util_small_buffer_t<unsigned int, 8> read_buffer(words);
    unsigned int* read = read_buffer.data();
    std::fill(read, read + words, 0u);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        for (int w = 1; w < words; w++)
            read[w] |= ~cube[w];
    }
    for (int i = 0; i < f->nin; i++)
        if (node_variable_bits(read, i) == 0)
            return false;
    return true;
}

// f with g's variable read as g's fanin, both phases swapped for an
// inverter. The expansion would leave the same cubes, its fanins in id order
// and its cubes in the order containment removal leaves: so does this.
void rename_variable(node_t* f, int position, node_t* g, bool invert) {
    int n = f->nin;
    std::vector<node_t*> read(f->fanin, f->fanin + n);
    read[position] = g->fanin[0];
    std::vector<int> order(n);
    for (int i = 0; i < n; i++)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return read[a]->id < read[b]->id; });
    node_t** fanin = ALLOC(node_t*, n);
    std::vector<int> place(n);
    for (int k = 0; k < n; k++) {
        fanin[k] = read[order[k]];
        place[order[k]] = k;
    }

    set_family_t* F = sf_new(f->F->count, 2 * n);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* old_cube = sf_set(f->F, c);
        set_t cube = set_clear(sf_set(F, F->count++), 2 * n);
        for (int i = 0; i < n; i++) {
            unsigned int bits = node_variable_bits(old_cube, i);
            if (invert && i == position && (bits == 1 || bits == 2))
                bits ^= 3;
            cube[(2 * place[i]) / 32 + 1] |= bits << ((2 * place[i]) % 32);
        }
    }
    node_replace_internal(f, fanin, n, sf_contain(F));
    f->fanins_distinct = 1;
    f->cover_minimal = 1;
}

} // namespace

int node_collapse(node_t* f, node_t* g) {
    if (node_is_terminal(f) || node_is_terminal(g))
        return 0;
    int position = node_get_fanin_index(f, g);
    if (position < 0)
        return 0;

    /* a constant fanin, or any other function */
    node_function_t function = node_function(g);
    if (function == FUNC_ZERO || function == FUNC_ONE)
        collapse_constant(f, position, function == FUNC_ONE);
    else if ((function == FUNC_BUF || function == FUNC_INV) && only_renames(f, g))
        rename_variable(f, position, g, function == FUNC_INV);
    else
        node_replace(f, expanded_function(f, g));
    return 1;
}
