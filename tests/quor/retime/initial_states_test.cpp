// Tests of the initial states after retiming: lags applied as forward moves
// with the moved registers' values computed from the node functions, the
// input sequence filling the registers at the inputs, the reset ancestor,
// and a reset state that no input sequence reaches.
#include <memory>
#include <string>
#include <vector>

#include "node/node.h"
#include "retime_test_support.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;
using network_ptr = std::unique_ptr<network_t, decltype(&network_free)>;

struct verbosity {
    int saved = retime_debug;
    explicit verbosity(int level) { retime_debug = level; }
    ~verbosity() { retime_debug = saved; }
};

// A network and its retiming graph; the temporary nodes go with the graph.
struct retiming {
    network_ptr network;
    graph_ptr graph{nullptr, re_graph_free};
    std::vector<int> lags;

    explicit retiming(network_t* read) : network(read, network_free) {
        graph.reset(retime_network_to_graph(network.get(), 1, 0));
        lags.assign(array_length(graph->nodes), 0);
    }
    ~retiming() {
        graph.reset();
        re_delete_temp_nodes(network.get());
    }

    re_node_t* vertex(const char* name) const {
        node_t* node = network_find_node(network.get(), name);
        for (int i = 0; node && i < array_length(graph->nodes); i++) {
            re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
            if (vertex->node == node)
                return vertex;
        }
        ADD_FAILURE() << "no vertex " << name;
        return nullptr;
    }
    // The counting edge from one vertex to another.
    re_edge_t* edge(const char* from, const char* to) const {
        re_node_t* source = vertex(from);
        re_node_t* sink = vertex(to);
        for (int i = 0; source && i < array_length(source->fanouts); i++) {
            re_edge_t* edge = array_item(re_edge_t*, source->fanouts, i);
            if (edge->to == sink)
                return edge;
        }
        ADD_FAILURE() << "no edge " << from << " -> " << to;
        return nullptr;
    }
    void lag(const char* name, int value) { lags[vertex(name)->id] = value; }

    int update(int* kept) {
        return retime_update_init_states(network.get(), graph.get(), lags.data(), 1, kept);
    }
    // 1 when the network rebuilt from the graph behaves as the file.
    bool rebuilt_behaves_as(const std::string& path) {
        network_ptr result(retime_graph_to_network(graph.get(), 0), network_free);
        if (!result)
            return false;
        re_delete_temp_nodes(result.get());
        return same_behaviour(result.get(), path);
    }
};

// An edge's registers' values from its source, as digits.
std::string values(re_edge_t* edge) {
    std::string text;
    for (int i = 0; i < edge->weight; i++)
        text += edge->initial_values && i < edge->num_initial_values
                    ? std::to_string(edge->initial_values[i])
                    : "?";
    return text;
}

const char INVERTER[] = ".model inverter\n.inputs a\n.outputs o\n.latch a q1 1\n"
                        ".names q1 n\n0 1\n.latch n o 0\n.end\n";
const char AND_PIPE[] = ".model and_pipe\n.inputs a b\n.outputs o\n.names a b n\n11 1\n"
                        ".latch n q1 0\n.latch q1 o 0\n.end\n";

} // namespace

TEST(RetimeInitialStates, ForwardMoveAcrossAnInverterTakesTheComplement) {
    std::string path = text_file(INVERTER);
    retiming run(read_file(path));
    run.lag("n", -1);
    int kept = 0;
    EXPECT_EQ(run.update(&kept), 1);
    EXPECT_EQ(kept, 1);

    /* no lag above 0: nothing comes in at the input */
    EXPECT_EQ(values(run.edge("a", "n")), "");
    EXPECT_EQ(values(run.edge("n", "o")), "00");
    EXPECT_TRUE(run.rebuilt_behaves_as(path));
    unlink(path.c_str());
}

