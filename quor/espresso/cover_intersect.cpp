// The intersection of two covers: the pairwise products of their cubes,
// gathered in blocks that are made containment-free as they fill.
#include <algorithm>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Products gathered before a block is made containment-free and joined to
// the result: at least this many, and at least as many as the result holds.
// The result is the same for any block size (the largest products in
// descending order); blocks that grow with the result keep the joins, each
// of which scans the whole result, few.
constexpr int block_size = 1 << 15;

} // namespace

set_family_t* cv_intersect(const set_family_t* A, const set_family_t* B) {
    set_family_t* result = new_cover(0);
    set_family_t* block = new_cover(block_size);
    for (int i = 0; i < A->count; i++) {
        const unsigned int* a = sf_set(A, i);
        for (int j = 0; j < B->count; j++) {
            const unsigned int* b = sf_set(B, j);
            if (!cdist0(a, b))
                continue;
            set_t q = sf_set(block, block->count++);
            q[0] = (unsigned int)(block->set_words - 1);
            set_and(q, a, b);
            if (block->count == block->capacity) {
                result = sf_union(result, sf_contain(block));
                block = new_cover(std::max(block_size, result->count));
            }
        }
    }
    return sf_union(result, sf_contain(block));
}
