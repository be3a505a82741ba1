// Public interface of the latch package: the latch record joining a latch
// input (a primary output) to a latch output (a primary input), its control
// node, the lookups from nodes to latches, the copy of a network's latches
// and the `print_latch` command.
#pragma once

#include "list/list.h"
#include "st/st.h"

struct lib_gate_t;
struct node_t;

// How a latch is clocked.
enum latch_type_t {
    ACTIVE_HIGH = 0,
    ACTIVE_LOW = 1,
    RISING_EDGE = 2,
    FALLING_EDGE = 3,
    COMBINATIONAL = 4,
    ASYNCH = 5,
    UNKNOWN = 6, // type not given
};

// Initial and current values: 0, 1, 2 (don't care) or 3 (undefined).
struct latch_t {
    node_t* latch_input;  // a primary output: its driver computes the next state
    node_t* latch_output; // a primary input: it carries the present state
    int initial_value;
    int current_value;
    int synch_type;   // a latch_type_t
    lib_gate_t* gate; // library gate implementing the latch, or null
    node_t* control;  // primary output carrying the clock, or null
    int spare;
};

void init_latch();
void end_latch();

// A new record: no ends, values 3, type UNKNOWN, no gate, no control.
latch_t* latch_alloc();
// Releases a latch record (nothing for null).
void latch_free(latch_t* latch);
// 1 when initial values, types, control nodes and gates are equal.
int latch_equal(latch_t* latch1, latch_t* latch2);
// Sets the control node; a node is entered in its network's latch table
// without a record. Fatal for a node of no network.
void latch_set_control(latch_t* latch, node_t* node);
// The latch of which the node is an end, or null (also for a control node).
// Fatal for a node of no network.
latch_t* latch_from_node(node_t* node);
// The other end of the latch of which the node is an end, or null. Fatal for
// a node of no network.
node_t* network_latch_end(node_t* node);
// Copies every latch of `from` between the copies of its end nodes (their
// copy fields), enters the copies in `table` under both ends and appends
// them to `to`.
void copy_latch_info(lsList_t* from, lsList_t* to, st_table_t* table);