TEST(RetimeInitialStates, BackwardMovesFillTheInputsFromTheSequence) {
    std::string path = text_file(AND_PIPE);
    retiming run(read_file(path));
    run.lag("n", 2);
    int kept = 0;
    std::string printed;
    {
        verbosity level(1);
        printed = quor_streams_of([&] { EXPECT_EQ(run.update(&kept), 1); }).first;
    }
    EXPECT_EQ(kept, 1);
    std::string from_a = values(run.edge("a", "n"));
    std::string from_b = values(run.edge("b", "n"));
    ASSERT_EQ(from_a.size(), 2u);
    ASSERT_EQ(from_b.size(), 2u);
    EXPECT_EQ(values(run.edge("n", "o")), "");

    /* both vectors make the and gate give the reset values 0 */
    EXPECT_NE(from_a[0] == '1' && from_b[0] == '1', true);
    EXPECT_NE(from_a[1] == '1' && from_b[1] == '1', true);

    /* the listing: the ancestor state, then the vectors, last entry first */
    std::string vectors = std::string("ON INPUTS\n") + from_a[1] + from_b[1] + "\n" + from_a[0] +
                          from_b[0] + "\n";
    EXPECT_EQ(printed.rfind("RESET ANCESTOR CHANGES \n", 0), 0u) << printed;
    EXPECT_NE(printed.find("\nq1 "), std::string::npos) << printed;
    EXPECT_NE(printed.find(vectors), std::string::npos) << printed;
    EXPECT_TRUE(run.rebuilt_behaves_as(path));
    unlink(path.c_str());
}

TEST(RetimeInitialStates, TemporaryVertexOfARingKeepsTheValue) {
    retiming run(read_fixture("ring2.blif"));
    run.lag("q2 temp", -1);
    int kept = 0;
    EXPECT_EQ(run.update(&kept), 1);
    /* the ring's register next to the vertex (q2, value 1) passes through
       it onto both fanout edges */
    re_node_t* temporary = run.vertex("q2 temp");
    ASSERT_EQ(array_length(temporary->fanouts), 2);
    for (int i = 0; i < 2; i++) {
        re_edge_t* edge = array_item(re_edge_t*, temporary->fanouts, i);
        EXPECT_EQ(values(edge), edge->to == temporary ? "10" : "1");
    }
    EXPECT_TRUE(run.rebuilt_behaves_as(fixture("ring2.blif")));
}

TEST(RetimeInitialStates, UnreachableResetStateChangesNothing) {
    retiming run(read_fixture("split2.blif"));
    std::string before = weights_of(run.graph.get());
    run.lag("n4", 1);
    int kept = 1;
    EXPECT_EQ(run.update(&kept), 0);
    EXPECT_EQ(kept, 0);
    EXPECT_EQ(weights_of(run.graph.get()), before);
}

TEST(RetimeInitialStates, NodeEvaluation) {
    node_t* zero = node_constant(0);
    node_t* one = node_constant(1);
    node_t* empty = node_alloc();
    EXPECT_EQ(re_evaluate_node(zero, {}), 0);
    EXPECT_EQ(re_evaluate_node(one, {}), 1);
    EXPECT_EQ(re_evaluate_node(empty, {}), 2);
    node_free(zero);
    node_free(one);
    node_free(empty);

    /* o = a b' + c over every input vector, and an unknown input */
    network_ptr network(read_text(".model f\n.inputs a b c\n.outputs o\n.names a b c o\n"
                                  "10- 1\n--1 1\n.end\n"),
                        network_free);
    node_t* o = nullptr;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (((node_t*)item->data)->nin == 3)
            o = (node_t*)item->data;
    ASSERT_NE(o, nullptr);
    for (int v = 0; v < 8; v++) {
        std::vector<int> inputs(3);
        for (int j = 0; j < 3; j++)
            inputs[j] = (v >> j) & 1;
        int a = inputs[node_get_fanin_index(o, network_find_node(network.get(), "a"))];
        int b = inputs[node_get_fanin_index(o, network_find_node(network.get(), "b"))];
        int c = inputs[node_get_fanin_index(o, network_find_node(network.get(), "c"))];
        EXPECT_EQ(re_evaluate_node(o, inputs), (a && !b) || c) << v;
    }
    EXPECT_EQ(re_evaluate_node(o, {2, 0, 0}), 2);
}
