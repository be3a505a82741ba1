// Public interface of the node package: the node record with its fanin
// array and fanout lists, node daemons, node names, node functions, printing
// and checking, the node index, and the sizing of the minimiser's cube space
// for node operations.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "array/array.h"
#include "espresso/espresso.h"
#include "list/list.h"
#include "st/st.h"

struct network_t;
struct node_t;

void init_node();
void end_node();

// Sizes the minimiser's cube space for n binary variables: spaces of up to
// 100 variables are cut from one 100-variable space, larger ones built
// exactly.
int define_cube_size(int n);
// Tears the cube space down.
void undefine_cube_size();
// Builds a space of exactly n binary variables, never shrinking one.
int cautious_define_cube_size(int n);

/* ------------------------------------------------------------------------ */
/* Node record                                                               */
/* ------------------------------------------------------------------------ */

enum node_type_t {
    NODE_PI = 0,
    NODE_PO = 1,
    NODE_INTERNAL = 2,
    NODE_UNASSIGNED = 3, // after allocation; a network makes it internal
};

// One use of a node as a fanin: the node that reads it and the position.
struct fanout_t {
    node_t* fanout;
    int pin;
};

// The packages' slots of a node (one word each, null until a package writes
// one). The delay record's word lives in the node record itself, since every
// traced node has one; the others live in a side block of the node made on
// the first write of a non-null value, so that a node no package annotated
// carries one null pointer for all of them. node->x_slot reads and writes a
// slot as a plain pointer member would (cast to a pointer type, tested,
// compared with null, assigned).
enum node_slot_index_t {
    NODE_SIM_SLOT = 0,
    NODE_FACTOR_SLOT,
    NODE_MAP_SLOT,
    NODE_SIMPLIFY_SLOT,
    NODE_BDD_SLOT,
    NODE_ACT_SLOT,
    NODE_ITE_SLOT,
    NODE_BUFFER_SLOT,
    NODE_DC_SLOT,
    NODE_FANOUT_EST_SLOT,
    NODE_ATPG_SLOT,
    NODE_ASTG_SLOT,
    NODE_SLOT_COUNT
};

// Slot `index` of the node: null when never written.
inline void* node_slot_get(const node_t* node, node_slot_index_t index);
// Writes slot `index`; the node's side block is made when a non-null value
// is the first one written. Writing null where there is no block changes
// nothing and is done inline.
inline void node_slot_set(node_t* node, node_slot_index_t index, void* value);
// The part of node_slot_set that goes through the side block, making it when
// it is missing.
void node_slot_set_in_block(node_t* node, node_slot_index_t index, void* value);

