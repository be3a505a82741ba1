// Retiming by relaxation: every vertex that arrives later than the target
// period is delayed by one register, pass after pass, until none is late;
// the inputs and outputs move together as the environment.
//
// The passes run on a flat copy of the graph (fanins and fanouts by edge
// id, the weights in one array); the lags reach the graph's edges when the
// routine ends, which leaves the same weights as moving them pass by pass.
#include <algorithm>
#include <vector>

#include "retime/retime_internal.h"

namespace {

// The graph as the passes read it.
struct flat_graph_t {
    int count;
    std::vector<int> fanin_start, fanin_edge, fanout_start, fanout_edge; // ranges by vertex
    std::vector<int> source, sink, weight;                                // by edge
    std::vector<char> counting;                                           // by edge
    std::vector<double> delay, start_time, required;                      // by vertex
    std::vector<char> is_output;                                          // by vertex

    explicit flat_graph_t(re_graph_t* graph) : count(array_length(graph->nodes)) {
        int edges = array_length(graph->edges);
        for (int e = 0; e < edges; e++) {
            re_edge_t* edge = array_item(re_edge_t*, graph->edges, e);
            source.push_back(edge->from->id);
            sink.push_back(edge->to->id);
            weight.push_back(edge->weight);
            counting.push_back(!re_ignore_edge(edge));
        }
        for (int i = 0; i < count; i++) {
            re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
            fanin_start.push_back((int)fanin_edge.size());
            for (int j = 0; j < array_length(vertex->fanins); j++)
                fanin_edge.push_back(array_item(re_edge_t*, vertex->fanins, j)->id);
            fanout_start.push_back((int)fanout_edge.size());
            for (int j = 0; j < array_length(vertex->fanouts); j++)
                fanout_edge.push_back(array_item(re_edge_t*, vertex->fanouts, j)->id);
            bool given = vertex->constraint > RETIME_GIVEN_LIMIT;
            delay.push_back(vertex->delay);
            start_time.push_back(given ? vertex->constraint : 0.0);
            is_output.push_back(vertex->type == RE_PRIMARY_OUTPUT);
            required.push_back(vertex->type == RE_PRIMARY_OUTPUT && given ? vertex->constraint
                                                                          : 0.0);
        }
        fanin_start.push_back((int)fanin_edge.size());
        fanout_start.push_back((int)fanout_edge.size());
    }

