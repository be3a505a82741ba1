// The older speed-up engine: the initial decomposition into 2-input gates,
// splicing a decomposition back, one pass over a cutset, and the order in
// which cutset nodes are rebuilt.
#include <algorithm>

#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

// Runs the engine's steps on small BLIF networks, each built afresh because the steps rewrite the
// network in place. Most tests follow one pattern: record the truth tables, trace the delays, run
// a step, then compare the tables and the shape of the result. The trace comes before the calls to
// speed_up_node, speed_replace and speed_up_network so that arrival times are in place. Shape is
// judged through count_nodes and driver_of, and debug text serves where a step leaves no other
// sign. The order of cutset nodes is tested apart from any rebuilding.
const bool started = quor_test::start_environment_once();

// A wide sum of products with a shared factor, a parity and a plain AND.
const char* MIXED_BLIF = ".model mixed\n.inputs a b c d e f\n.outputs x y z\n"
                         ".names a b c d e f x\n11---- 1\n1-1--- 1\n---111 1\n-1-1-1 1\n"
                         ".names a b c d y\n1000 1\n0100 1\n0010 1\n0001 1\n1110 1\n1101 1\n"
                         "1011 1\n0111 1\n"
                         ".names e f z\n11 1\n.end\n";

// A chain: the output node reads the middle node, which reads the first.
const char* CHAIN_BLIF = ".model chain\n.inputs a b c d e\n.outputs y\n"
                         ".names a b c first\n111 1\n"
                         ".names first d middle\n1- 1\n-1 1\n"
                         ".names middle e y\n11 1\n.end\n";

// All counts start at zero, so a network without internal nodes yields zeros. Primary inputs and
// outputs are never counted.
struct counts {
    int internal = 0;
    int widest = 0;
    int single = 0;          // internal nodes of one fanin
    int single_internal = 0; // those of them read by some internal node
};

counts count_nodes(network_t* network) {
    counts result;
    lsGen_t* gen;
    node_t* node;
    // The generator also hands out primary inputs and outputs, hence the type test. An output node
    // has a single fanin and would otherwise count as a buffer or inverter.
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL)
            continue;
        result.internal++;
        result.widest = std::max(result.widest, node_num_fanin(node));
        if (node_num_fanin(node) != 1)
            continue;
        result.single++;
        // Stops at the first internal reader, so a node with several of them is counted once and
        // single_internal never exceeds single.
        for (node_t* fanout : node_fanouts(node))
            if (fanout->type == NODE_INTERNAL) {
                result.single_internal++;
                break;
            }
    }
    return result;
}

// The internal node that computes an output.
node_t* driver_of(network_t* network, const char* output) {
    // The output's name finds the output node itself, whose only fanin is the node that computes
    // it. Ask again after a rebuild, as another node may have taken that place.
    return node_get_fanin(node_named(network, output), 0);
}

// Crosses explicit inverters with area recovery. The function and the limit of two fanins must
// hold in all four settings, while the inverters left inside the network depend on add_inv alone.
TEST(SpeedInitDecomp, EveryNodeBecomesTwoInputGatesKeepingTheFunctions) {
    struct row {
        const char* name;
        int add_inv;
        int do_reduce;
    };
    for (const row& r : {row{"plain", 0, 1}, row{"no area recovery", 0, 0},
                         row{"explicit inverters", 1, 1}, row{"both off", 1, 0}}) {
        SCOPED_TRACE(r.name);
        network_ptr network = network_of_blif(MIXED_BLIF);
        // Taken before the call, since the decomposition changes this very network and no
        // untouched copy is kept.
        std::string before = functions_of(network.get());
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.add_inv = r.add_inv;
        options.do_reduce = r.do_reduce;
        // Differs from the default of 1, so the check below would notice if the decomposition left
        // its own setting or the default behind.
        options.num_tries = 3;
        options.debug = 0;
        EXPECT_EQ(speed_init_decomp(network.get(), &options), 0);
        EXPECT_TRUE(network_check(network.get())) << error_string();
        EXPECT_EQ(functions_of(network.get()), before);
        counts after = count_nodes(network.get());
        EXPECT_LE(after.widest, 2);
        // The network starts with three internal nodes, for x, y and z; more than three afterwards
        // proves that the wide ones were split.
        EXPECT_GT(after.internal, 3);
        /* the fields set for the decomposition are given back */
        EXPECT_EQ(options.num_tries, 3);
        EXPECT_EQ(options.del_crit_cubes, options_for(DELAY_MODEL_UNIT).del_crit_cubes);
        /* without explicit inverters only those feeding outputs alone stay */
        if (r.add_inv)
            EXPECT_GT(after.single_internal, 0);
        else
            EXPECT_EQ(after.single_internal, 0);
    }
}

