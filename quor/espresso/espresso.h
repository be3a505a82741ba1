// Public interface of the two-level minimiser: bit sets and set families, the
// cube space, cube operations, cube lists, containment, tautology, complement.
#pragma once

#include <cstdio>

/* ------------------------------------------------------------------------ */
/* Bit sets                                                                  */
/* ------------------------------------------------------------------------ */

// A set is a run of 32-bit words: a header word, then the data words.
// Element i is bit i mod 32 of data word i div 32 + 1.
typedef unsigned int* set_t;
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
inline int set_word_count(const unsigned int* s) { return (int)(s[0] & SET_WORD_MASK); }
// Number of data words needed for a set of n elements.
inline int words_for_size(int n) { return n <= 32 ? 1 : (n - 1) / 32 + 1; }

inline int is_in_set(const unsigned int* s, int e) { return (s[e / 32 + 1] >> (e % 32)) & 1; }
inline void set_insert(set_t s, int e) { s[e / 32 + 1] |= 1u << (e % 32); }
inline void set_remove(set_t s, int e) { s[e / 32 + 1] &= ~(1u << (e % 32)); }

inline int test_flag(const unsigned int* s, unsigned int flag) { return (s[0] & flag) != 0; }
inline void set_flag(set_t s, unsigned int flag) { s[0] |= flag; }
inline void reset_flag(set_t s, unsigned int flag) { s[0] &= ~flag; }

inline int set_stamp(const unsigned int* s) { return (int)(s[0] >> SET_STAMP_SHIFT); }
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
set_t set_save(const unsigned int* s);
void set_free(set_t s);

set_t set_clear(set_t r, int n);
set_t set_fill(set_t r, int n);
set_t set_copy(set_t r, const unsigned int* a);
set_t set_and(set_t r, const unsigned int* a, const unsigned int* b);
set_t set_or(set_t r, const unsigned int* a, const unsigned int* b);
set_t set_diff(set_t r, const unsigned int* a, const unsigned int* b);
set_t set_xor(set_t r, const unsigned int* a, const unsigned int* b);
set_t set_merge(set_t r, const unsigned int* a, const unsigned int* b, const unsigned int* mask);
int set_andp(set_t r, const unsigned int* a, const unsigned int* b);
int set_orp(set_t r, const unsigned int* a, const unsigned int* b);
int setp_full(const unsigned int* a, int n);

// The tests of the innermost loops, inline.
inline int setp_empty(const unsigned int* a) {
    for (int w = set_word_count(a); w > 0; w--)
        if (a[w])
            return 0;
    return 1;
}

inline int setp_equal(const unsigned int* a, const unsigned int* b) {
    for (int w = set_word_count(a); w > 0; w--)
        if (a[w] != b[w])
            return 0;
    return 1;
}

inline int setp_disjoint(const unsigned int* a, const unsigned int* b) {
    for (int w = set_word_count(a); w > 0; w--)
        if (a[w] & b[w])
            return 0;
    return 1;
}

inline int setp_implies(const unsigned int* a, const unsigned int* b) {
    for (int w = set_word_count(a); w > 0; w--)
        if (a[w] & ~b[w])
            return 0;
    return 1;
}
int set_ord(const unsigned int* a);
int set_dist(const unsigned int* a, const unsigned int* b);
int bit_index(unsigned int x);
void set_adjcnt(const unsigned int* a, int* counts, int weight);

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
    set_family_t* next_free; // link while on the free list
};

// Set i of family A.
inline set_t sf_set(const set_family_t* A, int i) { return A->data + (long)i * A->set_words; }

set_family_t* sf_new(int num, int size);
set_family_t* sf_save(const set_family_t* A);
set_family_t* sf_copy(set_family_t* R, const set_family_t* A);
void sf_free(set_family_t* A);
void sf_cleanup();
set_family_t* sf_addset(set_family_t* A, const unsigned int* s);
void sf_delset(set_family_t* A, int i);
set_family_t* sf_join(const set_family_t* A, const set_family_t* B);
set_family_t* sf_append(set_family_t* A, set_family_t* B);
set_t sf_or(const set_family_t* A);
set_t sf_and(const set_family_t* A);
set_family_t* sf_active(set_family_t* A);
set_family_t* sf_inactive(set_family_t* A);
int* sf_count(const set_family_t* A);
int* sf_count_restricted(const set_family_t* A, const unsigned int* r);

