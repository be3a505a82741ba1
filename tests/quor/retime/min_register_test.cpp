// Tests of minimum-register retiming: the W/D matrix, the linear program's
// rows, the register-sharing vertices, the translation in 64 bits, and the
// register count on random graphs against every small lag vector.
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "retime_test_support.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;

// The deleter is a function pointer held in the graph_ptr, so it has to be passed along whenever
// one is made; a default-constructed graph_ptr does not compile.
graph_ptr new_graph() { return graph_ptr(re_graph_alloc(), re_graph_free); }

// Sets retime_debug for a scope.
struct verbosity {
    // Member initialisers run before the constructor body, so the old level is captured before it
    // is overwritten.
    int saved = retime_debug;
    explicit verbosity(int level) { retime_debug = level; }
    ~verbosity() { retime_debug = saved; }
};

// Row u, column v of a matrix stored row by row; n must be the size returned with that same
// matrix, and both vertices need the lp_index that building the program gave them.
const re_wd_t& wd(const std::vector<re_wd_t>& matrix, int n, re_node_t* u, re_node_t* v) {
    return matrix[(size_t)u->lp_index * n + v->lp_index];
}

// The W/D matrix of a graph numbered as the program numbers it.
std::vector<re_wd_t> wd_matrix(re_graph_t* graph, int* n) {
    // The program is built only for its vertex numbering, which re_computeWD and the lookups in
    // wd() rely on; the rows made for this period are not used.
    re_program_t program = re_min_register_program(graph, 1000.0);
    *n = program.n;
    std::vector<re_wd_t> matrix;
    re_computeWD(graph, program.n, program.vertex_of, matrix);
    return matrix;
}

/* random graphs: one input, one output, internal vertices 1 .. count */
struct random_graph {
    std::vector<double> delays; // by vertex id; the input first, the output last
    struct edge_t {
        int from, to, weight;
    };
    std::vector<edge_t> edges;
};

// Forward edges run from a lower to a higher vertex number, so they alone cannot close a cycle. A
// cycle needs a loop back, which carries one or two registers, so no cycle is free of registers
// and the period is defined.
random_graph make_random_graph(std::mt19937& random, int internal) {
    auto pick = [&](int below) { return (int)(random() % (unsigned)below); };
    random_graph graph;
    int output = internal + 1;
    graph.delays.assign(internal + 2, 0.0);
    for (int v = 1; v <= internal; v++) {
        graph.delays[v] = 1 + pick(3);
        int fanins = 1 + pick(2);
        std::vector<int> sources;
        for (int k = 0; k < fanins; k++) {
            int from = pick(v);
            // A source drawn twice is kept once, so two vertices are not joined by parallel
            // forward edges. Vertex 1 can only draw the input, so it ends with one fanin even when
            // two were asked for.
            if (std::find(sources.begin(), sources.end(), from) == sources.end())
                sources.push_back(from);
        }
        for (int from : sources)
            graph.edges.push_back({from, v, pick(2)});
        // The target lies in 1 .. v - 1, never the input or v itself; vertex 1 has no earlier
        // internal vertex, hence the test on v.
        if (v > 1 && pick(3) == 0) /* a loop back, with registers */
            graph.edges.push_back({v, 1 + pick(v - 1), 1 + pick(2)});
    }
    graph.edges.push_back({internal, output, pick(3)});
    // The second edge starts below the last internal vertex, so it cannot double the edge just
    // added.
    if (internal > 1)
        graph.edges.push_back({1 + pick(internal - 1), output, pick(2)});
    return graph;
}

