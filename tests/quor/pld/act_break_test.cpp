// Breaking mapped networks into basic blocks: the written block netlist is
// simulated against the network it came from, the rebuilt network is
// verified, and the block nodes are counted against the cost records; and
// the quick phase of node inversions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "act_test_support.h"
#include "sim/sim.h"
#include "util/util.h"

namespace {

const bool environment = quor_test::start_environment_once();

using act_test::ActBuilder;
using pld_test::network_ptr;

/* mapping runs */

// A mapping run of act_map's defaults in area mode with its cost table.
struct MapRun {
    act_map_options_t* options = act_map_options_alloc();
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);

    explicit MapRun(int heuristic = 2) {
        ACT_STATISTICS = ACT_DEBUG = 0;
        MAXOPTIMAL = 6;
        act_is_or_used = 1;
        util_srandom(1);
        options->heuristic_num = heuristic;
        options->collapse_fanin = 3;
        options->gain_factor = 0.01f;
        options->decomp_fanin = 4;
    }
    ~MapRun() {
        free_cost_table(cost_table);
        st_free_table(cost_table);
        act_map_options_free(options);
    }
    void map(network_t* network) { act_map_network(network, options, cost_table); }
    act_cost_t* record(node_t* node) { return act_cost_of(node, cost_table); }

    // Breaks the mapped network; the netlist written.
    std::string break_network(network_t* network) {
        char* text = nullptr;
        size_t size = 0;
        BDNET_FILE = open_memstream(&text, &size);
        act_break_network(network, cost_table);
        fclose(BDNET_FILE);
        BDNET_FILE = nullptr;
        std::string netlist(text, size);
        free(text);
        return netlist;
    }

    // Puts a hand-built ACT, covered, in place of a node's record.
    void replace_act(node_t* node, act_vertex_t* root) {
        char** slot = nullptr;
        ASSERT_TRUE(st_find(cost_table, node_long_name(node), &slot));
        free_cost_struct((act_cost_t*)*slot);
        *slot = (char*)make_tree_and_map(node, root);
    }
};

/* the block netlist, read back and simulated */

struct Instance {
    int number;
    std::string pins[8]; // A0 A1 SA B0 B1 SB S0 S1
    std::string out;
};

struct Netlist {
    std::vector<std::string> inputs;
    std::vector<std::pair<std::string, std::string>> outputs; // name, net
    std::vector<Instance> instances;
};

std::vector<std::string> quoted_parts(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while ((at = line.find('"', at)) != std::string::npos) {
        std::size_t end = line.find('"', at + 1);
        parts.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return parts;
}

// Reads a netlist back; every instance must have its eight pins in order
// and its output.
Netlist read_netlist(const std::string& text) {
    static const char* const pin_names[] = {"A0", "A1", "SA", "B0", "B1", "SB", "S0", "S1"};
    Netlist netlist;
    std::size_t start = 0;
    int pin = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> parts = quoted_parts(line);
        if (line.rfind("INPUT ", 0) == 0) {
            netlist.inputs.push_back(parts.at(0));
        } else if (line.rfind("OUTPUT ", 0) == 0) {
            netlist.outputs.push_back({parts.at(0), parts.at(1)});
        } else if (line.rfind(" INSTANCE \"BASIC_BLOCK\":physical NAME = INST", 0) == 0) {
            netlist.instances.push_back({atoi(line.c_str() + line.find("INST", 2) + 4), {}, ""});
            pin = 0;
        } else if (parts.size() == 2 && parts[0] == "out") {
            EXPECT_EQ(pin, 8) << "an output before the pins: " << line;
            netlist.instances.back().out = parts[1];
        } else if (parts.size() == 2) {
            EXPECT_LT(pin, 8) << line;
            EXPECT_EQ(parts[0], pin_names[pin % 8]) << line;
            netlist.instances.back().pins[pin++ % 8] = parts[1];
        }
    }
    return netlist;
}

// The output values of the netlist for input vector m (input i = bit i);
// a net read before it is defined fails the test.
std::vector<int> simulate_netlist(const Netlist& netlist, int m) {
    std::map<std::string, int> value = {{"GND", 0}, {"Vdd", 1}};
    for (std::size_t i = 0; i < netlist.inputs.size(); i++)
        value[netlist.inputs[i]] = (m >> i) & 1;
    auto net = [&](const std::string& name) {
        auto found = value.find(name);
        EXPECT_NE(found, value.end()) << name << " read before it is defined";
        return found == value.end() ? 0 : found->second;
    };
    for (const Instance& block : netlist.instances) {
        int v[8];
        for (int i = 0; i < 8; i++)
            v[i] = net(block.pins[i]);
        int a = v[2] ? v[1] : v[0], b = v[5] ? v[4] : v[3];
        value[block.out] = v[6] || v[7] ? b : a;
    }
    std::vector<int> outputs;
    for (const auto& output : netlist.outputs)
        outputs.push_back(net(output.second));
    return outputs;
}

