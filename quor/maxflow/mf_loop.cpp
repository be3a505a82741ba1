// Loop repair before a max-flow run: every cycle that a flow could go round
// is cut at a back edge, which is rerouted through two fictitious nodes fed
// by the source and draining into the sink.
#include <string>

#include "maxflow/maxflow_internal.h"
#include "util/util.h"

namespace {

// A node on the walk's path and the next out-edge to follow.
struct frame_t {
    mf_node_t* node;
    int next_edge;
};

// Whether the walk follows an edge: edges out of the sink and into the
// source carry no flow, so the cycles they close need no repair.
bool followed(const mf_graph_t* graph, const mf_edge_t* edge) {
    return edge->from != graph->sink && edge->to != graph->source;
}

// Walks depth-first from `root`; on the first edge u -> v into a node on the
// path, hands out u and v and answers 1.
int walk(mf_graph_t* graph, mf_node_t* root, frame_t* path, mf_node_t** u, mf_node_t** v) {
    int depth = 0;
    root->flags |= MF_VISITED | MF_ON_STACK;
    path[depth++] = {root, 0};
    while (depth > 0) {
        frame_t& frame = path[depth - 1];
        mf_node_t* node = frame.node;
        if (frame.next_edge >= node->out_degree) {
            /* every out-edge done */
            node->flags &= ~MF_ON_STACK;
            depth--;
            continue;
        }
        mf_edge_t* edge = node->out_edges[frame.next_edge++];
        if (!followed(graph, edge))
            continue;
        mf_node_t* target = edge->to;
        if (target->flags & MF_ON_STACK) {
            *u = node;
            *v = target;
            return 1;
        }
        if (!(target->flags & MF_VISITED)) {
            target->flags |= MF_VISITED | MF_ON_STACK;
            path[depth++] = {target, 0};
        }
    }
    return 0;
}

// Finds a back edge u -> v: from the source, then from every node not yet
// visited in node order; 0 when the graph has no cycle left.
int find_back_edge(mf_graph_t* graph, mf_node_t** u, mf_node_t** v) {
    for (int k = 0; k < graph->n_nodes; k++)
        graph->nodes[k]->flags &= ~(MF_VISITED | MF_ON_STACK);
    frame_t* path = ALLOC(frame_t, graph->n_nodes);
    int found = walk(graph, graph->source, path, u, v);
    for (int k = 0; !found && k < graph->n_nodes; k++)
        if (!(graph->nodes[k]->flags & MF_VISITED))
            found = walk(graph, graph->nodes[k], path, u, v);
    MMfree(path);
    return found;
}

// A new fictitious node standing for `node`, named "%s_fict%s" with the
// node's next split count whose name is still free.
mf_node_t* new_fictitious_node(mf_graph_t* graph, mf_node_t* node) {
    std::string name;
    char count[12];
    do {
        maxflow_internal::mf_itoa(++node->n_fict, count);
        name = std::string(node->name) + "_fict" + count;
    } while (mf_get_node(graph, name.c_str()));
    mf_read_node(graph, name.c_str(), MF_FICTITIOUS);
    mf_node_t* fictitious = mf_get_node(graph, name.c_str());
    if (!fictitious)
        mf_error("node not found", "break_loop");
    fictitious->orig_name = util_strsav(maxflow_internal::mf_shown_name(node));
    return fictitious;
}

} // namespace

namespace maxflow_internal {

void break_loop(mf_graph_t* graph, mf_node_t* u, mf_node_t* v) {
    /* the back edge */
    mf_edge_t* back = nullptr;
    for (int i = 0; !back && i < u->out_degree; i++)
        if (u->out_edges[i]->to == v)
            back = u->out_edges[i];

    /* the two fictitious nodes and their edges */
    mf_node_t* u_fict = new_fictitious_node(graph, u);
    mf_node_t* v_fict = new_fictitious_node(graph, v);
    mf_read_edge(graph, graph->source->name, u_fict->name, MF_INFINITY);
    mf_read_edge(graph, v_fict->name, graph->sink->name, MF_INFINITY);
    mf_read_edge(graph, u_fict->name, v->name, back->capacity);

    /* the back edge now ends in v's fictitious node */
    back->to = v_fict;
    v->in_degree--;
    v_fict->in_degree++;
    forget_in_edges(v);
    forget_in_edges(v_fict);
}

void fix_loop(mf_graph_t* graph) {
    mf_node_t *u, *v;
    while (find_back_edge(graph, &u, &v))
        break_loop(graph, u, v);
}

} // namespace maxflow_internal
