// Tests of the translations of mapped networks: the flip-flop's delay and
// area, vertices timed by their gates, and networks rebuilt with every
// register bound to the flip-flop.
#include <memory>
#include <utility>
#include <vector>
#include <string>

#include "error/error.h"
#include "map/map.h"
#include "retime_test_support.h"
#include "util/util.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;

// Looked up on each call rather than kept, because load_library can run again within a test and
// the gate has to come from the library loaded at that moment.
lib_gate_t* flip_flop() { return lib_get_gate(lib_get_library(), "dff"); }

// The network of a fixture, mapped onto the test library.
network_t* mapped_fixture(const std::string& name) {
    // The library must be loaded before the map command runs. The checks here are EXPECTs because
    // an ASSERT cannot be used in a function that returns a value. The caller frees the network.
    load_library();
    network_t* network = read_fixture(name);
    command_run result = run(&network, "map");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(lib_network_is_mapped(network));
    return network;
}

// A register is bound in two places: the latch's own gate field, and the node that drives the
// latch input. Both must name the flip-flop. A network without latches gives true.
bool every_latch_bound_to_flip_flop(network_t* network) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (latch->gate != flip_flop())
            return false;
        node_t* driver = latch->latch_input->fanin[0];
        if (lib_gate_of(driver) != flip_flop())
            return false;
    }
    return true;
}

} // namespace

TEST(RetimeMapped, FlipFlopDelayAndArea) {
    network_t* network = mapped_fixture("pipe4.blif");
    // The area starts at 1 and the delay at 0, neither of them the expected value, so a call that
    // leaves them alone is noticed.
    int unknown_type, initial_state_flag = 1, latch_type;
    double delay = 0.0, area = 1.0;
    error_init();
    EXPECT_EQ(retime_get_clock_data(network, 1, &unknown_type, &initial_state_flag, &latch_type,
                                    &delay, &area),
              0);
    EXPECT_EQ(latch_type, RISING_EDGE);
    EXPECT_DOUBLE_EQ(area, 4.0);
    EXPECT_DOUBLE_EQ(delay, 1.2);

    /* the same from the flip-flop part alone */
    double dff_area = 0.0, dff_delay = 0.0;
    EXPECT_EQ(retime_get_dff_info(network, &dff_area, &dff_delay, RISING_EDGE), 0);
    EXPECT_DOUBLE_EQ(dff_area, 4.0);
    EXPECT_DOUBLE_EQ(dff_delay, 1.2);
    // The library has a flip-flop for the rising edge only, so this request returns 1 and reports
    // an error. The text is compared whole, which also shows that the successful calls since
    // error_init added nothing to it.
    EXPECT_EQ(retime_get_dff_info(network, &dff_area, &dff_delay, FALLING_EDGE), 1);
    EXPECT_EQ(std::string(error_string()), "Appropriate D-FF not in the library\n");
    EXPECT_EQ(retime_is_network_retimable(network), 1);
    network_free(network);
}

// Covers a plain pipeline and a ring. After the round trip the network must still be mapped, have
// its registers bound to the flip-flop and behave as the fixture.
TEST(RetimeMapped, CheckKeepsTheNetworkMapped) {
    for (const char* name : {"pipe4.blif", "ring2.blif"}) {
        network_t* network = mapped_fixture(name);
        command_run result = run(&network, "_check_tr");
        EXPECT_EQ(result.status, 0) << name << result.err;
        EXPECT_TRUE(lib_network_is_mapped(network)) << name;
        EXPECT_TRUE(every_latch_bound_to_flip_flop(network)) << name;
        EXPECT_TRUE(same_behaviour(network, fixture(name))) << name;
        network_free(network);
    }
}

TEST(RetimeMapped, RebuildTablesFitItsNodes) {
    /* a flip-flop node, a latch output and input per register: a long chain
       makes a table sized for two nodes per register overflow (first: the
       fixtures load the library again) */
    std::string chain = ".model m\n.inputs a\n.outputs o\n.names a g\n0 1\n";
    // Builds 60 registers in a row: the first line is ".latch g q1 0", the last ".latch q59 o 1",
    // and the initial values alternate between 0 and 1.
    for (int i = 0; i < 60; i++)
        chain += ".latch " + (i ? "q" + std::to_string(i) : std::string("g")) + " " +
                 (i < 59 ? "q" + std::to_string(i + 1) : std::string("o")) + " " +
                 std::to_string(i % 2) + "\n";
    chain += ".end\n";
    load_library();
    // The chain is mapped here, against the library just loaded. It has to be the first entry of
    // the loop, before mapped_fixture loads the library anew.
    network_t* from_text = read_text(chain);
    EXPECT_EQ(run(&from_text, "map").status, 0);
    for (const char* name : {"chain", "pipe4.blif", "ring2.blif"}) {
        // "chain" is not a fixture but selects the network built above. Each network is freed at
        // the end of its turn, so from_text must not be used after the first.
        network_t* network = std::string(name) == "chain" ? from_text : mapped_fixture(name);
        graph_ptr graph(retime_network_to_graph(network, 1, 1), re_graph_free);
        ASSERT_TRUE(graph) << name;
        network_t* result = retime_graph_to_network(graph.get(), 1);
        ASSERT_TRUE(result) << error_string();
        EXPECT_TRUE(every_latch_bound_to_flip_flop(result)) << name;
        expect_fitted(result->name_table, std::string(name) + " long names");
        expect_fitted(result->latch_table, std::string(name) + " latch ends");
        network_free(result);
        re_delete_temp_nodes(network);
        network_free(network);
    }
}