// add_vertex numbers vertices in order of creation, so a vertex id equals its index in
// shape.delays. The same index therefore serves the lag vectors here and those of the solver.
graph_ptr build(const random_graph& shape) {
    graph_ptr graph = new_graph();
    int last = (int)shape.delays.size() - 1;
    for (int v = 0; v <= last; v++)
        add_vertex(graph.get(),
                   v == 0 ? RE_PRIMARY_INPUT : v == last ? RE_PRIMARY_OUTPUT : RE_INTERNAL,
                   shape.delays[v]);
    // Counts the fanins met so far per vertex, giving its incoming edges the indices 0, 1, 2 in
    // the order of the edge list.
    std::vector<int> fanin_count(shape.delays.size(), 0);
    for (const auto& edge : shape.edges)
        add_edge(graph.get(), array_item(re_node_t*, graph->nodes, edge.from),
                 array_item(re_node_t*, graph->nodes, edge.to), edge.weight,
                 fanin_count[edge.to]++);
    return graph;
}

// The period of the retimed shape (longest register-free path), or -1 when
// some edge gets a negative weight.
double period_with(const random_graph& shape, const std::vector<int>& lags) {
    int count = (int)shape.delays.size();
    std::vector<std::vector<int>> register_free(count);
    std::vector<int> waiting(count, 0);
    for (const auto& edge : shape.edges) {
        // A lag on the head adds registers and a lag on the tail removes them: weight 1 with lag 1
        // on the tail and 0 on the head becomes 0.
        int weight = edge.weight + lags[edge.to] - lags[edge.from];
        if (weight < 0)
            return -1.0;
        if (weight == 0) {
            register_free[edge.from].push_back(edge.to);
            waiting[edge.to]++;
        }
    }
    // The arrival includes the vertex's own delay, so a vertex with no register-free fanin starts
    // at its delay alone.
    std::vector<double> arrival(shape.delays);
    std::vector<int> ready;
    for (int v = 0; v < count; v++)
        if (waiting[v] == 0)
            ready.push_back(v);
    double period = 0.0;
    // A vertex becomes ready only when its register-free fanins are done, so its arrival is final
    // when popped and the last-in order does no harm. Lags do not change the register sum of a
    // cycle, so for these shapes no register-free cycle can keep vertices waiting.
    while (!ready.empty()) {
        int v = ready.back();
        ready.pop_back();
        period = std::max(period, arrival[v]);
        for (int w : register_free[v]) {
            arrival[w] = std::max(arrival[w], arrival[v] + shape.delays[w]);
            if (--waiting[w] == 0)
                ready.push_back(w);
        }
    }
    return period;
}

// Registers with those on one vertex's fanout edges shared.
int shared_registers(const random_graph& shape, const std::vector<int>& lags) {
    // Fanouts of one vertex can tap one chain of registers, so only the longest counts: edges with
    // 2 and 1 registers cost 2, not 3.
    std::vector<int> largest(shape.delays.size(), 0);
    for (const auto& edge : shape.edges)
        largest[edge.from] = std::max(largest[edge.from],
                                      edge.weight + lags[edge.to] - lags[edge.from]);
    int sum = 0;
    for (int value : largest)
        sum += value;
    return sum;
}

// The fewest shared registers of a legal lag vector within +-2 (terminals
// at 0) that meets the period; -1 when there is none.
int fewest_registers(const random_graph& shape, double period) {
    // The recursion sets entries 1 .. internal only, which is what keeps the input and the output
    // at lag 0.
    int internal = (int)shape.delays.size() - 2;
    std::vector<int> lags(shape.delays.size(), 0);
    int best = -1;
    // A std::function is used because the lambda has to call itself. It visits 5 to the power of
    // internal vectors, 15625 for six vertices, so the shapes must stay small.
    std::function<void(int)> choose = [&](int v) {
        if (v > internal) {
            double reached = period_with(shape, lags);
            // Illegal lags come back as -1 and are dropped here, before shared_registers would
            // count them.
            if (reached >= 0.0 && reached <= period + 1e-9) {
                int count = shared_registers(shape, lags);
                best = best < 0 ? count : std::min(best, count);
            }
            return;
        }
        for (int lag = -2; lag <= 2; lag++) {
            lags[v] = lag;
            choose(v + 1);
        }
        lags[v] = 0;
    };
    choose(1);
    return best;
}

} // namespace

