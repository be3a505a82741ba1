// Delay records and parameters: shared parameter fields, phases, network
// defaults and the wire-load table, terminal queries, copies of node and
// network records, handing settings away, and the printed wire loads.
#include <gtest/gtest.h>

#include <string>

#include "../stream_text.h"
#include "array/array.h"
#include "clock/clock.h"
#include "delay/delay_internal.h"
#include "delay_test_support.h"
#include "util/util.h"

namespace {

using namespace delay_test;

// Gives each test a small network: an input a, an inverter x of it, and an output of x.
class DelayRecords : public testing::Test {
  protected:
    // The package is started before any node is made, because nodes receive their delay record at
    // allocation and the tests read delay_slot without checking it.
    void SetUp() override {
        start_delay();
        network = network_alloc();
        input = add_input(network, "a");
        gate = add_internal(network, "x", {input}, {"0"});
        output = add_output(network, gate, "out");
    }
    // Frees whatever network the member holds at the end, so a test that frees it early has to put
    // another one in its place.
    void TearDown() override { network_free(network); }

    network_t* network = nullptr;
    // The three nodes belong to the network and become invalid with it.
    node_t* input = nullptr;
    node_t* gate = nullptr;
    node_t* output = nullptr;
};

// Load, rise time and fall time each have one field behind two codes, an input-side and an
// output-side name. What is set under one code is read under the other; block, drive and maximum
// load have a code of their own.
TEST_F(DelayRecords, NodeParametersShareFieldsInPairs) {
    const struct {
        delay_param_t set, read;
    } cases[] = {
        {DELAY_OUTPUT_LOAD, DELAY_INPUT_LOAD},        {DELAY_INPUT_LOAD, DELAY_OUTPUT_LOAD},
        {DELAY_ARRIVAL_RISE, DELAY_REQUIRED_RISE},    {DELAY_REQUIRED_RISE, DELAY_ARRIVAL_RISE},
        {DELAY_ARRIVAL_FALL, DELAY_REQUIRED_FALL},    {DELAY_REQUIRED_FALL, DELAY_ARRIVAL_FALL},
        {DELAY_BLOCK_RISE, DELAY_BLOCK_RISE},         {DELAY_BLOCK_FALL, DELAY_BLOCK_FALL},
        {DELAY_DRIVE_RISE, DELAY_DRIVE_RISE},         {DELAY_DRIVE_FALL, DELAY_DRIVE_FALL},
        {DELAY_MAX_INPUT_LOAD, DELAY_MAX_INPUT_LOAD},
    };
    double value = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // A new value for each case, starting at 2, so that what an earlier case left in a shared
        // field cannot pass for the present one.
        value += 1.0;
        delay_set_parameter(gate, c.set, value);
        EXPECT_EQ(delay_get_parameter(gate, c.read), value);
    }

    /* an arrival, then a required time: only the required time is left */
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, 1.0);
    // Overwrites the 1.0 just given as an arrival. A node can therefore not hold both times, and
    // the later call decides.
    delay_set_parameter(input, DELAY_REQUIRED_RISE, 2.0);
    EXPECT_EQ(delay_get_parameter(input, DELAY_ARRIVAL_RISE), 2.0);

    /* phases read back as they were set */
    for (double phase :
         {DELAY_PHASE_VALUE_INVERTING, DELAY_PHASE_VALUE_NONINVERTING, DELAY_PHASE_VALUE_NEITHER}) {
        // Phases pass through the interface as doubles although the record holds a phase code, so
        // each of the three values has to survive the conversion both ways.
        delay_set_parameter(gate, DELAY_PHASE, phase);
        EXPECT_EQ(delay_get_parameter(gate, DELAY_PHASE), phase);
    }
}

