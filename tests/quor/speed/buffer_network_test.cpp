// Buffering of whole networks and of single nodes, the aim of a node, the
// area recovery by downsizing and the listing of overloaded gates, on small
// mapped networks.
#include <algorithm>

#include "buffer_test_support.h"

namespace {

using namespace buffer_test;

// The initializer runs during static initialization, so the environment call has been made before
// a test body starts; the value itself is not read again here.
const bool started = quor_test::start_environment_once();

// A weak nand2 `n` over a and b drives eight nand2 sinks o0..o7 (each with
// its own input c), every output required at time 0 unless `unconstrained`.
std::string high_fanout_blif() {
    // The .outputs line is left open on purpose: the loop appends the names to it, and the newline
    // that starts the next piece of text closes it.
    std::string text = ".model fan\n.inputs a b c\n.outputs";
    for (int i = 0; i < 8; i++)
        text += " o" + std::to_string(i);
    text += "\n.gate nand2 a=a b=b O=n\n";
    // The sinks share the single input c, so n ends up with exactly 8 fanouts. The limits 8 and 9
    // used in the tests below lie on either side of that count; changing the loop bound means
    // changing those limits too.
    for (int i = 0; i < 8; i++)
        text += ".gate nand2 a=n b=c O=o" + std::to_string(i) + "\n";
    return text + ".end\n";
}

// Owns a mapped network together with the options and buffer lists used on it. After construction
// the network has been traced with the options' delay model, so slacks can be read at once. A test
// that changes terminal parameters afterwards has to trace again, which worst_slack does.
struct buffering_run {
    network_ptr network;
    buf_options_t options{};

    buffering_run(const std::string& blif, bool constrained)
        : network(network_of_blif(blif)) {
        // The options are filled before buf_set_buffers, which receives them and adds the buffer
        // lists that the destructor gives back.
        buffer_fill_options(&options, 0, nullptr);
        buf_set_buffers(network.get(), 0, &options);
        lsGen_t* gen;
        node_t* po;
        foreach_primary_output(network.get(), gen, po) {
            delay_set_parameter(po, DELAY_OUTPUT_LOAD, 1.0);
            // The output load is set in both modes, while required times stay unset in an
            // unconstrained run. AimFollowsRequiredTimes depends on this difference through
            // sp_po_req_times_set.
            if (constrained) {
                delay_set_parameter(po, DELAY_REQUIRED_RISE, 0.0);
                delay_set_parameter(po, DELAY_REQUIRED_FALL, 0.0);
            }
        }
        // The trace comes last so that it sees the loads and required times set above. EXPECT is
        // used because a fatal gtest assertion returns from its function and cannot stand in a
        // constructor.
        EXPECT_TRUE(delay_trace(network.get(), options.model));
    }
    // A destructor body runs before the members are destroyed, so the buffer lists are released
    // while the network still exists.
    ~buffering_run() { buf_free_buffers(&options); }

    // For an output name such as o1 this yields the output terminal, not the gate that computes
    // it; the gate is the terminal's fanin 0.
    node_t* node(const char* name) { return network_find_node(network.get(), name); }

