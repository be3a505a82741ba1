// Hash tables from one word to one word with chained bins, caller-chosen
// compare and hash functions and growth by a factor, and tables of string
// keys whose entries lie in one block. The table never owns what its keys
// and records point to.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when two keys are equal, anything else otherwise.
typedef int (*st_compare_t)(const char* key1, const char* key2);
// Bin index in 0 .. modulus-1 of a key.
typedef int (*st_hash_t)(const char* key, int modulus);
// Walk callback of st_foreach: 0 go on, 1 stop, 2 delete the entry and go on.
typedef int (*st_foreach_t)(char* key, char* record, char* arg);

struct st_table_entry_t {
    char* key;
    char* record;
    st_table_entry_t* next;
};

// An entry of a slot table: the key (null once the entry is taken out) and
// its record.
struct st_slot_t {
    char* key;
    char* record;
};

struct st_table_t {
    st_compare_t compare;
    st_hash_t hash;
    int num_bins;
    int num_entries;
    int max_density;  // grow before adding when num_entries / num_bins reaches it
    int reorder_flag; // non-zero: a found entry moves to the head of its chain
    double grow_factor;
    st_table_entry_t** bins; // of a slot table: 32-bit words, each naming an entry or none
    st_slot_t* entries;      // of a slot table: its entries in the order they were made
    int num_made;            // of a slot table: entries made, those taken out since included
    int entries_room;        // of a slot table: entries the block of entries holds
};

struct st_generator_t {
    st_table_t* table;
    st_table_entry_t* entry; // next entry to hand out, null between chains
    int index;               // next bin (of a slot table: entry) to look at
};

st_table_t* st_init_table(st_compare_t compare, st_hash_t hash);
// An open-addressed table of string keys (compared as strings) whose
// entries lie in one block in the order they were made, named by their
// indices from bins of one 32-bit word: no record of its own per entry, and
// no pointer to one. It starts with `size` bins and grows twofold when its
// entries would fill more than three quarters of them. Its hash function is
// st_slothash (the home bin of a key, where its search starts), its bins
// and entries are not the chained tables' records. Of entries added for one
// key, the last one is found. Its walks follow the order in which the
// entries were made.
st_table_t* st_init_slot_table(int size);
st_table_t* st_init_table_with_params(st_compare_t compare, st_hash_t hash, int size, int density,
                                      double grow_factor, int reorder_flag);
void st_free_table(st_table_t* table);
st_table_t* st_copy(const st_table_t* table);

int st_lookup(st_table_t* table, const char* key, char** record);
int st_lookup_int(st_table_t* table, const char* key, int* record);
int st_insert(st_table_t* table, const char* key, char* record);
int st_add_direct(st_table_t* table, const char* key, char* record);
int st_find_or_add(st_table_t* table, const char* key, char*** slot);
int st_find(st_table_t* table, const char* key, char*** slot);
int st_delete(st_table_t* table, char** key, char** record);
int st_delete_int(st_table_t* table, int* key, char** record);

int st_foreach(st_table_t* table, st_foreach_t callback, char* arg);
st_generator_t* st_init_gen(st_table_t* table);
int st_gen(st_generator_t* generator, char** key, char** record);
int st_gen_int(st_generator_t* generator, char** key, int* record);
void st_free_gen(st_generator_t* generator);

int st_ptrcmp(const char* key1, const char* key2);
int st_numcmp(const char* key1, const char* key2);
int st_ptrhash(const char* key, int modulus);
int st_numhash(const char* key, int modulus);
int st_strhash(const char* string, int modulus);
int st_slothash(const char* string, int modulus);

// The key as the table stores it beside the record at `slot` (as st_find and
// st_find_or_add hand it out): the string the entry was made with.
char* st_slot_key(const st_table_t* table, char** slot);

// Gives a slot table's block of entries room for `entries` entries at once
// (a large block on large pages of its own), so that filling it neither
// moves the block nor maps its memory one small page at a time; 0 (the
// table unchanged) when memory ran out.
int st_slot_reserve(st_table_t* table, int entries);

// The full hash of a slot table's key: st_slothash(key, n) is it modulo n.
std::uint32_t st_slot_key_hash(const char* key);
// The same of the key's first `length` characters (none of them NUL), for a
// key not yet cut out of its text.
std::uint32_t st_slot_key_hash_of(const char* key, std::size_t length);
// The entry of a slot table that a lookup of `key` finds (as st_lookup
// would), or null, from the key's full hash and its home bin (the hash
// modulo the table's bin count) computed beforehand: so that st_prefetch
// can ask for the home bin early, and the bin is computed once.
const st_slot_t* st_slot_find(const st_table_t* table, const char* key, std::uint32_t hash,
                              int home);
