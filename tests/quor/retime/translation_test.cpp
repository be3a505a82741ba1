// Tests of the translations between networks and retiming graphs: the latch
// data, vertex delays, edges through latches, terminal times, temporary
// nodes on rings of latches, and networks rebuilt from graphs, compared
// with their originals by sequential verification.
#include <memory>
#include <string>

#include "clock/clock.h"
#include "delay/delay.h"
#include "error/error.h"
#include "map/map.h"
#include "retime_test_support.h"
#include "util/util.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;
using network_ptr = std::unique_ptr<network_t, decltype(&network_free)>;

// A null network is allowed: unique_ptr does not call its deleter on null, so a failed read can be
// caught with ASSERT_TRUE.
network_ptr own(network_t* network) { return network_ptr(network, network_free); }

// The vertices point at nodes of the network, so callers declare the network before the graph and
// the graph is destroyed first. Building the graph may also add temporary nodes to the network
// itself.
graph_ptr graph_of(network_t* network, int mapped = 0) {
    return graph_ptr(retime_network_to_graph(network, 1, mapped), re_graph_free);
}

// The vertex of the network node of a long name, or null.
re_node_t* vertex_of(re_graph_t* graph, network_t* network, const char* name) {
    // The name is resolved in the network and the vertex then found by node pointer. An unknown
    // name gives a null node, the loop does not run and the result is null.
    node_t* node = network_find_node(network, name);
    for (int i = 0; node && i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        if (vertex->node == node)
            return vertex;
    }
    return nullptr;
}

// The network rebuilt from the network's unchanged graph (unmapped); its
// temporary nodes are removed from both.
network_ptr rebuilt(network_t* network) {
    graph_ptr graph = graph_of(network);
    network_t* result = retime_graph_to_network(graph.get(), 0);
    // The original is cleaned up whether or not the rebuild succeeded. The result may be null, so
    // it is cleaned only after a check, and callers test it with ASSERT_TRUE.
    re_delete_temp_nodes(network);
    if (result)
        re_delete_temp_nodes(result);
    return own(result);
}

int latch_count(network_t* network) { return lsLength(network->latch); }

// The names of the real inputs or outputs of a list, in order.
std::string terminal_names(lsList_t* list, bool real_only) {
    std::string names;
    for (lsHandle_t* item = list->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        // The input and output lists of a network also hold the ends of its latches; real_only
        // leaves these out, so that only the names declared in the model remain.
        if (real_only && network_latch_end(node))
            continue;
        names += (names.empty() ? "" : " ") + std::string(node_long_name(node));
    }
    return names;
}

} // namespace

TEST(RetimeClockData, LatchTypesValuesAndClocks) {
    struct clock_case {
        const char* title;
        const char* latches;
        int status;
        const char* message;
        // This and the next two values are compared only when status is 0; the failing cases check
        // just the status and the message.
        int initial_state_flag;
        int latch_type;
        int unknown_type;
    };
    // In BLIF a latch value of 2 is don't care and 3 is unknown. The first case has 0 and 3, and
    // one known value is enough to keep the flag at 1; the second has only 2 and 3, so the flag
    // drops to 0. Its second latch names no type, which sets unknown_type, while latch_type comes
    // from the first latch.
    const clock_case cases[] = {
        {"known values keep initial states", ".latch a q1 re clk 0\n.latch q1 q2 re clk 3\n", 0,
         "", 1, 2, 0},
        {"no known value", ".latch a q1 fe clk 2\n.latch q1 q2 3\n", 0, "", 0, 3, 1},
        {"transparent latch", ".latch a q1 re clk 0\n.latch q1 q2 ah clk 0\n", 1,
         "Retiming not supported for TRANSPARENT latches\n", 1, 2, 0},
        {"rising and falling", ".latch a q1 re clk 0\n.latch q1 q2 fe clk 0\n", 1,
         "ERROR: Synchronization types of clocked latches differ\n", 1, 2, 0},
        {"two clocks", ".latch a q1 re clk 0\n.latch q1 q2 re clk2 0\n", 1,
         "ERROR: Latches not clocked by same signal\n", 1, 2, 0},
    };
    for (const clock_case& test : cases) {
        // Each case places its two latches in a chain from a through q1 to q2, so only the latch
        // lines differ between the cases.
        network_ptr network = own(read_text(std::string(".model m\n.inputs a\n.clock clk clk2\n"
                                                        ".outputs o\n") +
                                            test.latches + ".names q2 o\n1 1\n.end\n"));
        ASSERT_TRUE(network) << test.title;
        error_init();
        // The flag starts at 1, so the case without a known value shows that the call clears it.
        // The other two start at -1, which no case expects, so a value left unset would be
        // noticed.
        int unknown_type = -1, initial_state_flag = 1, latch_type = -1;
        // These two are also passed by address; the checks below expect them to come back
        // unchanged.
        double delay = 0.25, area = 1.5;
        int status = retime_get_clock_data(network.get(), 0, &unknown_type, &initial_state_flag,
                                           &latch_type, &delay, &area);
        EXPECT_EQ(status, test.status) << test.title;
        EXPECT_EQ(std::string(error_string()), test.message) << test.title;
        if (status == 0) {
            EXPECT_EQ(initial_state_flag, test.initial_state_flag) << test.title;
            EXPECT_EQ(latch_type, test.latch_type) << test.title;
            EXPECT_EQ(unknown_type, test.unknown_type) << test.title;
            EXPECT_EQ(delay, 0.25);
            EXPECT_EQ(area, 1.5);
        }
    }
}

