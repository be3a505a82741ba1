// Minimum-register retiming: the registers on one vertex's fanout edges
// count as shared, and the lags that keep every edge legal and put a
// register on every path longer than the period while using the fewest
// registers come from a linear program over the W/D matrix.
#include <algorithm>
#include <cmath>
#include <vector>

#include "error/error.h"
#include "node/node.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

constexpr const char* MINREG_FILE = "retime/re_minreg";

int counting_fanouts(re_node_t* vertex) {
    int count = 0;
    for (int i = 0; i < array_length(vertex->fanouts); i++)
        count += !re_ignore_edge(array_item(re_edge_t*, vertex->fanouts, i));
    return count;
}

// A register-sharing vertex for each vertex of several fanouts: every
// fanout edge gets a companion from its sink to it, filling the edge up to
// the vertex's largest fanout weight; the registers' cost is shared out.
void add_register_sharing(re_graph_t* graph) {
    std::vector<re_node_t*> shared;
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (array_length(vertex->fanouts) > 1)
            shared.push_back(vertex);
    }
    if (retime_debug > 40)
        fprintf(quorout, "%d nodes added to model register cost\n", (int)shared.size());
    for (auto it = shared.rbegin(); it != shared.rend(); ++it) {
        re_node_t* vertex = *it;
        re_node_t* sharing = retime_alloc_node();
        sharing->id = array_length(graph->nodes);
        sharing->type = RE_IGNORE;
        array_store_last(re_node_t*, graph->nodes, sharing);
        int largest = re_max_fanout_weight(vertex);
        int count = counting_fanouts(vertex);
        for (int j = 0; j < array_length(vertex->fanouts); j++) {
            re_edge_t* edge = array_item(re_edge_t*, vertex->fanouts, j);
            if (re_ignore_edge(edge))
                continue;
            re_edge_t* companion =
                re_create_edge(graph, edge->to, sharing, 0, largest - edge->weight, 1.0);
            edge->breadth = edge->cost / count;
            companion->breadth = companion->cost / count;
        }
    }
}

void print_wd_listing(re_graph_t* graph, int n, const std::vector<re_node_t*>& vertex_of,
                      const std::vector<re_wd_t>& matrix) {
    fprintf(quorout, "Correspondence between lp_index & nodes\n");
    for (int i = n - 3; i >= 0; i--) {
        if (vertex_of[i]->type == RE_IGNORE)
            fprintf(quorout, "Index %d is REG_SHAR_NODE\n", i);
        else
            fprintf(quorout, "Index %d is node %s\n", i, re_vertex_name(vertex_of[i]));
    }
    if (retime_debug <= 60)
        return;
    fprintf(quorout, "Index %d is HOST_NODE_SOURCE\n", n - 2);
    fprintf(quorout, "Index %d is HOST_NODE_SINK\n", n - 1);
    fprintf(quorout, "Data on the WD values\n");
    for (int i = n - 1; i >= 0; i--) {
        fprintf(quorout, "%d::", i);
        for (int j = n - 1; j >= 0; j--) {
            const re_wd_t& cell = matrix[(size_t)i * n + j];
            if (cell.W > 5000)
                fprintf(quorout, " INFIN");
            else
                fprintf(quorout, " %d-%4lld", cell.W, cell.D);
        }
        fprintf(quorout, "\n");
    }
}

// Program indices: internal and register-sharing vertices 0 .. N - 1 in id
// order, the inputs N, the outputs N + 1; the vertices by index.
std::vector<re_node_t*> number_variables(re_graph_t* graph) {
    std::vector<re_node_t*> vertex_of;
    int count = 0;
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type == RE_INTERNAL || vertex->type == RE_IGNORE) {
            vertex->lp_index = count++;
            vertex_of.push_back(vertex);
        }
    }
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type == RE_PRIMARY_INPUT)
            vertex->lp_index = count;
        else if (vertex->type == RE_PRIMARY_OUTPUT)
            vertex->lp_index = count + 1;
    }
    return vertex_of;
}

