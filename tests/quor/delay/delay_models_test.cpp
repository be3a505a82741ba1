// Delay models: the pin records of gate inputs and terminals under each
// model, the completion of settings from the network defaults, and the
// wire load of a node by its fanout count.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "delay_test_support.h"

namespace {

using namespace delay_test;

// A network with inputs a and b, an inverter x of a, a buffer y of b, a
// binate node z of a and b, and outputs of x, y and z.
struct ModelNetwork {
    // Members are initialised in the order of their declaration, so the network must stand before
    // the nodes and the inputs before the gates that read them.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    // The cube "0" makes x the complement of a, "1" makes y equal to b, and the two cubes of z
    // form an exclusive OR, which reads both inputs in both phases.
    node_t* x = add_internal(network, "x", {a}, {"0"});
    node_t* y = add_internal(network, "y", {b}, {"1"});
    node_t* z = add_internal(network, "z", {a, b}, {"10", "01"});
    node_t* out = add_output(network, x, "out");
    // The output of x is already in place here, so the outputs are ordered out, out_y, out_z.
    ModelNetwork() {
        add_output(network, y, "out_y");
        add_output(network, z, "out_z");
    }
    // The nodes belong to the network, so the pointers above are of no use once it is freed.
    ~ModelNetwork() { network_free(network); }
};

// A case is applied to a network built just for it, which is why both functions take the network
// as an argument instead of holding nodes.
struct PinCase {
    const char* what;
    std::function<void(ModelNetwork&)> set; // parameters set first
    std::function<node_t*(ModelNetwork&)> node;
    // For a gate this is the index of the fanin, as with pin 1 of z, which is b. The terminals are
    // queried with 0.
    int pin;
    delay_model_t model;
    const char* record;
};

// Compares the full text of a pin record. The phase reads 1 for the inverter, 2 for the buffer and
// the plain terminals, and 3 for the binate input.
TEST(DelayModels, PinRecordsOfEachModel) {
    start_delay();
    auto none = [](ModelNetwork&) {};
    const PinCase cases[] = {
        {"unit, input of an inverter", none, [](ModelNetwork& m) { return m.x; }, 0,
         DELAY_MODEL_UNIT, "block=(1 1) drive=(0 0) phase=1 load=1 max=INF"},
        {"unit-fanout, input of a buffer", none, [](ModelNetwork& m) { return m.y; }, 0,
         DELAY_MODEL_UNIT_FANOUT, "block=(1 1) drive=(0.2 0.2) phase=2 load=1 max=INF"},
        {"unit, binate input", none, [](ModelNetwork& m) { return m.z; }, 1, DELAY_MODEL_UNIT,
         "block=(1 1) drive=(0 0) phase=3 load=1 max=INF"},
        {"unit, a terminal ignores its settings",
         [](ModelNetwork& m) { delay_set_parameter(m.a, DELAY_DRIVE_RISE, 0.5); },
         [](ModelNetwork& m) { return m.a; }, 0, DELAY_MODEL_UNIT,
         "block=(1 1) drive=(0 0) phase=2 load=1 max=INF"},
        {"unit-fanout, input with only its rise drive: the default drive",
         [](ModelNetwork& m) {
             // A drive given for one edge alone does not count: the 0.3 is dropped and the
             // network's pair 0.4 and 0.5 is used for both edges.
             delay_set_parameter(m.a, DELAY_DRIVE_RISE, 0.3);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_RISE, 0.4);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_FALL, 0.5);
         },
         [](ModelNetwork& m) { return m.a; }, 0, DELAY_MODEL_UNIT_FANOUT,
         "block=(1 1) drive=(0.4 0.5) phase=2 load=1 max=INF"},
        {"unit-fanout, input with both drives",
         [](ModelNetwork& m) {
             // With both edges given, the node's own drive wins over the network default of 0.4.
             delay_set_parameter(m.a, DELAY_DRIVE_RISE, 0.3);
             delay_set_parameter(m.a, DELAY_DRIVE_FALL, 0.35);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_RISE, 0.4);
         },
         [](ModelNetwork& m) { return m.a; }, 0, DELAY_MODEL_UNIT_FANOUT,
         "block=(1 1) drive=(0.3 0.35) phase=2 load=1 max=INF"},
        {"unit-fanout, output with half a default drive",
         [](ModelNetwork& m) {
             // Unlike a node's own pair, the defaults are used edge by edge: the rise is 0.4 as
             // set, while the fall keeps the 0.2 of the unit-fanout model.
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_RISE, 0.4);
         },
         [](ModelNetwork& m) { return m.out; }, 0, DELAY_MODEL_UNIT_FANOUT,
         "block=(1 1) drive=(0.4 0.2) phase=2 load=1 max=INF"},
        {"library, output with only its load",
         [](ModelNetwork& m) { delay_set_parameter(m.out, DELAY_OUTPUT_LOAD, 2.0); },
         [](ModelNetwork& m) { return m.out; }, 0, DELAY_MODEL_LIBRARY,
         "block=(0 0) drive=(0 0) phase=2 load=2 max=INF"},
        {"mapped, input completed from the defaults",
         [](ModelNetwork& m) {
             // Here the fields are completed one at a time. The fall block of 0.7 and the phase
             // are the node's own, drive, load and maximum load come from the network, and the
             // rise block, given by neither, becomes 0. The default output load of 3 serves an
             // input too.
             delay_set_parameter(m.a, DELAY_PHASE, DELAY_PHASE_VALUE_INVERTING);
             delay_set_parameter(m.a, DELAY_BLOCK_FALL, 0.7);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_RISE, 0.4);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_DRIVE_FALL, 0.5);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_MAX_INPUT_LOAD, 7.0);
             delay_set_default_parameter(m.network, DELAY_DEFAULT_OUTPUT_LOAD, 3.0);
         },
         [](ModelNetwork& m) { return m.a; }, 0, DELAY_MODEL_MAPPED,
         "block=(0 0.7) drive=(0.4 0.5) phase=1 load=3 max=7"},
        {"tdc, input without settings or defaults", none, [](ModelNetwork& m) { return m.b; }, 0,
         DELAY_MODEL_TDC, "block=(0 0) drive=(0 0) phase=2 load=0 max=INF"},
    };
    for (const PinCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew in each round, so parameters set by one case cannot reach the next.
        ModelNetwork m;
        c.set(m);
        EXPECT_EQ(pin_text(get_pin_delay(c.node(m), c.pin, c.model)), c.record);
    }
}

