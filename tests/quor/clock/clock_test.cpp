// Clocks of a network: dependencies between edges, values in two settings,
// copies with the network, errors and the tracing back to a clock.
#include <gtest/gtest.h>

#include <string>

#include "../delay/delay_test_support.h"
#include "clock/clock.h"
#include "error/error.h"
#include "list/list.h"
#include "network/network.h"

namespace {

using namespace delay_test;

// A network with clocks of the given names, every edge at `nominal`.
network_t* with_clocks(std::initializer_list<const char*> names, double nominal = 50.0) {
    // The caller owns the network and frees it with network_free, clocks included.
    network_t* network = network_alloc();
    for (const char* name : names) {
        clock_rec_t* clock = clock_create(name);
        // Must come before the parameters are set, since a clock outside a network refuses them.
        clock_add_to_network(network, clock);
        clock_set_parameter(clock, CLOCK_RISE, CLOCK_NOMINAL, nominal);
        clock_set_parameter(clock, CLOCK_FALL, CLOCK_NOMINAL, nominal);
    }
    return network;
}

// "r'a f'b ..." of an edge's dependent edges, in list order.
std::string dependents(network_t* network, const char* name, int edge) {
    std::string text;
    lsGen_t* gen = clock_gen_dependency(clock_get_by_name(network, name), edge);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        clock_edge_t* other = (clock_edge_t*)data;
        // A nonzero transition is a falling edge. The separator goes in front of all but the first
        // entry, giving for example "r'b f'c".
        text += std::string(text.empty() ? "" : " ") + (other->transition ? "f'" : "r'") +
                other->clock->name;
    }
    lsFinish(gen);
    return text;
}

TEST(Clock, EdgesOfEqualPositionBecomeDependent) {
    network_t* network = with_clocks({"a", "b"});
    clock_rec_t* a = clock_get_by_name(network, "a");
    clock_rec_t* b = clock_get_by_name(network, "b");
    // Both rising edges stand at 50, so the link is accepted, and one call enters it in both
    // lists.
    EXPECT_EQ(clock_add_dependency(a, CLOCK_RISE, b, CLOCK_RISE), 1);
    EXPECT_EQ(dependents(network, "a", CLOCK_RISE), "r'b");
    EXPECT_EQ(dependents(network, "b", CLOCK_RISE), "r'a");

    // Moves only a's falling edge, to 25 against b's 50. The link is then refused with 0 and
    // neither list changes.
    clock_set_parameter(a, CLOCK_FALL, CLOCK_NOMINAL, 25.0);
    EXPECT_EQ(clock_add_dependency(a, CLOCK_FALL, b, CLOCK_FALL), 0);
    EXPECT_EQ(clock_num_dependent_edges(a, CLOCK_FALL), 0);
    EXPECT_EQ(clock_num_dependent_edges(b, CLOCK_FALL), 0);
    network_free(network);
}

TEST(Clock, DependenciesFormOneClass) {
    network_t* network = with_clocks({"a", "b", "c"});
    clock_rec_t* a = clock_get_by_name(network, "a");
    clock_rec_t* b = clock_get_by_name(network, "b");
    clock_rec_t* c = clock_get_by_name(network, "c");
    ASSERT_EQ(clock_add_dependency(a, CLOCK_RISE, b, CLOCK_RISE), 1);
    // Names only b and c, yet a's rising edge is linked to c as well, because it is already in b's
    // class. All edges stand at 50, so positions do not get in the way.
    ASSERT_EQ(clock_add_dependency(b, CLOCK_RISE, c, CLOCK_FALL), 1);
    EXPECT_EQ(dependents(network, "a", CLOCK_RISE), "r'b f'c");
    EXPECT_EQ(dependents(network, "b", CLOCK_RISE), "r'a f'c");
    EXPECT_EQ(dependents(network, "c", CLOCK_FALL), "r'b r'a");

    /* deleting a clock takes it out of the class */
    ASSERT_EQ(clock_delete_from_network(network, b), 1);
    // The link between a and c outlives b, although it came about through b.
    EXPECT_EQ(dependents(network, "a", CLOCK_RISE), "f'c");
    EXPECT_EQ(dependents(network, "c", CLOCK_FALL), "r'a");
    network_free(network);
}

