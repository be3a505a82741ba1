// Timing of the virtual network: loads summed through the gate links,
// arrival times from the inputs with each gate's saved input arrivals,
// required times at the outputs (real or lowered below zero) and the
// required time of one node from its links.
#include <cmath>
#include <cstring>
#include <vector>

#include "map/fanout_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

// Computes delays of a mapped network by recursive walks over the map records. Loads are gathered
// from the sinks back to the inputs; arrivals are then pulled from each output through the gate
// bindings, using those loads. Required times start at the outputs and are written into the links
// of their drivers, where a driver later finds its minimum. The gate links must already be in
// place, and arrivals must precede the output requirements that fall back on them.
map_options_t virtual_delay::global = DEFAULT_OPTIONS;

namespace {

constexpr char virtual_delay_file[] = "map/virtual_delay";

// Sets the load of the link (sink, pin) in source's table.
void set_link_load(node_t* source, node_t* sink, int pin, double load) {
    gate_link_t link = {sink, pin, 0.0, MINUS_INFINITY};
    if (!gate_link_get(source, &link))
        return;
    link.load = load;
    // Putting back the entry that was read keeps its required time; a link that is absent is not
    // created.
    gate_link_put(source, &link);
}

// Answers 1 on the first visit only. The node is entered before the caller recurses, so shared
// nodes are walked once per table.
int visit_once(st_table_t* visited, node_t* node) {
    char* value;
    if (st_lookup(visited, (char*)node, &value))
        return 0;
    st_insert(visited, (char*)node, nullptr);
    return 1;
}

// Works in post-order: each sink with links of its own first writes its pin loads, so the sum
// taken here sees finished values. A node without links returns early, leaving its load and its
// fanins' links untouched.
void update_gate_link_loads_rec(st_table_t* visited, node_t* node) {
    if (!visit_once(visited, node))
        return;
    map_t* r = map_record_of(node);
    if (node->type == NODE_PO) {
        r->load = pipo_get_po_load(node);
        set_link_load(map_po_get_fanin(node), node, -1, r->load);
        return;
    }
    if (!r->gate_link || gate_link_is_empty(node))
        return;
    for (gate_link_t& link : gate_links_of(node))
        update_gate_link_loads_rec(visited, link.sink);
    r->load = gate_link_compute_load(node);
    if (node->type == NODE_PI || !r->gate)
        return;
    for (int j = 0; j < r->ninputs; j++)
        set_link_load(r->fanin_binding[j], node, j, delay_get_load(r->gate->delay_info[j]));
}

} // namespace

void virtual_delay_arrival_times_rec(st_table_t* visited, node_t* node) {
    if (!visit_once(visited, node))
        return;
    map_t* r = map_record_of(node);
    switch (node_function(node)) {
    case FUNC_PI: {
        delay_time_t arrival = pipo_get_pi_arrival(node), drive = pipo_get_pi_drive(node);
        // The drive scales with the load, so the load pass must come first: arrival 1.0, drive 0.5
        // and load 4.0 give 3.0.
        r->arrival = {arrival.rise + drive.rise * r->load, arrival.fall + drive.fall * r->load};
        return;
    }
    case FUNC_PO: {
        node_t* driver = map_po_get_fanin(node);
        virtual_delay_arrival_times_rec(visited, driver);
        r->arrival = map_record_of(driver)->arrival;
        return;
    }
    case FUNC_ZERO:
    case FUNC_ONE:
        r->arrival = ZERO_DELAY;
        if (!virtual_delay::global.no_warning)
            fprintf(quorerr, "WARNING: arrival time at constant node is (0.00,0.00) \n");
        return;
    case FUNC_BUF:
    case FUNC_INV:
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
    case FUNC_UNDEFINED:
        break;
    default:
        fail(virtual_delay_file, __LINE__, "unexpected node function");
    }
    if (!r->gate)
        return;
    for (int j = 0; j < r->ninputs; j++)
        virtual_delay_arrival_times_rec(visited, r->fanin_binding[j]);
    // A wire adds no delay and passes on the arrival of its single source.
    if (strcmp(lib_gate_name(r->gate), "**wire**") == 0) {
        r->arrival = map_record_of(r->fanin_binding[0])->arrival;
        return;
    }
    virtual_delay_time_from_bindings(r);
}

