// Max-flow runs on generated graphs and cut sets of generated networks,
// each printed with its time and flow value:
// - layered graphs of 10^4 nodes (100 layers of 100) and 5 * 10^4 edges
//   (five from every node to random nodes of the next layer, the source to
//   the first layer, the last layer to the sink) with capacities 1 to 100;
// - a graph of 1,000 two-node cycles between the source and the sink, whose
//   loop repair searches again from the start after each split; a second run
//   on the repaired graph shows the cost of the flow alone;
// - cutset on generated networks of 10^4 nodes with weights 1 to 100 on
//   every internal node.
//   maxflow_bench [seeds]   (default: 3)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "maxflow/maxflow.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "quor.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long long flow_value(mf_graph_t* graph) {
    long long value = 0;
    for (int i = 0; i < graph->source->out_degree; i++)
        value += graph->source->out_edges[i]->flow;
    return value;
}

std::string node_name(int layer, int index) {
    return "l" + std::to_string(layer) + "_" + std::to_string(index);
}

mf_graph_t* layered_graph(unsigned seed, int layers, int width, int fanout) {
    std::mt19937 random(seed);
    mf_graph_t* graph = mf_alloc_graph();
    mf_read_node(graph, "source", MF_SOURCE);
    mf_read_node(graph, "sink", MF_SINK);
    for (int l = 0; l < layers; l++)
        for (int i = 0; i < width; i++)
            mf_read_node(graph, node_name(l, i).c_str(), MF_ORDINARY);
    for (int i = 0; i < width; i++) {
        mf_read_edge(graph, "source", node_name(0, i).c_str(), 1 + (int)(random() % 100));
        mf_read_edge(graph, node_name(layers - 1, i).c_str(), "sink", 1 + (int)(random() % 100));
    }
    for (int l = 0; l + 1 < layers; l++)
        for (int i = 0; i < width; i++)
            for (int k = 0; k < fanout; k++)
                mf_read_edge(graph, node_name(l, i).c_str(),
                             node_name(l + 1, (int)(random() % width)).c_str(),
                             1 + (int)(random() % 100));
    return graph;
}

mf_graph_t* cycle_graph(unsigned seed, int cycles) {
    std::mt19937 random(seed);
    mf_graph_t* graph = mf_alloc_graph();
    mf_read_node(graph, "source", MF_SOURCE);
    mf_read_node(graph, "sink", MF_SINK);
    for (int i = 0; i < cycles; i++) {
        std::string x = "x" + std::to_string(i), y = "y" + std::to_string(i);
        mf_read_node(graph, x.c_str(), MF_ORDINARY);
        mf_read_node(graph, y.c_str(), MF_ORDINARY);
        mf_read_edge(graph, "source", x.c_str(), 1 + (int)(random() % 100));
        mf_read_edge(graph, x.c_str(), y.c_str(), 1 + (int)(random() % 100));
        mf_read_edge(graph, y.c_str(), x.c_str(), 1 + (int)(random() % 100));
        mf_read_edge(graph, y.c_str(), "sink", 1 + (int)(random() % 100));
    }
    return graph;
}

int edge_count(mf_graph_t* graph) {
    int count = 0;
    for (int k = 0; k < graph->n_nodes; k++)
        count += graph->nodes[k]->out_degree;
    return count;
}

void run_layered(unsigned seed) {
    mf_graph_t* graph = layered_graph(seed, 100, 100, 5);
    auto start = std::chrono::steady_clock::now();
    maxflow(graph, 0);
    double time = seconds_since(start);
    printf("layered     seed %u: %d nodes, %d edges: maxflow %.3f s, flow %lld, cut %d edges\n",
           seed, graph->n_nodes, edge_count(graph), time, flow_value(graph),
           mf_sizeof_cutset(graph));
    mf_free_graph(graph);
}

void run_cycles(unsigned seed) {
    mf_graph_t* graph = cycle_graph(seed, 1000);
    auto start = std::chrono::steady_clock::now();
    maxflow(graph, 0);
    double first = seconds_since(start);
    long long value = flow_value(graph);
    start = std::chrono::steady_clock::now();
    maxflow(graph, 0);
    double second = seconds_since(start);
    printf("cycles      seed %u: 1000 two-node cycles: maxflow with loop repair %.3f s "
           "(%d nodes after), again without %.3f s, flow %lld\n",
           seed, first, graph->n_nodes, second, value);
    mf_free_graph(graph);
}

void run_cutset(unsigned seed) {
    network_t* network = network_test::generated_network(10000, seed);
    std::mt19937 random(seed);
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            st_insert(weights, reinterpret_cast<char*>(node),
                      reinterpret_cast<char*>((std::intptr_t)(1 + random() % 100)));
    }
    auto start = std::chrono::steady_clock::now();
    array_t* cut = cutset(network, weights);
    double time = seconds_since(start);
    long long weight = 0;
    for (int i = 0; i < array_length(cut); i++) {
        int w;
        st_lookup_int(weights, reinterpret_cast<char*>(array_item(node_t*, cut, i)), &w);
        weight += w;
    }
    printf("cutset      seed %u: %d weighted nodes: cutset %.3f s, flow %lld, %d cut nodes\n", seed,
           weights->num_entries, time, weight, array_length(cut));
    array_free(cut);
    st_free_table(weights);
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    int seeds = argc > 1 ? atoi(argv[1]) : 3;
    quorout = stdout;
    quorerr = stderr;
    for (int seed = 1; seed <= seeds; seed++)
        run_layered((unsigned)seed);
    for (int seed = 1; seed <= seeds; seed++)
        run_cycles((unsigned)seed);
    for (int seed = 1; seed <= seeds; seed++)
        run_cutset((unsigned)seed);
    return 0;
}
