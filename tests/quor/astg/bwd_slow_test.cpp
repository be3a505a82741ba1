// Hazard removal by slowing signals down: the minimum-delay trace and its
// decomposition, the external delay table, and the inverter pairs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../environment_once.h"
#include "array/array.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"
#include "command/command.h"
#include "delay/delay.h"
#include "error/error.h"
#include "io/io.h"
#include "map/map.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sim/sim.h"
#include "st/st.h"
#include "util/util.h"

namespace {

const bool started = quor_test::start_environment_once();

std::string data(const char* name) {
    const char* dir = getenv("TESTS_DIR");
    return std::string(dir ? dir : ".") + "/data/" + name;
}

network_t* network_of_blif(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    read_register_filename(nullptr);
    return network;
}

node_t* find(network_t* network, const char* name) { return network_find_node(network, name); }

// The C-element c of a and b as combinational logic (inputs a b c_, output
// c_next) mapped onto the fixture library, with its hazards recorded.
network_t* mapped_celem() {
    network_t* network = network_alloc();
    std::string script = "read_astg " + data("celem.g") + "; astg_to_f -l; read_library " +
                         data("slow_gates.genlib") + "; map -W";
    EXPECT_EQ(com_execute(&network, script.c_str()), 0);
    return network;
}

/* ---- the minimum-delay trace ---- */

const double not_set = DELAY_NOT_SET;

TEST(MinDelayTrace, InputArrivalFallsBackToTheDefaultThenToZero) {
    struct arrival_case {
        double input_rise, input_fall, default_rise, default_fall;
        double rise, fall;
    };
    const arrival_case cases[] = {
        {3, 4, 7, 8, 3, 4},             // both given
        {3, not_set, 7, 8, 7, 8},       // one given: the default
        {3, not_set, 7, not_set, 0, 0}, // one default given: 0.0
    };
    for (const arrival_case& c : cases) {
        network_t* network = network_of_blif(".model t\n.inputs x\n.outputs y\n"
                                             ".names x y\n1 1\n.end\n");
        node_t* x = find(network, "x");
        delay_set_parameter(x, DELAY_ARRIVAL_RISE, c.input_rise);
        delay_set_parameter(x, DELAY_ARRIVAL_FALL, c.input_fall);
        delay_set_default_parameter(network, DELAY_DEFAULT_ARRIVAL_RISE, c.default_rise);
        delay_set_default_parameter(network, DELAY_DEFAULT_ARRIVAL_FALL, c.default_fall);
        ASSERT_EQ(bwd_min_delay_trace(network, DELAY_MODEL_UNIT), 1);
        delay_time_t arrival = delay_arrival_time(x);
        EXPECT_EQ(arrival.rise, c.rise) << c.input_fall << " " << c.default_fall;
        EXPECT_EQ(arrival.fall, c.fall) << c.input_fall << " " << c.default_fall;
        network_free(network);
    }
}

// x arrives rising at 1 and falling at 5, y never: under the unit model
// (block 1) the inverter f of x, the and h and the exclusive or g of x and y.
const char* const phase_blif = ".model t\n.inputs x y\n.outputs f g h\n"
                               ".names x f\n0 1\n.names x y g\n10 1\n01 1\n"
                               ".names x y h\n11 1\n.end\n";

network_t* phase_network() {
    network_t* network = network_of_blif(phase_blif);
    delay_set_parameter(find(network, "x"), DELAY_ARRIVAL_RISE, 1.0);
    delay_set_parameter(find(network, "x"), DELAY_ARRIVAL_FALL, 5.0);
    delay_set_parameter(find(network, "y"), DELAY_ARRIVAL_RISE, DELAY_INFINITY);
    delay_set_parameter(find(network, "y"), DELAY_ARRIVAL_FALL, DELAY_INFINITY);
    return network;
}

TEST(MinDelayTrace, EarliestArrivalByPinPhase) {
    network_t* network = phase_network();
    ASSERT_EQ(bwd_min_delay_trace(network, DELAY_MODEL_UNIT), 1);
    struct { const char* node; double rise, fall; } cases[] = {
        {"f", 6, 2}, // inverting: rise after x falls
        {"h", 2, 6}, // non-inverting (y never arrives)
        {"g", 2, 2}, // both: the earlier of the two for each edge
    };
    for (const auto& c : cases) {
        delay_time_t arrival = delay_arrival_time(find(network, c.node));
        EXPECT_EQ(arrival.rise, c.rise) << c.node;
        EXPECT_EQ(arrival.fall, c.fall) << c.node;
    }
    network_free(network);
}

TEST(MinDelayTrace, RequiredTimesFromTheLatestOutputAndSlacks) {
    network_t* network = phase_network();
    ASSERT_EQ(bwd_min_delay_trace(network, DELAY_MODEL_UNIT), 1);

    /* the outputs are required at the latest output edge, 6 */
    double latest = 0;
    node_t* output = delay_latest_output(network, &latest);
    EXPECT_EQ(latest, 6.0);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(delay_required_time(output).rise, 6.0);

    /* x: through f (inverting) and h both edges are needed by 5, through
       g (either edge) by 5 */
    delay_time_t required = delay_required_time(find(network, "x"));
    EXPECT_EQ(required.rise, 5.0);
    EXPECT_EQ(required.fall, 5.0);
    delay_time_t slack = delay_slack_time(find(network, "f"));
    EXPECT_EQ(slack.rise, 0.0);
    EXPECT_EQ(slack.fall, 4.0);
    network_free(network);
}

TEST(MinDelayTrace, NodeWithoutFaninsKeepsNoArrival) {
    network_t* network = network_of_blif(".model t\n.inputs x\n.outputs k y\n"
                                         ".names k\n1\n.names x y\n1 1\n.end\n");
    ASSERT_EQ(bwd_min_delay_trace(network, DELAY_MODEL_UNIT), 1);
    node_t* k = node_get_fanin(find(network, "k"), 0);
    EXPECT_EQ(delay_arrival_time(k).rise, DELAY_INFINITY);
    EXPECT_EQ(delay_arrival_time(k).fall, DELAY_INFINITY);
    network_free(network);
}

TEST(MinDelayTrace, UnknownModelsStopTheTrace) {
    for (int model : {4, 5}) {
        network_t* network = phase_network();
        EXPECT_EQ(bwd_min_delay_trace(network, model), 0) << model;
        EXPECT_STREQ(error_string(), "compute_delay: bad model type") << model;
        network_free(network);
    }
}

/* ---- the decomposition of the mapped model ---- */

network_t* (*const real_mapper)(network_t*, library_t*, double, int, int) = min_delay_mapper;

// The node alone, unmapped: the library trace of it fails.
network_t* unmapped(network_t* network, library_t*, double, int, int) {
    return network_dup(network);
}
// The node alone with its first input renamed.
network_t* renamed(network_t* network, library_t* library, double mode, int opt, int fanout) {
    network_t* mapped = real_mapper(network, library, mode, opt, fanout);
    network_change_node_name(mapped, network_get_pi(mapped, 0), util_strsav("zz"));
    return mapped;
}
network_t* no_mapping(network_t*, library_t*, double, int, int) {
    error_append("mapping failed\n");
    return nullptr;
}

TEST(MinDelayDecomposition, FailuresReachTheCaller) {
    network_t* network = mapped_celem();
    network_t* logic = network_of_blif(".model t\n.inputs a b\n.outputs f\n"
                                       ".names a b f\n10 1\n.end\n");
    node_t* f = node_get_fanin(find(logic, "f"), 0);
    struct failure_case {
        network_t* (*mapper)(network_t*, library_t*, double, int, int);
        bool library;
        std::string message;
    };
    const failure_case cases[] = {
        {real_mapper, false, "Mapped Delay model: no current library\n"},
        {no_mapping, true, "mapping failed\n"},
        {unmapped, true, "not mapped"},
        {renamed, true, "Severe internal error in mapped delay model"},
    };
    library_t* library = lib_get_library();
    for (const failure_case& c : cases) {
        error_init();
        min_delay_mapper = c.mapper;
        lib_current_library = c.library ? library : nullptr;
        EXPECT_EQ(min_delay_generate_decomposition(f, 0.0), nullptr) << c.message;
        EXPECT_NE(std::string(error_string()).find(c.message), std::string::npos)
            << error_string();
    }
    min_delay_mapper = real_mapper;
    lib_current_library = library;

    /* mapped: a passes without inverting, b inverted, each with a delay */
    network_t* mapped = min_delay_generate_decomposition(f, 0.0);
    ASSERT_NE(mapped, nullptr) << error_string();
    delay_node_t* record = (delay_node_t*)f->delay_slot;
    ASSERT_EQ(record->pin_count, 2);
    EXPECT_EQ(record->pins[0]->phase, DELAY_PHASE_NONINVERTING);
    EXPECT_EQ(record->pins[1]->phase, DELAY_PHASE_INVERTING);
    EXPECT_GT(record->pins[0]->block.rise, 0.0);
    EXPECT_GT(record->pins[1]->block.fall, 0.0);
    network_free(mapped);
    network_free(logic);
    network_free(network);
}

/* ---- the external delay table ---- */

TEST(ExternalDelayUpdate, LowersRecordsToTheCircuit) {
    network_t* network = mapped_celem();
    node_t* a = find(network, "a");
    node_t* q = find(network, "c_next");
    delay_time_t measured = delay_simulate(network, a, q, 1.0);
    EXPECT_NEAR(measured.rise, 3.2, 1e-9);
    double m = measured.rise;

    struct update_case {
        const char* title;
        double stored[4];
        int quiet;
        double expected[4];
        const char* warning;
    };
    const update_case cases[] = {
        {"lower only in ++", {5, 1, 1, 1}, 0, {m, m, m, m},
         "Warning: the delay table has been updated\n"},
        {"quiet", {5, 1, 1, 1}, 1, {m, m, m, m}, ""},
        {"already smaller", {1, 1, 1, 1}, 0, {1, 1, 1, 1}, ""},
        {"equal", {m, m, m, m}, 0, {m, m, m, m}, ""},
    };
    for (const update_case& c : cases) {
        st_table_t* table = bwd_delay_table_new();
        bwd_min_delay_t* record = bwd_delay_table_add(table, "a", "c");
        std::copy(c.stored, c.stored + 4, record->delay);
        /* the other inputs reach c too: records they leave alone */
        for (const char* source : {"b", "c"})
            for (double& d : bwd_delay_table_add(table, source, "c")->delay)
                d = 0.0;
        std::string warning = astg_test::quorerr_of(
            [&] { bwd_external_delay_update(network, table, 1.0, c.quiet); });
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(record->delay[k], c.expected[k], 1e-9) << c.title << " " << k;
        EXPECT_EQ(warning, c.warning) << c.title;
        bwd_delay_table_free(table);
    }
    network_free(network);
}

TEST(ExternalDelayUpdate, OutputNoInputReachesAddsNothing) {
    std::string script = "read_library " + data("slow_gates.genlib");
    network_t* network = network_of_blif(".model t\n.inputs a\n.outputs f g\n"
                                         ".names a f\n0 1\n.names g\n1\n.end\n");
    ASSERT_EQ(com_execute(&network, (script + "; map -W").c_str()), 0);
    st_table_t* table = bwd_delay_table_new();
    bwd_external_delay_update(network, table, 1.0, 1);
    EXPECT_NE(bwd_delay_table_find(table, "a", "f"), nullptr);
    EXPECT_EQ(bwd_delay_table_find(table, "a", "g"), nullptr);
    bwd_delay_table_free(table);
    network_free(network);
}

// The text with every internal node name "[n]" as "[]".
std::string without_internal_names(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        result += text[i];
        if (text[i] == '[')
            while (i + 1 < text.size() && isdigit((unsigned char)text[i + 1]))
                i++;
    }
    return result;
}

