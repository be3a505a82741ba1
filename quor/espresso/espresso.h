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
    int record_pool;         // the pool the record's block came from, 0 for the allocator
    union {
        set_t data;              // capacity x set_words words
        set_family_t* next_free; // link while on the free list, where it has no data
    };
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
// The same within a budget: rows larger than `budget` are left out of the
// result; `no_column` is the fatal message of a split that finds no column.
constexpr int UNATE_NO_BUDGET = 0x7fffffff;
// A bound on the rows the unate complement produces, for callers that can do
// without its result: 0 (the default) for none. Once the rows produced since
// the caller last cleared unate_rows_produced pass it, unate_rows_overflow
// is set and every unate complement returns at once, its result incomplete,
// until the caller clears the flag.
extern long unate_row_limit;
extern long unate_rows_produced;
extern int unate_rows_overflow;
set_family_t* unate_compl_within(set_family_t* A, int budget, const char* no_column);
set_family_t* unate_complement_within(set_family_t* A, int budget, const char* no_column);
// The cases of the complement of a cube list decided without splitting, a
// unate list through the unate complement within the budget: 1 with T
// consumed and *Tbar set, else 0.
int compl_special_cases(cubelist_t T, set_family_t** Tbar, int budget, const char* no_column);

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

// One cube line: fmt_cube's text and a newline.
void print_cube(FILE* fp, const unsigned int* c, const char* out_map);

// Debug trace bit mask and the longer-trace switch of the minimiser.
extern int debug;
extern int verbose_debug;
// Option flags of the minimiser read by the PLA reader, the per-output
// minimisation and the step counters.
extern int trace;
extern int summary;
extern int pos;
extern int skip_make_sparse;
// Option flags of the main loop and its steps (defaults in brackets):
// simplify the ON-set first [0]; split multiple-output cubes before the first
// expansion [1]; stop after the first expand and irredundant [0]; take the
// essential primes out before the loop [1]; super gasp instead of last gasp
// [0]; a fixed pseudo-random cube order in expand and reduce [0]; repeat
// make sparse while it gains [1].
extern int recompute_onset;
extern int unwrap_onset;
extern int single_expand;
extern int remove_essential;
extern int use_super_gasp;
extern int use_random_order;
extern int force_irredundant;
// Debug bits read by the core.
constexpr int COMPL_DEBUG = 0x1;
constexpr int ESSEN_DEBUG = 0x2;
constexpr int EXPAND_DEBUG = 0x4;
constexpr int EXPAND1_DEBUG = 0x8;
constexpr int GASP_DEBUG = 0x10;
constexpr int IRRED_DEBUG = 0x20;
constexpr int REDUCE_DEBUG = 0x40;
constexpr int REDUCE1_DEBUG = 0x80;
constexpr int TAUT_DEBUG = 0x200;
constexpr int EXACT_DEBUG = 0x400;
constexpr int MINCOV_DEBUG = 0x800;
constexpr int MINCOV1_DEBUG = 0x1000;
constexpr int IRRED1_DEBUG = 0x4000;

// "espresso: %s\n" on standard error, exit status 1.
[[noreturn]] void fatal(const char* message);

/* ------------------------------------------------------------------------ */
/* PLA record                                                                */
/* ------------------------------------------------------------------------ */

// Input pairs of a .pair keyword: pair k joins binary inputs first_vars[k]
// and second_vars[k], numbered from 1.
struct pla_pairing_t {
    int pair_count;
    int* first_vars;
    int* second_vars;
};

struct symbolic_member_t {
    int variable; // variable number from 0
    int position; // value number within the variable from 0
    symbolic_member_t* next;
};

struct symbolic_value_name_t {
    char* name; // owned
    symbolic_value_name_t* next;
};

// One .symbolic or .symbolic-output declaration.
struct symbolic_group_t {
    symbolic_member_t* members;
    int member_count;
    symbolic_value_name_t* value_names;
    int value_name_count;
    symbolic_group_t* next;
};

// A two-level function: the three covers of the current cube space with
// names for the parts, an output phase, input pairs and symbolic groups.
struct PLA_t {
    set_family_t* on_set;
    set_family_t* dc_set;
    set_family_t* off_set;
    char* file_name;
    int pla_type;
    set_t phase;            // output parts present: positive phase
    pla_pairing_t* pairing; // may be null
    char** labels;          // num_parts names (entries may be null), or null
    symbolic_group_t* symbolic_inputs;
    symbolic_group_t* symbolic_outputs;
};

