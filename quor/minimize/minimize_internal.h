// Internals of minimisation without complement shared between its files: the
// reduced off-set machinery with its cofactor tree and cache, and the steps of
// the loop that use it.
#pragma once

#include "minimize/minimize.h"
#include "util/util.h"

// The processor time for a step's trace line and totals: 0 when not
// tracing, as the clock (a system call) is read only for the trace.
inline int trace_clock() { return trace ? util_cpu_time() : 0; }

/* ------------------------------------------------------------------------ */
/* Covers and lists                                                          */
/* ------------------------------------------------------------------------ */

// A new empty cover of the current space.
inline set_family_t* nc_new_cover(int capacity) { return sf_new(capacity, cube.num_parts); }

// A new cover of the one full cube.
inline set_family_t* nc_full_cover() {
    set_family_t* R = nc_new_cover(1);
    set_copy(sf_set(R, R->count++), cube.full_cube);
    return R;
}

// Closes a cube list after its last cube: the null slot and the end pointer.
inline void nc_close_list(cubelist_t list, set_t* last) {
    *last++ = nullptr;
    cubelist_set_end(list, last);
}

// The two parts of binary variable v held by c, as a number 0 to 3.
inline int nc_binary_value(const unsigned int* c, int v) {
    return (c[(2 * v) / 32 + 1] >> ((2 * v) % 32)) & 3;
}

// 1 when every part outside cof that `parts` holds lies in c.
inline int nc_outside_within(const unsigned int* parts, const unsigned int* cof,
                             const unsigned int* c) {
    for (int w = set_word_count(cof); w > 0; w--)
        if (parts[w] & ~cof[w] & ~c[w])
            return 0;
    return 1;
}

/* ------------------------------------------------------------------------ */
/* Reduced off-sets: module state                                           */
/* ------------------------------------------------------------------------ */

// A node of the cofactor tree of F + D. Inner nodes split on `var` into the
// halves of the splitting cubes cl and cr; leaves hold a cube list.
struct nc_tree_node_t {
    nc_tree_node_t* left;
    nc_tree_node_t* right;
    set_t cl;
    set_t cr;
    cubelist_t list; // leaves only; null at inner nodes
    set_t cof;       // a leaf: its list's cofactor cube; an inner node: a copy
    int var;
};

// One entry of the off-set cache; the entry owns its off-set and its cube.
struct ros_entry_t {
    set_family_t* ROS;
    set_t cube;
    int hits; // 1 when stored, +1 on every hit
};

// Number of temporary cubes shared by the expansion steps, and their uses.
constexpr int NC_TMP_CUBE_COUNT = 33;
constexpr int NC_RAISE = 0;
constexpr int NC_FREESET = 1;
constexpr int NC_INIT_LOWER = 2;
constexpr int NC_SUPER_CUBE = 3;
constexpr int NC_OVEREXPANDED = 4;
constexpr int NC_OC = 5;            // overexpanded cube of the first expansion
constexpr int NC_OC_LOWER = 6;      // its complement
constexpr int NC_TEMP_CONTAIN = 23; // the list containment
constexpr int NC_ALL_RAISE = 24;    // prime enumeration
constexpr int NC_ALL_FREESET = 25;
constexpr int NC_TEMP_T1 = 26; // work cubes of the overexpanded cube
constexpr int NC_TEMP_T2 = 27;
constexpr int NC_GASP_RAISE = 28; // gasp expansion
constexpr int NC_GASP_FREESET = 29;
constexpr int NC_GASP_LOWER = 30;
constexpr int NC_GASP_TERM = 31;
constexpr int NC_GASP_REDUCED = 32;

// The cover every computation works on (F then D) and its cofactor tree.
extern set_family_t* Tree_cover;
extern nc_tree_node_t* root;
extern int Max_level;
extern int N_level;
// The current off-set and the cube it was computed for (null when none).
extern set_family_t* ROS;
extern set_t ROS_cube;
// The cache.
extern ros_entry_t* ROS_array;
extern int N_ROS;
extern int ROS_max_store;
extern int ROS_max_size_store;
extern int ROS_zeros;
extern set_t* nc_tmp_cube;
// State of the recursions.
extern int Num_act_vars;
extern int is_taut;
extern int d1_active;
// Statistics, kept with `trace`.
extern int ROS_count, ROS_time, Max_ROS_size;
extern int OC_count, OC_time;

/* ------------------------------------------------------------------------ */
/* Reduced off-sets: operations                                             */
/* ------------------------------------------------------------------------ */

void init_ROS(set_family_t* F, set_family_t* D, int level, int n_level, int zeros);
void close_ROS();
// The reduced off-set for cube i of F (RC: F's unreduced companion, or null);
// owned by the module, also left in ROS.
set_family_t* get_ROS(int i, set_family_t* F, set_family_t* RC);
// A new cover: the reduced off-set of c inside OC below the tree node. The
// current off-set is left alone; the caller owns the result.
set_family_t* get_ROS1(const unsigned int* c, const unsigned int* OC, nc_tree_node_t* node);
// The overexpanded cube of c into OC, with an optional mask of parts.
void get_OC(const unsigned int* c, set_t OC, const unsigned int* mask);

void find_overexpanded_cube(const unsigned int* c, set_t OC, nc_tree_node_t* node,
                            const unsigned int* restriction, int flag, int var, int level);
int find_oc_special_cases(const unsigned int* c, set_t OC, nc_tree_node_t* node,
                          const unsigned int* restriction, int flag, int var, int level);
void find_overexpanded_cube_dyn(const unsigned int* c, set_t OC, cubelist_t list,
                                const unsigned int* restriction, int flag, int var, int depth);
