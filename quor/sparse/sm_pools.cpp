// The package's pools of elements and row and column headers, and its
// clean-up hook, which gives the pools' memory back once no block is held.
#include "sparse/sparse_internal.h"

namespace sparse_internal {

record_pool element_pool = {util_pool_of(sizeof(sm_element_t)), 0};
record_pool row_pool = {util_pool_of(sizeof(sm_row_t)), 0};
record_pool col_pool = {util_pool_of(sizeof(sm_col_t)), 0};

} // namespace sparse_internal

using namespace sparse_internal;

namespace {

// Releases the pool's chunks when none of its blocks is in use; a pool with
// records still held (a matrix kept by a caller) stays as it is.
void release_when_unused(record_pool& pool) {
    if (pool.in_use == 0)
        util_pool_release(&pool.blocks);
}

} // namespace

void sm_cleanup() {
    release_when_unused(element_pool);
    release_when_unused(row_pool);
    release_when_unused(col_pool);
}
