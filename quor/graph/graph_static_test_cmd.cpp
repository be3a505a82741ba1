// The command _graph_static_test: editing and copying a slotted graph.
#include <cstdio>

#include "graph/graph_internal.h"

using namespace graph_internal;

int graph_internal::com_graph_static_test(network_t** network, int argc, char** argv) {
    /* ten vertices holding i and 2i */
    graph_t* graph = g_alloc_static(3, 2, 4);
    vertex_t* vertices[10];
    for (int i = 0; i < 10; i++) {
        vertices[i] = g_add_vertex_static(graph);
        g_set_v_slot_static(vertices[i], 0, word_of(i));
        g_set_v_slot_static(vertices[i], 1, word_of(2 * i));
    }

    /* an edge from each vertex to every later one: the month of its source
       and its running number */
    int edge_number = 0;
    for (int i = 0; i < 9; i++)
        for (int j = i + 1; j < 10; j++) {
            edge_t* edge = g_add_edge_static(vertices[i], vertices[j]);
            g_set_e_slot_static(edge, 2, util_strsav(month_names[i]));
            g_set_e_slot_static(edge, 1, word_of(edge_number++));
        }

    /* edits: vertex 3, the edge from 6 to 9, graph slot 1 */
    g_delete_vertex_static(vertices[3], nullptr, edge_free);
    lsGeneric last_out;
    lsLastItem(g_get_out_edges(vertices[6]), &last_out, nullptr);
    g_delete_edge_static(static_cast<edge_t*>(last_out), edge_free);
    g_set_g_slot_static(graph, 1, word_of(102));

    /* the copy, with a new vertex holding the slots of vertex 2 */
    graph_t* copy = g_dup_static(graph, nullptr, nullptr, edge_copy);
    g_copy_v_slots_static(vertices[2], g_add_vertex_static(copy), nullptr);

    for (lsHandle_t* item = g_get_edges(copy)->first; item; item = item->next) {
        edge_t* edge = static_cast<edge_t*>(item->data);
        printf("%d (%s) connects %d & %d\n", number_of(g_get_e_slot_static(edge, 1)),
               static_cast<const char*>(g_get_e_slot_static(edge, 2)),
               number_of(g_get_v_slot_static(g_e_source(edge), 0)),
               number_of(g_get_v_slot_static(g_e_dest(edge), 0)));
    }

    g_free_static(graph, nullptr, nullptr, edge_free);
    g_free_static(copy, nullptr, nullptr, edge_free);
    return 0;
}
