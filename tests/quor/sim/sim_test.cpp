// One-vector simulation of nodes and networks, the bit-parallel evaluation
// of the same functions, and the latch update of the simulate command.
#include "sim_test_support.h"

#include <csignal>
#include <cstdint>
#include <string>

#include "../quor_streams.h"
#include "command/command.h"
#include "latch/latch.h"

namespace {

const bool started = sim_test::start_once();

// Functions over inputs a, b, c, ... and their truth tables (assignment m:
// input i takes bit n-1-i of m).
const struct {
    const char* what;
    int inputs;
    std::vector<std::string> cubes;
    const char* table;
} functions[] = {
    {"and", 2, {"11"}, "0001"},
    {"or", 2, {"1-", "-1"}, "0111"},
    {"xor", 2, {"10", "01"}, "0110"},
    {"a b' + c", 3, {"10-", "--1"}, "01011101"},
    {"complemented and", 3, {"000"}, "10000000"},
    {"constant 0 over two inputs", 2, {}, "0000"},
    {"constant 1 over two inputs", 2, {"--"}, "1111"},
    {"a cube inside another", 2, {"11", "1-"}, "0011"},
};

TEST(SimNode, ValuesFollowTheTruthTable) {
    for (const auto& f : functions) {
        SCOPED_TRACE(f.what);
        network_t* network = sim_test::cover_network(f.inputs, f.cubes);
        node_t* node = network_find_node(network, "n");
        for (int m = 0; m < (1 << f.inputs); m++) {
            for (int i = 0; i < f.inputs; i++)
                sim_set_value(network_get_pi(network, i), (m >> (f.inputs - 1 - i)) & 1);
            simulate_node(node);
            EXPECT_EQ(sim_get_value(node), f.table[m] - '0') << "assignment " << m;
        }
        network_free(network);
    }
}

TEST(SimNode, PatternWordsFollowTheTruthTable) {
    for (const auto& f : functions) {
        SCOPED_TRACE(f.what);
        network_t* network = sim_test::cover_network(f.inputs, f.cubes);

        /* pattern m in bit m: input i's word holds bit n-1-i of every m */
        st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < f.inputs; i++) {
            unsigned int word = 0;
            for (int m = 0; m < 32; m++)
                word |= (unsigned int)((m >> (f.inputs - 1 - i)) & 1) << m;
            st_insert(table, (const char*)network_get_pi(network, i), (char*)(std::uintptr_t)word);
        }
        unsigned int word =
            (unsigned int)simulate_network_32_rec(network, table, network_find_node(network, "n"));
        for (int m = 0; m < (1 << f.inputs); m++)
            EXPECT_EQ((int)((word >> m) & 1u), f.table[m] - '0') << "pattern " << m;
        st_free_table(table);
        network_free(network);
    }
}

TEST(SimNetwork, OutputsInOutputOrder) {
    /* x = a b', y = x + b; outputs g = y, f = x */
    network_t* network = network_alloc();
    node_t* a = network_test::add_input(network, "a");
    node_t* b = network_test::add_input(network, "b");
    node_t* x = network_test::add_internal(network, "x", {a, b}, {"10"});
    node_t* y = network_test::add_internal(network, "y", {x, b}, {"1-", "-1"});
    network_test::add_output(network, y, "g");
    network_test::add_output(network, x, "f");
    array_t* order = network_dfs(network);

    const struct {
        int a, b;
        int g, f;
    } rows[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 1, 1}, {1, 1, 1, 0}};
    for (const auto& row : rows) {
        array_t* values = array_make(int, 2);
        array_store_last(int, values, row.a);
        array_store_last(int, values, row.b);
        array_t* outputs = simulate_network(network, order, values);
        ASSERT_EQ(array_length(outputs), 2);
        EXPECT_EQ(array_item(int, outputs, 0), row.g) << row.a << row.b;
        EXPECT_EQ(array_item(int, outputs, 1), row.f) << row.a << row.b;
        array_free(outputs);
        array_free(values);
    }
    array_free(order);
    network_free(network);
}

TEST(SimNetwork, ValueCountOtherThanTheInputsIsFatal) {
    network_t* network = sim_test::cover_network(2, {"11"});
    array_t* order = network_dfs(network);
    array_t* values = array_make(int, 1);
    array_store_last(int, values, 1);
    EXPECT_EXIT(
        simulate_network(network, order, values), testing::KilledBySignal(SIGABRT),
        sim_test::fatal_report("sim/interpret", "network_simulate: too few input values supplied"));
    array_free(values);
    array_free(order);
    network_free(network);
}

// enable.blif read through the interpreter: latch q of input a, controlled
// by input c through a control output; f = q.
network_t* enable_network() {
    network_t* network = network_alloc();
    std::string line = std::string("read_blif ") + getenv("TESTS_DIR") + "/data/enable.blif";
    EXPECT_EQ(com_execute(&network, line.c_str()), 0);
    return network;
}

TEST(SimCommand, ControlOutsideTheOutputsLetsTheLatchUpdate) {
    network_t* network = enable_network();
    latch_t* latch = (latch_t*)network->latch->first->data;

    /* the control moved to an internal node c' that is no primary output */
    node_t* c = network_find_node(network, "c");
    node_t* inverse = network_test::add_internal(network, "k", {c}, {"0"});
    latch_set_control(latch, inverse);

    auto [out, err] = quor_test::quor_streams_of([&] {
        EXPECT_EQ(com_execute(&network, "simulate 1 1"), 0);
        EXPECT_EQ(com_execute(&network, "simulate 0 0"), 0);
    });
    EXPECT_EQ(out, "\nNetwork simulation:\nOutputs: 0\nNext state: 1\n"
                   "\nNetwork simulation:\nOutputs: 1\nNext state: 0\n");
    EXPECT_EQ(err, "");
    network_free(network);
}

} // namespace
