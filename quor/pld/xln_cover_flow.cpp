// Bounded flows of the covering's flow graph: whether the flow from the
// inputs into one node stays within a limit, and the separating set it leaves.
//
// The graph splits every node into a bottom and a top joined by the node's
// edge (capacity 1, or unlimited once suppressed); tops feed the bottoms of
// their fanouts and inputs are fed by the source, both without limit. Only
// the root's transitive fanin can carry flow into the root's bottom, so the
// flows run on it alone; they stop as soon as the flow exceeds the limit,
// since the flow is only ever compared with it. A flow within the limit is
// then maximum, and the nodes reached from the source in its residual graph
// are the same for every maximum flow, so the separating set (node edges
// from a reached bottom to an unreached top, in node order) does not depend
// on the augmenting paths chosen.
#include <algorithm>
#include <string>

#include "maxflow/maxflow.h"
#include "pld/xln_internal.h"

namespace {

// A vertex: 2 * node index for the bottom, + 1 for the top.
int bottom_of(int node) { return 2 * node; }
int top_of(int node) { return 2 * node + 1; }

bool unlimited_edge(const mf_edge_t* edge) { return edge->capacity > 1; }

// Marks the root's transitive fanin (nodes of the graph only).
void mark_cone(xln_cover_flow_t* flow, int root) {
    flow->root = root;
    flow->cone_stamp++;
    flow->cone.clear();
    flow->inputs.clear();
    flow->in_cone[root] = flow->cone_stamp;
    flow->cone.push_back(root);
    for (size_t next = 0; next < flow->cone.size(); next++) {
        int node = flow->cone[next];
        if (flow->is_input[node])
            flow->inputs.push_back(node);
        for (int e = flow->fanin_begin[node]; e < flow->fanin_begin[node + 1]; e++) {
            int fanin = flow->fanout_edge_source[flow->fanin_edge[e]];
            if (flow->in_cone[fanin] != flow->cone_stamp) {
                flow->in_cone[fanin] = flow->cone_stamp;
                flow->cone.push_back(fanin);
            }
        }
    }
}

// Clears the flow of the previous run.
void clear_flow(xln_cover_flow_t* flow) {
    flow->value = 0;
    for (int node : flow->touched_nodes)
        flow->node_flow[node] = 0;
    for (int e : flow->touched_fanouts)
        flow->fanout_flow[e] = 0;
    flow->touched_nodes.clear();
    flow->touched_fanouts.clear();
}

// Whether the flow kept from the previous run still fits the capacities:
// only suppressing nodes (raising capacities) keeps every flow feasible.
bool flow_fits(const xln_cover_flow_t* flow) {
    for (int node : flow->touched_nodes) {
        if (flow->node_flow[node] > 1 && !unlimited_edge(flow->node_edge[node]))
            return false;
    }
    return true;
}

// Enters vertex v into the search from `from` by a step of kind `kind`.
void reach(xln_cover_flow_t* flow, int v, int from, int through, xln_cover_flow_t::Step kind) {
    flow->reached[v] = flow->search_stamp;
    flow->parent[v] = from;
    flow->via[v] = through;
    flow->step[v] = kind;
    flow->stack.push_back(v);
}

// Searches the residual graph of the cone from the source, depth first;
// true when the root's bottom was reached.
bool search(xln_cover_flow_t* flow) {
    flow->search_stamp++;
    flow->stack.clear();
    int sink = bottom_of(flow->root);
    for (int input : flow->inputs)
        reach(flow, bottom_of(input), -1, input, xln_cover_flow_t::from_source);
    while (!flow->stack.empty()) {
        int v = flow->stack.back();
        flow->stack.pop_back();
        if (v == sink)
            return true;
        int node = v / 2;
        if (v == bottom_of(node)) {
            /* along the node edge while room is left, back along fanin edges with flow */
            if (flow->reached[top_of(node)] != flow->search_stamp &&
                (unlimited_edge(flow->node_edge[node]) || flow->node_flow[node] == 0))
                reach(flow, top_of(node), v, node, xln_cover_flow_t::along_node_edge);
            for (int e = flow->fanin_begin[node]; e < flow->fanin_begin[node + 1]; e++) {
                int edge = flow->fanin_edge[e];
                int fanin_top = top_of(flow->fanout_edge_source[edge]);
                if (flow->fanout_flow[edge] > 0 && flow->reached[fanin_top] != flow->search_stamp)
                    reach(flow, fanin_top, v, edge, xln_cover_flow_t::back_fanout);
            }
        } else {
            /* along fanout edges into the cone, back along the node edge with flow */
            for (int e = flow->fanout_begin[node]; e < flow->fanout_begin[node + 1]; e++) {
                int fanout = flow->fanout_node[e];
                if (flow->in_cone[fanout] == flow->cone_stamp &&
                    flow->reached[bottom_of(fanout)] != flow->search_stamp)
                    reach(flow, bottom_of(fanout), v, e, xln_cover_flow_t::along_fanout);
            }
            if (flow->node_flow[node] > 0 && flow->reached[bottom_of(node)] != flow->search_stamp)
                reach(flow, bottom_of(node), v, node, xln_cover_flow_t::back_node_edge);
        }
    }
    return false;
}

// Pushes one unit along the path found to the root's bottom; false when the
// path has no edge of limited room, so that the flow is unbounded.
bool augment(xln_cover_flow_t* flow) {
    bool bounded = false;
    for (int v = bottom_of(flow->root); v >= 0; v = flow->parent[v]) {
        int through = flow->via[v];
        switch (flow->step[v]) {
        case xln_cover_flow_t::from_source:
            break;
        case xln_cover_flow_t::along_node_edge:
            bounded = bounded || !unlimited_edge(flow->node_edge[through]);
            flow->node_flow[through]++;
            flow->touched_nodes.push_back(through);
            break;
        case xln_cover_flow_t::back_node_edge:
            bounded = true;
            flow->node_flow[through]--;
            break;
        case xln_cover_flow_t::along_fanout:
            flow->fanout_flow[through]++;
            flow->touched_fanouts.push_back(through);
            break;
        case xln_cover_flow_t::back_fanout:
            bounded = true;
            flow->fanout_flow[through]--;
            break;
        }
    }
    return bounded;
}

} // namespace

