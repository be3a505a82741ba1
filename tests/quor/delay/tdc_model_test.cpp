// The tdc model's pin records: inputs ordered by arrival, cut into groups,
// each group charged by the lines it combines, the records written at the
// fanin positions and computed again once the node is invalidated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delay/delay_internal.h"
#include "delay/tdc_internal.h"
#include "delay_test_support.h"

namespace {

using delay_test::add_input;
using delay_test::add_internal;
using delay_test::add_output;
using delay_test::value_text;

// A network with inputs i0, i1, ... arriving at the given times, one node n
// over them with the given cover, read by `fanouts` outputs.
struct TdcNetwork {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    node_t* node;

    TdcNetwork(const std::vector<double>& arrivals, const std::vector<std::string>& cubes,
               int fanouts = 1) {
        delay_test::start_delay();
        for (std::size_t i = 0; i < arrivals.size(); i++) {
            inputs.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));
            delay_node_record(inputs.back())->arrival = {arrivals[i], arrivals[i]};
        }
        node = add_internal(network, "n", inputs, cubes);
        for (int k = 0; k < fanouts; k++)
            add_output(network, node, ("o" + std::to_string(k)).c_str());
    }
    ~TdcNetwork() { network_free(network); }

    // The tdc block of every fanin, in fanin order.
    std::string blocks() {
        std::string text;
        for (int pin = 0; pin < node->nin; pin++)
            text += value_text(get_pin_delay(node, pin, DELAY_MODEL_TDC)->block.rise) + " ";
        return text;
    }
};

void default_params() {
    FILE* saved = quorout;
    quorout = tmpfile();
    delay_set_tdc_params(nullptr);
    fclose(quorout);
    quorout = saved;
}

TEST(TdcModel, BlocksOfGroupedInputs) {
    default_params();
    struct Case {
        const char* title;
        std::vector<double> arrivals;
        std::vector<std::string> cubes;
        int fanouts;
        std::string blocks;
    };
    const Case cases[] = {
        /* one group, m = 1, width 1: x + 0.2 per fanout */
        {"one input, two fanouts", {0}, {"0"}, 2, "0.75 "},
        /* one group of four: x + y log2(4), one node per level */
        {"four inputs arriving together", {0, 0, 0, 0}, {"1111"}, 1, "1.75 1.75 1.75 1.75 "},
        /* a multiplexer i0 ? i1 : i2 arriving together: one group of three,
           i1 on top, two distinct nodes on the level of i2, so width 2:
           x + y log2(3) + z log2(2) + 0.2 */
        {"a multiplexer: one group with the width term",
         {0, 0, 0},
         {"11-", "0-1"},
         1,
         "2.0009775 2.0009775 2.0009775 "},
        {"a late input opens a second group fed by one line", {5, 0}, {"11"}, 1, "1.15 1.5 "},
        {"the same records land at the fanin positions in the other order",
         {0, 5},
         {"11"},
         1,
         "1.5 1.15 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TdcNetwork net(c.arrivals, c.cubes, c.fanouts);
        EXPECT_EQ(net.blocks(), c.blocks);
        EXPECT_EQ(delay_node_record(net.node)->pin_tag, DELAY_MODEL_TDC);
        const delay_pin_t* pin = get_pin_delay(net.node, 0, DELAY_MODEL_TDC);
        EXPECT_EQ(delay_test::time_text(pin->drive), "(1 1)");
        EXPECT_EQ(pin->phase, DELAY_PHASE_INVERTING);
    }
}

TEST(TdcModel, ArrivalOrderKeepsTheFirstOfEqualArrivalsInFront) {
    struct Case {
        std::vector<double> arrivals;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 2, 1}},
        {{3, 1, 1, 2}, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> cube = {std::string(c.arrivals.size(), '1')};
        TdcNetwork net(c.arrivals, cube);
        tdc_state_t state;
        tdc_sort_inputs(&state, net.node);
        EXPECT_EQ(state.order, c.order);
        /* the latest input is variable 0 */
        EXPECT_EQ(state.index.front(), (int)c.arrivals.size() - 1);
        EXPECT_EQ(state.index.back(), 0);
        tdc_release(&state);
    }
}

