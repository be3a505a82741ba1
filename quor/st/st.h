// Hash tables from one word to one word with chained bins, caller-chosen
// compare and hash functions and growth by a factor. The table never owns
// what its keys and records point to.
#pragma once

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

struct st_table_t {
    st_compare_t compare;
    st_hash_t hash;
    int num_bins;
    int num_entries;
    int max_density;  // grow before adding when num_entries / num_bins reaches it
    int reorder_flag; // non-zero: a found entry moves to the head of its chain
    double grow_factor;
    st_table_entry_t** bins;
};

struct st_generator_t {
    st_table_t* table;
    st_table_entry_t* entry; // next entry to hand out, null between chains
    int index;               // next bin to look at
};

st_table_t* st_init_table(st_compare_t compare, st_hash_t hash);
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
