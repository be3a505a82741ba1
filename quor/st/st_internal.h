// Shared steps of the hash-table operations: the key functions computed in
// place for the built-in ones, finding a key, adding a new entry.
#pragma once

#include <cstddef>
#include <cstdint>

#include "st/st.h"
#include "util/util.h"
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

// The full hash of a string key; st_strhash is it modulo the bin count.
inline unsigned string_hash(const char* string) {
    std::uint32_t h = 0;
    for (const char* c = string; *c; c++)
        h = h * 997u + (std::uint32_t)(std::int32_t)(signed char)*c;
    return magnitude((std::int32_t)h);
}

// Tables hashed by st_strhash keep each key's full hash beside its entry,
// so that growing them and passing the other keys of a chain read no key
// strings.
inline bool keeps_hashes(const st_table_t* table) { return table->hash == st_strhash; }

// An entry of such a table, from a pool of its own.
struct hashed_entry_t {
    st_table_entry_t entry;
    unsigned hash;
};
extern util_pool_t hashed_entry_pool;

inline unsigned stored_hash(const st_table_entry_t* entry) {
    return ((const hashed_entry_t*)entry)->hash;
}

// A new entry of the table's kind (its hash, where kept, unset), or null.
inline st_table_entry_t* new_entry(const st_table_t* table) {
    if (keeps_hashes(table)) return (st_table_entry_t*)util_pool_alloc(&hashed_entry_pool);
    return (st_table_entry_t*)util_pool_alloc(&entry_pool);
}

inline void free_entry(const st_table_t* table, st_table_entry_t* entry) {
    util_pool_free(keeps_hashes(table) ? &hashed_entry_pool : &entry_pool, entry);
}

// Where a key goes: its bin and, in a table that keeps them, its full hash.
struct place_t {
    int bin;
    unsigned hash;
};

// The place of a key; the built-in hash functions are computed without a call.
inline place_t place_of(const st_table_t* table, const char* key) {
    if (table->hash == st_ptrhash) return {(int)ptr_bin(key, table->num_bins), 0u};
    if (table->hash == st_numhash) return {(int)num_bin(key, table->num_bins), 0u};
    if (keeps_hashes(table)) {
        unsigned hash = string_hash(key);
        return {(int)(hash % (unsigned)table->num_bins), hash};
    }
    return {table->hash(key, table->num_bins), 0u};
}

// The bin of an entry already in the table, for a table of `num_bins` bins.
inline int bin_of_entry(const st_table_t* table, const st_table_entry_t* entry, int num_bins) {
    if (keeps_hashes(table)) return (int)(stored_hash(entry) % (unsigned)num_bins);
    if (table->hash == st_ptrhash) return (int)ptr_bin(entry->key, num_bins);
    if (table->hash == st_numhash) return (int)num_bin(entry->key, num_bins);
    return table->hash(entry->key, num_bins);
}

// Whether an entry holds the key placed at `place`: the built-in compare
// functions without a call, a key is equal to itself without one, and keys
// of other full hashes are not compared.
inline bool holds_key(const st_table_t* table, const st_table_entry_t* entry, const char* key,
                      place_t place) {
    if (table->compare == st_ptrcmp || table->compare == st_numcmp) return key == entry->key;
    if (key == entry->key) return true;
    if (keeps_hashes(table) && stored_hash(entry) != place.hash) return false;
    return table->compare(key, entry->key) == 0;
}

// The entry of the key at its place, or null; with the reorder flag set the
// entry found moves to the head of its chain.
st_table_entry_t* find_entry(st_table_t* table, place_t place, const char* key);

// Adds a new entry for a key known to be absent at `place` (growing first
// when the density limit is reached, which moves the place); the new entry,
// or null when memory ran out.
st_table_entry_t* add_entry(st_table_t* table, place_t place, const char* key, char* record);

/* slot tables */

inline bool is_slot_table(const st_table_t* table) { return table->hash == st_slothash; }
inline std::uint32_t* bins_of(const st_table_t* table) { return (std::uint32_t*)table->bins; }

// The full hash of a slot table's key and its bin among `count`. Names
// that differ in their last characters land in nearby bins, so lookups of
// names made one after another read nearby memory.
inline std::uint32_t slot_hash(const char* key) {
    std::uint32_t h = 0;
    for (const unsigned char* c = (const unsigned char*)key; *c; c++)
        h = h * 997u + *c;
    return h;
}
inline std::uint32_t slot_hash_of(const char* key, std::size_t length) {
    std::uint32_t h = 0;
    for (const unsigned char *c = (const unsigned char*)key, *end = c + length; c != end; c++)
        h = h * 997u + *c;
    return h;
}
inline std::size_t slot_bin(std::uint32_t hash, std::size_t count) {
    return (std::size_t)(hash % (std::uint32_t)count);
}

// A new table's header with no entries; its bins are left to the caller.
inline st_table_t* new_header(st_compare_t compare, st_hash_t hash, int num_bins, int density,
                              double grow_factor, int reorder_flag) {
    st_table_t* table = ALLOC(st_table_t, 1);
    if (!table) return nullptr;
    table->compare = compare;
    table->hash = hash;
    table->num_bins = num_bins;
    table->num_entries = 0;
    table->max_density = density;
    table->reorder_flag = reorder_flag;
    table->grow_factor = grow_factor;
    table->entries = nullptr;
    table->num_made = 0;
    table->entries_room = 0;
    return table;
}

// A new slot table of `count` bins, or null.
st_table_t* slot_table_new(int count);
st_table_t* slot_table_copy(const st_table_t* table);
void slot_table_free(st_table_t* table);
// The entry of the key, or null.
st_slot_t* slot_find(st_table_t* table, const char* key);
// The entry of the key, made (its record null) when the key is absent;
// *found tells which. Null when memory ran out.
st_slot_t* slot_find_or_add(st_table_t* table, const char* key, bool* found);
// A new entry for the key, whether or not it is there already; 1, or
// -10000 when memory ran out.
int slot_add(st_table_t* table, const char* key, char* record);
// Takes out the entry of the key; 0 when it is absent.
int slot_remove(st_table_t* table, const char* key, char** stored_key, char** record);
int slot_foreach(st_table_t* table, st_foreach_t callback, char* arg);
int slot_gen(st_generator_t* generator, char** key, char** record);

} // namespace st_internal
