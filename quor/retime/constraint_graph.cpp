// Retiming by a constraint graph: the conditions of a retiming for a period
// as difference constraints between an integer lag and a real value per
// vertex, solved by shortest paths, first over the real values alone, then
// with the integer values rounded down.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "node/node.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

constexpr const char* MILP_FILE = "retime/re_milp";
// Distances closer than this count as equal: the weights are sums of
// delay / period fractions that need not be exact in binary.
constexpr double DISTANCE_TOLERANCE = 1e-9;

enum { INTO_REAL = 1, INTO_INTEGER = 2 };

// value(target) <= value(source) + weight
struct constraint_edge_t {
    int source, target;
    double weight;
    double reduced; // the weight made non-negative by the real phase's distances
    int kind;
};

struct constraint_vertex_t {
    double first = 0.0;  // distance of the real phase
    double second = 0.0; // distance of the integer phase
    double value = 0.0;
    std::vector<int> incoming; // edge indices
};

struct constraint_graph_t {
    int internal_count; // N: the constraint graph has 2(N + 1) vertices
    double period;
    std::vector<constraint_vertex_t> vertices;
    std::vector<constraint_edge_t> edges;
    std::unordered_map<re_node_t*, int> number; // internal vertex -> 1 .. N

    int integer(int i) const { return i; }
    int real(int i) const { return internal_count + 1 + i; }
    bool is_real(int vertex) const { return vertex > internal_count; }

    void add(int source, int target, double weight) {
        int kind = is_real(target) ? INTO_REAL : INTO_INTEGER;
        vertices[target].incoming.push_back((int)edges.size());
        edges.push_back({source, target, weight, 0.0, kind});
    }

    // The number of a vertex: 0 for the inputs and outputs (the host).
    int number_of(re_node_t* vertex) const {
        if (vertex->type != RE_INTERNAL)
            return 0;
        auto found = number.find(vertex);
        if (found == number.end())
            fail(MILP_FILE, 507, "Hey, howcome node not assigned an index");
        return found->second;
    }

    // The constraints of an edge from vertex j to vertex i: the registers it
    // keeps and the combinational path it closes.
    void add_edge_constraint(re_edge_t* edge, int j, int i) {
        double delay = i != 0 ? edge->to->delay : -period;
        add(integer(i), integer(j), edge->weight);
        add(real(i), real(j), edge->weight - delay / period);
    }
};

void build_constraints(re_graph_t* graph, constraint_graph_t& cg) {
    double c = cg.period;

    /* the host pair */
    cg.add(cg.real(0), cg.integer(0), 1.0);
    cg.add(cg.integer(0), cg.real(0), 1.0);

    for (int v = 0; v < array_length(graph->nodes); v++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, v);
        if (vertex->type == RE_INTERNAL) {
            /* the vertex's own delay, then its fanin edges */
            int i = cg.number_of(vertex);
            cg.add(cg.real(i), cg.integer(i), -vertex->delay / c);
            cg.add(cg.integer(i), cg.real(i), 1.0);
            for (int k = 0; k < array_length(vertex->fanins); k++) {
                re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, k);
                cg.add_edge_constraint(edge, cg.number_of(edge->from), i);
            }
        } else if (vertex->type == RE_PRIMARY_OUTPUT) {
            /* outputs towards the host, with their required times */
            for (int k = 0; k < array_length(vertex->fanins); k++) {
                re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, k);
                cg.add_edge_constraint(edge, cg.number_of(edge->from), 0);
            }
            if (vertex->constraint >= RETIME_GIVEN_LIMIT) {
                for (int k = 0; k < array_length(vertex->fanins); k++) {
                    re_edge_t* edge = array_item(re_edge_t*, vertex->fanins, k);
                    cg.add(cg.integer(0), cg.real(cg.number_of(edge->from)),
                           edge->weight + (c + vertex->constraint) / c);
                }
            }
        } else if (vertex->type == RE_PRIMARY_INPUT && vertex->constraint >= RETIME_GIVEN_LIMIT) {
            /* inputs with their arrival times */
            for (int k = 0; k < array_length(vertex->fanouts); k++) {
                re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, k);
                cg.add(cg.real(cg.number_of(edge->to)), cg.integer(0),
                       edge->weight - (vertex->constraint + edge->to->delay) / c);
            }
        }
    }
}

// The first incoming edge of a vertex in [first, last) that could still
// lower its distance (the member `distance`, the edge's weight through
// `weight`), reported above verbosity 40 in `format`; false when there is
// one.
bool no_violation(const constraint_graph_t& cg, int first, int last,
                  double constraint_vertex_t::*distance, double constraint_edge_t::*weight,
                  const char* format) {
    for (int t = first; t < last; t++) {
        const constraint_vertex_t& target = cg.vertices[t];
        for (int e : target.incoming) {
            const constraint_edge_t& edge = cg.edges[e];
            const constraint_vertex_t& source = cg.vertices[edge.source];
            if (source.*distance + edge.*weight < target.*distance - DISTANCE_TOLERANCE) {
                if (retime_debug > 40)
                    fprintf(quorout, format, edge.source, edge.target, target.*distance,
                            source.*distance, edge.*weight);
                return false;
            }
        }
    }
    return true;
}

