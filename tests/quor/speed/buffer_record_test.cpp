// Buffer records and the mapper's buffering interface: the delay arithmetic,
// the library's buffering units, gate binding, the critical window and the
// defaults of unspecified terminals.
#include <cmath>

#include "buffer_test_support.h"
#include "map/map_internal.h"

namespace {

using namespace buffer_test;

const bool started = quor_test::start_environment_once();

constexpr int INV = DELAY_PHASE_INVERTING;
constexpr int NONINV = DELAY_PHASE_NONINVERTING;
constexpr int EITHER = DELAY_PHASE_NEITHER;

TEST(BufferDelay, SubtractDelayByPhase) {
    // An inverting phase swaps the edges: the input rise is 20 - 4 = 16 and the input fall 10 - 2
    // = 8. Without inversion they are 8 and 16, and when either may happen both edges take the
    // smaller value, 8. An infinite requirement stays infinite, and a value above infinity is
    // brought back to it.
    struct Row {
        int phase;
        delay_time_t required;
        delay_time_t expected;
    } rows[] = {
        /* delays: rise 1 + 0.5 * 2 = 2, fall 2 + 1 * 2 = 4 */
        {INV, {10.0, 20.0}, {16.0, 8.0}},
        {NONINV, {10.0, 20.0}, {8.0, 16.0}},
        {EITHER, {10.0, 20.0}, {8.0, 8.0}},
        {NONINV, {DELAY_INFINITY, 5.0}, {DELAY_INFINITY, 1.0}},
        {INV, {DELAY_INFINITY * 2, DELAY_INFINITY}, {DELAY_INFINITY, DELAY_INFINITY}},
    };
    for (const Row& row : rows) {
        // The function changes its argument in place, so it works on a copy and the table row
        // stays as written.
        delay_time_t required = row.required;
        sp_subtract_delay(row.phase, {1.0, 2.0}, {0.5, 1.0}, 2.0, &required);
        EXPECT_DOUBLE_EQ(required.rise, row.expected.rise) << row.phase;
        EXPECT_DOUBLE_EQ(required.fall, row.expected.fall) << row.phase;
    }
}

// The library made current for a test, and none afterwards.
class BufferLibrary : public ::testing::Test {
  protected:
    void TearDown() override {
        // The buffer lists are released before the library they were built from. The null check
        // covers the test that reads no library, and resetting the pointer keeps the next test
        // from using a freed one.
        buf_free_buffers(buf_map_options());
        if (lib_current_library)
            lib_free(lib_current_library);
        lib_current_library = nullptr;
    }
};

TEST_F(BufferLibrary, UnitRecordsWithoutLibrary) {
    network_ptr network = network_of_blif(".model m\n.inputs a\n.outputs o\n.names a o\n1 1\n.end\n");
    buf_init_top_down(network.get(), 6, 0);
    buf_options_t* options = buf_map_options();
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(options->num_buffers, 2);
    EXPECT_EQ(options->num_inverters, 1);
    EXPECT_EQ(options->min_buffer_delay, 0.0);
    EXPECT_EQ(options->transformations, 6);
    // The delay model is the mapped one even though no library is loaded; the two unit records
    // stand in for library cells, the inverter before the buffer.
    EXPECT_EQ(buf_get_model(), DELAY_MODEL_MAPPED);
    EXPECT_EQ(options->buffers[0]->phase, INV);
    EXPECT_EQ(options->buffers[1]->phase, NONINV);
    EXPECT_STREQ(sp_buffer_name(options->buffers[0]), "UNIT_FAN");
    EXPECT_EQ(options->buffers[1]->max_load, BUF_LARGE_REQ_TIME);
}

TEST_F(BufferLibrary, LibraryUnitsInListOrder) {
    read_library("buffering_library.genlib");
    network_ptr network = network_of_blif(".model m\n.inputs a\n.outputs o\n.names a o\n1 1\n.end\n");
    buf_init_top_down(network.get(), 7, 0);
    buf_options_t* options = buf_map_options();
    ASSERT_EQ(options->num_buffers, 4);
    EXPECT_EQ(options->num_inverters, 2);
    /* inverters first, then buffers, each by decreasing area */
    const char* names[] = {"inv2", "inv1", "buf2", "buf1"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(sp_buffer_name(options->buffers[i]), names[i]);
    // The value equals the slower edge of inv2 in the listing below, 1.000, the smallest such
    // figure among the four units.
    EXPECT_DOUBLE_EQ(options->min_buffer_delay, 1.0);
    EXPECT_DOUBLE_EQ(sp_inv_load, 2.0);

    std::string listing = quorout_of([&] { speed_dump_buffer_list(quorout, options->buffer_list); });
    // The last two columns are block delay plus drive times a load of 2.0, the value of
    // sp_inv_load. For inv2 the rise is 0.5 + 0.2 * 2 = 0.9 and the fall 0.6 + 0.2 * 2 = 1.0.
    EXPECT_EQ(listing,
              "type        name       area ipcap  blck_r blck_f drve_r drve_f rise   fall\n" +
                  std::string(74, '-') +
                  "\n"
                  "INV    inv2             2.0 2.000  0.500  0.600  0.200  0.200  0.900  1.000 \n"
                  "INV    inv1             1.0 1.000  1.000  1.000  0.400  0.400  1.800  1.800 \n"
                  "BUF    buf2             4.0 2.000  1.000  1.000  0.100  0.100  1.200  1.200 \n"
                  "BUF    buf1             2.0 1.000  1.500  1.200  0.400  0.400  2.300  2.000 \n");
}

TEST_F(BufferLibrary, GateBindingAndVersions) {
    read_library("buffering_library.genlib");
    network_ptr network = network_of_blif(
        ".model m\n.inputs a b\n.outputs o p\n.names a b o\n11 1\n.names a p\n0 1\n.end\n");
    buf_init_top_down(network.get(), 7, 0);
    // The name o finds the output terminal, so the node to be bound is its fanin.
    node_t* o = node_get_fanin(network_find_node(network.get(), "o"), 0);
    lib_gate_t* nand2 = lib_get_gate(lib_get_library(), "nand2");

    // Binding gives the node the function of the gate: o was the AND of a and b and becomes their
    // NAND, which the function check below sees as an OR of inverted inputs.
    buf_add_implementation(o, nand2);
    EXPECT_EQ(lib_gate_of(o), nand2);
    EXPECT_EQ(buffer_of(o)->kind, BUF_KIND_GATE);
    EXPECT_EQ(buffer_of(o)->pin, 0);
    EXPECT_STREQ(sp_name_of_impl(o), "nand2");
    EXPECT_EQ(node_function(o), FUNC_OR); /* !a + !b */

    // Versions are numbered from 0, and an index past the last one yields null, so a caller can
    // count upwards until it gets null.
    EXPECT_STREQ(lib_gate_name(buf_get_gate_version(nand2, 0)), "nand2");
    EXPECT_STREQ(lib_gate_name(buf_get_gate_version(nand2, 1)), "nand2x");
    EXPECT_EQ(buf_get_gate_version(nand2, 2), nullptr);

    sp_replace_lib_gate(o, nand2, buf_get_gate_version(nand2, 1));
    EXPECT_STREQ(lib_get_gate_name(o), "nand2x");
    EXPECT_STREQ(sp_name_of_impl(o), "nand2"); /* the record is not touched */

    /* a unit of the list becomes a bound gate; a unit record would stay */
    node_t* p = node_get_fanin(network_find_node(network.get(), "p"), 0);
    // The record is filled by hand as a buffering step would leave it: the kind says that impl is
    // the valid part, and entry 1 is inv1 in the list order checked above.
    buffer_of(p)->kind = BUF_KIND_IMPL;
    buffer_of(p)->impl = buf_map_options()->buffers[1];
    EXPECT_STREQ(sp_name_of_impl(p), "inv1");
    sp_implement_buffer_chain(network.get(), p);
    EXPECT_STREQ(lib_get_gate_name(p), "inv1");
    EXPECT_EQ(buffer_of(p)->kind, BUF_KIND_GATE);
    EXPECT_EQ(node_function(p), FUNC_INV);
}

TEST(BufferNames, NodesWithoutGates) {
    network_ptr network = network_of_blif(".model m\n.inputs a\n.outputs o\n.names a o\n0 1\n.end\n");
    node_t* a = network_find_node(network.get(), "a");
    node_t* o = node_get_fanin(network_find_node(network.get(), "o"), 0);
    EXPECT_STREQ(sp_name_of_impl(nullptr), "--NONE--");
    EXPECT_STREQ(sp_name_of_impl(a), "NODE_PI");
    EXPECT_STREQ(sp_name_of_impl(o), "-NONE-");
    // An implementation record without a unit has its own text, NONE, distinct from the -NONE- of
    // a node that has no gate.
    buffer_of(o)->kind = BUF_KIND_IMPL;
    buffer_of(o)->impl = nullptr;
    EXPECT_STREQ(sp_name_of_impl(o), "NONE");
    // A node without a binding has pin -1, whereas binding a gate sets it to 0, as
    // GateBindingAndVersions checks.
    EXPECT_EQ(buffer_of(a)->pin, -1);
}

TEST(BufferTerminals, DefaultsOnlyForUnsetValues) {
    network_ptr network = network_of_blif(
        ".model m\n.inputs a b\n.outputs o p\n.names a b o\n11 1\n.names a p\n0 1\n.end\n");
    node_t* o = network_find_node(network.get(), "o");
    node_t* p = network_find_node(network.get(), "p");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    // An explicit load of 0 counts as given, so the default must not replace it; a test for zero
    // instead of the unset marker would fail here.
    delay_set_parameter(o, DELAY_OUTPUT_LOAD, 0.0);
    delay_set_parameter(a, DELAY_DRIVE_RISE, 0.5);
    delay_set_parameter(a, DELAY_DRIVE_FALL, 0.5);

    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);
    // Under this model the assumed output load is 1.0, while the buffer_opt command test, with its
    // mapped library, expects 2.0.
    options.model = DELAY_MODEL_UNIT_FANOUT;
    options.warn_defaults = 1;
    st_table_t* po_table;
    st_table_t* pi_table;
    std::string out = quorout_of([&] { buf_set_pipo_defaults(network.get(), &options, &po_table, &pi_table); });
    EXPECT_EQ(out, "WARNING: Unspecified primary output loads assumed to be 1.0000\n"
                   "WARNING: Unspecified primary input drive assumed to be  (0.2000:0.2000)\n");
    EXPECT_EQ(delay_get_parameter(o, DELAY_OUTPUT_LOAD), 0.0);
    EXPECT_EQ(delay_get_parameter(p, DELAY_OUTPUT_LOAD), 1.0);
    EXPECT_EQ(delay_get_parameter(a, DELAY_DRIVE_RISE), 0.5);
    EXPECT_DOUBLE_EQ(delay_get_parameter(b, DELAY_DRIVE_FALL), 0.2);
    char* record;
    // The tables list just the terminals that received a default, which is what allows those
    // values to be taken back later without touching the given ones. The caller frees both tables.
    EXPECT_FALSE(st_lookup(po_table, (char*)o, &record));
    EXPECT_TRUE(st_lookup(po_table, (char*)p, &record));
    EXPECT_FALSE(st_lookup(pi_table, (char*)a, &record));
    EXPECT_TRUE(st_lookup(pi_table, (char*)b, &record));
    st_free_table(po_table);
    st_free_table(pi_table);
}

TEST(BufferCritical, ThresholdFromWorstOutputSlack) {
    network_ptr network = network_of_blif(
        ".model m\n.inputs a b\n.outputs o\n.names a b x\n11 1\n.names x o\n0 1\n.end\n");
    ASSERT_TRUE(delay_trace(network.get(), DELAY_MODEL_UNIT));
    node_t* x = network_find_node(network.get(), "x");
    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);

    /* required 100 at the output: every slack is positive */
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 100.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 100.0);
    // Slacks are stored by the trace, so changing the required times has no effect on the
    // threshold until the network is traced again.
    ASSERT_TRUE(delay_trace(network.get(), DELAY_MODEL_UNIT));
    set_buf_thresh(network.get(), &options);
    // With no negative slack the threshold becomes -1, below every slack in the network, so no
    // node counts as critical.
    EXPECT_EQ(options.crit_slack, -1.0);
    EXPECT_EQ(buf_critical(x, &options), 0);

    /* required 0 at the output: worst slack negative, x on the critical path */
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 0.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 0.0);
    ASSERT_TRUE(delay_trace(network.get(), DELAY_MODEL_UNIT));
    set_buf_thresh(network.get(), &options);
    delay_time_t slack = delay_slack_time(network_find_node(network.get(), "o"));
    // The threshold lies 2e-6 above the worst slack: a worst slack of -2 gives -1.999998. Node x
    // is on the single path to the output and shares its slack, so it falls inside the window
    // despite rounding.
    EXPECT_DOUBLE_EQ(options.crit_slack, std::min(slack.rise, slack.fall) + 2e-6);
    EXPECT_EQ(buf_critical(x, &options), 1);
}

} // namespace
