// Delay-oriented covering: the arrival curve of a node matched by gates of
// crossing delay lines, the fanout points seen through inverter chains,
// trial fanout trees and the estimates they give, and a failed covering
// followed by a good one.
#include <filesystem>
#include <string>
#include <vector>

#include "map/fanout_internal.h"
#include "map/map_driver_internal.h"
#include "map_delay_test_support.h"
#include "map_test_support.h"
#include "../shared_data.h"

namespace {

using map_delay_test::fixture;
using map_delay_test::read_library;
using map_delay_test::read_network;

// Small networks are covered piece by piece: each node gets a covering record, curves are set by
// hand, and the gate, fanout and trial tree functions then leave their results in those records
// for the checks to read. The covering options, the current library and the delay info are shared
// global state, which the helper structs set up and put back. The tests therefore declare network,
// setup and records in that order, so that destruction runs backwards and the records go while the
// network is still there. The last two tests run a whole covering and the command sequence around
// it.
const bool started = quor_test::start_environment_once();

// A missing name is recorded as a failure but still returned as null, so the calling test carries
// on with the null pointer.
node_t* node_named(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// The covering's records on every node for the length of a test.
struct covering_records {
    network_t* network;
    // The network must outlive this object, because the destructor walks the same node list again
    // to release what is allocated here.
    explicit covering_records(network_t* n, const map_options_t& options) : network(n) {
        bin_delay::global = options;
        for (lsHandle_t* item = network->nodes->first; item; item = item->next)
            bin_alloc((node_t*)item->data);
    }
    // The node records go first, then all buckets in one call, since the curves in the records
    // carry pointers to buckets as the data of their pieces.
    ~covering_records() {
        for (lsHandle_t* item = network->nodes->first; item; item = item->next)
            bin_free((node_t*)item->data);
        delay_bucket_free_all();
        bin_delay::global = DEFAULT_OPTIONS;
    }
};

// The node's curve becomes the line value + slope * L.
void set_curve(node_t* node, double value, double slope) {
    // The record must exist already. Its old curve is freed before being replaced, and the new
    // single piece has null data, so no bucket or gate can be found through it.
    bin_data_t* data = bin_data_of(node);
    pwl_free(data->arrival_pwl);
    pwl_point_t line = {0.0, value, slope, nullptr};
    data->arrival_pwl = pwl_create_linear_max(1, &line);
}

const char* gate_at(pwl_t* f, double load) {
    delay_bucket_t* bucket = (delay_bucket_t*)pwl_select(f, load);
    return bucket && bucket->gate ? bucket->gate->name : "<none>";
}

TEST(BinDelayCover, GatesOfCrossingLinesShareTheCurveAtTheCrossing) {
    read_library("crossing_nands.genlib");
    auto network = read_network("nand_output_load1.blif");
    node_t* f = node_get_fanin((node_t*)network->po->first->data, 0);
    node_t* a = node_named(network.get(), "a");
    node_t* b = node_named(network.get(), "b");
    covering_records records(network.get(), DEFAULT_OPTIONS);
    // With both inputs arriving at 0 whatever their load, the curve at f consists of the gate's
    // own block delay and drive alone.
    set_curve(a, 0.0, 0.0);
    set_curve(b, 0.0, 0.0);

    // Null, -1 and -1 stand for no fanout source, index and polarity. The infinite arrivals cannot
    // be what reaches the curve, since the expected arrival at load 0 is a finite 1.
    bin_input_t inputs[2] = {{{PWL_INFINITY, PWL_INFINITY}, a, nullptr, -1, -1},
                             {{PWL_INFINITY, PWL_INFINITY}, b, nullptr, -1, -1}};
    for (const char* name : {"nand_fast", "nand_strong"}) {
        lib_gate_t* gate = lib_get_gate(lib_get_library(), name);
        ASSERT_NE(gate, nullptr);
        // Each gate's bucket is merged into the curve that the previous one left, so the second
        // merge is what creates the crossing.
        bin_delay_update_node_pwl(f, bin_delay_compute_gate_bucket(gate, 2, inputs));
    }

    /* 1 + 0.5 L below the crossing, 2 + 0.1 L above it */
    pwl_t* curve = bin_data_of(f)->arrival_pwl;
    ASSERT_EQ(curve->npoints, 2);
    // 1 + 0.5 L equals 2 + 0.1 L at L = 1 / 0.4 = 2.5, where both lines give 2.25.
    EXPECT_DOUBLE_EQ(curve->points[1].x, 2.5);
    EXPECT_DOUBLE_EQ(curve->points[1].y, 2.25);
    // Two loads lie on each side of 2.5. At load 3, for instance, nand_strong gives 2 + 0.3 = 2.3
    // while nand_fast would give 1 + 1.5 = 2.5.
    struct {
        double load;
        const char* gate;
        double arrival;
    } rows[] = {{0.0, "nand_fast", 1.0}, {2.0, "nand_fast", 2.0}, {3.0, "nand_strong", 2.3}, {5.0, "nand_strong", 2.5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.load);
        EXPECT_STREQ(gate_at(curve, row.load), row.gate);
        EXPECT_NEAR(bin_delay_compute_pwl_delay(curve, row.load).rise, row.arrival, 1e-9);
    }
}

TEST(BinDelayCover, FanoutPointsAreFoundThroughSingleFanoutInverters) {
    read_library("crossing_nands.genlib");
    auto network = read_network("inverter_chains.blif");
    network_t* n = network.get();
    covering_records records(n, DEFAULT_OPTIONS);
    node_t* m = node_named(n, "m");
    // The estimate hangs on m's record from here on and is released with it when the records are
    // destroyed.
    bin_data_of(m)->estimate = fanout_est_alloc_estimate(m);
    std::vector<node_t*> fanouts = node_fanouts(m);
    // The expected index is looked up in the fanout order of m instead of being written as a
    // number, so the rows do not depend on the order in which the network was read.
    auto position = [&](const char* name) {
        for (size_t i = 0; i < fanouts.size(); i++)
            if (fanouts[i] == node_named(n, name))
                return (int)i;
        return -1;
    };

    // Polarity starts at 1 for a direct reader and flips at each inverter passed, giving 1, 0 and
    // 1 for chains of length 0, 1 and 2. The index belongs to the fanout of m where the chain
    // begins, not to the reader.
    struct {
        const char* reader;
        node_t* source;
        int index;
        int polarity;
    } rows[] = {
        {"r0", m, position("r0"), 1}, // reads m itself
        {"r1", m, position("d1"), 0}, // through one inverter
        {"r2", m, position("c1"), 1}, // through two
        {"s", nullptr, -1, -1},       // r1 has one fanout and is no inverter
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reader);
        // The two 7s are values no row expects, so the test notices if index or polarity is left
        // unwritten, also when no source is found.
        bin_input_t input = {ZERO_DELAY, node_named(n, row.reader), nullptr, 7, 7};
        fanout_est_get_prim_pin_fanout(nullptr, 0, &input);
        EXPECT_EQ(input.fanout_source, row.source);
        EXPECT_EQ(input.fanout_index, row.index);
        EXPECT_EQ(input.polarity, row.polarity);
    }
}

// A library of an inverter and constants with the given two-input gates.
std::string trial_library(const std::string& gates) {
    // After the phase, a PIN entry gives input load, maximum load, then block delay and drive for
    // rise and for fall. So inv is 1 + 0.2 L with input load 1, and inv_big is 0.5 + 0.1 L with
    // input load 2.
    return "GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n"
           "GATE inv 1 O=!a; PIN a INV 1 999 1 0.2 1 0.2\n"
           "GATE inv_big 2 O=!a; PIN a INV 2 999 0.5 0.1 0.5 0.1\n" +
           gates;
}

// The trial tree of the inverter n (fanouts x1 to x3) over library text.
struct trial_setup {
    // Members are destroyed after the destructor body, so the library is still alive while the
    // delay info is being released.
    map_test::library_ptr library = map_test::no_library();
    network_t* network = nullptr;
    node_t* n = nullptr;
    map_options_t options = DEFAULT_OPTIONS;
    library_t* previous_library = lib_current_library; // current again afterwards

