// Depth-constrained clustering: labels for sizes and input counts, the
// clusters and their duplication, the size searches, relabelling, and the
// collapsed networks, each checked against the network it came from.
#include <gtest/gtest.h>

#include <map>

#include "map/cluster_internal.h"
#include "map_test_support.h"

namespace {

using namespace map_test;

// One internal node: its name, fanin names and cubes.
struct node_row {
    const char* name;
    std::vector<const char*> fanins;
    std::vector<std::string> cubes;
};

// A network of inputs, internal nodes in table order and outputs named
// "o_" and the driver's name.
network_t* network_of(const std::vector<const char*>& inputs, const std::vector<node_row>& rows,
                      const std::vector<const char*>& outputs) {
    network_t* network = network_alloc();
    network_set_name(network, "t");
    std::map<std::string, node_t*> nodes;
    for (const char* name : inputs)
        nodes[name] = add_input(network, name);
    for (const node_row& row : rows) {
        std::vector<node_t*> fanins;
        for (const char* fanin : row.fanins)
            fanins.push_back(nodes.at(fanin));
        nodes[row.name] = add_internal(network, row.name, fanins, row.cubes);
    }
    for (const char* name : outputs)
        add_output(network, nodes.at(name), (std::string("o_") + name).c_str());
    return network;
}

// n1 = a b, n2 = n1 c, ..., n(k) = n(k-1) x(k): a chain of k AND nodes.
network_t* chain(int k) {
    std::vector<const char*> inputs = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    static const char* names[] = {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"};
    std::vector<node_row> rows = {{"n1", {"a", "b"}, {"11"}}};
    for (int n = 1; n < k; n++)
        rows.push_back({names[n], {names[n - 1], inputs[n + 1]}, {"11"}});
    inputs.resize(k + 1);
    return network_of(inputs, rows, {names[k - 1]});
}

// s = a b read by u = s c and v = s d: with size 2 s lies in both clusters.
network_t* shared_fanin() {
    return network_of(
        {"a", "b", "c", "d"},
        {{"s", {"a", "b"}, {"11"}}, {"u", {"s", "c"}, {"11"}}, {"v", {"s", "d"}, {"11"}}},
        {"u", "v"});
}

// "name:label" of every internal node in dfs order.
std::string labels_text(st_table_t* labels, array_t* dfs) {
    std::string text;
    for (int k = 0; k < array_length(dfs); k++) {
        node_t* node = array_item(node_t*, dfs, k);
        if (node->type == NODE_INTERNAL)
            text += (text.empty() ? "" : " ") + std::string(node->name) + ":" +
                    std::to_string(label_record_of(labels, node)->label);
    }
    return text;
}

// The labels of a network for a bound under a mode.
std::string labelling(network_t* network, int bound, int mode = CLUSTER_SIZE) {
    global_settings.mode = mode;
    array_t* dfs = network_dfs(network);
    st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
    label_nodes(labels, dfs, bound);
    std::string text = labels_text(labels, dfs);
    free_label_records(labels);
    array_free(dfs);
    return text;
}

cluster_options_t options_of(int mode, int size = 8, int verbose = 0) {
    return {mode, size, -1, 0, verbose, 2.0};
}

// What reduce_depth prints for the options; the network is checked
// against its copy from before when it comes back.
std::string clustered(network_t* network, cluster_options_t options, network_t** result) {
    network_t* before = network_dup(network);
    std::string text = quorout_of([&] { *result = cluster_under_constraint(network, &options); });
    if (*result) {
        EXPECT_EQ(network_verify(before, network, 0), 1);
        EXPECT_EQ(network_test::invariant_faults(network), "");
    }
    network_free(before);
    return text;
}

class ClusterTest : public ::testing::Test {
  protected:
    void SetUp() override { start_map(); }
};

TEST_F(ClusterTest, LabelsFollowTheBound) {
    struct {
        network_t* network;
        int bound, mode;
        std::string labels;
    } cases[] = {
        /* nodes of inputs only: one level for every size */
        {network_of(
             {"a", "b", "c"},
             {{"x", {"a", "b"}, {"11"}}, {"y", {"b", "c"}, {"11"}}, {"z", {"a", "c"}, {"11"}}},
             {"x", "y", "z"}),
         1, CLUSTER_SIZE, "x:0 y:0 z:0"},
        /* size 1: the depth */
        {chain(4), 1, CLUSTER_SIZE, "n1:0 n2:1 n3:2 n4:3"},
        {chain(8), 4, CLUSTER_SIZE, "n1:0 n2:0 n3:0 n4:0 n5:1 n6:1 n7:1 n8:1"},
        {chain(8), 8, CLUSTER_SIZE, "n1:0 n2:0 n3:0 n4:0 n5:0 n6:0 n7:0 n8:0"},
        /* reconvergence counts a member once */
        {network_of(
             {"a", "b", "c"},
             {{"p", {"a", "b"}, {"11"}}, {"q", {"p", "c"}, {"11"}}, {"r", {"p", "q"}, {"11"}}},
             {"r"}),
         3, CLUSTER_SIZE, "p:0 q:0 r:0"},
        /* input count: three inputs of a node of inputs only still give 0;
           the node above sees four */
        {network_of({"a", "b", "c", "d"},
                    {{"m", {"a", "b", "c"}, {"111"}}, {"n", {"m", "d"}, {"11"}}}, {"n"}),
         2, CLUSTER_INPUT_COUNT, "m:0 n:1"},
        {network_of({"a", "b", "c", "d"},
                    {{"m", {"a", "b", "c"}, {"111"}}, {"n", {"m", "d"}, {"11"}}}, {"n"}),
         2, CLUSTER_SIZE, "m:0 n:0"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(labelling(c.network, c.bound, c.mode), c.labels) << c.labels;
        network_free(c.network);
    }
}

TEST_F(ClusterTest, SharedNodeIsDuplicatedIntoBothClusters) {
    network_t* network = shared_fanin();
    global_settings.mode = CLUSTER_SIZE;
    array_t* dfs = network_dfs(network);
    st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
    EXPECT_EQ(label_nodes(labels, dfs, 2), 0);
    array_t* clusters = array_make(cluster_t*, 0);
    form_clusters(labels, dfs, clusters);

    /* two clusters, s in both, the ratio 4 / 3 */
    ASSERT_EQ(array_length(clusters), 2);
    node_t* s = network_find_node(network, "s");
    EXPECT_EQ(array_length(label_record_of(labels, s)->clusters), 2);
    EXPECT_EQ(label_record_of(labels, s)->root_flag, 0);
    for (int c = 0; c < 2; c++) {
        cluster_t* cluster = array_item(cluster_t*, clusters, c);
        EXPECT_EQ(cluster->number, c);
        char* mark;
        ASSERT_TRUE(st_lookup(cluster->nodes, (char*)s, &mark));
        EXPECT_EQ((intptr_t)mark, 0);
        ASSERT_TRUE(st_lookup(cluster->nodes, (char*)cluster->root, &mark));
        EXPECT_EQ((intptr_t)mark, 1);
    }
    EXPECT_GT(duplication_ratio(clusters, 3), 1.0);
    EXPECT_DOUBLE_EQ(duplication_ratio(clusters, 3), 4.0 / 3.0);
    free_clusters(clusters);
    free_label_records(labels);
    array_free(dfs);

    /* collapsed: u and v each read a, b and their own input */
    network_t* result;
    clustered(network, options_of(CLUSTER_SIZE, 2), &result);
    EXPECT_EQ(result, network);
    EXPECT_EQ(network_num_internal(network), 2);
    EXPECT_EQ(network_find_node(network, "s"), nullptr);
    EXPECT_EQ(node_num_fanin(network_find_node(network, "u")), 3);
    network_free(network);
}

TEST_F(ClusterTest, ModesReportTheirChoices) {
    network_t* result;
    struct {
        network_t* network;
        cluster_options_t options;
        std::string printed;
        int internal_after; // -1: the network is not returned
    } cases[] = {
        /* statistics of a flat network: one line */
        {network_of({"a", "b"}, {{"x", {"a", "b"}, {"11"}}, {"y", {"a", "b"}, {"01"}}}, {"x", "y"}),
         options_of(CLUSTER_STATISTICS),
         "cluster_size =    1 # levels =    1 dup_ratio = 1.00 red_dup_ratio = 1.00\n", -1},
        /* a target at least the depth needs size 1 only */
        {chain(4),
         {CLUSTER_MAX_LEVEL, 8, 4, 0, 1, 2.0},
         "*** max cluster size = 1\n*** # levels = 4\n",
         4},
        {chain(4),
         {CLUSTER_MAX_LEVEL, 8, 9, 0, 1, 2.0},
         "*** max cluster size = 1\n*** # levels = 4\n",
         4},
        /* two levels of a chain of eight need size 4 */
        {chain(8),
         {CLUSTER_MAX_LEVEL, 8, 2, 0, 1, 2.0},
         "*** max cluster size = 4\n*** # levels = 2\n",
         2},
        /* the smallest size as deep as size 7 */
        {chain(8),
         {CLUSTER_MAX_SIZE, 7, -1, 0, 1, 2.0},
         "*** max cluster size = 4\n*** # levels = 2\n",
         2},
        /* inputs of the cluster bound: at most three inputs per cluster */
        {chain(8), {CLUSTER_INPUT_COUNT, 3, -1, 0, 1, 2.0}, "*** # levels = 4\n", 4},
        /* an unknown mode */
        {chain(2), options_of(6), "", -1},
    };
    for (auto& c : cases) {
        EXPECT_EQ(clustered(c.network, c.options, &result), c.printed) << c.printed;
        if (c.internal_after < 0)
            EXPECT_EQ(result, nullptr);
        else
            EXPECT_EQ(network_num_internal(c.network), c.internal_after) << c.printed;
        network_free(c.network);
    }
}

TEST_F(ClusterTest, BestSizeStaysUnderTheRatio) {
    network_t* result;
    /* a chain: size 4 is the first with two levels */
    network_t* network = chain(8);
    cluster_options_t options = {CLUSTER_BEST_RATIO, 8, -1, 1, 0, 2.0};
    clustered(network, options, &result);
    EXPECT_EQ(network_num_internal(network), 2);
    network_free(network);

    /* the ratio reached at size 2 already: size 2 */
    network = chain(8);
    options.dup_ratio = 1.0;
    options.verbose = 1;
    std::string printed = clustered(network, options, &result);
    EXPECT_NE(printed.find("*** cluster size = 2\n*** # levels = 4\n"), std::string::npos)
        << printed;
    EXPECT_EQ(network_num_internal(network), 4);
    network_free(network);

    /* at most one internal node: size 2 */
    network = chain(1);
    printed = clustered(network, options, &result);
    EXPECT_EQ(printed.substr(0, 23), "*** cluster size = 2\n**");
    network_free(network);
}

TEST_F(ClusterTest, RelabellingMovesNodesTowardsTheirFanouts) {
    /* s reads inputs only but feeds the last node: it moves up to label 1 */
    network_t* network = network_of({"a", "b", "c", "d"},
                                    {{"n1", {"a", "b"}, {"11"}},
                                     {"n2", {"n1", "c"}, {"11"}},
                                     {"s", {"c", "d"}, {"11"}},
                                     {"n3", {"n2", "s"}, {"11"}}},
                                    {"n3"});
    network_t* result;
    cluster_options_t options = {CLUSTER_SIZE, 1, -1, 1, 1, 2.0};
    EXPECT_EQ(clustered(network, options, &result), "*** # levels = 3\n"
                                                    "label of n3 = 2\n"
                                                    "label of s = 0 -> 1\n\n"
                                                    "label of n2 = 1\n"
                                                    "label of n1 = 0\n");
    EXPECT_EQ(network_num_internal(network), 4);
    network_free(network);
}

TEST_F(ClusterTest, VerboseListsTheClusters) {
    network_t* network = shared_fanin();
    network_t* result;
    std::string printed = clustered(network, options_of(CLUSTER_SIZE, 2, 2), &result);
    /* members come in table order: compare them as sets */
    std::string expected_start = "------ labelling nodes-------\n"
                                 "*** # levels = 1\n"
                                 "------ forming clusters-------\n"
                                 "------ printing clusters-------\n";
    ASSERT_EQ(printed.substr(0, expected_start.size()), expected_start);
    std::string listing = printed.substr(expected_start.size());
    std::string end = "------ collapsing clusters-------\n";
    ASSERT_GE(listing.size(), end.size());
    EXPECT_EQ(listing.substr(listing.size() - end.size()), end);
    listing.resize(listing.size() - end.size());
    std::vector<std::string> clusters;
    for (size_t at = 0, next; at < listing.size(); at = next + 2) {
        next = listing.find("\n\n", at);
        ASSERT_NE(next, std::string::npos);
        clusters.push_back(listing.substr(at, next - at));
    }
    ASSERT_EQ(clusters.size(), 2u);
    for (int c = 0; c < 2; c++) {
        const std::string& text = clusters[c];
        std::string head = "cluster#" + std::to_string(c) + " (number of nodes = 2) =>";
        EXPECT_EQ(text.substr(0, head.size()), head);
        EXPECT_NE(text.find(" s "), std::string::npos) << text;
    }
    /* v is formed first: the dfs order ends with it */
    EXPECT_NE(clusters[0].find(" {o_v}:root "), std::string::npos) << clusters[0];
    EXPECT_NE(clusters[1].find(" {o_u}:root "), std::string::npos) << clusters[1];
    network_free(network);
}

} // namespace
