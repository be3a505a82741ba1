// The mapped delay model of a node bound to no gate: each input's record is
// timed through the network the mapper makes of the node alone (a mapper of
// the test's own stands in for the technology mapper here); and the timing
// analysis of a network bound to gates, equal to the delay rules applied
// node by node under every model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../map/map_test_support.h"
#include "delay/delay_internal.h"
#include "delay_test_support.h"

namespace {

using namespace delay_test;

// inv: input load 2, block 1, drive 0.5; nor2: input load 3, rise block 2
// and drive 0.25, fall block 3 and drive 0.75.
const char* const LIBRARY = "GATE zero 0 O=CONST0;\n"
                            "GATE one 0 O=CONST1;\n"
                            "GATE inv 1 O=!a; PIN a INV 2 999 1 0.5 1 0.5\n"
                            "GATE nor2 2 O=!(a+b); PIN * INV 3 999 2 0.25 3 0.75\n";

// A new node of the network bound to a gate over the fanins.
node_t* add_gate(network_t* network, library_t* library, const char* gate_name,
                 std::vector<node_t*> fanins) {
    node_t* node = node_alloc();
    network_add_node(network, node);
    lib_gate_t* gate = lib_get_gate(library, gate_name);
    std::vector<char*> formals;
    for (int i = 0; i < (int)fanins.size(); i++)
        formals.push_back(lib_gate_pin_name(gate, i, 1));
    EXPECT_EQ(lib_set_gate(node, gate, formals.data(), fanins.data(), (int)fanins.size()), 1);
    return node;
}

// Maps the one-node network of f = a b' as nor2(inv(a), b), its inputs
// named like the node's fanins.
network_t* nor_of_inverter(network_t* alone, library_t* library, double, int, int) {
    network_t* mapped = network_alloc();
    node_t* a = add_input(mapped, network_get_pi(alone, 0)->name);
    node_t* b = add_input(mapped, network_get_pi(alone, 1)->name);
    add_output(mapped, add_gate(mapped, library, "nor2", {add_gate(mapped, library, "inv", {a}), b}),
               "f");
    return mapped;
}

// The delay package as the other tests of this program start it, and the
// map package's daemons once.
void start_delay_and_map() {
    start_delay();
    static bool started = (init_map(), true);
    (void)started;
}

// While a test runs: the delay and map packages started, a library loaded
// from text and current, and the test's mapper in place of the mapper.
struct mapped_model_setup {
    map_test::library_ptr library = map_test::no_library();
    network_t* (*saved_mapper)(network_t*, library_t*, double, int, int) = delay_mapper;

    explicit mapped_model_setup(const char* library_text) {
        start_delay_and_map();
        EXPECT_EQ(map_test::load_genlib(library_text, library).status, 1);
        lib_current_library = library.get();
        delay_mapper = nor_of_inverter;
    }
    ~mapped_model_setup() {
        delay_mapper = saved_mapper;
        lib_current_library = nullptr;
    }
};

TEST(MappedModel, EachInputIsTimedAloneThroughTheMappedNode) {
    mapped_model_setup setup(LIBRARY);
    ASSERT_NE(setup.library, nullptr);

    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"10"});
    add_output(network, f, "out");
    ASSERT_EQ(delay_trace(network, DELAY_MODEL_MAPPED), 1) << error_string();

    /* a: through the inverter (loaded by nor2) and the NOR; b: the NOR only */
    EXPECT_EQ(pin_text(get_pin_delay(f, 0, DELAY_MODEL_MAPPED)),
              "block=(4.5 5.5) drive=(0 0) phase=2 load=2 max=-1234567");
    EXPECT_EQ(pin_text(get_pin_delay(f, 1, DELAY_MODEL_MAPPED)),
              "block=(2 3) drive=(0 0) phase=1 load=3 max=-1234567");
    EXPECT_EQ(time_text(delay_arrival_time(f)), "(4.5 5.5)");

    /* the decomposition derives the same records and hands over the
       mapped network */
    delay_node_record(f)->pins[1]->block = {9.0, 9.0};
    network_t* mapped = delay_generate_decomposition(f, 1.0);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(network_num_internal(mapped), 2);
    EXPECT_EQ(pin_text(delay_node_record(f)->pins[1]),
              "block=(2 3) drive=(0 0) phase=1 load=3 max=-1234567");
    network_free(mapped);

    network_free(network);
}