// Column operations (consume A unless stated).
set_family_t* sf_delcol(set_family_t* A, int first, int n);
set_family_t* sf_delc(set_family_t* A, int first, int last);
set_family_t* sf_addcol(set_family_t* A, int first, int n);
set_family_t* sf_copy_col(set_family_t* D, int dcol, const set_family_t* S, int scol);
set_family_t* sf_compress(set_family_t* A, const unsigned int* c);
set_family_t* sf_transpose(set_family_t* A);
set_family_t* sf_permute(set_family_t* A, const int* perm, int n);

// Text forms.
void set_write(FILE* fp, const unsigned int* s);
void sf_write(FILE* fp, const set_family_t* A);
set_family_t* sf_read(FILE* fp);
set_family_t* sf_bm_read(FILE* fp);
void sf_bm_print(const set_family_t* A);
void sf_print(const set_family_t* A);
char* ps1(const unsigned int* s);
char* pbv1(const unsigned int* s, int n);

/* ------------------------------------------------------------------------ */
/* Cube space                                                                */
/* ------------------------------------------------------------------------ */

struct cube_struct_t {
    int num_parts;       // parts of a cube (set size of every cube)
    int num_vars;        // variables
    int num_binary_vars; // binary variables (the first ones)
    int* var_first_part;
    int* var_last_part;
    int* var_size; // part count per variable, filled by whoever sets the space up
    int* var_first_word;
    int* var_last_word;
    set_t binary_parts;            // all parts of binary variables
    set_t mv_parts;                // all parts of multiple-valued variables
    set_t* var_parts;              // per variable, exactly its parts
    set_t* scratch;                // ten working cubes
    set_t full_cube;               // every part
    set_t empty_cube;              // no part
    unsigned int binary_last_mask; // even bits of binary_parts in binary_last_word
    int binary_last_word;          // data word of the last binary variable, -1 if none
    int* var_sparse;               // 0 binary, 1 multiple-valued
    int num_multi_vars;
    int output_var; // num_vars - 1 with multiple-valued variables, else -1
};

