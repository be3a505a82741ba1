// The legality check of a retiming graph and its dump.
#include "error/error.h"
#include "node/node.h"
#include "retime/retime_internal.h"

// Tests whether a graph has the shape retiming relies on, and prints graphs as text. The check
// stops at the first violation, appends one message to the error text and returns 0; it returns 1
// only when terminals and register counts all pass. The dump changes nothing and applies no such
// test, so it can also print a graph that fails the check.
int retime_check_graph(re_graph_t* graph) {
    /* the terminals */
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type == RE_PRIMARY_INPUT && array_length(vertex->fanins) > 0) {
            error_append("E: PI with non-zero fanins detected\n");
            return 0;
        }
        if (vertex->type == RE_PRIMARY_OUTPUT) {
            for (int j = 0; j < array_length(vertex->fanouts); j++) {
                // Ignored edges may leave an output, whereas the input test above counts every
                // fanin, ignored or not.
                if (!re_ignore_edge(array_item(re_edge_t*, vertex->fanouts, j))) {
                    error_append("E: PO with non-zero fanouts detected\n");
                    return 0;
                }
            }
        }
    }

    /* the register counts */
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        // A negative weight is tolerated on an ignored edge; zero is legal on any edge.
        if (!re_ignore_edge(edge) && edge->weight < 0) {
            error_append("E: edge with negative weights encountered\n");
            return 0;
        }
    }
    return 1;
}

void retime_dump_graph(FILE* stream, re_graph_t* graph) {
    /* the terminals */
    fprintf(stream, "Inputs --\n\t");
    for (int i = 0; i < array_length(graph->primary_inputs); i++)
        fprintf(stream, "%s  ", re_vertex_name(array_item(re_node_t*, graph->primary_inputs, i)));
    fprintf(stream, "\nOutputs --\n\t");
    for (int i = 0; i < array_length(graph->primary_outputs); i++)
        fprintf(stream, "%s  ", re_vertex_name(array_item(re_node_t*, graph->primary_outputs, i)));
    fprintf(stream, "\n\nFanin(weight) --> Node -->Fanouts(weight)\n\n");

    /* every other vertex with all of its edges */
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        // Inputs have no line of their own, but still appear as sources in the fanin lists of
        // their readers.
        if (vertex->type == RE_PRIMARY_INPUT)
            continue;
        for (int j = 0; j < array_length(vertex->fanins); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, j);
            // The number is the edge's register count, so a source g behind two registers prints
            // as g(2). Ignored edges are printed too, without a mark.
            fprintf(stream, "%s(%d)  ", re_vertex_name(edge->from), edge->weight);
        }
        fprintf(stream, " --> %s -->  ", re_vertex_name(vertex));
        for (int j = 0; j < array_length(vertex->fanouts); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, j);
            fprintf(stream, "%s(%d)  ", re_vertex_name(edge->to), edge->weight);
        }
        fprintf(stream, "\n\t Delay: %-5.2f , Area: %-5.0f\n", vertex->delay, vertex->area);
    }
}