    // The library has to be loaded and made current before the options point to it and the delay
    // info is allocated from them. The function returns void because ASSERT_EQ requires it.
    void start(const std::string& text, network_t* net, int load_estimation, int skip_inverter_delay) {
        ASSERT_EQ(map_test::load_genlib(text, library, 1).status, 1);
        lib_current_library = library.get();
        network = net;
        n = node_named(network, "n");
        options.library = library.get();
        options.load_estimation = load_estimation;
        options.skip_inverter_delay = skip_inverter_delay;
        map_alloc_delay_info(network, &options);
    }
    ~trial_setup() {
        map_free_delay_info();
        lib_current_library = previous_library;
    }
};

std::vector<fanout_node_t*> sinks_of(array_t* tree) {
    std::vector<fanout_node_t*> sinks;
    for (int i = 0; i < array_length(tree); i++)
        if (fanout_tree_node(tree, i)->type == FANOUT_SINK)
            sinks.push_back(fanout_tree_node(tree, i));
    return sinks;
}

TEST(BinDelayCover, TrialTreesModelFanoutsByTheSmallestTwoInputGate) {
    const std::string nand = "GATE nand2 2 O=!(a*b); PIN * INV 2 999 1 0.2 1 0.2\n";
    const std::string and2 = "GATE and2 3 O=a*b; PIN * NONINV 4 999 1 0.2 1 0.2\n";
    const std::string nor = "GATE nor2 2 O=!(a+b); PIN * INV 3 999 1 0.2 1 0.2\n";
    // Area alone does not decide: nor2 and nand2 both have area 2 and the load of nand2 is
    // expected, while and2 with area 3 is still expected over nor2 with area 2. The load of nor2
    // shows only when it is the sole two-input gate.
    struct {
        std::string gates;
        double sink_load;
    } rows[] = {{nor + nand, 2.0}, {nor + and2, 4.0}, {nor, 3.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sink_load);
        auto network = read_network("inverter_three_nands.blif");
        trial_setup setup;
        setup.start(trial_library(row.gates), network.get(), 1, 0);
        // This comes after start, because the constructor copies the options that start has just
        // filled in.
        covering_records records(network.get(), setup.options);
        set_curve(setup.n, 1.0, 0.2);
        fanout_est_create_dummy_fanout_tree(setup.n);

        map_t* r = map_record_of(setup.n);
        ASSERT_NE(r->kept_tree, nullptr);
        // The kept tree may be rooted at either signal polarity, so a is accepted as its source as
        // well as n.
        EXPECT_TRUE(r->kept_source == setup.n || r->kept_source == node_named(network.get(), "a"));
        std::vector<fanout_node_t*> sinks = sinks_of(r->kept_tree);
        ASSERT_EQ(sinks.size(), 3u);
        std::vector<bool> seen(3, false);
        for (fanout_node_t* sink : sinks) {
            EXPECT_EQ(sink->sink->sink, nullptr);
            EXPECT_DOUBLE_EQ(sink->sink->load, row.sink_load);
            // The range is asserted before the pin is used as an index into seen. Three sinks that
            // mark all three places mean each pin occurs exactly once.
            ASSERT_TRUE(sink->sink->pin >= 0 && sink->sink->pin < 3);
            seen[sink->sink->pin] = true;
        }
        EXPECT_EQ(seen, std::vector<bool>(3, true));
    }
}

TEST(BinDelayCover, TrivialTrialTreesDriveTheFanoutsDirectlyOrThroughOneInverter) {
    auto network = read_network("inverter_three_nands.blif");
    trial_setup setup;
    setup.start(trial_library("GATE nand2 2 O=!(a*b); PIN * INV 1 999 1 0.2 1 0.2\n"), network.get(), 1, 0);
    covering_records records(network.get(), setup.options);
    set_curve(setup.n, 1.0, 0.2);
    fanout_est_create_dummy_fanout_tree(setup.n);
    array_t* tree = map_record_of(setup.n)->kept_tree;
    ASSERT_NE(tree, nullptr);
    /* a root and its sinks, at most one inverter between */
    fanout_node_t* root = fanout_tree_node(tree, 0);
    EXPECT_EQ(root->type, FANOUT_SOURCE);
    // A sink directly under the root needs no check. Under a buffer only sinks may follow, which
    // rules out a second level of buffers.
    for (int k = 0; k < root->n_children; k++) {
        fanout_node_t* child = root->children[k];
        if (child->type == FANOUT_BUFFER) {
            for (int j = 0; j < child->n_children; j++)
                EXPECT_EQ(child->children[j]->type, FANOUT_SINK);
        }
    }
}

TEST(BinDelayCover, TheOtherPolarityCopiesOrGoesThroughTheBestBufferOrInverter) {
    for (int skip : {1, 0}) {
        SCOPED_TRACE(skip);
        auto network = read_network("inverter_three_nands.blif");
        trial_setup setup;
        setup.start(trial_library("GATE nand2 2 O=!(a*b); PIN * INV 1 999 1 0.2 1 0.2\n"), network.get(), 1,
                    skip);
        covering_records records(network.get(), setup.options);
        set_curve(setup.n, 1.0, 0.2);
        // The estimate must be attached before the next call, which fills its entries for both
        // polarities.
        fanout_estimate_t* estimate = bin_data_of(setup.n)->estimate = fanout_est_alloc_estimate(setup.n);
        fanout_est_compute_fanout_info(setup.n, &setup.options);
        EXPECT_EQ(map_record_of(setup.n)->kept_tree, nullptr);

        // The tree is built for one polarity only: 1 when its source is n itself, 0 otherwise. The
        // entries of the opposite polarity are derived from these.
        int filled_polarity = map_record_of(setup.n)->kept_source == setup.n ? 1 : 0;
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            // Entries are indexed by polarity first and by fanout position second, and both
            // polarities need a bucket before arrivals can be compared.
            ASSERT_NE(estimate->entries[0][i].bucket, nullptr);
            ASSERT_NE(estimate->entries[1][i].bucket, nullptr);
            for (double load : {0.0, 1.0, 4.0}) {
                bin_input_t filled = {ZERO_DELAY, nullptr, setup.n, i, filled_polarity};
                bin_input_t other = {ZERO_DELAY, nullptr, setup.n, i, 1 - filled_polarity};
                delay_time_t a = fanout_est_get_pin_arrival_time(&filled, load);
                delay_time_t b = fanout_est_get_pin_arrival_time(&other, load);
                if (skip) {
                    // With the inverter delay skipped, the other polarity costs nothing extra, so
                    // the arrivals agree at each load.
                    EXPECT_DOUBLE_EQ(a.rise, b.rise);
                    EXPECT_DOUBLE_EQ(a.fall, b.fall);
                } else {
                    /* at least the smaller block delay of the two inverters later */
                    EXPECT_GE(b.rise, a.rise + 0.5 - 1e-9);
                    EXPECT_GE(b.fall, a.fall + 0.5 - 1e-9);
                }
            }
        }
    }
}