TEST(Clock, NominalReachesTheClassOfTheCurrentSettingOnly) {
    network_t* network = with_clocks({"a", "b", "c"});
    clock_rec_t* a = clock_get_by_name(network, "a");
    clock_rec_t* b = clock_get_by_name(network, "b");
    clock_rec_t* c = clock_get_by_name(network, "c");
    clock_add_dependency(a, CLOCK_RISE, b, CLOCK_RISE);
    clock_add_dependency(a, CLOCK_RISE, c, CLOCK_FALL);
    // One call moves three edges to 30: a's rise and the two linked to it. The rising edge of c is
    // outside the class and stays at 50.
    ASSERT_EQ(clock_set_parameter(a, CLOCK_RISE, CLOCK_NOMINAL, 30.0), 1);
    EXPECT_EQ(clock_get_parameter(b, CLOCK_RISE, CLOCK_NOMINAL), 30.0);
    EXPECT_EQ(clock_get_parameter(c, CLOCK_FALL, CLOCK_NOMINAL), 30.0);
    EXPECT_EQ(clock_get_parameter(c, CLOCK_RISE, CLOCK_NOMINAL), 50.0);
    clock_set_current_setting(network, CLOCK_WORKING);
    // Values and dependencies belong to a setting. Nothing was stored in the working one, so the
    // position reads as -1, the mark of an unset value, and the class is empty.
    EXPECT_EQ(clock_get_parameter(b, CLOCK_RISE, CLOCK_NOMINAL), -1.0);
    EXPECT_EQ(clock_num_dependent_edges(a, CLOCK_RISE), 0);
    network_free(network);
}

TEST(Clock, NominalAsTime) {
    network_t* network = with_clocks({"a"});
    clock_rec_t* a = clock_get_by_name(network, "a");
    // Without a cycle time there is nothing to scale by, and the result is -1. The nominal
    // position is a percentage of the cycle: 50 of 20.0 gives 10.0.
    EXPECT_EQ(clock_get_parameter(a, CLOCK_RISE, CLOCK_NOMINAL_TIME), -1.0);
    clock_set_cycletime(network, 20.0);
    EXPECT_DOUBLE_EQ(clock_get_parameter(a, CLOCK_RISE, CLOCK_NOMINAL_TIME), 10.0);
    network_free(network);
}

TEST(Clock, CopyKeepsBothSettings) {
    network_t* network = with_clocks({"a", "b"});
    clock_rec_t* a = clock_get_by_name(network, "a");
    clock_rec_t* b = clock_get_by_name(network, "b");
    // Made in the specification setting, where both edges are at 50. The writes after the switch
    // below land in the working setting, so the two settings end up with different cycle times and
    // links.
    clock_add_dependency(a, CLOCK_RISE, b, CLOCK_FALL);
    clock_set_parameter(a, CLOCK_FALL, CLOCK_UPPER_RANGE, 7.0);
    clock_set_cycletime(network, 10.0);
    clock_set_current_setting(network, CLOCK_WORKING);
    clock_set_cycletime(network, 12.0);
    // Both positions must be in place before the link, as edges at different positions are
    // refused.
    clock_set_parameter(a, CLOCK_FALL, CLOCK_NOMINAL, 40.0);
    clock_set_parameter(b, CLOCK_FALL, CLOCK_NOMINAL, 40.0);
    clock_add_dependency(a, CLOCK_FALL, b, CLOCK_FALL);

    network_t* copy = network_dup(network);
    EXPECT_EQ(clock_get_current_setting(copy), CLOCK_WORKING);
    // Copying has to visit both settings and must leave the source in the one it was in.
    EXPECT_EQ(clock_get_current_setting(network), CLOCK_WORKING);
    EXPECT_EQ(network_num_clock(copy), 2);
    EXPECT_EQ(clock_get_cycletime(copy), 12.0);
    EXPECT_EQ(clock_get_parameter(clock_get_by_name(copy, "b"), CLOCK_FALL, CLOCK_NOMINAL), 40.0);
    EXPECT_EQ(dependents(copy, "a", CLOCK_FALL), "f'b");
    // The rising edge was linked in the other setting only, so a link here would mean that the
    // copy mixed the two.
    EXPECT_EQ(dependents(copy, "a", CLOCK_RISE), "");
    clock_set_current_setting(copy, CLOCK_SPECIFICATION);
    EXPECT_EQ(clock_get_cycletime(copy), 10.0);
    EXPECT_EQ(clock_get_parameter(clock_get_by_name(copy, "a"), CLOCK_FALL, CLOCK_UPPER_RANGE),
              7.0);
    EXPECT_EQ(dependents(copy, "a", CLOCK_RISE), "f'b");
    EXPECT_EQ(dependents(copy, "a", CLOCK_FALL), "");
    network_free(copy);
    network_free(network);
}

