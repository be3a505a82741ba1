// Switching simulation of a mapped network, the switching subnet behind an
// output and the earliest and latest times through it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "array/array.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sim/sim.h"
#include "st/st.h"

namespace {

const bool started = quor_test::start_environment_once();

std::string data(const char* name) {
    const char* dir = getenv("TESTS_DIR");
    return std::string(dir ? dir : ".") + "/data/" + name;
}

// A state cube over `n` binary variables from two-character codes per variable.
set_t cube_of(const char* const* codes, int n) {
    set_t cube = set_clear(set_new(2 * n), 2 * n);
    for (int i = 0; i < n; i++) {
        if (codes[i][0] == '1')
            set_insert(cube, 2 * i);
        if (codes[i][1] == '1')
            set_insert(cube, 2 * i + 1);
    }
    return cube;
}

// A network of the fixture library's gates, read from BLIF with .gate lines,
// each node carrying a time record for the run.
struct gate_net {
    network_t* network = nullptr;
    array_t* nodes = nullptr;
    bwd_lp_node_t* records = nullptr;
    st_table_t* index = st_init_table(strcmp, st_strhash);

    explicit gate_net(const std::string& body) {
        network_t* scratch = network_alloc();
        std::string script = "read_library " + data("slow_gates.genlib");
        EXPECT_EQ(com_execute(&scratch, script.c_str()), 0);
        network_free(scratch);
        std::string text = ".model t\n" + body + ".end\n";
        FILE* file = fmemopen((void*)text.data(), text.size(), "r");
        read_blif(file, &network);
        fclose(file);
        read_register_filename(nullptr);
        nodes = network_dfs(network);
        records = new bwd_lp_node_t[array_length(nodes)];
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            node->astg_slot = &records[i];
            sim_set_value(node, 4);
        }
    }
    ~gate_net() {
        for (int i = 0; i < array_length(nodes); i++)
            array_item(node_t*, nodes, i)->astg_slot = nullptr;
        delete[] records;
        array_free(nodes);
        network_free(network);
        st_free_table(index);
    }
    node_t* operator[](const char* name) { return network_find_node(network, name); }
    int value(const char* name) { return sim_get_value((*this)[name]); }
    // The first primary output and the node driving it.
    node_t* output() {
        node_t* po;
        lsFirstItem(network->po, (lsGeneric*)&po, nullptr);
        return po;
    }
    node_t* driver() { return node_get_fanin(output(), 0); }
    // Names the inputs signals 0, 1, ... of the state cubes.
    void signals(std::initializer_list<const char*> names) {
        int i = 0;
        for (const char* name : names)
            st_insert(index, name, (char*)(intptr_t)i++);
    }
    // One pass with signal 0 at `value`, under the state cube of the
    // two-character codes (one per signal).
    void simulate(const std::vector<const char*>& codes, int value) {
        set_t cube = cube_of(codes.data(), (int)codes.size());
        sim_network(network->pi, nodes, index, cube, 0, value);
        set_free(cube);
    }
    // Signal 0 rises: the pass before, then the pass after.
    void rise(const std::vector<const char*>& codes) {
        simulate(codes, 0);
        simulate(codes, 1);
    }
};

// The subnet of a switching output, and the nodes whose delay is never scaled.
struct subnet_tables {
    st_table_t* subnet = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* unscaled = st_init_table(st_ptrcmp, st_ptrhash);
    ~subnet_tables() {
        st_free_table(subnet);
        st_free_table(unscaled);
    }
};

const char* const nand_body = ".inputs a b\n.outputs y\n.gate nand2 a=a b=b O=n\n"
                              ".gate inv a=n O=y\n";

/* ---- the switching simulation ---- */

TEST(SwitchingSimulation, StateCubeDecidesTheOtherInputs) {
    struct state_case {
        const char* b_bits;
        int b, n, y; // values after a rises
    };
    const state_case cases[] = {
        {"00", 4, 1, 0}, // no value: n is forced only before a rises
        {"11", 4, 1, 0},
        {"10", 0, 1, 0}, // b = 0: n stays 1
        {"01", 1, 2, 3}, // b = 1: n falls, y rises
    };
    for (const state_case& c : cases) {
        gate_net net(nand_body);
        net.signals({"a", "b"});
        net.rise({"10", c.b_bits});
        EXPECT_EQ(net.value("a"), 3) << c.b_bits;
        EXPECT_EQ(net.value("b"), c.b) << c.b_bits;
        EXPECT_EQ(net.value("n"), c.n) << c.b_bits;
        EXPECT_EQ(sim_get_value(net.driver()), c.y) << c.b_bits;
    }
}

