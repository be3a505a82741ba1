// The logic that collapsing a region would duplicate, and the required
// times that the fanouts outside a region impose on a node.
#include <algorithm>
#include <vector>

#include "map/map.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Works out which nodes of a region have to be copied because something outside still reads them,
// and adds up their area. The result gathers in dup_table: a key is a node to copy, and its record
// is either null or two doubles, the rise and fall times required by its readers.
// sp_compute_duplicated_area fills the table in region order, and sp_compute_side_req_time reads
// back the records entered so far, so that order affects the times.
bool in_table(st_table_t* table, node_t* node) {
    char* record;
    return st_lookup(table, (char*)node, &record);
}

// Enters the node's fanins that lie in the region, and theirs in turn, with
// no record.
void enter_region_fanins(node_t* node, st_table_t* region_table, st_table_t* dup_table) {
    // An explicit stack replaces recursion, and the dup_table test stops a fanin shared by several
    // nodes from being expanded twice.
    std::vector<node_t*> pending = {node};
    while (!pending.empty()) {
        node_t* current = pending.back();
        pending.pop_back();
        for (int i = 0; i < node_num_fanin(current); i++) {
            node_t* fanin = node_get_fanin(current, i);
            if (!in_table(region_table, fanin) || in_table(dup_table, fanin))
                continue;
            st_insert(dup_table, (char*)fanin, nullptr);
            pending.push_back(fanin);
        }
    }
}

bool all_fanouts_in(node_t* node, st_table_t* region_table) {
    for (node_t* fanout : node_fanouts(node))
        if (!in_table(region_table, fanout))
            return false;
    return true;
}

// The required time at a fanout's input for `node`, by the phase of the
// node there.
delay_time_t required_through(node_t* fanout, int pin, node_t* node, delay_time_t required,
                              int mode) {
    if (fanout->type == NODE_PO)
        return required;
    delay_time_t delay = delay_node_pin(fanout, pin, (delay_model_t)mode);
    // With required (10, 8) and delay (2, 3), a positive input gives (8, 5). A negative one gives
    // (5, 8), since a rising input there causes the falling output.
    switch (node_input_phase(fanout, node)) {
    case PHASE_POS_UNATE:
        return {required.rise - delay.rise, required.fall - delay.fall};
    case PHASE_NEG_UNATE:
        return {required.fall - delay.fall, required.rise - delay.rise};
    case PHASE_BINATE: {
        // Either input edge may cause either output edge, so the larger delay is charged to both:
        // (10, 8) with delay (2, 3) gives (7, 5).
        double worst = std::max(delay.rise, delay.fall);
        return {required.rise - worst, required.fall - worst};
    }
    default:
        return required;
    }
}

} // namespace

double sp_compute_duplicated_area(array_t* region, st_table_t* region_table, st_table_t* dup_table,
                                  int mode) {
    for (int i = 1; i < array_length(region); i++) {
        node_t* node = array_item(node_t*, region, i);
        // Nodes already entered as a fanin of an earlier one keep the record they have.
        if (in_table(dup_table, node) || node_num_fanout(node) <= 1)
            continue;
        if (all_fanouts_in(node, region_table))
            continue;
        /* the node is read outside: it and its fanin in the region are copied */
        enter_region_fanins(node, region_table, dup_table);
        // Mode 4 stores a null record, so the node is counted for area but passes no times on to
        // its fanins.
        double* side =
            mode == 4 ? nullptr : sp_compute_side_req_time(node, region_table, dup_table, mode);
        char** slot;
        if (st_find_or_add(dup_table, (char*)node, &slot))
            FREE(*slot);
        *slot = (char*)side;
    }

    double area = 0.0;
    st_generator_t* gen = st_init_gen(dup_table);
    char* key;
    char* record;
    while (st_gen(gen, &key, &record))
        speed_weight_count_lit((node_t*)key, record, &area);
    st_free_gen(gen);
    return area;
}

double* sp_compute_side_req_time(node_t* node, st_table_t* region_table, st_table_t* dup_table,
                                 int mode) {
    double* side = ALLOC(double, 2);
    // Stays at 10000 when no fanout sets a limit. The array is allocated for the caller, which
    // here hands it to dup_table.
    side[0] = side[1] = 10000.0;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(node, gen, fanout, pin) {
        char* record = nullptr;
        delay_time_t required;
        if (st_lookup(dup_table, (char*)fanout, &record) && record) {
            double* times = (double*)record;
            required = {times[0], times[1]};
        } else if (in_table(region_table, fanout)) {
            // A region fanout with no recorded times sets no limit on the node.
            continue;
        } else {
            required = delay_required_time(fanout);
        }
        delay_time_t at_node = required_through(fanout, pin, node, required, mode);
        side[0] = std::min(side[0], at_node.rise);
        side[1] = std::min(side[1], at_node.fall);
    }
    return side;
}

int speed_weight_count_lit(node_t* node, void* /*record*/, double* sum) {
    if (node->type != NODE_INTERNAL)
        return 0;
    // A mapped node weighs its gate's area, an unmapped one its literal count; the total comes
    // back through sum, not the return value.
    lib_gate_t* gate = lib_gate_of(node);
    *sum += gate ? lib_gate_area(gate) : node_num_literal(node);
    return 0;
}
