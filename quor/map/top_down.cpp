// The "top_down" fanout algorithm: the fanout problem of the current signal
// copied into a small source network, buffered there from the source
// downwards by the speed package's buffering, and read back as a fanout
// tree.
#include <algorithm>
#include <vector>

#include "map/fanout_internal.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed.h"
#include "util/util.h"

int fanout_alg_settings::top_down_mode = 6;
int fanout_alg_settings::top_down_debug = 0;

namespace {

// The source network of one problem and what the buffering is given.
struct source_network {
    network_t* network = nullptr;
    node_t* root = nullptr;
    node_t* complement = nullptr;
    st_table_t* outputs = nullptr; // primary output -> its gate_link_t
    std::vector<buf_fanout_entry_t> entries;

    ~source_network() {
        if (outputs)
            st_free_table(outputs);
        if (network)
            network_free(network);
    }
};

} // namespace

node_t* top_down_input_copy(network_t* network, node_t* p) {
    node_t* copy = node_alloc();
    network_add_primary_input(network, copy);
    const delay_param_t own[2] = {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL};
    const delay_param_t fallback[2] = {DELAY_DEFAULT_DRIVE_RISE, DELAY_DEFAULT_DRIVE_FALL};
    for (int k = 0; k < 2; k++) {
        double drive = delay_get_parameter(p, own[k]);
        if (drive == DELAY_NOT_SET && p->network)
            drive = delay_get_default_parameter(p->network, fallback[k]);
        delay_set_parameter(copy, own[k], drive == DELAY_NOT_SET ? 0.0 : drive);
    }
    return copy;
}

namespace {

// The root computing the AND of one new input per input of the gate, bound
// to the gate.
node_t* gate_copy(network_t* network, lib_gate_t* gate) {
    node_t* root = node_constant(1);
    for (int i = 0; i < lib_gate_num_in(gate); i++) {
        node_t* input = node_alloc();
        network_add_primary_input(network, input);
        node_t* literal = node_literal(input, 1);
        node_t* product = node_and(root, literal);
        node_free(root);
        node_free(literal);
        root = product;
    }
    network_add_node(network, root);
    buf_add_implementation(root, gate);
    return root;
}

// One primary output per sink of a set, driven by `driver`.
void add_sinks(source_network& s, node_t* driver, fanout_info_t* info, int phase) {
    for (int i = 0; i < info->n_sinks; i++) {
        gate_link_t* link = array_item(gate_link_t*, info->sorted, i);
        node_t* output = network_add_fake_primary_output(s.network, driver);
        delay_set_parameter(output, DELAY_REQUIRED_RISE, link->required.rise);
        delay_set_parameter(output, DELAY_REQUIRED_FALL, link->required.fall);
        delay_set_parameter(output, DELAY_OUTPUT_LOAD, link->load);
        st_insert(s.outputs, (char*)output, (char*)link);
        s.entries.push_back({0, link->load, output, link->required, phase});
    }
}

// The earliest required time and the total load of a set.
delay_time_t earliest_of(fanout_info_t* info, double* load) {
    delay_time_t earliest = {DELAY_INFINITY, DELAY_INFINITY};
    *load = 0.0;
    for (int i = 0; i < info->n_sinks; i++) {
        gate_link_t* link = array_item(gate_link_t*, info->sorted, i);
        earliest.rise = std::min(earliest.rise, link->required.rise);
        earliest.fall = std::min(earliest.fall, link->required.fall);
        *load += link->load;
    }
    return earliest;
}

// The required times at the inputs of root and complement, their previous
// drives and phases.
void time_sources(source_network& s, fanout_info_t* own, fanout_info_t* other) {
    delay_model_t model = buf_get_model();
    delay_pin_t* root_pin = get_pin_delay(s.root, 0, model);
    buf_set_prev_drive(s.root, {0.0, 0.0});
    buf_set_prev_phase(s.root, DELAY_PHASE_NONINVERTING);

    double own_load;
    delay_time_t required = earliest_of(own, &own_load);
    double load = own_load;
    if (s.complement) {
        double other_load;
        delay_time_t other_required = earliest_of(other, &other_load);
        delay_pin_t* pin = get_pin_delay(s.complement, 0, model);
        sp_subtract_delay(pin->phase, pin->block, pin->drive, other_load, &other_required);
        buf_set_required_time_at_input(s.complement, other_required);
        buf_set_prev_drive(s.complement, root_pin->drive);
        buf_set_prev_phase(s.complement, root_pin->phase);
        required.rise = std::min(required.rise, other_required.rise);
        required.fall = std::min(required.fall, other_required.fall);
        load += pin->load + buf_get_auto_route();
    }
    sp_subtract_delay(root_pin->phase, root_pin->block, root_pin->drive, load, &required);
    buf_set_required_time_at_input(s.root, required);
}

// The delay-model index of a node of the buffered network: the source's
// for the root, else its gate's; -1 when it has none.
int tree_index(source_network& s, node_t* node, int source_index) {
    if (node == s.root)
        return source_index;
    lib_gate_t* gate = lib_gate_of(node);
    return gate ? fanout_delay_get_buffer_index(gate) : -1;
}

// 1 when every gate node below `node` has a delay-model index.
int translatable(source_network& s, node_t* node, int source_index) {
    char* link;
    if (st_lookup(s.outputs, (char*)node, &link))
        return 1;
    if (tree_index(s, node, source_index) < 0)
        return 0;
    for (node_t* fanout : node_fanouts(node))
        if (!translatable(s, fanout, source_index))
            return 0;
    return 1;
}

// Appends the subtree of `node` in preorder; the new gates' areas are
// added to *area.
void put_tree_in_fanout_tree_order(source_network& s, node_t* node, int source_index,
                                   array_t* tree, double* area) {
    char* link;
    if (st_lookup(s.outputs, (char*)node, &link)) {
        fanout_tree_insert_sink(tree, (gate_link_t*)link);
        return;
    }
    fanout_tree_insert_gate(tree, tree_index(s, node, source_index), node_num_fanout(node));
    if (node != s.root)
        *area += lib_gate_area(lib_gate_of(node));
    for (node_t* fanout : node_fanouts(node))
        put_tree_in_fanout_tree_order(s, fanout, source_index, tree, area);
}

int fanout_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    node_t* p = fanout_opt_get_root();
    node_t* c = fanout_opt_get_root_inv();
    int source_index = p ? fanout_delay_get_source_index(p) : -1;
    if (!p || source_index < 0)
        return 0;
    /* the root serves the sinks of the polarity the delay model gives the
       source, whichever of the signal and its complement it is */
    int polarity = fanout_delay_get_source_polarity(source_index);
    fanout_info_t* own = &info_pair[polarity];
    fanout_info_t* other = &info_pair[1 - polarity];
    /* the other set needs the complement, bound to one of the delay
       model's inverters */
    lib_gate_t* complement_gate = nullptr;
    if (other->n_sinks > 0) {
        complement_gate = c ? lib_gate_of(c) : nullptr;
        int index = complement_gate ? fanout_delay_get_buffer_index(complement_gate) : -1;
        if (index < 0 || !fanout_delay_get_buffer_polarity(index))
            return 0;
    }