TEST(RetimeTranslation, UnmappedDelayCountsFanoutsThroughLatches) {
    network_ptr network = own(read_text(".model m\n.inputs a b\n.outputs h1 h2 k1 k2\n"
                                        ".names a g\n0 1\n.names g b h1\n11 1\n.names g b h2\n10 1\n"
                                        ".latch g q 0\n.names q b k1\n11 1\n.names q b k2\n01 1\n"
                                        ".end\n"));
    graph_ptr graph = graph_of(network.get());
    // g is read by h1 and h2 directly and by k1 and k2 through the latch q. Looking through the
    // latch gives 4 fanouts; counting the latch itself as one reader would give 3.
    re_node_t* g = vertex_of(graph.get(), network.get(), "g");
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->delay, 1.8);
    EXPECT_DOUBLE_EQ(g->area, 1.0);
    EXPECT_EQ(g->type, RE_INTERNAL);
    // Only g, an internal vertex, is looked at here, and no terminal time was given, so its
    // constraint stays at the marker for not set.
    EXPECT_DOUBLE_EQ(g->constraint, RETIME_NOT_SET);
    EXPECT_EQ(retime_node_num_fanout(network_find_node(network.get(), "g")), 4);
}

TEST(RetimeTranslation, LatchesInSeriesBecomeOneEdge) {
    network_ptr network = own(read_text(".model m\n.inputs a b\n.outputs o\n"
                                        ".latch a q1 0\n.latch q1 q2 1\n"
                                        ".names q2 b o\n11 1\n.end\n"));
    graph_ptr graph = graph_of(network.get());
    re_node_t* a = vertex_of(graph.get(), network.get(), "a");
    ASSERT_NE(a, nullptr);
    // The count is asserted before the edge is fetched, so that index 0 is known to exist.
    ASSERT_EQ(array_length(a->fanouts), 1);
    re_edge_t* edge = re_get_fanout(a, 0);
    // The two latches between a and the logic node become the weight of a single edge. Its
    // fanin_index is 0 because q2 is the first input of that node.
    EXPECT_EQ(edge->weight, 2);
    EXPECT_EQ(edge->fanin_index, 0);
    ASSERT_NE(edge->latches, nullptr);
    // The latches are kept in the order in which a signal crosses them, from the source to the
    // reader. q1 and q2 name latch outputs, from which the latch is looked up.
    EXPECT_EQ(edge->latches[0], latch_from_node(network_find_node(network.get(), "q1")));
    EXPECT_EQ(edge->latches[1], latch_from_node(network_find_node(network.get(), "q2")));

    /* an equal connection is the same edge */
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    // The table passed to re_graph_add_edge maps a network node to the id of its vertex. The id is
    // stored in the pointer-sized value itself, so nothing is allocated per entry.
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        st_insert(table, (const char*)vertex->node, (char*)(long)vertex->id);
    }
    int edges = array_length(graph->edges);
    // Same ends, same weight 2 and same input 0: the existing edge is returned and the edge count
    // stays the same.
    EXPECT_EQ(re_graph_add_edge(graph.get(), a->node, edge->to->node, 2, 1.0, 0, table), edge);
    EXPECT_EQ(array_length(graph->edges), edges);
    // A weight of 1 instead of 2 is enough to make it another connection, so a new edge is added.
    EXPECT_NE(re_graph_add_edge(graph.get(), a->node, edge->to->node, 1, 1.0, 0, table), edge);
    EXPECT_EQ(array_length(graph->edges), edges + 1);
    st_free_table(table);
}

