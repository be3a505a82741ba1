// Hazard removal by inverter pairs: per output, the hazard whose
// environment is fastest against the circuit is found, and pairs of the
// default inverter after its first-changing signal slow that signal down
// until the environment can no longer outrun the circuit.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg_internal.h"
#include "delay/delay.h"
#include "map/map.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// A d3 entry above this has no value.
constexpr double no_value_threshold = DELAY_INFINITY / 100;

std::string signal_of(node_t* node) { return bwd_po_name(node_long_name(node)); }

// The names of the circuit's terminals and of the external table's signals,
// each with its number, and the minimum environment delay between every two
// of them.
struct d3_matrix {
    std::vector<std::string> names;
    st_table_t* index = st_init_table(strcmp, st_strhash); // name -> number, keys owned
    std::vector<double> entries;

    ~d3_matrix() {
        st_generator_t* gen = st_init_gen(index);
        char *key, *value;
        while (st_gen(gen, &key, &value))
            FREE(key);
        st_free_gen(gen);
        st_free_table(index);
    }
    void add(const std::string& name) {
        if (st_lookup(index, name.c_str(), nullptr))
            return;
        st_insert(index, util_strsav(name.c_str()), (char*)(intptr_t)names.size());
        names.push_back(name);
    }
    int number(const std::string& name) const {
        int k = -1;
        st_lookup_int(index, name.c_str(), &k);
        return k;
    }
    double& at(int a, int b) { return entries[(size_t)a * names.size() + b]; }
    double& at(const std::string& a, const std::string& b) { return at(number(a), number(b)); }
};

// The primary outputs whose hazards are removed.
std::vector<node_t*> timed_outputs(network_t* network) {
    std::vector<node_t*> outputs;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (bwd_timed_output(network, output))
            outputs.push_back(output);
    }
    return outputs;
}

std::vector<node_t*> inputs_of(network_t* network) {
    std::vector<node_t*> inputs;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) inputs.push_back(input);
    return inputs;
}

// The name index: inputs, outputs, then the external table's names.
void build_index(d3_matrix& d3, network_t* network, st_table_t* external) {
    for (node_t* input : inputs_of(network))
        d3.add(signal_of(input));
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) d3.add(signal_of(output));
    if (external) {
        st_generator_t* outer = st_init_gen(external);
        char *source, *inner;
        while (st_gen(outer, &source, &inner)) {
            d3.add(source);
            st_generator_t* gen2 = st_init_gen((st_table_t*)inner);
            char *destination, *record;
            while (st_gen(gen2, &destination, &record))
                d3.add(destination);
            st_free_gen(gen2);
        }
        st_free_gen(outer);
    }
    d3.entries.assign(d3.names.size() * d3.names.size(), DELAY_INFINITY);
}

void dump(d3_matrix& d3, network_t* network, const char* title) {
    if (astg_debug_flag <= 2)
        return;
    fprintf(quorout, "%s", title);
    for (node_t* a : inputs_of(network))
        for (node_t* b : inputs_of(network))
            fprintf(quorout, "d3: %s->%s : %2.2f\n", node_long_name(a), node_long_name(b),
                    d3.at(signal_of(a), signal_of(b)));
}

// The d3 matrix: circuit delays, the external table, shortest paths, then
// the default for every entry without a value.
void fill_d3(d3_matrix& d3, network_t* network, st_table_t* external, double default_delay,
             double factor, int shortest_path) {
    /* circuit delays */
    for (node_t* p : inputs_of(network))
        for (node_t* q : timed_outputs(network)) {
            delay_time_t r = delay_simulate(network, p, q, factor);
            double least = std::min(r.rise, r.fall);
            d3.at(signal_of(p), signal_of(q)) = least < 0.0 ? DELAY_INFINITY : least;
        }

    /* external delays */
    if (external) {
        dump(d3, network, "before external delay:\n");
        st_generator_t* outer = st_init_gen(external);
        char *source, *inner;
        while (st_gen(outer, &source, &inner)) {
            st_generator_t* gen = st_init_gen((st_table_t*)inner);
            char *destination, *value;
            while (st_gen(gen, &destination, &value)) {
                const double* d = ((bwd_min_delay_t*)value)->delay;
                double& entry = d3.at(source, destination);
                entry = std::min(entry, *std::min_element(d, d + 4));
            }
            st_free_gen(gen);
        }
        st_free_gen(outer);
    }

    /* shortest paths through any intermediate name */
    int n = (int)d3.names.size();
    if (shortest_path) {
        dump(d3, network, "before shortest path:\n");
        for (int k = 0; k < n; k++)
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                    if (d3.at(i, k) + d3.at(k, j) < d3.at(i, j))
                        d3.at(i, j) = d3.at(i, k) + d3.at(k, j);
    }

    /* the default for entries without a value */
    dump(d3, network, "before default delay:\n");
    for (double& entry : d3.entries)
        if (entry > no_value_threshold)
            entry = default_delay;
    dump(d3, network, "final d3 table:\n");
}