    /* the source network: root, complement and one output per sink */
    source_network s;
    if (p->type == NODE_PI) {
        s.network = network_alloc();
        s.root = top_down_input_copy(s.network, p);
    } else {
        lib_gate_t* gate = lib_gate_of(p);
        if (!gate)
            return 0;
        s.network = network_alloc();
        s.root = gate_copy(s.network, gate);
    }
    if (complement_gate) {
        s.complement = node_literal(s.root, 0);
        network_add_node(s.network, s.complement);
        buf_add_implementation(s.complement, complement_gate);
    }
    s.outputs = st_init_table(st_ptrcmp, st_ptrhash);
    add_sinks(s, s.root, own, DELAY_PHASE_NONINVERTING);
    if (s.complement)
        add_sinks(s, s.complement, other, DELAY_PHASE_INVERTING);

    /* the buffering */
    time_sources(s, own, other);
    buf_fanout_data_t data = {s.root,        s.root,         s.complement, s.entries.data(),
                              own->n_sinks,  s.complement ? other->n_sinks : 0, DELAY_INFINITY};
    buf_map_interface(s.network, &data);

    /* the buffered network as a fanout tree */
    if (!translatable(s, s.root, source_index))
        return 0;
    double area = 0.0;
    put_tree_in_fanout_tree_order(s, s.root, source_index, tree, &area);
    cost->slack = map_compute_fanout_tree_req_time(tree);
    cost->area = area;
    if (fanout_alg_settings::top_down_debug)
        fprintf(quorout, "Done top_down -- Area %f , Slack %f:%f\n", cost->area, cost->slack.rise,
                cost->slack.fall);
    return 1;
}

} // namespace

void top_down_init(network_t* network, fanout_alg_t* alg) {
    alg->optimize = fanout_optimize;
    int mode = fanout_alg_settings::top_down_mode;
    if (mode & 1) {
        fprintf(quorout, "WARNING: lowest bit of mode for top_down ignored\n");
        mode &= ~1;
    }
    buf_init_top_down(network, mode, fanout_alg_settings::top_down_debug);
}

void top_down_set_mode(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::top_down_mode = prop->value;
}

void top_down_set_debug(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::top_down_debug = prop->value;
}