// A circuit whose twins list their nodes alike (under other internal
// names), mapped unless `library` is "none", after reading the library when
// it is given (once for both twins: reading it again frees the gates). Its
// gates have input loads, rise and fall
// delays that all differ, pins of either phase, a wire-load table, nodes
// that drive outputs and gates at once, and an output with its own required
// time and load.
network_t* twin_circuit(const char* library) {
    network_t* network =
        network_of_blif(".model twin\n.inputs a b c d e\n.outputs f g h k\n"
                        ".names a b x\n11 1\n.names x c y\n10 1\n01 1\n"
                        ".names y d f\n10 1\n01 1\n.names x e g\n1- 1\n-1 1\n"
                        ".names y g h\n11 1\n.names a k\n1 1\n.end\n");
    std::string script = "map -W";
    if (library)
        script = "read_library " + data(library) + "; " + script;
    if (!library || strcmp(library, "none") != 0) {
        EXPECT_EQ(com_execute(&network, script.c_str()), 0);
    }
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.05);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.12);
    delay_set_default_parameter(network, DELAY_DEFAULT_OUTPUT_LOAD, 0.4);
    delay_set_parameter(find(network, "f"), DELAY_REQUIRED_RISE, 9.0);
    delay_set_parameter(find(network, "f"), DELAY_REQUIRED_FALL, 8.5);
    delay_set_parameter(find(network, "h"), DELAY_OUTPUT_LOAD, 0.3);
    return network;
}