// Delays and given times in thousandths, rounded up; an output's required
// time shortens the delay of the vertices that feed it.
void scale_values(re_graph_t* graph) {
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        vertex->scaled_delay = re_scaled(vertex->delay);
        bool terminal = vertex->type == RE_PRIMARY_INPUT || vertex->type == RE_PRIMARY_OUTPUT;
        if (terminal && vertex->constraint > RETIME_GIVEN_LIMIT)
            vertex->scaled_constraint = re_scaled(vertex->constraint);
    }
    for (int i = 0; i < array_length(graph->primary_outputs); i++) {
        re_node_t* output = array_item(re_node_t*, graph->primary_outputs, i);
        if (output->constraint <= RETIME_GIVEN_LIMIT)
            continue;
        for (int j = 0; j < array_length(output->fanins); j++)
            array_item(re_edge_t*, output->fanins, j)->from->scaled_delay -=
                output->scaled_constraint;
    }
}

// One constraint row of the tableau: the right side and +1 / -1 in the
// columns of two program indices.
void set_row(std::vector<double>& row, double right_side, int plus, int minus) {
    row[1] = right_side;
    row[plus + 2] += 1.0;
    row[minus + 2] -= 1.0;
}

void print_program(re_graph_t* graph, const re_program_t& program) {
    fprintf(quorout, "Graph data  :: %d internal nodes, %d edges\n",
            array_length(graph->nodes) - array_length(graph->primary_inputs) -
                array_length(graph->primary_outputs),
            array_length(graph->edges));
    fprintf(quorout, "Simplex data:: %d variable, %d=%d+%d+%d constraints\n", program.n, program.m,
            program.m1, program.m2, 2);
    fprintf(quorout, "Translation of the retiming = %lld\n", program.translation);
    fprintf(quorout, "Objective function \n");
    for (int k = 2; k <= program.n + 1; k++) {
        double coefficient = program.tableau[1][k];
        fprintf(quorout, "%s%5.3f r%d ", coefficient < 0 ? "-" : "+", std::fabs(coefficient), k - 2);
    }
    fprintf(quorout, "\n");
}

} // namespace

long long re_scaled(double value) {
    /* a product meant to be whole must not round up past it */
    return (long long)std::ceil(value * 1000.0 - 1e-6);
}

long long re_translation(re_graph_t* graph) {
    return (long long)re_sum_of_edge_weight(graph) * (long long)array_length(graph->edges);
}

void re_computeWD(re_graph_t* graph, int n, const std::vector<re_node_t*>& vertex_of,
                  std::vector<re_wd_t>& matrix) {
    auto cell = [&](int i, int j) -> re_wd_t& { return matrix[(size_t)i * n + j]; };

    /* no paths, then the edges */
    matrix.assign((size_t)n * n, re_wd_t{RETIME_NO_EDGE_WEIGHT, 0});
    for (int e = 0; e < array_length(graph->edges); e++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, e);
        re_node_t* from = edge->from;
        re_wd_t& entry = cell(from->lp_index, edge->to->lp_index);
        entry.W = std::min(entry.W, edge->weight);
        long long delay = from->scaled_delay;
        if (from->type == RE_PRIMARY_INPUT && from->constraint > RETIME_GIVEN_LIMIT) {
            delay += from->scaled_constraint;
            entry.D = std::min(entry.D, from->scaled_constraint);
        }
        entry.D = std::min(entry.D, -delay);
    }

    /* the closure: fewer registers first, then the longer delay */
    for (int k = n - 1; k >= 0; k--)
        for (int i = n - 1; i >= 0; i--) {
            const re_wd_t through_k = cell(i, k);
            for (int j = n - 1; j >= 0; j--) {
                const re_wd_t& from_k = cell(k, j);
                int weight = through_k.W + from_k.W;
                long long delay = through_k.D + from_k.D;
                re_wd_t& entry = cell(i, j);
                if (weight < entry.W || (weight == entry.W && delay < entry.D))
                    entry = {weight, delay};
            }
        }

    /* the delay of a path with both ends */
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            long long last = j < n - 2 ? vertex_of[j]->scaled_delay : 0;
            cell(i, j).D = last - cell(i, j).D;
        }
    if (retime_debug > 40)
        print_wd_listing(graph, n, vertex_of, matrix);
}

