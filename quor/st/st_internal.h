// Shared steps of the hash-table operations: the key functions computed in
// place for the built-in ones, finding a key, adding a new entry.
#pragma once

#include <cstdint>

#include "st/st.h"
#include "util/util_pool.h"

namespace st_internal {

// The pool of table entries.
extern util_pool_t entry_pool;

inline unsigned ptr_bin(const char* key, int modulus) {
    return ((unsigned)(std::uintptr_t)key >> 2) % (unsigned)modulus;
}

inline unsigned magnitude(std::int32_t value) {
    return value < 0 ? 0u - (unsigned)value : (unsigned)value;
}

inline unsigned num_bin(const char* key, int modulus) {
    return magnitude((std::int32_t)(std::intptr_t)key) % (unsigned)modulus;
}

// Bin of a key; the built-in hash functions are computed without a call.
inline int bin_of(const st_table_t* table, const char* key) {
    if (table->hash == st_ptrhash) return (int)ptr_bin(key, table->num_bins);
    if (table->hash == st_numhash) return (int)num_bin(key, table->num_bins);
    return table->hash(key, table->num_bins);
}

// Whether two keys are equal: the built-in compare functions without a
// call, and a key is equal to itself without one.
inline bool same_key(const st_table_t* table, const char* key1, const char* key2) {
    if (table->compare == st_ptrcmp || table->compare == st_numcmp) return key1 == key2;
    return key1 == key2 || table->compare(key1, key2) == 0;
}

// The entry of the key in bin `bin`, or null; with the reorder flag set the
// entry found moves to the head of its chain.
st_table_entry_t* find_entry(st_table_t* table, int bin, const char* key);

// Adds a new entry for a key known to be absent (growing first when the
// density limit is reached); the new entry, or null when memory ran out.
st_table_entry_t* add_entry(st_table_t* table, const char* key, char* record);

} // namespace st_internal