TEST(RetimeWD, PathsOfFewestRegistersAndLongestDelay) {
    /* a chain u -> v -> w: one register, every delay counted once */
    graph_ptr chain = new_graph();
    re_node_t* u = add_vertex(chain.get(), RE_INTERNAL, 1.0);
    re_node_t* v = add_vertex(chain.get(), RE_INTERNAL, 2.0);
    re_node_t* w = add_vertex(chain.get(), RE_INTERNAL, 3.0);
    add_edge(chain.get(), u, v, 1);
    add_edge(chain.get(), v, w, 0);
    int n = 0;
    std::vector<re_wd_t> matrix = wd_matrix(chain.get(), &n);
    // W counts registers along the path, and D adds the delays of both end vertices in
    // thousandths: 1 + 2 + 3 gives 6000. There is no path back from w to u, which the special
    // weight reports.
    EXPECT_EQ(wd(matrix, n, u, w).W, 1);
    EXPECT_EQ(wd(matrix, n, u, w).D, 6000);
    EXPECT_EQ(wd(matrix, n, v, w).D, 5000);
    EXPECT_EQ(wd(matrix, n, w, u).W, RETIME_NO_EDGE_WEIGHT);

    /* two paths from s to t: fewer registers first, then the longer delay */
    graph_ptr paths = new_graph();
    // The path over slow has no register and delay 1 + 5 + 1 = 7; those over fast and late have
    // one register and delays 4 and 11. D must be 7000, since the longer path over late loses on
    // registers.
    re_node_t* s = add_vertex(paths.get(), RE_INTERNAL, 1.0);
    re_node_t* slow = add_vertex(paths.get(), RE_INTERNAL, 5.0);
    re_node_t* fast = add_vertex(paths.get(), RE_INTERNAL, 2.0);
    re_node_t* late = add_vertex(paths.get(), RE_INTERNAL, 9.0);
    re_node_t* t = add_vertex(paths.get(), RE_INTERNAL, 1.0);
    add_edge(paths.get(), s, slow, 0);
    add_edge(paths.get(), slow, t, 0);
    add_edge(paths.get(), s, fast, 0);
    add_edge(paths.get(), fast, t, 1);
    add_edge(paths.get(), s, late, 1);
    add_edge(paths.get(), late, t, 0);
    matrix = wd_matrix(paths.get(), &n);
    EXPECT_EQ(wd(matrix, n, s, t).W, 0);
    EXPECT_EQ(wd(matrix, n, s, t).D, 7000);
    add_edge(paths.get(), s, t, 1); /* slow loses its registers-free path */
    // Edge 0 is s -> slow, the first one added. Now the four paths from s to t have one register
    // apiece, so delay decides, and 1 + 9 + 1 = 11 over late wins.
    array_item(re_edge_t*, paths->edges, 0)->weight = 1;
    matrix = wd_matrix(paths.get(), &n);
    EXPECT_EQ(wd(matrix, n, s, t).W, 1);
    EXPECT_EQ(wd(matrix, n, s, t).D, 11000);
}

TEST(RetimeMinRegister, ProgramRowsAndScaling) {
    // Scaling to thousandths rounds instead of cutting off, as 1.2345 becomes 1235.
    EXPECT_EQ(re_scaled(1.2345), 1235);
    EXPECT_EQ(re_scaled(2.4), 2400);

    /* a target below g's delay: every register-free pair ending at g must
       gain a register, as a greater-or-equal row of right side 1 */
    graph_ptr graph = new_graph();
    re_node_t* a = add_vertex(graph.get(), RE_PRIMARY_INPUT);
    re_node_t* f = add_vertex(graph.get(), RE_INTERNAL, 1.0);
    re_node_t* g = add_vertex(graph.get(), RE_INTERNAL, 3.0);
    re_node_t* o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT);
    add_edge(graph.get(), a, f, 0);
    add_edge(graph.get(), f, g, 0);
    add_edge(graph.get(), g, o, 2);
    // Against 2.5, the register-free pairs (f, g) and (a, g) both have delay 1 + 3 = 4 and need a
    // register, while (a, f) with delay 1 needs no row.
    re_program_t program = re_min_register_program(graph.get(), 2.5);
    EXPECT_EQ(program.n, 4);
    EXPECT_EQ(program.m1, 6); /* three edges; (f, o), (g, o), (a, o) keep a register */
    EXPECT_EQ(program.m2, 2);
    EXPECT_EQ(program.m3, 2);
    std::vector<std::string> rows;
    for (int i = 0; i < program.m2; i++) {
        // The greater-or-equal rows follow the m1 rows, behind two leading rows. Column 1 holds
        // the right side and the coefficients start at column 2.
        const std::vector<double>& row = program.tableau[2 + program.m1 + i];
        EXPECT_EQ(row[1], 1.0);
        std::string text;
        for (int k = 2; k < program.n + 2; k++)
            text += std::to_string((int)row[k]) + " ";
        rows.push_back(text);
    }
    /* columns f, g, inputs, outputs: (f, g) and (a, g) */
    EXPECT_EQ(rows, (std::vector<std::string>{"1 -1 0 0 ", "0 -1 1 0 "}));
}

