// Minimum-weight node cuts of network regions: the cut nodes of small
// regions, heavy regions whose cut still consists of region nodes, region
// nodes named like the flow network's own nodes, the flow network itself,
// and the debugging listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "../network/network_test_support.h"
#include "maxflow/maxflow_internal.h"
#include "maxflow_test_support.h"
#include "quor.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// A network and the weights of its region, by node name.
struct region_t {
    network_t* network;
    // Keys are node addresses and values are the weights themselves, cast to pointers, so freeing
    // the table frees neither nodes nor weights.
    st_table_t* weights;
};

// Names are resolved in this very network. As the table is keyed by address, a copy made by
// network_dup needs a table of its own.
region_t region_of(network_t* network, const std::vector<std::pair<const char*, int>>& weights) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    // The weight goes through intptr_t to fit the pointer-sized value slot without an allocation.
    // An empty list gives an empty table, which is the empty region of CutNodes.
    for (const auto& entry : weights)
        st_insert(table, reinterpret_cast<char*>(network_find_node(network, entry.first)),
                  reinterpret_cast<char*>(static_cast<std::intptr_t>(entry.second)));
    return {network, table};
}

// i -> a -> b -> c -> o.
network_t* chain(const char* a, const char* b, const char* c) {
    // Every path from i to o passes through all three nodes, so any one of them separates the ends
    // and the lightest is the minimum cut. The caller picks the names so that clashes can be
    // provoked.
    network_t* network = network_alloc();
    node_t* i = add_input(network, "i");
    node_t* na = add_internal(network, a, {i}, {"1"});
    node_t* nb = add_internal(network, b, {na}, {"1"});
    node_t* nc = add_internal(network, c, {nb}, {"1"});
    add_output(network, nc, "o");
    return network;
}

// Inputs i, j; p = i, q = j, r = p q; output o of r.
network_t* fork_join() {
    network_t* network = network_alloc();
    node_t* i = add_input(network, "i");
    node_t* j = add_input(network, "j");
    node_t* p = add_internal(network, "p", {i}, {"1"});
    node_t* q = add_internal(network, "q", {j}, {"1"});
    // r reads both branches, so a cut of the whole region is either r alone or p together with q,
    // whichever weighs less.
    node_t* r = add_internal(network, "r", {p, q}, {"11"});
    add_output(network, r, "o");
    return network;
}

