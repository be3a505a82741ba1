// Retiming by relaxation: every vertex that arrives later than the target
// period is delayed by one register, pass after pass, until none is late;
// the inputs and outputs move together as the environment.
#include <algorithm>
#include <vector>

#include "retime/retime_internal.h"

namespace {

void delay_vertex(re_node_t* vertex, int* lags) {
    retime_single_node(vertex, 1);
    lags[vertex->id]++;
}

// The inputs, then every vertex reached from them over register-free
// counting edges, in the order found.
std::vector<re_node_t*> input_cone(re_graph_t* graph) {
    std::vector<re_node_t*> cone;
    std::vector<char> seen(array_length(graph->nodes), 0);
    for (int i = 0; i < array_length(graph->primary_inputs); i++) {
        re_node_t* input = array_item(re_node_t*, graph->primary_inputs, i);
        seen[input->id] = 1;
        cone.push_back(input);
    }
    for (size_t next = 0; next < cone.size(); next++) {
        re_node_t* vertex = cone[next];
        for (int j = 0; j < array_length(vertex->fanouts); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, j);
            if (re_ignore_edge(edge) || edge->weight != 0 || seen[edge->to->id])
                continue;
            seen[edge->to->id] = 1;
            cone.push_back(edge->to);
        }
    }
    return cone;
}

} // namespace

int retime_vemmo_routine(re_graph_t* graph, double c, int* lags) {
    int count = array_length(graph->nodes);
    if (count == 0)
        return 0;
    std::fill(lags, lags + count, 0);
    std::vector<int> valid(count);
    std::vector<double> arrival(count);
    std::vector<char> is_late(count);

    for (int pass = 0; pass < count; pass++) {
        /* the late vertices, highest id first */
        re_arrival_times(graph, valid.data(), arrival.data());
        std::vector<re_node_t*> late;
        std::fill(is_late.begin(), is_late.end(), 0);
        bool late_output = false;
        for (int i = count - 1; i >= 0; i--) {
            re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
            double required = vertex->type == RE_PRIMARY_OUTPUT &&
                                      vertex->constraint > RETIME_GIVEN_LIMIT
                                  ? vertex->constraint
                                  : 0.0;
            if (arrival[i] - required > c) {
                late.push_back(vertex);
                is_late[i] = 1;
                late_output |= vertex->type == RE_PRIMARY_OUTPUT;
            }
        }

        /* none late: the lags shifted so that the vertices without fanins keep 0 */
        if (late.empty()) {
            int shift = 0;
            for (int i = 0; i < count; i++)
                if (array_length(array_item(re_node_t*, graph->nodes, i)->fanins) == 0)
                    shift = std::max(shift, lags[i]);
            for (int i = count - 1; i >= 0; i--) {
                lags[i] -= shift;
                retime_single_node(array_item(re_node_t*, graph->nodes, i), -shift);
            }
            return 1;
        }

        /* every late vertex one register later */
        for (auto it = late.rbegin(); it != late.rend(); ++it)
            delay_vertex(*it, lags);

        /* a late output moves every output and the inputs' cone with it */
        if (late_output) {
            for (int i = 0; i < array_length(graph->primary_outputs); i++) {
                re_node_t* output = array_item(re_node_t*, graph->primary_outputs, i);
                if (!is_late[output->id])
                    delay_vertex(output, lags);
            }
            std::vector<re_node_t*> cone = input_cone(graph);
            for (auto it = cone.rbegin(); it != cone.rend(); ++it) {
                if ((*it)->type == RE_PRIMARY_OUTPUT && is_late[(*it)->id])
                    return 0;
                delay_vertex(*it, lags);
            }
        }
    }
    return 0;
}
