// Timing of the virtual network over nand_chain.blif bound by hand: n1 =
// nand2(a, b), n2 = inv1(n1), zn = nand2(n2, n1) drives output z; the
// library's gates have block 1 and drive 0.2, inputs load 1.
#include "map/fanout_internal.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

const bool started = quor_test::start_environment_once();

class VirtualDelay : public ::testing::Test {
  protected:
    void SetUp() override {
        read_library("buffer_two_inverters.genlib");
        lib_gate_t* inv1 = lib_get_gate(lib_get_library(), "inv1");
        lib_gate_t* nand2 = lib_get_gate(lib_get_library(), "nand2");
        a = network_find_node(network.get(), "a");
        b = network_find_node(network.get(), "b");
        n1 = network_find_node(network.get(), "n1");
        n2 = network_find_node(network.get(), "n2");
        z = network_get_po(network.get(), 0);
        zn = z->fanin[0];
        bind(n1, nand2, {a, b});
        bind(n2, inv1, {n1});
        bind(zn, nand2, {n2, n1});
        for (node_t* input : {a, b}) {
            delay_set_parameter(input, DELAY_ARRIVAL_RISE, 1.0);
            delay_set_parameter(input, DELAY_ARRIVAL_FALL, 1.0);
            delay_set_parameter(input, DELAY_DRIVE_RISE, 0.1);
            delay_set_parameter(input, DELAY_DRIVE_FALL, 0.1);
        }
        delay_set_parameter(z, DELAY_OUTPUT_LOAD, 3.0);
        delay_set_parameter(z, DELAY_REQUIRED_RISE, 37.0);
        delay_set_parameter(z, DELAY_REQUIRED_FALL, 20.0);
        /* wire load 0.5 per fanout */
        delay_set_default_parameter(network.get(), DELAY_WIRE_LOAD_SLOPE, 0.5);
        map_options_t options = DEFAULT_OPTIONS;
        options.no_warning = 1;
        map_alloc_delay_info(network.get(), &options);
        virtual_network_setup_gate_links(network.get(), options);
    }
    void TearDown() override { map_free_delay_info(); }
    void bind(node_t* node, lib_gate_t* gate, const std::vector<node_t*>& bindings) {
        map_t* r = map_record_of(node);
        r->gate = gate;
        r->ninputs = (int)bindings.size();
        r->fanin_binding = ALLOC(node_t*, bindings.size());
        for (size_t i = 0; i < bindings.size(); i++)
            r->fanin_binding[i] = bindings[i];
    }
    gate_link_t link(node_t* source, node_t* sink, int pin) {
        gate_link_t result = {sink, pin, -1.0, ZERO_DELAY};
        EXPECT_TRUE(gate_link_get(source, &result));
        return result;
    }
    network_ptr network = read_network("nand_chain.blif");
    node_t *a, *b, *n1, *n2, *z, *zn;
};

TEST_F(VirtualDelay, LoadsThroughTheLinksAndArrivals) {
    virtual_delay_compute_arrival_times(network.get(), DEFAULT_OPTIONS);
    /* each node: its links' loads plus 0.5 per link */
    EXPECT_DOUBLE_EQ(map_record_of(zn)->load, 3.5);
    EXPECT_DOUBLE_EQ(map_record_of(n2)->load, 1.5);
    EXPECT_DOUBLE_EQ(map_record_of(n1)->load, 3.0);
    EXPECT_DOUBLE_EQ(map_record_of(a)->load, 1.5);
    EXPECT_DOUBLE_EQ(link(zn, z, -1).load, 3.0);
    EXPECT_DOUBLE_EQ(link(n1, zn, 1).load, 1.0);
    /* arrivals: a at 1 + 0.1 * 1.5; every gate adds 1 + 0.2 * its load */
    expect_time(map_record_of(a)->arrival, 1.15, 1.15);
    expect_time(map_record_of(n1)->arrival, 2.75, 2.75);
    expect_time(map_record_of(n2)->arrival, 4.05, 4.05);
    expect_time(map_record_of(zn)->arrival, 5.75, 5.75);
    expect_time(map_record_of(z)->arrival, 5.75, 5.75);
    /* the inputs' arrivals are kept with the gate */
    expect_time(map_record_of(zn)->fanin_arrivals[0], 4.05, 4.05);
    expect_time(map_record_of(zn)->fanin_arrivals[1], 2.75, 2.75);
}