// Every trace of an update must give what a full trace of the network
// gives: `updated` fills a table, its twin `traced` runs the same traces one
// by one. Twice, the second time from the loads the first left and with
// every trace's arrivals printed; then the table, the arrivals printed and
// the delay records the last trace left must agree.
void expect_update_as_single_traces(network_t* updated, network_t* traced, int least_pairs) {
    for (int debug : {0, 4}) {
        astg_debug_flag = debug;
        st_table_t* table = bwd_delay_table_new();
        std::string update_lines = astg_test::stdout_of([&] {
            bwd_external_delay_update(updated, table, 1.0, 1);
            fflush(quorout);
        });
        std::string trace_lines;
        int pairs = 0;
        node_t* input;
        node_t* output;
        lsGen_t* input_gen;
        lsGen_t* gen;
        foreach_primary_input(traced, input_gen, input) {
            foreach_primary_output(traced, gen, output) {
                if (!bwd_timed_output(traced, output))
                    continue;
                delay_time_t r;
                trace_lines += astg_test::stdout_of([&] {
                    r = delay_simulate(traced, input, output, 1.0);
                    fflush(quorout);
                });
                std::string source = bwd_po_name(node_long_name(input));
                bwd_min_delay_t* record = bwd_delay_table_find(table, source.c_str(),
                                                               bwd_po_name(node_long_name(output)));
                if (r.rise > DELAY_INFINITY / 100 && r.fall > DELAY_INFINITY / 100) {
                    EXPECT_EQ(record, nullptr);
                    continue;
                }
                pairs++;
                ASSERT_NE(record, nullptr) << source << " -> " << node_long_name(output);
                double expected[4] = {r.rise, r.fall, r.rise, r.fall};
                for (int k = 0; k < 4; k++)
                    EXPECT_EQ(record->delay[k], expected[k])
                        << source << " -> " << node_long_name(output) << " " << k;
            }
        }
        EXPECT_GE(pairs, least_pairs);
        astg_debug_flag = 0;

        /* the same arrivals printed, and the same records */
        std::string min_lines;
        size_t start = 0;
        while (start < update_lines.size()) {
            size_t end = update_lines.find('\n', start) + 1;
            if (update_lines.compare(start, 4, "min ") == 0)
                min_lines += update_lines.substr(start, end - start);
            start = end;
        }
        EXPECT_TRUE(without_internal_names(min_lines) == without_internal_names(trace_lines));
        EXPECT_EQ(debug > 0, !trace_lines.empty());
        ASSERT_EQ(network_num_internal(updated), network_num_internal(traced));
        lsHandle_t* twin_item = updated->nodes->first;
        node_t* node;
        foreach_node(traced, gen, node) {
            node_t* twin = (node_t*)twin_item->data;
            twin_item = twin_item->next;
            const char* name = node_name(node);
            EXPECT_EQ(delay_load(twin), delay_load(node)) << name;
            for (auto time : {delay_arrival_time, delay_required_time, delay_slack_time}) {
                EXPECT_EQ(time(twin).rise, time(node).rise) << name;
                EXPECT_EQ(time(twin).fall, time(node).fall) << name;
            }
        }
        bwd_delay_table_free(table);
    }
}

