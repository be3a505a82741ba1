// Inverter insertion at single nodes: which fanouts change, which inverter
// they read, and when no inverter is made.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "phase/phase.h"
#include "util/util.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Gives every inverter with a made-up name the name of its fanin followed
// by "_inv", so that expressions read the same whatever names were made.
void name_inverters(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        int number;
        if (node_function(node) == FUNC_INV && node_is_madeup_name(node->name, &number))
            network_change_node_name(
                network, node, util_strsav((std::string(node->fanin[0]->name) + "_inv").c_str()));
    }
}

// Inputs a .. e; f = a b (with an output), g = a + c, h = a d', n = e',
// m = b e, q = f c.
struct InverterNetwork {
    network_t* network = network_alloc();
    node_t *a, *d, *e, *f, *g, *h, *m, *q;
    InverterNetwork() {
        a = add_input(network, "a");
        node_t* b = add_input(network, "b");
        node_t* c = add_input(network, "c");
        d = add_input(network, "d");
        e = add_input(network, "e");
        f = add_internal(network, "f", {a, b}, {"11"});
        g = add_internal(network, "g", {a, c}, {"1-", "-1"});
        h = add_internal(network, "h", {a, d}, {"10"});
        add_internal(network, "n", {e}, {"0"});
        m = add_internal(network, "m", {b, e}, {"11"});
        q = add_internal(network, "q", {f, c}, {"11"});
        add_output(network, f, "fo");
    }
    ~InverterNetwork() { network_free(network); }
};

TEST(AddInverter, SingleNodes) {
    struct Case {
        const char* what;
        node_t* InverterNetwork::*node;
        int changed;
        int new_nodes;
        node_t* InverterNetwork::*reader; // a fanout, printed afterwards
        const char* rhs;
    };
    const Case cases[] = {
        {"a: one new inverter for all its positive uses", &InverterNetwork::a, 1, 1,
         &InverterNetwork::h, "a_inv' d'"},
        {"d: used only complemented", &InverterNetwork::d, 0, 0, &InverterNetwork::h, "a d'"},
        {"e: its inverter n is reused", &InverterNetwork::e, 1, 0, &InverterNetwork::m, "b n'"},
        {"f: the output keeps reading f", &InverterNetwork::f, 1, 1, &InverterNetwork::q,
         "c f_inv'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InverterNetwork net;
        int internal = network_num_internal(net.network);
        EXPECT_EQ(add_inv_node(net.network, net.*c.node), c.changed);
        EXPECT_EQ(network_num_internal(net.network), internal + c.new_nodes);
        name_inverters(net.network);
        EXPECT_EQ(node_test::rhs(net.*c.reader), c.rhs);
        EXPECT_EQ(network_get_po(net.network, 0)->fanin[0], net.f);
        EXPECT_EQ(network_test::invariant_faults(net.network), "");
    }
}

TEST(AddInverter, TheWholeNetworkSharesOneInverterPerNode) {
    InverterNetwork net;
    add_inv_network(net.network);
    name_inverters(net.network);
    EXPECT_EQ(node_test::rhs(net.f), "a_inv' b_inv'");
    EXPECT_EQ(node_test::rhs(net.g), "a_inv' + c_inv'");
    EXPECT_EQ(node_test::rhs(net.h), "a_inv' d'");
    EXPECT_EQ(node_test::rhs(net.m), "b_inv' n'");
    EXPECT_EQ(node_test::rhs(net.q), "c_inv' f_inv'");
    EXPECT_EQ(network_test::invariant_faults(net.network), "");
}

// Generated networks in minimum base, against copies whose nodes are not
// marked free of contained cubes (they take the general way through
// division): every node reads the same nodes in the same order with the
// same cubes in the same order, and a rerouted node comes out marked in
// minimum base.
TEST(AddInverter, ReroutingInPlaceMatchesTheDivision) {
    for (unsigned seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        network_t* fast = network_test::generated_network(400, seed, true);
        network_t* general = network_test::generated_network(400, seed, true);
        network_test::reduce_nodes(fast);
        network_test::reduce_nodes(general);
        std::vector<std::string> before;
        for (lsHandle_t* item = fast->nodes->first; item; item = item->next)
            before.push_back(((node_t*)item->data)->F ? network_test::cubes_of((node_t*)item->data)
                                                      : "");
        for (lsHandle_t* item = general->nodes->first; item; item = item->next)
            ((node_t*)item->data)->cover_minimal = 0;
        add_inv_network(fast);
        add_inv_network(general);

        EXPECT_EQ(network_test::structure_difference(fast, general), "");
        std::size_t k = 0;
        for (lsHandle_t* item = fast->nodes->first; item; item = item->next, k++) {
            node_t* a = (node_t*)item->data;
            if (a->type != NODE_INTERNAL || k >= before.size() ||
                network_test::cubes_of(a) == before[k])
                continue;
            SCOPED_TRACE("node " + std::to_string(k));
            EXPECT_EQ(a->fanins_distinct, 1);
            EXPECT_EQ(a->cover_minimal, 1);
        }
        EXPECT_EQ(network_test::invariant_faults(fast), "");
        network_free(fast);
        network_free(general);
    }
}

} // namespace
