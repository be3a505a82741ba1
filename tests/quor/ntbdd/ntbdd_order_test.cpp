// Variable orders: the depth-first numbering by factored-form depth and the
// random permutation.
#include "ntbdd_test_support.h"

#include <algorithm>

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using ntbdd_test::index_in;
using ntbdd_test::leaves_of;

const bool started = ntbdd_test::start_once();

// Inputs a, b, c, d; g = b c; f = a + g (b and c lie deeper than a);
// k = a one (one a constant-1 node); outputs of = f, og = g.
struct Cones {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    node_t* g = add_internal(network, "g", {b, c}, {"11"});
    node_t* f = add_internal(network, "f", {a, g}, {"1-", "-1"});
    node_t* one = add_internal(network, "one", {}, {""});
    node_t* k = add_internal(network, "k", {a, one}, {"11"});
    node_t* of = add_output(network, f, "of");
    node_t* og = add_output(network, g, "og");
    st_table_t* leaves = leaves_of({a, b, c, d});
    ~Cones() {
        st_free_table(leaves);
        network_free(network);
    }
    // order_dfs over the roots; the names of the returned nodes.
    std::string order(const std::vector<node_t*>& roots, int keep_root_order = 0) {
        array_t* array = array_make(node_t*, 0);
        for (node_t* root : roots)
            array_store_last(node_t*, array, root);
        array_t* visited = order_dfs(array, leaves, keep_root_order);
        array_free(array);
        return visited ? network_test::names_of(visited) : "NULL";
    }
    std::vector<int> indices() {
        return {index_in(leaves, a), index_in(leaves, b), index_in(leaves, c), index_in(leaves, d)};
    }
};

TEST(NtbddOrder, DepthFirstNumbering) {
    struct Case {
        const char* what;
        std::vector<node_t*> (*roots)(Cones&);
        int keep_root_order;
        std::vector<int> indices; // a, b, c, d
    };
    const Case cases[] = {
        {"an output is ordered through its driver; the deepest leaves first; d unreached",
         [](Cones& s) { return std::vector<node_t*>{s.of}; },
         0,
         {2, 0, 1, -1}},
        {"a single leaf root",
         [](Cones& s) { return std::vector<node_t*>{s.a}; },
         0,
         {0, -1, -1, -1}},
        {"the deeper root's cone first",
         [](Cones& s) {
             return std::vector<node_t*>{s.a, s.g};
         },
         0,
         {2, 0, 1, -1}},
        {"keep_root_order visits the roots in their order",
         [](Cones& s) {
             return std::vector<node_t*>{s.a, s.g};
         },
         1,
         {0, 1, 2, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cones s;
        s.order(c.roots(s), c.keep_root_order);
        EXPECT_EQ(s.indices(), c.indices);
    }
}

TEST(NtbddOrder, ReturnsTheFaninInPostOrderAndRenumbersFromZero) {
    Cones s;
    EXPECT_EQ(s.order({s.of}), "b c g a f");
    /* a second ordering on the same table starts again at 0 and leaves the
       unreached a with its earlier index */
    EXPECT_EQ(s.order({s.og}), "b c g");
    EXPECT_EQ(s.indices(), (std::vector<int>{2, 0, 1, -1}));
    /* a constant is visited but gets no index */
    EXPECT_EQ(s.order({s.k}), "a one k");
    EXPECT_EQ(index_in(s.leaves, s.a), 0);
    EXPECT_EQ(s.order({}), "NULL");
}

TEST(NtbddOrder, RandomOrderIsAPermutation) {
    for (int n : {0, 1, 5, 40}) {
        std::vector<node_t*> nodes;
        for (int i = 0; i < n; i++)
            nodes.push_back(node_alloc());
        st_table_t* leaves = leaves_of(nodes);
        EXPECT_EQ(order_random(nullptr, leaves, 0), nullptr);
        std::vector<int> indices;
        for (node_t* node : nodes)
            indices.push_back(index_in(leaves, node));
        std::sort(indices.begin(), indices.end());
        for (int i = 0; i < n; i++)
            EXPECT_EQ(indices[i], i);
        st_free_table(leaves);
        for (node_t* node : nodes)
            node_free(node);
    }
}

TEST(NtbddOrder, MaxLeafComparison) {
    order_level_info_t deep{nullptr, 5, 4}, shallow{nullptr, 1, 2}, high{nullptr, 0, 4};
    order_level_info_t* p[] = {&deep, &shallow, &high};
    EXPECT_LT(max_leaf_cmp(&p[0], &p[1]), 0);
    EXPECT_GT(max_leaf_cmp(&p[1], &p[0]), 0);
    EXPECT_GT(max_leaf_cmp(&p[0], &p[2]), 0);
    EXPECT_EQ(max_leaf_cmp(&p[0], &p[0]), 0);
}

} // namespace