    // Traces before reading the slack, so the result includes parameter changes and network edits
    // made since the last trace. It also leaves the network with fresh timing for whatever the
    // test calls next. A larger value is better, and a negative one means that a required time is
    // missed.
    double worst_slack() {
        EXPECT_TRUE(delay_trace(network.get(), options.model));
        double slack;
        sp_minimum_slack(network.get(), &slack);
        return slack;
    }
};

class NetworkBuffering : public ::testing::Test {
  protected:
    // The library has to be read before a test parses its BLIF text, because the .gate lines name
    // cells of that library.
    void SetUp() override { read_library("buffering_library.genlib"); }
};

// Equal requirements only pay a stronger driver; two urgent sinks among
// six relaxed ones pay a split of the fanouts as well.
TEST_F(NetworkBuffering, CriticalHighFanoutIsBufferedWithoutLoss) {
    // In the first case all eight outputs are required at 0; in the second o0 and o1 stay at 0
    // while the other six move to 6. When new_nodes is false the internal node count must not
    // grow, so the gain has to come from the choice of gates.
    struct spread_case {
        double relaxed_required; // of o2..o7
        bool new_nodes;
    } cases[] = {{0.0, false}, {6.0, true}};
    for (const spread_case& c : cases) {
        buffering_run run(high_fanout_blif(), true);
        // The loop starts at 2 because o0 and o1 keep the required time 0 from the constructor and
        // remain the urgent sinks.
        for (int i = 2; i < 8; i++) {
            node_t* po = run.node(("o" + std::to_string(i)).c_str());
            delay_set_parameter(po, DELAY_REQUIRED_RISE, c.relaxed_required);
            delay_set_parameter(po, DELAY_REQUIRED_FALL, c.relaxed_required);
        }
        ASSERT_EQ(lib_network_is_mapped(run.network.get()), 1);
        // Buffering edits the network in place, so the reference for the equivalence check is
        // copied first. The fatal mapping check stands before this copy, so stopping there leaves
        // no raw pointer to free.
        network_t* original = network_dup(run.network.get());
        // Besides giving the reference value, this call traces with the required times just
        // changed, so buffering starts from matching slacks.
        double before = run.worst_slack();
        int nodes_before = network_num_internal(run.network.get());

        run.options.trace = 1;
        std::string out = quorout_of(
            [&] { EXPECT_EQ(speed_buffer_network(run.network.get(), &run.options), 1); });
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix: no other output may come before the loop heading.
        EXPECT_EQ(out.rfind("\nLOOP NUMBER 1\n---------------\n", 0), 0u) << out;
        EXPECT_NE(out.find("\tSlack "), std::string::npos) << out;
        EXPECT_EQ(out.find("FAILED CHECK"), std::string::npos) << out;

        // The margin of 1e-6 keeps a rounding difference from counting as an improvement.
        EXPECT_GT(run.worst_slack(), before + 1e-6);
        EXPECT_EQ(network_num_internal(run.network.get()) > nodes_before, c.new_nodes) << out;
        lsGen_t* gen;
        node_t* node;
        foreach_node(run.network.get(), gen, node) {
            // Terminals carry no gate, so the check is limited to internal nodes; it covers the
            // nodes that buffering added as well as the old ones.
            if (node->type == NODE_INTERNAL) {
                EXPECT_NE(lib_gate_of(node), nullptr) << node_name(node);
            }
        }
        EXPECT_EQ(network_verify(original, run.network.get(), 0), 1);
        network_free(original);
    }
}

TEST_F(NetworkBuffering, WholeRunWithItsOwnOptions) {
    buffering_run run(high_fanout_blif(), true);
    network_t* original = network_dup(run.network.get());
    double before = run.worst_slack();
    // The settings are passed as plain arguments, and run.options is not handed over. The limit 2
    // lies well below the 8 fanouts of n, so n qualifies.
    EXPECT_EQ(buffer_network(run.network.get(), 2, 0, 2e-6, 0, 0), 1);
    EXPECT_GT(run.worst_slack(), before + 1e-6);
    // This comparison comes before the next call, while original is still an untouched reference;
    // after it, original becomes the subject of the second run.
    EXPECT_EQ(network_verify(original, run.network.get(), 0), 1);
    /* a limit above the fanout count leaves the network as it is */
    EXPECT_EQ(buffer_network(original, 9, 0, 2e-6, 0, 0), 0);
    network_free(original);
}

// A node qualifies when its fanout count reaches the limit: with 8 fanouts, limits 0 and 8 let n
// through and 9 turns it away.
TEST_F(NetworkBuffering, FanoutLimitDecidesWhetherANodeIsTried) {
    struct limit_case {
        int fanout_limit;
        bool tried;
    } cases[] = {{0, true}, {8, true}, {9, false}};
    for (const limit_case& c : cases) {
        buffering_run run(high_fanout_blif(), true);
        run.options.fanout_limit = c.fanout_limit;
        // Sets the critical slack in the options from the current slacks, so it must follow the
        // trace done by the constructor.
        set_buf_thresh(run.network.get(), &run.options);
        int nodes_before = network_num_internal(run.network.get());
        int result = speed_buffer_node(run.network.get(), run.node("n"), &run.options, 1);
        EXPECT_EQ(result != 0, c.tried) << "limit " << c.fanout_limit;
        // The node count is checked just for the refused case; a node that is tried may gain from
        // a stronger gate alone, without new nodes.
        if (!c.tried) {
            EXPECT_EQ(network_num_internal(run.network.get()), nodes_before);
        }
    }
}

// A single inverter fanout stands for its own fanouts (negative entries);
// two inverter fanouts are plain fanouts of the driver.
TEST_F(NetworkBuffering, InverterFanoutsCountAsTheirFanoutsOnlyWhenAlone) {
    // The only fanout of n is i, which feeds p and q. Counted through the inverter that makes 2,
    // enough for a limit of 2, whereas counting i itself would give 1.
    const char* one_inverter =
        ".model one\n.inputs a b\n.outputs p q\n.gate nand2 a=a b=b O=n\n"
        ".gate inv1 a=n O=i\n.gate nand2 a=i b=a O=p\n.gate nand2 a=i b=b O=q\n.end\n";
    // Here n feeds i and j, which count as 2 although four gates lie behind them. Limit 3
    // therefore refuses n and limit 2 accepts it.
    const char* two_inverters =
        ".model two\n.inputs a b\n.outputs p q r s\n.gate nand2 a=a b=b O=n\n"
        ".gate inv1 a=n O=i\n.gate inv1 a=n O=j\n.gate nand2 a=i b=a O=p\n"
        ".gate nand2 a=i b=b O=q\n.gate nand2 a=j b=a O=r\n.gate nand2 a=j b=b O=s\n.end\n";
    struct inverter_case {
        const char* blif;
        int fanout_limit;
        bool tried;
    } cases[] = {{one_inverter, 2, true}, {two_inverters, 3, false}, {two_inverters, 2, true}};
    for (const inverter_case& c : cases) {
        buffering_run run(c.blif, true);
        run.options.fanout_limit = c.fanout_limit;
        set_buf_thresh(run.network.get(), &run.options);
        network_t* original = network_dup(run.network.get());
        int result = speed_buffer_node(run.network.get(), run.node("n"), &run.options, 1);
        EXPECT_EQ(result != 0, c.tried) << c.blif;
        // Checked for refused nodes too, since a refusal must leave the logic unchanged just as a
        // successful run must.
        EXPECT_EQ(network_verify(original, run.network.get(), 0), 1) << c.blif;
        network_free(original);
    }
}

TEST_F(NetworkBuffering, AimFollowsRequiredTimes) {
    for (bool constrained : {true, false}) {
        buffering_run run(high_fanout_blif(), constrained);
        EXPECT_EQ(sp_po_req_times_set(run.network.get()), constrained ? 1 : 0);
        set_buf_thresh(run.network.get(), &run.options);
        node_t* n = run.node("n");
        // The gate n is annotated before its target is asked for; the input in the next test goes
        // without this step.
        sp_buf_annotate_gate(n, &run.options);
        double max_ip_load;
        delay_time_t aim = sp_buf_get_target(n, &run.options, constrained, &max_ip_load);
        if (constrained) {
            /* minus the smallest slack at n's critical inputs */
            delay_time_t slack = delay_slack_time(run.node("a"));
            // The aim is the slack with its sign turned: a slack of -3 at the input gives an aim
            // of 3, the time to be gained.
            EXPECT_NEAR(aim.rise, -slack.rise, 1e-9);
            EXPECT_NEAR(aim.fall, -slack.fall, 1e-9);
            EXPECT_GT(max_ip_load, 0.0);
        } else {
            EXPECT_EQ(aim.rise, BUF_LARGE_REQ_TIME);
            EXPECT_EQ(aim.fall, BUF_LARGE_REQ_TIME);
        }
    }
}

TEST_F(NetworkBuffering, InputTargetTakesItsLoadLimit) {
    buffering_run run(high_fanout_blif(), true);
    node_t* a = run.node("a");
    double max_ip_load;
    sp_buf_get_target(a, &run.options, 1, &max_ip_load);
    // Without a maximum input load on the terminal the limit is 10000, which puts no practical
    // bound on these small loads.
    EXPECT_EQ(max_ip_load, 10000.0);
    delay_set_parameter(a, DELAY_MAX_INPUT_LOAD, 3.5);
    delay_time_t aim = sp_buf_get_target(a, &run.options, 1, &max_ip_load);
    EXPECT_EQ(max_ip_load, 3.5);
    delay_time_t slack = delay_slack_time(a);
    EXPECT_EQ(aim.rise, -slack.rise);
    // With the flag at 0 the aim is the large constant although the outputs have required times,
    // so the argument decides and not the network.
    aim = sp_buf_get_target(a, &run.options, 0, &max_ip_load);
    EXPECT_EQ(aim.fall, BUF_LARGE_REQ_TIME);
}

TEST_F(NetworkBuffering, ChosenNodesAreBufferedOnce) {
    buffering_run run(high_fanout_blif(), true);
    run.options.debug = 1;
    set_buf_thresh(run.network.get(), &run.options);
    // The array holds borrowed pointers; array_free later releases the array while the nodes stay
    // with the network.
    array_t* nodes = array_make(node_t*, 0);
    array_store_last(node_t*, nodes, run.node("n"));
    array_store_last(node_t*, nodes, run.node("o0")); // an output: skipped
    // The result counts buffered nodes: two entries go in, and the output terminal adds nothing,
    // which leaves 1.
    std::string out =
        quorout_of([&] { EXPECT_EQ(speed_buffer_array_of_nodes(run.network.get(), &run.options, nodes), 1); });
    array_free(nodes);
    EXPECT_NE(out.find("Buffering INTERNAL node n\n\t (gate = nand2, UNCONSTRAINED-diff = 10000.00:10000.00)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("INFO: 0 delay traces were required\n"), std::string::npos) << out;
}

TEST_F(NetworkBuffering, AreaRecoveryDownsizesOffTheCriticalPath) {
    /* o1 is far from critical on the large nand2x; o2 is the critical path */
    const char* blif = ".model r\n.inputs a b c d\n.outputs o1 o2\n"
                       ".gate nand2x a=a b=b O=o1\n"
                       ".gate nand2 a=c b=d O=m\n.gate nand2 a=m b=d O=o2\n.end\n";
    buffering_run run(blif, true);
    // The gate is fetched through the output terminal and kept across the recovery, so the later
    // name check depends on the cell being swapped on this same node.
    node_t* o1 = node_get_fanin(run.node("o1"), 0);
    delay_set_parameter(run.node("o1"), DELAY_REQUIRED_RISE, 100.0);
    delay_set_parameter(run.node("o1"), DELAY_REQUIRED_FALL, 100.0);
    // This trace brings the requirement of 100 into the slacks; without it the recovery would work
    // from the old requirement of 0 at o1.
    double before = run.worst_slack();
    double area = sp_get_netw_area(run.network.get());

    EXPECT_EQ(speed_buffer_recover_area(run.network.get(), &run.options), 1);
    EXPECT_STREQ(lib_gate_name(lib_gate_of(o1)), "nand2");
    EXPECT_STREQ(lib_gate_name(lib_gate_of(node_get_fanin(run.node("o2"), 0))), "nand2");
    // The exact difference of 2.0 is the step from nand2x to nand2, so no other gate may change
    // its size.
    EXPECT_DOUBLE_EQ(sp_get_netw_area(run.network.get()), area - 2.0);
    EXPECT_GE(run.worst_slack(), before - 1e-6);
    /* nothing left to recover */
    EXPECT_EQ(speed_buffer_recover_area(run.network.get(), &run.options), 0);
}

TEST_F(NetworkBuffering, AreaRecoveryLeavesUnmappedNetworks) {
    network_ptr network = network_of_blif(
        ".model u\n.inputs a b\n.outputs o\n.names a b o\n11 1\n.end\n");
    // The options are set up by hand and no delay trace is made, so the recovery has to return 0
    // for a network without gates and without prior timing.
    buf_options_t options{};
    buffer_fill_options(&options, 0, nullptr);
    buf_set_buffers(network.get(), 0, &options);
    EXPECT_EQ(speed_buffer_recover_area(network.get(), &options), 0);
    buf_free_buffers(&options);
}

TEST(MaxLoadListing, ListsOnlyOverloadedGates) {
    struct listing_case {
        const char* library;
        const char* expected;
    } cases[] = {
        {"buffering_library.genlib", ""},
        {"load_limited_library.genlib", "Ensuring that max_load constraints are met\nNode n\n"},
    };
    for (const listing_case& c : cases) {
        // The library changes from case to case, so it is read here and not in a fixture, and
        // before the network whose gates are bound to it.
        read_library(c.library);
        buffering_run run(high_fanout_blif(), true);
        network_t* original = network_dup(run.network.get());
        // The result is 0 in both cases, also when a gate is listed: the call reports the
        // overload, and the node count below confirms that nothing is inserted.
        std::string out =
            quorout_of([&] { EXPECT_EQ(sp_satisfy_max_load(run.network.get(), &run.options), 0); });
        EXPECT_EQ(out, c.expected) << c.library;
        EXPECT_EQ(sp_max_load_violation(run.node("n")), *c.expected ? 1 : 0);
        EXPECT_EQ(network_num_internal(run.network.get()), network_num_internal(original));
        network_free(original);
    }
}

// The order kept across buffering steps equals a new search after nodes'
// fanouts were rebuilt one after the other: a buffer taking over all but the
// first fanout (of an input, of an inner node, of an input whose fanouts were
// reached earlier, of a node that also moved among its fanins' fanouts), or
// the inverter node n2 replaced by a new one. A node moved among its fanin's
// fanouts changes what the search sees before it.
TEST(InputOrder, FollowsRebuiltFanouts) {
    // In this network n1 feeds n2, n3 and n5, while a feeds n1, n4 and m, so a buffer has later
    // fanouts to take over and the edits reach nodes on several levels.
    const char* blif = ".model r\n.inputs a b c\n.outputs n4 n5 n3 m\n"
                       ".names a b n1\n11 1\n.names n1 n2\n0 1\n.names n1 c n3\n1- 1\n-1 1\n"
                       ".names n2 n3 a n4\n111 1\n.names n1 b n5\n11 1\n.names a c m\n11 1\n"
                       ".end\n";
    // Edits in turn: a node's name; "+" before it replaces n2 instead, "*"
    // also moves the node to the end of its fanins' fanouts.
    const std::vector<std::vector<std::string>> cases = {
        {"n1", "b"}, {"a", "c"}, {"c", "n1", "a"}, {"+n1", "b", "n1"}, {"*n1", "*n5", "n3"}};
    // Every case starts from a fresh network, but the edits within a case add up, so an order
    // wrongly kept after one edit also shows in the next.
    for (const std::vector<std::string>& edits : cases) {
        network_ptr network = network_of_blif(blif);
        network_t* net = network.get();
        sp_input_order_t order;
        sp_input_order_build(net, &order);
        ASSERT_EQ(order.nodes, sp_nodes_from_input(net));
        for (const std::string& edit : edits) {
            bool replace_inverter = edit[0] == '+', move = edit[0] == '*';
            node_t* node =
                network_find_node(net, edit.c_str() + (replace_inverter || move ? 1 : 0));
            // The flag in the loop condition skips the loop for edits without a star. Patching a
            // pin to the fanin it already has leaves the logic alone and changes just the fanout
            // order.
            for (int i = 0; move && i < node_num_fanin(node); i++)
                node_patch_fanin_index(node, i, node_get_fanin(node, i));
            if (replace_inverter) {
                node_t* old_inverter = network_find_node(net, "n2");
                node_t* inverter = node_literal(node, 0);
                network_add_node(net, inverter);
                for (node_t* fanout : node_fanouts(old_inverter))
                    node_patch_fanin(fanout, old_inverter, inverter);
                // The old inverter is deleted last, once its fanouts have been moved to the new
                // one and nothing reads it any more.
                network_delete_node(net, old_inverter);
            } else {
                // The list is copied before the buffer is created, so the buffer cannot appear in
                // it and be patched to feed itself.
                std::vector<node_t*> fanouts = node_fanouts(node);
                node_t* buffer = node_literal(node, 1);
                network_add_node(net, buffer);
                // Starting at 1 leaves the first fanout on the node: with fanouts x, y and z, x
                // stays and y and z move behind the buffer. A node with one fanout keeps it, and
                // the buffer drives nothing.
                for (size_t i = 1; i < fanouts.size(); i++)
                    node_patch_fanin(fanouts[i], node, buffer);
            }
            // The position is looked up in the order as it was before the edit. The node is sure
            // to be found there, because edits delete n2 and none of the cases names n2.
            int index = (int)(std::find(order.nodes.begin(), order.nodes.end(), node) -
                              order.nodes.begin());
            sp_input_order_refresh(&order, index, move);
            EXPECT_EQ(order.nodes, sp_nodes_from_input(net)) << edits[0] << " then " << edit;
        }
    }

    network_ptr network = network_of_blif(blif);
    node_t* n1 = network_find_node(network.get(), "n1");
    node_t* a = network_find_node(network.get(), "a");
    std::vector<std::pair<node_t*, int>> fanin_records = sp_fanin_records(n1);
    // The fanin is a before and after, yet the records must differ, so comparing them reveals a
    // fanin that moved as well as one that was exchanged.
    node_patch_fanin(n1, a, a);
    EXPECT_NE(sp_fanin_records(n1), fanin_records);
}

} // namespace