TEST(RetimeTranslation, RingOfLatchesWithoutLogicIsLeftOut) {
    network_ptr network = own(read_text(".model m\n.inputs a\n.outputs o\n"
                                        ".latch q2 q1 0\n.latch q1 q2 1\n"
                                        ".names a o\n0 1\n.end\n"));
    // The network as read still has both latches, so their absence below is the doing of the graph
    // and not of the reader.
    ASSERT_EQ(latch_count(network.get()), 2);
    graph_ptr graph = graph_of(network.get());
    // The latches feed only each other and no logic reads them, so neither adds weight to an edge.
    EXPECT_EQ(re_sum_of_edge_weight(graph.get()), 0);
    EXPECT_EQ(array_length(graph->nodes), 3);
    // No temporary node is made for such a ring either.
    EXPECT_EQ(network_find_node(network.get(), "q1 temp"), nullptr);
}

TEST(RetimeTranslation, TemporaryNodeOnARingIsABuffer) {
    network_ptr network = own(read_fixture("ring2.blif"));
    // The nodes are counted before the graph is built, because building it inserts the temporary
    // node; the count is compared again after the removal.
    int nodes = lsLength(network->nodes);
    graph_ptr graph = graph_of(network.get());

    /* while the graph exists, q2's readers read a buffer of q2 */
    node_t* temporary = network_find_node(network.get(), "q2 temp");
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(node_function(temporary), FUNC_BUF);
    EXPECT_EQ(temporary->fanin[0], network_find_node(network.get(), "q2"));
    // The buffer is now the only reader of q2; the two readers that q2 had are attached to the
    // buffer instead.
    EXPECT_EQ(node_num_fanout(temporary->fanin[0]), 1);
    EXPECT_TRUE(same_behaviour(network.get(), fixture("ring2.blif")));
    re_node_t* vertex = vertex_of(graph.get(), network.get(), "q2 temp");
    ASSERT_NE(vertex, nullptr);
    // With zero delay and area the added vertex changes neither the path delays nor the total area
    // of the graph.
    EXPECT_EQ(vertex->delay, 0.0);
    EXPECT_EQ(vertex->area, 0.0);
    EXPECT_EQ(re_sum_of_edge_weight(graph.get()), 2);

    /* removed again, the network is as before */
    re_delete_temp_nodes(network.get());
    EXPECT_EQ(network_find_node(network.get(), "q2 temp"), nullptr);
    EXPECT_EQ(lsLength(network->nodes), nodes);
    // Removing the buffer must also hand its readers back to q2, which returns to 2 fanouts; the
    // node count alone would not show that.
    EXPECT_EQ(node_num_fanout(network_find_node(network.get(), "q2")), 2);
    EXPECT_TRUE(same_behaviour(network.get(), fixture("ring2.blif")));

    /* a network without such names is left alone */
    network_ptr pipe = own(read_fixture("pipe4.blif"));
    int pipe_nodes = lsLength(pipe->nodes);
    re_delete_temp_nodes(pipe.get());
    EXPECT_EQ(lsLength(pipe->nodes), pipe_nodes);
}

// Every edge as "from>to:input/weight" (vertex ids) with the outputs of its
// latches, in id order.
std::string edges_of(re_graph_t* graph) {
    // An edge from vertex 3 to input 0 of vertex 5 through latches q1 and q2 reads "3>5:0/2 q1
    // q2". Vertex ids and names are used instead of pointers, so that graphs of two separate
    // networks can be compared as text.
    std::string text;
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        text += std::to_string(edge->from->id) + ">" + std::to_string(edge->to->id) + ":" +
                std::to_string(edge->fanin_index) + "/" + std::to_string(edge->weight);
        // An edge may have no latch array at all, and a null entry in an array is written as "-".
        for (int k = 0; edge->latches && k < edge->weight; k++)
            text += std::string(" ") +
                    (edge->latches[k] ? node_long_name(edge->latches[k]->latch_output) : "-");
        text += "\n";
    }
    return text;
}

