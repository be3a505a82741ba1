// The command _graph_test: editing, copying and checking a plain graph, and
// copying user data with the copy.
#include <cstdio>
#include <cstring>

#include "graph/graph_internal.h"

using namespace graph_internal;

namespace {

int number_at(vertex_t* vertex) { return number_of(vertex->user_data); }

// Every vertex of the graph with the numbers of its neighbours.
void print_adjacency(graph_t* graph) {
    for (lsHandle_t* item = g_get_vertices(graph)->first; item; item = item->next) {
        vertex_t* vertex = static_cast<vertex_t*>(item->data);
        printf("\nCopy of %d\ngoes to:    ", number_at(vertex));
        for (lsHandle_t* out = g_get_out_edges(vertex)->first; out; out = out->next)
            printf("%d ", number_at(g_e_dest(static_cast<edge_t*>(out->data))));
        printf("\ncomes from: ");
        for (lsHandle_t* in = g_get_in_edges(vertex)->first; in; in = in->next)
            printf("%d ", number_at(g_e_source(static_cast<edge_t*>(in->data))));
    }
    printf("\n");
}

gGeneric copy_text(gGeneric text) { return util_strsav(static_cast<const char*>(text)); }

} // namespace

int graph_internal::com_graph_test(network_t** network, int argc, char** argv) {
    /* ten vertices, an edge from each to every later one, a self-loop on 5 */
    graph_t* graph = g_alloc();
    vertex_t* vertices[10];
    for (int i = 0; i < 10; i++) {
        vertices[i] = g_add_vertex(graph);
        vertices[i]->user_data = word_of(i);
    }
    for (int i = 0; i < 10; i++)
        for (int j = i + 1; j < 10; j++)
            g_add_edge(vertices[i], vertices[j]);
    g_add_edge(vertices[5], vertices[5]);

    /* edits: the edge from 4 to 5, vertex 8, a new vertex 10 */
    g_delete_edge(static_cast<edge_t*>(g_get_out_edges(vertices[4])->first->data), nullptr);
    g_delete_vertex(vertices[8], nullptr, nullptr);
    g_add_vertex(graph)->user_data = word_of(10);

    /* the copy's adjacency, then both graphs checked */
    graph_t* copy = g_dup(graph, nullptr, nullptr, nullptr);
    print_adjacency(copy);
    g_check(graph);
    g_check(copy);
    g_free(graph, nullptr, nullptr, nullptr);
    g_free(copy, nullptr, nullptr, nullptr);

    /* month texts: the copy's texts survive emptying the originals */
    char texts[12][8];
    graph = g_alloc();
    for (int i = 0; i < 12; i++) {
        strcpy(texts[i], month_names[i]);
        g_add_vertex(graph)->user_data = texts[i];
    }
    copy = g_dup(graph, nullptr, copy_text, nullptr);
    for (lsHandle_t* item = g_get_vertices(graph)->first; item; item = item->next)
        static_cast<char*>(static_cast<vertex_t*>(item->data)->user_data)[0] = '\0';
    for (lsHandle_t* item = g_get_vertices(copy)->first; item; item = item->next)
        printf("%s\n", static_cast<char*>(static_cast<vertex_t*>(item->data)->user_data));
    g_free(graph, nullptr, nullptr, nullptr);
    g_free(copy, nullptr, strfree, nullptr);
    return 0;
}
