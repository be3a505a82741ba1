// Equivalence of two networks by collapsing: outputs matched by long name,
// the first differing output reported, the networks themselves untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "error/error.h"
#include "network/network.h"
#include "network_test_support.h"
#include "quor.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::invariant_faults;
using network_test::names_of;

// One output of a two-input network: its name and the cover of its driver
// over a and b; "a" alone drives the output straight from input a.
struct Output {
    const char* name;
    std::vector<std::string> cubes;
};

// A network named `name` over inputs a and b with the given outputs, each
// driven by its own node (over a and b, or a buffer chain when `deep`).
network_t* network_of(const char* name, const std::vector<Output>& outputs, bool deep = false) {
    network_t* network = network_alloc();
    network_set_name(network, name);
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    for (const Output& output : outputs) {
        node_t* driver = a;
        if (output.cubes.empty()) {
            add_output(network, driver, output.name);
            continue;
        }
        std::string driver_name = std::string("n_") + output.name;
        if (deep) {
            node_t* buffer = add_internal(network, (driver_name + "_b").c_str(), {b}, {"1"});
            driver = add_internal(network, driver_name.c_str(), {a, buffer}, output.cubes);
        } else {
            driver = add_internal(network, driver_name.c_str(), {a, b}, output.cubes);
        }
        add_output(network, driver, output.name);
    }
    network_test::reduce_nodes(network);
    return network;
}

// The error buffer after a comparison, which starts from an empty buffer.
std::string verify_errors(network_t* one, network_t* two, int* result, int method = 0) {
    error_init();
    *result = network_verify(one, two, method);
    return error_string() ? error_string() : "";
}

TEST(NetworkVerify, ComparesOutputsByNameAndNamesTheFirstDifferenceOrEveryMissingOutput) {
    const Output f{"f", {"11"}}, g{"g", {"1-", "-1"}}, h{"h", {"0-"}};
    const Output g_changed{"g", {"11"}}, h_changed{"h", {"1-"}}, k{"k", {"00"}};
    struct Case {
        const char* title;
        std::vector<Output> one, two;
        bool two_deep;
        int result;
        std::string errors;
    };
    const Case cases[] = {
        {"the same functions over other structures", {f, g, h}, {h, g, f}, true, 1, ""},
        {"an output fed by its input and one fed by a buffer of it",
         {{"f", {}}},
         {{"f", {"1-"}}},
         false,
         1,
         ""},
        {"two differing outputs: the first in the first network's order",
         {f, g, h},
         {f, h_changed, g_changed},
         false,
         0,
         "Networks differ on (at least) primary output {g}\n"},
        {"outputs missing on either side, one line each",
         {f, g, h},
         {f, k},
         false,
         0,
         "output 'g' only in network 'one'\noutput 'h' only in network 'one'\n"
         "output 'k' only in network 'two'\n"},
        {"an output missing, the others differing: only the miss is told",
         {f, g},
         {g_changed},
         false,
         0,
         "output 'f' only in network 'one'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        network_t* one = network_of("one", c.one);
        network_t* two = network_of("two", c.two, c.two_deep);
        std::string nodes_one = names_of(one->nodes), nodes_two = names_of(two->nodes);

        int result;
        EXPECT_EQ(verify_errors(one, two, &result), c.errors);
        EXPECT_EQ(result, c.result);

        /* the comparison works on copies */
        EXPECT_EQ(names_of(one->nodes), nodes_one);
        EXPECT_EQ(names_of(two->nodes), nodes_two);
        EXPECT_EQ(invariant_faults(one), "");
        EXPECT_EQ(invariant_faults(two), "");
        network_free(one);
        network_free(two);
    }
}

TEST(NetworkVerify, AnOutputFedByItsInputStaysSo) {
    network_t* one = network_of("one", {{"f", {}}});
    network_t* two = network_of("two", {{"f", {"1-"}}});
    int result;
    EXPECT_EQ(verify_errors(two, one, &result), "");
    EXPECT_EQ(result, 1);
    node_t* f = network_find_node(one, "f");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(node_get_fanin(f, 0)->name, "a");
    EXPECT_EQ(network_num_internal(one), 0);
    network_free(one);
    network_free(two);
}

TEST(NetworkVerify, AnUnknownMethodIsAnError) {
    FILE* caught = tmpfile();
    ASSERT_NE(caught, nullptr);
    FILE* saved = quorerr;
    quorerr = caught;
    network_t* one = network_of("one", {{"f", {"11"}}});
    int result;
    verify_errors(one, one, &result, 2);
    quorerr = saved;
    EXPECT_EQ(result, 0);

    rewind(caught);
    std::string text;
    for (int c; (c = getc(caught)) != EOF;)
        text += (char)c;
    fclose(caught);
    EXPECT_EQ(text, "Error: unknown verification method\n");
    network_free(one);
}

} // namespace
