// Public interface of the two-level minimiser: bit sets and set families and
// the cube space.
#pragma once

#include <cstdio>

/* ------------------------------------------------------------------------ */
/* Bit sets                                                                  */
/* ------------------------------------------------------------------------ */

// A set is a run of 32-bit words: a header word, then the data words.
// Element i is bit i mod 32 of data word i div 32 + 1.
typedef unsigned int *set_t;
static_assert(sizeof(unsigned int) == 4, "sets are made of 32-bit words");

// Header word: bits 0-9 the number of data words, bits 10-15 the flags,
// bits 16-31 a 16-bit stamp (size, index or sort weight).
constexpr unsigned int SET_WORD_MASK = 0x03ff;
constexpr unsigned int RELESSEN_FLAG = 0x0400; // relatively essential
constexpr unsigned int COVERED_FLAG = 0x0800;
constexpr unsigned int REDUND_FLAG = 0x1000;
constexpr unsigned int ACTIVE_FLAG = 0x2000;
constexpr unsigned int NONESSEN_FLAG = 0x4000;
constexpr unsigned int PRIME_FLAG = 0x8000;
constexpr int SET_STAMP_SHIFT = 16;
// Largest number of data words (and so of elements) a set can have.
constexpr int SET_MAX_WORDS = 1023;
constexpr int SET_MAX_ELEMENTS = 32 * SET_MAX_WORDS;

// Number of one bits of each byte value.
extern const unsigned char bit_count[256];

// Number of data words of a set.
inline int set_word_count(const unsigned int *s) {
    return (int)(s[0] & SET_WORD_MASK);
}
// Number of data words needed for a set of n elements.
inline int words_for_size(int n) {
    return n <= 32 ? 1 : (n - 1) / 32 + 1;
}

inline int is_in_set(const unsigned int *s, int e) {
    return (s[e / 32 + 1] >> (e % 32)) & 1;
}
inline void set_insert(set_t s, int e) {
    s[e / 32 + 1] |= 1u << (e % 32);
}
inline void set_remove(set_t s, int e) {
    s[e / 32 + 1] &= ~(1u << (e % 32));
}

inline int test_flag(const unsigned int *s, unsigned int flag) {
    return (s[0] & flag) != 0;
}
inline void set_flag(set_t s, unsigned int flag) {
    s[0] |= flag;
}
inline void reset_flag(set_t s, unsigned int flag) {
    s[0] &= ~flag;
}

inline int set_stamp(const unsigned int *s) {
    return (int)(s[0] >> SET_STAMP_SHIFT);
}
inline void put_set_stamp(set_t s, int stamp) {
    s[0] = (s[0] & 0xffffu) | ((unsigned int)stamp << SET_STAMP_SHIFT);
}

// Population count of one word through the byte table.
inline int word_ones(unsigned int x) {
    return bit_count[x & 0xff] + bit_count[(x >> 8) & 0xff] + bit_count[(x >> 16) & 0xff] +
           bit_count[x >> 24];
}

// A new empty set for n elements; a new copy of s (header included); release.
set_t set_new(int n);
set_t set_save(const unsigned int *s);
void set_free(set_t s);

set_t set_clear(set_t r, int n);
set_t set_fill(set_t r, int n);
set_t set_copy(set_t r, const unsigned int *a);
set_t set_and(set_t r, const unsigned int *a, const unsigned int *b);
set_t set_or(set_t r, const unsigned int *a, const unsigned int *b);
set_t set_diff(set_t r, const unsigned int *a, const unsigned int *b);
set_t set_xor(set_t r, const unsigned int *a, const unsigned int *b);
set_t set_merge(set_t r, const unsigned int *a, const unsigned int *b, const unsigned int *mask);
int set_andp(set_t r, const unsigned int *a, const unsigned int *b);
int set_orp(set_t r, const unsigned int *a, const unsigned int *b);
int setp_empty(const unsigned int *a);
int setp_full(const unsigned int *a, int n);
int setp_equal(const unsigned int *a, const unsigned int *b);
int setp_disjoint(const unsigned int *a, const unsigned int *b);
int setp_implies(const unsigned int *a, const unsigned int *b);
int set_ord(const unsigned int *a);
int set_dist(const unsigned int *a, const unsigned int *b);
int bit_index(unsigned int x);
void set_adjcnt(const unsigned int *a, int *counts, int weight);

/* ------------------------------------------------------------------------ */
/* Set families                                                              */
/* ------------------------------------------------------------------------ */