// Gates whose pins differ in every value, rise from fall, so that a record
// taken from the wrong gate, pin or edge shows in the times.
const char* const TIMING_LIBRARY =
    "GATE zero 0 O=CONST0;\n"
    "GATE one 0 O=CONST1;\n"
    "GATE inv 1 O=!a; PIN a INV 2 999 1 0.5 1.25 0.375\n"
    "GATE inv2 2 O=!a; PIN a INV 3.5 999 0.75 0.25 0.5 0.125\n"
    "GATE nand2 2 O=!(a*b); PIN a INV 1.5 999 1.5 0.25 2 0.5 PIN b INV 2.5 999 1.25 0.75 1 0.25\n"
    "GATE nor2 2 O=!(a+b); PIN * INV 3 999 2 0.25 3 0.75\n";

// Reconverging gates, an output read twice, an input read by an output,
// terminal settings, a wire-load slope; and, when asked, a node bound to no
// gate (f = u v', timed by the mapper of the test) driving an output
// (which names it {y6}).
network_t* timed_gates(library_t* library, bool with_unbound) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    node_t* n1 = add_gate(network, library, "nand2", {a, b});
    node_t* n2 = add_gate(network, library, "nor2", {b, c});
    node_t* n3 = add_gate(network, library, "nand2", {n1, n2});
    node_t* n4 = add_gate(network, library, "inv", {n3});
    node_t* n5 = add_gate(network, library, "nor2", {n3, d});
    node_t* n6 = add_gate(network, library, "nand2", {n4, n1});
    network_change_node_name(network, n4, util_strsav("n4"));
    add_output(network, n5, "y1");
    add_output(network, n6, "y2");
    add_output(network, n6, "y3");
    add_output(network, n3, "y4");
    node_t* y5 = add_output(network, a, "y5");
    if (with_unbound)
        add_output(network, add_internal(network, "f", {n5, d}, {"10"}), "y6");

    delay_set_parameter(a, DELAY_ARRIVAL_RISE, 1.5);
    delay_set_parameter(a, DELAY_ARRIVAL_FALL, 0.5);
    delay_set_parameter(b, DELAY_DRIVE_RISE, 0.75);
    delay_set_parameter(b, DELAY_DRIVE_FALL, 0.25);
    delay_set_parameter(y5, DELAY_REQUIRED_RISE, 9.0);
    delay_set_parameter(y5, DELAY_REQUIRED_FALL, 7.0);
    delay_set_parameter(y5, DELAY_OUTPUT_LOAD, 1.5);
    delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, 0.3);
    delay_set_default_parameter(network, DELAY_DEFAULT_OUTPUT_LOAD, 0.5);
    return network;
}

// The values an analysis leaves in a node's record.
struct node_times {
    delay_time_t arrival, required, slack;
    double load;
};

// Every node's values in node-list order.
std::vector<node_times> times_in_records(network_t* network) {
    std::vector<node_times> times;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        delay_node_t* record = delay_node_record((node_t*)item->data);
        times.push_back({record->arrival, record->required, record->slack, record->load});
    }
    return times;
}