TEST(SwitchingSimulation, UndeterminedInputKeepsDependentValues) {
    // b unknown after a first pass that fixed n to 0: n keeps 0 because a
    // alone forces nothing once a is 1
    gate_net net(nand_body);
    net.signals({"a", "b"});
    net.simulate({"01", "01"}, 1);
    EXPECT_EQ(net.value("n"), 0);
    net.simulate({"01", "00"}, 1);
    EXPECT_EQ(net.value("b"), 4);
    EXPECT_EQ(net.value("n"), 0);
}

TEST(SwitchingSimulation, InputsThatAreNoSignalGoTowardsOne) {
    gate_net net(nand_body);
    net.signals({"a"});
    net.simulate({"10"}, 0);
    EXPECT_EQ(net.value("b"), 1);
    EXPECT_EQ(net.value("n"), 1);
    net.simulate({"10"}, 1);
    EXPECT_EQ(net.value("n"), 2);
}

TEST(SwitchingSimulation, FallOnARisingInputIsReportedAndIgnored) {
    gate_net net(nand_body);
    net.signals({"a", "b"});
    sim_set_value(net["a"], 3);
    std::string err = astg_test::quorerr_of([&] { net.simulate({"10", "01"}, 0); });
    EXPECT_EQ(err, "error: up and down transition for a\n");
    EXPECT_EQ(net.value("a"), 3);
}

/* ---- subnets and their times ---- */

TEST(SubnetDelay, OutputWhoseFaninDoesNotSwitchGivesMinusOne) {
    gate_net net(nand_body);
    net.signals({"a", "b"});
    net.rise({"10", "10"}); // b = 0 holds n at 1
    subnet_tables t;
    node_t* output = net.output();
    find_subnet(output, t.subnet);
    EXPECT_EQ(t.subnet->num_entries, 0);
    EXPECT_EQ(subnet_delay(net.nodes, output, t.subnet, t.unscaled, 0, 0.5), -1.0);
}

TEST(SubnetDelay, SwitchingPathIsFoundAndTimed) {
    gate_net net(nand_body);
    net.signals({"a", "b"});
    net.rise({"10", "01"});
    subnet_tables t;
    node_t* output = net.output();
    find_subnet(output, t.subnet);
    int value = 0;
    EXPECT_EQ(t.subnet->num_entries, 3); // y, n and a
    EXPECT_TRUE(st_lookup_int(t.subnet, (char*)net["n"], &value));
    EXPECT_EQ(value, 2);
    // n falls through nand2 (1 + 0.2 * load 1), y rises through inv (1 + 0.2 * 0)
    EXPECT_NEAR(subnet_delay(net.nodes, output, t.subnet, t.unscaled, 1, 0.5), 2.2, 1e-9);
    EXPECT_NEAR(subnet_delay(net.nodes, output, t.subnet, t.unscaled, 0, 0.5), 1.1, 1e-9);
}

TEST(SubnetDelay, TwoSwitchingFaninsTakeTheEarliestOrTheLatest) {
    // p = !a, q = a: r sees both change; the subnet is given by hand
    gate_net net(".inputs a\n.outputs y\n.gate inv a=a O=p\n.gate buf a=a O=q\n"
                 ".gate nand2 a=p b=q O=y\n");
    subnet_tables t;
    st_table_t* subnet = t.subnet;
    st_table_t* unscaled = t.unscaled;
    st_insert(subnet, (char*)net["a"], (char*)(intptr_t)3);
    st_insert(subnet, (char*)net["p"], (char*)(intptr_t)2);
    st_insert(subnet, (char*)net["q"], (char*)(intptr_t)3);
    st_insert(subnet, (char*)net.driver(), (char*)(intptr_t)2);
    node_t* output = net.output();
    struct mode_case {
        int mode;
        bool unscaled_y;
        double factor, time;
    };
    // p 1.2, q 1.7, y 1.0 per pin
    const mode_case cases[] = {
        {1, false, 0.5, 2.7}, // latest, the factor never applied
        {1, false, 1.0, 2.7},
        {0, false, 0.5, 1.1}, // earliest: 0.6 + 0.5
        {0, true, 0.5, 1.6},  // y unscaled: 0.6 + 1.0
    };
    for (const mode_case& c : cases) {
        if (c.unscaled_y)
            st_insert(unscaled, (char*)net.driver(), nullptr);
        EXPECT_NEAR(subnet_delay(net.nodes, output, subnet, unscaled, c.mode, c.factor), c.time,
                    1e-9)
            << c.mode << " " << c.factor;
    }
    astg_debug_flag = 2;
    std::string out =
        astg_test::stdout_of([&] { subnet_delay(net.nodes, output, subnet, unscaled, 0, 0.5); });
    astg_debug_flag = 0;
    EXPECT_EQ(out, "warning: more than one fanin of " + std::string(node_long_name(net.driver())) +
                       " changed\n");
}

} // namespace
