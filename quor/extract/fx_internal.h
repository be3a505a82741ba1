// Internals of fast extraction: cube records, double-cube divisors and their
// occurrences, the divisor set with its hash buckets, single-cube candidates
// and their heap, and the settings of the fx command.
#pragma once

#include <cstdint>
#include <list>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "extract/extract_internal.h"

struct ddivisor_cell_t;
struct ddivisor_t;

typedef std::list<ddivisor_cell_t*> fx_cell_list_t;
typedef std::list<ddivisor_t*> fx_divisor_list_t;
typedef std::list<sm_row_t*> fx_row_list_t;

/* ------------------------------------------------------------------------ */
/* Records                                                                   */
/* ------------------------------------------------------------------------ */

// The user word of a matrix row: the occurrences using the cube and its place
// in its node's cube list.
struct sm_cube_t {
    fx_cell_list_t cells;
    fx_row_list_t::iterator handle;
    bool listed = false; // handle is valid
    int node_index = -1;
};

sm_cube_t* sm_cube_alloc();
void sm_cube_free(sm_cube_t* cube);

inline sm_cube_t* row_cube(sm_row_t* row) { return (sm_cube_t*)row->user_word; }

// A double-cube divisor: two cubes without common literals, shared by its
// occurrences (and, for kinds 1 and 2, by those of its complement). Weights
// are kept in full ints so that large nodes cannot wrap them.
struct ddivisor_t {
    sm_row_t* cube1 = nullptr;
    sm_row_t* cube2 = nullptr;
    fx_divisor_list_t::iterator handle;
    bool listed = false; // handle is valid
    fx_divisor_list_t::iterator bucket_handle;
    fx_divisor_list_t* bucket = nullptr; // the bucket it sits in, or null
    fx_cell_list_t cells;
    int weight = 0;
    int8_t dtype = 4;
    int8_t status = 1; // 0 weight valid, 1 new, 2 to be recomputed
    int8_t mark = 0;   // state of the single-cube update
    int8_t unused = 0;
    // kind 0: the rows holding both complement literals, as counted when the
    // two columns had these stamps
    int complement_count = -1;
    long complement_stamps[2] = {-1, -1};
    // place in the list by creation, and the scan's bookkeeping: changed
    // since the last scan, and the rank it got there
    long seq = 0;
    bool dirty = false;
    std::list<ddivisor_t*>::iterator dirty_handle;
    bool ranked = false;
    std::map<std::pair<int, long>, ddivisor_t*>::iterator rank_handle;
    // kind 0 while in a bucket: places in the index by complement column
    bool complement_indexed = false;
    fx_divisor_list_t::iterator complement_handles[2];
};

ddivisor_t* ddivisor_alloc();
void ddivisor_free(ddivisor_t* divisor);

// One occurrence of a divisor: a pair of cubes of one node.
struct ddivisor_cell_t {
    sm_row_t* row1 = nullptr;
    sm_row_t* row2 = nullptr;
    fx_cell_list_t::iterator handle1;
    fx_cell_list_t::iterator handle2;
    fx_cell_list_t::iterator divisor_handle;
    ddivisor_t* divisor = nullptr;
    int node_index = -1;
    int8_t phase = 0; // 1: the occurrence is the divisor's complement
    int base = 0;     // literals common to the two cubes
};

ddivisor_cell_t* ddivisor_cell_alloc();
void ddivisor_cell_free(ddivisor_cell_t* cell);

// Kinds of double-cube divisors.
constexpr int DTYPE_SINGLE_LITERALS = 0; // a + b
constexpr int DTYPE_SAME_VARIABLES = 1;  // a b + a' b', with its complement
constexpr int DTYPE_ONE_VARIABLE = 2;    // a b + a' c, with its complement
constexpr int DTYPE_FOUR_VARIABLES = 3;  // a b + c d
constexpr int DTYPE_OTHER = 4;