TEST(RetimeTranslation, NodeIdsFarApartGiveTheSameGraph) {
    /* the temporary node of the ring is made after many other nodes came and
       went, so its id lies far from those of the network's nodes */
    network_ptr close = own(read_fixture("ring2.blif"));
    // This graph is built right after its network was read, before the many nodes are made, and
    // serves as the reference.
    graph_ptr expected = graph_of(close.get());
    network_ptr apart = own(read_fixture("ring2.blif"));
    std::vector<node_t*> others;
    // The order matters: the second network is read before these nodes are made and its graph is
    // built after they are gone, so that only the temporary node gets a late id.
    for (int i = 0; i < 20000; i++)
        others.push_back(node_alloc());
    for (node_t* node : others)
        node_free(node);
    graph_ptr graph = graph_of(apart.get());
    EXPECT_EQ(array_length(graph->nodes), array_length(expected->nodes));
    EXPECT_EQ(edges_of(graph.get()), edges_of(expected.get()));
    // This makes sure that the compared text contains the edge through both latches, as two graphs
    // that had lost it would also be equal.
    EXPECT_NE(edges_of(graph.get()).find("/2 q1 q2"), std::string::npos);
}

TEST(RetimeTranslation, GateDelays) {
    load_library();
    library_t* library = lib_get_library();
    // The gates below are looked up by name in the loaded library, so the test stops here if there
    // is none.
    ASSERT_NE(library, nullptr);
    EXPECT_DOUBLE_EQ(retime_simulate_gate(lib_get_gate(library, "zero"), 1.0), -10000.0);
    EXPECT_DOUBLE_EQ(retime_simulate_gate(lib_get_gate(library, "inv"), 2.0), 1.4);
    EXPECT_DOUBLE_EQ(retime_simulate_gate(lib_get_gate(library, "nand2"), 0.0), 1.0);
}

TEST(RetimeTranslation, TerminalTimesAroundTheClockEdge) {
    network_ptr network = own(read_fixture("pipe4.blif"));
    node_t* input = network_find_node(network.get(), "a");
    node_t* output = network_find_node(network.get(), "o");
    ASSERT_TRUE(input && output && output->type == NODE_PO);
    clock_rec_t* clock = clock_create("clk");
    clock_add_to_network(network.get(), clock);
    // Rise and fall times differ, so that the checks can tell which of the two was chosen.
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, 1.0);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, 2.0);
    delay_set_parameter(output, DELAY_REQUIRED_RISE, 3.0);
    delay_set_parameter(output, DELAY_REQUIRED_FALL, 4.0);

    /* no synchronising edge: not given */
    EXPECT_EQ(retime_get_user_constraint(input), RETIME_NOT_SET);

    /* after the edge the later arrival and the earlier requirement; before
       it minus the other one */
    struct side_case {
        int after_edge;
        double input_time, output_time;
    };
    // After the edge the input gets max(1, 2) = 2 and the output min(3, 4) = 3. Before the edge
    // the input gets -min(1, 2) = -1 and the output -max(3, 4) = -4.
    for (side_case test : {side_case{1, 2.0, 3.0}, side_case{0, -1.0, -4.0}}) {
        delay_set_synch_edge(input, clock, CLOCK_RISE, test.after_edge);
        delay_set_synch_edge(output, clock, CLOCK_RISE, test.after_edge);
        EXPECT_EQ(retime_get_user_constraint(input), test.input_time);
        EXPECT_EQ(retime_get_user_constraint(output), test.output_time);
        // A new graph is built in each round, since the constraints of its vertices come from the
        // settings in force when it is made.
        graph_ptr graph = graph_of(network.get());
        EXPECT_EQ(re_get_primary_input(graph.get(), 0)->constraint, test.input_time);
        EXPECT_EQ(re_get_primary_output(graph.get(), 0)->constraint, test.output_time);
    }
}

