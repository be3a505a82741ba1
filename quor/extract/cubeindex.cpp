// The cube index: distinct cubes (rows of literal columns) numbered in order
// of first sight.
#include "extract/extract.h"
#include "util/util.h"

namespace {

// Gives equal cubes one lasting number by pairing a hash table, from cube to number, with an
// array, from number to cube. Both refer to the same stored row, and the sparse row functions
// decide equality and hash.
int cube_compare(const char* a, const char* b) {
    return sm_row_compare((sm_row_t*)a, (sm_row_t*)b);
}

int cube_hash(const char* cube, int modulus) { return sm_row_hash((sm_row_t*)cube, modulus); }

} // namespace

cubeindex_t* cubeindex_alloc() {
    cubeindex_t* table = ALLOC(cubeindex_t, 1);
    table->table = st_init_table(cube_compare, cube_hash);
    table->cubes = array_make(sm_row_t*, 10);
    return table;
}

void cubeindex_free(cubeindex_t* table) {
    // The rows are also the hash table's keys, so they are freed once, through the array.
    for (int i = 0; i < array_length(table->cubes); i++)
        sm_row_free(array_item(sm_row_t*, table->cubes, i));
    array_free(table->cubes);
    st_free_table(table->table);
    FREE(table);
}

int cubeindex_getindex(cubeindex_t* table, sm_row_t* cube) {
    int index;
    if (st_lookup_int(table->table, (char*)cube, &index))
        return index;
    // The entry count before insertion is the next free number: the first cube gets 0, the second
    // 1, each equal to its array slot.
    index = table->table->num_entries;
    sm_row_t* copy = sm_row_dup(cube);
    st_insert(table->table, (char*)copy, (char*)(long)index);
    array_store(sm_row_t*, table->cubes, index, copy);
    return index;
}

sm_row_t* cubeindex_getcube(cubeindex_t* table, int index) {
    return array_item(sm_row_t*, table->cubes, index);
}

int cubeindex_size(cubeindex_t* table) { return array_length(table->cubes); }