TEST(TdcModel, NodeWithoutFaninsGetsNoRecords) {
    default_params();
    TdcNetwork net({}, {""});
    compute_tdc_params(net.node, 2);
    EXPECT_EQ(delay_node_record(net.node)->pin_tag, DELAY_MODEL_TDC);
    EXPECT_EQ(delay_node_record(net.node)->pin_count, 0);
}

TEST(TdcModel, RecordsAreComputedAgainAfterInvalidation) {
    default_params();
    TdcNetwork net({5, 0}, {"11"});
    EXPECT_EQ(net.blocks(), "1.15 1.5 ");

    /* new arrivals alone keep the records */
    delay_node_record(net.inputs[0])->arrival = {0, 0};
    delay_node_record(net.inputs[1])->arrival = {5, 5};
    EXPECT_EQ(net.blocks(), "1.15 1.5 ");

    /* invalidated, the node gets records from the current arrivals */
    delay_invalid(net.node);
    EXPECT_EQ(delay_node_record(net.node)->pin_tag, DELAY_MODEL_UNKNOWN);
    EXPECT_EQ(net.blocks(), "1.5 1.15 ");
}

TEST(TdcModel, FactoredNetworkComputesTheFirstOutputWithItsSettings) {
    default_params();
    /* out = a b + c, with a arriving late */
    TdcNetwork net({4, 0, 1}, {"11-", "--1"});
    struct Setting {
        const char* node;
        delay_param_t param;
        double value;
    };
    const Setting settings[] = {
        {"i0", DELAY_ARRIVAL_RISE, 4.0},  {"i0", DELAY_ARRIVAL_FALL, 4.5},
        {"i1", DELAY_DRIVE_RISE, 0.25},   {"i1", DELAY_DRIVE_FALL, 0.5},
        {"o0", DELAY_REQUIRED_RISE, 7.0}, {"o0", DELAY_REQUIRED_FALL, 8.0},
        {"o0", DELAY_OUTPUT_LOAD, 2.0},
    };
    for (const Setting& s : settings)
        delay_set_parameter(network_find_node(net.network, s.node), s.param, s.value);
    delay_set_default_parameter(net.network, DELAY_WIRE_LOAD_SLOPE, 0.125);

    network_t* rebuilt = tdc_factor_network(net.network);
    EXPECT_EQ(network_num_po(rebuilt), 1);
    EXPECT_STREQ(network_get_po(rebuilt, 0)->name, "o0");
    EXPECT_EQ(network_verify(net.network, rebuilt, 0), 1);
    for (const Setting& s : settings) {
        node_t* copy = network_find_node(rebuilt, s.node);
        ASSERT_NE(copy, nullptr) << s.node;
        EXPECT_EQ(delay_get_parameter(copy, s.param), s.value) << s.node << " " << s.param;
    }
    EXPECT_EQ(delay_get_default_parameter(rebuilt, DELAY_WIRE_LOAD_SLOPE), 0.125);
    network_free(rebuilt);
}

TEST(TdcModel, FactoredNetworkOfADriverWithoutFanins) {
    delay_test::start_delay();
    default_params();
    struct Case {
        const char* title;
        int driver; // constant 0, constant 1, or 2: the input itself
    } cases[] = {
        {"constant 0", 0},
        {"constant 1", 1},
        {"the output reads the input directly", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        network_t* network = network_alloc();
        node_t* a = add_input(network, "a");
        delay_set_parameter(a, DELAY_ARRIVAL_RISE, 3.0);
        delay_set_parameter(a, DELAY_ARRIVAL_FALL, 3.0);
        node_t* driver = a;
        if (c.driver != 2) {
            driver = node_constant(c.driver);
            driver->name = util_strsav("k");
            network_add_node(network, driver);
        }
        add_output(network, driver, "out");

        network_t* rebuilt = tdc_factor_network(network);
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_EQ(network_num_po(rebuilt), 1);
        EXPECT_STREQ(network_get_po(rebuilt, 0)->name, "out");
        EXPECT_EQ(network_verify(network, rebuilt, 0), 1) << error_string();
        EXPECT_EQ(network_num_internal(rebuilt), c.driver == 2 ? 0 : 1);
        if (c.driver == 2) {
            node_t* input = network_find_node(rebuilt, "a");
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(delay_get_parameter(input, DELAY_ARRIVAL_RISE), 3.0);
        }
        network_free(rebuilt);
        network_free(network);
    }
}

} // namespace