// The set of divisors: their list, by node index the list of the node's cube
// rows, and hash buckets. A bucket holds, in order of entry, the divisors of
// one kind and key: kind 0 by its two columns, kinds 1 and 2 by the two
// variables of cube1, kinds 3 and 4 by both cubes in full (they only ever
// match an equal divisor, so a bucket of whole cubes finds the same first
// match as a wider one without walking unequal divisors).
struct ddset_t {
    fx_divisor_list_t divisors;
    std::vector<fx_row_list_t*> node_cube_set; // by node index, or null
    std::vector<long> col_stamp;               // by column: changes of the column
    std::unordered_map<std::string, fx_divisor_list_t> buckets;
    // The scan's state: the divisors changed since the last scan, and the
    // others by (-weight, list position); the kind-0 divisors by the columns
    // of their complement literals, whose changes change their weight.
    long next_seq = 0;
    std::list<ddivisor_t*> dirty;
    std::map<std::pair<int, long>, ddivisor_t*> ranking;
    std::unordered_map<int, fx_divisor_list_t> kind0_by_complement;
    // where changed columns are reported for the single-cube search, or null
    std::vector<int>* touched_columns = nullptr;
};

ddset_t* ddset_alloc_init();
// Frees the set with every divisor and cell still in it.
void ddset_free(ddset_t* set);
// The cube-row list of a node, created when missing.
fx_row_list_t* ddset_node_cubes(ddset_t* set, int node_index);
// Records a change of the column (an element entered or left).
void ddset_touch_column(ddset_t* set, int column);
long ddset_column_stamp(ddset_t* set, int column);

/* ------------------------------------------------------------------------ */
/* Divisors                                                                  */
/* ------------------------------------------------------------------------ */

// A divisor with a cube without literals (one cube of the pair contains the
// other): it has no bucket and is dropped at the next scan.
inline bool ddivisor_degenerate(ddivisor_t* divisor) {
    return divisor->cube1->length == 0 || divisor->cube2->length == 0;
}
// Decides the divisor's kind and orders its two cubes.
void decide_dtype(ddivisor_t* divisor);
// The divisor of two cubes (copies without their common literals, the
// shorter first); *base receives the number of common literals.
ddivisor_t* gen_ddivisor(sm_row_t* row1, sm_row_t* row2, int* base);
// The occurrence cell of rows row1 < row2 of a node, with its divisor in
// cell->divisor (not yet in the set).
ddivisor_cell_t* gen_ddivisor_cell(sm_row_t* row1, sm_row_t* row2, int node_index);

// Enters the divisor with its first occurrence: merged into an equal (or
// complement) divisor of its bucket, which is returned (the new one is
// freed), or added to the bucket and the list. The cell is not yet linked to
// its cubes.
ddivisor_t* check_append(ddivisor_t* divisor, ddivisor_cell_t* cell, ddset_t* set);
// The same, but only into an existing divisor; otherwise both are freed and
// the result is null.
ddivisor_t* check_exist(ddivisor_t* divisor, ddivisor_cell_t* cell, ddset_t* set);
// Puts the divisor (kind decided) at the end of its bucket.
void ddset_put_in_bucket(ddivisor_t* divisor, ddset_t* set);
void ddset_leave_bucket(ddivisor_t* divisor, ddset_t* set);
// Marks the divisor for the next scan (its weight or occurrences changed).
void ddset_mark_changed(ddivisor_t* divisor, ddset_t* set);
// Takes the divisor out of the scan's ranking.
void ddset_unrank(ddivisor_t* divisor, ddset_t* set);
// Appends the divisor to the divisor list.
void ddset_put_in_list(ddivisor_t* divisor, ddset_t* set);
// Removes the divisor from its bucket and the list and frees it (its cells
// must be gone).
void ddset_remove_divisor(ddivisor_t* divisor, ddset_t* set);
// Appends the cell to its divisor's cells and to both cubes' cell lists.
void link_cell_to_divisor(ddivisor_cell_t* cell, ddivisor_t* divisor);
void link_cell_to_cubes(ddivisor_cell_t* cell);
void unlink_cell_from_cubes(ddivisor_cell_t* cell);
void unlink_cell_from_divisor(ddivisor_cell_t* cell);

// Weight without the kind-0 complement addition, and that addition.
int fx_divisor_base_weight(ddivisor_t* divisor);
int fx_kind0_complement_count(sm_matrix_t* M, ddivisor_t* divisor, ddset_t* set = nullptr);

// Pairs every new row of a node (in order) with the node's cube rows and
// appends it to them; one-pass mode pairs only new rows with later new rows
// and only into existing divisors.
void fx_pair_new_rows(ddset_t* set, int node_index, const std::vector<sm_row_t*>& rows);

/* ------------------------------------------------------------------------ */
/* Single-cube divisors                                                      */
/* ------------------------------------------------------------------------ */

