// The "duplicate" transformation on a fanout region: the most critical
// fanout pins move to a copy of the driver when that lets the driver's
// inputs be required later.
#include <algorithm>
#include <cmath>
#include <vector>

#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The fanout pins that read the driver: the output's load, the output and
// its required time.
struct fanout_entry_t {
    double load;
    node_t* output;
    delay_time_t required;
};

// The driver of the region: the last internal node with two or more
// fanins, else the first internal node.
node_t* region_driver(network_t* copy) {
    node_t* driver = nullptr;
    lsGen_t* gen;
    node_t* node;
    foreach_node(copy, gen, node) {
        if (node->type != NODE_INTERNAL)
            continue;
        if (!driver || node_num_fanin(node) >= 2)
            driver = node;
    }
    return driver;
}

bool later_on_both_edges(delay_time_t a, delay_time_t b) {
    return a.rise > b.rise + 1e-6 && a.fall > b.fall + 1e-6;
}

void move_entries(std::vector<fanout_entry_t>& entries, size_t from, size_t to, node_t* old_driver,
                  node_t* new_driver) {
    for (size_t i = from; i < to; i++)
        node_patch_fanin(entries[i].output, old_driver, new_driver);
}

} // namespace

delay_time_t nsp_min_req_time(network_t* network, delay_model_t model) {
    delay_time_t smallest = {10000.0, 10000.0};
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        delay_time_t required = {10000.0, 10000.0};
        delay_wire_required_time(input, 0, model, &required);
        delay_time_t drive = {0.0, 0.0};
        delay_get_pi_drive(input, &drive);
        double load = delay_load(input);
        smallest.rise = std::min(smallest.rise, required.rise - load * drive.rise);
        smallest.fall = std::min(smallest.fall, required.fall - load * drive.fall);
    }
    return smallest;
}

int nsp_fanout_compare(const void* a, const void* b) {
    const fanout_entry_t* x = (const fanout_entry_t*)a;
    const fanout_entry_t* y = (const fanout_entry_t*)b;
    if (std::fabs(x->required.rise - y->required.rise) < 1e-6 &&
        std::fabs(x->required.fall - y->required.fall) < 1e-6)
        return 0;
    double first = std::min(x->required.rise, x->required.fall);
    double second = std::min(y->required.rise, y->required.fall);
    return first < second ? -1 : (first > second ? 1 : 0);
}

network_t* sp_duplicate_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    delay_model_t model = options->model;
    network_t* copy = speed_network_dup(region);
    node_t* driver = model == DELAY_MODEL_UNIT ? nullptr : region_driver(copy);
    if (!driver || node_num_fanout(driver) <= 2) {
        delay_trace(copy, model);
        return copy;
    }

    /* the current requirement at the inputs, and the fanout pins most
       critical first */
    delay_trace(copy, model);
    delay_time_t best = nsp_min_req_time(copy, model);
    std::vector<fanout_entry_t> entries;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(copy, gen, output) {
        if (node_get_fanin(output, 0) == driver)
            entries.push_back(
                {delay_get_parameter(output, DELAY_OUTPUT_LOAD), output, delay_required_time(output)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const fanout_entry_t& a, const fanout_entry_t& b) {
                         return nsp_fanout_compare(&a, &b) < 0;
                     });

    /* the duplicate, bound to the driver's gate under the mapped model */
    node_t* duplicate = node_dup(driver);
    node_name_free(duplicate->name);
    node_name_free(duplicate->short_name);
    network_add_node(copy, duplicate);
    if (model == DELAY_MODEL_MAPPED && lib_gate_of(driver))
        buf_add_implementation(duplicate, lib_gate_of(driver));
    if (entries.empty()) {
        network_delete_node(copy, duplicate);
        delay_trace(copy, model);
        return copy;
    }

    /* move the pins one by one and remember the best split */
    int split = -1;
    for (size_t i = 0; i < entries.size(); i++) {
        node_patch_fanin(entries[i].output, driver, duplicate);
        delay_trace(copy, model);
        delay_time_t required = nsp_min_req_time(copy, model);
        if (later_on_both_edges(required, best)) {
            best = required;
            split = (int)i;
        }
    }

    /* pins up to the split stay on the duplicate, the others go back */
    if (split < 0) {
        move_entries(entries, 0, entries.size(), duplicate, driver);
        network_delete_node(copy, duplicate);
    } else {
        move_entries(entries, split + 1, entries.size(), duplicate, driver);
        if (split + 1 == (int)entries.size()) {
            /* every pin on the duplicate: the driver keeps them instead */
            move_entries(entries, 0, entries.size(), duplicate, driver);
            network_delete_node(copy, duplicate);
        }
    }
    delay_trace(copy, model);
    return copy;
}
