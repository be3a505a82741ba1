// Flow graphs: allocation, nodes and edges, roles, removal and release, and
// the package's fatal error.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maxflow/maxflow_internal.h"
#include "quor.h"
#include "util/util.h"

using namespace maxflow_internal;

namespace {

// Growth steps of the node array and of a node's out-edge array.
constexpr int node_step = 50;
constexpr int out_edge_step = 10;

// Appends a node to the node array, growing it by node_step zeroed entries.
void append_node(mf_graph_t* graph, mf_node_t* node) {
    if (graph->n_nodes >= graph->nodes_size) {
        int size = graph->nodes_size + node_step;
        mf_node_t** nodes = REALLOC(mf_node_t*, graph->nodes, size);
        if (!nodes)
            mf_error("Memory allocation failure", "reallocate_graph_node");
        memset(nodes + graph->nodes_size, 0, sizeof(mf_node_t*) * node_step);
        graph->nodes = nodes;
        graph->nodes_size = size;
    }
    graph->nodes[graph->n_nodes++] = node;
}

// The two ends of a new or changed edge, after the checks every edge passes.
void edge_ends(mf_graph_t* graph, const char* from_name, const char* to_name, int capacity,
               const char* routine, mf_node_t** from, mf_node_t** to) {
    if (capacity < 0)
        mf_error("Negative capacity assigned", routine);
    *from = mf_get_node(graph, from_name);
    *to = mf_get_node(graph, to_name);
    if (!*from || !*to)
        mf_error("Node undefined", routine);
    if (*from == *to)
        mf_error("Self-Loop is not allowed", routine);
}

mf_edge_t* add_edge(mf_node_t* from, mf_node_t* to, int capacity) {
    /* room in the out-edge array */
    if (from->out_degree >= from->out_edges_size) {
        int size = from->out_edges_size + out_edge_step;
        mf_edge_t** edges = REALLOC(mf_edge_t*, from->out_edges, size);
        if (!edges)
            mf_error("Memory allocation failure", "reallocate_out_edge");
        from->out_edges = edges;
        from->out_edges_size = size;
    }

    /* the edge; the target's in-edge array is rebuilt by the next run */
    mf_edge_t* edge = static_cast<mf_edge_t*>(MF_calloc(1, sizeof(mf_edge_t)));
    edge->from = from;
    edge->to = to;
    edge->capacity = capacity;
    from->out_edges[from->out_degree++] = edge;
    to->in_degree++;
    forget_in_edges(to);
    return edge;
}

// Moves up the edges of an array of `count` entries that `doomed` does not
// pick, freeing the picked ones when asked; the number of edges kept.
template <typename Doomed>
int keep_others(mf_edge_t** edges, int count, Doomed doomed, bool free_doomed) {
    int kept = 0;
    for (int i = 0; i < count; i++) {
        if (!doomed(edges[i]))
            edges[kept++] = edges[i];
        else if (free_doomed)
            MMfree(edges[i]);
    }
    return kept;
}

// Removes and frees every edge into `node`. The nodes they leave are found
// through the node's in-edge array after a run (each taken once, by way of
// the visited flag), among all nodes otherwise.
void remove_in_edges(mf_graph_t* graph, mf_node_t* node) {
    auto into_node = [node](mf_edge_t* edge) { return edge->to == node; };
    auto filter = [&](mf_node_t* from) {
        from->out_degree = keep_others(from->out_edges, from->out_degree, into_node, true);
    };
    if (node->in_edges) {
        /* the distinct nodes the in-edges leave, before any edge is freed */
        mf_node_t** sources = ALLOC(mf_node_t*, node->in_degree);
        int count = 0;
        for (int i = 0; i < node->in_degree; i++)
            node->in_edges[i]->from->flags &= ~MF_VISITED;
        for (int i = 0; i < node->in_degree; i++) {
            mf_node_t* from = node->in_edges[i]->from;
            if (!(from->flags & MF_VISITED)) {
                from->flags |= MF_VISITED;
                sources[count++] = from;
            }
        }
        for (int i = 0; i < count; i++) {
            sources[i]->flags &= ~MF_VISITED;
            filter(sources[i]);
        }
        MMfree(sources);
    } else {
        for (int k = 0; k < graph->n_nodes; k++)
            filter(graph->nodes[k]);
    }
    node->in_degree = 0;
}

// Removes and frees every edge out of `node`, filtering the in-edge array of
// each target once.
void remove_out_edges(mf_node_t* node) {
    auto from_node = [node](mf_edge_t* edge) { return edge->from == node; };
    for (int i = 0; i < node->out_degree; i++)
        node->out_edges[i]->to->flags |= MF_VISITED;
    for (int i = 0; i < node->out_degree; i++) {
        mf_node_t* to = node->out_edges[i]->to;
        if (to->flags & MF_VISITED) {
            to->flags &= ~MF_VISITED;
            if (to->in_edges)
                keep_others(to->in_edges, to->in_degree, from_node, false);
        }
        to->in_degree--;
    }
    for (int i = 0; i < node->out_degree; i++)
        MMfree(node->out_edges[i]);
    node->out_degree = 0;
}

} // namespace