// The loops step through the codes as integers and so rely on the network defaults being
// consecutive in the enum. DELAY_ADD_WIRE_LOAD has to lie outside that range, since reading it
// stops the program.
TEST_F(DelayRecords, NetworkDefaultsAndTheWireLoadTable) {
    /* a fresh record: nothing given */
    for (int code = DELAY_WIRE_LOAD_SLOPE; code <= DELAY_DEFAULT_MAX_INPUT_LOAD; code++)
        EXPECT_EQ(delay_get_default_parameter(network, (delay_param_t)code), DELAY_NOT_SET);
    for (int code = DELAY_WIRE_LOAD_SLOPE; code <= DELAY_DEFAULT_MAX_INPUT_LOAD; code++) {
        // Half the code gives each parameter a different value.
        delay_set_default_parameter(network, (delay_param_t)code, code * 0.5);
        EXPECT_EQ(delay_get_default_parameter(network, (delay_param_t)code), code * 0.5);
    }

    /* a negative wire load empties the table */
    delay_network_t* record = network->default_delay;
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.5);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 1.0);
    // The count and the array are checked together because a table is described by both: two
    // entries, the second at index 1.
    EXPECT_EQ(record->wire_load_count, 2);
    EXPECT_EQ(array_item(double, record->wire_loads, 1), 1.0);
    // A negative value is not stored. It drops the array and resets the count, which is the way to
    // start a new table.
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, -1.0);
    EXPECT_EQ(record->wire_load_count, 0);
    EXPECT_EQ(record->wire_loads, nullptr);
    // Zero is an ordinary entry, not a request to empty the table, and adding it after a reset
    // creates the array again.
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.0);
    EXPECT_EQ(record->wire_load_count, 1);
}

TEST_F(DelayRecords, TerminalQueriesAnswerOnlyForGivenValues) {
    // Values no query would return here, so that a query answering 0 can be seen to leave its
    // result untouched.
    delay_time_t time = {-1.0, -1.0};
    double value = -1.0;

    /* only the rise drive given */
    delay_set_parameter(input, DELAY_DRIVE_RISE, 0.3);
    // A drive is reported when both edges are known. With the rise alone the answer is 0 and the
    // time stays at (-1 -1).
    EXPECT_EQ(delay_get_pi_drive(input, &time), 0);
    EXPECT_EQ(time_text(time), "(-1 -1)");
    delay_set_parameter(input, DELAY_DRIVE_FALL, 0.4);
    EXPECT_EQ(delay_get_pi_drive(input, &time), 1);
    EXPECT_EQ(time_text(time), "(0.3 0.4)");

    /* the other queries, given and not */
    EXPECT_EQ(delay_get_pi_arrival_time(input, &time), 0);
    // The load limit is independent of the drives, so giving those did not make it available.
    EXPECT_EQ(delay_get_pi_load_limit(input, &value), 0);
    delay_set_parameter(input, DELAY_MAX_INPUT_LOAD, 4.0);
    EXPECT_EQ(delay_get_pi_load_limit(input, &value), 1);
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(delay_get_po_load(output, &value), 0);
    EXPECT_EQ(delay_get_po_required_time(output, &time), 0);
    // Asking a terminal of the right type creates its settings even when the answer is 0. The last
    // check of this test shows the contrast: the refused query on the gate leaves its settings
    // null.
    EXPECT_NE(((delay_node_t*)output->delay_slot)->settings, nullptr);
    // Both edges are needed for the required time too.
    delay_set_parameter(output, DELAY_REQUIRED_RISE, 5.0);
    delay_set_parameter(output, DELAY_REQUIRED_FALL, 6.0);
    EXPECT_EQ(delay_get_po_required_time(output, &time), 1);
    EXPECT_EQ(time_text(time), "(5 6)");

    /* nodes of the wrong type: 0, and no settings made */
    EXPECT_EQ(delay_get_pi_drive(output, &time), 0);
    // The type is tested before the value: the load of an input is refused even though that node
    // has settings.
    EXPECT_EQ(delay_get_po_load(input, &value), 0);
    EXPECT_EQ(delay_get_pi_arrival_time(gate, &time), 0);
    EXPECT_EQ(((delay_node_t*)gate->delay_slot)->settings, nullptr);
}