TEST_F(VirtualDelay, OutputRequiredTimesLoweredByAPowerOfTen) {
    struct Case {
        double rise, fall, offset;
    } cases[] = {{37, 20, 100}, {0.5, 0.2, 1}, {10, 3, 10}, {1, -4, 1}, {1.5, 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rise);
        delay_set_parameter(z, DELAY_REQUIRED_RISE, c.rise);
        delay_set_parameter(z, DELAY_REQUIRED_FALL, c.fall);
        virtual_delay_set_po_negative_required(network.get());
        expect_time(map_record_of(z)->required, c.rise - c.offset, c.fall - c.offset);
        expect_time(link(zn, z, -1).required, c.rise - c.offset, c.fall - c.offset);
    }
    /* the real ones */
    virtual_delay_set_po_required(network.get());
    expect_time(map_record_of(z)->required, 1.5, 1);
    expect_time(link(zn, z, -1).required, 1.5, 1);
}

TEST_F(VirtualDelay, NodeRequiredTimeFromItsLinksIntoItsBindings) {
    virtual_delay_compute_arrival_times(network.get(), DEFAULT_OPTIONS);
    virtual_delay_set_po_negative_required(network.get());
    virtual_delay_compute_node_required_time(zn);
    expect_time(map_record_of(zn)->required, -63, -80);
    /* at the inverting inputs: the other edge less 1 + 0.2 * 3.5 */
    expect_time(link(n2, zn, 0).required, -81.7, -64.7);
    expect_time(link(n1, zn, 1).required, -81.7, -64.7);
    virtual_delay_compute_node_required_time(n2);
    expect_time(map_record_of(n2)->required, -81.7, -64.7);
    /* n1: the earlier of its two links */
    virtual_delay_compute_node_required_time(n1);
    expect_time(map_record_of(n1)->required, -81.7, -83.0);
    /* an input only takes the minimum: n1 at load 3 less 1.6, edges swapped */
    virtual_delay_compute_node_required_time(a);
    expect_time(map_record_of(a)->required, -84.6, -83.3);
}

TEST_F(VirtualDelay, BuildingATreeAddsALoggedNodePerBuffer) {
    map_options_t options = DEFAULT_OPTIONS;
    options.log_nodes = 1;
    fanout_log_init(&options);
    /* n1 drives a buffer that drives zn's second pin; n2 is the other source */
    fanout_delay_add_source(n1, 0);
    fanout_delay_add_source(n2, 1);
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    lib_gate_t* buf = lib_get_gate(lib_get_library(), "buf");
    ASSERT_EQ(fanout_delay_get_gate(0), buf);
    gate_link_t sink = {zn, 1, 1.0, {-5, -5}};
    array_t* tree = fanout_tree_alloc();
    fanout_tree_insert_gate(tree, n_gates[FIRST_SOURCE], 1);
    fanout_tree_insert_gate(tree, 0, 1);
    fanout_tree_insert_sink(tree, &sink);
    fanout_tree_add_edges(tree);
    int internal = network_num_internal(network.get());
    fanout_tree_build(tree);

    ASSERT_EQ(network_num_internal(network.get()), internal + 1);
    node_t* made = fanout_tree_node(tree, 1)->built;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(fanout_tree_node(tree, 0)->built, n1);
    EXPECT_EQ(node_function(made), FUNC_BUF);
    EXPECT_EQ(made->fanin[0], n1);
    map_t* r = map_record_of(made);
    EXPECT_EQ(r->gate, buf);
    ASSERT_EQ(r->ninputs, 1);
    EXPECT_EQ(r->fanin_binding[0], n1);
    expect_time(r->arrival, PLUS_INFINITY.rise, PLUS_INFINITY.fall);
    /* the source keeps only the link to the new node; the sink reads the new node */
    EXPECT_EQ(gate_link_n_elts(n1), 1);
    gate_link_t to_made = link(n1, made, 0);
    EXPECT_DOUBLE_EQ(to_made.load, 1.0);
    EXPECT_EQ(map_record_of(zn)->fanin_binding[1], made);
    EXPECT_EQ(gate_link_n_elts(made), 1);
    /* required times: the sink's -5, less 1 + 0.3 * (1 + 0.5) through buf */
    expect_time(r->required, -5, -5);
    expect_time(to_made.required, -6.45, -6.45);
    expect_time(map_record_of(n1)->required, -6.45, -6.45);
    /* the other source drives no root: it leaves the virtual network */
    EXPECT_EQ(map_record_of(n2)->gate, nullptr);

    /* the log takes the node out again */
    fanout_tree_free(tree, 0);
    fanout_delay_free_sources();
    fanout_log_cleanup_network(network.get());
    EXPECT_EQ(network_num_internal(network.get()), internal);
}

} // namespace
