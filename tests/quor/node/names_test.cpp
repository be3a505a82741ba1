// Node names: short and made-up names, the display forms with braces, and
// renumbering the names of a network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::invariant_faults;
using network_test::names_of;

// A primary output named `name` driven by `driver`, which keeps its names.
node_t* add_output(network_t* network, node_t* driver, const char* name) {
    node_t* output = network_add_fake_primary_output(network, driver);
    network_change_node_name(network, output, util_strsav(name));
    return output;
}

TEST(Names, FirstMadeUpNameOfTheProcessIsZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process
    EXPECT_EXIT(
        {
            node_t* node = node_alloc();
            bool first = std::string(node_name(node)) == "[0]";
            node_free(node);
            std::exit(first ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Names, ShortNamesRunThroughTheLettersThenTakeNumbers) {
    network_t* network = network_alloc();
    network_reset_short_name(network); // the count starts again at "a"
    std::vector<std::string> names;
    for (int k = 0; k < 53; k++) {
        node_t* node = node_alloc();
        node_assign_short_name(node);
        names.push_back(node->short_name);
        node_free(node);
    }
    EXPECT_EQ(names[0], "a");
    EXPECT_EQ(names[25], "z");
    EXPECT_EQ(names[26], "a0");
    EXPECT_EQ(names[51], "z0");
    EXPECT_EQ(names[52], "a1");
    network_free(network);
}

TEST(Names, MadeUpNamesAreANumberInBrackets) {
    struct Case {
        const char* name;
        int madeup, number;
    };
    // The digits-only form is read directly, every other one as "[%d]" is
    // scanned: signs, blanks, leading zeros and trailing text after the
    // number read the same either way.
    const Case cases[] = {{"[12]", 1, 12},
                          {"[0]", 1, 0},
                          {"[x]", 0, -1},
                          {"12", 0, -1},
                          {"[3", 0, -1},
                          {"", 0, -1},
                          {"[]", 0, -1},
                          {"[007]", 1, 7},
                          {"[ 5]", 1, 5},
                          {"[+5]", 1, 5},
                          {"[-3]", 1, -3},
                          {"[12x]", 1, 12},
                          {"[x12]", 0, -1},
                          {"[123456789]", 1, 123456789},
                          {"[2147483647]", 1, 2147483647},
                          {" [4]", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int number = -1;
        EXPECT_EQ(node_is_madeup_name(c.name, &number), c.madeup);
        if (c.madeup) {
            EXPECT_EQ(number, c.number);
        }
    }
}

TEST(Names, DisplayNamesMarkWhereOutputsAreTaken) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* both = add_internal(network, "both", {a}, {"1"});
    node_t* none = add_internal(network, "none", {a}, {"0"});
    node_t* o1 = add_output(network, both, "o1");
    add_output(network, both, "o2");
    node_t* clocked = add_internal(network, "clocked", {a}, {"1"});
    node_t* control = add_output(network, clocked, "ctl");
    node_t* shared = add_internal(network, "shared", {a}, {"0"});
    node_t* real = add_output(network, shared, "real");
    node_t* control2 = add_output(network, shared, "ctl2");

    /* control outputs of latches sit in the latch table without a record */
    st_insert(network->latch_table, (char*)control, nullptr);
    st_insert(network->latch_table, (char*)control2, nullptr);
    node_t* loose = network_test::node_of("loose", {});

    struct Case {
        node_t* node;
        const char* shown;
    };
    const Case cases[] = {
        {both, "{o1,o2}"},      // drives two real outputs, in fanout order
        {none, "none"},         // drives none
        {o1, "{o1}"},           // a real output
        {a, "a"},               // an input
        {control, "{clocked}"}, // a control output whose driver feeds only it
        {clocked, "clocked"},   // drives no real output
        {control2, "{ctl2}"},   // its driver feeds two outputs
        {shared, "{real}"},     // the control output is left out
        {real, "{real}"},
        {loose, "loose"}, // in no network
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_STREQ(node_name(c.node), c.shown);
    }

    /* short names in short mode */
    name_mode = SHORT_NAME_MODE;
    EXPECT_EQ(std::string(node_name(both)), "{" + std::string(o1->short_name) + "," +
                                                network_get_po(network, 1)->short_name + "}");
    EXPECT_STREQ(node_name(a), a->short_name);
    name_mode = LONG_NAME_MODE;

    EXPECT_EQ(invariant_faults(network), "");
    node_free(loose);
    network_free(network);
}

TEST(Names, LongDisplayNameComesOutWhole) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* driver = add_internal(network, "driver", {a}, {"1"});
    std::string expected = "{";
    for (int i = 0; i < 200; i++) {
        std::string name = "output_with_a_rather_long_name_number_" + std::to_string(i);
        add_output(network, driver, name.c_str());
        expected += (i ? "," : "") + name;
    }
    expected += "}";
    EXPECT_GT(expected.size(), 8000u);
    EXPECT_EQ(node_name(driver), expected);
    network_free(network);
}

TEST(Names, ResetLongNameRenumbersMadeUpNamesInListOrder) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    add_internal(network, "[17]", {a}, {"1"});
    add_internal(network, "x", {a}, {"0"});
    node_t* unnamed = add_internal(network, nullptr, {a}, {"1"});
    network_add_primary_output(network, unnamed); // the driver gets a new made-up name
    add_internal(network, "[3]y", {a}, {"1"});

    network_reset_long_name(network);
    EXPECT_EQ(names_of(network->nodes), "a [0] x [1] [2] [3]y");
    EXPECT_EQ(invariant_faults(network), "");

    node_t* fresh = node_alloc();
    node_assign_name(fresh);
    EXPECT_STREQ(fresh->name, "[3]"); // the count goes on from the reset
    node_free(fresh);
    network_free(network);
}

TEST(Names, ResetShortNameGoesInputsOutputsThenTheRest) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* n = add_internal(network, "n", {a}, {"1"});
    node_t* out = add_output(network, n, "out");
    node_t* b = add_input(network, "b");
    network_reset_short_name(network);

    struct Case {
        node_t* node;
        const char* short_name;
    };
    const Case cases[] = {{a, "a"}, {b, "b"}, {out, "c"}, {n, "d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.short_name);
        EXPECT_STREQ(c.node->short_name, c.short_name);
    }
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

} // namespace
