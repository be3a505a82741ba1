// The print order of a node: fanins by name, cubes in the order of
// fancy_lex_order.
#include <cstdlib>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

// Each byte value with its eight bits in reverse order.
struct byte_reverse_t {
    unsigned char value[256];
    constexpr byte_reverse_t() : value() {
        for (int byte = 0; byte < 256; byte++) {
            int reversed = 0;
            for (int bit = 0; bit < 8; bit++)
                if (byte & (1 << bit))
                    reversed |= 1 << (7 - bit);
            value[byte] = (unsigned char)reversed;
        }
    }
};

constexpr byte_reverse_t byte_reverse;

// A word with its 32 bits in reverse order: bit 0 becomes the most
// significant.
unsigned int reverse_bits(unsigned int word) {
    return (unsigned int)byte_reverse.value[word & 0xff] << 24 |
           (unsigned int)byte_reverse.value[(word >> 8) & 0xff] << 16 |
           (unsigned int)byte_reverse.value[(word >> 16) & 0xff] << 8 |
           (unsigned int)byte_reverse.value[word >> 24];
}

} // namespace

int fancy_lex_order(const void* pa, const void* pb) {
    const unsigned int* a = *static_cast<const set_t*>(pa);
    const unsigned int* b = *static_cast<const set_t*>(pb);
    for (int w = 1; w <= set_word_count(a); w++) {
        unsigned int a_value = reverse_bits(~a[w]), b_value = reverse_bits(~b[w]);
        if (b_value < a_value)
            return -1;
        if (a_value < b_value)
            return 1;
    }
    return 0;
}

node_t* node_sort_for_printing(node_t* f) {
    if (f->type != NODE_INTERNAL && f->type != NODE_UNASSIGNED)
        return node_dup(f);
    node_require_function(f, node_source, 393,
                          "node_sort_for_printing: node does not have a function");
    if (f->nin == 0 || f->F->count == 0)
        return node_dup(f);

    /* the fanins in name order, through a common base with a constant */
    node_t* constant = node_constant(0);
    node_t** fanin;
    int nin;
    set_family_t *F, *unused;
    make_common_base_by_name(f, constant, &fanin, &nin, &F, &unused);
    sf_free(unused);
    node_free(constant);

    /* the cubes in print order */
    set_t* cubes = sf_list(F);
    qsort(cubes, F->count, sizeof(set_t), fancy_lex_order);
    set_family_t* sorted = sf_unlist(cubes, F->count, F->sf_size);
    sf_free(F);

    node_t* node = node_create(sorted, fanin, nin);
    node->fanins_distinct = 1;
    node->cover_minimal = 1;
    return node;
}