TEST(BinDelayCover, AFailedCoveringReleasesItsRecordsAndTheNextSucceeds) {
    map_test::library_ptr base = map_test::no_library();
    ASSERT_EQ(map_test::load_genlib(map_test::BASE_LIBRARY, base, 1).status, 1);
    map_test::library_ptr inverter_only = map_test::no_library();
    // This library has constants and inverters but no two-input gate, so the NAND of the network
    // cannot be matched.
    ASSERT_EQ(map_test::load_genlib(trial_library(""), inverter_only, 1).status, 1);
    map_test::current_library current(base.get());

    auto network = read_network("nand_output_load1.blif");
    map_options_t options = DEFAULT_OPTIONS;
    options.library = base.get();
    options.new_mode = 1;
    options.new_mode_weight = 1.0;
    options.internal_fanout = 0;
    map_alloc_delay_info(network.get(), &options);
    // Both coverings below work on this one premapped network and its delay info, which is why
    // neither is set up again between them.
    ASSERT_NE(map_premap_network(network.get(), &options), nullptr) << error_string();

    error_init();
    EXPECT_EQ(bin_delay_tree_match(network.get(), inverter_only.get(), options), 0);
    std::string errors = error_string();
    // rfind with start position 0 tests for a prefix, which leaves the reported place after "at"
    // open.
    EXPECT_EQ(errors.rfind("library error: no gate matches at ", 0), 0u) << errors;
    // A failed run must leave no record on a node and no bucket in the global list, or the next
    // covering would start from stale state.
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        EXPECT_EQ(bin_data_of((node_t*)item->data), nullptr);
    EXPECT_EQ(global_head_bucket, nullptr);

    // Clearing the error text ensures that a message printed for the second run does not come from
    // the first.
    error_init();
    EXPECT_EQ(bin_delay_tree_match(network.get(), base.get(), options), 1) << error_string();
    EXPECT_EQ(map_get_network_type(network.get()), 1);
    map_free_delay_info();
}