// A slot seen as a member of the node: it takes no room of its own (every
// such member shares one byte of the node, see node_t) and finds the node
// from its own address. It cannot be copied out of the node.
template <int Index> class node_slot_member_t {
  public:
    node_slot_member_t() = default;
    node_slot_member_t(const node_slot_member_t&) = delete;

    void* operator=(void* value) {
        node_slot_set(owner(), (node_slot_index_t)Index, value);
        return value;
    }
    void* operator=(const node_slot_member_t& other) { return *this = other.get(); }

    void* get() const { return node_slot_get(owner(), (node_slot_index_t)Index); }
    template <class T> operator T*() const { return (T*)get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Slots that hold a small number instead of a pointer.
    explicit operator long() const { return (long)get(); }
    explicit operator long long() const { return (long long)get(); }

    friend bool operator==(const node_slot_member_t& a, std::nullptr_t) { return !a.get(); }
    friend bool operator==(std::nullptr_t, const node_slot_member_t& a) { return !a.get(); }
    friend bool operator!=(const node_slot_member_t& a, std::nullptr_t) { return a.get(); }
    friend bool operator!=(std::nullptr_t, const node_slot_member_t& a) { return a.get(); }
    friend bool operator==(const node_slot_member_t& a, const node_slot_member_t& b) {
        return a.get() == b.get();
    }
    friend bool operator!=(const node_slot_member_t& a, const node_slot_member_t& b) {
        return a.get() != b.get();
    }
    template <class T> friend bool operator==(const node_slot_member_t& a, T* p) {
        return a.get() == (const void*)p;
    }
    template <class T> friend bool operator==(T* p, const node_slot_member_t& a) {
        return a.get() == (const void*)p;
    }
    template <class T> friend bool operator!=(const node_slot_member_t& a, T* p) {
        return a.get() != (const void*)p;
    }
    template <class T> friend bool operator!=(T* p, const node_slot_member_t& a) {
        return a.get() != (const void*)p;
    }

  private:
    inline node_t* owner() const;
};

// A node's fanout list, kept in the node record itself. It reads as a
// pointer to the list (node->fanout->first, lsLength(node->fanout)); it
// cannot be copied out of the node.
struct node_fanout_list_t {
    lsList_t list;

    node_fanout_list_t() = default;
    node_fanout_list_t(const node_fanout_list_t&) = delete;
    node_fanout_list_t& operator=(const node_fanout_list_t&) = delete;

    lsList_t* operator->() const { return const_cast<lsList_t*>(&list); }
    operator lsList_t*() const { return const_cast<lsList_t*>(&list); }
};

struct node_t {
    char* name;       // long name, owned; null until assigned
    char* short_name; // short name, owned; null until assigned
    node_type_t type;
    int id;                            // unique, never reused; orders fanin lists
    unsigned char fanin_changed : 1;   // set when the fanin array is replaced
    unsigned char fanout_changed : 1;  // tested by fanout loops
    unsigned char fanins_distinct : 1; // no fanin appears twice
    unsigned char flag_reserved : 1;
    unsigned char cover_minimal : 1; // no cube of F contains another
    // Where the block behind fanin_fanout came from: the pool of blocks for
    // that many fanins, or 0 for the allocator.
    unsigned char fanin_fanout_pool;
    // The slots of the side block as members (one shared byte).
    union {
        node_slot_member_t<NODE_SIM_SLOT> sim_slot;
        node_slot_member_t<NODE_FACTOR_SLOT> factor_slot;
        node_slot_member_t<NODE_MAP_SLOT> map_slot;
        node_slot_member_t<NODE_SIMPLIFY_SLOT> simplify_slot;
        node_slot_member_t<NODE_BDD_SLOT> bdd_slot;
        node_slot_member_t<NODE_ACT_SLOT> act_slot;
        node_slot_member_t<NODE_ITE_SLOT> ite_slot;
        node_slot_member_t<NODE_BUFFER_SLOT> buffer_slot;
        node_slot_member_t<NODE_DC_SLOT> dc_slot;
        node_slot_member_t<NODE_FANOUT_EST_SLOT> fanout_est_slot;
        node_slot_member_t<NODE_ATPG_SLOT> atpg_slot;
        node_slot_member_t<NODE_ASTG_SLOT> astg_slot;
    };
    int nin;
    int spare;
    node_t** fanin;            // nin fanins, null when nin is 0
    node_fanout_list_t fanout; // fanout_t records, in order of addition
    lsHandle_t** fanin_fanout; // per fanin position, this node's record there
    set_family_t* F;           // on-set over the fanins
    set_family_t* D;           // cached don't-care set
    set_family_t* R;           // cached off-set
    node_t* copy;              // the node's copy while a network is copied
    network_t* network;        // owning network, or null
    lsHandle_t* net_handle;    // place in the network's node list
    void* delay_slot;          // the delay record
    void** slot_block;         // the side block of the other slots, or null
};

template <int Index> node_t* node_slot_member_t<Index>::owner() const {
    return (node_t*)((char*)this - offsetof(node_t, sim_slot));
}

inline void* node_slot_get(const node_t* node, node_slot_index_t index) {
    return node->slot_block ? node->slot_block[index] : nullptr;
}

inline void node_slot_set(node_t* node, node_slot_index_t index, void* value) {
    if (node->slot_block || value)
        node_slot_set_in_block(node, index, value);
}

// A new node: no names, unassigned, the next id, no fanins, an empty fanout
// list, no covers, no network; the alloc daemons have run on it.
node_t* node_alloc();
// Releases a node with its names, fanin array, fanout list, covers; the free
// daemons run after those are released. The node must already be detached
// from its network. Null is ignored.
void node_free(node_t* node);
// A copy (new id, same fanin nodes, copied names and covers, no network, no
// fanouts); the dup daemons run with the node and its copy. Null for null.
node_t* node_dup(node_t* node);
// A new array holding the same n node pointers.
node_t** nodevec_dup(node_t** array, int n);
// The node's function changed: drops D and R, runs the invalid daemons and
// clears the flags that described the old cover.
void node_invalid(node_t* node);

/* ------------------------------------------------------------------------ */
/* Node daemons                                                              */
/* ------------------------------------------------------------------------ */

enum node_daemon_kind_t {
    DAEMON_ALLOC = 0,
    DAEMON_FREE = 1,
    DAEMON_INVALID = 2,
    DAEMON_DUP = 3,
};

// A daemon gets the node; a dup daemon also the copy (null for other kinds).
typedef void (*node_daemon_t)(node_t* node, node_t* copy);

// The most recently registered daemon of a kind runs first.
void node_register_daemon(node_daemon_kind_t kind, node_daemon_t daemon);
void node_discard_all_daemons();

/* ------------------------------------------------------------------------ */
/* Fanins and fanouts                                                        */
/* ------------------------------------------------------------------------ */

network_t* node_network(node_t* node);
node_type_t node_type(node_t* node);
int node_num_fanin(node_t* node);
node_t* node_get_fanin(node_t* node, int i);
// The first position of fanin among the node's fanins, -1 when absent.
int node_get_fanin_index(node_t* node, node_t* fanin);
int node_num_fanout(node_t* node);
node_t* node_get_fanout(node_t* node, int i);
// The node's fanouts as they are now, in fanout order: a copy that stays
// valid while fanouts are moved or removed.
std::vector<node_t*> node_fanouts(node_t* node);

// A generator over the fanout records; node_fanout_gen hands out the next
// fanout node (and its pin when asked) and releases the generator at the end.
lsGen_t* node_fanout_init_gen(node_t* node);
node_t* node_fanout_gen(lsGen_t* gen, int* pin);

// Enters the node in its fanins' fanout lists (last fanin first), keeping the
// handles; and takes it out again through them.
void fanin_add_fanout(node_t* node);
void fanin_remove_fanout(node_t* node);
// Drops every record of the node's fanout list and the handles it keeps of
// its own records in its fanins' lists, for rebuilding them all.
void node_discard_fanout_records(node_t* node);
// Replaces the first fanin `old` (or the fanin at position i) by `fanin`,
// moving the fanout record; 1 when replaced, 0 when there was nothing to
// replace. The cover is kept: `fanin` takes over the old variable.
int node_patch_fanin(node_t* node, node_t* old, node_t* fanin);
int node_patch_fanin_index(node_t* node, int i, node_t* fanin);

// The fatal stop of the access forms below, by code.
[[noreturn]] void node_error(int code);

// Positions 0 .. nin-1; replacing the node's fanins inside the loop is fatal.
#define foreach_fanin(node, i, p)                                                                  \
    for ((node)->fanin_changed = 0, (i) = 0; ((node)->fanin_changed ? (node_error(4), 0) : 1) &&   \
                                             (i) < (node)->nin && (((p) = (node)->fanin[i]), 1);   \
         (i)++)

// Fanout nodes in list order (and the pin at each). Leaving the loop early
// leaves the generator to the caller (lsFinish).
#define foreach_fanout(node, gen, p)                                                               \
    for ((node)->fanout_changed = 0, (gen) = node_fanout_init_gen(node);                           \
         ((node)->fanout_changed ? (node_error(5), 0) : 1) &&                                      \
         ((p) = node_fanout_gen((gen), nullptr)) != nullptr;)

#define foreach_fanout_pin(node, gen, p, pin)                                                      \
    for ((node)->fanout_changed = 0, (gen) = node_fanout_init_gen(node);                           \
         ((node)->fanout_changed ? (node_error(5), 0) : 1) &&                                      \
         ((p) = node_fanout_gen((gen), &(pin))) != nullptr;)

// The i-th cube of the node's on-set.
inline set_t node_get_cube(node_t* node, int i) {
    if (!node->F)
        node_error(0);
    if (i < 0 || i >= node->F->count)
        node_error(1);
    return sf_set(node->F, i);
}

// Variable j of a cube: 0 complemented literal, 1 positive literal, 2 absent.
inline int node_get_literal(const unsigned int* cube, int j) {
    int bits = (int)((cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u);
    if (bits == 0)
        node_error(2);
    return bits - 1;
}

/* ------------------------------------------------------------------------ */
/* Names                                                                     */
/* ------------------------------------------------------------------------ */

// A node's name as stored: node_name_save makes a copy (null for null)
// that costs no allocator header when short; node_name_free releases a
// name made so or by the allocator (util_strsav) and sets it null. A node's
// names are released only through it.
char* node_name_save(const char* name);
void node_name_free(char*& name);

// Which name node_name shows: LONG_NAME_MODE, any other value short names.
constexpr int LONG_NAME_MODE = 0;
constexpr int SHORT_NAME_MODE = 1;
extern int name_mode;

// The display name: the name of the current mode (made when missing), in
// braces for primary outputs and for internal nodes that drive real primary
// outputs (their names, in fanout order). Valid until the next call.
const char* node_name(node_t* node);
// The long name as stored (may be null).
char* node_long_name(node_t* node);
// Replace the long name by a fresh made-up one "[N]", the short name by the
// next short name a ... z, a0 ... z0, a1 ...
void node_assign_name(node_t* node);
void node_assign_short_name(node_t* node);
void node_name_counters(int* long_index, int* short_index);
void node_advance_name_counters(int long_by, int short_by);
// The id the next node gets; passing over ids as if nodes had been made.
int node_next_id();
void node_skip_ids(int count);
// 1 when the name reads "[N]" (N stored through number), else 0.
int node_is_madeup_name(const char* name, int* number);
// Renumber the made-up long names from [0], or give every node a new short
// name from "a" on; each rebuilds its name table.
void network_reset_long_name(network_t* network);
void network_reset_short_name(network_t* network);
// A new, empty table of node names (long or short) to nodes, made for
// `count` names: its chains stay short however many names it gets.
st_table_t* node_name_table_alloc(int count);
// Rebuilds the long-name and/or short-name table from the network's nodes.
void network_rehash_names(network_t* network, int long_names, int short_names);

/* ------------------------------------------------------------------------ */
/* Node functions                                                            */
/* ------------------------------------------------------------------------ */

// A node's function is a cover over its fanins, two parts per fanin: part
// 2i (fanin i may be 0) and part 2i+1 (it may be 1). Every constructor below
// returns a new node of no network, unassigned, without names, in minimum
// base: no fanin twice and every fanin used by some cube.

enum node_function_t {
    FUNC_PI = 0,
    FUNC_PO = 1,
    FUNC_ZERO = 2,
    FUNC_ONE = 3,
    FUNC_BUF = 4,
    FUNC_INV = 5,
    FUNC_AND = 6,
    FUNC_OR = 7,
    FUNC_COMPLEX = 8,
    FUNC_UNDEFINED = 9,
};

// Sets the minimiser's option flags to the values node operations expect.
void set_espresso_flags();

// A node taking over the cover and the fanin array as they are.
node_t* node_create(set_family_t* F, node_t** fanin, int nin);
node_t* node_constant(int phase);
// The positive (phase 1) or complemented (phase 0) literal of a fanin.
node_t* node_literal(node_t* fanin, int phase);
node_t* node_and(node_t* f, node_t* g);
node_t* node_or(node_t* f, node_t* g);
node_t* node_not(node_t* f);
node_t* node_xor(node_t* f, node_t* g);
node_t* node_xnor(node_t* f, node_t* g);
// The largest cube dividing every cube of the node.
node_t* node_largest_cube_divisor(node_t* f);
// A copy with the fanins in name order and the cubes in print order.
node_t* node_sort_for_printing(node_t* f);

node_function_t node_function(node_t* f);
int node_num_literal(node_t* f);
int node_num_cube(node_t* f);
// A new array of 2*nin counts: entry 2i the cubes with fanin i positive,
// entry 2i+1 those with it complemented; null for inputs and outputs.
int* node_literal_count(node_t* f);
// 1 when f covers every cube of g (over their common base).
int node_contains(node_t* f, node_t* g);
int node_equal(node_t* f, node_t* g);
// The same function with fanins matched by long name.
int node_equal_by_name(node_t* f, node_t* g);
// 1 when every fanin of g is a fanin of f.
int node_base_contain(node_t* f, node_t* g);
// Order of two node pointers (given by their addresses) by node id, for
// sorting arrays of nodes.
int node_compare_id(const void* pa, const void* pb);

// Changing a node in place.
void node_minimum_base(node_t* f);
void node_remove_dup_fanin(node_t* f);
void node_scc(node_t* f);
void node_d1merge(node_t* f);
// Fills the cached off-set R.
void node_complement(node_t* f);
// f takes over g's fanins and cover; g is released.
void node_replace(node_t* f, node_t* g);
// f takes over the fanin array and the cover given.
void node_replace_internal(node_t* f, node_t** fanin, int nin, set_family_t* F);

// The common fanin list of f and g (sorted by id; new array) and both covers
// re-expressed over it (new covers); the by-name form matches fanins by long
// name (sorted by name).
void make_common_base(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                      set_family_t** Fg);
void make_common_base_by_name(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                              set_family_t** Fg);
// f's cover re-expressed over a fanin list (new cover); fanins of f missing
// from the list lose their literals, repeated fanins of f are merged.
set_family_t* node_sf_adjust(node_t* f, node_t** fanin, int nin);
set_family_t* node_sf_adjust_by_name(node_t* f, node_t** fanin, int nin);

// Cube order for printing (qsort over set pointers): fanin by fanin, cubes
// with the positive literal first, then with the complemented one, then
// without the fanin.
int fancy_lex_order(const void* pa, const void* pb);

/* ------------------------------------------------------------------------ */
/* Node algebra                                                              */
/* ------------------------------------------------------------------------ */

// How a fanin stands in a node's cubes.
enum input_phase_t {
    PHASE_POS_UNATE = 0, // only as a positive literal
    PHASE_NEG_UNATE = 1, // only complemented
    PHASE_BINATE = 2,    // both
    PHASE_NONE = 3,      // not a fanin, or in no cube
};

// The algebraic quotient f / g as a new node; when r is given, *r receives
// the new remainder node, so that f = quotient g + remainder.
node_t* node_div(node_t* f, node_t* g, node_t** r);
// Substitutes the function of fanin g into f, so that f no longer reads g;
// 1 when done, 0 for inputs and outputs and when g is no fanin of f.
int node_collapse(node_t* f, node_t* g);
// Re-expresses f with g (and, when asked, its complement) as a new fanin,
// by division; 1 when f changed.
int node_substitute(node_t* f, node_t* g, int use_complement);
// The cofactor of f by the single cube that node c computes, as a new node.
node_t* node_cofactor(node_t* f, node_t* c);
// f's cubes split by fanin g into three new nodes: those with g positive and
// those with g complemented (g's variable freed), and those without g.
void node_algebraic_cofactor(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest);
// How `fanin` stands in f's cubes; PHASE_NONE when it is no fanin of f.
input_phase_t node_input_phase(node_t* f, node_t* fanin);
// Complements f in place and adjusts its fanouts (an inverter in front of
// the primary outputs it drives), so the network computes what it did; 1
// when done, 0 for primary inputs and outputs.
int node_invert(node_t* f);

/* ------------------------------------------------------------------------ */
/* Node minimisation                                                         */
/* ------------------------------------------------------------------------ */

// The minimiser node_simplify hands a cover to.
constexpr int SIM_SCC = 0;        // single-cube containment only
constexpr int SIM_SIMPCOMP = 1;   // the fast heuristic simplify
constexpr int SIM_ESPRESSO = 2;   // espresso with an off-set
constexpr int SIM_EXACT = 3;      // exact, by cubes
constexpr int SIM_EXACT_LITS = 4; // exact, by literals
constexpr int SIM_DCSIMP = 5;     // don't-care cube simplification
constexpr int SIM_NOCOMP = 6;     // minimisation without complement
constexpr int SIM_SNOCOMP = 7;    // one pass without complement

// A minimised copy of f (no network, unassigned, no names), against the
// don't cares computed by node dc when dc is given.
node_t* node_simplify(node_t* f, node_t* dc, int method);
// Replaces f's function by the minimised one when that has fewer literals;
// 1 when f was replaced.
int node_simplify_replace(node_t* f, node_t* dc, int method);

/* ------------------------------------------------------------------------ */
/* Printing, checking and the node index                                     */
/* ------------------------------------------------------------------------ */

// "     name = expression\n": the function as a sum of products in print
// order (fanins by name, cubes by fancy_lex_order), literals shown by their
// display names with "'" when complemented, constants as "-0-" and "-1-". A
// primary output shows the input that drives it; primary inputs, and outputs
// driven by anything else, print nothing. The negative form shows the
// complement of the complement, "(" ... ")'" (constants, buffers and
// inverters directly); the rhs form the expression alone.
void node_print(FILE* stream, node_t* node);
void node_print_negative(FILE* stream, node_t* node);
void node_print_rhs(FILE* stream, node_t* node);

// 1 when an internal node's cover (and cached off-set) is consistent; 0 with
// a message in the error buffer. Other nodes pass.
int node_check(node_t* node);

// Nodes numbered densely from 0 in order of first insertion.
struct nodeindex_t {
    st_table_t* table; // node -> its number
    array_t* nodes;    // number -> node
};

nodeindex_t* nodeindex_alloc();
void nodeindex_free(nodeindex_t* index);
// The node's number, the next free one on its first insertion.
int nodeindex_insert(nodeindex_t* index, node_t* node);
// The node's number, or -1.
int nodeindex_indexof(nodeindex_t* index, node_t* node);
// The node of a number; a number outside the index is the array's fatal stop.
node_t* nodeindex_nodeof(nodeindex_t* index, int i);