// Asks early, in steps as st_prefetch does, for the memory that a lookup of
// a key of full hash `hash` and home bin `home` in a slot table reads: step
// 0 the home bin (and the line of the 16th bin from it, where the run of
// words a lookup passes may end), step 1 the entry of the first word from
// there whose tag matches (the entry the lookup most likely ends at, among
// the next few words), step 2 that entry's key and record.
void st_slot_prefetch(const st_table_t* table, std::uint32_t hash, int home, int step);

// A slot table's bin word holds its entry's index plus one, under a tag of
// eight bits while the table's block holds fewer than 2^24 entries.
constexpr std::uint32_t st_slot_tag_mask = 0xff000000u;
inline bool st_slot_is_tagged(const st_table_t* table) { return table->entries_room < (1L << 24); }
// The bits of a word that give the entry's index plus one.
inline std::uint32_t st_slot_index_mask(const st_table_t* table) {
    return st_slot_is_tagged(table) ? ~st_slot_tag_mask : ~std::uint32_t(0);
}

// The entry of a slot table that a bin word names, or null.
inline st_slot_t* st_slot_entry(const st_table_t* table, std::uint32_t named) {
    named &= st_slot_index_mask(table);
    return named ? &table->entries[named - 1] : nullptr;
}

// The tag that a word of an entry of full hash `hash` holds in a tagged
// table: the hash mixed, so that keys sharing a home seldom share one.
inline std::uint32_t st_slot_tag(std::uint32_t hash) {
    return (hash * 0x9e3779b1u) & st_slot_tag_mask;
}
// The tag bits of a word of that entry in `table`: none when it is untagged.
inline std::uint32_t st_slot_tag_for(const st_table_t* table, std::uint32_t hash) {
    return st_slot_is_tagged(table) ? st_slot_tag(hash) : 0;
}

// The entry that a lookup of a key of full hash `hash` from bin `home` most
// likely ends at: the one named by the first of the next 16 words whose tag
// matches, or null when an empty bin comes first or none matches.
inline const st_slot_t* st_slot_likely_entry(const st_table_t* table, std::uint32_t hash,
                                             std::size_t home) {
    const std::uint32_t* bins = (const std::uint32_t*)table->bins;
    std::uint32_t tag = st_slot_tag_for(table, hash);
    std::uint32_t mask = st_slot_index_mask(table);
    std::size_t count = (std::size_t)table->num_bins;
    std::size_t b = home;
    for (int k = 0; k < 16; k++) {
        std::uint32_t word = bins[b];
        if (!word)
            return nullptr;
        if ((word & ~mask) == tag)
            return &table->entries[(word & mask) - 1];
        if (++b == count)
            b = 0;
    }
    return nullptr;
}

// Asks early for a slot table entry (step 1) or for its key string and
// record (step 2).
inline void st_slot_prefetch_entry(const st_slot_t* entry, int step) {
    if (step == 1) {
        __builtin_prefetch(entry);
    } else {
        __builtin_prefetch(entry->key);
        __builtin_prefetch(entry->record);
    }
}

// Asks early for the memory that a lookup of a key whose home is `home`
// (table->hash(key, table->num_bins)) reads, in steps, each asked for once
// the step before has come: step 0 the bin, step 1 the entry it names (of a
// chained table, its chain's head), step 2 that entry's key string and
// record.
inline void st_prefetch(const st_table_t* table, int home, int step) {
    if (table->hash == st_slothash) {
        const std::uint32_t* slot = (const std::uint32_t*)table->bins + home;
        if (step == 0)
            __builtin_prefetch(slot);
        else if (const st_slot_t* entry = st_slot_entry(table, *slot))
            st_slot_prefetch_entry(entry, step);
        return;
    }
    if (step == 0) {
        __builtin_prefetch(&table->bins[home]);
        return;
    }
    const st_table_entry_t* head = table->bins[home];
    if (step == 1 && head) {
        __builtin_prefetch(head);
    } else if (step == 2 && head) {
        __builtin_prefetch(head->key);
        __builtin_prefetch(head->record);
    }
}