struct set_family_t {
    int set_words;           // words per set, header included
    int sf_size;             // elements per set
    int capacity;            // sets the data block holds
    int count;               // sets in use
    int active_sets;         // sets marked active, where an operation keeps it
    set_t data;              // capacity x set_words words
    set_family_t *next_free; // link while on the free list
};

// Set i of family A.
inline set_t sf_set(const set_family_t *A, int i) {
    return A->data + (long)i * A->set_words;
}

set_family_t *sf_new(int num, int size);
set_family_t *sf_save(const set_family_t *A);
set_family_t *sf_copy(set_family_t *R, const set_family_t *A);
void sf_free(set_family_t *A);
void sf_cleanup();
set_family_t *sf_addset(set_family_t *A, const unsigned int *s);
void sf_delset(set_family_t *A, int i);
set_family_t *sf_join(const set_family_t *A, const set_family_t *B);
set_family_t *sf_append(set_family_t *A, set_family_t *B);
set_t sf_or(const set_family_t *A);
set_t sf_and(const set_family_t *A);
set_family_t *sf_active(set_family_t *A);
set_family_t *sf_inactive(set_family_t *A);
int *sf_count(const set_family_t *A);
int *sf_count_restricted(const set_family_t *A, const unsigned int *r);

// Column operations (consume A unless stated).
set_family_t *sf_delcol(set_family_t *A, int first, int n);
set_family_t *sf_delc(set_family_t *A, int first, int last);
set_family_t *sf_addcol(set_family_t *A, int first, int n);
set_family_t *sf_copy_col(set_family_t *D, int dcol, const set_family_t *S, int scol);
set_family_t *sf_compress(set_family_t *A, const unsigned int *c);
set_family_t *sf_transpose(set_family_t *A);
set_family_t *sf_permute(set_family_t *A, const int *perm, int n);

// Text forms.
void set_write(FILE *fp, const unsigned int *s);
void sf_write(FILE *fp, const set_family_t *A);
set_family_t *sf_read(FILE *fp);
set_family_t *sf_bm_read(FILE *fp);
void sf_bm_print(const set_family_t *A);
void sf_print(const set_family_t *A);
char *ps1(const unsigned int *s);
char *pbv1(const unsigned int *s, int n);

/* ------------------------------------------------------------------------ */
/* Cube space                                                                */
/* ------------------------------------------------------------------------ */

struct cube_struct_t {
    int num_parts;       // parts of a cube (set size of every cube)
    int num_vars;        // variables
    int num_binary_vars; // binary variables (the first ones)
    int *var_first_part;
    int *var_last_part;
    int *var_size; // part count per variable, filled by whoever sets the space up
    int *var_first_word;
    int *var_last_word;
    set_t binary_parts;            // all parts of binary variables
    set_t mv_parts;                // all parts of multiple-valued variables
    set_t *var_parts;              // per variable, exactly its parts
    set_t *scratch;                // ten working cubes
    set_t full_cube;               // every part
    set_t empty_cube;              // no part
    unsigned int binary_last_mask; // even bits of binary_parts in binary_last_word
    int binary_last_word;          // data word of the last binary variable, -1 if none
    int *var_sparse;               // 0 binary, 1 multiple-valued
    int num_multi_vars;
    int output_var; // num_vars - 1 with multiple-valued variables, else -1
};

struct cdata_t {
    int *part_zero_count;  // per part: cubes of the list lacking it
    int *var_zero_count;   // per variable: sum over its parts
    int *var_active_parts; // per variable: parts with a non-zero count
    int *var_is_unate;     // per variable: exactly one active part
    int active_vars;
    int unate_vars;
    int split_var; // -1 when every variable is inactive
};

extern cube_struct_t cube;
extern cdata_t cdata;
extern cube_struct_t temp_cube_save;
extern cdata_t temp_cdata_save;

constexpr int CUBE_SCRATCH_COUNT = 10;

void cube_setup();
void setdown_cube();
void save_cube_struct();
void restore_cube_struct();

// A new empty cube of the current space, and its release.
inline set_t new_cube() {
    return set_new(cube.num_parts);
}
inline void free_cube(set_t c) {
    set_free(c);
}

/* ------------------------------------------------------------------------ */
/* Fatal exit                                                                */
/* ------------------------------------------------------------------------ */

// "espresso: %s\n" on standard error, exit status 1.
[[noreturn]] void fatal(const char *message);
