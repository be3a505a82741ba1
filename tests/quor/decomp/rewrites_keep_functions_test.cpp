// Every structural rewrite of these packages on generated networks: the
// outputs keep their functions, the network record stays consistent, and
// each rewrite leaves the form it promises.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../network/network_test_support.h"
#include "decomp/decomp.h"
#include "error/error.h"
#include "phase/phase.h"
#include "resub/resub.h"

namespace {

// Every way in which an internal node is not an AND of at most and_limit
// inputs, an OR of at most or_limit inputs (both over positive literals),
// an inverter or a constant; a limit of 0 forbids the kind.
std::string gate_faults(network_t* network, int and_limit, int or_limit) {
    std::string faults;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL)
            continue;
        node_function_t kind = node_function(node);
        int limit = kind == FUNC_AND ? and_limit : kind == FUNC_OR ? or_limit : -1;
        bool positive = true;
        for (int i = 0; i < node->nin; i++)
            positive = positive && node_input_phase(node, node->fanin[i]) == PHASE_POS_UNATE;
        bool gate = kind == FUNC_INV || kind == FUNC_ZERO || kind == FUNC_ONE ||
                    (limit > 0 && node->nin <= limit && positive);
        if (!gate)
            faults += std::string(node->name) + " ";
    }
    return faults;
}

// Every node of the network whose positive phase some fanout other than an
// output or an inverter reads, among the nodes (by name) of the network
// before the rewrite.
std::string positive_uses(network_t* network, network_t* before) {
    std::string faults;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (!network_find_node(before, node->name))
            continue;
        lsGen_t* fanouts;
        node_t* g;
        foreach_fanout(node, fanouts, g) {
            if (g->type != NODE_PO && node_function(g) != FUNC_INV &&
                node_input_phase(g, node) != PHASE_NEG_UNATE)
                faults += std::string(node->name) + " ";
        }
    }
    return faults;
}

// A further pass of resubstitution that changes some node.
std::string resub_left(network_t* network) {
    std::string faults;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (resub_alge_node(node, 1))
            faults += std::string(node->name) + " ";
    }
    return faults;
}

TEST(Rewrites, KeepTheFunctionsOfGeneratedNetworks) {
    struct Case {
        const char* what;
        std::function<void(network_t*)> rewrite;
        std::function<std::string(network_t*, network_t*)> form; // faults of the result
    };
    auto none = [](network_t*, network_t*) { return std::string(); };
    const Case cases[] = {
        {"quick decomposition", decomp_quick_network, none},
        {"good decomposition", decomp_good_network, none},
        {"disjoint decomposition", decomp_disj_network, none},
        {"two-input ANDs and ORs", [](network_t* n) { decomp_tech_network(n, 2, 2); },
         [](network_t* n, network_t*) { return gate_faults(n, 2, 2); }},
        {"ANDs only", [](network_t* n) { decomp_tech_network(n, 3, 0); },
         [](network_t* n, network_t*) { return gate_faults(n, 3, 0); }},
        {"ORs only", [](network_t* n) { decomp_tech_network(n, 0, 2); },
         [](network_t* n, network_t*) { return gate_faults(n, 0, 2); }},
        {"resubstitution", [](network_t* n) { resub_alge_network(n, 1); },
         [](network_t* n, network_t*) { return resub_left(n); }},
        {"resubstitution without complements", [](network_t* n) { resub_alge_network(n, 0); },
         none},
        {"inverter insertion", add_inv_network, positive_uses},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            network_t* before = network_test::generated_network(200, seed, seed == 3);
            network_test::reduce_nodes(before);
            network_t* network = network_dup(before);
            c.rewrite(network);
            EXPECT_EQ(network_test::invariant_faults(network), "");
            EXPECT_EQ(c.form(network, before), "");
            error_init();
            EXPECT_TRUE(network_verify(network, before, 0)) << error_string();
            network_free(network);
            network_free(before);
        }
    }
}

} // namespace
