// The speed package's own arrival times: agreement with the delay trace,
// the library accelerator's pin delays, terminal and constant nodes,
// negative values, incremental updates and the network-level slack queries.
#include "speed_test_support.h"

namespace {

using namespace speed_test;

// Initialising this constant is what makes the call, before the tests in this file run. Its value
// is not read here.
const bool started = quor_test::start_environment_once();

// Unate, negative unate and binate nodes, and a shared input.
const char* const MIXED_PHASES = ".model mixed\n.inputs a b c d\n.outputs x y\n"
                                 ".names a b n1\n11 1\n"
                                 ".names n1 c n2\n0- 1\n-1 1\n"
                                 ".names n2 d x\n10 1\n01 1\n"
                                 ".names a d y\n1- 1\n-1 1\n.end\n";

TEST(ArrivalTime, AgreesWithTheDelayTrace) {
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT}) {
        // The network is rebuilt for each model, so arrivals stored under one model cannot carry
        // over into the next.
        network_ptr network = network_of_blif(MIXED_PHASES);
        // Rise and fall differ on purpose: with equal values, a swap of the two edges at the
        // negative unate node would go unnoticed.
        delay_set_parameter(node_named(network.get(), "a"), DELAY_ARRIVAL_RISE, 1.5);
        delay_set_parameter(node_named(network.get(), "a"), DELAY_ARRIVAL_FALL, 0.5);
        speed_options_t options = options_for(model);
        // Both traces run on the same network, and the loop below compares their results as text,
        // so agreement is judged to the printed decimals.
        ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
        ASSERT_EQ(delay_trace(network.get(), model), 1);
        for (const char* name : {"n1", "n2", "x", "y"}) {
            node_t* node = node_named(network.get(), name);
            SCOPED_TRACE(std::string(name) + " model " + std::to_string(model));
            EXPECT_EQ(arrival_text(node, &options), time_text(delay_arrival_time(node)));
        }
        /* inputs keep their given arrivals; the outputs store nothing */
        EXPECT_EQ(delay_get_parameter(node_named(network.get(), "a"), DELAY_ARRIVAL_RISE), 1.5);
        // An input without a given arrival stays marked as not set. The trace treats it as 0 but
        // does not write that 0 back.
        EXPECT_EQ(delay_get_parameter(node_named(network.get(), "b"), DELAY_ARRIVAL_RISE),
                  DELAY_NOT_SET);
    }
}

// Follows the arrival 3:1 of a through the network with a delay of 1 per node. n1 becomes 4:2. n2
// inverts it, so its rise is 2 + 1 = 3 and its fall 4 + 1 = 5. x can switch on either edge of n2
// and takes max(3, 5) + 1 = 6 for both. The other inputs arrive at 0 and do not decide any of
// these maxima.
TEST(ArrivalTime, ValuesByPhaseUnderTheUnitModel) {
    network_ptr network = network_of_blif(MIXED_PHASES);
    node_t* a = node_named(network.get(), "a");
    delay_set_parameter(a, DELAY_ARRIVAL_RISE, 3.0);
    delay_set_parameter(a, DELAY_ARRIVAL_FALL, 1.0);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    struct expectation {
        const char* node;
        const char* arrival;
    } cases[] = {
        {"a", "3.000:1.000"},  // given arrival, no drive delay under the unit model
        {"b", "0.000:0.000"},  // none given reads as 0
        {"n1", "4.000:2.000"}, // positive unate in a
        {"n2", "3.000:5.000"}, // negative unate in n1: rise from fall
        {"x", "6.000:6.000"},  // binate in n2: the later edge
        {"y", "4.000:2.000"},
    };
    for (const expectation& c : cases)
        EXPECT_EQ(arrival_text(node_named(network.get(), c.node), &options), c.arrival) << c.node;
}

// A 2-input node with three fanouts, an inverter with one, a 3-input node.
const char* const ACCELERATED = ".model acc\n.inputs a b c\n.outputs p q r s\n"
                                ".names a b g\n00 1\n"
                                ".names g p\n0 1\n.names g c q\n11 1\n.names g a r\n1- 1\n-1 1\n"
                                ".names a h\n0 1\n.names h s\n1 1\n"
                                ".names a b c t3\n111 1\n.names t3 unused\n1 1\n.end\n";