// A pair of literal columns and the number of rows holding both.
struct sdivisor_t {
    int col1;
    int col2;
    int coincidence;
};

struct heap_entry_t {
    int key;
    void* item;
};

// A max-heap at positions 1 .. count; position 0 holds a sentinel.
struct heap_t {
    int count;
    int capacity;
    heap_entry_t** tree;
};

constexpr int HEAP_SENTINEL_KEY = 1073741824;

heap_t* heap_alloc();
void heap_free(heap_t* heap, void (*fn)(void*));
void insert_heap(heap_t* heap, int key, void* item);
// The top entry, taken out of the heap (the caller frees it), or null.
heap_entry_t* deletemax_heap(heap_t* heap);
void* findmax_heap(heap_t* heap);

// A column still to pair: its length when last seen and its place in the
// block of that length (label ascending along the block).
struct sd_pending_t {
    int length;
    long label;
    std::list<int>::iterator place;
};

// The pending columns are kept as the text's list sorted stably by length:
// blocks of equal length, longest first, each in list order. A column whose
// length changed moves to the front of its new block when it shrank (it
// stood before that block) and to the back when it grew; new columns go to
// the back.
struct sdset_t {
    heap_t* heap;
    int last_col;
    std::map<int, std::list<int>, std::greater<int>> blocks; // still to pair
    std::unordered_map<int, sd_pending_t> pending;
    long paired_count = 0;
    std::unordered_map<int, long> paired_order; // column -> order, while paired
    // the columns changed since the last call, when the caller reports them
    // (fast extraction does); otherwise every column is looked at
    bool tracking = false;
    std::vector<int> touched;
};

sdset_t* sdset_alloc();
void sdset_free(sdset_t* sdset);
void sdivisor_free(void* sdivisor);

/* ------------------------------------------------------------------------ */
/* Extraction                                                                */
/* ------------------------------------------------------------------------ */

// Settings of the fx command.
extern int ONE_PASS;
extern int FX_DELETE;
extern int LENGTH1;
extern int LENGTH2;
extern int OBJECT_SIZE;
extern int DONT_USE_WEIGHT_ZERO;

// Enters the occurrences of one node's cubes (rows first_row to the last row
// of M); nonzero when the time-out flag stopped it.
int extract_ddivisor(sm_matrix_t* M, int node_index, int first_row, ddset_t* set);
int fx_compute_divisor_weight(sm_matrix_t* M, ddivisor_t* divisor);
// The best single-cube divisor of weight above w, or null; the caller frees it.
sdivisor_t* extract_sdivisor(sm_matrix_t* M, sdset_t* sdset, int w);
int fast_extract(sm_matrix_t* M, ddset_t* set);

// Single-cube extraction of s (the caller frees s).
void fx_extract_sdivisor(sm_matrix_t* M, ddset_t* set, sdivisor_t* s);
// Rewrites the given rows: each gets column x and loses c1 and c2; then the
// affected occurrences are updated.
void fx_rewrite_rows(sm_matrix_t* M, ddset_t* set, const std::vector<sm_row_t*>& rows, int x, int c1,
                     int c2);
// Re-expresses every owner with the node; the count of successes. Partial
// success prints the warning and the place.
int fx_reexpress(const std::vector<int>& owners, node_t* node, int complement, const char* place);
// Adds the node to the network and the index: its index.
int fx_add_node(node_t* node);
// Frees the cube records of every row of M.
void fx_free_cubes(sm_matrix_t* M);
// Deletes a row: its occurrences leave their divisors (which get status 2;
// outside one-pass mode divisors other than keep left without cells are
// removed), its record is freed and it leaves its node's cube list.
void fx_delete_row(sm_matrix_t* M, ddset_t* set, sm_row_t* row, ddivisor_t* keep);
// The rows holding both columns, in row order.
std::vector<sm_row_t*> fx_rows_with_both(sm_matrix_t* M, int c1, int c2);
// Appends a new row of the columns owned by the node, with its cube record
// (not yet in the node's cube list); null when it would be empty.
sm_row_t* fx_append_row(sm_matrix_t* M, ddset_t* set, const std::vector<int>& columns, int node_index);
// Enters the rows in the node's cube list, in order.
void fx_list_rows(ddset_t* set, int node_index, const std::vector<sm_row_t*>& rows);
