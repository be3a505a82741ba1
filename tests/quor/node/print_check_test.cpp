// Node printing as sums of products, the consistency check of single nodes
// and the node index.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "../network/network_test_support.h"
#include "error/error.h"
#include "network/network.h"
#include "node/node.h"
#include "node_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::cover_of;
using node_test::printed;

// Clears both parts of variable i of cube c, leaving a bad literal.
void empty_variable(set_family_t* cover, int c, int i) {
    // Variable i takes up parts 2i and 2i + 1 of a cube's set, so i = 1 clears parts 2 and 3. With
    // neither part left, no value of the variable satisfies the cube.
    set_remove(sf_set(cover, c), 2 * i);
    set_remove(sf_set(cover, c), 2 * i + 1);
}

/* ------------------------------------------------------------------------ */
/* Printing                                                                  */
/* ------------------------------------------------------------------------ */

// Inputs a, b, c and one node per shape; outputs o (of a) and k_out (of k).
struct Shapes {
    // Members are initialised in the order of their declaration, so the network has to come first
    // and the inputs before the nodes that read them.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    // The fanins are listed against name order on purpose. Over c, b, a the cube "-01" is b' a and
    // "1--" is c, so an output of "a b' + c" shows that the literals and cubes were sorted.
    node_t* f = add_internal(network, "f", {c, b, a}, {"-01", "1--"});
    node_t* mixed = add_internal(network, "mixed", {b, c, a}, {"11-", "0-1", "-10"});
    node_t* zero = add_internal(network, "zero", {}, {});
    node_t* one = add_internal(network, "one", {}, {""});
    node_t* buffer = add_internal(network, "buffer", {a}, {"1"});
    node_t* inverter = add_internal(network, "inverter", {a}, {"0"});
    node_t* both = add_internal(network, "both", {b, a}, {"11"});
    node_t* k = add_internal(network, "k", {a, b}, {"10"});
    // This output reads an input directly and so prints a line of its own. The output of k prints
    // nothing, because k is printed under that output's name in braces.
    node_t* o = add_output(network, a, "o");
    node_t* k_out = add_output(network, k, "k_out");
    // An empty list of cubes leaves the node without a function, so constant 0 gets its cover
    // here: a family with no cubes over no variables. Constant 1 differs by holding one cube
    // without literals. The body runs after the member initialisers, when the node exists.
    Shapes() { zero->F = sf_new(0, 0); }
    ~Shapes() { network_free(network); }
};

TEST(NodePrint, NodesPrintAsSumsOfProductsInPrintOrder) {
    Shapes s;
    struct Case {
        const char* what;
        node_t* node;
        const char* line;
        const char* negative;
        const char* rhs;
    };
    // The negative form is the complement of a cover of the off-set. For f = a b' + c the off-set
    // is (a' + b) c' = a' c' + b c'. The node mixed computes the same function from three cubes,
    // so its negative line has the same expression while its positive line keeps the three cubes.
    // Constants and single literals read alike in both forms.
    const Case cases[] = {
        {"fanins by name", s.f, "     f = a b' + c\n", "     f = (a' c' + b c')'\n", "a b' + c"},
        {"cubes by fancy_lex_order", s.mixed, "     mixed = a b' + a' c + b c\n",
         "     mixed = (a' c' + b c')'\n", "a b' + a' c + b c"},
        {"constant 0", s.zero, "     zero = -0-\n", "     zero = -0-\n", "-0-"},
        {"constant 1", s.one, "     one = -1-\n", "     one = -1-\n", "-1-"},
        {"a buffer", s.buffer, "     buffer = a\n", "     buffer = a\n", "a"},
        {"an inverter", s.inverter, "     inverter = a'\n", "     inverter = a'\n", "a'"},
        {"an AND", s.both, "     both = a b\n", "     both = (a' + b')'\n", "a b"},
        {"an output driven by an input", s.o, "     {o} = a\n", "     {o} = a\n", "a"},
        {"an output driven by an internal node", s.k_out, "", "", ""},
        {"a primary input", s.a, "", "", ""},
        {"a node driving an output shows its name", s.k, "     {k_out} = a b'\n",
         "     {k_out} = (a' + b)'\n", "a b'"},
    };
    // The right-hand side is printed last, so it would also show a stored cover that the two
    // earlier prints had changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printed(node_print, c.node), c.line);
        EXPECT_EQ(printed(node_print_negative, c.node), c.negative);
        EXPECT_EQ(printed(node_print_rhs, c.node), c.rhs);
    }
}