TEST(ArrivalTime, LibraryAcceleratorTimesSmallNodesWithCachedGates) {
    loaded_library library;
    network_ptr network = network_of_blif(ACCELERATED);
    // Each call appends the wire load for one more fanout, so the order counts: 0.1 is for one
    // fanout, 0.2 for two and 0.3 for three.
    for (double load : {0.1, 0.2, 0.3})
        delay_set_default_parameter(network.get(), DELAY_ADD_WIRE_LOAD, load);
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    // The library must be loaded by now, because the gate figures checked below are taken from it
    // and kept in the options.
    speed_set_delay_data(&options, 1);
    EXPECT_EQ(speed_get_library_accl(&options), 1);
    EXPECT_EQ(options.pin_load, 2.5);
    EXPECT_EQ(options.inv_pin.load, 1.5); // the first of the smallest inverters
    EXPECT_EQ(options.nor_pin.block.fall, 1.7);

    /* nor: block + drive * (wire load of 3 + 3 * 2.5) */
    EXPECT_EQ(time_text(speed_delay_node_pin(node_named(network.get(), "g"), 1, &options)),
              "4.620:5.600");
    /* inverter: block + drive * (0.1 + 2.5) */
    EXPECT_EQ(time_text(speed_delay_node_pin(node_named(network.get(), "h"), 0, &options)),
              "1.520:1.980");
    /* a primary input has no fanin: no delay */
    EXPECT_EQ(time_text(speed_delay_node_pin(node_named(network.get(), "a"), 0, &options)),
              "0.000:0.000");
    /* a 3-input node and a switched-off accelerator use the model's delays */
    node_t* t3 = node_named(network.get(), "t3");
    // delay_node_pin does not take the options, so its answer does not depend on the accelerator
    // and can serve as the reference.
    delay_time_t own = delay_node_pin(t3, 2, DELAY_MODEL_MAPPED);
    EXPECT_EQ(time_text(speed_delay_node_pin(t3, 2, &options)), time_text(own));
    speed_set_library_accl(&options, 0);
    node_t* g = node_named(network.get(), "g");
    EXPECT_EQ(time_text(speed_delay_node_pin(g, 1, &options)),
              time_text(delay_node_pin(g, 1, DELAY_MODEL_MAPPED)));
}

// Asking for the accelerator is not enough: the library here has an inverter and a nand2 but no
// nor2, so the switch reads back as 0.
TEST(ArrivalTime, AcceleratorStaysOffWithoutItsGates) {
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    {
        loaded_library library("GATE inv 1 O=!a;\nPIN * INV 1 999 1 0.2 1 0.2\n"
                               "GATE nand2 2 O=!(a*b);\nPIN * INV 1 999 1 0.2 1 0.2\n");
        // The call has to stay inside this block, while the library object is alive.
        speed_set_delay_data(&options, 1);
        EXPECT_EQ(speed_get_library_accl(&options), 0);
    }
    /* under another model only the switch is stored */
    speed_options_t unit = options_for(DELAY_MODEL_UNIT);
    speed_set_delay_data(&unit, 1);
    EXPECT_EQ(speed_get_library_accl(&unit), 1);
    // The unit model takes nothing from a library, so the pin load stays at 0 although the switch
    // reads 1.
    EXPECT_EQ(unit.pin_load, 0.0);
}

TEST(ArrivalTime, ConstantsAndNegativeValues) {
    network_ptr network = network_of_blif(".model k\n.inputs a b\n.outputs z w\n"
                                          ".names a b z\n11 1\n.names w\n1\n.end\n");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    node_t* w = node_named(network.get(), "w");
    // w is a constant without fanins, so no input arrival or pin delay adds to its time.
    EXPECT_EQ(arrival_text(w, &options), "0.000:0.000");

    /* a negative arrival is stored as given and reads back as 0 */
    node_t* z_driver = node_get_fanin(node_named(network.get(), "z"), 0);
    std::string stored =
        quor_streams_of([&] { speed_set_arrival_time(z_driver, -2.0, 1.0); }).first;
    EXPECT_EQ(stored, "Setting negative arrival time   -2.00:1.00    for      {z} = a b\n");
    EXPECT_EQ(delay_get_parameter(z_driver, DELAY_ARRIVAL_RISE), -2.0);
    EXPECT_EQ(arrival_text(z_driver, &options),
              "0.000:1.000negative rise arrival time for     {z} = a b\n");
    // With both edges negative, each reads back as 0 on its own. The expected text also fixes the
    // order of the messages, fall before rise.
    speed_set_arrival_time(z_driver, -2.0, -1.0);
    EXPECT_EQ(arrival_text(z_driver, &options),
              "0.000:0.000negative fall arrival time for     {z} = a b\n"
              "negative rise arrival time for     {z} = a b\n");
}

TEST(ArrivalTime, NegativePinDelaysGiveNegativeArrivals) {
    // The pins have block delays of -5 for rise and -4 for fall and a drive of 0, so the load has
    // no effect on the result. No node in the network is a nor, but the accelerator needs that
    // gate as well as the inverter.
    loaded_library library("GATE inv 1 O=!a;\nPIN * INV 1 999 -5 0 -4 0\n"
                           "GATE nor2 2 O=!(a+b);\nPIN * INV 1 999 -5 0 -4 0\n");
    network_ptr network = network_of_blif(".model n\n.inputs a\n.outputs z\n"
                                          ".names a m\n0 1\n.names m z\n0 1\n.end\n");
    speed_options_t options = options_for(DELAY_MODEL_MAPPED);
    options.debug = 1;
    speed_set_delay_data(&options, 1);
    node_t* m = node_named(network.get(), "m");
    delay_time_t arrival;
    std::string out =
        quor_streams_of([&] { speed_single_level_update(m, &options, &arrival); }).first;
    // The input arrives at 0:0, so the inverter m gets 0 - 5 for its rise and 0 - 4 for its fall.
    // The update hands back these raw values and also stores them on the node, as the last check
    // shows. Negative times are not raised to 0 at this point.
    EXPECT_EQ(time_text(arrival), "-5.000:-4.000");
    EXPECT_EQ(out, "WARNING-4: speed_delay_node_pin\n"
                   "Setting negative arrival time   -5.00:-4.00   for      m = a'\n");
    EXPECT_EQ(delay_get_parameter(m, DELAY_ARRIVAL_FALL), -4.0);
}

