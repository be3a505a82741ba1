// Helpers of the max-flow tests: graphs built from edge tables, cut edges
// and flows read back as text, and the flow value of a run.
#pragma once

#include <string>
#include <vector>

#include "maxflow/maxflow.h"

namespace maxflow_test {

struct edge_spec_t {
    std::string from;
    std::string to;
    int capacity;
};

// A graph with source "s", sink "t" and the edges of the table; other nodes
// are made in the order in which the table first names them.
inline mf_graph_t* graph_of(const std::vector<edge_spec_t>& edges) {
    mf_graph_t* graph = mf_alloc_graph();
    mf_read_node(graph, "s", MF_SOURCE);
    mf_read_node(graph, "t", MF_SINK);
    for (const edge_spec_t& edge : edges) {
        for (const std::string& name : {edge.from, edge.to})
            if (!mf_get_node(graph, name.c_str()))
                mf_read_node(graph, name.c_str(), MF_ORDINARY);
        mf_read_edge(graph, edge.from.c_str(), edge.to.c_str(), edge.capacity);
    }
    return graph;
}

// The cut edges as mf_get_cutset gives them: "from->to:flow" separated by
// blanks.
inline std::string cut_text(mf_graph_t* graph) {
    array_t *from_names, *to_names, *flows;
    mf_cutset_t* cut = mf_get_cutset(graph, &from_names, &to_names, &flows);
    std::string text;
    for (int i = 0; i < array_length(from_names); i++)
        text += (i ? " " : "") + std::string(array_item(char*, from_names, i)) + "->" +
                array_item(char*, to_names, i) + ":" + std::to_string(array_item(int, flows, i));
    if (cut->n_edges != array_length(from_names) || mf_sizeof_cutset(graph) != cut->n_edges)
        text += " (counts differ)";
    array_free(from_names);
    array_free(to_names);
    array_free(flows);
    mf_free_cutset(cut);
    return text;
}

// The flow out of the source less the flow into it.
inline long long flow_value(mf_graph_t* graph) {
    long long value = 0;
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        for (int i = 0; i < node->out_degree; i++) {
            mf_edge_t* edge = node->out_edges[i];
            if (edge->from == graph->source)
                value += edge->flow;
            if (edge->to == graph->source)
                value -= edge->flow;
        }
    }
    return value;
}

// The out-edges of every node as "from->to" separated by blanks, in node
// and out-edge order.
inline std::string edges_text(mf_graph_t* graph) {
    std::string text;
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        for (int i = 0; i < node->out_degree; i++)
            text += (text.empty() ? "" : " ") + std::string(node->name) + "->" +
                    node->out_edges[i]->to->name;
    }
    return text;
}

} // namespace maxflow_test