// The analysis done the plain way: in depth-first order every node's load,
// then every arrival, then backwards every required time (an output's from
// its settings, else the latest output arrival; any other node's the
// earliest over its fanouts in fanout order), then the slacks.
std::vector<node_times> times_by_rules(network_t* network, delay_model_t model) {
    array_t* order = network_dfs(network);
    int count = array_length(order);
    for (int i = 0; i < count; i++)
        delay_store_load(array_item(node_t*, order, i), model);
    for (int i = 0; i < count; i++)
        delay_set_arrival(array_item(node_t*, order, i), model);
    double latest = -DELAY_INFINITY;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        delay_time_t arrival = delay_node_record((node_t*)item->data)->arrival;
        latest = std::max(latest, std::max(arrival.rise, arrival.fall));
    }
    for (int i = count - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        delay_node_t* record = delay_node_record(node);
        if (node->type == NODE_PO) {
            delay_time_t given = delay_settings(node)->user_time;
            record->required = given.rise != DELAY_NOT_SET ? given : delay_time_t{latest, latest};
            continue;
        }
        delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
        for (lsHandle_t* fanouts = node->fanout->first; fanouts; fanouts = fanouts->next) {
            fanout_t* fanout = (fanout_t*)fanouts->data;
            delay_node_t* fanout_record = delay_node_record(fanout->fanout);
            if (fanout->fanout->type == NODE_PO) {
                required = delay_time_min(required, fanout_record->required);
                continue;
            }
            delay_pin_t* pin = delay_model_pin(fanout->fanout, fanout->pin, model);
            required = delay_time_min(
                required, delay_backward(fanout_record->required,
                                         delay_at_load(pin, fanout_record->load, true), pin->phase));
        }
        record->required = required;
    }
    for (int i = 0; i < count; i++) {
        delay_node_t* record = delay_node_record(array_item(node_t*, order, i));
        record->slack = {record->required.rise - record->arrival.rise,
                         record->required.fall - record->arrival.fall};
    }
    array_free(order);
    return times_in_records(network);
}

// Bit for bit, so that a sum taken in another order shows too.
void expect_same_times(const std::vector<node_times>& traced, const std::vector<node_times>& ruled) {
    ASSERT_EQ(traced.size(), ruled.size());
    for (size_t i = 0; i < traced.size(); i++)
        EXPECT_EQ(std::memcmp(&traced[i], &ruled[i], sizeof(node_times)), 0) << "node " << i;
}