TEST(RetimeRebuild, RegistersSharedByInitialValue) {
    struct share_case {
        const char* second_value;
        int latches;
    };
    // Both latches are fed by g. With equal values 0 and 0 one register can serve both readers;
    // with 0 and 1 the first cycle differs, so two are needed.
    for (share_case test : {share_case{"0", 1}, share_case{"1", 2}}) {
        std::string text = std::string(".model m\n.inputs a\n.outputs o1 o2\n.names a g\n0 1\n"
                                        ".latch g q1 0\n.latch g q2 ") +
                           test.second_value +
                           "\n.names q1 b1\n0 1\n.names q2 b2\n1 1\n"
                           ".names b1 o1\n1 1\n.names b2 o2\n1 1\n.end\n";
        // b1 inverts its latch and b2 does not, and each has its own output, so the behaviour
        // check also covers which register each reader was given.
        network_ptr network = own(read_text(text));
        network_ptr result = rebuilt(network.get());
        ASSERT_TRUE(result);
        EXPECT_EQ(latch_count(result.get()), test.latches) << test.second_value;
        EXPECT_TRUE(same_behaviour_as_text(result.get(), text)) << test.second_value;
    }
}

TEST(RetimeRebuild, RegisterChainKeepsItsValuesInOrder) {
    const std::string text = ".model m\n.inputs a\n.outputs o\n.names a g\n0 1\n"
                             ".latch g q1 0\n.latch q1 q2 1\n.latch q2 o 0\n.end\n";
    network_ptr network = own(read_text(text));
    graph_ptr graph = graph_of(network.get());
    re_node_t* g = vertex_of(graph.get(), network.get(), "g");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(array_length(g->fanouts), 1);
    // The output is read through three latches in a row, which form one edge of weight 3.
    EXPECT_EQ(re_get_fanout(g, 0)->weight, 3);

    /* from the latches crossed, walked back from the output */
    network_ptr result = own(retime_graph_to_network(graph.get(), 0));
    ASSERT_TRUE(result);
    EXPECT_TRUE(same_behaviour_as_text(result.get(), text));
    // The walk goes from the output towards g: the output reads the last latch, and the input of
    // each latch reads the one before it.
    node_t* current = network_find_node(result.get(), "o")->fanin[0];
    std::string values;
    for (int k = 0; k < 3; k++) {
        latch_t* latch = latch_from_node(current);
        ASSERT_NE(latch, nullptr);
        // Each value is put in front because the walk runs backwards; the finished text lists the
        // values from g to the output.
        values = std::to_string(latch->initial_value) + values;
        current = latch->latch_input->fanin[0];
    }
    // After three steps the walk has reached the inverter g, so the chain has exactly three
    // latches.
    EXPECT_EQ(node_function(current), FUNC_INV);
    EXPECT_EQ(values, "010");

    /* the edge's own initial values come first */
    re_edge_t* edge = re_get_fanout(g, 0);
    // The values set here are 1, 1, 0 where the crossed latches have 0, 1, 0. The first one
    // differs, so the result shows which source was used. The count is set to 3 to match the
    // weight of the edge.
    edge->initial_values = ALLOC(int, 3);
    edge->num_initial_values = 3;
    edge->initial_values[0] = 1;
    edge->initial_values[1] = 1;
    edge->initial_values[2] = 0;
    // The assignment frees the network rebuilt before, so current, which points into it, must not
    // be used after this line.
    result = own(retime_graph_to_network(graph.get(), 0));
    EXPECT_TRUE(same_behaviour_as_text(result.get(), ".model m\n.inputs a\n.outputs o\n"
                                                     ".names a g\n0 1\n.latch g q1 1\n"
                                                     ".latch q1 q2 1\n.latch q2 o 0\n.end\n"));
}