TEST(RetimeMinRegister, SharingVerticesAndInfeasiblePrograms) {
    /* single fanouts: nothing to share */
    graph_ptr chain = new_graph();
    re_node_t* a = add_vertex(chain.get(), RE_PRIMARY_INPUT);
    re_node_t* g = add_vertex(chain.get(), RE_INTERNAL, 3.0);
    re_node_t* o = add_vertex(chain.get(), RE_PRIMARY_OUTPUT);
    add_edge(chain.get(), a, g, 0);
    add_edge(chain.get(), g, o, 0);
    // There is room for more lags than vertices because the solver may add sharing vertices; the 7
    // is a filler that a solved lag has to replace.
    std::vector<int> lags(2 * array_length(chain->nodes) + 1, 7);
    {
        verbosity level(41);
        auto texts = quor_streams_of([&] { EXPECT_EQ(retime_min_register(chain.get(), 5.0, lags.data()), 1); });
        EXPECT_EQ(texts.first.rfind("0 nodes added to model register cost\n", 0), 0u) << texts.first;
    }
    EXPECT_EQ(array_length(chain->nodes), 3);

    /* a period below g's delay cannot be met */
    {
        verbosity level(1);
        auto texts = quor_streams_of([&] { EXPECT_EQ(retime_min_register(chain.get(), 2.0, lags.data()), 0); });
        EXPECT_EQ(texts.first, "LP HAS NO FEASIBLE SOLUTION\n");
    }
    EXPECT_EQ(weights_of(chain.get()), "0 0");

    /* the period search then tries larger periods */
    double achieved = 0.0;
    int kept = 0;
    auto texts = quor_streams_of([&] {
        EXPECT_EQ(retime_graph(nullptr, chain.get(), 1.0, 0.0, 0.1, 2.0, &achieved, 0, 1, 0, &kept), 0);
    });
    // The gap between the failed 2.0 and the initial delay 3.0 is halved, giving 2.5. That is
    // still below g's delay of 3.0, so the search cannot succeed and the achieved period stays at
    // 3.0.
    EXPECT_NE(texts.first.find("Failed at 2.00  : Now attempting 2.50 \n"), std::string::npos)
        << texts.first;
    EXPECT_DOUBLE_EQ(achieved, 3.0);

    /* a vertex of two fanouts gets a sharing vertex, which copies drop; its
       registers move forward since the shared one counts once */
    graph_ptr fork = new_graph();
    re_node_t* a1 = add_vertex(fork.get(), RE_PRIMARY_INPUT);
    re_node_t* a2 = add_vertex(fork.get(), RE_PRIMARY_INPUT);
    re_node_t* f = add_vertex(fork.get(), RE_INTERNAL, 1.0);
    re_node_t* o1 = add_vertex(fork.get(), RE_PRIMARY_OUTPUT);
    re_node_t* o2 = add_vertex(fork.get(), RE_PRIMARY_OUTPUT);
    add_edge(fork.get(), a1, f, 1, 0);
    add_edge(fork.get(), a2, f, 1, 1);
    add_edge(fork.get(), f, o1, 0);
    add_edge(fork.get(), f, o2, 0);
    lags.assign(2 * array_length(fork->nodes) + 1, 7);
    // With lag -1 on f, its input edges go from 1 to 0 and its output edges from 0 to 1. Two
    // registers on separate inputs become one shared register.
    ASSERT_EQ(retime_min_register(fork.get(), 10.0, lags.data()), 1);
    ASSERT_EQ(array_length(fork->nodes), 6);
    // Ids 0 to 4 are the vertices added above, so the sharing vertex is at index 5. It also brings
    // two edges, which is why the weights list six while the copy is back to four.
    re_node_t* sharing = array_item(re_node_t*, fork->nodes, 5);
    EXPECT_EQ(sharing->type, RE_IGNORE);
    EXPECT_EQ(array_length(sharing->fanins), 2);
    EXPECT_EQ(lags[f->id], -1);
    EXPECT_EQ(weights_of(fork.get()), "0 0 1 1 0 0");
    EXPECT_EQ(re_effective_sum_edge_weight(fork.get()), 1);
    graph_ptr copy(re_graph_dup(fork.get()), re_graph_free);
    EXPECT_EQ(array_length(copy->nodes), 5);
    EXPECT_EQ(array_length(copy->edges), 4);
}