// Bits of the PLA type codes: covers read or written, and output forms.
constexpr int F_TYPE = 1;
constexpr int D_TYPE = 2;
constexpr int R_TYPE = 4;
constexpr int FD_TYPE = F_TYPE | D_TYPE;
constexpr int FR_TYPE = F_TYPE | R_TYPE;
constexpr int DR_TYPE = D_TYPE | R_TYPE;
constexpr int FDR_TYPE = F_TYPE | D_TYPE | R_TYPE;
constexpr int PLEASURE_TYPE = 8;
constexpr int EQNTOTT_TYPE = 16;
constexpr int KISS_TYPE = 128;
constexpr int CONSTRAINTS_TYPE = 256;
constexpr int SYMBOLIC_CONSTRAINTS_TYPE = 512;

struct pla_type_entry_t {
    const char* key; // the name with its leading "-"
    int value;
};
// Every type name with its code, closed by an entry with a null name.
extern const pla_type_entry_t pla_types[];

PLA_t* new_PLA();
void free_PLA(PLA_t* PLA);
// Attaches a new label array of num_parts null entries.
void PLA_labels(PLA_t* PLA);
// The variable and value a word names (a label, or a number when the PLA
// has no labels): 1 when found, else 0.
int label_index(const PLA_t* PLA, const char* word, int* var_out, int* pos_out);
// Gives every part without a label a made-up one.
void makeup_labels(PLA_t* PLA);
void PLA_summary(const PLA_t* PLA);

/* ------------------------------------------------------------------------ */
/* PLA reader                                                                */
/* ------------------------------------------------------------------------ */

// Reads one PLA from fp into a new record handed out through pla_out (always
// set): 1 on success, -1 when no PLA was read. The cube space must be torn
// down before the call; the read sets up the file's space.
int read_pla(FILE* fp, int derive_dc_set, int derive_off_set, int pla_type, PLA_t** pla_out);
// Reads the text of one PLA into the record, without derivations.
void parse_pla(FILE* fp, PLA_t* PLA);

/* ------------------------------------------------------------------------ */
/* PLA writer                                                                */
/* ------------------------------------------------------------------------ */

void fprint_pla(FILE* fp, PLA_t* PLA, int output_type);
void fpr_header(FILE* fp, const PLA_t* PLA, int output_type);
void print_expanded_cube(FILE* fp, const unsigned int* c, const unsigned int* phase);
void pls_label(PLA_t* PLA, FILE* fp);
void pls_group(PLA_t* PLA, FILE* fp);
void pls_output(PLA_t* PLA);
void eqn_output(PLA_t* PLA);
void kiss_print_cube(FILE* fp, const PLA_t* PLA, const unsigned int* c, const char* out_map);
void kiss_output(FILE* fp, const PLA_t* PLA);
void output_symbolic_constraints(FILE* fp, PLA_t* PLA, int symbolic_form);

/* ------------------------------------------------------------------------ */
/* Symbolic variables, don't-care inputs and state-machine mapping           */
/* ------------------------------------------------------------------------ */

// Replaces the binary inputs of every .symbolic group by one multiple-valued
// variable per group (of 2^members values), placed before the outputs.
void map_symbolic(PLA_t* PLA);
// Replaces the outputs of every .symbolic-output group by a one-hot field
// of 2^members parts at the start of the output variable; the OFF-set is
// left empty for the caller to derive.
void map_output_symbolic(PLA_t* PLA);
// Sets part base + v for every value v that the cube's values of the listed
// binary inputs allow (the first member the most significant bit).
void form_bitvector(set_t c, int base, int value, const symbolic_member_t* members);
// form_bitvector with value 0 on every cube of the cover; returns it.
set_family_t* map_symbolic_cover(set_family_t* T, const symbolic_member_t* members, int base);
// The recursion of the output mapping: the ON-set within region A where the
// members' outputs take the remaining bits of value, marked with part
// base + value, is appended to *newF.
void find_inputs(set_family_t* A, PLA_t* PLA, const symbolic_member_t* members, int base, int value,
                 set_family_t** newF, set_family_t** newD);