TEST(ExternalDelayUpdate, EveryTraceAsAFullTraceOfTheCircuit) {
    network_t* updated = twin_circuit("uneven_gates.genlib");
    network_t* traced = twin_circuit(nullptr);

    /* the circuit has what the update must get right */
    bool either_phase = false, drives_both = false;
    lsGen_t* gen;
    node_t* node;
    foreach_node(traced, gen, node) {
        int outputs = 0;
        for (int j = 0; node->type == NODE_INTERNAL && j < node->nin; j++)
            either_phase |=
                get_pin_delay(node, j, DELAY_MODEL_LIBRARY)->phase == DELAY_PHASE_NEITHER;
        lsGen_t* fanout_gen;
        node_t* fanout;
        foreach_fanout(node, fanout_gen, fanout) outputs += fanout->type == NODE_PO;
        drives_both |= outputs > 0 && outputs < node_num_fanout(node);
    }
    EXPECT_TRUE(either_phase);
    EXPECT_TRUE(drives_both);

    expect_update_as_single_traces(updated, traced, 9);
    network_free(updated);
    network_free(traced);
}

// Gates bound to no library gate stop every trace; the update fails its
// traces as the network's own trace does, with the same leftovers.
TEST(ExternalDelayUpdate, UnmappedCircuitStopsEveryTraceAlike) {
    network_t* twins[2] = {twin_circuit("none"), twin_circuit("none")};
    expect_update_as_single_traces(twins[0], twins[1], 0);
    network_free(twins[0]);
    network_free(twins[1]);
}

