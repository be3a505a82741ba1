// The buffer_opt command around a failing delay trace, the decomposition of
// complex drivers during repowering, and the required time of a node from
// its fanout's.
#include "buffer_test_support.h"
#include "delay/delay_internal.h"
#include "ntbdd/ntbdd.h"
#include "speed/speed.h"
#include "util/util.h"

namespace {

using namespace buffer_test;

const bool started = quor_test::start_environment_once();

// A driver `n` bound to `gate` over inputs a, b (and c for three pins),
// feeding four nand2 sinks with input d.
std::string driver_blif(const char* gate, int pins) {
    // Three pins select the form with input c; any other count gives the two-pin form, where c is
    // declared but unused. The four sinks share d, so n has 4 fanouts whichever gate is chosen.
    std::string text = ".model drv\n.inputs a b c d\n.outputs o1 o2 o3 o4\n.gate ";
    text += gate;
    text += pins == 3 ? " a=a b=b c=c O=n\n" : " a=a b=b O=n\n";
    for (int i = 1; i <= 4; i++)
        text += ".gate nand2 a=n b=d O=o" + std::to_string(i) + "\n";
    return text + ".end\n";
}

int internal_nodes(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    // The comparison adds 0 or 1, so terminals are passed over without a separate branch.
    foreach_node(network, gen, node) count += node->type == NODE_INTERNAL;
    return count;
}

int unbound_nodes(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    // A decomposition creates nodes that need cells of their own; one left without a gate shows up
    // here as a count above 0.
    foreach_node(network, gen, node) count += node->type == NODE_INTERNAL && !lib_gate_of(node);
    return count;
}

class BufferDecomposition : public ::testing::Test {
  protected:
    // Read before the test body, because the driver gates named in the BLIF text must exist in the
    // current library.
    void SetUp() override { read_library("decomposition_library.genlib"); }
};

// The earliest required time and the total load of the node's fanout pins
// other than `skip`.
void fanout_side(node_t* node, node_t* skip, buf_options_t* options, delay_time_t* required,
                 double* load) {
    *required = large_req_time;
    *load = 0.0;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    // The walk goes over pins and not over nodes, so a fanout connected through two pins adds its
    // load twice. With no pins left after skipping, the results stay at the large required time
    // and load 0.
    foreach_fanout_pin(node, gen, fanout, pin) {
        // The inverter is left out of the driver's positive side because its own fanouts are
        // collected separately as the negative side. A null skip matches no fanout, so the whole
        // list is taken.
        if (fanout == skip)
            continue;
        delay_time_t r;
        double l;
        sp_buf_req_time(fanout, options, pin, &r, &l);
        *required = buf_earlier(*required, r);
        *load += l;
    }
}

// Repowering of `n` with decomposition allowed, its fanouts as they are
// (those of the inverter node `m`, when there is one, as negative side):
// the result of sp_replace_cell_strength and the saving.
int repower_driver(network_t* network, delay_time_t* saving) {
    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);
    // Set after buffer_fill_options so that the filled values cannot overwrite it.
    options.decompose = 1;
    buf_set_buffers(network, 0, &options);
    EXPECT_TRUE(delay_trace(network, options.model));
    node_t* driver = network_find_node(network, "n");
    // The networks from driver_blif contain no m, so this is null there and the negative side
    // keeps the large required time and load 0 given below.
    node_t* inverter = network_find_node(network, "m");
    // The driver is annotated after the trace and before its versions are requested.
    sp_buf_annotate_gate(driver, &options);

    int count;
    double* areas;
    // The versions and their areas come back as two allocations that belong to the caller; both
    // are freed below once the replacement has been tried.
    delay_pin_t* versions = sp_get_versions_of_node(driver, &options, &count, &areas);
    delay_time_t pos_required, neg_required = large_req_time;
    double pos_load, neg_load = 0.0;
    fanout_side(driver, inverter, &options, &pos_required, &pos_load);
    if (inverter) {
        sp_buf_annotate_gate(inverter, &options);
        fanout_side(inverter, nullptr, &options, &neg_required, &neg_load);
    }
    // The driver fills both of the first two places, and the inverter may be null.
    buf_fanout_data_t data = {driver, driver, inverter, nullptr, 0, 0, DELAY_INFINITY};
    int result = sp_replace_cell_strength(network, &options, &data, versions, count, pos_required,
                                          neg_required, pos_load, neg_load, saving);
    FREE(versions);
    FREE(areas);
    buf_free_buffers(&options);
    return result;
}