// Rebuilds the label array for the layout of a symbolic mapping: the kept
// labels before the outputs, the groups' value labels, then the kept output
// labels (keep is over the widened layout). The value names move into the
// labels.
void symbolic_hack_labels(PLA_t* PLA, symbolic_group_t* groups, const unsigned int* keep,
                          int new_size, int old_size, int size_added);
// Turns an input labelled as a don't-care marker into a don't-care set and
// removes the input.
void map_dcset(PLA_t* PLA);
// Splits a state-machine PLA into per-transition cubes, minimises each group
// and prints the result in kiss form on standard output. Returns 0.
int disassemble_fsm(PLA_t* PLA, int verbose);

/* ------------------------------------------------------------------------ */
/* Output phase assignment                                                   */
/* ------------------------------------------------------------------------ */

// Exchanges the ON-set and OFF-set parts of the outputs whose phase part is
// absent. Returns the PLA.
PLA_t* set_phase(PLA_t* PLA);
// Chooses a phase for every output and minimises the PLA in it. Strategy
// bits: 1 skip make sparse during the search, 2 one output at a time, 4
// exact minimisation.
void phase_assignment(PLA_t* PLA, int strategy);
// Commits the phase one output at a time into the PLA's phase.
void repeated_phase_assignment(PLA_t* PLA);
// A new phase cube for the outputs from first_output on, given the phase
// phase1 (may be null) already committed.
set_t find_phase(PLA_t* PLA, int first_output, const unsigned int* phase1);
// Turns the PLA into its double-phase form from first_output on: output i
// gets a negative copy at i + (outputs - first_output).
void output_phase_setup(PLA_t* PLA, int first_output);
// Keeps the primes of the minimised double-phase cover T that one phase per
// output needs, and removes the outputs of negative phase from phase;
// consumes T.
set_family_t* opo(set_t phase, set_family_t* T, set_family_t* D, set_family_t* R, int first_output);
// The sets of cube numbers of T that the phases of outputs first..last let
// go, one set per combination of phases.
set_family_t* opo_recur(set_family_t* T, set_family_t* D, const unsigned int* select, int offset,
                        int first, int last);
set_family_t* opo_leaf(set_family_t* T, const unsigned int* select, int out1, int out2);
// Tries every phase of the outputs first_output..last_output and keeps the
// one with the fewest cubes (strategy 1: exact minimisation).
void opoall(PLA_t* PLA, int first_output, int last_output, int strategy);

/* ------------------------------------------------------------------------ */
/* Input variable pairing                                                    */
/* ------------------------------------------------------------------------ */

// Replaces each pair of binary inputs by one four-valued variable, with
// labels.
void set_pair(PLA_t* PLA);
// The same, with the labels adjusted only when relabel is set.
void set_pair1(PLA_t* PLA, int relabel);
// Inserts the paired variables' columns before the other variables and
// fills them (consumes A).
set_family_t* pairvar(set_family_t* A, const pla_pairing_t* pairing);
// Deletes the columns of the binary inputs marked in paired (consumes A).
set_family_t* delvar(set_family_t* A, const int* paired);
// The gains of pairing inputs i < j, in a num_binary_vars square matrix
// (entry [i][j]); released with free_pairing_cost.
int** find_pairing_cost(PLA_t* PLA, int strategy);
void free_pairing_cost(int** cost);
// A greedy pairing handed out through pairing_out; returns its gain.
int greedy_best_cost(int** cost, pla_pairing_t** pairing_out);
// The pairing of the largest gain over all pairings (new record).
pla_pairing_t* pair_best_cost(int** cost);
// Calls action on every maximal pairing of the candidate inputs (a set over
// n inputs) added to pairing.
void generate_all_pairs(pla_pairing_t* pairing, int n, const unsigned int* candidates,
                        void (*action)(pla_pairing_t*));
// The actions of the two searches.
void find_best_cost(pla_pairing_t* pairing);
void minimize_pair(pla_pairing_t* pairing);
// Pairs the PLA by the matrix search and minimises it.
void find_optimal_pairing(PLA_t* PLA, int strategy);
// Minimises the PLA under every maximal pairing and keeps the smallest
// result that has no more cubes than the unpaired ON-set.
void pair_all(PLA_t* PLA, int strategy);
// A record with room for n pairs; a copy with room for n; the release.
pla_pairing_t* pair_new(int n);
pla_pairing_t* pair_save(const pla_pairing_t* pairing, int n);
void pair_free(pla_pairing_t* pairing);
// "pair is", then " (%d %d)" per pair, on standard output.
void print_pair(const pla_pairing_t* pairing);