/* ---- inverter pairs ---- */

// The output values of the circuit for every input vector.
std::vector<int> truth_table(network_t* network) {
    std::vector<int> values;
    array_t* order = network_dfs(network);
    int n = network_num_pi(network);
    for (int v = 0; v < (1 << n); v++) {
        array_t* inputs = array_make(int, n);
        for (int i = 0; i < n; i++)
            array_store_last(int, inputs, (v >> i) & 1);
        array_t* outputs = simulate_network(network, order, inputs);
        for (int i = 0; i < array_length(outputs); i++)
            values.push_back(array_item(int, outputs, i));
        array_free(outputs);
        array_free(inputs);
    }
    array_free(order);
    return values;
}

bwd_record_t* record_of(network_t* network) { return bwd_record(astg_current(network)); }

TEST(SlowDown, PairsAfterTheSlowedSignalKeepTheFunction) {
    network_t* network = mapped_celem();
    std::vector<int> before = truth_table(network);
    node_t* a = find(network, "a");
    std::vector<node_t*> readers;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(a, gen, fanout) readers.push_back(fanout);
    ASSERT_EQ(readers.size(), 2u);

    /* each hazard misses by 0.2; the tolerance 1 asks for 0.8 */
    bwd_record_t* record = record_of(network);
    std::string out = astg_test::stdout_of([&] {
        bwd_slow_down(network, record->hazards, record->delays, nullptr, 1.0, 0.0, 1.0, 1, 0, 1);
        fflush(quorout);
    });
    EXPECT_EQ(out, "Hazard c_- -> a+ -> c_next by 0.80 (slowing a)\n"
                   "Hazard c_- -> b+ -> c_next by 0.80 (slowing b)\n");

    /* a drives the first inverter, the second feeds every former reader */
    ASSERT_EQ(node_num_fanout(a), 1);
    node_t* first = node_get_fanout(a, 0);
    ASSERT_EQ(node_num_fanout(first), 1);
    node_t* second = node_get_fanout(first, 0);
    for (node_t* reader : readers)
        EXPECT_GE(node_get_fanin_index(reader, second), 0);
    EXPECT_EQ(lib_gate_of(first), lib_get_default_inverter());
    EXPECT_EQ(lib_gate_of(second), lib_get_default_inverter());

    /* the pair's delay is remembered, the function is kept */
    char* value = nullptr;
    ASSERT_TRUE(st_lookup(record->delays, "a", &value));
    EXPECT_NEAR(*(double*)value, 2.8, 1e-9);
    EXPECT_EQ(truth_table(network), before);
    network_free(network);
}

