// Network comparison with BDDs: verdicts, the difference report in the
// error buffer, no BDD left behind, and the fatal method codes.
#include "ntbdd_test_support.h"

#include "error/error.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// The initialiser runs the environment start before the test bodies build networks; the value
// itself is not read again.
const bool started = ntbdd_test::start_once();

// One output: its name, its driver's fanins (input names) and cover; no
// cubes: the output reads the first fanin directly.
struct Output {
    const char* name;
    std::vector<const char*> fanins;
    // One string per cube, one character per fanin in the order of fanins: {"1-", "-1"} over {a,
    // b} is a + b, and {"11"} is a b.
    std::vector<std::string> cubes;
};

// Fanins are looked up by name, so each must be among the inputs or already built, and an output
// needs at least one because fanins[0] is read even when there are cubes. The caller frees the
// network.
network_t* network_of(const std::vector<const char*>& inputs, const std::vector<Output>& outputs) {
    network_t* network = network_alloc();
    for (const char* input : inputs)
        add_input(network, input);
    for (const Output& output : outputs) {
        std::vector<node_t*> fanins;
        for (const char* name : output.fanins)
            fanins.push_back(network_find_node(network, name));
        node_t* driver = fanins[0];
        // The "n_" prefix keeps the driver's name distinct from that of the output it feeds.
        if (!output.cubes.empty())
            driver = add_internal(network, (std::string("n_") + output.name).c_str(), fanins,
                                  output.cubes);
        add_output(network, driver, output.name);
    }
    return network;
}

TEST(NtbddVerify, VerdictsAndReports) {
    const Output f_ab{"f", {"a", "b"}, {"11"}}, f_a{"f", {"a"}, {}}, g_b{"g", {"b"}, {}};
    const Output g_a{"g", {"a"}, {}}, g_or{"g", {"a", "b"}, {"1-", "-1"}};
    // The same function as g_or with fanins and columns both reversed: over {b, a} the cube "-1"
    // selects a, as "1-" does over {a, b}.
    const Output g_or_swapped{"g", {"b", "a"}, {"-1", "1-"}};
    struct Case {
        const char* what;
        std::vector<const char*> inputs_a;
        std::vector<Output> a;
        std::vector<const char*> inputs_b;
        std::vector<Output> b;
        // 1 compares all outputs together, 0 takes them one by one.
        int verify_method;
        int result;
        // The exact buffer text, empty when the networks agree. In the first case a = 1, b = 0
        // gives a b = 0 but a = 1, hence the lines "1 a" and "0 b".
        const char* errors;
    };
    const Case cases[] = {
        {"f = a b against f = a",
         {"a", "b"},
         {f_ab},
         {"a", "b"},
         {f_a},
         1,
         0,
         "Networks differ on (at least) primary output {f}\nIncorrect input is:\n1 a\n0 b\n\n"},
        {"an input only in the second network comes after the first's",
         {"a"},
         {f_a},
         {"b", "a"},
         {f_ab},
         1,
         0,
         "Networks differ on (at least) primary output a\nIncorrect input is:\n1 a\n0 b\n\n"},
        {"outputs and inputs in another order",
         {"a", "b"},
         {f_ab, g_or},
         {"b", "a"},
         {g_or_swapped, f_ab},
         1,
         1,
         ""},
        {"a missing output name",
         {"a", "b"},
         {f_ab, g_or},
         {"a", "b"},
         {f_ab, {"h", {"a"}, {}}},
         1,
         0,
         "The name/number of outputs of the two networks don't match.\n"},
        {"another number of outputs",
         {"a", "b"},
         {f_ab},
         {"a", "b"},
         {f_ab, g_or},
         1,
         0,
         "The name/number of outputs of the two networks don't match.\n"},
        {"output by output: each output ordered afresh",
         {"a", "b"},
         {f_a, g_b},
         {"a", "b"},
         {f_a, g_a},
         0,
         0,
         "Networks differ on (at least) primary output b\nIncorrect input is:\n1 a\n0 b\n\n"},
        {"output by output, equal",
         {"a", "b"},
         {f_ab, g_or},
         {"b", "a"},
         {g_or_swapped, f_ab},
         0,
         1,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* a = network_of(c.inputs_a, c.a);
        network_t* b = network_of(c.inputs_b, c.b);
        // The text is compared whole, so a report from the preceding case must not remain in the
        // buffer.
        error_init();
        EXPECT_EQ(ntbdd_verify_network(a, b, 0, c.verify_method), c.result);
        EXPECT_EQ(std::string(error_string()), c.errors);
        // Order method 1 is held to the verdict alone. Several inputs may expose a difference: g =
        // b against g = a differs at a = 0, b = 1 as well as at a = 1, b = 0.
        EXPECT_EQ(ntbdd_verify_network(a, b, 1, c.verify_method), c.result);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(a));
        EXPECT_TRUE(ntbdd_test::no_bdd_left(b));
        network_free(a);
        network_free(b);
    }
    // A network compared with itself is equal, and a null second network yields 0 instead of
    // stopping the program.
    network_t* a = network_of({"a"}, {f_a});
    EXPECT_EQ(ntbdd_verify_network(a, a, 0, 1), 1);
    EXPECT_EQ(ntbdd_verify_network(a, nullptr, 0, 1), 0);
    network_free(a);
}

TEST(NtbddVerifyDeathTest, UnknownMethodsStop) {
    struct Case {
        int order_method, verify_method;
        const char* pattern;
    };
    const Case cases[] = {
        {0, 2, "file ntbdd/verify_ntwk, line [0-9]+\nntbdd_verify_network: unknown verify method"},
        {2, 1, "file ntbdd/verify_ntwk, line [0-9]+\nverify_all_together: unknown order method"},
    };
    for (const Case& c : cases) {
        // EXPECT_DEATH runs this in a child process that ends inside the verify call, so the two
        // networks are not freed.
        auto run = [&c] {
            network_t* a = network_of({"a"}, {{"f", {"a"}, {}}});
            network_t* b = network_of({"a"}, {{"f", {"a"}, {}}});
            ntbdd_verify_network(a, b, c.order_method, c.verify_method);
        };
        EXPECT_DEATH(run(), c.pattern);
    }
}

} // namespace