// The array is indexed by the value of do_reduce: sizes[0] is the result without area recovery,
// sizes[1] the one with it. Equal sizes pass too, as recovery may find nothing to save.
TEST(SpeedInitDecomp, AreaRecoveryNeverAddsNodes) {
    counts sizes[2];
    for (int reduce = 0; reduce < 2; reduce++) {
        network_ptr network = network_of_blif(MIXED_BLIF);
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.do_reduce = reduce;
        speed_init_decomp(network.get(), &options);
        sizes[reduce] = count_nodes(network.get());
    }
    EXPECT_LE(sizes[1].internal, sizes[0].internal);
}

// The bypass itself does not depend on interactive, only the note about it does. The unchanged
// node count shows that the step was really skipped and not merely announced.
TEST(SpeedInitDecomp, MappedModelInNewModeIsBypassed) {
    for (int interactive = 0; interactive < 2; interactive++) {
        network_ptr network = network_of_blif(MIXED_BLIF);
        speed_options_t options = options_for(DELAY_MODEL_MAPPED);
        options.interactive = interactive;
        int internal = count_nodes(network.get()).internal;
        std::string out = map_test::quorout_of([&] { speed_init_decomp(network.get(), &options); });
        EXPECT_EQ(out, interactive ? "INFO: For mapped network, 2-input decomp BYPASSED\n" : "");
        EXPECT_EQ(count_nodes(network.get()).internal, internal);
    }
}

TEST(SpeedUpNode, OnlyWideOrMultiCubeNodesAreRebuilt) {
    struct row {
        const char* output;
        bool rebuilt;
    };
    // The node of z is one cube of two literals and already a 2-input gate. Those of x and y have
    // six and four fanins with several cubes, so they have to be taken apart.
    for (const row& r : {row{"z", false}, row{"x", true}, row{"y", true}}) {
        SCOPED_TRACE(r.output);
        network_ptr network = network_of_blif(MIXED_BLIF);
        std::string before = functions_of(network.get());
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
        node_t* node = driver_of(network.get(), r.output);
        EXPECT_EQ(speed_is_decomposable(node), r.rebuilt ? 1 : 0);
        int internal = count_nodes(network.get()).internal;
        speed_up_node(network.get(), node, &options, 0);
        EXPECT_TRUE(network_check(network.get())) << error_string();
        EXPECT_EQ(functions_of(network.get()), before);
        // The driver is looked up anew, because the old node pointer need not be the one that
        // feeds the output after the rebuild.
        EXPECT_LE(node_num_fanin(driver_of(network.get(), r.output)), 2);
        // Checked in both directions: a rebuilt node must add internal nodes, and a node left
        // alone must not.
        EXPECT_EQ(count_nodes(network.get()).internal > internal, r.rebuilt);
    }
}

TEST(SpeedReplace, AreaRecoveryRunsOnlyWhenAsked) {
    for (int reduce = 0; reduce < 2; reduce++) {
        SCOPED_TRACE(reduce);
        network_ptr network = network_of_blif(MIXED_BLIF);
        std::string before = functions_of(network.get());
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.do_reduce = reduce;
        // Needed to observe the difference at all: the result is a correct network with or without
        // recovery, and only the debug text tells whether resubstitution was tried.
        options.debug = 1;
        ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
        std::string out = map_test::quorout_of(
            [&] { speed_up_node(network.get(), driver_of(network.get(), "x"), &options, 0); });
        EXPECT_EQ(out.find("Trying resub for") != std::string::npos, reduce == 1);
        EXPECT_EQ(functions_of(network.get()), before);
    }
}

// The cover ab + ab' equals a. With an empty decomposition there is nothing to splice in, so the
// node stays where it is and its cover shrinks from four literals to one.
TEST(SpeedReplace, ShortDecompositionSimplifiesTheNodeInPlace) {
    network_ptr network = network_of_blif(".model m\n.inputs a b\n.outputs y\n"
                                          ".names a b y\n11 1\n10 1\n.end\n");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    node_t* node = driver_of(network.get(), "y");
    array_t* nothing = array_make(node_t*, 0);
    speed_replace(network.get(), node, nothing, &options);
    // The array still belongs to the caller after speed_replace, so it is freed here.
    array_free(nothing);
    EXPECT_EQ(node_num_literal(node), 1);
    // Read without a new trace: the input arrives at 0 and the node adds one unit, so
    // speed_replace must leave a valid arrival on the node.
    EXPECT_EQ(arrival_text(node, &options), "1.000:1.000");
}