TEST(SlowDown, OutputWithoutHazardsIsLeftAlone) {
    network_t* network = mapped_celem();
    int nodes = network_num_internal(network);
    st_table_t* hazards = st_init_table(strcmp, st_strhash);
    st_table_t* delays = st_init_table(strcmp, st_strhash);
    bwd_slow_down(network, hazards, delays, nullptr, 5.0, 0.0, 1.0, 1, 0, 1);
    EXPECT_EQ(network_num_internal(network), nodes);
    EXPECT_EQ(delays->num_entries, 0);
    st_free_table(hazards);
    st_free_table(delays);
    network_free(network);
}

// The final d3 line of the pair, from the dump at debug level 3.
std::string final_d3(const std::string& out, const std::string& pair) {
    size_t at = out.find("final d3 table:\n");
    if (at == std::string::npos)
        return "";
    size_t line = out.find("d3: " + pair + " : ", at);
    if (line == std::string::npos)
        return "";
    return out.substr(line, out.find('\n', line) - line);
}

TEST(SlowDown, EnvironmentDelaysFromTableShortestPathsAndDefault) {
    struct d3_case {
        int shortest_path;
        const char* pair;
        const char* line;
    };
    const d3_case cases[] = {
        {1, "c_->a", "d3: c_->a : 3.00"}, // c -> b -> a: 1 + 2
        {0, "c_->a", "d3: c_->a : 7.00"}, // no path: the default
        {1, "c_->b", "d3: c_->b : 1.00"}, // from the table
        {1, "a->c_", "d3: a->c_ : 3.20"}, // the circuit, a -> c_next
        {1, "a->b", "d3: a->b : 4.20"},   // a -> c -> b: 3.2 + 1
        {0, "a->b", "d3: a->b : 7.00"},   // no value: the default
    };
    for (const d3_case& c : cases) {
        network_t* network = mapped_celem();
        bwd_record_t* record = record_of(network);
        st_table_t* table = bwd_delay_table_new();
        for (double& d : bwd_delay_table_add(table, "c", "b")->delay)
            d = 1.0;
        for (double& d : bwd_delay_table_add(table, "b", "a")->delay)
            d = 2.0;
        astg_debug_flag = 3;
        std::string out = astg_test::stdout_of([&] {
            bwd_slow_down(network, record->hazards, record->delays, table, 0.0, 7.0, 1.0,
                          c.shortest_path, 0, 0);
            fflush(quorout);
        });
        astg_debug_flag = 0;
        EXPECT_EQ(final_d3(out, c.pair), c.line) << c.pair << " " << c.shortest_path;
        bwd_delay_table_free(table);
        network_free(network);
    }
}

