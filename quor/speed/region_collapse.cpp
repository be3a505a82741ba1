// Collapse regions: a node with part of its transitive fanin, chosen by the
// region method (crit, transitive, compromise, tree), as a network of its
// own whose inputs are the signals entering the region.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

enum region_method_t { REGION_CRIT = 0, REGION_TRANSITIVE = 1, REGION_COMPROMISE = 2, REGION_TREE = 3 };

// The collection under way: the nodes in order, each with its remaining level.
struct collection_t {
    array_t* nodes;
    st_table_t* levels;
    std::vector<node_t*> added; // of the current pass

    bool has(node_t* node) const { return st_lookup(levels, (char*)node, nullptr); }
    int level(node_t* node) const {
        char* value = nullptr;
        st_lookup(levels, (char*)node, &value);
        return (int)(intptr_t)value;
    }
    void collect(node_t* node, int level) {
        st_insert(levels, (char*)node, (char*)(intptr_t)level);
        array_store_last(node_t*, nodes, node);
        added.push_back(node);
    }
};

// A fanin below a node of level v under the tree method: single-fanout
// fanins keep the level; at a node of several fanouts the chain of
// single-fanin nodes below it is taken, one level down.
void tree_step(collection_t& region, node_t* fanin, int v, int w) {
    if (node_num_fanout(fanin) == 1) {
        region.collect(fanin, w);
        return;
    }
    if (v < 0)
        return;
    node_t* current = fanin;
    while (node_num_fanin(current) == 1 && !region.has(current)) {
        region.collect(current, w - 1);
        current = node_get_fanin(current, 0);
    }
    if (!region.has(current) && current->type != NODE_PI && v != 0)
        region.collect(current, w - 1);
}

void tree_fanin(collection_t& region, node_t* fanin, int v, speed_options_t* options) {
    if (speed_critical(fanin, options)) {
        if (v > 0)
            tree_step(region, fanin, v, v);
        else if (node_num_fanout(fanin) <= 1 || node_num_fanin(fanin) <= 1)
            tree_step(region, fanin, v, v);
    } else if (node_num_fanout(fanin) <= 1) {
        tree_step(region, fanin, v, -1);
    }
}

// The compromise step: fanins of deep enough region nodes whose own fanins
// arrive no earlier than the earliest signal entering the region.
void compromise(node_t* root, collection_t& region, speed_options_t* options) {
    double lo = 10000.0, hi = -10000.0;
    int collected = array_length(region.nodes);
    for (int i = 0; i < collected; i++) {
        node_t* node = array_item(node_t*, region.nodes, i);
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            if (region.has(fanin))
                continue;
            delay_time_t arrival = delay_arrival_time(fanin);
            lo = std::min(lo, std::min(arrival.rise, arrival.fall));
            hi = std::max(hi, std::max(arrival.rise, arrival.fall));
        }
    }
    region.added.clear();
    for (int i = 0; i < collected; i++) {
        node_t* node = array_item(node_t*, region.nodes, i);
        int level = region.level(node);
        if (level <= 1)
            continue;
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            if (region.has(fanin))
                continue;
            for (int k = 0; k < node_num_fanin(fanin); k++) {
                delay_time_t arrival = delay_arrival_time(node_get_fanin(fanin, k));
                if (arrival.rise >= lo && arrival.fall >= lo) {
                    region.collect(fanin, level - 1);
                    break;
                }
            }
        }
    }
    if (options->debug > 2) {
        fprintf(quorout, "At %s COMPROMISE added %d nodes in [%.2f %.2f]\n", node_name(root),
                (int)region.added.size(), lo, hi);
        for (node_t* node : region.added)
            node_print(quorout, node);
    }
}

// The drive a region input takes from its driver: the first pin's for a
// primary input, else the largest over the driver's pins (none without pins).
bool driver_drive(node_t* driver, delay_model_t model, delay_time_t* drive) {
    if (driver->type == NODE_PI) {
        *drive = get_pin_delay(driver, 0, model)->drive;
        return true;
    }
    if (node_num_fanin(driver) == 0)
        return false;
    *drive = {-10000.0, -10000.0};
    for (int i = 0; i < node_num_fanin(driver); i++) {
        delay_time_t pin = get_pin_delay(driver, i, model)->drive;
        drive->rise = std::max(drive->rise, pin.rise);
        drive->fall = std::max(drive->fall, pin.fall);
    }
    return true;
}

