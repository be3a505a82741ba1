// Latches of a network: creating them across a connection or between an
// output and an input, control nodes and the real-input and real-output
// queries, deleting, connecting, copying, the special depth-first order, and
// the fatal stops of misuse.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "latch/latch.h"
#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::fanouts_of;
using network_test::invariant_faults;
using network_test::names_of;

// Input a; n = a; m = n' read by output o.
struct Chain {
    // The member initializers run in declaration order, so the network must stay first and each
    // node must follow the ones it reads. There is no destructor: a test that builds a Chain in
    // its own process frees the network itself.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* n = add_internal(network, "n", {a}, {"1"});
    node_t* m = add_internal(network, "m", {n}, {"0"});
    node_t* o = add_output(network, m, "o");
};

// The number that node_is_madeup_name writes is required by the call but not used; the result
// alone tells whether the name is a made-up one.
int is_madeup(node_t* node) {
    int number;
    return node_is_madeup_name(node->name, &number);
}

TEST(NetSeq, LatchAcrossAConnectionCutsItIntoAnOutputAndAnInput) {
    Chain chain;
    network_t* network = chain.network;
    latch_t* latch = nullptr;
    // Both nodes are internal and m reads n, so this takes the cutting form of the call. The path
    // a, n, m, o becomes a, n, new output on one side and new input, m, o on the other, which
    // raises both the input and the output count from 1 to 2.
    network_create_latch(network, &latch, chain.n, chain.m);
    // The checks below go through the latch pointer, so a null one has to end the test here.
    ASSERT_NE(latch, nullptr);

    /* both nodes stay; one output and one input with made-up names appear */
    EXPECT_EQ(network_find_node(network, "n"), chain.n);
    EXPECT_EQ(network_find_node(network, "m"), chain.m);
    EXPECT_EQ(network_num_pi(network), 2);
    EXPECT_EQ(network_num_po(network), 2);
    // The ends are named from the latch's side: latch_input is a primary output of the network,
    // and latch_output is a primary input.
    node_t* input = latch->latch_input;
    node_t* output = latch->latch_output;
    EXPECT_EQ(input->type, NODE_PO);
    EXPECT_EQ(input->fanin[0], chain.n);
    EXPECT_EQ(output->type, NODE_PI);
    EXPECT_TRUE(is_madeup(input));
    EXPECT_TRUE(is_madeup(output));
    EXPECT_EQ(chain.m->fanin[0], output);
    // Each fanout is written as reader and pin. The new output reads n at pin 0, and m is gone
    // from the list because its pin 0 now reads the new input.
    EXPECT_EQ(fanouts_of(chain.n), std::string(input->name) + ":0");

    /* a new record, listed and found from both ends */
    EXPECT_EQ(latch->initial_value, 3);
    EXPECT_EQ(latch->current_value, 3);
    EXPECT_EQ(latch->synch_type, UNKNOWN);
    EXPECT_EQ(latch->control, nullptr);
    EXPECT_EQ(lsLength(network->latch), 1);
    EXPECT_EQ(latch_from_node(input), latch);
    EXPECT_EQ(latch_from_node(output), latch);
    // A node that is no latch end gives null rather than a stop, as long as it belongs to a
    // network.
    EXPECT_EQ(latch_from_node(chain.n), nullptr);
    EXPECT_EQ(network_latch_end(input), output);
    EXPECT_EQ(network_latch_end(output), input);
    EXPECT_EQ(network_latch_end(chain.n), nullptr);
    EXPECT_EQ(network_latch_end(chain.a), nullptr);

    /* real inputs and outputs are the ones of no latch */
    EXPECT_EQ(network_is_real_po(network, chain.o), 1);
    EXPECT_EQ(network_is_real_po(network, input), 0);
    EXPECT_EQ(network_is_real_pi(network, chain.a), 1);
    EXPECT_EQ(network_is_real_pi(network, output), 0);
    // A node of the wrong type is answered with 0: o is an output, so it is no real input, and the
    // internal node n is no real output.
    EXPECT_EQ(network_is_real_pi(network, chain.o), 0);
    EXPECT_EQ(network_is_real_po(network, chain.n), 0);

    /* the same latch again, between its output and input, is the same record */
    latch_t* again = nullptr;
    // Here the arguments are an output and an input already joined to each other, so the existing
    // record is handed back and the list still holds one latch.
    network_create_latch(network, &again, input, output);
    EXPECT_EQ(again, latch);
    EXPECT_EQ(lsLength(network->latch), 1);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(NetSeq, LatchBetweenAnOutputAndAnInputIsMadeOnce) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    node_t* d = add_output(network, a, "d");
    latch_t *first = nullptr, *second = nullptr;
    // With an output and an input given, nothing is cut and no node is made, so the node list
    // below is still a, q, d.
    network_create_latch(network, &first, d, q);
    network_create_latch(network, &second, d, q);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->latch_input, d);
    EXPECT_EQ(first->latch_output, q);
    EXPECT_EQ(lsLength(network->latch), 1);
    // One table entry for each end, d and q, both leading to the same record. The second call adds
    // none.
    EXPECT_EQ(network->latch_table->num_entries, 2);
    EXPECT_EQ(names_of(network->nodes), "a q d");
    network_free(network);
}