int find_oc_dyn_special_cases(const unsigned int* c, set_t OC, cubelist_t list,
                              const unsigned int* restriction, int flag, int var, int depth);

set_family_t* setupBB(const unsigned int* c, const unsigned int* OC, nc_tree_node_t* node,
                      int level);
int BB_special_cases(set_family_t** result, const unsigned int* c, const unsigned int* OC,
                     nc_tree_node_t* node, int level);
set_family_t* setupBB_dyn(const unsigned int* c, const unsigned int* OC, cubelist_t list,
                          int depth);
int BB_dyn_special_cases(set_family_t** result, const unsigned int* c, const unsigned int* OC,
                         cubelist_t list, int depth);
int partition_ROS(const unsigned int* c, const unsigned int* OC, int depth, cubelist_t list,
                  set_family_t** result);

// The complement of a cube list whose special case applies (consumes it).
set_family_t* nc_compl_special_cases(cubelist_t list);
set_family_t* nc_compl_cube(const unsigned int* c);
set_family_t* nc_sf_multiply(set_family_t* A, const unsigned int* c, int var);
set_family_t* multiply2_sf(set_family_t* A, set_family_t* B);
void nc_rem_noncov_cubes(const unsigned int* c, cubelist_t list);
void nc_rem_unnec_cubes(const unsigned int* c, cubelist_t list);
void nc_bin_cof(cubelist_t list, cubelist_t* L, cubelist_t* R, const unsigned int* cl,
                const unsigned int* cr, int var);
void nc_cof_contain(cubelist_t list);
// The two halves of a list split on var (nc_bin_cof for a binary variable,
// scofactor and nc_cof_contain otherwise); the list is left for the caller.
void nc_split_list(cubelist_t list, const unsigned int* cl, const unsigned int* cr, int var,
                   cubelist_t* L, cubelist_t* R);
int nc_cubelist_partition(cubelist_t list, cubelist_t* A, cubelist_t* B, int show_split);
// A new tree node without children, cubes or list (MMalloc).
nc_tree_node_t* nc_new_tree_node();
void nc_generate_cof_tree(nc_tree_node_t* node, cubelist_t list, int level);
void nc_free_unate_tree(nc_tree_node_t* node);
set_family_t* find_correct_ROS(const unsigned int* c);
void store_ROS();
int cdist0v(const unsigned int* a, const unsigned int* b, int var);
void nc_or_unnec(const unsigned int* c, const cubelist_t list, set_t result);
int nc_is_nec(const unsigned int* c, const cubelist_t list);
cubelist_t nc_copy_cubelist(const cubelist_t list);
void nc_setup_tmp_cubes(int count);
void nc_free_tmp_cubes(int count);

/* ------------------------------------------------------------------------ */
/* Steps of the loop without complement                                     */
/* ------------------------------------------------------------------------ */

// The essential primes of F, every cube a candidate, moved out of F into
// the don't-care cover D (both replaced) and counted in the step totals.
set_family_t* nc_essentials(set_family_t** F, set_family_t** D, cost_t* cost);
set_family_t* nc_reduce(set_family_t* F, set_family_t** RC, set_family_t* D);
set_family_t* ncp_expand(set_family_t* F, set_family_t* RC, int nonsparse);
void ncp_expand1(set_family_t* BB, set_family_t* CC, set_t RAISE, set_t FREESET, set_t OVEREXPANDED,
                 set_t SUPER_CUBE, const unsigned int* INIT_LOWER, int* num_covered, set_t c);
set_family_t* nc_first_expand(set_family_t* F, int nonsparse);
set_t nc_sccc(cubelist_t list, int level);
int nc_sccc_special_cases(cubelist_t list, set_t* result, int level);
void rem_unnec_r_cubes(cubelist_t list);
set_t nc_reduce_cube(const cubelist_t list, const unsigned int* c);
set_family_t* nc_last_gasp(set_family_t* F, set_family_t* D, cost_t* cost);
set_family_t* nc_super_gasp(set_family_t* F, set_family_t* D, cost_t* cost);
set_family_t* nc_reduce_gasp(const set_family_t* F, const set_family_t* D);
void nc_expand1_gasp(set_family_t* F, const set_family_t* D, const set_family_t* Fold, int i,
                     set_family_t** G);
set_family_t* nc_expand_gasp(set_family_t* F, const set_family_t* D, const set_family_t* Fold);
set_family_t* nc_all_primes(const set_family_t* F);
set_family_t* nc_make_sparse(set_family_t* F, const set_family_t* D);
set_family_t* nc_random_order(set_family_t* F, set_family_t* RC);
set_family_t* nc_mini_sort(set_family_t* F, set_family_t** RC, set_compare_t compare);
set_family_t* nc_permute(set_t* order, const set_family_t* F, set_family_t* RC);

// Complement of unate set families with a budget on the result's set sizes.
set_family_t* ncp_unate_compl(set_family_t* F, int budget);
set_family_t* ncp_unate_complement(set_family_t* F, int budget);
int ncp_compl_special_cases(cubelist_t list, set_family_t** result, int budget);

/* ------------------------------------------------------------------------ */
/* Don't-care simplification                                                */
/* ------------------------------------------------------------------------ */

set_family_t* dc_simplify(cubelist_t FL, cubelist_t DL);
set_family_t* myexpand(set_family_t* G, int limit);
int mydescend(const void* a, const void* b);
set_family_t* expand_to_largest(set_family_t* G, set_family_t* BB);
int literals_to_raise(const unsigned int* a, const unsigned int* b);
int cube_order(const unsigned int* c);
int is_orthagonal(const unsigned int* c, const set_family_t* F);