TEST_F(BufferDecomposition, OnlyAFasterDecompositionOfMoreThanTwoInputsReplacesTheDriver) {
    struct Row {
        const char* gate;
        int pins;
        bool replaced;
    } rows[] = {
        {"aoi21", 3, true},  // slow complex gate, faster in simple gates
        {"and2s", 2, false}, // faster decomposition, but two fanins only
        {"nand3", 3, false}, // its own decomposition: no gain
    };
    for (const Row& row : rows) {
        // Adds the gate name to failure messages, which would otherwise not tell the rows apart.
        SCOPED_TRACE(row.gate);
        network_ptr network = network_of_blif(driver_blif(row.gate, row.pins));
        // The copy is held with its deleter, so it is freed even when the fatal check on the
        // driver leaves the test early.
        network_ptr original(network_dup(network.get()), network_free);
        int nodes = internal_nodes(network.get());

        // The start value -1 lets the refused rows prove that the call writes a saving of 0 itself
        // and does not just leave the variable alone.
        delay_time_t saving = {-1.0, -1.0};
        int result = repower_driver(network.get(), &saving);

        // The driver is looked up again by name, since the replacement may rebuild nodes; the root
        // of the new logic has to be found as n.
        node_t* driver = network_find_node(network.get(), "n");
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(result, row.replaced ? 1 : 0);
        EXPECT_EQ(unbound_nodes(network.get()), 0);
        EXPECT_EQ(ntbdd_verify_network(original.get(), network.get(), 0, 0), 1);
        if (row.replaced) {
            EXPECT_GT(saving.rise, 1e-6);
            EXPECT_GT(saving.fall, 1e-6);
            EXPECT_STRNE(lib_gate_name(lib_gate_of(driver)), row.gate);
            // One gate has become several, so the internal node count must rise, while the unbound
            // count above has to stay at 0.
            EXPECT_GT(internal_nodes(network.get()), nodes);
            EXPECT_EQ(network_check(network.get()), 1);
        } else {
            EXPECT_EQ(saving.rise, 0.0);
            EXPECT_EQ(saving.fall, 0.0);
            EXPECT_STREQ(lib_gate_name(lib_gate_of(driver)), row.gate);
            EXPECT_EQ(internal_nodes(network.get()), nodes);
        }
    }
}

// After the driver is decomposed, m must change from inv2 to inv1, its record must say that a gate
// is bound, and it must still hang directly on n. Its two sinks are the negative side passed by
// repower_driver.
TEST_F(BufferDecomposition, TheInverterNodeTakesTheSmallestInverter) {
    /* n drives two sinks and the inverter m (inv2), which drives two more */
    const char* blif = ".model drvinv\n.inputs a b c d\n.outputs o1 o2 o3 o4\n"
                       ".gate aoi21 a=a b=b c=c O=n\n.gate inv2 a=n O=m\n"
                       ".gate nand2 a=n b=d O=o1\n.gate nand2 a=n b=d O=o2\n"
                       ".gate nand2 a=m b=d O=o3\n.gate nand2 a=m b=d O=o4\n.end\n";
    network_ptr network = network_of_blif(blif);
    network_ptr original(network_dup(network.get()), network_free);

    delay_time_t saving;
    ASSERT_EQ(repower_driver(network.get(), &saving), 1);
    node_t* inverter = network_find_node(network.get(), "m");
    EXPECT_STREQ(lib_gate_name(lib_gate_of(inverter)), "inv1");
    EXPECT_EQ(buffer_of(inverter)->kind, BUF_KIND_GATE);
    EXPECT_EQ(node_get_fanin(inverter, 0), network_find_node(network.get(), "n"));
    EXPECT_EQ(unbound_nodes(network.get()), 0);
    EXPECT_EQ(ntbdd_verify_network(original.get(), network.get(), 0, 0), 1);
}

class BufferOptCommand : public ::testing::Test {
  protected:
    void SetUp() override { read_library("buffering_library.genlib"); }
    // Clears the hook also when a test ends early, so the forced failure cannot reach the traces
    // of later tests.
    void TearDown() override { delay_arrival_hook = nullptr; }
};