// Runs once with a tag that marks the pins as stale and once with a valid one. Pins are copied in
// the second case alone, while times, load, clock name and settings are copied in both.
TEST_F(DelayRecords, NodeCopiesTakeValidPinsOnly) {
    for (int tag : {DELAY_MODEL_UNKNOWN, DELAY_MODEL_MAPPED}) {
        SCOPED_TRACE(tag);
        // This node stands outside any network, so the test has to free it and its copy itself.
        node_t* source = node_alloc();
        delay_node_t* record = (delay_node_t*)source->delay_slot;
        delay_size_pins(record, 2);
        record->pins[1]->load = 3.0;
        record->pin_tag = tag;
        record->arrival = {1.0, 2.0};
        record->load = 4.0;
        // The name is allocated because the record owns it and it goes away with the node; a
        // string literal could not be freed.
        record->synch_clock_name = util_strsav("clk");
        record->synch_edge = 1;
        delay_set_parameter(source, DELAY_BLOCK_RISE, 5.0);

        node_t* copy = node_dup(source);
        // The source goes before the copy is read, so a pin or name shared between the two would
        // be caught as freed memory.
        node_free(source);
        delay_node_t* copied = (delay_node_t*)copy->delay_slot;
        EXPECT_EQ(copied->pin_tag, tag);
        if (tag == DELAY_MODEL_UNKNOWN) {
            EXPECT_EQ(copied->pin_count, 0);
            EXPECT_EQ(copied->pins, nullptr);
        } else {
            // Fatal, as the next check reads pins[1].
            ASSERT_EQ(copied->pin_count, 2);
            EXPECT_EQ(copied->pins[1]->load, 3.0);
        }
        EXPECT_EQ(time_text(copied->arrival), "(1 2)");
        EXPECT_EQ(copied->load, 4.0);
        EXPECT_STREQ(copied->synch_clock_name, "clk");
        EXPECT_EQ(copied->synch_edge, 1);
        EXPECT_EQ(delay_get_parameter(copy, DELAY_BLOCK_RISE), 5.0);
        node_free(copy);
    }
}

// Resizing keeps the surviving pin records at their addresses, so pointers to them remain usable.
// New records start with DELAY_NOT_SET in the numeric fields and phase 0.
TEST_F(DelayRecords, PinArraysKeepTheirPlacesWhenResized) {
    delay_node_t* record = (delay_node_t*)gate->delay_slot;
    delay_size_pins(record, 3);
    EXPECT_EQ(pin_text(record->pins[2]),
              "block=(-1234567 -1234567) drive=(-1234567 -1234567) phase=0 load=-1234567 "
              "max=-1234567");
    delay_pin_t* first = record->pins[0];
    // Shrinking from three to one drops the records at the end, and a size of 0 gives up the array
    // itself.
    delay_size_pins(record, 1);
    EXPECT_EQ(record->pin_count, 1);
    EXPECT_EQ(record->pins[0], first);
    delay_size_pins(record, 0);
    EXPECT_EQ(record->pins, nullptr);

    /* invalidation marks the pins stale */
    record->pin_tag = DELAY_MODEL_MAPPED;
    // Changing a node makes its pin delays out of date. The tag is what records this, and no pins
    // need to exist for it.
    node_invalid(gate);
    EXPECT_EQ(record->pin_tag, DELAY_MODEL_UNKNOWN);
}

// Covers both the record of the network, with its wire-load table, and the settings of a node.
TEST_F(DelayRecords, NetworkCopiesShareNothing) {
    delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, 0.25);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.1);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.3);
    delay_set_default_parameter(network, DELAY_DEFAULT_ARRIVAL_FALL, 2.0);
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, 1.5);

    /* the source is released before the copy is read */
    network_t* copy = network_dup(network);
    // An empty network takes the place of the freed one so that TearDown has something to free.
    // The fixture's input, gate and output are gone from here on.
    network_free(network);
    network = network_alloc();
    delay_network_t* record = copy->default_delay;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->wire_load_slope, 0.25);
    ASSERT_EQ(record->wire_load_count, 2);
    EXPECT_EQ(array_item(double, record->wire_loads, 0), 0.1);
    EXPECT_EQ(array_item(double, record->wire_loads, 1), 0.3);
    // The fall was given and the rise was not, so the rise still shows the unset value in the
    // copy.
    EXPECT_EQ(time_text(record->default_arrival), "(-1234567 2)");
    EXPECT_EQ(pin_text(&record->default_terminal), pin_text(&delay_unspecified_terminal));
    EXPECT_EQ(delay_get_parameter(network_find_node(copy, "a"), DELAY_ARRIVAL_RISE), 1.5);
    network_free(copy);

    /* no record, no copy */
    copy = network_dup(network);
    // The replacement network has had no default set or read, so it has no record, and copying
    // does not create one.
    EXPECT_EQ(copy->default_delay, nullptr);
    network_free(copy);
}