    // One register later: the counting fanout edges lose one, the fanins gain one.
    void delay_vertex(int vertex) {
        for (int j = fanout_start[vertex]; j < fanout_start[vertex + 1]; j++)
            weight[fanout_edge[j]] -= counting[fanout_edge[j]];
        for (int j = fanin_start[vertex]; j < fanin_start[vertex + 1]; j++)
            weight[fanin_edge[j]] += counting[fanin_edge[j]];
    }
};

// The arrival of every vertex over the register-free edges, as the graph's
// own evaluation computes it: vertices without fanins at their given times,
// the others (highest id first) after their sources, depth first on a stack.
void arrival_times(const flat_graph_t& flat, std::vector<int>& valid,
                   std::vector<double>& arrival, std::vector<std::pair<int, int>>& stack) {
    for (int i = 0; i < flat.count; i++) {
        bool source_free = flat.fanin_start[i] == flat.fanin_start[i + 1];
        valid[i] = source_free ? 1 : 0;
        arrival[i] = source_free ? flat.start_time[i] : 0.0;
    }
    for (int i = flat.count - 1; i >= 0; i--) {
        if (valid[i] == 1)
            continue;
        stack.clear();
        stack.push_back({i, flat.fanin_start[i]});
        valid[i] = -1;
        while (!stack.empty()) {
            auto& [vertex, next] = stack.back();
            if (next < flat.fanin_start[vertex + 1]) {
                int edge = flat.fanin_edge[next++];
                int from = flat.source[edge];
                if (flat.weight[edge] == 0 && valid[from] == 0) {
                    valid[from] = -1;
                    stack.push_back({from, flat.fanin_start[from]});
                }
                continue;
            }

            /* every source known: the latest of them, at least 0, plus the delay */
            double latest = 0.0;
            for (int j = flat.fanin_start[vertex]; j < flat.fanin_start[vertex + 1]; j++) {
                int edge = flat.fanin_edge[j];
                if (flat.weight[edge] == 0)
                    latest = std::max(latest, arrival[flat.source[edge]]);
            }
            arrival[vertex] = latest + flat.delay[vertex];
            valid[vertex] = 1;
            stack.pop_back();
        }
    }
}

// The inputs, then every vertex reached from them over register-free
// counting edges, in the order found.
std::vector<int> input_cone(re_graph_t* graph, const flat_graph_t& flat) {
    std::vector<int> cone;
    std::vector<char> seen(flat.count, 0);
    for (int i = 0; i < array_length(graph->primary_inputs); i++) {
        int input = array_item(re_node_t*, graph->primary_inputs, i)->id;
        seen[input] = 1;
        cone.push_back(input);
    }
    for (size_t next = 0; next < cone.size(); next++) {
        int vertex = cone[next];
        for (int j = flat.fanout_start[vertex]; j < flat.fanout_start[vertex + 1]; j++) {
            int edge = flat.fanout_edge[j];
            if (!flat.counting[edge] || flat.weight[edge] != 0 || seen[flat.sink[edge]])
                continue;
            seen[flat.sink[edge]] = 1;
            cone.push_back(flat.sink[edge]);
        }
    }
    return cone;
}

// The lags moved onto the graph's edges. A vertex that moved, or every
// vertex after a shift, also loses the latch arrays of its edges when its
// lag came back to 0, as moving it step by step would have done.
int finish(re_graph_t* graph, const int* lags, const std::vector<char>& moved, bool shifted,
           int result) {
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (lags[i] != 0) {
            retime_single_node(vertex, lags[i]);
        } else if (moved[i] || shifted) {
            retime_single_node(vertex, 1);
            retime_single_node(vertex, -1);
        }
    }
    return result;
}

} // namespace

int retime_vemmo_routine(re_graph_t* graph, double c, int* lags) {
    int count = array_length(graph->nodes);
    if (count == 0)
        return 0;
    std::fill(lags, lags + count, 0);
    flat_graph_t flat(graph);
    std::vector<int> valid(count);
    std::vector<double> arrival(count);
    std::vector<std::pair<int, int>> stack;
    std::vector<char> is_late(count);
    std::vector<int> late;
    std::vector<char> moved(count, 0);
    auto delay_vertex = [&](int vertex) {
        flat.delay_vertex(vertex);
        lags[vertex]++;
        moved[vertex] = 1;
    };

    for (int pass = 0; pass < count; pass++) {
        /* the late vertices, highest id first */
        arrival_times(flat, valid, arrival, stack);
        late.clear();
        std::fill(is_late.begin(), is_late.end(), 0);
        bool late_output = false;
        for (int i = count - 1; i >= 0; i--) {
            if (arrival[i] - flat.required[i] > c) {
                late.push_back(i);
                is_late[i] = 1;
                late_output |= flat.is_output[i];
            }
        }

        /* none late: the lags shifted so that the vertices without fanins keep 0 */
        if (late.empty()) {
            int shift = 0;
            for (int i = 0; i < count; i++)
                if (flat.fanin_start[i] == flat.fanin_start[i + 1])
                    shift = std::max(shift, lags[i]);
            for (int i = count - 1; i >= 0; i--)
                lags[i] -= shift;
            return finish(graph, lags, moved, shift != 0, 1);
        }

        /* every late vertex one register later */
        for (auto it = late.rbegin(); it != late.rend(); ++it)
            delay_vertex(*it);

        /* a late output moves every output and the inputs' cone with it */
        if (late_output) {
            for (int i = 0; i < array_length(graph->primary_outputs); i++) {
                int output = array_item(re_node_t*, graph->primary_outputs, i)->id;
                if (!is_late[output])
                    delay_vertex(output);
            }
            std::vector<int> cone = input_cone(graph, flat);
            for (auto it = cone.rbegin(); it != cone.rend(); ++it) {
                if (flat.is_output[*it] && is_late[*it])
                    return finish(graph, lags, moved, false, 0);
                delay_vertex(*it);
            }
        }
    }
    return finish(graph, lags, moved, false, 0);
}
