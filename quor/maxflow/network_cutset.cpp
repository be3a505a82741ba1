// Minimum-weight node cuts of a region of a logic network: every region node
// is split into an input half and an output half joined by an edge of its
// weight, the other edges are unlimited, and the cut edges of a maximum flow
// name the cut nodes.
#include <climits>
#include <cstring>
#include <string>
#include <unordered_set>

#include "maxflow/maxflow_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The names of the flow nodes that are no region node's own name: the
// suffix of the output halves and the two terminals.
struct flow_names_t {
    std::string dup_suffix;
    std::string source;
    std::string sink;
};

flow_names_t numbered_flow_names(int k) {
    if (k == 0)
        return {"_dup", "maxflow_source", "maxflow_sink"};
    std::string number = std::to_string(k);
    return {"_dup" + number, "maxflow_source" + number, "maxflow_sink" + number};
}

// The names the current construction uses.
flow_names_t flow_names = numbered_flow_names(0);

// Sets the flow names to the first numbered set of which no name is the long
// name of a region node (the plain set unless a region node bears one).
void choose_flow_names(st_table_t* weights) {
    std::unordered_set<std::string> region;
    st_generator_t* gen = st_init_gen(weights);
    char *key, *record;
    while (st_gen(gen, &key, &record))
        region.insert(node_long_name(reinterpret_cast<node_t*>(key)));
    st_free_gen(gen);

    for (int k = 0;; k++) {
        flow_names_t names = numbered_flow_names(k);
        bool clash = region.count(names.source) || region.count(names.sink);
        for (auto name = region.begin(); !clash && name != region.end(); ++name)
            clash = region.count(*name + names.dup_suffix) != 0;
        if (!clash) {
            flow_names = names;
            return;
        }
    }
}

std::string dup_name(node_t* node) { return node_long_name(node) + flow_names.dup_suffix; }

bool in_region(st_table_t* weights, node_t* node) {
    return st_lookup(weights, reinterpret_cast<char*>(node), nullptr) != 0;
}

// The sum of the positive weights, as an unlimited capacity must exceed it.
long long total_weight(st_table_t* weights) {
    long long total = 0;
    st_generator_t* gen = st_init_gen(weights);
    char* key;
    int weight;
    while (st_gen_int(gen, &key, &weight))
        if (weight > 0)
            total += weight;
    st_free_gen(gen);
    return total;
}

int free_name_key(char* key, char* record, char* arg) {
    MMfree(key);
    return 0;
}

} // namespace

int speed_add_node_to_graph(char* node, char* weight, char* graph) {
    mf_graph_t* flow_graph = reinterpret_cast<mf_graph_t*>(graph);
    node_t* region_node = reinterpret_cast<node_t*>(node);
    mf_read_node(flow_graph, node_long_name(region_node), MF_ORDINARY);
    mf_read_node(flow_graph, dup_name(region_node).c_str(), MF_ORDINARY);
    return 0;
}

mf_graph_t* mf_create_flow_network(network_t* network, st_table_t* weights, int infinity,
                                   st_table_t** name_table) {
    /* the terminals and the two halves of every region node */
    mf_graph_t* graph = mf_alloc_graph();
    *name_table = st_init_table(strcmp, st_strhash);
    choose_flow_names(weights);
    const std::string source = flow_names.source;
    const std::string sink = flow_names.sink;
    mf_read_node(graph, source.c_str(), MF_SOURCE);
    mf_read_node(graph, sink.c_str(), MF_SINK);

    /* the halves in the network's order from the inputs, so that the cut
       found does not depend on where the nodes lie in memory */
    array_t* order = network_dfs_from_input(network);
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        if (in_region(weights, node))
            speed_add_node_to_graph(reinterpret_cast<char*>(node), nullptr,
                                    reinterpret_cast<char*>(graph));
    }

    /* the edges of the internal region nodes, from the inputs on */
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        int weight;
        if (node->type != NODE_INTERNAL ||
            !st_lookup_int(weights, reinterpret_cast<char*>(node), &weight))
            continue;
        const char* name = node_long_name(node);
        const std::string dup = dup_name(node);

        /* the split edge */
        mf_read_edge(graph, name, dup.c_str(), weight);
        st_insert(*name_table, util_strsav(name), reinterpret_cast<char*>(node));

        /* from the region fanins, or from the source */
        bool fed = false;
        int i;
        node_t* fanin;
        foreach_fanin(node, i, fanin) {
            if (in_region(weights, fanin)) {
                mf_read_edge(graph, dup_name(fanin).c_str(), name, infinity);
                fed = true;
            }
        }
        if (!fed)
            mf_read_edge(graph, source.c_str(), name, infinity);

        /* into the sink unless a fanout is in the region */
        bool read = false;
        lsGen_t* gen;
        node_t* fanout;
        foreach_fanout(node, gen, fanout) { read = read || in_region(weights, fanout); }
        if (!read)
            mf_read_edge(graph, dup.c_str(), sink.c_str(), infinity);
    }
    array_free(order);
    return graph;
}

array_t* mf_build_node_cutset(mf_graph_t* graph, st_table_t* name_table) {
    array_t *from_names, *to_names, *flows;
    mf_cutset_t* cut = mf_get_cutset(graph, &from_names, &to_names, &flows);

    /* the debugging listing */
    if (maxflow_internal::maxflow_debug) {
        fprintf(quorout, "Cutset edges:");
        for (int i = 0; i < cut->n_edges; i++)
            fprintf(quorout, "  %s(%d)", cut->from_names[i], cut->flows[i]);
        fprintf(quorout, "\n");
    }

    /* the network node of every cut edge */
    array_t* nodes = array_make(node_t*, cut->n_edges);
    for (int i = 0; i < cut->n_edges; i++) {
        char* node;
        if (st_lookup(name_table, cut->from_names[i], &node))
            array_store_last(node_t*, nodes, reinterpret_cast<node_t*>(node));
        else
            fprintf(quorout, "Unknown node %s encountered \n", cut->from_names[i]);
    }
    array_free(from_names);
    array_free(to_names);
    array_free(flows);
    mf_free_cutset(cut);
    return nodes;
}

array_t* cutset_interface(network_t* network, st_table_t* weights, int infinity) {
    /* an unlimited capacity above every finite cut, so that the cut edges
       are split edges */
    long long total = total_weight(weights);
    int capacity = infinity;
    if (total >= capacity)
        capacity = total < INT_MAX ? (int)(total + 1) : INT_MAX;

    st_table_t* name_table;
    mf_graph_t* graph = mf_create_flow_network(network, weights, capacity, &name_table);
    maxflow(graph, 0);
    array_t* nodes = mf_build_node_cutset(graph, name_table);

    st_foreach(name_table, free_name_key, nullptr);
    st_free_table(name_table);
    mf_free_graph(graph);
    return nodes;
}

array_t* cutset(network_t* network, st_table_t* weights) {
    return cutset_interface(network, weights, 1000000);
}