TEST_F(BufferOptCommand, AFailedTraceLeavesTheTerminalsAsTheyWere) {
    // The command takes the address of a plain network pointer, so ownership is released here and
    // the network is freed by hand at the end.
    network_t* network = network_of_blif(driver_blif("nand2", 2)).release();
    node_t* a = network_find_node(network, "a");
    // Only a gets a drive of its own. The other inputs and the outputs start unset, which makes
    // given values and temporary defaults distinguishable after the command.
    delay_set_parameter(a, DELAY_DRIVE_RISE, 0.5);
    delay_set_parameter(a, DELAY_DRIVE_FALL, 0.5);

    // The hook raises the error while arrival times are computed, hence after the terminal
    // defaults have been put in place.
    delay_arrival_hook = [](node_t*, delay_model_t) { delay_error("forced trace failure"); };
    int status = 1;
    std::string out = quorout_of([&] { status = com_execute(&network, "buffer_opt"); });
    delay_arrival_hook = nullptr;

    EXPECT_EQ(status, 1);
    // Both warnings stand before the failure message, which shows that defaults had been assumed
    // and that there was something to take back.
    EXPECT_EQ(out, "WARNING: Unspecified primary output loads assumed to be 2.0000\n"
                   "WARNING: Unspecified primary input drive assumed to be  (0.2000:0.2000)\n"
                   "forced trace failure\n");
    /* the given drive stays, the defaults are gone again */
    EXPECT_EQ(delay_get_parameter(a, DELAY_DRIVE_RISE), 0.5);
    lsGen_t* gen;
    node_t* terminal;
    foreach_primary_input(network, gen, terminal) {
        if (terminal == a)
            continue;
        EXPECT_EQ(delay_get_parameter(terminal, DELAY_DRIVE_RISE), DELAY_NOT_SET);
        EXPECT_EQ(delay_get_parameter(terminal, DELAY_DRIVE_FALL), DELAY_NOT_SET);
    }
    // No output was given a load, so every one of them must read as unset again, in spite of the
    // 2.0 assumed during the command.
    foreach_primary_output(network, gen, terminal)
        EXPECT_EQ(delay_get_parameter(terminal, DELAY_OUTPUT_LOAD), DELAY_NOT_SET);
    network_free(network);
}

TEST_F(BufferOptCommand, RequiredTimeFromTheFanoutThroughTheTimedPin) {
    network_ptr network = network_of_blif(driver_blif("nand2", 2));
    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);
    buf_set_buffers(network.get(), 0, &options);
    ASSERT_TRUE(delay_trace(network.get(), options.model));
    node_t* n = network_find_node(network.get(), "n");
    node_t* sink = network_find_node(network.get(), "o1");
    sp_buf_annotate_gate(n, &options);
    sp_buf_annotate_gate(sink, &options);
    // The edges get different values so that a swap of rise and fall by the inverting gate becomes
    // visible.
    buffer_of(sink)->required = {9.0, 8.0};

    /* nand2: inverting, block 1, drive 0.4, driving 2.0 + the sink's 1.0 */
    struct Row {
        // The delay is 1 + 0.4 * (2.0 + 1.0) = 2.2. Without a list the sink's record {9, 8}
        // applies, and inversion gives rise 8 - 2.2 = 5.8 and fall 9 - 2.2 = 6.8. With the list,
        // the smallest rise is 5 and the smallest fall is 3, taken from different entries, which
        // gives rise 0.8 and fall 2.8.
        std::vector<delay_time_t> required;
        delay_time_t expected;
    } rows[] = {
        {{}, {8.0 - 2.2, 9.0 - 2.2}},
        {{{5.0, 7.0}, {6.0, 3.0}}, {3.0 - 2.2, 5.0 - 2.2}},
    };
    for (Row& row : rows) {
        sp_buf_compute_req_time(n, options.model, row.required.data(), (int)row.required.size(),
                                2.0, sink);
        EXPECT_NEAR(buffer_of(n)->required.rise, row.expected.rise, 1e-9);
        EXPECT_NEAR(buffer_of(n)->required.fall, row.expected.fall, 1e-9);
    }
    buf_free_buffers(&options);
}

TEST_F(BufferOptCommand, TheEndOfTheEnvironmentReleasesTheMapperLists) {
    network_ptr network(network_alloc(), network_free);
    buf_init_top_down(network.get(), 6, 0);
    buf_options_t* lists = buf_map_options();
    // Without buffers in the lists the null checks below would prove nothing, so the test stops
    // here in that case.
    ASSERT_GT(lists->num_buffers, 0);
    end_speed();
    // The options structure is read again after the shutdown, so its list pointers have to be
    // reset to null and not left pointing at freed memory.
    EXPECT_EQ(lists->buffers, nullptr);
    EXPECT_EQ(lists->buffer_list, nullptr);
    EXPECT_EQ(lists->node_table, nullptr);
}

} // namespace
