// The fanout delay model over fixture libraries: the table's counts, where
// sources go, the delays of buffers, inverters and the three kinds of
// sources with the load-limit rule, the polarity of "UNKNOWN" buffers, the
// best number of parallel copies, and the internal errors.
#include "../network/network_test_support.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// Initialising a namespace-scope variable starts the shared environment before main runs, so it is
// ready when a test body reads its library.
const bool started = quor_test::start_environment_once();

// The six numbers are running totals over the index ranges: noninverting buffers end at entry 0
// and inverters at entry 1. Positive sources first count in entry 3 and negative ones in entry 4.
// With one buffer, two inverters and one source of each polarity they read 1, 3, 3, 4, 5, 5.
std::vector<int> counts() {
    std::vector<int> n(6);
    fanout_delay_get_n_gates(n.data());
    return n;
}

// Starts the model over a fixture library; ends it, with the run's
// settings, after the test.
class FanoutDelay : public ::testing::Test {
  protected:
    // Sets up the model alone, without a network, which is enough for questions about gates. Each
    // start is matched by one map_free_delay_info, so a test that starts again frees the model in
    // between and leaves the last one to TearDown.
    void start(const char* library, map_options_t options = DEFAULT_OPTIONS) {
        read_library(library);
        fanout_delay_init(&options);
    }
    // The run's settings over a fixture network (warnings kept).
    void start_run(const char* library, network_t* network,
                   map_options_t options = DEFAULT_OPTIONS) {
        // The library is read before the delay information is allocated. The call runs inside a
        // stream capture, whose second stream is kept in warnings.
        read_library(library);
        warnings =
            quor_test::quor_streams_of([&] { map_alloc_delay_info(network, &options); }).second;
    }
    // Runs after every test, including those that added no source or have already freed theirs, so
    // freeing the sources must work on an empty set. The last call releases the buckets that the
    // piecewise-linear test allocates.
    void TearDown() override {
        fanout_delay_free_sources();
        map_free_delay_info();
        delay_bucket_free_all();
    }
    std::string warnings;
};