// The region input standing for `driver`, made on first use under the
// name "driver#position".
node_t* region_input(network_t* region, st_table_t* inputs, node_t* driver, int position,
                     speed_options_t* options) {
    char* made;
    if (st_lookup(inputs, (char*)driver, &made))
        return (node_t*)made;
    node_t* input = node_alloc();
    input->name = util_strsav(sp_terminal_name(node_long_name(driver), SP_INPUT_MARK, position).c_str());
    network_add_primary_input(region, input);
    delay_time_t arrival = delay_arrival_time(driver);
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, arrival.rise);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, arrival.fall);
    delay_time_t drive;
    if (driver_drive(driver, options->model, &drive)) {
        delay_set_parameter(input, DELAY_DRIVE_RISE, drive.rise);
        delay_set_parameter(input, DELAY_DRIVE_FALL, drive.fall);
    }
    st_insert(inputs, (char*)driver, (char*)input);
    return input;
}

} // namespace

array_t* new_speed_collapse_bfs(node_t* root, speed_options_t* options, st_table_t* levels) {
    collection_t region{array_make(node_t*, 0), levels, {}};
    int method = options->region_flag;
    region.collect(root, method == REGION_TREE ? options->dist : options->dist + 1);

    /* passes over the nodes the previous pass added */
    while (!region.added.empty()) {
        std::vector<node_t*> current;
        current.swap(region.added);
        for (node_t* node : current) {
            int v = region.level(node);
            if (method == REGION_TREE ? v < 0 : v == 1)
                continue;
            for (int i = 0; i < node_num_fanin(node); i++) {
                node_t* fanin = node_get_fanin(node, i);
                if (fanin->type != NODE_INTERNAL || region.has(fanin))
                    continue;
                if (method == REGION_TREE)
                    tree_fanin(region, fanin, v, options);
                else if (method == REGION_TRANSITIVE || speed_critical(fanin, options))
                    region.collect(fanin, v - 1);
            }
        }
    }
    if (method == REGION_COMPROMISE)
        compromise(root, region, options);
    return region.nodes;
}

network_t* sp_get_network_to_collapse(node_t* node, speed_options_t* options, double* dup_area) {
    if (node->type != NODE_INTERNAL)
        return nullptr;

    /* the region and the area of its nodes that also feed other logic */
    st_table_t* levels = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* members = new_speed_collapse_bfs(node, options, levels);
    st_table_t* duplicated = st_init_table(st_ptrcmp, st_ptrhash);
    *dup_area = sp_compute_duplicated_area(members, levels, duplicated, 4);
    st_free_table(duplicated);

    /* a copy of every member, with its gate */
    network_t* region = network_alloc();
    int count = array_length(members);
    std::vector<node_t*> copies(count);
    std::vector<lib_gate_t*> gates(count);
    for (int i = count - 1; i >= 0; i--) {
        node_t* member = array_item(node_t*, members, i);
        copies[i] = node_dup(member);
        member->copy = copies[i];
        gates[i] = lib_gate_of(member);
        if (options->model == DELAY_MODEL_MAPPED && !gates[i])
            fprintf(quorout, "WARN: unmapped node in mapped opt\n");
    }

    /* fanins inside the region read the copies, the others region inputs */
    st_table_t* inputs = st_init_table(st_ptrcmp, st_ptrhash);
    bool some_gate = false;
    for (int i = count - 1; i >= 0; i--) {
        node_t* member = array_item(node_t*, members, i);
        for (int j = 0; j < node_num_fanin(member); j++) {
            node_t* fanin = node_get_fanin(member, j);
            copies[i]->fanin[j] = st_lookup(levels, (char*)fanin, nullptr)
                                      ? fanin->copy
                                      : region_input(region, inputs, fanin, j, options);
        }
        network_add_node(region, copies[i]);
        if (gates[i]) {
            buf_add_implementation(copies[i], gates[i]);
            some_gate = true;
        }
    }
    st_free_table(inputs);

    /* the output with the root's load; the region named after the root */
    node_t* output = network_add_primary_output(region, copies[0]);
    delay_set_parameter(output, DELAY_OUTPUT_LOAD, delay_load(node));
    network_set_name(region, node_long_name(node));
    delay_network_dup(region, node_network(node));
    if (!network_check(region))
        fail("speed/new_speed", 1066, error_string());
    if (some_gate && !lib_network_is_mapped(region))
        fprintf(quorout, "WARN: COLLAPSED network copy in not mapped\n");

    st_free_table(levels);
    array_free(members);
    return region;
}
