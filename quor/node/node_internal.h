// Helpers shared by the files of the node package.
#pragma once

#include "node/node.h"
#include "util/util_pool.h"
#include "util/util_small_buffer.h"

// Runs the daemons of one kind, most recently registered first; `copy` is
// the copy for DAEMON_DUP and null otherwise.
void node_run_daemons(node_daemon_kind_t kind, node_t* node, node_t* copy);

// The pool of node records.
extern util_pool_t node_pool;

// Empties a fanout list without touching its records: each belongs to the
// block of the node that reads through it and goes with that block.
void node_forget_fanout_records(lsList_t* fanout);

// Releases the block of the node's fanout records (which must be out of
// their lists by now), with the fanin array when the block holds it.
void node_release_fanin_block(node_t* node);

// fanin_add_fanout for a node whose fanin array nobody else holds: an array
// of up to six fanins moves into the node's block of records (node->fanin
// changes, the allocator's array is released) and stays there while the
// block does.
void node_add_fanout_taking_fanins(node_t* node);

// For a node without fanin array or block of fanout records: a new block
// for its nin fanins with room for the fanin array, the room returned
// (uninitialised) for the caller to fill and to make node->fanin; null,
// and no block, when nin is 0 or too large for a block with room. A later
// fanin_add_fanout keeps the block.
node_t** node_new_fanin_room(node_t* node);

// node_dup for a copy that goes into a network with its fanins' copies:
// the names are stored as node_name_save stores them, and the fanin array
// (naming the source's fanins until the caller points them at their
// copies) lies in the room of the node's block of fanout records where
// node_new_fanin_room gives one. The node is released by node_free only.
node_t* node_dup_for_network(node_t* node);

// Releases the node's fanin array (it stays with the block when the block
// holds it) and sets the pointer null.
void node_free_fanin_array(node_t* node);

// The node's fanin array handed over to the caller, who owns it (a copy
// when the node's block holds it); the node's pointer is set null.
node_t** node_take_fanin_array(node_t* node);

// Registers the node package's commands.
void node_register_commands();

// Source names of the node package's fatal stops.
constexpr char node_source[] = "node/node";
constexpr char nodemisc_source[] = "node/nodemisc";

// The fatal stop for a node without a cover.
void node_require_function(node_t* node, const char* source, int line, const char* message);

// A copy of a node as a new node of no network: unassigned, no names.
node_t* node_nameless_copy(node_t* node);

// Primary inputs and outputs, whose functions node operations leave alone.
inline bool node_is_terminal(const node_t* node) {
    return node->type == NODE_PI || node->type == NODE_PO;
}

// The constant 0: no fanins and no cubes.
inline bool node_is_constant_zero(const node_t* node) {
    return node->nin == 0 && node->F->count == 0;
}

// Appends a copy of a cube to F with variable i freed (both parts set); the
// family, which may have moved.
inline set_family_t* node_add_cube_freed(set_family_t* F, const unsigned int* cube, int i) {
    F = sf_addset(F, cube);
    set_t copy = sf_set(F, F->count - 1);
    set_insert(copy, 2 * i);
    set_insert(copy, 2 * i + 1);
    return F;
}

// The parts of a cube over nin variables that `cube` lacks, as a new set:
// OR-ed into another cube, they free the variables that `cube` fixes.
inline set_t node_parts_outside(const unsigned int* cube, int nin) {
    set_t full = set_fill(set_new(2 * nin), 2 * nin);
    set_t outside = set_diff(set_new(2 * nin), full, cube);
    set_free(full);
    return outside;
}

// A cover of no variables: constant 1 holds one empty cube, constant 0 none.
set_family_t* node_constant_cover(int phase);

// A new node over a cover and a fanin array (both taken over), with
// fanins_distinct and cover_minimal (the cover free of contained cubes) as
// given, brought to minimum base.
node_t* node_from_cover(set_family_t* F, node_t** fanin, int nin, int fanins_distinct,
                        int cover_minimal = 1);

// The parts of `node_algebraic_cofactor`, the same cubes; for a
// containment-free f, pos and neg keep f's cube order instead of being
// sorted (rest is sorted as there). For callers whose results do not depend
// on the order of pos and neg.
void node_cofactor_parts(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest);

// Whether every cube of B holds exactly one literal, no two on one variable
// (the complement of a single cube).
bool node_is_literal_sum(const set_family_t* B, int nin);

// The intersection of a containment-free cover A (leaving out cubes with an
// empty variable) with such a sum B over nin variables: the cubes and order
// of `cv_intersect(A, B)`, found without its pairwise containment checks.
set_family_t* node_literal_sum_product(const set_family_t* A, const set_family_t* B, int nin);

// Order of node pointers by id (qsort).
int node_order_by_id(const void* pa, const void* pb);

// The node takes over the fanins and the on-set cover (both owned; the
// caller keeps no pointer to the fanin array, which may move into the
// node's block of records) and is brought to minimum base: what node_replace_internal followed by node_scc
// gives, with the cover made minimal and the unused fanins dropped before
// the node takes them, so that its fanout records are entered once. Repeated
// fanins take the general way.
void node_replace_in_minimum_base(node_t* f, node_t** fanin, int nin, set_family_t* F);

// The distinct nodes of an array sorted by id, as a new array (null for
// none); their number through n.
node_t** node_distinct_by_id(node_t** nodes, int count, int* n);

// The number of literals of a cover over nin variables.
int node_cover_literals(const set_family_t* F, int nin);

// The parts every cube of a cover has (the intersection of its cubes, the
// full set when it has none), kept in place for covers of few words.
class node_common_parts_t {
  public:
    explicit node_common_parts_t(const set_family_t* F);
    node_common_parts_t(const node_common_parts_t&) = delete;
    node_common_parts_t& operator=(const node_common_parts_t&) = delete;

    // The parts of variable i, as node_variable_bits gives them.
    unsigned int variable_bits(int i) const { return node_variable_bits(set.data(), i); }

  private:
    util_small_buffer_t<unsigned int, 9> set;
};