// Shortest distances of the real vertices over every edge; false when a
// negative cycle remains.
bool real_phase(constraint_graph_t& cg) {
    int count = (int)cg.vertices.size();
    for (int pass = 0; pass <= cg.internal_count; pass++) {
        for (int t = cg.real(0); t < count; t++) {
            constraint_vertex_t& target = cg.vertices[t];
            for (int e : target.incoming) {
                const constraint_edge_t& edge = cg.edges[e];
                target.first = std::min(target.first, cg.vertices[edge.source].first + edge.weight);
            }
        }
    }
    return no_violation(cg, cg.real(0), count, &constraint_vertex_t::first,
                        &constraint_edge_t::weight,
                        "\tMILP_FAIL1 :%d to %d, %5.2f > %5.2f + %5.2f \n");
}

// Integer values rounded down, the real values relaxed in the order of
// their distances; false when an integer constraint stays violated.
bool integer_phase(constraint_graph_t& cg) {
    int count = (int)cg.vertices.size();
    std::vector<std::vector<int>> outgoing_real(count);
    for (size_t e = 0; e < cg.edges.size(); e++) {
        constraint_edge_t& edge = cg.edges[e];
        edge.reduced = cg.vertices[edge.source].first + edge.weight - cg.vertices[edge.target].first;
        if (edge.kind == INTO_REAL)
            outgoing_real[edge.source].push_back((int)e);
    }

    std::vector<int> order(count);
    for (int round = 0; round <= cg.internal_count; round++) {
        /* the integer vertices, rounded down */
        for (int t = 0; t <= cg.internal_count; t++) {
            constraint_vertex_t& target = cg.vertices[t];
            for (int e : target.incoming) {
                const constraint_edge_t& edge = cg.edges[e];
                double through =
                    std::floor(cg.vertices[edge.source].second + edge.reduced + DISTANCE_TOLERANCE);
                target.second = std::min(target.second, through);
            }
        }

        /* the real vertices, relaxed from the nearest vertex on */
        for (int v = 0; v < count; v++)
            order[v] = v;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return std::floor(10000.0 * cg.vertices[x].second) <
                   std::floor(10000.0 * cg.vertices[y].second);
        });
        for (int u : order)
            for (int e : outgoing_real[u]) {
                const constraint_edge_t& edge = cg.edges[e];
                constraint_vertex_t& target = cg.vertices[edge.target];
                target.second = std::min(target.second, cg.vertices[u].second + edge.reduced);
            }
    }

    return no_violation(cg, 0, cg.internal_count + 1, &constraint_vertex_t::second,
                        &constraint_edge_t::reduced,
                        "\tMILP_FAIL2: %d to %d, %5.2f > %5.2f + %5.2f \n");
}

} // namespace

int retime_lies_routine(re_graph_t* graph, double c, int* lags) {
    /* the host is 0, the internal vertices 1 .. N in id order */
    constraint_graph_t cg;
    cg.period = c;
    int internal_count = 0;
    for (int v = 0; v < array_length(graph->nodes); v++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, v);
        if (vertex->type == RE_INTERNAL)
            cg.number[vertex] = ++internal_count;
    }
    cg.internal_count = internal_count;
    cg.vertices.resize(2 * (internal_count + 1));
    build_constraints(graph, cg);

    /* the two phases */
    if (!real_phase(cg) || !integer_phase(cg))
        return 0;

    /* the values relative to the host */
    const constraint_vertex_t& host = cg.vertices[0];
    double base = host.first + host.second;
    for (size_t v = 1; v < cg.vertices.size(); v++)
        cg.vertices[v].value = cg.vertices[v].first + cg.vertices[v].second - base;
    if (retime_debug > 20) {
        fprintf(quorout, "\n\tInteger part(lags) \n\t");
        for (int i = 1; i <= internal_count; i++)
            fprintf(quorout, "%5d ", (int)cg.vertices[cg.integer(i)].value);
        fprintf(quorout, "\n\tReal part(arrival times)\n\t");
        for (int i = 1; i <= internal_count; i++)
            fprintf(quorout, "%5.2f ",
                    (cg.vertices[cg.real(i)].value - cg.vertices[cg.integer(i)].value) * c);
        fprintf(quorout, "\n");
    }

    /* the lags: the integer values of the internal vertices */
    if (retime_debug > 0)
        fprintf(quorout, "\tRetiming following nodes\n\t");
    for (int v = 0; v < array_length(graph->nodes); v++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, v);
        lags[v] = 0;
        if (vertex->type != RE_INTERNAL)
            continue;
        int lag = (int)cg.vertices[cg.integer(cg.number_of(vertex))].value;
        lags[v] = lag;
        if (retime_debug > 0 && lag != 0)
            fprintf(quorout, "%s by %d  ", re_vertex_name(vertex), lag);
        retime_single_node(vertex, lag);
    }
    if (retime_debug > 0)
        fprintf(quorout, "\n");
    return 1;
}