TEST(BinDelayCover, DelayMappingVerifiesOnTheBenchmarkCircuits) {
    const std::filesystem::path folder = BLIF_DATA_DIR;
    if (!std::filesystem::is_directory(folder))
        SHARED_DATA_MISSING() << folder;
    for (const char* circuit : {"C17", "majority", "cm82a", "z4ml"}) {
        const std::string blif = (folder / (std::string(circuit) + ".blif")).string();
        for (const char* options : {"-n 1 -W", "-n 1 -W -c 1", "-n 1 -W -P", "-n 1 -W -d", "-n 1 -W -l 1",
                                    "-n 1 -I 2 -W"}) {
            SCOPED_TRACE(std::string(circuit) + " " + options);
            // The commands receive the address of the pointer and may replace the network, so the
            // pointer is freed by hand only after they have all run.
            network_t* network = network_alloc();
            auto streams = quor_test::quor_streams_of([&] {
                // The library must be read before map can use it, and verify compares the mapped
                // network with the file it was read from.
                for (std::string line : {"read_library -n " + fixture("fanout_library.genlib"),
                                         "read_blif " + blif, std::string("map ") + options, "verify " + blif})
                    EXPECT_EQ(com_execute(&network, line.c_str()), 0) << line;
            });
            network_free(network);
            // The whole sequence has to be silent as well as successful, so a stray warning on
            // either stream fails the case.
            EXPECT_EQ(streams.first, "");
            EXPECT_EQ(streams.second, "");
        }
    }
}

} // namespace