// The result has one entry per input, in input order: null for a, which has no settings, and a
// record for b. Its rise drive of 0.3 is kept, the fall of 0.5 and the maximum of 7 come from the
// network, and what neither gives becomes 0, with a non-inverting phase.
TEST_F(DelayRecords, SettingsHandedAwayAreCompleted) {
    node_t* second = add_input(network, "b");
    delay_set_parameter(second, DELAY_DRIVE_RISE, 0.3);
    delay_set_default_parameter(network, DELAY_DEFAULT_DRIVE_FALL, 0.5);
    delay_set_default_parameter(network, DELAY_DEFAULT_MAX_INPUT_LOAD, 7.0);
    delay_pin_t** pins = delay_giveaway_pin_delay(network);
    EXPECT_EQ(pins[0], nullptr);
    ASSERT_NE(pins[1], nullptr);
    EXPECT_EQ(pin_text(pins[1]), "block=(0 0) drive=(0.3 0.5) phase=2 load=0 max=7");
    // Ownership has moved to the caller: the node no longer refers to the record, which is why the
    // test frees the entry and then the array.
    EXPECT_EQ(((delay_node_t*)second->delay_slot)->settings, nullptr);
    FREE(pins[1]);
    FREE(pins);
}

// The load and the required times pass from the driver to the output. The required fall was not
// set on the gate and stays unset, and the block delay of 9 is not a terminal constraint, so it is
// not copied.
TEST_F(DelayRecords, OutputsCopyTheirDriversConstraints) {
    delay_set_parameter(gate, DELAY_OUTPUT_LOAD, 2.5);
    delay_set_parameter(gate, DELAY_REQUIRED_RISE, 3.0);
    delay_set_parameter(gate, DELAY_BLOCK_RISE, 9.0);
    delay_copy_terminal_constraints(output);
    EXPECT_EQ(delay_get_parameter(output, DELAY_OUTPUT_LOAD), 2.5);
    EXPECT_EQ(delay_get_parameter(output, DELAY_REQUIRED_RISE), 3.0);
    EXPECT_EQ(delay_get_parameter(output, DELAY_REQUIRED_FALL), DELAY_NOT_SET);
    EXPECT_EQ(delay_get_parameter(output, DELAY_BLOCK_RISE), DELAY_NOT_SET);

    /* no synchronising edge without a clock of that name */
    ((delay_node_t*)gate->delay_slot)->synch_clock_name = util_strsav("clk");
    // The gate now names a clock the network does not have, so the copy must leave the output
    // without a clock name.
    delay_copy_terminal_constraints(output);
    EXPECT_EQ(((delay_node_t*)output->delay_slot)->synch_clock_name, nullptr);
    clock_edge_t* edge = nullptr;
    int side = -1;
    // The gate has a clock name without a clock behind it and the input has no name at all. Both
    // answer 0, and side keeps its -1.
    EXPECT_EQ(delay_get_synch_edge(gate, edge, &side), 0);
    EXPECT_EQ(delay_get_synch_edge(input, edge, &side), 0);
    EXPECT_EQ(side, -1);
}

// Printing a network without a record creates one, with the slope shown as UNSET. Table entries
// are numbered from one fanout, and values are rounded to three decimals, so 12.3456 prints as
// 12.346.
TEST_F(DelayRecords, PrintedWireLoads) {
    auto printed = [](network_t* network) {
        return stream_text([network](FILE* stream) { delay_print_wire_loads(network, stream); });
    };
    EXPECT_EQ(printed(network), "\t\twire_load slope= UNSET \n");
    EXPECT_NE(network->default_delay, nullptr);
    delay_set_default_parameter(network, DELAY_WIRE_LOAD_SLOPE, 0.25);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 0.1);
    delay_set_default_parameter(network, DELAY_ADD_WIRE_LOAD, 12.3456);
    EXPECT_EQ(printed(network),
              "\t\twire_load slope= 0.250\n\t\tfanout(wire_load)=  1(0.100)  2(12.346)\n");
}

// Names are matched exactly: a capital letter, a trailing blank or an empty name gives
// DELAY_MODEL_UNKNOWN and not an error.
TEST(DelayModelNames, NamesMapToModels) {
    const struct {
        const char* name;
        delay_model_t model;
    } cases[] = {{"unit", DELAY_MODEL_UNIT},       {"unit-fanout", DELAY_MODEL_UNIT_FANOUT},
                 {"library", DELAY_MODEL_LIBRARY}, {"mapped", DELAY_MODEL_MAPPED},
                 {"tdc", DELAY_MODEL_TDC},         {"Unit", DELAY_MODEL_UNKNOWN},
                 {"unit ", DELAY_MODEL_UNKNOWN},   {"", DELAY_MODEL_UNKNOWN}};
    for (const auto& c : cases)
        EXPECT_EQ(delay_get_model_from_name(c.name), c.model) << c.name;
}

} // namespace
