// The intersection of two covers as a containment-free cover, gathered in
// blocks that are made containment-free as they fill.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Cubes gathered before a block is made containment-free.
constexpr int block_size = 500;

// result united with the containment-free block (both consumed).
set_family_t* add_block(set_family_t* result, set_family_t* block) {
    block = sf_contain(block);
    return result ? sf_union(result, block) : block;
}

} // namespace

set_family_t* cover_product(const set_family_t* A, const set_family_t* B) {
    set_family_t* result = nullptr;
    set_family_t* block = sf_new(block_size, A->sf_size);
    for (int i = 0; i < A->count; i++) {
        const unsigned int* a = sf_set(A, i);
        for (int j = 0; j < B->count; j++) {
            const unsigned int* b = sf_set(B, j);
            if (!cdist0(a, b))
                continue;
            set_t x = sf_set(block, block->count++);
            x[0] = (unsigned int)(block->set_words - 1);
            set_and(x, a, b);
            if (block->count == block->capacity) {
                result = add_block(result, block);
                block = sf_new(block_size, A->sf_size);
            }
        }
    }
    return add_block(result, block);
}