/* ------------------------------------------------------------------------ */
/* Cover manipulation                                                        */
/* ------------------------------------------------------------------------ */

// Splits every cube so that it holds at most one part of each variable in
// start..end (consumes B).
set_family_t* unravel_range(set_family_t* B, int start, int end);
set_family_t* unravel(set_family_t* B, int start);

// Sorts returning a new cover (each consumes its argument).
set_family_t* mini_sort(set_family_t* F, set_compare_t compare);
set_family_t* sort_reduce(set_family_t* T);
set_family_t* size_sort(set_family_t* T);
set_family_t* lex_sort(set_family_t* T);
// Permutes the cubes of F in place, in an order fixed by the count.
set_family_t* random_order(set_family_t* F);

// The cubes of T holding part i, each with every output part present.
set_family_t* cof_output(const set_family_t* T, int i);
// Each cube's output parts become part i alone; T may be null.
set_family_t* uncof_output(set_family_t* T, int i);

/* ------------------------------------------------------------------------ */
/* Per-output minimisation                                                   */
/* ------------------------------------------------------------------------ */

// The heuristic minimiser the per-output drivers call (minimize_exact below
// is the exact one).
set_family_t* espresso(set_family_t* F, set_family_t* D, set_family_t* R);

typedef int (*output_function_t)(PLA_t* PLA, int i);
void so_espresso(PLA_t* PLA, int exact);
void so_both_espresso(PLA_t* PLA, int exact);
void foreach_output_function(PLA_t* PLA, output_function_t on_output,
                             output_function_t after_output);
int so_do_espresso(PLA_t* PLA, int i);
int so_do_exact(PLA_t* PLA, int i);
int so_save(PLA_t* PLA, int i);
int so_both_do_espresso(PLA_t* PLA, int i);
int so_both_do_exact(PLA_t* PLA, int i);
int so_both_save(PLA_t* PLA, int i);

/* ------------------------------------------------------------------------ */
/* Costs and step counters                                                   */
/* ------------------------------------------------------------------------ */

struct cost_t {
    int cubes;
    int in_literals;
    int out_literals;
    int mv_literals;
    int total_literals;
    int primes;
};

constexpr int TIME_COUNT = 16;
// Step numbers of the counters.
constexpr int READ_TIME = 0;
constexpr int COMPL_TIME = 1;
constexpr int ESSEN_TIME = 3;
constexpr int EXPAND_TIME = 4;
constexpr int IRRED_TIME = 5;
constexpr int REDUCE_TIME = 6;
constexpr int GEXPAND_TIME = 7;
constexpr int GIRRED_TIME = 8;
constexpr int GREDUCE_TIME = 9;
constexpr int MV_REDUCE_TIME = 12;
constexpr int RAISE_IN_TIME = 13;
// Processor time (milliseconds) and calls per step, and the step names.
extern int total_time[TIME_COUNT];
extern int total_calls[TIME_COUNT];
extern const char* const total_name[TIME_COUNT];

void cover_cost(const set_family_t* F, cost_t* cost);
void copy_cost(const cost_t* src, cost_t* dst);
// The cost text, in a static buffer that every cost printer overwrites.
char* fmt_cost(const cost_t* cost);
char* print_cost(const set_family_t* F);
void size_stamp(const set_family_t* F, const char* name);
void print_trace(const set_family_t* F, const char* name, int time);
void totals(int start, int step, const set_family_t* F, cost_t* cost);

// The ON-set F (consumed) made ready for the first expansion: simplified when
// recompute_onset asks, and its multiple-output cubes split one output each
// when unwrap_onset asks and it pays. *cost is its cost before the split.
set_family_t* setup_onset(set_family_t* F, cost_t* cost);

/* ------------------------------------------------------------------------ */
/* Expand                                                                    */
/* ------------------------------------------------------------------------ */