TEST(RetimeMapped, GatesTimeTheVertices) {
    /* a nand behind two registers: its delay at the load of the output */
    const std::string text = ".model m\n.inputs a b\n.outputs o\n.latch a q1 0\n.latch b q2 0\n"
                             ".names q1 q2 n\n11 0\n.names n o\n1 1\n.end\n";
    load_library();
    network_t* network = read_text(text);
    ASSERT_EQ(run(&network, "map").status, 0);
    graph_ptr graph(retime_network_to_graph(network, 1, 1), re_graph_free);
    ASSERT_TRUE(graph);
    double internal_area = 0.0;
    int internals = 0;
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type != RE_INTERNAL)
            continue;
        internals++;
        internal_area += vertex->area;
        lib_gate_t* gate = lib_gate_of(vertex->node);
        ASSERT_NE(gate, nullptr);
        // Registers become weights on edges, so no internal vertex may stand for a flip-flop.
        EXPECT_NE(gate, flip_flop());
        // The expected delay is computed from the same gate at the load its node drives. The
        // flip-flop is passed along to the load calculation, as it is when the graph is built.
        EXPECT_DOUBLE_EQ(vertex->delay,
                         retime_simulate_gate(gate, retime_get_gate_load(vertex->node, flip_flop())));
    }
    // Without this a graph with no internal vertices would pass, because the loop would check
    // nothing.
    EXPECT_GT(internals, 0);
    // The total over the graph equals the sum over internal vertices, so inputs and outputs add no
    // area.
    EXPECT_DOUBLE_EQ(internal_area, re_sum_node_area(graph.get()));
    // One register on the path from each of the two inputs.
    EXPECT_EQ(re_sum_of_edge_weight(graph.get()), 2);
    re_delete_temp_nodes(network);
    network_free(network);
}

TEST(RetimeMapped, RebuiltNetworkThatIsNotMappedIsRefused) {
    /* an input straight to the output and a ring of two registers behind
       flip-flop nodes: the rebuilt network has no gate left */
    load_library();
    network_t* network = read_text(".model m\n.inputs a\n.outputs o\n.latch q2 q1 0\n"
                                   ".latch q1 q2 1\n.names a o\n1 1\n.end\n");
    // Run first so that the binding below works on the swept network, in which only the registers
    // still need a gate.
    ASSERT_EQ(run(&network, "csweep").status, 0);
    char* formal = lib_gate_pin_name(flip_flop(), 0, 1);
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        // Fetched before the patch below, after which fanin[0] is the buffer and no longer the
        // original driver.
        node_t* driver = latch->latch_input->fanin[0];
        // A node that passes its driver's value through unchanged. It must join the network before
        // the latch input is switched over to it, and it then carries the flip-flop gate in front
        // of the register.
        node_t* buffer = node_literal(driver, 1);
        network_add_node(network, buffer);
        node_patch_fanin(latch->latch_input, driver, buffer);
        node_t* actual = driver;
        ASSERT_EQ(lib_set_gate(buffer, flip_flop(), &formal, &actual, 1), 1);
        latch->gate = flip_flop();
        latch->synch_type = RISING_EDGE;
    }
    // The starting network has to count as mapped. Otherwise the message below could come from the
    // input and would say nothing about the translation.
    ASSERT_TRUE(lib_network_is_mapped(network));

    // The command could replace the network through the pointer. On refusal the pointer, the
    // latches and the mapping must all be as they were, so the first two are recorded here.
    network_t* before = network;
    std::string latches = latch_listing(network);
    command_run result = run(&network, "_check_tr");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("\nNetwork after translation is not mapped\n"), std::string::npos);
    EXPECT_EQ(network, before);
    EXPECT_EQ(latch_listing(network), latches);
    EXPECT_TRUE(lib_network_is_mapped(network));
    network_free(network);
}