// The statement runs in a child process, so the abort and the damaged cover do not reach the other
// tests. Cube 1, "11", loses its literal of b.
TEST(NodePrintDeath, CorruptCubeStops) {
    EXPECT_EXIT(
        {
            Shapes s;
            /* fanins already in name order keep the cover as it is */
            node_t* corrupt = add_internal(s.network, "corrupt", {s.a, s.b}, {"10", "11"});
            empty_variable(corrupt->F, 1, 1);
            printed(node_print, corrupt);
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file node/print, line 122\nnode_print: corrupt function\n"));
}

/* ------------------------------------------------------------------------ */
/* Checking                                                                  */
/* ------------------------------------------------------------------------ */

TEST(NodeCheck, EachFaultOfACoverGivesItsMessage) {
    struct Case {
        const char* what;
        std::vector<std::string> cubes;
        std::vector<std::string> offset; // cached off-set, none when empty
        int bad_cube;                    // cube of the cover given an empty fanin 1, or -1
        int bad_offset_cube;             // the same in the off-set
        const char* message;
    };
    // Over a and b the cover "11" holds one minterm, and "0-" with "-0" holds the other three, so
    // that pair is consistent. Replacing "-0" by "1-" covers 11 a second time, and dropping it
    // leaves 10 in neither cover. The cubes "1-" and "0-" do not contain each other, yet b appears
    // in neither, which breaks minimum base alone.
    const Case cases[] = {
        {"a sound cover", {"10", "01"}, {}, -1, -1, nullptr},
        {"a sound cover with its off-set", {"11"}, {"0-", "-0"}, -1, -1, nullptr},
        {"no cover", {}, {}, -1, -1, "internal node does not have a logic function"},
        {"a fanin in no cube", {"1-", "0-"}, {}, -1, -1, "node is not minimum base"},
        {"a cube twice", {"10", "10"}, {}, -1, -1, "node is not SCC-minimal"},
        {"a cube inside another", {"10", "1-"}, {}, -1, -1, "node is not SCC-minimal"},
        {"a cube with an empty variable", {"11"}, {}, 0, -1, "node cube has a bad literal"},
        {"an off-set cube with an empty variable",
         {"11"},
         {"0-", "-0"},
         -1,
         1,
         "node offset cube has a bad literal"},
        {"on-set and off-set meet",
         {"11"},
         {"0-", "1-"},
         -1,
         -1,
         "node onset and offset are not disjoint"},
        {"minterms in neither", {"11"}, {"0-"}, -1, -1, "missing minterms from onset union offset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = network_alloc();
        node_t* a = add_input(network, "a");
        node_t* b = add_input(network, "b");
        node_t* f = add_internal(network, "f", {a, b}, c.cubes);
        // The damage is done to the stored cover after the node is built, since the cube strings
        // have no character for an empty variable.
        if (c.bad_cube >= 0)
            empty_variable(f->F, c.bad_cube, 1);
        if (!c.offset.empty())
            f->R = cover_of(2, c.offset);
        // A case that sets this index must also give an off-set, because the cube is taken from
        // the family stored just above.
        if (c.bad_offset_cube >= 0)
            empty_variable(f->R, c.bad_offset_cube, 1);

        // The error text is compared as a whole, so anything left by an earlier case has to be
        // cleared before the check.
        error_init();
        EXPECT_EQ(node_check(f), c.message ? 0 : 1);
        std::string expected =
            c.message
                ? std::string("node_check: inconsistency detected at f -- ") + c.message + "\n"
                : "";
        EXPECT_EQ(error_string(), expected);

        /* inputs and outputs are not examined */
        EXPECT_EQ(node_check(a), 1);
        // The result is 1 even where f, the driver of this output, has just failed its own check.
        EXPECT_EQ(node_check(add_output(network, f, "o")), 1);
        network_free(network);
    }

    /* a constant with its cached off-set */
    network_t* network = network_alloc();
    node_t* one = add_internal(network, "one", {}, {""});
    // Without variables there is a single minterm, and the empty cube of the on-set holds it. The
    // off-set must therefore be present but empty for the two to be disjoint and complete.
    one->R = sf_new(0, 0);
    error_init();
    EXPECT_EQ(node_check(one), 1);
    EXPECT_STREQ(error_string(), "");
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Node index                                                                */
/* ------------------------------------------------------------------------ */

TEST(NodeIndex, NodesAreNumberedInOrderOfFirstInsertion) {
    node_t* nodes[4] = {node_alloc(), node_alloc(), node_alloc(), node_alloc()};
    nodeindex_t* index = nodeindex_alloc();
    EXPECT_EQ(nodeindex_insert(index, nodes[0]), 0);
    EXPECT_EQ(nodeindex_insert(index, nodes[1]), 1);
    EXPECT_EQ(nodeindex_insert(index, nodes[2]), 2);
    // Inserting a node again returns its first number and uses up no new one.
    EXPECT_EQ(nodeindex_insert(index, nodes[0]), 0);
    EXPECT_EQ(nodeindex_indexof(index, nodes[2]), 2);
    // This node was never inserted, and looking it up gives -1 instead of adding it.
    EXPECT_EQ(nodeindex_indexof(index, nodes[3]), -1);
    EXPECT_EQ(nodeindex_nodeof(index, 1), nodes[1]);
    // Freeing the index leaves the nodes alive. They belong to no network, so the test frees them
    // one by one.
    nodeindex_free(index);
    for (node_t* node : nodes)
        node_free(node);
}

} // namespace