// Input a drives output ao and the control output clk; input q and output d
// are joined by a latch clocked by clk.
struct Clocked {
    // The latch closes a loop from q through n and d back to q. It is no combinational cycle,
    // since the latch is not a fanin of any node, and the depth-first orders can therefore run on
    // this network.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    node_t* n = add_internal(network, "n", {a, q}, {"11"});
    node_t* d = add_output(network, n, "d");
    node_t* ao = add_output(network, a, "ao");
    node_t* clk = add_output(network, a, "clk");
    latch_t* latch = nullptr;
    // The body runs after all the member initializers, so d, q and clk exist by now. Setting the
    // control adds clk to the latch table as a third entry beside d and q.
    Clocked() {
        network_create_latch(network, &latch, d, q);
        latch_set_control(latch, clk);
    }
};

TEST(NetSeq, ControlNodesAreInTheTableWithoutARecord) {
    Clocked net;
    network_t* network = net.network;
    EXPECT_EQ(net.latch->control, net.clk);
    EXPECT_EQ(network_is_control(network, net.clk), 1);
    EXPECT_EQ(network_is_control(network, net.ao), 0);
    EXPECT_EQ(network_is_control(network, net.d), 0);
    // The table knows clk, but its entry has no latch record, so a lookup of the latch or of the
    // other end gives null although the node is a control node.
    EXPECT_EQ(latch_from_node(net.clk), nullptr);
    EXPECT_EQ(network_latch_end(net.clk), nullptr);
    EXPECT_EQ(network_is_real_po(network, net.clk), 0);
    EXPECT_EQ(network_is_real_po(network, net.ao), 1);

    /* the control output among a node's fanouts, or an output driver's */
    EXPECT_EQ(network_get_control(network, net.a), net.clk);
    EXPECT_EQ(network_get_control(network, net.ao), net.clk);
    EXPECT_EQ(network_get_control(network, net.n), nullptr);
    EXPECT_EQ(network_get_control(network, net.d), nullptr);

    /* a control entry stays when its latch goes; the ends leave the table */
    network_delete_latch(network, net.latch);
    EXPECT_EQ(lsLength(network->latch), 0);
    EXPECT_EQ(network->latch_table->num_entries, 1);
    EXPECT_EQ(network_is_control(network, net.clk), 1);
    EXPECT_EQ(network_is_real_po(network, net.d), 1);
    EXPECT_EQ(network_is_real_pi(network, net.q), 1);
    EXPECT_EQ(network_num_po(network), 3);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(NetSeq, SpecialOrderTakesTheControlOutputsFirst) {
    Clocked net;
    // The plain order follows the output list d, ao, clk. The special one starts from clk, which
    // brings a forward; when d is reached a is already placed, so only q, n and d follow, then ao.
    EXPECT_EQ(names_of(network_dfs(net.network)), "a q n d ao clk");
    EXPECT_EQ(names_of(network_special_dfs(net.network)), "a clk q n d ao");
    network_free(net.network);
}

TEST(NetSeq, ConnectRepointsTheReadersAndDeletesBothEnds) {
    Chain chain;
    network_t* network = chain.network;
    // k reads n on two pins so that one of them can be moved to the new input while the other
    // stays on n.
    node_t* k = add_internal(network, "k", {chain.n, chain.n}, {"10"});
    add_output(network, k, "ko");
    node_t *output, *input;
    // This makes the same cut as a latch across the connection, but without a latch record. Only
    // m's pin moves to the new input; k still reads n on both pins.
    network_disconnect(chain.n, chain.m, &output, &input);
    // Moving pin 1 alone gives the new input two readers in different nodes, both of which the
    // reconnection has to repoint.
    node_patch_fanin_index(k, 1, input);
    EXPECT_EQ(fanouts_of(input), "m:0 k:1");
    EXPECT_EQ(invariant_faults(network), "");

    // The driver of the output is n, and n cannot be reached from the input, whose cone is m, o, k
    // and ko, so the cycle check lets this pass. Both end nodes are deleted, so neither pointer
    // may be used afterwards.
    network_connect(output, input);
    EXPECT_EQ(chain.m->fanin[0], chain.n);
    EXPECT_EQ(k->fanin[1], chain.n);
    // k:0 never left n. The readers taken over from the input come after it, in the order they had
    // there: m:0, then k:1.
    EXPECT_EQ(fanouts_of(chain.n), "k:0 m:0 k:1");
    EXPECT_EQ(network_num_pi(network), 1);
    EXPECT_EQ(network_num_po(network), 2);
    EXPECT_EQ(names_of(network->nodes), "a n m o k ko");
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(NetSeq, CopyCarriesTheLatchesOntoTheCopiedEnds) {
    Clocked net;
    // These values differ from the 3, 3 and UNKNOWN of a new record, so a copy that left the
    // fields at their defaults would fail the checks below.
    net.latch->initial_value = 0;
    net.latch->current_value = 1;
    net.latch->synch_type = RISING_EDGE;
    // Any address serves as the gate here, because the test only compares the pointer.
    net.latch->gate = reinterpret_cast<lib_gate_t*>(&net);
    node_t* b = add_input(net.network, "b");
    latch_t* plain = nullptr;
    // A second latch, from the new output e to b, has no control, which checks that the copy does
    // not invent one.
    network_create_latch(net.network, &plain, add_output(net.network, net.n, "e"), b);

    network_t* copy = network_dup(net.network);
    ASSERT_EQ(lsLength(copy->latch), 2);
    // The copy lists its latches in the source's order, so the clocked one is first and the plain
    // one last.
    latch_t* copied = (latch_t*)copy->latch->first->data;
    latch_t* copied_plain = (latch_t*)copy->latch->last->data;
    EXPECT_NE(copied, net.latch);
    // The copy field of a source node leads to its counterpart. These checks read source nodes and
    // latches, so they must come before the source network is freed.
    EXPECT_EQ(copied->latch_input, net.d->copy);
    EXPECT_EQ(copied->latch_output, net.q->copy);
    EXPECT_EQ(copied->control, net.clk->copy);
    EXPECT_EQ(copied->initial_value, 0);
    EXPECT_EQ(copied->current_value, 1);
    EXPECT_EQ(copied->synch_type, RISING_EDGE);
    // The gate pointer is shared by both records; what it points to is not duplicated.
    EXPECT_EQ(copied->gate, net.latch->gate);
    EXPECT_EQ(copied_plain->latch_input, plain->latch_input->copy);
    EXPECT_EQ(copied_plain->control, nullptr);
    // Two ends for each of the two latches, d, q, e and b, plus the control clk.
    EXPECT_EQ(copy->latch_table->num_entries, 5);

    /* the copy stands alone once the source is gone */
    network_free(net.network);
    EXPECT_EQ(latch_from_node(copied->latch_output), copied);
    EXPECT_EQ(network_is_control(copy, copied->control), 1);
    EXPECT_EQ(invariant_faults(copy), "");
    network_free(copy);
}

// One misuse with the report it must end in. The source and line are matched exactly, so moving a
// fatal stop within network/net_seq or latch/latch means updating its number in the table below.
struct FatalCase {
    const char* what;
    std::function<void()> run;
    const char* source;
    int line;
    const char* message;
};

TEST(NetSeqDeath, MisuseStopsWithItsMessage) {
    const FatalCase cases[] = {
        {"a latch with a node of another network",
         [] {
             Chain chain;
             latch_t* latch;
             // The fresh network passed here is not the one that n and m belong to. The latch
             // pointer can stay unset because the call stops before anything reads it.
             network_create_latch(network_alloc(), &latch, chain.n, chain.m);
         },
         "network/net_seq", 42,
         "network_create_latch: nodes must both belong to the given network"},
        {"a latch between two inputs",
         [] {
             Chain chain;
             latch_t* latch;
             network_create_latch(chain.network, &latch, chain.a, add_input(chain.network, "b"));
         },
         "network/net_seq", 58,
         "network_create_latch: latch cannot be added between those two node types"},
        {"a latch from the input of another latch",
         [] {
             Clocked net;
             latch_t* latch;
             // d is already joined to q, and the partner is a new input, so this is not the
             // repeated pair that would return the existing record.
             network_create_latch(net.network, &latch, net.d, add_input(net.network, "b"));
         },
         "network/net_seq", 68, "network_create_latch: input node is already part of a latch"},
        {"a latch to the output of another latch",
         [] {
             Clocked net;
             latch_t* latch;
             // ao belongs to no latch, so the check of the output node passes and the one on q
             // stops the call.
             network_create_latch(net.network, &latch, net.ao, net.q);
         },
         "network/net_seq", 71, "network_create_latch: output node is already part of a latch"},
        {"deleting a latch without an input",
         [] {
             // A new latch has no ends yet, and that is tested before the latch is looked for in
             // the network.
             latch_t* latch = latch_alloc();
             network_delete_latch(network_alloc(), latch);
         },
         "network/net_seq", 88, "network_delete_latch: attempt to delete latch with no input"},
        {"deleting another network's latch",
         [] {
             Clocked net;
             network_delete_latch(network_alloc(), net.latch);
         },
         "network/net_seq", 91, "network_delete_latch: attempt to delete latch not in network"},
        {"a latch input missing from the table",
         [] {
             Clocked net;
             char* key = (char*)net.d;
             // The key is passed by address, hence the local variable. The latch keeps its ends
             // and its place in the network's list, so the earlier checks pass and the gap shows
             // only when the entry for d is to be removed.
             st_delete(net.network->latch_table, &key, nullptr);
             network_delete_latch(net.network, net.latch);
         },
         "network/net_seq", 117, "network_delete_latch_gen: latch input not in the table"},
        {"a latch output missing from the table",
         [] {
             Clocked net;
             char* key = (char*)net.q;
             // With only q's entry gone, the removal of d's entry succeeds first and the stop
             // comes at the next one.
             st_delete(net.network->latch_table, &key, nullptr);
             network_delete_latch(net.network, net.latch);
         },
         "network/net_seq", 121, "network_delete_latch_gen: latch_output not in the table"},
        {"disconnecting nodes of two networks",
         [] {
             Chain chain;
             node_t *po, *pi;
             network_disconnect(chain.n, add_input(network_alloc(), "x"), &po, &pi);
         },
         "network/net_seq", 140,
         "network_disconnect: node1 and node2 do not belong to the same network"},
        {"disconnecting nodes of no network",
         [] {
             node_t *po, *pi;
             // Neither node has a network, so the test for the same network finds them equal and
             // the later test for having one at all stops the call.
             network_disconnect(node_alloc(), node_alloc(), &po, &pi);
         },
         "network/net_seq", 143, "network_disconnect: node1 and node2 do not belong to a network"},
        {"connecting nodes of two networks",
         [] {
             Chain chain;
             network_connect(chain.o, add_input(network_alloc(), "x"));
         },
         "network/net_seq", 170,
         "network_connect: node1 and node2 do not belong to the same network"},
        {"connecting nodes of no network", [] { network_connect(node_alloc(), node_alloc()); },
         "network/net_seq", 173, "network_connect: node1 and node2 do not belong to a network"},
        {"connecting from a node that is no output",
         [] {
             Chain chain;
             network_connect(chain.n, chain.a);
         },
         "network/net_seq", 176, "network_connect: node1 not a PRIMARY OUTPUT"},
        {"connecting to a node that is no input",
         [] {
             Chain chain;
             network_connect(chain.o, chain.n);
         },
         "network/net_seq", 179, "network_connect: node2 not a PRIMARY INPUT"},
        {"connecting an output whose driver is reached from the input",
         [] {
             Chain chain;
             // o is driven by m, which depends on a through n. Joining them would make n read m
             // while m reads n.
             network_connect(chain.o, chain.a);
         },
         "network/net_seq", 190,
         "network_connect: connection would result in combinational cycles"},
        {"connecting an output whose driver reads the input",
         [] {
             Chain chain;
             // The driver is n itself, so n would become its own fanin.
             network_connect(add_output(chain.network, chain.n, "no"), chain.a);
         },
         "network/net_seq", 190,
         "network_connect: connection would result in combinational cycles"},
        {"connecting an output that the input drives",
         [] {
             Chain chain;
             // The shortest case: the driver of ao is the very input to be replaced.
             network_connect(add_output(chain.network, chain.a, "ao"), chain.a);
         },
         "network/net_seq", 190,
         "network_connect: connection would result in combinational cycles"},
        {"a control node of no network", [] { latch_set_control(latch_alloc(), node_alloc()); },
         "latch/latch", 96, "latch_set_control:  node not part of network"},
        {"the latch of a node of no network", [] { latch_from_node(node_alloc()); }, "latch/latch",
         113, "latch_from_node: node not part of a network"},
        {"the latch end of a node of no network", [] { network_latch_end(node_alloc()); },
         "latch/latch", 131, "latch_end: node not part of a network"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string report = std::string("Fatal error: file ") + c.source + ", line " +
                             std::to_string(c.line) + "\n" + c.message + "\n";
        // Each case runs in a child process, which the abort ends, so the networks it builds need
        // no freeing and cannot disturb the next case. The report is matched as a pattern against
        // the child's error output, which is why the text goes through exact.
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), quor_test::exact(report));
    }
}

TEST(NetSeqDeath, QueriesStopOnANodeOfAnotherNetwork) {
    const std::function<void(network_t*, node_t*)> queries[] = {
        [](network_t* network, node_t* node) { network_is_real_po(network, node); },
        [](network_t* network, node_t* node) { network_is_real_pi(network, node); },
        [](network_t* network, node_t* node) { network_is_control(network, node); },
        [](network_t* network, node_t* node) { network_get_control(network, node); },
    };
    for (const auto& query : queries) {
        // Both an input and an output of the other network are tried, because a type test returns
        // at once for the wrong kind: network_is_real_po gets past x and stops only at y, while
        // network_is_real_pi already stops at x.
        EXPECT_EXIT(
            {
                Chain chain;
                node_t* foreign_input = add_input(network_alloc(), "x");
                query(chain.network, foreign_input);
                query(chain.network, add_output(foreign_input->network, foreign_input, "y"));
            },
            testing::KilledBySignal(SIGABRT), quor_test::exact(""));
    }

    /* the type tests look nothing up for a node of another type */
    Chain chain;
    node_t* foreign_input = add_input(network_alloc(), "x");
    // This runs in the test's own process, since the call returns: x is an input, so the answer is
    // 0 before its network matters.
    EXPECT_EQ(network_is_real_po(chain.network, foreign_input), 0);
    network_free(foreign_input->network);
    network_free(chain.network);
}

} // namespace