TEST(RetimeMinRegister, TranslationInSixtyFourBits) {
    graph_ptr graph = new_graph();
    re_node_t* a = add_vertex(graph.get(), RE_PRIMARY_INPUT);
    re_node_t* o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT);
    for (int i = 0; i < 100000; i++)
        add_edge(graph.get(), a, o, 3, i);
    // The edges carry 300000 registers together, and the expected value is that sum times the
    // 100000 edges. It exceeds 2147483647, so any step done in 32 bits would spoil it.
    EXPECT_EQ(re_translation(graph.get()), 30000000000LL);
}

TEST(RetimeMinRegister, NoMoreRegistersThanAnySmallLagVector) {
    std::mt19937 random(101);
    int compared = 0;
    for (int trial = 0; trial < 60; trial++) {
        random_graph shape = make_random_graph(random, 1 + (int)(random() % 6));
        graph_ptr graph = build(shape);
        std::vector<int> zero(shape.delays.size(), 0);
        double initial = period_with(shape, zero);
        // The library and period_with compute the period separately, so a mismatch here shows that
        // the two models differ before any solver result is judged.
        ASSERT_DOUBLE_EQ(re_cycle_delay(graph.get(), 0.0), initial) << trial;
        double lower = retime_cycle_lower_bound(graph.get());
        // Delays are whole numbers, so the target is the lower bound plus a whole offset: with a
        // gap of 3 the modulus is 4 and offsets 0 to 3 can occur.
        double period = lower + (double)(random() % (unsigned)(initial - lower + 1));
        int fewest = fewest_registers(shape, period);

        graph_ptr copy(re_graph_dup(graph.get()), re_graph_free);
        std::vector<int> lags(2 * shape.delays.size() + 1, 0);
        int solved = retime_min_register(copy.get(), period, lags.data());
        // The check goes one way only. The solver may use lags beyond 2 in size, so it can succeed
        // where the enumeration found nothing, and for the same reason it may need fewer
        // registers.
        if (fewest >= 0) {
            ASSERT_EQ(solved, 1) << trial;
        }
        if (!solved)
            continue;
        EXPECT_EQ(retime_check_graph(copy.get()), 1) << trial;
        EXPECT_LE(re_cycle_delay(copy.get(), 0.0), period + 1e-9) << trial;
        if (fewest >= 0) {
            EXPECT_LE(re_effective_sum_edge_weight(copy.get()), fewest) << trial;
            compared++;
        }
    }
    // Trials without an enumerated answer compare nothing, so this keeps the test from passing on
    // too few real comparisons.
    EXPECT_GT(compared, 30);
}
