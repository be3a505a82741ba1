// Algebraic resubstitution of single nodes by the nodes beside them.
#include <gtest/gtest.h>

#include <string>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "../quor_streams.h"
#include "resub/resub.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Inputs a .. f; y = b + c; x = a b + a c + d; w = a b + a c + b' c';
// z = e f, the only reader of e and f; o an output of x.
struct ResubNetwork {
    // Allocated by the member initializer, so it exists before the constructor body adds nodes to
    // it.
    network_t* network = network_alloc();
    node_t *a, *x, *w, *z, *o;
    ResubNetwork() {
        a = add_input(network, "a");
        node_t* b = add_input(network, "b");
        node_t* c = add_input(network, "c");
        node_t* d = add_input(network, "d");
        node_t* e = add_input(network, "e");
        node_t* f = add_input(network, "f");
        // No pointer to y is kept, as the cases only name it in their results; it is the divisor b
        // + c that x and w are rewritten with.
        add_internal(network, "y", {b, c}, {"1-", "-1"});
        // Columns follow the fanin list: 11-- is a b, 1-1- is a c and ---1 is d. Taking out b + c
        // leaves a (b + c) + d, hence a y + d.
        x = add_internal(network, "x", {a, b, c, d}, {"11--", "1-1-", "---1"});
        w = add_internal(network, "w", {a, b, c}, {"11-", "1-1", "-00"});
        z = add_internal(network, "z", {e, f}, {"11"});
        o = add_output(network, x, "o");
    }
    ~ResubNetwork() { network_free(network); }
};

TEST(Resub, AlgebraicNode) {
    struct Case {
        const char* what;
        // A pointer to member, because the table is built before any network exists; it is applied
        // to the fresh network of each case.
        node_t* ResubNetwork::*node;
        int use_complement;
        int changed;
        const char* rhs; // of the node afterwards
    };
    // The two w cases differ only in the complement: b' c' equals y', so it becomes y' when
    // complements may be used and stays as two literals otherwise.
    const Case cases[] = {
        {"x by y", &ResubNetwork::x, 1, 1, "a y + d"},
        {"w by y and its complement", &ResubNetwork::w, 1, 1, "a y + y'"},
        {"w by y alone", &ResubNetwork::w, 0, 1, "a y + b' c'"},
        {"z has no candidate but itself", &ResubNetwork::z, 1, 0, "e f"},
        {"an input", &ResubNetwork::a, 1, 0, ""},
        {"an output", &ResubNetwork::o, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new network for each case, since a successful resubstitution rewrites the node and
        // would change what the next case starts from.
        ResubNetwork net;
        node_t* node = net.*c.node;
        EXPECT_EQ(resub_alge_node(node, c.use_complement), c.changed);
        EXPECT_EQ(node_test::rhs(node), c.rhs);
        EXPECT_EQ(network_test::invariant_faults(net.network), "");
    }
}

TEST(Resub, BooleanFormWarnsAndUsesComplements) {
    ResubNetwork net;
    // The result 1 and the y' in the new form match the algebraic case of w with complements.
    auto printed = quor_test::quor_streams_of([&] { EXPECT_EQ(resub_bool_node(net.w), 1); });
    EXPECT_EQ(printed.second,
              "Warning!: Boolean resub has not been implemented, algebraic resub is used.\n");
    EXPECT_EQ(node_test::rhs(net.w), "a y + y'");

    ResubNetwork whole;
    // x and w both change here, yet the expected text holds the warning once: it comes per call,
    // not per node.
    printed = quor_test::quor_streams_of([&] { resub_bool_network(whole.network); });
    EXPECT_EQ(printed.second,
              "Warning!: Boolean resub has not been implemented, algebraic resub is used.\n");
    EXPECT_EQ(node_test::rhs(whole.x), "a y + d");
    EXPECT_EQ(node_test::rhs(whole.w), "a y + y'");
}

} // namespace