/* ---- hazard removal by linear programming ---- */

// One bwd_lp_slow run over the mapped C-element with the first `hazards` of
// c (the first is a+ after c-, as `edit` rewrites it), over the circuit's
// own graph or the graph of `graph_text`, with environment delays (all four
// values) between signal pairs and the minimum-delay factor; returns what
// it prints.
struct lp_slow_run {
    const char* graph_text = nullptr;
    std::function<void(bwd_hazard_t*)> edit;
    int hazards = 1;
    std::vector<std::tuple<const char*, const char*, double>> delays;
    double factor = 1.0;
    int bounding = 0;
    int debug = 0;
};

std::string run_lp_slow(const lp_slow_run& run) {
    network_t* network = mapped_celem();
    EXPECT_TRUE(delay_trace(network, DELAY_MODEL_LIBRARY));
    astg_graph_t* own = run.graph_text ? astg_test::graph_from_text(run.graph_text) : nullptr;
    astg_graph_t* graph = own ? own : astg_current(network);
    char* value;
    EXPECT_TRUE(st_lookup(record_of(network)->hazards, "c", &value));
    array_t* recorded = (array_t*)value;
    array_t* list = array_make(bwd_hazard_t, 0);
    for (int i = 0; i < run.hazards && i < array_length(recorded); i++) {
        bwd_hazard_t hazard = array_item(bwd_hazard_t, recorded, i);
        if (i == 0) {
            EXPECT_EQ(std::string(hazard.signal1) + hazard.sense1, "a+");
            if (run.edit)
                run.edit(&hazard);
        }
        array_store_last(bwd_hazard_t, list, hazard);
    }
    st_table_t* hazards = st_init_table(strcmp, st_strhash);
    st_insert(hazards, "c", (char*)list);
    st_table_t* index = st_init_table(strcmp, st_strhash);
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; i++)
        st_insert(index, names[i], (char*)(intptr_t)i);
    st_table_t* external = bwd_delay_table_new();
    for (const auto& [from, to, delay] : run.delays)
        for (double& d : bwd_delay_table_add(external, from, to)->delay)
            d = delay;
    astg_debug_flag = run.debug;
    std::string out = astg_test::stdout_of([&] {
        bwd_lp_slow(graph, network, hazards, external, index, 0.0, 0.0, run.factor, run.bounding,
                    0);
        fflush(quorout);
    });
    astg_debug_flag = 0;
    bwd_delay_table_free(external);
    st_free_table(index);
    st_free_table(hazards);
    array_free(list);
    if (own)
        astg_delete(own);
    network_free(network);
    return out;
}

// The C-element's hazard rewritten with a as its second signal too: the
// pair t1 = t2 = a+ orders a+ alone and adds only D_a+_1 = 0; with a- as t2
// the search never passes a's transitions, so the pair is skipped.
TEST(LinearProgramSlow, SecondTransitionOfTheFirstSignal) {
    struct twice_case {
        char sense2;
        const char* expected;
        const char* final_line;
    };
    const twice_case cases[] = {
        {'+', "exploring a+ -> a+\na+ -> a+ produces constraint\n1 x3 =0.000000\n",
         "final BEST slow down 0.000000 0 boundings 1 evaluations\n"},
        {'-', "exploring a- -> a+\n0 constraints 3 variables\n",
         "final BEST slow down 0.000000 0 boundings 0 evaluations\n"},
    };
    for (const twice_case& c : cases) {
        lp_slow_run run;
        run.edit = [&](bwd_hazard_t* hazard) {
            hazard->signal2 = hazard->signal1;
            hazard->sense2 = c.sense2;
            hazard->on_cube2 = hazard->on_cube1;
            hazard->off_cube2 = hazard->off_cube1;
        };
        run.debug = 3;
        std::string out = run_lp_slow(run);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_NE(out.find(c.final_line), std::string::npos) << out;
    }
}