// Gates are indexed with the noninverting ones first, so a gate's position in the expected list is
// its index, and lookups by index and by gate must agree.
TEST_F(FanoutDelay, CountsOfBuffersAndInverters) {
    struct Case {
        const char* library;
        std::vector<int> counts;
        std::vector<const char*> gates;
        std::vector<int> inverting;
    } cases[] = {
        {"buffer_two_inverters.genlib", {1, 3, 3, 3, 3, 3}, {"buf", "inv1", "inv2"}, {0, 1, 1}},
        {"two_inverters.genlib", {0, 2, 2, 2, 2, 2}, {"inv1", "inv2"}, {1, 1}},
        {"unknown_phase_buffers.genlib", {1, 2, 2, 2, 2, 2}, {"buf", "inv"}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        start(c.library);
        EXPECT_EQ(counts(), c.counts);
        for (int i = 0; i < (int)c.gates.size(); i++) {
            lib_gate_t* gate = lib_get_gate(lib_get_library(), c.gates[i]);
            EXPECT_EQ(fanout_delay_get_gate(i), gate);
            EXPECT_EQ(fanout_delay_get_buffer_index(gate), i);
            EXPECT_EQ(fanout_delay_get_buffer_polarity(i), c.inverting[i]);
            EXPECT_DOUBLE_EQ(fanout_delay_get_area(i), lib_gate_area(gate));
        }
        // A library gate that is neither buffer nor inverter has no index.
        EXPECT_EQ(fanout_delay_get_buffer_index(lib_get_gate(lib_get_library(), "nand2")), -1);
        map_free_delay_info();
    }
    /* the second inverter's input load */
    start("two_inverters.genlib");
    EXPECT_DOUBLE_EQ(fanout_delay_get_buffer_load(1), 2.0);
}

TEST_F(FanoutDelay, PositiveSourcesBeforeNegativeOnes) {
    start("buffer_two_inverters.genlib");
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    fanout_delay_add_source(a, 0);
    // A source takes the next index after the gates, here 3, and raises the totals from entry 3
    // on.
    EXPECT_EQ(counts(), (std::vector<int>{1, 3, 3, 4, 4, 4}));
    fanout_delay_add_source(b, 1);
    // A negative source leaves entry 3 alone, so the border between the two polarities stays
    // readable from the counts.
    EXPECT_EQ(counts(), (std::vector<int>{1, 3, 3, 4, 5, 5}));
    EXPECT_EQ(fanout_delay_get_source_index(a), 3);
    EXPECT_EQ(fanout_delay_get_source_index(b), 4);
    EXPECT_EQ(fanout_delay_get_source_node(4), b);
    EXPECT_EQ(fanout_delay_get_source_polarity(4), 1);
    EXPECT_EQ(fanout_delay_get_source_polarity(3), 0);
    // A source adds no area, because only buffers and inverters are inserted into a tree.
    EXPECT_DOUBLE_EQ(fanout_delay_get_area(3), 0.0);
    fanout_delay_free_sources();
    // Freeing the sources takes the totals back to the gates alone, and a former source is no
    // longer found.
    EXPECT_EQ(counts(), (std::vector<int>{1, 3, 3, 3, 3, 3}));
    EXPECT_EQ(fanout_delay_get_source_index(a), -1);
    /* negative sources alone */
    fanout_delay_add_source(b, 1);
    fanout_delay_add_source(a, 1);
    // Without positive sources entry 3 stays at the gate total of 3, and both sources lie between
    // entries 3 and 4.
    EXPECT_EQ(counts(), (std::vector<int>{1, 3, 3, 3, 5, 5}));
}

TEST_F(FanoutDelay, BufferAndInverterDelays) {
    /* buf and inv: block (1, 2), drive (0.5, 0.25), load limit 4 */
    struct Case {
        const char* what;
        map_options_t options;
        int gate;
        // Intrinsic delay swaps the edges of an inverter. Backward from (5, 3), the input rise is
        // bound by the output fall, 3 - 2 = 1, and the input fall by the output rise, 5 - 1 = 4.
        // Forward gives 3 + 1 = 4 and 5 + 2 = 7. A buffer keeps the edges: 5 - 1 = 4 and 3 - 2 = 1
        // backward.
        delay_time_t backward_intrinsic, forward_intrinsic;
        double load;
        // The load term does not swap edges, even for an inverter: 5 - 0.5 * 2 = 4 and 3 - 0.25 *
        // 2 = 2.5. A load equal to the limit of 4 carries no penalty. Above it the whole term is
        // multiplied, not just the excess: 0.5 * 5 * 1000 = 2500 for the rise.
        delay_time_t backward_load, forward_load;
    } cases[] = {
        {"inverter", DEFAULT_OPTIONS, 1, {1, 4}, {4, 7}, 2, {4, 2.5}, {6, 3.5}},
        {"buffer", DEFAULT_OPTIONS, 0, {4, 1}, {6, 5}, 4, {3, 2}, {7, 4}},
        {"above the limit",
         DEFAULT_OPTIONS,
         0,
         {4, 1},
         {6, 5},
         5,
         {5 - 2500, 3 - 1250},
         {5 + 2500, 3 + 1250}},
    };
    map_options_t no_limits = DEFAULT_OPTIONS;
    no_limits.enforce_load_limit = 0;
    map_options_t factor_10 = DEFAULT_OPTIONS;
    factor_10.load_penalty = 10;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        start("load_limits.genlib", c.options);
        const delay_time_t t = {5, 3};
        delay_time_t r = fanout_delay_backward_intrinsic(t, c.gate);
        expect_time(r, c.backward_intrinsic.rise, c.backward_intrinsic.fall);
        r = fanout_delay_forward_intrinsic(t, c.gate);
        expect_time(r, c.forward_intrinsic.rise, c.forward_intrinsic.fall);
        r = fanout_delay_backward_load_dependent(t, c.gate, c.load);
        expect_time(r, c.backward_load.rise, c.backward_load.fall);
        r = fanout_delay_forward_load_dependent(t, c.gate, c.load);
        expect_time(r, c.forward_load.rise, c.forward_load.fall);
        map_free_delay_info();
    }

    /* the rule off, and another factor */
    start("load_limits.genlib", no_limits);
    // Load 5 is still above the limit, but the term stays plain: 5 + 0.5 * 5 = 7.5 and 3 + 0.25 *
    // 5 = 4.25.
    expect_time(fanout_delay_forward_load_dependent({5, 3}, 0, 5), 7.5, 4.25);
    map_free_delay_info();
    start("load_limits.genlib", factor_10);
    // The factor 10 replaces the default: 5 + 0.5 * 5 * 10 = 30 and 3 + 0.25 * 5 * 10 = 15.5.
    expect_time(fanout_delay_forward_load_dependent({5, 3}, 0, 5), 30, 15.5);

    /* the piecewise-linear form applies no rule */
    delay_pwl_t curves = fanout_delay_get_delay_pwl(0, 5, {1, 2});
    // A point holds a load, the value there, the slope after it and a data pointer. The slope
    // remains 0.5 although load 5 exceeds the limit. The caller owns the returned curves, hence
    // the owning wrapper.
    expect_points(owned_pwl(curves.rise).get(), {{0, 1, 0.5, nullptr}});
    expect_points(owned_pwl(curves.fall).get(), {{0, 2, 0.25, nullptr}});
}