TEST(ArrivalTime, IncrementalUpdates) {
    network_ptr network = network_of_blif(MIXED_PHASES);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // A full trace gives all nodes an arrival first, so the later checks can tell a refreshed node
    // from one that was left as it was.
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    node_t* a = node_named(network.get(), "a");
    node_t* n1 = node_named(network.get(), "n1");
    node_t* n2 = node_named(network.get(), "n2");
    node_t* x = node_named(network.get(), "x");
    node_t* y = node_named(network.get(), "y");

    /* a stored arrival is kept until cleared */
    speed_set_arrival_time(n1, 7.0, 7.0);
    // The update returns 1 here as well, though it recomputes nothing: the stored 7 stands. To
    // force a new value, reset the node first, as below. n1 then goes back to 0 + 1.
    EXPECT_EQ(speed_update_arrival_time(n1, &options), 1);
    EXPECT_EQ(arrival_text(n1, &options), "7.000:7.000");
    speed_reset_arrival_time(n1);
    EXPECT_EQ(delay_get_parameter(n1, DELAY_ARRIVAL_RISE), -1234567.0);
    EXPECT_EQ(speed_update_arrival_time(n1, &options), 1);
    EXPECT_EQ(arrival_text(n1, &options), "1.000:1.000");

    /* a later input reaches the cone of x only */
    delay_set_parameter(a, DELAY_ARRIVAL_RISE, 10.0);
    delay_set_parameter(a, DELAY_ARRIVAL_FALL, 10.0);
    array_t* changed = array_make(node_t*, 1);
    array_store_last(node_t*, changed, a);
    array_t* targets = array_make(node_t*, 1);
    array_store_last(node_t*, targets, x);
    // The refresh is limited to nodes that lie between the changed nodes and the targets. From a
    // at 10, n1 becomes 11, n2 12 and the driver of x 13. The driver of y also depends on a but
    // keeps 1, because y is not among the targets.
    speed_update_fanout(network.get(), changed, targets, &options);
    EXPECT_EQ(arrival_text(n1, &options), "11.000:11.000");
    EXPECT_EQ(arrival_text(n2, &options), "12.000:12.000");
    EXPECT_EQ(arrival_text(node_get_fanin(x, 0), &options), "13.000:13.000");
    EXPECT_EQ(arrival_text(node_get_fanin(y, 0), &options), "1.000:1.000");
    /* no targets: nothing moves */
    delay_set_parameter(a, DELAY_ARRIVAL_RISE, 20.0);
    // The array has room for one entry but nothing is stored in it, so it is an empty list of
    // targets.
    array_t* none = array_make(node_t*, 1);
    speed_update_fanout(network.get(), changed, none, &options);
    EXPECT_EQ(arrival_text(n1, &options), "11.000:11.000");
    array_free(changed);
    array_free(targets);
    array_free(none);
}

TEST(SlackQueries, MinimumSlackAndRequiredTimes) {
    network_ptr network = network_of_blif(MIXED_PHASES);
    node_t* y = node_named(network.get(), "y");

    /* required times far away: no output has a slack below 10000 */
    EXPECT_EQ(sp_po_req_times_set(network.get()), 0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 20000.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 20000.0);
    EXPECT_EQ(sp_po_req_times_set(network.get()), 1);
    ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    double slack = 0.0;
    EXPECT_EQ(sp_minimum_slack(network.get(), &slack), nullptr);
    // 10000 is the value the search starts from. The outputs have slacks near 20000 here, for
    // example 20000 - 3 for x, so none replaces it and no node is returned.
    EXPECT_EQ(slack, 10000.0);

    /* an output's own required time makes it the tightest */
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 10.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 10.0);
    delay_set_parameter(y, DELAY_REQUIRED_RISE, 2.5);
    delay_set_parameter(y, DELAY_REQUIRED_FALL, 2.0);
    // Slacks come from the latest trace, so it has to be run again after the required times
    // change.
    ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    EXPECT_EQ(sp_minimum_slack(network.get(), &slack), y);
    // y arrives at 1, which leaves 2.5 - 1 = 1.5 for the rise and 2.0 - 1 = 1 for the fall, and
    // the smaller one counts. x arrives at 3 against the default of 10 and has a slack of 7.
    EXPECT_EQ(slack, 1.0);

    /* an output's own required time alone counts as given */
    network_ptr other = network_of_blif(MIXED_PHASES);
    delay_set_parameter(node_named(other.get(), "x"), DELAY_REQUIRED_RISE, 3.0);
    delay_set_parameter(node_named(other.get(), "x"), DELAY_REQUIRED_FALL, 3.0);
    EXPECT_EQ(sp_po_req_times_set(other.get()), 1);
}

} // namespace