TEST(SpeedUpNetwork, PassKeepsFunctionsAndLeavesNoBufferAtOutputs) {
    for (int add_inv = 0; add_inv < 2; add_inv++) {
        SCOPED_TRACE(add_inv);
        network_ptr network = network_of_blif(MIXED_BLIF);
        std::string before = functions_of(network.get());
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.add_inv = add_inv;
        // The decomposition comes before the trace because it replaces nodes; arrivals traced
        // earlier would not cover the new ones.
        speed_init_decomp(network.get(), &options);
        ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
        speed_up_network(network.get(), &options);
        EXPECT_TRUE(network_check(network.get())) << error_string();
        EXPECT_EQ(functions_of(network.get()), before);
        for (int i = 0; i < network_num_po(network.get()); i++) {
            node_t* driver = node_get_fanin(network_get_po(network.get(), i), 0);
            EXPECT_NE(node_function(driver), FUNC_BUF);
            // An inverter may stay in front of an output, but then it may serve outputs only.
            // Internal readers must take the complement into their own function.
            if (node_function(driver) == FUNC_INV) {
                for (node_t* fanout : node_fanouts(driver))
                    EXPECT_EQ(fanout->type, NODE_PO);
            }
        }
    }
}

// Four internal nodes go in: the AND m, the buffer y, the inverter w and the gate v. The buffer
// goes, so output y reads the AND directly. The inverter stays for output w, while v stops reading
// it and uses c complemented. That leaves the three nodes counted at the end.
TEST(SpeedUpNetwork, OutputsReadPastBuffersAndKeepTheirInverters) {
    network_ptr network = network_of_blif(".model m\n.inputs a b c\n.outputs y w v\n"
                                          ".names a b m\n11 1\n.names m y\n1 1\n"
                                          ".names c w\n0 1\n.names w a v\n11 1\n.end\n");
    std::string before = functions_of(network.get());
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    speed_up_network(network.get(), &options);
    EXPECT_TRUE(network_check(network.get())) << error_string();
    EXPECT_EQ(functions_of(network.get()), before);
    EXPECT_EQ(node_function(driver_of(network.get(), "y")), FUNC_AND);
    node_t* inverter = driver_of(network.get(), "w");
    EXPECT_EQ(node_function(inverter), FUNC_INV);
    for (node_t* fanout : node_fanouts(inverter))
        EXPECT_EQ(fanout->type, NODE_PO);
    EXPECT_EQ(count_nodes(network.get()).internal, 3);
}

TEST(SpeedUpNetwork, DebugNamesEachRebuiltNode) {
    network_ptr network = network_of_blif(CHAIN_BLIF);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // Without debug the pass does not have to name the nodes it rebuilds, so the heading is looked
    // for with level 1.
    options.debug = 1;
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    std::string out = map_test::quorout_of([&] { speed_up_network(network.get(), &options); });
    EXPECT_NE(out.find("\nSPEED DECOMPOSING NODE \t "), std::string::npos) << out;
}

TEST(SpeedCutsetOrder, NodesNearerTheOutputsComeFirst) {
    network_ptr network = network_of_blif(CHAIN_BLIF);
    node_t* first = node_named(network.get(), "first");
    node_t* middle = node_named(network.get(), "middle");
    node_t* last = driver_of(network.get(), "y");
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // The arguments are pointers to node pointers, as a sort comparison gets them. The result is
    // -1 when the first node lies downstream of the second, 1 when it lies upstream, and 0 when
    // neither reaches the other.
    EXPECT_EQ(sp_compare_cutset_nodes(&last, &first), -1);
    EXPECT_EQ(sp_compare_cutset_nodes(&first, &middle), 1);
    node_t* input = node_named(network.get(), "e");
    // Ties do not carry over: the input e ties with first and with middle, yet those two are
    // ordered between themselves.
    EXPECT_EQ(sp_compare_cutset_nodes(&first, &input), 0);

    array_t* nodes = array_make(node_t*, 0);
    // The nodes go in almost back to front, so an order returned unchanged would fail.
    for (node_t* node : {input, first, middle, last})
        array_store_last(node_t*, nodes, node);
    // The order comes back as a new array, which the test frees along with the one it passed in.
    array_t* order = sp_generate_revised_order(nodes, &options, nullptr);
    std::vector<node_t*> got;
    for (int i = 0; i < array_length(order); i++)
        got.push_back(array_item(node_t*, order, i));
    /* the input feeds only the last node, so it follows that one and
       keeps its place before the unrelated nodes */
    EXPECT_EQ(got, (std::vector<node_t*>{last, input, middle, first}));
    array_free(order);
    array_free(nodes);
}

// Only direct reading counts: middle reaches the output through another node and gives 0, as does
// the input e, which an internal node reads.
TEST(SpeedIsFanoutPo, OnlyNodesReadByAnOutput) {
    network_ptr network = network_of_blif(CHAIN_BLIF);
    EXPECT_EQ(speed_is_fanout_po(driver_of(network.get(), "y")), 1);
    EXPECT_EQ(speed_is_fanout_po(node_named(network.get(), "middle")), 0);
    EXPECT_EQ(speed_is_fanout_po(node_named(network.get(), "e")), 0);
}

} // namespace
