// Lags applied to retiming-graph vertices and the queries over edge weights
// and vertex areas.
#include <algorithm>

#include "retime/retime.h"
#include "util/util.h"

namespace {

// Adds `change` registers to every counting edge of the array, releasing
// their latch arrays when asked.
void shift_weights(array_t* edges, int change, bool release_latches) {
    for (int i = 0; i < array_length(edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, edges, i);
        if (re_ignore_edge(edge))
            continue;
        edge->weight += change;
        if (release_latches)
            FREE(edge->latches);
    }
}

// The least or largest weight of the counting edges of the array, or
// `none` without one.
int weight_bound(array_t* edges, bool least, int none) {
    int bound = none;
    bool any = false;
    for (int i = 0; i < array_length(edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, edges, i);
        if (re_ignore_edge(edge))
            continue;
        // The first counting edge replaces `none` outright, so `none` never competes with real
        // weights: a lone edge of weight -1 gives a maximum of -1 even when `none` is 0.
        if (!any)
            bound = edge->weight;
        else
            bound = least ? std::min(bound, edge->weight) : std::max(bound, edge->weight);
        any = true;
    }
    return bound;
}

} // namespace

// A positive lag takes registers off the fanout edges and puts them on the fanin edges; a negative
// one does the reverse. With lag 1, a fanin of 0 and a fanout of 2 both become 1, so the count
// along a path through the vertex stays the same. Neither the vertex type nor the sign of the
// resulting weights is checked.
void retime_single_node(re_node_t* vertex, int lag) {
    // Without this return a zero lag would still release the latch arrays.
    if (lag == 0)
        return;
    shift_weights(vertex->fanouts, -lag, true);
    shift_weights(vertex->fanins, lag, true);
}

// Shifts weights but keeps the latch arrays, so a second call with the opposite lag restores the
// edges. Returns 1 with nothing changed for a vertex that isn't internal, 0 after a move.
int re_retime_node(re_node_t* vertex, int lag) {
    if (vertex->type != RE_INTERNAL)
        return 1;
    shift_weights(vertex->fanins, lag, false);
    shift_weights(vertex->fanouts, -lag, false);
    return 0;
}

int re_min_fanin_weight(re_node_t* vertex) {
    return weight_bound(vertex->fanins, true, RETIME_NO_EDGE_WEIGHT);
}

int re_min_fanout_weight(re_node_t* vertex) {
    return weight_bound(vertex->fanouts, true, RETIME_NO_EDGE_WEIGHT);
}

int re_max_fanin_weight(re_node_t* vertex) { return weight_bound(vertex->fanins, false, 0); }

int re_max_fanout_weight(re_node_t* vertex) { return weight_bound(vertex->fanouts, false, 0); }

int re_sum_of_edge_weight(re_graph_t* graph) {
    int sum = 0;
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        if (!re_ignore_edge(edge))
            sum += edge->weight;
    }
    return sum;
}

// Counts the largest fanout weight per vertex, as if the fanouts shared one register chain:
// weights 1, 3 and 2 add 3, not 6.
int re_effective_sum_edge_weight(re_graph_t* graph) {
    int sum = 0;
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type != RE_IGNORE)
            sum += re_max_fanout_weight(vertex);
    }
    return sum;
}

double re_sum_node_area(re_graph_t* graph) {
    double area = 0.0;
    for (int i = 0; i < array_length(graph->nodes); i++)
        area += array_item(re_node_t*, graph->nodes, i)->area;
    return area;
}

double re_total_area(re_graph_t* graph, double register_area) {
    return re_sum_node_area(graph) + register_area * re_effective_sum_edge_weight(graph);
}

// True when either side could give up a register: fanins 1 and 2 suffice even if a fanout has 0.
// An empty side blocks nothing.
int re_node_retimable(re_node_t* vertex) {
    if (vertex->type != RE_INTERNAL)
        return 0;
    if (array_length(vertex->fanins) == 0 || re_min_fanin_weight(vertex) != 0 ||
        array_length(vertex->fanouts) == 0)
        return 1;
    return re_min_fanout_weight(vertex) != 0;
}

int re_node_forward_retimable(re_node_t* vertex) {
    if (vertex->type != RE_INTERNAL)
        return 0;
    return array_length(vertex->fanins) == 0 || re_min_fanin_weight(vertex) != 0;
}

// The fanouts decide here, since a backward move takes its registers from them.
int re_node_backward_retimable(re_node_t* vertex) {
    if (vertex->type != RE_INTERNAL)
        return 0;
    return array_length(vertex->fanouts) == 0 || re_min_fanout_weight(vertex) != 0;
}