// The names of the cut nodes in sorted order, separated by blanks.
std::string sorted_names(array_t* nodes) {
    std::vector<std::string> names;
    for (int i = 0; i < array_length(nodes); i++)
        names.push_back(array_item(node_t*, nodes, i)->name);
    // Sorting hides the order in which the solver lists the nodes. Tests that care about that
    // order use names_in_order.
    std::sort(names.begin(), names.end());
    std::string text;
    // The blank goes in front of every name but the first, so an empty cut gives the empty string
    // that some cases expect.
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// Runs `body` with quorout sent to a scratch file; what it wrote.
std::string output_of(const std::function<void()>& body) {
    std::string path = quor_test::new_output_file();
    FILE* saved = quorout;
    quorout = fopen(path.c_str(), "w");
    body();
    // Closing flushes the scratch file, so it must come before the text is read back. quorout then
    // gets its former stream again.
    fclose(quorout);
    quorout = saved;
    std::string text = quor_test::file_text(path);
    remove(path.c_str());
    return text;
}

TEST(NetworkCutset, CutNodes) {
    struct Case {
        const char* name;
        // A builder instead of a network, so that each case constructs its own one when it runs
        // and can free it afterwards.
        std::function<network_t*()> network;
        std::vector<std::pair<const char*, int>> weights;
        // The capacity handed to cutset_interface for the edges that do not stand for a node's
        // weight.
        int infinity;
        const char* cut;
    };
    // In the fork_join cases the branches cost 2 + 2 = 4 together, so r wins at weight 3 and loses
    // at 5. With weights of 2000000 and up, or 70 against a capacity of 50, every region node is
    // heavier than the capacity passed in, yet the cut must still name a region node. The clash
    // cases use names that the flow network gives to its own nodes, such as x_dup for the output
    // half of x.
    const Case cases[] = {
        {"one node",
         [] {
             network_t* network = network_alloc();
             add_output(network, add_internal(network, "n", {add_input(network, "i")}, {"1"}), "o");
             return network;
         },
         {{"n", 5}},
         1000000,
         "n"},
        {"cheapest node of a chain",
         [] { return chain("a", "b", "c"); },
         {{"a", 3}, {"b", 1}, {"c", 2}},
         1000000,
         "b"},
        {"join cheaper than both branches",
         fork_join,
         {{"p", 2}, {"q", 2}, {"r", 3}},
         1000000,
         "r"},
        {"both branches cheaper than the join",
         fork_join,
         {{"p", 2}, {"q", 2}, {"r", 5}},
         1000000,
         "p q"},
        {"weights above the large capacity",
         [] { return chain("a", "b", "c"); },
         {{"a", 3000000}, {"b", 2000000}, {"c", 4000000}},
         1000000,
         "b"},
        {"one node above the caller's capacity",
         [] { return chain("a", "b", "c"); },
         {{"b", 70}},
         50,
         "b"},
        {"an input in the region cuts its readers off the source",
         fork_join,
         {{"i", 1}, {"p", 2}, {"r", 3}},
         1000000,
         ""},
        {"region names clash with output halves",
         [] { return chain("x", "x_dup", "x_dup_dup"); },
         {{"x", 4}, {"x_dup", 1}, {"x_dup_dup", 3}},
         1000000,
         "x_dup"},
        {"region names clash with the terminals",
         [] { return chain("maxflow_source", "maxflow_sink", "c"); },
         {{"maxflow_source", 2}, {"maxflow_sink", 3}, {"c", 4}},
         1000000,
         "maxflow_source"},
        {"empty region", [] { return chain("a", "b", "c"); }, {}, 1000000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        region_t region = region_of(c.network(), c.weights);
        array_t* nodes = nullptr;
        // The text written during the call is kept because nothing may be printed while the
        // debugging listing is off.
        std::string out = output_of(
            [&] { nodes = cutset_interface(region.network, region.weights, c.infinity); });
        EXPECT_EQ(sorted_names(nodes), c.cut);
        EXPECT_EQ(out, "");
        // Only the array is freed here. The nodes in it belong to the network.
        array_free(nodes);
        // cutset takes no capacity, so it is compared only for cases with the usual 1000000. It
        // runs on the same region again, which requires the first call to have left the network
        // and weights usable.
        if (c.infinity == 1000000) {
            nodes = cutset(region.network, region.weights);
            EXPECT_EQ(sorted_names(nodes), c.cut);
            array_free(nodes);
        }
        st_free_table(region.weights);
        network_free(region.network);
    }
}

// The names of the cut nodes in the order of the cut, separated by blanks.
std::string names_in_order(array_t* nodes) {
    std::string text;
    for (int i = 0; i < array_length(nodes); i++)
        text += (text.empty() ? "" : " ") + std::string(array_item(node_t*, nodes, i)->name);
    return text;
}

// The cut, its order included, is the same for copies of a network that lie
// elsewhere in memory: the callers rebuild the cut nodes in this order.
TEST(NetworkCutset, SameCutWhereverTheNodesLie) {
    network_t* network = network_alloc();
    std::vector<std::pair<std::string, int>> names;
    // 24 separate chains i -> a -> b -> o, each needing its own cut node. The cut thus has many
    // members whose order could differ between copies.
    for (int k = 0; k < 24; k++) {
        std::string a = "a" + std::to_string(k), b = "b" + std::to_string(k);
        node_t* input = add_input(network, ("i" + std::to_string(k)).c_str());
        node_t* first = add_internal(network, a.c_str(), {input}, {"1"});
        add_output(network, add_internal(network, b.c_str(), {first}, {"1"}),
                   ("o" + std::to_string(k)).c_str());
        // With a at 2 and b at 3 the cut takes the a node of every chain.
        names.push_back({a, 2});
        names.push_back({b, 3});
    }
    std::string first_cut;
    std::vector<network_t*> copies;
    std::vector<void*> padding;
    for (int copy = 0; copy < 6; copy++) {
        /* each copy after blocks of another size, so that it lies elsewhere */
        padding.push_back(malloc(64 * (copy + 1)));
        // All copies stem from the first network and stay allocated until the end, so no two of
        // them can share addresses.
        network_t* current = copy == 0 ? network : network_dup(network);
        copies.push_back(current);
        // The entries point into the strings of `names`, which is no longer changed at this point,
        // so the pointers stay valid.
        std::vector<std::pair<const char*, int>> weights;
        for (const auto& entry : names)
            weights.push_back({entry.first.c_str(), entry.second});
        region_t region = region_of(current, weights);
        array_t* nodes = cutset(region.network, region.weights);
        std::string cut = names_in_order(nodes);
        if (copy == 0)
            first_cut = cut;
        EXPECT_EQ(cut, first_cut) << "copy " << copy;
        array_free(nodes);
        st_free_table(region.weights);
    }
    // Only the a nodes have an 'a' in their names, so 24 letters mean 24 cut nodes. Without this
    // check, equal but empty cuts would pass.
    EXPECT_EQ(std::count(first_cut.begin(), first_cut.end(), 'a'), 24) << first_cut;
    // The first entry is `network` itself, so it needs no separate call.
    for (network_t* copy : copies)
        network_free(copy);
    for (void* block : padding)
        free(block);
}

// Split edges carry the weights, every other edge the given capacity.
TEST(NetworkCutset, FlowNetworkOfARegion) {
    // The region mixes an input, i, with the internal nodes q and r, and leaves out p, which r
    // also reads. 77 is easy to tell from the weights.
    region_t region = region_of(fork_join(), {{"i", 1}, {"q", 2}, {"r", 3}});
    st_table_t* name_table;
    mf_graph_t* graph = mf_create_flow_network(region.network, region.weights, 77, &name_table);
    EXPECT_EQ(graph->source->name, std::string("maxflow_source"));
    EXPECT_EQ(graph->sink->name, std::string("maxflow_sink"));
    // The edges listed below touch six of these nodes. The other two have no edges at all.
    EXPECT_EQ(graph->n_nodes, 8);

    /* the edges, each as "from->to:capacity", sorted */
    std::vector<std::string> edges;
    // Walking the outgoing edges of each node meets every edge once. Sorting makes the comparison
    // independent of the order of creation.
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        for (int i = 0; i < node->out_degree; i++)
            edges.push_back(std::string(node->name) + "->" + node->out_edges[i]->to->name + ":" +
                            std::to_string(node->out_edges[i]->capacity));
    }
    std::sort(edges.begin(), edges.end());
    EXPECT_EQ(edges, (std::vector<std::string>{"maxflow_source->q:77", "q->q_dup:2", "q_dup->r:77",
                                               "r->r_dup:3", "r_dup->maxflow_sink:77"}));

    /* the names of the internal region nodes */
    EXPECT_EQ(name_table->num_entries, 2);
    char* node;
    ASSERT_TRUE(st_lookup(name_table, "q", &node));
    EXPECT_EQ(reinterpret_cast<node_t*>(node), network_find_node(region.network, "q"));
    EXPECT_FALSE(st_lookup(name_table, "i", &node));

    // The flow has to be computed before the cut is read from the graph. It is limited by q at 2,
    // below r at 3, so q is the cut.
    maxflow(graph, 1);
    array_t* nodes = mf_build_node_cutset(graph, name_table);
    EXPECT_EQ(sorted_names(nodes), "q");
    array_free(nodes);

    st_generator_t* gen = st_init_gen(name_table);
    char* key;
    // The table does not own its key strings, so they are freed one by one before the table itself
    // goes.
    while (st_gen(gen, &key, &node))
        MMfree(key);
    st_free_gen(gen);
    st_free_table(name_table);
    mf_free_graph(graph);
    st_free_table(region.weights);
    network_free(region.network);
}

// _maxflow switches the listing of the cut edges on and off.
TEST(NetworkCutset, DebuggingListing) {
    region_t region = region_of(chain("a", "b", "c"), {{"a", 3}, {"b", 1}, {"c", 2}});
    // The command is run without a current network, since it only switches a flag.
    network_t* current = nullptr;
    char word[] = "_maxflow";
    char* argv[] = {word};
    ASSERT_EQ(maxflow_internal::com_maxflow(&current, 1, argv), 0);
    // A value of 1 after one call relies on the flag being 0 when the test starts.
    EXPECT_EQ(maxflow_internal::maxflow_debug, 1);
    std::string out = output_of([&] { array_free(cutset(region.network, region.weights)); });
    EXPECT_EQ(out, "Cutset edges:  b(1)\n");

    // The second call puts the flag back to 0, which also keeps the listing out of tests that
    // expect no output.
    ASSERT_EQ(maxflow_internal::com_maxflow(&current, 1, argv), 0);
    EXPECT_EQ(maxflow_internal::maxflow_debug, 0);
    out = output_of([&] { array_free(cutset(region.network, region.weights)); });
    EXPECT_EQ(out, "");
    st_free_table(region.weights);
    network_free(region.network);
}

} // namespace
