// Terminal-to-terminal minimum delays of a circuit, and the update of the
// external delay table so that it never promises more than the circuit
// shows.
#include <cmath>
#include <cstdio>
#include <string>

#include "array/array.h"
#include "astg/astg_internal.h"
#include "delay/delay.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "st/st.h"

namespace {

// A measured delay above this is no path at all.
constexpr double no_path_threshold = DELAY_INFINITY / 100;
// Two delays closer than this are equal.
constexpr double delay_tolerance = 1e-24;

// A stored delay that the new one does not improve on.
bool kept(double stored, double measured) {
    return stored < measured || std::fabs(stored - measured) < delay_tolerance;
}

} // namespace

// Every output but a real one read straight from a primary input.
bool bwd_timed_output(network_t* network, node_t* output) {
    return !(network_is_real_po(network, output) &&
             node_get_fanin(output, 0)->type == NODE_PI);
}

void bwd_single_change(network_t* network, node_t* source, node_t* target, double others) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, others);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, others);
    }
    delay_set_parameter(source, DELAY_ARRIVAL_RISE, 0.0);
    delay_set_parameter(source, DELAY_ARRIVAL_FALL, 0.0);
    delay_set_parameter(target, DELAY_OUTPUT_LOAD, 1.0);
}

void bwd_trace_report(network_t* network, const char* kind, node_t* source, node_t* target,
                      delay_time_t result) {
    if (astg_debug_flag > 3) {
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) {
            delay_time_t arrival = delay_arrival_time(node);
            fprintf(quorout, "%s arrival %s: %2.2f %2.2f\n", kind, node_long_name(node),
                    arrival.rise, arrival.fall);
        }
    }
    if (astg_debug_flag > 2)
        fprintf(quorout, "%s delay %s->%s: %2.2f %2.2f\n", kind, node_long_name(source),
                node_long_name(target), result.rise, result.fall);
}

namespace {

// The traces of one table update: over flat arrays of the unedited
// network when it can be laid out, else over the network itself with one
// depth-first order.
struct update_traces_t {
    array_t* order = nullptr;
    bwd_flat_trace_t* flat = nullptr;
    bool lay_out = false;
};

// The arrival at the target of a library-model trace; every node's delay
// record holds the trace when it is reported node by node.
delay_time_t trace_to(network_t* network, node_t* target, update_traces_t* traces) {
    /* the layout, tried once; the network's own trace reports what stopped
       it */
    if (traces->lay_out) {
        traces->lay_out = false;
        delay_run_analysis([&] {
            if (!traces->order)
                traces->order = network_dfs(network);
            traces->flat = bwd_flat_trace_build(network, traces->order);
        });
    }
    if (traces->flat) {
        delay_time_t arrival = bwd_flat_trace_run(traces->flat, target);
        if (astg_debug_flag > 3)
            bwd_flat_trace_write_back(traces->flat);
        return arrival;
    }
    bwd_min_delay_trace_in_order(network, DELAY_MODEL_LIBRARY, &traces->order);
    return delay_arrival_time(target);
}

// delay_simulate within the traces of `traces`.
delay_time_t simulate_in(network_t* network, node_t* source, node_t* target, double factor,
                         update_traces_t* traces) {
    /* only the source changes, at time 0 */
    bwd_single_change(network, source, target, DELAY_INFINITY);
    delay_time_t arrival = trace_to(network, target, traces);
    delay_time_t result = {arrival.rise * factor, arrival.fall * factor};
    bwd_trace_report(network, "min", source, target, result);
    return result;
}

} // namespace

delay_time_t delay_simulate(network_t* network, node_t* source, node_t* target, double factor) {
    update_traces_t traces;
    delay_time_t result = simulate_in(network, source, target, factor, &traces);
    if (traces.order)
        array_free(traces.order);
    return result;
}

void bwd_external_delay_update(network_t* network, st_table_t* table, double factor, int quiet) {
    if (!table)
        return;
    bool changed = false;
    /* the traces only set terminal delays, so one node order and one flat
       layout serve them all */
    update_traces_t traces;
    traces.lay_out = true;
    lsGen_t* input_gen;
    node_t* input;
    foreach_primary_input(network, input_gen, input) {
        lsGen_t* output_gen;
        node_t* output;
        foreach_primary_output(network, output_gen, output) {
            if (!bwd_timed_output(network, output))
                continue;
            delay_time_t r = simulate_in(network, input, output, factor, &traces);
            if (r.rise > no_path_threshold && r.fall > no_path_threshold)
                continue;

            /* the record under the two signal names */
            std::string source = bwd_po_name(node_long_name(input));
            std::string destination = bwd_po_name(node_long_name(output));
            bwd_min_delay_t* record =
                bwd_delay_table_find(table, source.c_str(), destination.c_str());
            double* d = record ? record->delay : nullptr;
            if (record) {
                if (kept(d[0], r.rise) && kept(d[1], r.fall) && kept(d[2], r.rise) &&
                    kept(d[3], r.fall))
                    continue;
                if (astg_debug_flag > 1)
                    fprintf(quorout,
                            "Updating the delay %s -> %s ++ %f->%f +- %f->%f -+ %f->%f -- "
                            "%f->%f\n",
                            node_long_name(input), node_long_name(output), d[0], r.rise, d[1],
                            r.fall, d[2], r.rise, d[3], r.fall);
            } else {
                if (astg_debug_flag > 1)
                    fprintf(quorout, "Inserting the delay %s -> %s %f %f %f %f\n",
                            node_long_name(input), node_long_name(output), r.rise, r.fall,
                            r.rise, r.fall);
                d = bwd_delay_table_add(table, source.c_str(), destination.c_str())->delay;
            }

            /* all four values from the new rise and fall */
            d[BWD_RISE_RISE] = r.rise;
            d[BWD_RISE_FALL] = r.fall;
            d[BWD_FALL_RISE] = r.rise;
            d[BWD_FALL_FALL] = r.fall;
            changed = true;
        }
    }
    if (traces.flat) {
        bwd_flat_trace_write_back(traces.flat);
        bwd_flat_trace_free(traces.flat);
    }
    if (traces.order)
        array_free(traces.order);
    if (!quiet && changed)
        fprintf(quorerr, "Warning: the delay table has been updated\n");
}
