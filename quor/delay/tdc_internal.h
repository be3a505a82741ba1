// The grouping state of the tdc delay model, shared by the pin records and
// the rebuilding of a network from the grouped BDD.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include "cuPort/cuPort.h"
#include "node/node.h"
#include "st/st.h"

// A run of consecutive inputs of the arrival order.
struct tdc_group_t {
    int first, last;             // positions in the arrival order
    int first_index, last_index; // their variable indices (first >= last)
    int inputs;
    double delay;
    double to_output; // this group's delay and those of all later groups
    double arrival;   // at the group's output
};

// One computation's state; released by tdc_release.
struct tdc_state_t {
    int mode = 2;
    std::vector<int> order;       // fanin positions, earliest first
    std::vector<double> arrivals; // their arrival rise times
    std::vector<int> index;       // their variable indices
    std::vector<tdc_group_t> groups;
    bdd_manager_t* manager = nullptr;
    bdd_t* bdd = nullptr; // owned by the node
    st_table_t* leaves = nullptr;
    std::map<bdd_node_t*, int> node_index; // every non-constant BDD node's variable
    std::map<bdd_node_t*, std::vector<bdd_node_t*>> node_children;
};

// Orders the node's fanins by arrival and builds its BDD.
void tdc_sort_inputs(tdc_state_t* state, node_t* node);
// Cuts the ordered inputs into groups and gives each its delay.
void tdc_group_inputs(tdc_state_t* state);
// The delay of group g from its function lines and its width.
double tdc_group_delay(const tdc_state_t* state, std::size_t g);
// Ends the BDD manager and releases the table.
void tdc_release(tdc_state_t* state);