re_program_t re_min_register_program(re_graph_t* graph, double c) {
    re_program_t program;

    /* variables, scaled delays, the W/D matrix and the target */
    program.vertex_of = number_variables(graph);
    int internal = (int)program.vertex_of.size();
    program.n = internal + 2;
    int n = program.n;
    scale_values(graph);
    std::vector<re_wd_t> matrix;
    re_computeWD(graph, n, program.vertex_of, matrix);
    long long target = re_scaled(c);

    /* the period rows: pairs joined by a path longer than the target */
    std::vector<std::pair<int, int>> at_most, at_least;
    for (int u = 0; u < n; u++)
        for (int v = 0; v < n; v++) {
            const re_wd_t& entry = matrix[(size_t)u * n + v];
            if (entry.W == RETIME_NO_EDGE_WEIGHT || entry.D <= target)
                continue;
            (entry.W >= 1 ? at_most : at_least).push_back({u, v});
        }
    int edge_count = array_length(graph->edges);
    program.m1 = edge_count + (int)at_most.size();
    program.m2 = (int)at_least.size();
    program.m3 = 2;
    program.m = program.m1 + program.m2 + program.m3;
    program.translation = re_translation(graph);

    /* the tableau: edges, period rows, the two hosts, the objective */
    program.tableau.assign(program.m + 3, std::vector<double>(n + 2, 0.0));
    int row = 2;
    for (int e = 0; e < edge_count; e++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, e);
        set_row(program.tableau[row++], edge->weight, edge->to->lp_index, edge->from->lp_index);
    }
    for (auto [u, v] : at_most)
        set_row(program.tableau[row++], matrix[(size_t)u * n + v].W - 1, v, u);
    for (auto [u, v] : at_least)
        set_row(program.tableau[row++], 1 - matrix[(size_t)u * n + v].W, u, v);
    for (int host : {internal, internal + 1}) {
        program.tableau[row][1] = (double)program.translation;
        program.tableau[row++][host + 2] = -1.0;
    }
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        double& coefficient = program.tableau[1][vertex->lp_index + 2];
        for (int j = 0; j < array_length(vertex->fanouts); j++)
            coefficient += array_item(re_edge_t*, vertex->fanouts, j)->breadth;
        for (int j = 0; j < array_length(vertex->fanins); j++)
            coefficient -= array_item(re_edge_t*, vertex->fanins, j)->breadth;
    }
    if (retime_debug > 40)
        print_program(graph, program);
    return program;
}

int retime_min_register(re_graph_t* graph, double c, int* lags) {
    /* the program */
    add_register_sharing(graph);
    re_program_t program = re_min_register_program(graph, c);
    int n = program.n, m = program.m;
    std::vector<double*> rows;
    for (auto& row : program.tableau)
        rows.push_back(row.data());

    /* its solution */
    std::vector<int> nonbasic(n + 1), basic(m + 1);
    int status;
    if (re_simplx(rows.data(), m, n, program.m1, program.m2, program.m3, &status, nonbasic.data(),
                  basic.data()))
        fail(MINREG_FILE, 92, error_string());
    if (status != 0) {
        if (retime_debug > 0)
            fprintf(quorout, "LP HAS %s\n",
                    status == -1 ? "NO FEASIBLE SOLUTION" : "UNBOUNDED SOLUTION");
        return 0;
    }
    if (retime_debug > 20)
        fprintf(quorout, "SIMPLEX -- optimum value = %f\n", rows[1][1]);

    /* the lags of the vertices whose variables are basic */
    int internal = n - 2;
    std::fill(lags, lags + array_length(graph->nodes), 0);
    for (int i = 1; i <= m; i++) {
        double value = rows[i + 1][1];
        if (retime_debug > 60)
            fprintf(quorout, "%-4d: iposv(%d) = %6.3f -- %8s \n", i, basic[i], value,
                    basic[i] > n ? "SLACK" : "VARIABLE");
        if (basic[i] <= internal) {
            re_node_t* vertex = program.vertex_of[basic[i] - 1];
            lags[vertex->id] = (int)((long long)std::ceil(value - 1e-6) - program.translation);
        }
    }

    /* applied to the internal vertices */
    if (retime_debug > 0)
        fprintf(quorout, "\tRetiming following nodes\n\t");
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->type != RE_INTERNAL)
            continue;
        if (retime_debug > 0 && lags[i] != 0)
            fprintf(quorout, "%s by %d  ", re_vertex_name(vertex), lags[i]);
        retime_single_node(vertex, lags[i]);
    }
    if (retime_debug > 0)
        fprintf(quorout, "\n");
    return 1;
}