// Needs a gate, a current load and finished arrivals at all bindings. The array is allocated at
// full length before pointers into it are collected, so they stay valid.
void virtual_delay_time_from_bindings(map_t* r) {
    /* the inputs' arrivals are kept with the node */
    FREE(r->fanin_arrivals);
    r->fanin_arrivals = ALLOC(delay_time_t, r->ninputs > 0 ? r->ninputs : 1);
    std::vector<delay_time_t*> arrivals;
    for (int j = 0; j < r->ninputs; j++) {
        r->fanin_arrivals[j] = map_record_of(r->fanin_binding[j])->arrival;
        arrivals.push_back(&r->fanin_arrivals[j]);
    }
    r->arrival = delay_map_simulate(r->ninputs, arrivals.data(), r->gate->delay_info, r->load);
}

void virtual_delay_compute_arrival_times(network_t* network, map_options_t options) {
    virtual_delay::global = options;
    /* 1: loads from every input forwards */
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) update_gate_link_loads_rec(visited, node);
    // Inputs with an empty link table left the walk before their load was set, so it is computed
    // here.
    foreach_primary_input(network, gen, node) {
        if (map_record_of(node)->gate_link)
            map_record_of(node)->load = gate_link_compute_load(node);
    }
    st_free_table(visited);

    /* 2: arrivals of every output */
    visited = st_init_table(st_ptrcmp, st_ptrhash);
    foreach_primary_output(network, gen, node) virtual_delay_arrival_times_rec(visited, node);
    st_free_table(visited);
}

void virtual_delay_set_po_required(network_t* network) {
    delay_time_t latest = MINUS_INFINITY;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        delay_time_t arrival = map_record_of(node)->arrival;
        // Rise and fall are maximised separately: (3,5) and (4,2) give (4,5).
        latest = {fmax(latest.rise, arrival.rise), fmax(latest.fall, arrival.fall)};
    }
    pipo_set_default_po_required(latest);
    foreach_primary_output(network, gen, node) {
        delay_time_t required = pipo_get_po_required(node);
        // Minus infinity in both fields marks an output without a requirement, which then gets the
        // latest arrival.
        if (fabs(required.rise - MINUS_INFINITY.rise) < 0.0001 && fabs(required.fall - MINUS_INFINITY.fall) < 0.0001)
            required = latest;
        map_record_of(node)->required = required;
        // The record must be set first: for an output the link is filled from it, and the null
        // array is not read.
        virtual_network_update_link_required_times(node, nullptr);
    }
}

void virtual_delay_set_po_negative_required(network_t* network) {
    double largest = MINUS_INFINITY.rise;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        delay_time_t required = pipo_get_po_required(node);
        largest = fmax(largest, fmax(required.rise, required.fall));
    }
    // The offset is 1, or the first power of ten from 10 up that reaches the largest requirement:
    // 37 picks 100 and becomes -63.
    double offset = 1.0;
    if (largest > 1.0)
        for (offset = 10.0; offset < largest; offset *= 10.0)
            ;
    foreach_primary_output(network, gen, node) {
        delay_time_t required = pipo_get_po_required(node);
        map_record_of(node)->required = {required.rise - offset, required.fall - offset};
        virtual_network_update_link_required_times(node, nullptr);
    }
}

// Call after the sinks have written their required times into this node's links; the result is
// then carried through the gate to its fanins' links.
void virtual_delay_compute_node_required_time(node_t* node) {
    map_t* r = map_record_of(node);
    r->required = gate_link_compute_min_required(node);
    if (node->type == NODE_PI || !r->gate)
        return;
    std::vector<delay_time_t> at_inputs(r->ninputs > 0 ? r->ninputs : 1);
    delay_map_compute_required_times(r->ninputs, r->gate->delay_info, r->required, gate_link_compute_load(node),
                                     at_inputs.data());
    virtual_network_update_link_required_times(node, at_inputs.data());
}