double added_delay(st_table_t* delays, const std::string& signal) {
    char* value;
    return st_lookup(delays, signal.c_str(), &value) ? *(double*)value : 0.0;
}

void add_delay(st_table_t* delays, const std::string& signal, double increase) {
    char* value;
    if (!st_lookup(delays, signal.c_str(), &value)) {
        value = (char*)ALLOC(double, 1);
        *(double*)value = 0.0;
        st_insert(delays, util_strsav(signal.c_str()), value);
    }
    *(double*)value += increase;
}

// The latest arrival at q when only S changes, at time 0.
delay_time_t latest_arrival(network_t* network, node_t* S, node_t* q) {
    bwd_single_change(network, S, q, -DELAY_INFINITY);
    delay_trace(network, DELAY_MODEL_LIBRARY);
    delay_time_t arrival = delay_arrival_time(q);
    bwd_trace_report(network, "max", S, q, arrival);
    return arrival;
}

// The hazard of an output whose environment outruns the circuit most, and
// the violation of every hazard record.
struct worst_hazard {
    int index = -1; // the record, -1 for none
    double violation = -DELAY_INFINITY;
    node_t* R = nullptr; // the signal changing first, slowed down
    node_t* S = nullptr; // the signal changing second
    char sense1 = 0, sense2 = 0;
    std::vector<double> violations; // per record; +infinity when not measured
};

// Measures d1, d2 and d3 of every hazard of the output and keeps the worst.
worst_hazard evaluate(network_t* network, node_t* q, array_t* hazards, st_table_t* delays,
                      d3_matrix& d3, double factor) {
    worst_hazard worst;
    worst.violations.assign(array_length(hazards), DELAY_INFINITY);
    for (int i = 0; i < array_length(hazards); i++) {
        bwd_hazard_t hazard = array_item(bwd_hazard_t, hazards, i);
        node_t* R = network_find_node(network, hazard.signal1);
        node_t* S = network_find_node(network, hazard.signal2);
        if (!R || !S)
            continue;
        double a1 = added_delay(delays, signal_of(R));
        double a2 = added_delay(delays, signal_of(S));

        delay_time_t r = delay_simulate(network, R, q, factor);
        double d1 = std::max(0.0, std::min(r.rise, r.fall) - a1);
        if (astg_debug_flag > 1)
            fprintf(quorout, "d1: %s->%s : %2.2f\n", node_long_name(R), node_long_name(q), d1);
        delay_time_t latest = latest_arrival(network, S, q);
        double d2 = std::max(0.0, std::max(latest.rise, latest.fall) - a2);
        if (astg_debug_flag > 1)
            fprintf(quorout, "d2: %s->%s : %2.2f\n", node_long_name(S), node_long_name(q), d2);
        double d3_value = std::max(0.0, d3.at(signal_of(S), signal_of(R)) + a1);
        if (astg_debug_flag > 1)
            fprintf(quorout, "d3: %s->%s : %2.2f\n", node_long_name(S), node_long_name(R),
                    d3_value);

        double violation = d2 - d1 - d3_value;
        worst.violations[i] = violation;
        if (worst.index >= 0 && violation <= worst.violation)
            continue;
        worst.index = i;
        worst.violation = violation;
        worst.R = R;
        worst.S = S;
        worst.sense1 = hazard.sense1;
        worst.sense2 = hazard.sense2;
        if (astg_debug_flag > 0)
            fprintf(quorout, "d2 > d1 + d3 by %2.2f\n", violation);
    }
    return worst;
}

