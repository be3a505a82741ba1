// The graph record: creation, release, accessors, package slots, comments
// and cached component families.
#include <cstring>

#include "astg/astg_internal.h"
#include "network/network.h"
#include "util/util.h"

// Builds and releases the graph record, which owns its vertices, arcs, signals, comments, guards
// network, name index and cached component arrays. Daemons hear of a new graph once these are set
// up, and of a deletion while everything is still in place, so both times they are handed a
// complete graph.
astg_graph_t* astg_new(const char* name) {
    astg_graph_t* graph = ALLOC(astg_graph_t, 1);
    memset(graph, 0, sizeof(*graph));
    // Starting at 1 means a remembered count of 0 never matches a fresh graph.
    graph->change_count = 1;
    graph->name = util_strsav(name ? name : "");
    graph->comments = lsCreate();
    graph->guards = network_alloc();
    network_set_name(graph->guards, "guards");
    graph->names = astg_index_new();
    astg_do_daemons(graph, nullptr, ASTG_DAEMON_NEW);
    return graph;
}

namespace {

// Unlike astg_delete_edge this neither unlinks the arc nor adjusts counts, so it fits only when
// the whole graph goes.
void free_edge(astg_edge_t* edge) {
    FREE(edge->guard_text);
    if (edge->spline)
        array_free(edge->spline);
    util_pool_free(&astg_edge_pool, edge);
}

void free_comment(lsGeneric comment) { FREE(comment); }

} // namespace

void astg_delete(astg_graph_t* graph) {
    if (!graph)
        return;
    astg_do_daemons(graph, nullptr, ASTG_DAEMON_DELETE);

    /* the vertices with their arcs, each arc once through its tail */
    for (astg_vertex_t* vertex = graph->first_vertex; vertex;) {
        // The link is read before the record goes back to the pool.
        astg_vertex_t* next = vertex->next;
        for (astg_edge_t* edge = vertex->out_arcs; edge;) {
            astg_edge_t* next_edge = edge->next_out;
            free_edge(edge);
            edge = next_edge;
        }
        FREE(vertex->name);
        FREE(vertex->alpha_name);
        util_pool_free(&astg_vertex_pool, vertex);
        vertex = next;
    }

    /* the signals with their lock lists, detached ones too */
    for (astg_signal_t* list : {graph->first_signal, graph->detached_signals})
        for (astg_signal_t* signal = list; signal;) {
            astg_signal_t* next = signal->next;
            FREE(signal->name);
            array_free(signal->lock_list);
            FREE(signal);
            signal = next;
        }

    /* the state table, comments, guards and caches */
    astg_free_state_table(graph);
    lsDestroy(graph->comments, free_comment);
    network_free(graph->guards);
    astg_free_components(graph->sm_components);
    astg_free_components(graph->mg_components);
    astg_index_free(graph->names);
    FREE(graph->name);
    FREE(graph->file_name);
    FREE(graph->sel_message);
    FREE(graph);
}

char* astg_name(astg_graph_t* graph) { return graph->name; }

int astg_num_vertex(astg_graph_t* graph) { return graph->n_vertex; }

int astg_change_count(astg_graph_t* graph) { return graph->change_count; }

void* astg_get_slot(astg_graph_t* graph, int slot) { return graph->slots[slot]; }

// The graph holds only the pointer: astg_delete frees no slot itself, so a package that owns the
// value has to release it, for instance from its delete daemon.
void astg_set_slot(astg_graph_t* graph, int slot, void* value) { graph->slots[slot] = value; }

// A family is an array of arrays, so the inner ones go first; null stands for a family not cached.
void astg_free_components(array_t* components) {
    if (!components)
        return;
    for (int i = 0; i < array_length(components); i++)
        array_free(array_item(array_t*, components, i));
    array_free(components);
}

// Each graph frees its own comments, so a copied graph needs strings of its own.
lsGeneric astg_copy_comments(lsGeneric comment) { return util_strsav((const char*)comment); }