// The C-element's cycle with a free choice between the dummies e1 and e2
// after c-: two marked-graph components, each holding c- and a+.
const char* const choice_celem = ".inputs a b\n.outputs c\n.dummy e1 e2\n.graph\n"
                                 "c- p0\np0 e1 e2\ne1 p1 p2\ne2 p1 p2\np1 a+\np2 b+\n"
                                 "a+ c+\nb+ c+\nc+ a- b-\na- c-\nb- c-\n"
                                 ".marking {p0}\n.end\n";

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// With the second component the region holds both choices, so the pair
// c- -> a+ of the first is explored again: its transitions get a second set
// of D_ variables, and a+ a group of two alternatives (through e1 or e2).
TEST(LinearProgramSlow, PairMetAgainInALaterComponentGetsANewPairNumber) {
    lp_slow_run run;
    run.graph_text = choice_celem;
    run.factor = 0.25;
    run.debug = 3;
    std::string out = run_lp_slow(run);
    EXPECT_EQ(occurrences(out, "exploring c- -> a+\nc- -> a+ produces constraint\n"), 2) << out;
    EXPECT_NE(out.find("bound of 2 components\n"), std::string::npos) << out;
    EXPECT_NE(out.find("D_c-_1 x5\nD_e2_1 x6\nD_a+_1 x7\nD_c-_2 x8\nD_e1_2 x9\nD_e2_2 x10\n"
                       "D_a+_2 x11\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("1 x8 =0.000000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("we must resolve 2 constraints at level 4\n"), std::string::npos) << out;
    EXPECT_NE(out.find("10 constraints 12 variables\n"), std::string::npos) << out;
}

// c- forks into three dummies before each of a+ and b+, so each of the
// hazards c- -> a+ and c- -> b+ ends in a group of three alternatives. Only
// through z (first of its group) does a+ need 0.05 instead of 0.1; with -b
// the other two choices are abandoned once the best 0.07 is known.
const char* const joins_celem = ".inputs a b\n.outputs c\n.dummy u v z h k l\n.graph\n"
                                "c- u v z h k l\nu a+\nv a+\nz a+\nh b+\nk b+\nl b+\n"
                                "a+ c+\nb+ c+\nc+ a- b-\na- c-\nb- c-\n"
                                ".marking {<a-,c-> <b-,c->}\n.end\n";

std::string slowing_lines(const std::string& out) {
    std::string lines;
    for (size_t at = out.find("slowing "); at != std::string::npos;
         at = out.find("slowing ", at + 1))
        lines += out.substr(at, out.find('\n', at) + 1 - at);
    return lines;
}

TEST(LinearProgramSlow, BoundingCutsEvaluationsOfSeveralAlternatives) {
    struct bounding_case {
        int bounding;
        const char* final_line;
    };
    const bounding_case cases[] = {
        {0, "final BEST slow down 0.070000 0 boundings 9 evaluations\n"},
        {1, "final BEST slow down 0.070000 2 boundings 7 evaluations\n"},
    };
    for (const bounding_case& c : cases) {
        lp_slow_run run;
        run.graph_text = joins_celem;
        run.factor = 0.25;
        run.hazards = 2;
        run.delays = {{"z", "a", 0.05}, {"l", "b", 0.08}};
        run.bounding = c.bounding;
        run.debug = 2;
        std::string out = run_lp_slow(run);
        EXPECT_NE(out.find("we must resolve 3 constraints at level 3\n"), std::string::npos) << out;
        EXPECT_EQ(slowing_lines(out), "slowing a by 0.050000\nslowing b by 0.020000\n") << out;
        EXPECT_EQ(out.substr(out.rfind("final BEST")), c.final_line) << out;
        EXPECT_EQ(occurrences(out, "bounding 0.100000 due to old best cost 0.070000\n"),
                  c.bounding ? 2 : 0)
            << out;
    }
}

} // namespace