void xln_cover_flow_build(xln_cover_flow_t* flow, nodeindex_t* index, mf_graph_t* graph) {
    int count = array_length(index->nodes);
    flow->node_edge.assign(count, nullptr);
    flow->is_input.assign(count, 0);

    /* the node edges of the graph's nodes */
    for (int i = 0; i < count; i++) {
        node_t* node = nodeindex_nodeof(index, i);
        std::string name = node_long_name(node);
        flow->node_edge[i] =
            get_maxflow_edge(graph, (name + "_bottom").c_str(), (name + "_top").c_str());
        flow->is_input[i] = node_type(node) == NODE_PI;
    }

    /* fanout edges between nodes of the graph, and the same edges by target */
    std::vector<int> fanins(count, 0);
    flow->fanout_begin.assign(count + 1, 0);
    for (int i = 0; i < count; i++) {
        flow->fanout_begin[i] = (int)flow->fanout_node.size();
        if (!flow->node_edge[i])
            continue;
        lsGen_t* gen;
        node_t* fanout;
        foreach_fanout(nodeindex_nodeof(index, i), gen, fanout) {
            if (node_type(fanout) == NODE_PO)
                continue;
            int target = nodeindex_indexof(index, fanout);
            flow->fanout_node.push_back(target);
            flow->fanout_edge_source.push_back(i);
            fanins[target]++;
        }
    }
    flow->fanout_begin[count] = (int)flow->fanout_node.size();
    flow->fanin_begin.assign(count + 1, 0);
    for (int i = 0; i < count; i++)
        flow->fanin_begin[i + 1] = flow->fanin_begin[i] + fanins[i];
    flow->fanin_edge.assign(flow->fanout_node.size(), 0);
    std::vector<int> filled(flow->fanin_begin.begin(), flow->fanin_begin.end() - 1);
    for (int e = 0; e < (int)flow->fanout_node.size(); e++)
        flow->fanin_edge[filled[flow->fanout_node[e]]++] = e;

    /* work space */
    flow->in_cone.assign(count, 0);
    flow->node_flow.assign(count, 0);
    flow->fanout_flow.assign(flow->fanout_node.size(), 0);
    flow->reached.assign(2 * count, 0);
    flow->parent.assign(2 * count, -1);
    flow->via.assign(2 * count, 0);
    flow->step.assign(2 * count, xln_cover_flow_t::from_source);
}

void xln_cover_flow_set_root(xln_cover_flow_t* flow, int root) {
    clear_flow(flow);
    mark_cone(flow, root);
}

void xln_cover_flow_reset_capacities(xln_cover_flow_t* flow) {
    for (mf_edge_t* edge : flow->node_edge)
        if (edge)
            edge->capacity = 1;
}

int xln_cover_flow_within(xln_cover_flow_t* flow, int limit) {
    /* go on from the previous flow while it is still feasible */
    if (!flow_fits(flow))
        clear_flow(flow);

    /* augment one unit at a time until no path is left or the limit is passed */
    while (flow->value <= limit) {
        if (!search(flow))
            return 1;
        if (!augment(flow)) {
            clear_flow(flow);
            return 0;
        }
        flow->value++;
    }
    return 0;
}

array_t* xln_cover_flow_separating_set(xln_cover_flow_t* flow, nodeindex_t* index) {
    /* node edges from a reached bottom to an unreached top, in node order */
    std::vector<int> cut;
    for (int node : flow->cone) {
        if (node != flow->root && !unlimited_edge(flow->node_edge[node]) &&
            flow->reached[bottom_of(node)] == flow->search_stamp &&
            flow->reached[top_of(node)] != flow->search_stamp)
            cut.push_back(node);
    }
    std::sort(cut.begin(), cut.end());
    array_t* support = array_make(node_t*, (int)cut.size());
    for (int node : cut)
        array_store_last(node_t*, support, nodeindex_nodeof(index, node));
    return support;
}
