// The clock period of a retiming graph: arrival times over the connections
// without registers, and the lower bound set by the slowest vertex.
#include <algorithm>
#include <vector>

#include "retime/retime_internal.h"

namespace {

// A vertex whose sources are being evaluated, and the next fanin to look at.
struct evaluation_frame_t {
    re_node_t* vertex;
    int next_edge;
};

// The arrival of a vertex, its sources over register-free edges first, on a
// stack of our own (kept by the caller between calls); a vertex is valid
// once its arrival is known, -1 while it waits.
void evaluate(re_node_t* vertex, int* valid, double* arrival,
              std::vector<evaluation_frame_t>& stack) {
    if (valid[vertex->id] == 1)
        return;
    stack.clear();
    stack.push_back({vertex, 0});
    valid[vertex->id] = -1;
    while (!stack.empty()) {
        evaluation_frame_t& top = stack.back();
        re_node_t* current = top.vertex;
        re_edge_t** fanins = (re_edge_t**)current->fanins->data;
        int fanin_count = current->fanins->count;
        if (top.next_edge < fanin_count) {
            re_edge_t* edge = fanins[top.next_edge++];
            if (edge->weight == 0 && valid[edge->from->id] == 0) {
                valid[edge->from->id] = -1;
                stack.push_back({edge->from, 0});
            }
            continue;
        }

        /* every source known: the latest of them, at least 0, plus the delay */
        double latest = 0.0;
        for (int i = 0; i < fanin_count; i++)
            if (fanins[i]->weight == 0)
                latest = std::max(latest, arrival[fanins[i]->from->id]);
        arrival[current->id] = latest + current->delay;
        valid[current->id] = 1;
        stack.pop_back();
    }
}

} // namespace

void re_evaluate_delay(re_node_t* vertex, int* valid, double* arrival) {
    std::vector<evaluation_frame_t> stack;
    evaluate(vertex, valid, arrival, stack);
}

void re_arrival_times(re_graph_t* graph, int* valid, double* arrival) {
    int count = array_length(graph->nodes);

    /* vertices without fanins start at their given time or 0 */
    for (int i = 0; i < count; i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        valid[i] = 0;
        arrival[i] = 0.0;
        if (array_length(vertex->fanins) == 0) {
            valid[i] = 1;
            arrival[i] = vertex->constraint > RETIME_GIVEN_LIMIT ? vertex->constraint : 0.0;
        }
    }

    /* every other vertex, highest id first */
    std::vector<evaluation_frame_t> stack;
    for (int i = count - 1; i >= 0; i--)
        if (valid[i] != 1)
            evaluate(array_item(re_node_t*, graph->nodes, i), valid, arrival, stack);
}

double re_cycle_delay(re_graph_t* graph, double register_delay) {
    int count = array_length(graph->nodes);
    std::vector<int> valid(count, 0);
    std::vector<double> arrival(count, 0.0);
    re_arrival_times(graph, valid.data(), arrival.data());

    /* the latest arrival, less an output's required time or plus the
       register delay of a vertex that feeds registers */
    double period = 0.0;
    for (int i = count - 1; i >= 0; i--) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        double extra = 0.0;
        if (vertex->type == RE_PRIMARY_OUTPUT && vertex->constraint > RETIME_GIVEN_LIMIT)
            extra = -vertex->constraint;
        else if (re_max_fanout_weight(vertex) >= 1)
            extra = register_delay;
        period = std::max(period, arrival[i] + extra);
    }
    return period;
}

double retime_cycle_lower_bound(re_graph_t* graph) {
    double bound = -1.0;
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type == RE_INTERNAL)
            bound = std::max(bound, vertex->delay);
    }
    return bound;
}