struct cdata_t {
    int* part_zero_count;  // per part: cubes of the list lacking it
    int* var_zero_count;   // per variable: sum over its parts
    int* var_active_parts; // per variable: parts with a non-zero count
    int* var_is_unate;     // per variable: exactly one active part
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
inline set_t new_cube() { return set_new(cube.num_parts); }
inline void free_cube(set_t c) { set_free(c); }

/* ------------------------------------------------------------------------ */
/* Cube operations and comparators                                           */
/* ------------------------------------------------------------------------ */

int full_row(const unsigned int* p, const unsigned int* cof);
int cdist0(const unsigned int* a, const unsigned int* b);
int cdist01(const unsigned int* a, const unsigned int* b);
int cdist(const unsigned int* a, const unsigned int* b);
set_t force_lower(set_t lowered, const unsigned int* a, const unsigned int* b);
void consensus(set_t r, const unsigned int* a, const unsigned int* b);
int cactive(const unsigned int* a);
int ccommon(const unsigned int* a, const unsigned int* b, const unsigned int* cof);

// qsort comparators over arrays of set pointers.
typedef int (*set_compare_t)(const void*, const void*);
int descend(const void* pa, const void* pb);
int ascend(const void* pa, const void* pb);
int lex_order(const void* pa, const void* pb);
int d1_order(const void* pa, const void* pb);
int desc1(const unsigned int* a, const unsigned int* b);

/* ------------------------------------------------------------------------ */
/* Set-family containment and sorting                                        */
/* ------------------------------------------------------------------------ */

// Set arrays are heap arrays of set pointers closed by a null pointer.
set_t* sf_sort(set_family_t* A, set_compare_t compare);
set_t* sf_list(const set_family_t* A);
set_family_t* sf_unlist(set_t* A1, int count, int size);
set_family_t* sf_ind_unlist(set_t* A1, int count, int size, int* rows, const unsigned int* first);
int rm_equal(set_t* A1, set_compare_t compare);
int rm_contain(set_t* A1);
int rm_rev_contain(set_t* A1);
int rm2_equal(set_t* A1, set_t* B1, set_t* E1, set_compare_t compare);
int rm2_contain(set_t* A1, set_t* B1);
set_family_t* sf_merge(set_t* A1, set_t* B1, set_t* E1, int count, int size);
set_family_t* sf_contain(set_family_t* A);
set_family_t* sf_rev_contain(set_family_t* A);
set_family_t* sf_dupl(set_family_t* A);
set_family_t* sf_ind_contain(set_family_t* A, int* rows);
set_family_t* sf_union(set_family_t* A, set_family_t* B);
set_family_t* dist_merge(set_family_t* A, const unsigned int* mask);
set_family_t* d1merge(set_family_t* A, int var);
int d1_rm_equal(set_t* A1, set_compare_t compare);

/* ------------------------------------------------------------------------ */
/* Cube lists, cofactors, splitting and tautology                            */
/* ------------------------------------------------------------------------ */

// A cube list: slot 0 the list's cofactor cube (owned), slot 1 the end
// pointer (one past the closing null slot), then the cubes (not owned) and a
// null slot.
typedef set_t* cubelist_t;

inline set_t* cubelist_end(const cubelist_t T) { return reinterpret_cast<set_t*>(T[1]); }
inline void cubelist_set_end(cubelist_t T, set_t* end) { T[1] = reinterpret_cast<set_t>(end); }
inline int cubelist_count(const cubelist_t T) { return (int)(cubelist_end(T) - T) - 3; }
// Releases the list's cofactor cube and the array; the cubes stay.
void free_cubelist(cubelist_t T);

cubelist_t cube1list(const set_family_t* A);
cubelist_t cube2list(const set_family_t* A, const set_family_t* B);
cubelist_t cube3list(const set_family_t* A, const set_family_t* B, const set_family_t* C);
set_family_t* cubeunlist(const cubelist_t T);
cubelist_t simplify_cubelist(cubelist_t T);
cubelist_t cofactor(const cubelist_t T, const unsigned int* c);
cubelist_t scofactor(const cubelist_t T, const unsigned int* c, int var);
void massive_count(const cubelist_t T);
int binate_split_select(const cubelist_t T, set_t cl, set_t cr, int debug_flag);
int tautology(cubelist_t T);
int cube_is_covered(const cubelist_t T, const unsigned int* c);
int cubelist_partition(const cubelist_t T, cubelist_t* A_out, cubelist_t* B_out, int show_split);

/* ------------------------------------------------------------------------ */
/* Complement and simplify                                                   */
/* ------------------------------------------------------------------------ */

set_family_t* complement(cubelist_t T);
set_family_t* simplify(cubelist_t T);
void simp_comp(cubelist_t T, set_family_t** S, set_family_t** C);
set_family_t* compl_cube(const unsigned int* c);
set_family_t* compl_merge(const cubelist_t T, set_family_t* L, set_family_t* R, set_t cl, set_t cr,
                          int var, int lifting);
void compl_lift(set_t* A1, set_t* B1, const unsigned int* bcube, int var);
void compl_lift_onset(set_t* A1, const set_family_t* T, const unsigned int* bcube, int var);
void compl_lift_onset_complex(set_t* A1, const set_family_t* T, int var);
set_family_t* map_cover_to_unate(const cubelist_t T);
set_family_t* map_unate_to_cover(const set_family_t* A);
set_family_t* unate_compl(set_family_t* A);
set_family_t* unate_complement(set_family_t* A);

/* ------------------------------------------------------------------------ */
/* Cube text, debug traces, flags and the fatal exit                         */
/* ------------------------------------------------------------------------ */

// Cube text: "?01-" per binary variable, then per other variable a blank and
// one character per part (the output variable's through out_map).
char* fmt_cube(const unsigned int* c, const char* out_map, char* buffer);
char* pc1(const unsigned int* c);
char* pc2(const unsigned int* c);
void cprint(const set_family_t* T);
void debug_print(const cubelist_t T, const char* name, int level);
void debug1_print(const set_family_t* T, const char* name, int level);

// Debug trace bit mask and the longer-trace switch of the minimiser.
extern int debug;
extern int verbose_debug;
// Debug bits read by the core.
constexpr int COMPL_DEBUG = 0x1;
constexpr int TAUT_DEBUG = 0x200;

// "espresso: %s\n" on standard error, exit status 1.
[[noreturn]] void fatal(const char* message);