// Entry k of the table, counted from 0, is the load for k + 1 fanouts. Past its end a non-zero
// slope gives slope times fanouts, 0.25 * 4 = 1.0, without regard to the table. With no slope the
// last step is repeated: 0.3 + 2 * (0.3 - 0.1) = 0.7 for four fanouts. A single entry has no step
// and stays constant.
TEST(DelayModels, WireLoadsByFanoutCount) {
    start_delay();
    const struct {
        const char* what;
        std::vector<double> table;
        double slope;
        int fanouts;
        double load;
    } cases[] = {
        {"no fanouts", {0.1, 0.3}, DELAY_NOT_SET, 0, 0.0},
        {"one fanout", {0.1, 0.3}, DELAY_NOT_SET, 1, 0.1},
        {"two fanouts", {0.1, 0.3}, DELAY_NOT_SET, 2, 0.3},
        {"beyond the table: extrapolated", {0.1, 0.3}, DELAY_NOT_SET, 4, 0.7},
        {"beyond the table: the slope", {0.1, 0.3}, 0.25, 4, 1.0},
        {"within the table despite the slope", {0.1, 0.3}, 0.25, 2, 0.3},
        {"a zero slope does not count", {0.1, 0.3}, 0.0, 3, 0.5},
        {"one entry: that entry", {0.2}, DELAY_NOT_SET, 3, 0.2},
        {"no entries", {}, DELAY_NOT_SET, 3, 0.0},
        {"no entries: the slope", {}, 0.5, 3, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = network_alloc();
        // Each call appends one entry, so the order of the calls decides which fanout count an
        // entry belongs to.
        for (double entry : c.table)
            delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, entry);
        // Passing DELAY_NOT_SET leaves the slope as if it had not been given.
        delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, c.slope);
        // The extrapolated loads come from floating-point differences, so they are compared with a
        // tolerance.
        EXPECT_NEAR(compute_wire_load(network, c.fanouts), c.load, 1e-12);
        network_free(network);
    }

    /* no network; a network without a record gets one */
    EXPECT_EQ(compute_wire_load(nullptr, 3), 0.0);
    // Asking for a load is enough to create the record of the network, even though the answer is 0
    // and nothing was set.
    network_t* network = network_alloc();
    EXPECT_EQ(compute_wire_load(network, 3), 0.0);
    EXPECT_NE(network->default_delay, nullptr);
    network_free(network);
}

} // namespace