// Whether the netlist computes the network's outputs on every input vector.
::testing::AssertionResult netlist_computes(const Netlist& netlist, network_t* network) {
    if ((int)netlist.inputs.size() != network_num_pi(network) ||
        (int)netlist.outputs.size() != network_num_po(network))
        return ::testing::AssertionFailure() << "inputs or outputs missing";
    array_t* order = network_dfs(network);
    int n = network_num_pi(network);
    for (int m = 0; m < (1 << n); m++) {
        array_t* values = array_make(int, n);
        for (int i = 0; i < n; i++)
            array_store_last(int, values, (m >> i) & 1);
        array_t* expected = simulate_network(network, order, values);
        std::vector<int> got = simulate_netlist(netlist, m);
        for (int i = 0; i < array_length(expected); i++)
            if (got[i] != array_item(int, expected, i)) {
                array_free(values);
                array_free(expected);
                array_free(order);
                return ::testing::AssertionFailure()
                       << "output " << netlist.outputs[i].first << " differs at input " << m;
            }
        array_free(values);
        array_free(expected);
    }
    array_free(order);
    return ::testing::AssertionSuccess();
}

// The internal nodes of a network by name.
std::vector<node_t*> internal_nodes(network_t* network) {
    std::vector<node_t*> nodes;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            nodes.push_back(node);
    }
    return nodes;
}

/* breaking */

struct BreakCase {
    const char* fixture;
    int heuristic;
};

TEST(ActBreak, BlocksComputeTheNetworkAndReplaceTheNodes) {
    const BreakCase cases[] = {{"adder4.blif", 2}, {"adder4.blif", 1}, {"adder4.blif", 4},
                               {"mux4.blif", 2},   {"rk.blif", 2},     {"wide7.blif", 3},
                               {"chain4.blif", 2}, {"col2.blif", 4},   {"pair2.blif", 1},
                               {"consts.blif", 2}, {"bufs.blif", 2},   {"t3.blif", 1}};
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " -h " + std::to_string(c.heuristic));
        network_ptr original = pld_test::network_of_fixture(c.fixture);
        network_ptr network = pld_test::network_of_fixture(c.fixture);
        MapRun run(c.heuristic);
        run.map(network.get());

        /* the costs before breaking */
        std::map<std::string, int> costs;
        int blocks = 0, new_nodes = 0;
        for (node_t* node : internal_nodes(network.get())) {
            int cost = run.record(node)->cost;
            costs[node_long_name(node)] = cost;
            blocks += cost;
            new_nodes += cost > 1 ? cost - 1 : 0;
        }
        std::string text = run.break_network(network.get());
        Netlist netlist = read_netlist(text);

        /* the netlist and the network compute what was read */
        EXPECT_TRUE(netlist_computes(netlist, original.get())) << text;
        EXPECT_TRUE(pld_test::same_functions(network.get(), original.get()));

        /* one instance per block, numbered in writing order; OR blocks */
        ASSERT_EQ((int)netlist.instances.size(), blocks);
        int or_blocks = 0;
        for (int i = 0; i < blocks; i++) {
            EXPECT_EQ(netlist.instances[i].number, i);
            or_blocks += netlist.instances[i].pins[7] != "GND";
        }
        EXPECT_EQ(num_or_patterns, or_blocks);

        /* a node of n blocks is one block node plus n - 1 new ones */
        std::vector<node_t*> after = internal_nodes(network.get());
        EXPECT_EQ(after.size(), costs.size() + new_nodes);
        for (node_t* node : after) {
            act_cost_t* record = run.record(node);
            ASSERT_NE(record, nullptr) << node_long_name(node);
            auto before = costs.find(node_long_name(node));
            int expected = before == costs.end() || before->second >= 1 ? 1 : 0;
            EXPECT_EQ(record->cost, expected) << node_long_name(node);
        }
    }
}

TEST(ActBreak, OutputNetsOfNodesWithoutBlocks) {
    // bufs.blif: o1 = buffer of a buffer of a, o2 = buffer of n3 = a' b,
    // o3 = constant 1 through a buffer.
    network_ptr network = pld_test::network_of_fixture("bufs.blif");
    MapRun run;
    run.map(network.get());
    Netlist netlist = read_netlist(run.break_network(network.get()));
    ASSERT_EQ(netlist.outputs.size(), 3u);
    EXPECT_EQ(netlist.outputs[0].second, "a");
    EXPECT_EQ(netlist.outputs[1].second, "n3");
    EXPECT_EQ(netlist.outputs[2].second, "Vdd");
    ASSERT_EQ(netlist.instances.size(), 1u);
    EXPECT_EQ(netlist.instances[0].out, "n3");
}

// Maps a network, puts the given ACT in place of node n's mapping and
// breaks it; the netlist read back.
Netlist break_with_act(network_t* network, act_vertex_t* root, MapRun& run) {
    run.map(network);
    run.replace_act(pld_test::node_named(network, "n"), root);
    std::string text = run.break_network(network);
    return read_netlist(text);
}