TEST(MappedModel, TheAnalysisEqualsTheRulesNodeByNode) {
    mapped_model_setup setup(TIMING_LIBRARY);
    ASSERT_NE(setup.library, nullptr);

    const struct {
        delay_model_t model;
        bool with_unbound;
    } cases[] = {{DELAY_MODEL_UNIT, true},   {DELAY_MODEL_UNIT_FANOUT, true},
                 {DELAY_MODEL_LIBRARY, false}, {DELAY_MODEL_MAPPED, true},
                 {DELAY_MODEL_TDC, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        network_t* network = timed_gates(setup.library.get(), c.with_unbound);
        ASSERT_EQ(delay_trace(network, c.model), 1) << error_string();
        std::vector<node_times> traced = times_in_records(network);
        expect_same_times(traced, times_by_rules(network, c.model));

        /* a gate changed between two analyses, bound anew (the node's
           function replaced) or only in its mapping record: the next
           analysis times the new gate (its input load and delays differ) */
        node_t* n4 = network_find_node(network, "n4");
        node_t* fanin = n4->fanin[0];
        char* formal = lib_gate_pin_name(lib_get_gate(setup.library.get(), "inv2"), 0, 1);
        ASSERT_EQ(lib_set_gate(n4, lib_get_gate(setup.library.get(), "inv2"), &formal, &fanin, 1), 1);
        ASSERT_EQ(delay_trace(network, c.model), 1) << error_string();
        std::vector<node_times> retraced = times_in_records(network);
        expect_same_times(retraced, times_by_rules(network, c.model));
        map_record_of(n4)->gate = lib_get_gate(setup.library.get(), "inv");
        ASSERT_EQ(delay_trace(network, c.model), 1) << error_string();
        std::vector<node_times> traced_again = times_in_records(network);
        expect_same_times(traced_again, times_by_rules(network, c.model));
        if (c.model == DELAY_MODEL_LIBRARY || c.model == DELAY_MODEL_MAPPED) {
            EXPECT_NE(std::memcmp(&traced[0], &retraced[0], sizeof(node_times) * traced.size()), 0);
            expect_same_times(traced_again, traced);
        }
        network_free(network);
    }

    /* a node bound to no gate ends a library-model analysis where the rules
       first need its records: at the load of its first fanin in the order */
    network_t* network = timed_gates(setup.library.get(), true);
    EXPECT_EQ(delay_trace(network, DELAY_MODEL_LIBRARY), 0);
    EXPECT_STREQ(error_string(), "cannot use library model: node '{y6}' not mapped\n");
    network_free(network);
}

// The names and node numbers drawn by one step.
struct drawn_t {
    int long_names, short_names, ids;
    bool operator==(const drawn_t& other) const {
        return long_names == other.long_names && short_names == other.short_names &&
               ids == other.ids;
    }
};
template <typename step_t> drawn_t drawn_by(step_t step) {
    int long_before, short_before, long_after, short_after;
    node_name_counters(&long_before, &short_before);
    int ids = node_next_id();
    step();
    node_name_counters(&long_after, &short_after);
    return {long_after - long_before, short_after - short_before, node_next_id() - ids};
}

TEST(MappedModel, NodesOfOneCoverShareTheirRecordsUntilTheLibraryChanges) {
    mapped_model_setup setup(LIBRARY);
    ASSERT_NE(setup.library, nullptr);
    delay_mapper = map_network;

    /* one cover (f = x y') over other fanins, in networks of their own */
    std::vector<network_t*> networks;
    std::vector<std::string> records;
    std::vector<drawn_t> drawn;
    auto derive = [&](const char* x, const char* y) {
        network_t* network = network_alloc();
        node_t* f = add_internal(network, "f", {add_input(network, x), add_input(network, y)}, {"10"});
        add_output(network, f, "out");
        networks.push_back(network);
        drawn.push_back(drawn_by([f] { get_pin_delay(f, 0, DELAY_MODEL_MAPPED); }));
        records.push_back(pin_text(get_pin_delay(f, 0, DELAY_MODEL_MAPPED)) + " / " +
                          pin_text(get_pin_delay(f, 1, DELAY_MODEL_MAPPED)));
    };
    for (const char* names : {"ab", "cd", "ba", "gh"})
        derive(std::string(1, names[0]).c_str(), std::string(1, names[1]).c_str());
    EXPECT_EQ(records[0], "block=(6 8) drive=(0.5 0.5) phase=2 load=2 max=-1234567 / "
                          "block=(4 6) drive=(0.5 0.5) phase=1 load=3 max=-1234567");
    for (int k = 1; k < 4; k++)
        EXPECT_EQ(records[k], records[0]) << k;
    /* after the first, every derivation draws as many names and numbers as
       a mapping of its own would */
    EXPECT_GT(drawn[1].ids, 0);
    EXPECT_TRUE(drawn[2] == drawn[1] && drawn[3] == drawn[1]);

    /* a cheaper gate read into the library: the same cover maps onto it */
    ASSERT_EQ(map_test::load_genlib("GATE andn 1 O=a*!b; PIN * UNKNOWN 1 999 0.5 0.125 0.5 0.125\n",
                                    setup.library)
                  .status,
              1);
    derive("a", "b");
    EXPECT_EQ(records[4], "block=(1.25 1.25) drive=(0.5 0.5) phase=2 load=1 max=-1234567 / "
                          "block=(1.25 1.25) drive=(0.5 0.5) phase=1 load=1 max=-1234567");
    for (network_t* network : networks)
        network_free(network);
}

} // namespace