// Expands every cube of F that is neither prime nor covered into a prime
// against the OFF-set R and drops the cubes the expansions cover; with
// nonsparse, the sparse variables keep their parts. Returns F.
set_family_t* expand(set_family_t* F, set_family_t* R, int nonsparse);
// Expands cube c of coverable against blockers; the prime is left in RAISE.
void expand1(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET,
             set_t overexpanded, set_t supercube, const unsigned int* forced_low,
             int* covered_count, set_t c);
void setup_BB_CC(set_family_t* blockers, set_family_t* coverable);
void essen_parts(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET);
void essen_raising(set_family_t* blockers, set_t RAISE, set_t FREESET);
void elim_lowering(set_family_t* blockers, set_family_t* coverable, const unsigned int* RAISE,
                   set_t FREESET);
int feasibly_covered(set_family_t* blockers, const unsigned int* c, const unsigned int* RAISE,
                     set_t lowering);
void select_feasible(set_family_t* blockers, set_family_t* coverable, set_t RAISE, set_t FREESET,
                     set_t supercube, int* covered_count);
int most_frequent(const set_family_t* coverable, const unsigned int* FREESET);
void mincov(set_family_t* blockers, set_t RAISE, set_t FREESET);
// The smallest set of elements meeting every set of A (heuristic covering).
set_t do_sm_minimum_cover(const set_family_t* A);
// Every prime between RAISE and RAISE OR FREESET disjoint from the active
// cubes of blockers, as a new cover.
set_family_t* find_all_primes(set_family_t* blockers, const unsigned int* RAISE,
                              const unsigned int* FREESET);
// The prime cubes of F and all primes containing each other cube.
set_family_t* all_primes(const set_family_t* F, set_family_t* R);

/* ------------------------------------------------------------------------ */
/* Reduce and irredundant cover                                              */
/* ------------------------------------------------------------------------ */

// Reduces every cube of F against F and D; empty reductions go. Returns F.
set_family_t* reduce(set_family_t* F, const set_family_t* D);
// The smallest cube within p holding every minterm of p that no other cube
// of FD holds (new cube).
set_t reduce_cube(const cubelist_t FD, const unsigned int* p);
// The smallest cube containing the complement of T (consumes T).
set_t sccc(cubelist_t T);
set_t sccc_merge(set_t left, set_t right, set_t cl, set_t cr);
set_t sccc_cube(set_t result, const unsigned int* p);
int sccc_special_cases(cubelist_t T, set_t* result);

// Keeps an irredundant subset of F (w.r.t. D). Returns F.
set_family_t* irredundant(set_family_t* F, set_family_t* D);
// Marks the cubes of an irredundant subset of F active (the relatively
// essential ones also relatively essential). Any cover size.
void mark_irredundant(set_family_t* F, set_family_t* D);
// Stamps cube i of F with i and splits F into relatively essential, totally
// and partially redundant cubes (new covers). The stamp is 16 bits wide, so
// F may have at most 65536 cubes here.
void irred_split_cover(set_family_t* F, set_family_t* D, set_family_t** E, set_family_t** Rt,
                       set_family_t** Rp);
// The covering table of the cubes of Rp, columns their index stamps.
struct sm_matrix_t;
sm_matrix_t* irred_derive_table(set_family_t* D, set_family_t* E, set_family_t* Rp);
// Adds the rows of the regions of T that only Rp cubes cover (consumes T).
void ftautology(cubelist_t T, sm_matrix_t* table);

/* ------------------------------------------------------------------------ */
/* Essential primes, last gasp and make sparse                               */
/* ------------------------------------------------------------------------ */

// Moves the essential primes of F into a new cover, which is returned and
// added to *D (a new cover; the old one is freed).
set_family_t* essential(set_family_t** F, set_family_t** D);
int essen_cube(const set_family_t* F, const set_family_t* D, const unsigned int* c);
set_family_t* cb_consensus(const set_family_t* T, const unsigned int* c);
set_family_t* cb_consensus_dist0(set_family_t* R, const unsigned int* p, const unsigned int* c);

set_family_t* reduce_gasp(const set_family_t* F, const set_family_t* D);
void expand1_gasp(set_family_t* F, const set_family_t* D, set_family_t* R, const set_family_t* F0,
                  int i1, set_family_t** G);
set_family_t* expand_gasp(set_family_t* F, const set_family_t* D, set_family_t* R,
                          const set_family_t* F0);
