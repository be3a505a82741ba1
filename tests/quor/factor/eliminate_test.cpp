// Node values and elimination on small networks built in code, and on
// generated networks whose output functions elimination must keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "factor/factor.h"
#include "factor_test_support.h"

namespace {

using factor_test::Inputs;
using network_test::add_output;

// The network's nodes other than inputs and outputs, "x=a b c y=x + d".
std::string internal_nodes(network_t* network) {
    std::string text;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type == NODE_INTERNAL)
            text += std::string(text.empty() ? "" : " ") + node->name + "=" + node_test::rhs(node);
    }
    return text;
}

TEST(NodeValue, UsesTimesLiteralsSaved) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3];
    node_t* p = x.node("p", {a, b, c}, {"111"});
    node_t* q = x.node("q", {a, b}, {"11"});
    node_t* r = x.node("r", {a, b}, {"1-", "-1"});
    node_t* s = x.node("s", {p, d}, {"1-", "-1"});
    x.node("t", {q, c, d}, {"11-", "0-1"});
    x.node("u", {r, c}, {"11"});
    add_output(x.network, s, "so");
    add_output(x.network, r, "ro");
    struct Case {
        node_t* node;
        int value;
    };
    const Case cases[] = {
        {p, -1},             // used once, 3 literals: 1 x 2 - 3
        {q, 0},              // used twice, 2 literals: 2 x 1 - 2
        {r, 1},              // used once, 2 literals, feeds an output: 1 x 1
        {s, VALUE_INFINITY}, // only an output reads it
        {a, VALUE_INFINITY}, // an input
    };
    for (const Case& t : cases)
        EXPECT_EQ(node_value(t.node), t.value) << t.node->name;
    EXPECT_EQ(node_test::printed(value_print, s), "{so}:\t(inf)\n");
    EXPECT_EQ(node_test::printed(value_print, p), "p:\t-1\n");
}

TEST(Eliminate, ThresholdsOutputsAndLimits) {
    struct Case {
        const char* what;
        int threshold;
        int limit;
        const char* left;
    };
    // p = a b c (value -1) and q = a b (value 0) feed t = q c + q' d and
    // s = p + d; r = a + b (value 1) feeds the output ro and u = r c;
    // v = a b c + d e' (value -1) feeds w = v' f, whose complement estimate
    // is 6 cubes.
    const Case cases[] = {
        {"threshold -1: only negative values", -1, 1000,
         "q=a b r=a + b so=a b c + d t=c q + d q' u=c {ro} v=a b c + d e' w=f v'"},
        {"threshold 0: q too", 0, 1000,
         "r=a + b so=a b c + d t=a b c + a' d + b' d u=c {ro} v=a b c + d e' w=f v'"},
        {"a large threshold: r feeds an output, v's fanout grows past twice 4 cubes", 1000000, 1000,
         "r=a + b so=a b c + d t=a b c + a' d + b' d u=c {ro} v=a b c + d e' w=f v'"},
        {"limit 0: nothing is collapsed into a fanout that uses the node", 1000000, 0,
         "p=a b c q=a b r=a + b so=d + p t=c q + d q' u=c {ro} v=a b c + d e' w=f v'"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        Inputs x(6);
        node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3], *e = x.in[4], *f = x.in[5];
        node_t* p = x.node("p", {a, b, c}, {"111"});
        node_t* q = x.node("q", {a, b}, {"11"});
        node_t* r = x.node("r", {a, b}, {"1-", "-1"});
        node_t* s = x.node("so", {p, d}, {"1-", "-1"});
        x.node("t", {q, c, d}, {"11-", "0-1"});
        x.node("u", {r, c}, {"11"});
        node_t* v = x.node("v", {a, b, c, d, e}, {"111--", "---10"});
        x.node("w", {v, f}, {"01"});
        add_output(x.network, s, "so_out");
        add_output(x.network, r, "ro");
        for (lsHandle_t* item = x.network->nodes->first; item; item = item->next)
            if (((node_t*)item->data)->type == NODE_INTERNAL &&
                !((node_t*)item->data)->fanout->first)
                add_output(x.network, (node_t*)item->data,
                           (std::string(((node_t*)item->data)->name) + "_out").c_str());
        eliminate(x.network, t.threshold, t.limit);
        EXPECT_EQ(internal_nodes(x.network), t.left);
        EXPECT_EQ(network_test::invariant_faults(x.network), "");
    }
}

TEST(Eliminate, GeneratedNetworksKeepTheirOutputs) {
    for (unsigned seed = 1; seed <= 4; seed++)
        for (int threshold : {-1, 0, 5}) {
            factor_test::register_daemons();
            network_t* network = network_test::generated_network(300, seed);
            network_test::reduce_nodes(network);
            std::vector<node_t*> inputs, outputs;
            for (lsHandle_t* item = network->pi->first; item; item = item->next)
                inputs.push_back((node_t*)item->data);
            for (lsHandle_t* item = network->po->first; item; item = item->next)
                outputs.push_back((node_t*)item->data);
            std::vector<std::string> before;
            for (node_t* output : outputs)
                before.push_back(network_test::truth_table(output, inputs));
            int internal = network_num_internal(network);

            eliminate(network, threshold, 1000);
            SCOPED_TRACE("seed " + std::to_string(seed) + " threshold " +
                         std::to_string(threshold));
            for (std::size_t i = 0; i < outputs.size(); i++)
                EXPECT_EQ(network_test::truth_table(outputs[i], inputs), before[i]);
            EXPECT_LT(network_num_internal(network), internal);
            EXPECT_EQ(network_test::invariant_faults(network), "");
            network_free(network);
        }
}

} // namespace