namespace maxflow_internal {

void* MF_calloc(int n, int size) {
    void* block = MMalloc_checked((std::size_t)n, (std::size_t)size);
    if (block)
        memset(block, 0, (std::size_t)n * (std::size_t)size);
    return block;
}

void mf_itoa(int n, char* s) {
    long value = n;
    bool negative = value < 0;
    if (negative)
        value = -value;
    int i = 0;
    do {
        s[i++] = (char)('0' + value % 10);
    } while ((value /= 10) > 0);
    if (negative)
        s[i++] = '-';
    s[i] = '\0';
    mf_reverse(s);
}

void mf_reverse(char* s) {
    for (int i = 0, j = (int)strlen(s) - 1; i < j; i++, j--) {
        char c = s[i];
        s[i] = s[j];
        s[j] = c;
    }
}

void mf_free_node(mf_node_t* node) {
    MMfree(node->in_edges);
    MMfree(node->out_edges);
    MMfree(node->name);
    MMfree(node->orig_name);
    MMfree(node);
}

void forget_in_edges(mf_node_t* node) { FREE(node->in_edges); }

const char* mf_shown_name(const mf_node_t* node) {
    return (node->flags & MF_FICT) ? node->orig_name : node->name;
}

void mf_abort(const char* format, ...) {
    if (quorout)
        fflush(quorout);
    FILE* stream = quorerr ? quorerr : stderr;
    va_list arguments;
    va_start(arguments, format);
    vfprintf(stream, format, arguments);
    va_end(arguments);
    fflush(stream);
    abort();
}

} // namespace maxflow_internal

void mf_error(const char* message, const char* routine) {
    mf_abort("\n%s in routine %s\n", message, routine);
}

mf_graph_t* mf_alloc_graph() {
    mf_graph_t* graph = static_cast<mf_graph_t*>(MF_calloc(1, sizeof(mf_graph_t)));
    graph->name_table = st_init_table(strcmp, st_strhash);
    return graph;
}

void mf_read_node(mf_graph_t* graph, const char* name, int type) {
    if (mf_get_node(graph, name))
        mf_error("Node defined twice", "mf_read_node");

    /* the node in the node array and the name table */
    mf_node_t* node = static_cast<mf_node_t*>(MF_calloc(1, sizeof(mf_node_t)));
    node->name = util_strsav(name);
    append_node(graph, node);
    st_insert(graph->name_table, node->name, reinterpret_cast<char*>(node));

    /* its role */
    if (type == MF_SOURCE) {
        if (graph->source)
            mf_error("Multiple declaration of source node", "mf_read_node");
        graph->source = node;
    } else if (type == MF_SINK) {
        if (graph->sink)
            mf_error("Multiple declaration of sink node", "mf_read_node");
        graph->sink = node;
    } else if (type == MF_FICTITIOUS) {
        node->flags |= MF_FICT;
    }
}

mf_edge_t* mf_read_edge(mf_graph_t* graph, const char* from_name, const char* to_name,
                        int capacity) {
    mf_node_t *from, *to;
    edge_ends(graph, from_name, to_name, capacity, "mf_read_edge", &from, &to);
    return add_edge(from, to, capacity);
}

int mf_reread_edge(mf_graph_t* graph, const char* from_name, const char* to_name, int capacity) {
    mf_node_t *from, *to;
    edge_ends(graph, from_name, to_name, capacity, "mf_reread_edge", &from, &to);
    for (int i = 0; i < from->out_degree; i++) {
        if (from->out_edges[i]->to == to) {
            from->out_edges[i]->capacity = capacity;
            return 0;
        }
    }
    add_edge(from, to, capacity);
    return 1;
}

mf_node_t* mf_get_node(mf_graph_t* graph, const char* name) {
    char* node;
    return st_lookup(graph->name_table, name, &node) ? reinterpret_cast<mf_node_t*>(node) : nullptr;
}

void mf_change_node_type(mf_graph_t* graph, mf_node_t* node, int type) {
    if (type == MF_SOURCE) {
        graph->source = node;
    } else if (type == MF_SINK) {
        graph->sink = node;
    } else if (type == MF_ORDINARY) {
        if (graph->source == node)
            graph->source = nullptr;
        if (graph->sink == node)
            graph->sink = nullptr;
    }
}

int mf_remove_node(mf_graph_t* graph, const char* name) {
    mf_node_t* node = mf_get_node(graph, name);
    if (!node)
        return 0;

    /* its edges */
    remove_in_edges(graph, node);
    remove_out_edges(node);

    /* the name table, the node array and the roles */
    char* key = node->name;
    st_delete(graph->name_table, &key, nullptr);
    int k = 0;
    while (graph->nodes[k] != node)
        k++;
    memmove(graph->nodes + k, graph->nodes + k + 1, sizeof(mf_node_t*) * (graph->n_nodes - k - 1));
    graph->nodes[--graph->n_nodes] = nullptr;
    if (graph->source == node)
        graph->source = nullptr;
    if (graph->sink == node)
        graph->sink = nullptr;
    graph->queue_head = graph->queue_tail = nullptr;

    mf_free_node(node);
    return 1;
}

void mf_free_graph(mf_graph_t* graph) {
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        for (int i = 0; i < node->out_degree; i++)
            MMfree(node->out_edges[i]);
        mf_free_node(node);
    }
    MMfree(graph->nodes);
    st_free_table(graph->name_table);
    MMfree(graph);
}