// Inserts one pair of inverters after R, read by every former fanout of R:
// the delay it adds, or a negative value without an inverter.
double insert_pair(network_t* network, node_t* R, lib_gate_t* inverter, double factor) {
    if (!inverter)
        return -1.0;
    std::vector<node_t*> fanouts;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(R, gen, fanout) fanouts.push_back(fanout);

    node_t* A = node_literal(R, 0);
    network_add_node(network, A);
    node_t* B = node_literal(A, 0);
    network_add_node(network, B);
    char* formal = lib_gate_pin_name(inverter, 0, 1);
    lib_set_gate(A, inverter, &formal, &R, 1);
    lib_set_gate(B, inverter, &formal, &A, 1);
    for (node_t* reader : fanouts)
        node_patch_fanin(reader, R, B);

    delay_time_t r = delay_simulate(network, R, B, factor);
    return std::min(r.rise, r.fall);
}

// Slows the output's worst hazards down until none is violated, or until a
// pair adds nothing or a round leaves the hazard it slowed as violated as
// before.
void remove_hazards(network_t* network, node_t* q, array_t* hazards, st_table_t* delays,
                    d3_matrix& d3, lib_gate_t* inverter, double tolerance, double factor,
                    int iterate) {
    int slowed = -1;        // the record slowed in the round before
    double slowed_from = 0; // its violation then
    while (true) {
        worst_hazard worst = evaluate(network, q, hazards, delays, d3, factor);
        double need = worst.violation + tolerance;
        if (worst.index < 0 || need <= 0.0)
            return;
        std::string R = node_long_name(worst.R);
        std::string S = node_long_name(worst.S);
        std::string output = node_long_name(q);
        fprintf(quorout, "Hazard %s%c -> %s%c -> %s by %2.2f (slowing %s)\n", S.c_str(),
                worst.sense2, R.c_str(), worst.sense1, output.c_str(), need, R.c_str());
        bool stuck = slowed >= 0 && worst.violations[slowed] >= slowed_from;
        slowed = worst.index;
        slowed_from = worst.violation;

        /* pairs after R until they are late enough */
        double total = 0.0;
        while (!stuck) {
            double increase = insert_pair(network, worst.R, inverter, factor);
            if (increase <= 0.0) {
                stuck = true;
                break;
            }
            add_delay(delays, signal_of(worst.R), increase);
            total += increase;
            if (total >= need || iterate)
                break;
        }
        if (stuck) {
            fprintf(quorerr, "warning: cannot remove hazard %s%c -> %s%c -> %s by slowing %s\n",
                    S.c_str(), worst.sense2, R.c_str(), worst.sense1, output.c_str(), R.c_str());
            return;
        }
    }
}

} // namespace

void bwd_slow_down(network_t* network, st_table_t* hazards, st_table_t* delays,
                   st_table_t* external, double tolerance, double default_delay, double factor,
                   int shortest_path, int iterate, int remove) {
    /* the inverter, the name index and the environment delays */
    lib_gate_t* inverter = lib_get_default_inverter();
    {
        d3_matrix d3;
        build_index(d3, network, external);
        fill_d3(d3, network, external, default_delay, factor, shortest_path);

        /* each output's hazards */
        for (node_t* q : remove ? timed_outputs(network) : std::vector<node_t*>()) {
            std::string signal = signal_of(q);
            char* value;
            if (!st_lookup(hazards, signal.c_str(), &value) || !value)
                continue;
            array_t* list = (array_t*)value;
            if (astg_debug_flag > 0) {
                fprintf(quorout, "Hazards checked for %s:\n", signal.c_str());
                for (int i = 0; i < array_length(list); i++) {
                    bwd_hazard_t hazard = array_item(bwd_hazard_t, list, i);
                    fprintf(quorout, "  %s %s\n", hazard.signal2, hazard.signal1);
                }
            }
            remove_hazards(network, q, list, delays, d3, inverter, tolerance, factor, iterate);
        }
    }

    /* the external table brought to the circuit, the inputs at 0.0 */
    bwd_external_delay_update(network, external, factor, 0);
    for (node_t* input : inputs_of(network)) {
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, 0.0);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, 0.0);
    }
}
