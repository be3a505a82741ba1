// The selection of a graph: a message with selected vertices and arcs,
// shown on standard output and, with the graphics protocol, as a highlight
// block.
#include <cstdio>

#include "astg/astg_internal.h"
#include "command/command.h"
#include "util/util.h"

// Keeps one selection per graph: a message in the graph and a selected flag on its vertices and
// arcs. astg_sel_new gives all of them the same flag, so a caller starts from nothing or
// everything and then changes single vertices with astg_sel_vertex. astg_sel_show reads the flags
// back and needs both a message and a selected vertex to print.
void astg_sel_new(astg_graph_t* graph, const char* message, int value) {
    // Copied before the old message is freed, so the caller may pass the graph's current message.
    char* copy = message ? util_strsav(message) : nullptr;
    FREE(graph->sel_message);
    graph->sel_message = copy;
    for (astg_vertex_t* vertex = graph->first_vertex; vertex; vertex = vertex->next) {
        astg_sel_vertex(vertex, value);
        for (astg_edge_t* edge = vertex->out_arcs; edge; edge = edge->next_out)
            astg_sel_edge(edge, value);
    }
}

// Releases the message only; the flags on vertices and arcs stay as they were.
void astg_sel_clear(astg_graph_t* graph) { FREE(graph->sel_message); }

int astg_sel_show(astg_graph_t* graph) {
    /* count what is selected */
    int n_trans = 0, n_place = 0;
    for (astg_vertex_t* vertex = graph->first_vertex; vertex; vertex = vertex->next)
        if (astg_get_selected(vertex))
            (vertex->kind == ASTG_TRANS ? n_trans : n_place)++;
    // Arcs are not counted, so a selection made of arcs alone shows nothing and returns 0.
    if (!graph->sel_message || n_trans + n_place == 0)
        return 0;

    FILE* block = nullptr;
    if (com_graphics_enabled()) {
        block = com_graphics_open("astg", graph->name, "highlight");
        fprintf(block, ".clear\t%s\n.nodes", graph->sel_message);
    }
    printf("%s:\n", graph->sel_message);

    /* the transitions, then the places by their display names */
    if (n_trans > 0) {
        for (astg_vertex_t* vertex = graph->first_vertex; vertex; vertex = vertex->next)
            if (vertex->kind == ASTG_TRANS && astg_get_selected(vertex)) {
                printf("%s ", astg_trans_name(vertex));
                if (block)
                    fprintf(block, "\t%s", astg_trans_name(vertex));
            }
        printf("\n");
    }
    if (n_place > 0) {
        for (astg_vertex_t* vertex = graph->first_vertex; vertex; vertex = vertex->next)
            if (vertex->kind == ASTG_PLACE && astg_get_selected(vertex)) {
                printf("%s ", astg_place_name(vertex));
                if (block)
                    fprintf(block, "\t%s", astg_v_name(vertex));
            }
        printf("\n");
    }

    if (block) {
        // Ends the .nodes line, which the loops above extended with one tab and name per vertex.
        fprintf(block, "\n");
        com_graphics_close(block);
    }
    return 1;
}