namespace {

// The fanout nodes of a node, with their pins, in list order.
std::vector<std::pair<node_t*, int>> fanouts_of(node_t* node) {
    std::vector<std::pair<node_t*, int>> fanouts;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    foreach_fanout_pin(node, gen, fanout, pin) fanouts.emplace_back(fanout, pin);
    return fanouts;
}

} // namespace

TEST(RetimeMapped, BindingInPinOrderIsTheBindingByName) {
    /* two nodes bound to each gate over the same inputs, one by pin names
       and one in pin order: the same function, fanins, flags and gate, and
       the inputs' fanout lists take both the same way */
    load_library();
    // Lives across all gates of the loop. A second request for the same gate must return the same
    // node, so function is shared and not a fresh copy for the caller.
    re_gate_bindings_t bindings;
    for (const char* name : {"zero", "inv", "nand2", "nor2", "dff"}) {
        lib_gate_t* gate = lib_get_gate(lib_get_library(), const_cast<char*>(name));
        ASSERT_NE(gate, nullptr) << name;
        node_t* function = bindings.function(gate);
        ASSERT_NE(function, nullptr) << name;
        EXPECT_EQ(bindings.function(gate), function) << name;
        int count = lib_gate_num_in(gate);

        network_t* network = network_alloc();
        std::vector<node_t*> inputs;
        // Two inputs are enough for the widest gate listed. With a smaller gate some stay unread,
        // and their pin lists are compared as empty.
        for (int i = 0; i < 2; i++) {
            inputs.push_back(node_alloc());
            network_add_primary_input(network, inputs.back());
        }
        node_t* by_name = node_alloc();
        node_t* in_order = node_alloc();
        network_add_node(network, by_name);
        network_add_node(network, in_order);

        std::vector<char*> formals;
        std::vector<node_t*> actuals;
        for (int i = 0; i < count; i++) {
            formals.push_back(lib_gate_pin_name(gate, i, 1));
            // The inputs are attached in reverse: for a gate of two, pin 0 gets inputs[1] and pin
            // 1 gets inputs[0]. A binding that followed the order of the network's inputs instead
            // of the pins would be caught.
            actuals.push_back(inputs[count - 1 - i]);
        }
        // Lies beyond count and is not an actual. It keeps the vector from being empty for a gate
        // without inputs.
        actuals.push_back(nullptr);
        ASSERT_EQ(lib_set_gate(by_name, gate, formals.data(), actuals.data(), count), 1) << name;
        // A separate array from ALLOC, handed over with the call below and not freed by the test.
        // A gate without inputs passes a null pointer.
        node_t** fanins = count > 0 ? ALLOC(node_t*, count) : nullptr;
        for (int i = 0; i < count; i++)
            fanins[i] = actuals[i];
        re_bind_in_pin_order(in_order, gate, function, fanins);

        // The counts are ASSERTs because the loops after them index both nodes with by_name's
        // sizes.
        ASSERT_EQ(in_order->nin, by_name->nin) << name;
        for (int i = 0; i < by_name->nin; i++)
            EXPECT_EQ(in_order->fanin[i], by_name->fanin[i]) << name << " " << i;
        ASSERT_EQ(in_order->F->count, by_name->F->count) << name;
        for (int k = 0; k < by_name->F->count; k++)
            for (int i = 0; i < by_name->nin; i++)
                EXPECT_EQ(node_get_literal(node_get_cube(in_order, k), i),
                          node_get_literal(node_get_cube(by_name, k), i))
                    << name << " cube " << k;
        // These flags are compared as well, since later steps could treat two nodes with equal
        // covers differently if the flags did not agree.
        EXPECT_EQ(in_order->fanin_changed, by_name->fanin_changed) << name;
        EXPECT_EQ(in_order->fanins_distinct, by_name->fanins_distinct) << name;
        EXPECT_EQ(in_order->cover_minimal, by_name->cover_minimal) << name;
        EXPECT_EQ(lib_gate_of(in_order), gate) << name;
        EXPECT_EQ(lib_gate_of(by_name), gate) << name;
        for (node_t* input : inputs) {
            std::vector<int> by_name_pins, in_order_pins;
            for (auto [reader, pin] : fanouts_of(input)) {
                // by_name was bound first, so its entries must all come before those of in_order.
                // An entry of by_name is accepted only while no pin of in_order has been seen, and
                // a reader that is neither node fails.
                EXPECT_TRUE(reader == by_name ? in_order_pins.empty() : reader == in_order)
                    << name;
                (reader == by_name ? by_name_pins : in_order_pins).push_back(pin);
            }
            // For a gate of two, inputs[1] is read at pin 0 by both nodes, so both lists are {0}.
            // An input read by neither gives two empty lists.
            EXPECT_EQ(in_order_pins, by_name_pins) << name;
        }
        network_free(network);
    }
}