TEST(RetimeRebuild, UnchangedGraphGivesBackTheNetwork) {
    // Inputs and outputs are listed out of alphabetical order, so that a rebuild that sorted them
    // would be noticed. The two latches feed each other through n1 and n2, which puts logic on the
    // cycle.
    const std::string text = ".model m\n.inputs b a\n.outputs z2 z1 z3\n"
                             ".latch n1 q1 1\n.latch n2 q2 0\n"
                             ".names a q2 n1\n10 1\n.names b q1 n2\n11 1\n"
                             ".names q1 z2\n1 1\n.names q2 a z1\n1- 1\n-1 1\n"
                             ".names a z3\n0 1\n.end\n";
    network_ptr network = own(read_text(text));
    network_ptr result = rebuilt(network.get());
    ASSERT_TRUE(result);
    EXPECT_TRUE(same_behaviour_as_text(result.get(), text));
    // Only the real terminals are compared; the latch ends in these lists are left out.
    EXPECT_EQ(terminal_names(result->pi, true), "b a");
    EXPECT_EQ(terminal_names(result->po, true), "z2 z1 z3");
    EXPECT_EQ(latch_count(result.get()), 2);
}

TEST(RetimeRebuild, ClockControlsEveryLatchOnce) {
    const std::string text = ".model m\n.inputs a b\n.clock clk\n.outputs o\n"
                             ".latch a q1 re clk 0\n.latch b q2 re clk 1\n"
                             ".names q1 q2 o\n11 1\n.end\n";
    network_ptr network = own(read_text(text));
    graph_ptr graph = graph_of(network.get());
    // The graph carries the clock's name and the latch type, from which the rebuild has to make
    // the clock again.
    EXPECT_STREQ(graph->clock_name, "clk");
    EXPECT_EQ(graph->latch_type, RISING_EDGE);
    network_ptr result = own(retime_graph_to_network(graph.get(), 0));
    ASSERT_TRUE(result);

    node_t* clock = network_find_node(result.get(), "clk");
    ASSERT_NE(clock, nullptr);
    // The clock has a single reader, the control node, and the loop below checks that both latches
    // share it instead of each having its own.
    ASSERT_EQ(node_num_fanout(clock), 1);
    node_t* control = node_get_fanout(clock, 0);
    EXPECT_TRUE(network_is_control(result.get(), control));
    for (lsHandle_t* item = result->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        EXPECT_EQ(latch->control, control);
        EXPECT_EQ(latch->synch_type, RISING_EDGE);
    }
    // The four outputs are o, the inputs of the two latches and the one control node; a control
    // node per latch would make five.
    EXPECT_EQ(network_num_po(result.get()), 4);
    EXPECT_TRUE(same_behaviour_as_text(result.get(), text));
}

TEST(RetimeRebuild, TablesFitWhatTheRebuildMakes) {
    /* one register chain shared by many readers (a bound by edge weights
       would count it once per reader), values that split it half way, and
       a chain to an output */
    std::string text = ".model m\n.inputs a\n.outputs";
    for (int i = 0; i < 24; i++)
        text += " o" + std::to_string(i);
    text += " z\n.names a g\n0 1\n.latch g q1 0\n.latch q1 q2 0\n.latch q2 q3 1\n"
            ".latch g p1 0\n.latch p1 p2 1\n";
    // Outputs whose number is a multiple of 3 read p2 and the others q3, so 8 readers are two
    // latches away from g and 16 are three away.
    for (int i = 0; i < 24; i++)
        text += std::string(".names ") + (i % 3 ? "q3" : "p2") + " o" + std::to_string(i) +
                "\n0 1\n";
    text += ".latch q3 z 0\n.end\n";
    network_ptr network = own(read_text(text));
    graph_ptr graph = graph_of(network.get());
    network_ptr result = own(retime_graph_to_network(graph.get(), 0));
    ASSERT_TRUE(result);
    // The text has six latches. q1 and p1 both hold 0 after g and become one; q2 (0) and p2 (1)
    // differ and split the chain; q3 and the latch of z follow q2, which makes five. Summing edge
    // weights would give 16 * 3 + 8 * 2 + 4 = 68.
    EXPECT_EQ(latch_count(result.get()), 5); // p1 is q1
    EXPECT_TRUE(same_behaviour_as_text(result.get(), text));
    // The name tables and the table of latch ends are each checked against what the rebuilt
    // network really holds, not against such a bound.
    expect_fitted(result->name_table, "long names");
    expect_fitted(result->short_name_table, "short names");
    expect_fitted(result->latch_table, "latch ends");
}
