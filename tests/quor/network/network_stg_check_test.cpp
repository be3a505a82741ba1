// The check that a network's logic implements its state transition graph:
// the verdict, the messages of each failure and no BDD left behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../io/io_test_support.h"
#include "error/error.h"
#include "factor/factor.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "stg/stg.h"

namespace {

// Next state = a, z = present state; the table and codes agree with that.
const char machine[] = ".model m\n.inputs a\n.outputs z\n.latch n p 0\n"
                       ".start_kiss\n.i 1\n.o 1\n.p 4\n.s 2\n.r s0\n"
                       "0 s0 s0 0\n1 s0 s1 0\n0 s1 s0 1\n1 s1 s1 1\n.end_kiss\n"
                       ".latch_order p\n.code s0 0\n.code s1 1\n"
                       ".names p z\n1 1\n.names a n\n1 1\n.end\n";

// The lookup goes through the network's own graph, so the network must still hold one when a case
// calls this.
vertex_t* state_named(network_t* network, const char* name) {
    return stg_get_state_by_name(network_stg(network), name);
}

// The first transition's output string, changed in place.
void set_first_output(network_t* network, char bit) {
    // The first entry is the transition written first, "0 s0 s0 0". Only its one output character
    // is overwritten, so the string keeps its length and the graph its storage.
    edge_t* first = (edge_t*)g_get_edges(network_stg(network))->first->data;
    ((char*)g_get_e_slot_static(first, STG_OUTPUT_STRING))[0] = bit;
}

// This line is expected wherever a graph is there to check, whether the check then passes or
// fails; the case without a graph expects no text.
const char checking[] = "Checking to see that the STG covers the network...\n";

class NetworkStgCheck : public io_test::CaughtStreams {};

TEST_F(NetworkStgCheck, VerdictsAndMessages) {
    // The change runs on a freshly read network before any text is measured. The result is 1 for a
    // pass and 0 for a failure; out and err are what the check adds to the two streams, errors
    // what it leaves in the error buffer.
    struct Case {
        const char* title;
        std::function<void(network_t*)> change;
        int result;
        std::string out, err, errors;
    };
    // With n = a and z = p, a wrong row shows at one transition. Coding s1 as "0" breaks "1 s0 s1
    // 0": input 1 makes n 1 where the code wants 0. Coding s1 as "-" breaks "0 s1 s0 1": z follows
    // p, which may now be 0, while the table wants 1.
    const Case cases[] = {
        {"table and logic agree", [](network_t*) {}, 1, checking, "", ""},
        {"no graph",
         [](network_t* n) {
             // The pointer is cleared after the graph is freed, so neither the check nor
             // network_free meets a graph that is gone.
             stg_free(network_stg(n));
             network_set_stg(n, nullptr);
         },
         1, "", "", ""},
        {"a start code one character short",
         [](network_t* n) { stg_set_state_encoding(state_named(n, "s0"), ""); }, 0, checking,
         "network_stg_check: number of latches does not match number of encoding bits", ""},
        {"a source state without a code (the start state coded)",
         [](network_t* n) {
             // The start moves to s1 first. Otherwise the start state itself would have no code,
             // and the row could not reach s0 as the source of a transition.
             stg_set_start(network_stg(n), state_named(n, "s1"));
             stg_set_state_encoding(state_named(n, "s0"), nullptr);
         },
         0, checking, "Network_stg_check:  \nState s0 is missing its encoding\n", ""},
        {"a destination state without a code",
         [](network_t* n) { stg_set_state_encoding(state_named(n, "s1"), nullptr); }, 0, checking,
         "Network_stg_check:  State s1 is missing its encoding\n", ""},
        {"a wrong output bit", [](network_t* n) { set_first_output(n, '1'); }, 0, checking,
         "failed on output node ({z}) (should have been 1)\nPresent state: 0 Input: 0\n",
         "One of the STG edges did not simulate correctly\n"},
        {"a wrong next-state bit",
         [](network_t* n) { stg_set_state_encoding(state_named(n, "s1"), "0"); }, 0, checking,
         "failed on latch output node ({a}) (should have been 0)\nPresent state: 0 Input: 1\n",
         "One of the STG edges did not simulate correctly\n"},
        {"a free code bit: the output must hold for both values",
         [](network_t* n) { stg_set_state_encoding(state_named(n, "s1"), "-"); }, 0, checking,
         "failed on output node ({z}) (should have been 1)\nPresent state: - Input: 0\n",
         "One of the STG edges did not simulate correctly\n"},
        {"a free code bit where the output does not read it",
         [](network_t* n) {
             // A free code for s1 also frees the latch input on both transitions into s1.
             stg_set_state_encoding(state_named(n, "s1"), "-");
             // Both transitions out of s1, the last two of the table, must stop asking for z = 1,
             // since z reads the free bit. With '-' there, the table holds for p = 0 and p = 1.
             edge_t* last = (edge_t*)g_get_edges(network_stg(n))->last->data;
             ((char*)g_get_e_slot_static(last, STG_OUTPUT_STRING))[0] = '-';
             edge_t* third = (edge_t*)g_get_edges(network_stg(n))->last->prev->data;
             ((char*)g_get_e_slot_static(third, STG_OUTPUT_STRING))[0] = '-';
         },
         1, checking, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case reads its own network because the changes damage the graph or its codes.
        io_test::ReadOutcome read = io_test::read_blif_text(machine, "m.blif");
        ASSERT_NE(read.network, nullptr) << read.errors;
        c.change(read.network);
        // The caught streams keep growing from case to case, so the lengths taken here mark where
        // this check's own text begins.
        size_t out_before = io_test::stream_text(quorout).size();
        size_t err_before = io_test::stream_text(quorerr).size();
        // Emptying the buffer here keeps messages from the reading or the change out of the
        // comparison below.
        error_init();
        EXPECT_EQ(network_stg_check(read.network), c.result);
        EXPECT_EQ(io_test::stream_text(quorout).substr(out_before), c.out);
        EXPECT_EQ(io_test::stream_text(quorerr).substr(err_before), c.err);
        // error_string may give null, from which a std::string must not be built; null counts as
        // no message.
        EXPECT_EQ(std::string(error_string() ? error_string() : ""), c.errors);

        /* the manager ended: no node keeps a BDD */
        node_t* node;
        lsGen_t* gen;
        foreach_node(read.network, gen, node) {
            EXPECT_EQ(ntbdd_at_node(node), nullptr) << node->name;
            /* the variable order caches factored forms, which this test
               program's nodes do not free themselves */
            factor_free(node);
        }
        network_free(read.network);
    }
}

// Even the "Checking" line is absent: an empty network gets its 1 before anything is written.
TEST_F(NetworkStgCheck, ANetworkWithoutInputsPassesAtOnce) {
    network_t* network = network_alloc();
    EXPECT_EQ(network_stg_check(network), 1);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(err(), "");
    network_free(network);
}

} // namespace