TEST(Clock, ErrorsGoToTheErrorBuffer) {
    // Empties the buffer, so that the comparison below sees just the message of the failed call.
    error_init();
    clock_rec_t* loose = clock_create("x");
    EXPECT_EQ(clock_set_parameter(loose, CLOCK_RISE, CLOCK_NOMINAL, 1.0), 0);
    EXPECT_STREQ(error_string(), "Clock not part of network\n");
    // Counting the dependents of a loose clock gives 0, whereas clock_gen_dependency on one
    // aborts.
    EXPECT_EQ(clock_num_dependent_edges(loose, CLOCK_RISE), 0);

    error_init();
    network_t* one = with_clocks({"a"});
    network_t* other = with_clocks({"a"});
    // The network other has a clock named "a" too, but the clock passed belongs to one: membership
    // counts, not the name.
    EXPECT_EQ(clock_delete_from_network(other, clock_get_by_name(one, "a")), 0);
    EXPECT_STREQ(error_string(), "Clock is not part of network\n");
    EXPECT_EQ(clock_add_to_network(one, loose), 1);
    clock_rec_t* twin = clock_create("a");
    // A name can be taken once per network. The refused clock stays with the caller, who has to
    // free it, and the count of 2 covers "a" and "x".
    EXPECT_EQ(clock_add_to_network(one, twin), 0);
    clock_free(twin);
    EXPECT_EQ(network_num_clock(one), 2);
    network_free(one);
    network_free(other);
}

TEST(Clock, TraceThroughAnInverter) {
    start_delay();
    network_t* network = network_alloc();
    node_t* clk = add_input(network, "clk");
    // The cover "0" makes x true when clk is 0, so x inverts its input.
    node_t* x = add_internal(network, "x", {clk}, {"0"});
    node_t* out = add_output(network, x, "out");
    // The clock carries the name of the primary input, which is how the trace from the output
    // finds it.
    clock_add_to_network(network, clock_create("clk"));

    delay_time_t delay;
    // Starts at a value the test does not expect, so the 1 below must have been written by the
    // call.
    int phase = -1;
    clock_rec_t* clock = clock_get_transitive_clock(network, out, DELAY_MODEL_UNIT, &delay, &phase);
    ASSERT_EQ(clock, clock_get_by_name(network, "clk"));
    EXPECT_EQ(phase, 1);
    delay_time_t pin = delay_node_pin(x, 0, DELAY_MODEL_UNIT);
    EXPECT_EQ(time_text(delay), time_text(pin));
    // Rules out a match of two zero delays, which would prove nothing about the sum along the
    // path.
    EXPECT_NE(time_text(delay), "(0 0)");

    node_t* other = add_input(network, "d");
    // The input "d" has no clock of its name, so the trace ends with nullptr.
    EXPECT_EQ(clock_get_transitive_clock(network, other, DELAY_MODEL_UNIT, &delay, &phase),
              nullptr);
    network_free(network);
}

} // namespace