set_family_t* irred_gasp(set_family_t* F, set_family_t* D, set_family_t* G);
set_family_t* last_gasp(set_family_t* F, set_family_t* D, set_family_t* R, cost_t* cost);
set_family_t* super_gasp(set_family_t* F, set_family_t* D, set_family_t* R, cost_t* cost);

// Lowers the sparse variables as far as the function allows and raises the
// others again. Returns the new F.
set_family_t* make_sparse(set_family_t* F, const set_family_t* D, set_family_t* R);
set_family_t* mv_reduce(set_family_t* F, const set_family_t* D);

/* ------------------------------------------------------------------------ */
/* Unate covers                                                              */
/* ------------------------------------------------------------------------ */

// Every minimal set of elements meeting all sets of T (new family).
set_family_t* exact_minimum_cover(const set_family_t* T);
// The non-empty pairwise intersections of A and B, containment-free; with
// largest_only only those of the largest element count.
set_family_t* unate_intersect(const set_family_t* A, const set_family_t* B, int largest_only);

/* ------------------------------------------------------------------------ */
/* Exact minimisation                                                        */
/* ------------------------------------------------------------------------ */

// A minimum-cube cover of F + D built from primes (F and D are read only; R,
// which may be null, serves the final make-sparse step). exact_cover zero
// asks the covering solver for its heuristic solution.
set_family_t* minimize_exact(set_family_t* F, set_family_t* D, set_family_t* R, int exact_cover);
// The same, each prime weighted by its literals and the outputs it drives.
set_family_t* minimize_exact_literals(set_family_t* F, set_family_t* D, set_family_t* R,
                                      int exact_cover);
// Every prime implicant of the cover of T, as a new cover (consumes T).
set_family_t* primes_consensus(cubelist_t T);
// Writes the prime classification and the prime table: to `filename` with
// ".primes" and ".pi", or to standard output when filename is null or
// "(stdin)".
void dump_irredundant(set_family_t* E, set_family_t* Rt, set_family_t* Rp, sm_matrix_t* table);
extern char* filename;

/* ------------------------------------------------------------------------ */
/* Sharp operations, cover intersection and cover verification              */
/* ------------------------------------------------------------------------ */

// Debug bit of the cover sharp trace.
constexpr int SHARP_DEBUG = 0x2000;

// New covers of a # b (the minterms of a not in b), plainly and as pairwise
// disjoint cubes; none of these consumes its arguments.
set_family_t* sharp(const unsigned int* a, const unsigned int* b);
set_family_t* dsharp(const unsigned int* a, const unsigned int* b);
// c # B, by halving B and intersecting the halves' results.
set_family_t* cb_sharp(const unsigned int* c, const set_family_t* B);
// c # (cubes first to last of B), traced at levels up to 3.
set_family_t* cb_recur_sharp(const unsigned int* c, const set_family_t* B, int first, int last,
                             int level);
// A # B: the union over the cubes of A.
set_family_t* cv_sharp(const set_family_t* A, const set_family_t* B);
// c # B as disjoint cubes; the union over the cubes a of A of a # c (disjoint
// form); the union over the cubes of A of their disjoint sharps with B.
set_family_t* cb_dsharp(const unsigned int* c, const set_family_t* B);
set_family_t* cb1_dsharp(const set_family_t* A, const unsigned int* c);
set_family_t* cv_dsharp(const set_family_t* A, const set_family_t* B);
// The minterms of A in pairwise disjoint cubes.
set_family_t* make_disjoint(const set_family_t* A);
// A containment-free cover of A AND B.
set_family_t* cv_intersect(const set_family_t* A, const set_family_t* B);

// 0 when F lies within Fold + Dold and Fold within F + Dold, 1 otherwise; a
// failing direction prints its line on standard output.
int verify(set_family_t* F, set_family_t* Fold, set_family_t* Dold);
// verify of PLA2's ON-set against PLA1's ON-set and don't-care set once
// PLA1's columns are matched to PLA2's by name (PLA1 is permuted).
int PLA_verify(PLA_t* PLA1, PLA_t* PLA2);
// Reorders PLA1's columns (covers and labels) into PLA2's label order.
void PLA_permute(PLA_t* PLA1, PLA_t* PLA2);
// 0 when the ON-set, don't-care set and OFF-set are disjoint and cover the
// space, 1 otherwise; each check prints its line on standard output.
int check_consistency(PLA_t* PLA);
