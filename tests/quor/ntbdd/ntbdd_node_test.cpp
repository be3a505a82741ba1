// BDDs at nodes: the slot and its daemons, managers and their networks,
// global and local BDDs against truth tables, and the fatal stops.
#include "ntbdd_test_support.h"

#include "util/util.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using ntbdd_test::leaves_of;
using ntbdd_test::table_of;

const bool started = ntbdd_test::start_once();

// Inputs a, b; f = a b' + a' b; an output o driven by a, one of f.
struct Small {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"10", "01"});
    node_t* o = add_output(network, a, "o");
    node_t* of = add_output(network, f, "of");
    ~Small() { network_free(network); }
};

TEST(NtbddNodes, GlobalBddsAreCachedAtNodesPerManager) {
    Small s;
    st_table_t* leaves = leaves_of({s.a, s.b}, {0, 1});
    bdd_manager_t* one = ntbdd_start_manager(2);

    /* an output driven by a leaf holds a copy of the leaf's variable */
    bdd_t* o = ntbdd_node_to_bdd(s.o, one, leaves);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(ntbdd_at_node(s.o), o);
    EXPECT_NE(ntbdd_at_node(s.a), o);
    EXPECT_EQ(bdd_pointer(ntbdd_at_node(s.a)), bdd_pointer(o));

    /* a second call returns the stored handle */
    bdd_t* f = ntbdd_node_to_bdd(s.of, one, leaves);
    EXPECT_EQ(ntbdd_node_to_bdd(s.of, one, leaves), f);
    EXPECT_EQ(table_of(f, 2), "0110");
    EXPECT_EQ(table_of(ntbdd_at_node(s.f), 2), "0110");

    /* a second manager replaces the stale handle; ending it leaves the
       first manager's BDDs alone */
    bdd_manager_t* two = ntbdd_start_manager(2);
    bdd_t* f2 = ntbdd_node_to_bdd(s.f, two, leaves);
    EXPECT_EQ(bdd_get_manager(ntbdd_at_node(s.f)), two);
    EXPECT_EQ(table_of(f2, 2), "0110");
    ntbdd_end_manager(two);
    EXPECT_EQ(ntbdd_at_node(s.f), nullptr);
    EXPECT_EQ(ntbdd_at_node(s.of), f);
    EXPECT_EQ(ntbdd_at_node(s.a), nullptr); /* its first BDD was replaced by the second */

    /* a leaf holding an earlier function takes its variable */
    ntbdd_set_at_node(s.b, bdd_dup(f));
    bdd_t* b = ntbdd_node_to_bdd(s.b, one, leaves);
    EXPECT_EQ(table_of(b, 2), "0101");

    /* copies start without a BDD */
    node_t* copy = node_dup(s.f);
    EXPECT_EQ(ntbdd_at_node(copy), nullptr);
    node_free(copy);

    ntbdd_end_manager(one);
    EXPECT_TRUE(ntbdd_test::no_bdd_left(s.network));
    st_free_table(leaves);
}

TEST(NtbddNodes, AManagerLeftToItsBddsEndsWithTheLast) {
    Small s;
    st_table_t* leaves = leaves_of({s.a, s.b}, {0, 1});
    bdd_manager_t* manager = ntbdd_start_manager(2);
    ntbdd_node_to_bdd(s.of, manager, leaves);
    EXPECT_EQ(bdd_num_handles(manager), 4);
    ntbdd_end_manager_with_last_bdd(manager);
    ntbdd_free_at_node(s.a);
    ntbdd_free_at_node(s.b);
    ntbdd_free_at_node(s.of);
    /* the last handle ends the manager: the leak checker sees the rest */
    ntbdd_free_at_node(s.f);
    st_free_table(leaves);
}

TEST(NtbddNodes, GlobalAndLocalBddsOfRandomNetworksMatchTheirTruthTables) {
    std::mt19937 random(51);
    for (int round = 0; round < 40; round++) {
        int n = 1 + (int)(random() % 10);
        network_t* network = ntbdd_test::random_network(random, n, 12);
        std::vector<node_t*> inputs = ntbdd_test::inputs_of(network);
        std::vector<int> indices;
        for (int i = 0; i < n; i++)
            indices.push_back(i);
        st_table_t* leaves = leaves_of(inputs, indices);
        bdd_manager_t* manager = ntbdd_start_manager(n);
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) {
            if (node->type == NODE_PI)
                continue;
            bdd_t* global = ntbdd_node_to_bdd(node, manager, leaves);
            ASSERT_NE(global, nullptr);
            EXPECT_EQ(table_of(global, n), network_test::truth_table(node, inputs));
            if (node->type == NODE_PO)
                continue;
            /* the local BDD over the fanins' own variables */
            st_table_t* fanins = st_init_table(st_ptrcmp, st_ptrhash);
            for (int j = 0; j < node->nin; j++)
                st_insert(fanins, (const char*)node->fanin[j], (char*)(intptr_t)j);
            bdd_t* local = ntbdd_node_to_local_bdd(node, manager, fanins);
            std::vector<node_t*> own(node->fanin, node->fanin + node->nin);
            std::string expected;
            for (int m = 0; m < (1 << node->nin); m++) {
                std::map<node_t*, int> values;
                for (int j = 0; j < node->nin; j++)
                    values[own[j]] = (m >> (node->nin - 1 - j)) & 1;
                expected += network_test::node_value(node, values) ? '1' : '0';
            }
            EXPECT_EQ(table_of(local, node->nin), expected);
            bdd_free(local);
            st_free_table(fanins);
        }
        ntbdd_end_manager(manager);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(network));
        st_free_table(leaves);
        network_free(network);
    }
}

TEST(NtbddNodesDeathTest, StopsNameTheirSourceUnit) {
    struct Case {
        const char* what;
        void (*run)();
        const char* pattern;
    };
    const Case cases[] = {
        {"an input missing from the leaves table",
         [] {
             Small s;
             st_table_t* leaves = leaves_of({s.a}, {0});
             ntbdd_node_to_bdd(s.f, ntbdd_start_manager(2), leaves);
         },
         "file ntbdd/node_to_bdd, line [0-9]+\nvariable not listed in the leaves table"},
        {"a NULL node", [] { ntbdd_at_node(nullptr); },
         "file ntbdd/bdd_at_node, line [0-9]+\nntbdd_at_node: NIL node"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.run(), c.pattern);
    }
}

} // namespace