TEST(ActBreak, OrGateBlockAndSharedSubDag) {
    /* x ? b : (y ? b : (z ? d : c)): one block through the OR gate */
    const char* or_blif = ".model p4\n.inputs x y z b c d\n.outputs o\n"
                          ".names x y z b c d n\n1--1-- 1\n01-1-- 1\n000-1- 1\n001--1 1\n"
                          ".names n o\n1 1\n.end\n";
    {
        network_ptr original = pld_test::network_of_blif(or_blif);
        network_ptr network = pld_test::network_of_blif(or_blif);
        ActBuilder b;
        act_vertex_t* shared = b.literal("b");
        act_vertex_t* root =
            b.mux("x", b.mux("y", b.mux("z", b.literal("c"), b.literal("d")), shared), shared);
        MapRun run;
        Netlist netlist = break_with_act(network.get(), root, run);
        EXPECT_EQ(root->pattern_num, 4);
        ASSERT_EQ(netlist.instances.size(), 1u);
        EXPECT_EQ(num_or_patterns, 1);
        EXPECT_TRUE(netlist_computes(netlist, original.get()));
        EXPECT_TRUE(pld_test::same_functions(network.get(), original.get()));
    }

    /* x ? (w ? S : b) : (y ? a : S) with S = z ? d : c under both sides:
       S becomes one block node that the root block reads twice */
    const char* shared_blif = ".model sh\n.inputs x y w z a b c d\n.outputs o\n"
                              ".names x y w z a b c d n\n01--1--- 1\n00-0--1- 1\n00-1---1 1\n"
                              "1-10--1- 1\n1-11---1 1\n1-0--1-- 1\n.names n o\n1 1\n.end\n";
    network_ptr original = pld_test::network_of_blif(shared_blif);
    network_ptr network = pld_test::network_of_blif(shared_blif);
    ActBuilder b;
    act_vertex_t* shared = b.mux("z", b.literal("c"), b.literal("d"));
    act_vertex_t* root =
        b.mux("x", b.mux("y", shared, b.literal("a")), b.mux("w", b.literal("b"), shared));
    MapRun run;
    Netlist netlist = break_with_act(network.get(), root, run);
    ASSERT_EQ(netlist.instances.size(), 2u);
    const std::string& block = netlist.instances[0].out;
    int reads = 0;
    for (const std::string& pin : netlist.instances[1].pins)
        reads += pin == block;
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(netlist.instances[1].out, "n");
    EXPECT_EQ(internal_nodes(network.get()).size(), 2u);
    EXPECT_EQ(run.record(pld_test::node_named(network.get(), block.c_str()))->cost, 1);
    EXPECT_TRUE(netlist_computes(netlist, original.get()));
    EXPECT_TRUE(pld_test::same_functions(network.get(), original.get()));
}

/* the quick phase */

struct NodeState {
    act_cost_t* record;
    std::string cubes;
};

std::map<std::string, NodeState> states_of(network_t* network, MapRun& run) {
    std::map<std::string, NodeState> states;
    for (node_t* node : internal_nodes(network))
        states[node_long_name(node)] = {run.record(node), network_test::cubes_of(node)};
    return states;
}

TEST(ActQuickPhase, KeepsOnlyStrictGainsAndLeavesOutputDriversAlone) {
    // qp.blif: inverting n1 turns its reader n2 into a buffer (gain 1);
    // inverting n0 makes its reader n3 no cheaper and n0 dearer (undone);
    // n2 and n3 drive outputs.
    network_ptr original = pld_test::network_of_fixture("qp.blif");
    network_ptr network = pld_test::network_of_fixture("qp.blif");
    MapRun run;
    run.map(network.get());
    std::map<std::string, NodeState> before = states_of(network.get(), run);
    int cost_before = print_network(network.get(), run.cost_table, -1);

    EXPECT_EQ(act_quick_phase(network.get(), run.options, run.cost_table), 1);
    std::map<std::string, NodeState> after = states_of(network.get(), run);
    for (const char* undone : {"n0", "n3"}) {
        EXPECT_EQ(after[undone].record, before[undone].record) << undone;
        EXPECT_EQ(after[undone].cubes, before[undone].cubes) << undone;
    }
    EXPECT_NE(after["n1"].cubes, before["n1"].cubes);
    EXPECT_NE(after["n2"].record, before["n2"].record);
    EXPECT_EQ(after["n2"].record->cost, 0);
    EXPECT_EQ(print_network(network.get(), run.cost_table, -1), cost_before - 1);
    EXPECT_TRUE(pld_test::same_functions(network.get(), original.get()));

    /* an inverter driving an output stays, though a buffer would be free */
    network_ptr inverter = pld_test::network_of_blif(
        ".model inv\n.inputs a\n.outputs o\n.names a n\n0 1\n.names n o\n1 1\n.end\n");
    MapRun second;
    second.map(inverter.get());
    node_t* n = pld_test::node_named(inverter.get(), "n");
    EXPECT_EQ(act_quick_phase(inverter.get(), second.options, second.cost_table), 0);
    EXPECT_EQ(network_test::cubes_of(n), "0");
    EXPECT_EQ(second.record(n)->cost, 1);
}

} // namespace