TEST_F(FanoutDelay, PrimaryInputSource) {
    network_ptr network = read_network("nand_timed.blif");
    start_run("load_limits.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    fanout_delay_add_source(a, 0);
    // A source starts the path, so the time handed to the forward call is ignored: two very
    // different times must give the same 1 + 0.1 * 2 = 1.2.
    int s = fanout_delay_get_source_index(a);
    /* arrival (1, 1), drive (0.1, 0.1), load limit 7 from the network */
    for (delay_time_t t : {delay_time_t{99, 99}, delay_time_t{0, -5}})
        expect_time(fanout_delay_forward_load_dependent(t, s, 2), 1.2, 1.2);
    // Backward, the arrival is subtracted together with the load term: 5 - 1.2 = 3.8 and 4 - 1.2 =
    // 2.8.
    expect_time(fanout_delay_backward_load_dependent({5, 4}, s, 2), 3.8, 2.8);
    // Load 8 is over the limit of 7, and the penalty multiplies the load term but not the arrival:
    // 1 + 0.1 * 8 * 1000 = 801.
    expect_time(fanout_delay_forward_load_dependent({0, 0}, s, 8), 801, 801);
    delay_pwl_t curves = fanout_delay_get_delay_pwl(s, 8, {0, 0});
    expect_points(owned_pwl(curves.rise).get(), {{0, 1, 0.1, nullptr}});
    expect_points(owned_pwl(curves.fall).get(), {{0, 1, 0.1, nullptr}});
}

TEST_F(FanoutDelay, MappedGateSource) {
    network_ptr network = read_network("nand_plain.blif");
    start_run("one_inverter.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* nand = network_test::add_internal(network.get(), "n", {a, b}, {"0-", "-0"});
    map_alloc(nand);
    // The record is filled by hand to stand for a finished mapping: the gate, its input count and
    // one saved arrival per input.
    map_t* record = map_record_of(nand);
    record->gate = lib_get_gate(lib_get_library(), "nand2");
    record->ninputs = 2;
    record->fanin_arrivals = ALLOC(delay_time_t, 2);
    record->fanin_arrivals[0] = {1, 2};
    record->fanin_arrivals[1] = {3, 0};
    fanout_delay_add_source(nand, 0);
    int s = fanout_delay_get_source_index(nand);

    /* the mapped-gate delay over the saved arrivals: (3, 4) + 0.2 L */
    delay_time_t* arrivals[] = {&record->fanin_arrivals[0], &record->fanin_arrivals[1]};
    // The gate inverts, so the output rise follows the latest input fall, max(2, 0) + 1 = 3, and
    // the output fall the latest input rise, max(1, 3) + 1 = 4. The result is compared with the
    // simulation and with this closed form.
    for (double load : {0.0, 2.0, 10.0}) {
        delay_time_t expected = delay_map_simulate(2, arrivals, record->gate->delay_info, load);
        delay_time_t forward = fanout_delay_forward_load_dependent({50, 50}, s, load);
        expect_time(forward, expected.rise, expected.fall);
        expect_time(forward, 3 + 0.2 * load, 4 + 0.2 * load);
        expect_time(fanout_delay_backward_load_dependent({10, 10}, s, load), 10 - expected.rise,
                    10 - expected.fall);
    }
    /* arrivals saved later are seen */
    record->fanin_arrivals[1] = {5, 5};
    // The source reads the record at each call and keeps no result from the time it was added.
    // Both latest arrivals are now 5, which gives 5 + 1 = 6 on each edge.
    expect_time(fanout_delay_forward_load_dependent({0, 0}, s, 0), 6, 6);
    delay_pwl_t curves = fanout_delay_get_delay_pwl(s, 1, {0, 0});
    expect_points(owned_pwl(curves.rise).get(), {{0, 6, 0.2, nullptr}});
    expect_points(owned_pwl(curves.fall).get(), {{0, 6, 0.2, nullptr}});
}

TEST_F(FanoutDelay, PiecewiseLinearSource) {
    network_ptr network = read_network("nand_plain.blif");
    start_run("one_inverter.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    node_t* nand = network_test::add_internal(network.get(), "n", {a, b}, {"0-", "-0"});
    bin_alloc(nand);
    // Two competing lines: early starts lower but is steep, strong starts later but is flat. The
    // rises cross at load 2.5, the falls at 3.75, so loads 1 and 5 lie on different sides of both
    // crossings.
    delay_bucket_t* early = delay_bucket_alloc(BUCKET_GATE, nullptr, 0);
    early->rise = line_pwl(1, 0.5, early);
    early->fall = line_pwl(0, 0.5, early);
    delay_bucket_t* strong = delay_bucket_alloc(BUCKET_GATE, nullptr, 0);
    strong->rise = line_pwl(2, 0.1, strong);
    strong->fall = line_pwl(1.5, 0.1, strong);
    bin_delay_update_node_pwl(nand, early);
    bin_delay_update_node_pwl(nand, strong);

    fanout_delay_add_pwl_source(nand, 0);
    int s = fanout_delay_get_source_index(nand);
    // The lower line wins on each edge. At load 1 early gives 1 + 0.5 = 1.5 and 0.5; at load 5
    // strong gives 2 + 0.5 = 2.5 and 1.5 + 0.5 = 2.0, where early would give 3.5 and 2.5.
    expect_time(fanout_delay_forward_load_dependent({9, 9}, s, 1), 1.5, 0.5);
    expect_time(fanout_delay_forward_load_dependent({9, 9}, s, 5), 2.5, 2.0);
    expect_time(fanout_delay_backward_load_dependent({9, 9}, s, 5), 6.5, 7.0);
    /* no load limit for such a source */
    expect_time(fanout_delay_forward_load_dependent({9, 9}, s, 5000), 502, 501.5);
    // Only the line that is best at the given load comes back, here strong's at load 5, and its
    // data pointer is cleared.
    delay_pwl_t curves = fanout_delay_get_delay_pwl(s, 5, {0, 0});
    expect_points(owned_pwl(curves.rise).get(), {{0, 2, 0.1, nullptr}});
    expect_points(owned_pwl(curves.fall).get(), {{0, 1.5, 0.1, nullptr}});
    // Clearing the pointer must happen on a copy: the bucket's own curve still needs its link back
    // to the bucket.
    EXPECT_EQ(strong->rise->points[0].data, strong);

    /* a primary input added the same way is a primary-input source */
    fanout_delay_add_pwl_source(a, 1);
    // The input is added with polarity 1 since the positive nand source is already there, and the
    // reverse order is an error.
    expect_time(fanout_delay_forward_load_dependent({9, 9}, fanout_delay_get_source_index(a), 1),
                0.2, 0.2);
    // The sources go before bin_free, so that no source is left referring to the node's released
    // curves.
    fanout_delay_free_sources();
    bin_free(nand);
}

TEST_F(FanoutDelay, BestNumberOfCopies) {
    /* an input with drive 0.1 and arrival 0, the inverter block 1, drive
       0.2, load 1, limit 999: 8 sinks of total load 8 */
    network_ptr network = read_network("nand_drive.blif");
    start_run("one_inverter.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    fanout_delay_add_source(a, 0);
    int s = fanout_delay_get_source_index(a), inv = 0;
    // With k copies the cost beyond the fixed block is 0.2 * 8 / k + 0.1 * k: 0.833 for 3, 0.8 for
    // 4 and 0.82 for 5, so 4 wins.
    EXPECT_EQ(compute_best_number_of_inverters(s, inv, 8, 8), 4);
    EXPECT_EQ(compute_best_number_of_inverters(s, inv, 8, 1), 1);
    // A zero here leaves no count to choose, and -1 reports that, so a caller must check before
    // using the result as a number of copies.
    EXPECT_EQ(compute_best_number_of_inverters(s, inv, 8, 0), -1);
    /* from the inverter itself: the estimated range 2..3 holds the best */
    EXPECT_EQ(compute_best_number_of_inverters(inv, inv, 8, 8), 3);
}

TEST_F(FanoutDelay, BestNumberOfCopiesSearchesTheEstimatedRange) {
    /* one fanout carries no wire load, two or more a heavy one: the
       estimate still says 2..3, where a source searching 1..n finds 1 */
    network_ptr network = read_network("nand_plain.blif");
    // The values are added one by one, for one, two and three fanouts, so their order matters.
    for (double wire : {0.0, 100.0, 200.0})
        delay_set_default_parameter(network.get(), DELAY_ADD_WIRE_LOAD, wire);
    start_run("one_inverter.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    // The input gets the same drive as the inverter, so the two results below differ through the
    // range searched, not through the strength of the driver.
    delay_set_parameter(a, DELAY_DRIVE_RISE, 0.2);
    delay_set_parameter(a, DELAY_DRIVE_FALL, 0.2);
    fanout_delay_add_source(a, 0);
    EXPECT_EQ(compute_best_number_of_inverters(0, 0, 8, 8), 2);
    EXPECT_EQ(compute_best_number_of_inverters(fanout_delay_get_source_index(a), 0, 8, 8), 1);
}

TEST_F(FanoutDelay, EqualValuesKeepTheSmallerCount) {
    /* inverter block 1, drive 0.25: from an input of drive d the value of k
       copies is -1 - 2/k - d k, equal for k = 1 and 2 when d = 1 */
    network_ptr network = read_network("nand_plain.blif");
    start_run("quarter_inverter.genlib", network.get());
    node_t* a = network_find_node(network.get(), "a");
    for (delay_param_t code : {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL})
        delay_set_parameter(a, code, 1.0);
    fanout_delay_add_source(a, 0);
    // For d = 1 both counts give -4 exactly, since the numbers are exact in binary, so the tie is
    // real and a strict comparison must keep 1.
    EXPECT_EQ(compute_best_number_of_inverters(fanout_delay_get_source_index(a), 0, 8, 8), 1);
    // The source is removed and added again around the change of drive, so the test does not
    // depend on when the drive is read.
    fanout_delay_free_sources();
    for (delay_param_t code : {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL})
        delay_set_parameter(a, code, 0.5);
    fanout_delay_add_source(a, 0);
    // With d = 0.5 the values are -3.5 for one copy, -3 for two and about -3.17 for three, so 2
    // wins without a tie.
    EXPECT_EQ(compute_best_number_of_inverters(fanout_delay_get_source_index(a), 0, 8, 8), 2);
}

TEST(FanoutDelayDeath, InternalErrors) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // two input nodes as arguments.
        void (*run)(node_t* a, node_t* b);
        const char* message;
    } cases[] = {
        {"positive after negative",
         [](node_t* a, node_t* b) {
             fanout_delay_add_source(b, 1);
             fanout_delay_add_source(a, 0);
         },
         "fanout_delay_add_source: should add positive sources first"},
        {"polarity 2", [](node_t* a, node_t*) { fanout_delay_add_source(a, 2); },
         "illegal polarity in fanout_delay_add_source"},
        {"intrinsic of a source",
         [](node_t* a, node_t*) {
             fanout_delay_add_source(a, 0);
             fanout_delay_backward_intrinsic({0, 0}, fanout_delay_get_source_index(a));
         },
         "attempt to compute the intrinsic of a source"},
        {"forward intrinsic of a source",
         [](node_t* a, node_t*) {
             fanout_delay_add_source(a, 0);
             fanout_delay_forward_intrinsic({0, 0}, fanout_delay_get_source_index(a));
         },
         "attempt to compute the intrinsic of a source"},
        {"copies of a source",
         [](node_t* a, node_t*) {
             fanout_delay_add_source(a, 0);
             // Index 0, the inverter, is a valid driver; the error comes from naming a source as
             // the gate to be copied.
             compute_best_number_of_inverters(0, fanout_delay_get_source_index(a), 1, 2);
         },
         "unexpected buffer type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The statement runs in a child process that must die by abort, so the library, network
        // and model are set up inside it and the parent keeps no state. That is also why this test
        // needs no fixture to clean up.
        EXPECT_EXIT(
            {
                read_library("one_inverter.genlib");
                network_ptr network = read_network("nand_plain.blif");
                map_options_t options = DEFAULT_OPTIONS;
                fanout_delay_init(&options);
                c.run(network_find_node(network.get(), "a"), network_find_node(network.get(), "b"));
            },
            testing::KilledBySignal(SIGABRT), fatal_report("map/fanout_delay", c.message));
    }
}

} // namespace
