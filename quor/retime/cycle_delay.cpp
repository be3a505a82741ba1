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

} // namespace

// The arrival of a vertex, its sources over register-free edges first, on a
// stack of our own; a vertex is valid once its arrival is known, -1 while
// it waits.
void re_evaluate_delay(re_node_t* vertex, int* valid, double* arrival) {
    if (valid[vertex->id] == 1)
        return;
    std::vector<evaluation_frame_t> stack;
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

namespace {

// What the period asks of a graph, in dense arrays by vertex id: the
// sources over register-free edges in fanin order, the delays, whether a
// vertex has fanins at all and whether it feeds a register. The graph's
// records are read in id order with the next ones asked for ahead, so that
// a large graph is read at the pace of the memory rather than one miss at
// a time; the search then runs on these arrays alone.
struct flat_timing_t {
    std::vector<int> first;   // offsets into sources, one more than vertices
    std::vector<int> sources; // ids of register-free fanins
    std::vector<double> delay;
    std::vector<double> constraint;
    std::vector<char> type;
    std::vector<char> no_fanins;
    std::vector<char> feeds_register; // a counting fanout edge carries a register
};

// How far ahead the records are asked for.
constexpr int AHEAD = 32;

void prefetch(const void* address) { __builtin_prefetch(address); }

// A walk over the vertices in id order asks at vertex i for what it will
// read further on, in stages: a vertex's record (both lines), then its array
// of fanin edges, then the array's items, then the edges they point to.
// Always inlined, so that the compiler keeps the requests.
__attribute__((always_inline)) inline void prefetch_for_vertex(re_node_t* const* vertices, int i,
                                                               int count) {
    if (i + 3 * AHEAD < count) {
        const char* ahead = (const char*)vertices[i + 3 * AHEAD];
        prefetch(ahead);
        prefetch(ahead + 64);
    }
    if (i + 2 * AHEAD < count)
        prefetch(vertices[i + 2 * AHEAD]->fanins);
    if (i + AHEAD < count)
        prefetch(vertices[i + AHEAD]->fanins->data);
    if (i + AHEAD / 2 < count) {
        array_t* ahead = vertices[i + AHEAD / 2]->fanins;
        for (int j = 0; j < ahead->count; j++)
            prefetch(((re_edge_t**)ahead->data)[j]);
    }
}

void flatten(re_graph_t* graph, flat_timing_t& flat) {
    int count = array_length(graph->nodes);
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    flat.first.assign(count + 1, 0);
    flat.delay.resize(count);
    flat.constraint.resize(count);
    flat.type.resize(count);
    flat.no_fanins.assign(count, 0);
    flat.feeds_register.assign(count, 0);
    flat.sources.reserve(array_length(graph->edges));

    /* a source is found by its place in the graph's vertex blocks where the
       vertex at that id is the source, without reaching the source's record */
    re_vertex_places_t places(graph);

    /* every vertex in id order with its fanin edges: register-free sources
       listed; the edges with registers kept (source, sink) until every
       vertex's type is known, to mark the sources of the counting ones */
    std::vector<std::pair<int, int>> registered;
    for (int i = 0; i < count; i++) {
        prefetch_for_vertex(vertices, i, count);
        re_node_t* vertex = vertices[i];
        flat.delay[i] = vertex->delay;
        flat.constraint[i] = vertex->constraint;
        flat.type[i] = (char)vertex->type;
        int fanin_count = vertex->fanins->count;
        flat.no_fanins[i] = fanin_count == 0;
        re_edge_t** fanins = (re_edge_t**)vertex->fanins->data;
        for (int j = 0; j < fanin_count; j++) {
            re_edge_t* edge = fanins[j];
            int from = places.id_of(edge->from);
            if (edge->weight == 0) {
                flat.sources.push_back(from);
                flat.first[i + 1]++;
            } else if (edge->weight >= 1) {
                registered.push_back({from, i});
            }
        }
    }
    for (const auto& [from, to] : registered)
        if (flat.type[from] != RE_IGNORE && flat.type[to] != RE_IGNORE)
            flat.feeds_register[from] = 1;
    for (int i = 0; i < count; i++)
        flat.first[i + 1] += flat.first[i];
}

// The period of a graph whose register-free edges all run from a lower id
// to a higher one, in one walk over the vertices in id order (false, and
// the period left to the search below, when an edge runs the other way):
// there is then no cycle without registers, every source's arrival is
// known before its sinks', and the latest of a vertex's source times, as
// the latest of all terms, does not depend on the order it is taken in, so
// the numbers are those of the search. An output with a given required
// time has its term at once; every other vertex keeps its arrival until it
// is known whether it feeds registers. The walk keeps only the arrivals
// and a byte per vertex, so that a large graph is read at the pace of the
// memory with little else to hold.
bool forward_period(re_graph_t* graph, double register_delay, double* result) {
    int count = array_length(graph->nodes);
    re_node_t** vertices = (re_node_t**)graph->nodes->data;
    re_vertex_places_t places(graph);
    std::vector<double> arrival(count, 0.0);
    /* the vertex's type, and whether its term is taken (an output with a
       required time) or it feeds registers */
    constexpr unsigned char TAKEN = 0x10, FEEDS = 0x20, TYPE = 0x0f;
    std::vector<unsigned char> state(count, 0);
    std::vector<std::pair<int, int>> backward; // edges with registers to a lower id
    double period = 0.0;
    for (int i = 0; i < count; i++) {
        prefetch_for_vertex(vertices, i, count);
        re_node_t* vertex = vertices[i];
        int type = vertex->type;
        if (type < RE_PRIMARY_INPUT || type > RE_IGNORE)
            return false;
        state[i] = (unsigned char)type;
        int fanin_count = vertex->fanins->count;
        re_edge_t** fanins = (re_edge_t**)vertex->fanins->data;
        double latest = 0.0;
        for (int j = 0; j < fanin_count; j++) {
            re_edge_t* edge = fanins[j];
            int from = places.id_of(edge->from);
            if (from < 0 || from >= count)
                return false;
            if (edge->weight == 0) {
                if (from >= i)
                    return false;
                latest = std::max(latest, arrival[from]);
            } else if (edge->weight >= 1) {
                if (from >= i)
                    backward.push_back({from, i});
                else if ((state[from] & TYPE) != RE_IGNORE && type != RE_IGNORE)
                    state[from] |= FEEDS;
            }
        }
        if (fanin_count == 0)
            arrival[i] = vertex->constraint > RETIME_GIVEN_LIMIT ? vertex->constraint : 0.0;
        else
            arrival[i] = latest + vertex->delay;
        if (type == RE_PRIMARY_OUTPUT && vertex->constraint > RETIME_GIVEN_LIMIT) {
            state[i] |= TAKEN;
            period = std::max(period, arrival[i] + -vertex->constraint);
        }
    }
    for (const auto& [from, to] : backward)
        if ((state[from] & TYPE) != RE_IGNORE && (state[to] & TYPE) != RE_IGNORE)
            state[from] |= FEEDS;
    for (int i = 0; i < count; i++) {
        if (state[i] & TAKEN)
            continue;
        double extra = state[i] & FEEDS ? register_delay : 0.0;
        period = std::max(period, arrival[i] + extra);
    }
    *result = period;
    return true;
}

// The arrival of every vertex, on the dense arrays: vertices without fanins
// at their given time or 0, then every other one, highest id first, as
// re_evaluate_delay finds it; the same order of evaluation, so the same
// numbers.
void flat_arrival_times(const flat_timing_t& flat, std::vector<double>& arrival) {
    int count = (int)flat.delay.size();
    std::vector<signed char> valid(count, 0);
    arrival.assign(count, 0.0);
    for (int i = 0; i < count; i++) {
        if (!flat.no_fanins[i])
            continue;
        double constraint = flat.constraint[i];
        valid[i] = 1;
        arrival[i] = constraint > RETIME_GIVEN_LIMIT ? constraint : 0.0;
    }

    std::vector<std::pair<int, int>> stack; // a vertex and its next source
    for (int i = count - 1; i >= 0; i--) {
        if (valid[i] == 1)
            continue;
        stack.clear();
        stack.push_back({i, flat.first[i]});
        valid[i] = -1;
        while (!stack.empty()) {
            std::pair<int, int>& top = stack.back();
            int current = top.first;
            int last = flat.first[current + 1];
            if (top.second < last) {
                int source = flat.sources[top.second++];
                if (valid[source] == 0) {
                    valid[source] = -1;
                    stack.push_back({source, flat.first[source]});
                }
                continue;
            }
            double latest = 0.0;
            for (int k = flat.first[current]; k < last; k++)
                latest = std::max(latest, arrival[flat.sources[k]]);
            arrival[current] = latest + flat.delay[current];
            valid[current] = 1;
            stack.pop_back();
        }
    }
}

} // namespace

double re_cycle_delay(re_graph_t* graph, double register_delay) {
    double forward;
    if (forward_period(graph, register_delay, &forward))
        return forward;
    int count = array_length(graph->nodes);
    flat_timing_t flat;
    flatten(graph, flat);
    std::vector<double> arrival;
    flat_arrival_times(flat, arrival);

    /* the latest arrival, less an output's required time or plus the
       register delay of a vertex that feeds registers */
    double period = 0.0;
    for (int i = count - 1; i >= 0; i--) {
        double extra = 0.0;
        if (flat.type[i] == RE_PRIMARY_OUTPUT && flat.constraint[i] > RETIME_GIVEN_LIMIT)
            extra = -flat.constraint[i];
        else if (flat.feeds_register[i])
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
