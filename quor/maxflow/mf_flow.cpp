// Maximum flow by shortest augmenting paths: breadth-first labelling from
// the source with the search queue threaded through the nodes, augmentation
// along the path found, and the minimum cut of the last labelling.
#include "maxflow/maxflow_internal.h"
#include "util/util.h"

namespace {

// Labels node b from p along edge e with the residual capacity `room`, and
// queues it unless it is the sink.
void label(mf_graph_t* graph, mf_node_t* p, mf_node_t* b, mf_edge_t* e, short direction, int room) {
    b->flags |= MF_LABELLED;
    b->pred_edge = e;
    b->pred = p;
    b->direction = direction;
    b->label = room < p->label ? room : p->label;
    if (b != graph->sink) {
        graph->queue_tail->next = b;
        graph->queue_tail = b;
    }
}

// Adds the sink's label to the flow along the path found and empties the
// queue down to the source.
void augment(mf_graph_t* graph) {
    mf_node_t* sink = graph->sink;
    sink->flags &= ~MF_LABELLED;
    int amount = sink->label;
    for (mf_node_t* node = sink; node != graph->source; node = node->pred) {
        if (node->direction == 1)
            node->pred_edge->flow += amount;
        else
            node->pred_edge->flow -= amount;
    }
    for (mf_node_t* node = graph->source->next; node;) {
        mf_node_t* next = node->next;
        node->flags &= ~MF_LABELLED;
        node->next = nullptr;
        node = next;
    }
    graph->source->next = nullptr;
    graph->queue_head = graph->queue_tail = graph->source;
}

} // namespace

namespace maxflow_internal {

void maxflow_init(mf_graph_t* graph) {
    /* the terminals and the cycles */
    if (!graph->source)
        mf_error("Source node unspecified", "maxflow_init");
    if (!graph->sink)
        mf_error("Sink node unspecified", "maxflow_init");
    fix_loop(graph);

    /* fresh in-edge arrays, search state cleared */
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        node->flags &= ~(MF_LABELLED | MF_VISITED | MF_ON_STACK);
        MMfree(node->in_edges);
        node->in_edges = static_cast<mf_edge_t**>(MF_calloc(node->in_degree, sizeof(mf_edge_t*)));
        if (!node->in_edges)
            mf_error("Memory allocation failure", "maxflow_init");
        node->in_degree = 0;
        node->next = nullptr;
    }

    /* flows and cut marks cleared, every edge entered at its target */
    mf_foreach_edge(graph, [](mf_node_t*, mf_edge_t* edge) {
        edge->flow = 0;
        edge->flags = 0;
        edge->to->in_edges[edge->to->in_degree++] = edge;
    });
}

int augmentation(mf_graph_t* graph) {
    /* the source alone in the queue */
    mf_node_t* source = graph->source;
    source->flags |= MF_LABELLED;
    source->label = MF_INFINITY;
    source->next = nullptr;
    graph->queue_head = graph->queue_tail = source;

    for (mf_node_t* p = graph->queue_head; p; p = p->next) {
        /* forwards along out-edges with room left */
        for (int i = 0; i < p->out_degree; i++) {
            mf_edge_t* e = p->out_edges[i];
            if (!(e->to->flags & MF_LABELLED) && e->flow < e->capacity)
                label(graph, p, e->to, e, 1, e->capacity - e->flow);
        }
        /* backwards along in-edges that carry flow */
        for (int i = 0; i < p->in_degree; i++) {
            mf_edge_t* e = p->in_edges[i];
            if (!(e->from->flags & MF_LABELLED) && e->flow > 0)
                label(graph, p, e->from, e, -1, e->flow);
        }
        if (graph->sink->flags & MF_LABELLED) {
            augment(graph);
            return 1;
        }
    }
    return 0;
}

void construct_cutset(mf_graph_t* graph) {
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        if (!(node->flags & MF_LABELLED))
            continue;
        for (int i = 0; i < node->out_degree; i++)
            if (!(node->out_edges[i]->to->flags & MF_LABELLED))
                node->out_edges[i]->flags |= 1;
    }
}

} // namespace maxflow_internal

void maxflow(mf_graph_t* graph, int check_minimal) {
    using namespace maxflow_internal;
    maxflow_init(graph);

    /* augment while a path is found; a source that is also the sink has
       no path to search for and fails the result check */
    if (graph->source != graph->sink)
        while (augmentation(graph))
            ;

    /* the cut and the checks */
    construct_cutset(graph);
    check(graph);
    if (check_minimal)
        min_cutset_check(graph);
}
