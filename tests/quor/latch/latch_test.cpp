// The latch record: comparison, control nodes that are latch ends already,
// and the `print_latch` command.
#include <gtest/gtest.h>

#include <string>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "latch/latch.h"
#include "network/network.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Checks the latch record on its own and through the command that prints it. The first two tests
// compare, link and free records directly, changing one field at a time. The print tests build a
// network with two latches and run the command in a child process, which hands back its status,
// output and error text. Records made by latch_alloc are freed by the test, while those made by
// network_create_latch are left to the network.
TEST(Latch, EqualityComparesValuesTypeControlAndGate) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* clk = add_output(network, a, "clk");
    latch_t* first = latch_alloc();
    latch_t* second = latch_alloc();
    EXPECT_EQ(latch_equal(first, second), 1);

    /* ends and current values do not count */
    first->latch_input = clk;
    // Only the first record gets an input and a current value, so a comparison that looked at
    // either would fail here.
    first->current_value = 1;
    EXPECT_EQ(latch_equal(first, second), 1);

    second->initial_value = 0;
    EXPECT_EQ(latch_equal(first, second), 0);
    // Goes back to 3, the value of a fresh record, before the type is changed. Otherwise the next
    // inequality could come from the value alone.
    second->initial_value = 3;
    second->synch_type = FALLING_EDGE;
    EXPECT_EQ(latch_equal(first, second), 0);
    second->synch_type = UNKNOWN;
    // The address of the record serves as a gate pointer that merely differs from null. It points
    // at no real gate, so it must not be followed, and it is cleared again before the record is
    // freed.
    second->gate = reinterpret_cast<lib_gate_t*>(second);
    EXPECT_EQ(latch_equal(first, second), 0);
    second->gate = nullptr;
    // With the control on one side only the records differ; once both name the same node they are
    // equal again.
    latch_set_control(second, clk);
    EXPECT_EQ(latch_equal(first, second), 0);
    latch_set_control(first, clk);
    EXPECT_EQ(latch_equal(first, second), 1);
    // Both records still refer to clk, so they go before the network that holds the node. Freeing
    // a null record is accepted too.
    latch_free(first);
    latch_free(second);
    latch_free(nullptr);
    network_free(network);
}

// Node d is already the input of a latch when a second record takes it as control. Looking up d
// must still give the first latch, and d must not count as a control node.
TEST(Latch, ControlThatIsALatchEndKeepsItsRecord) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    node_t* d = add_output(network, a, "d");
    latch_t* latch;
    network_create_latch(network, &latch, d, q);
    // This record is never added to the network, so network_free does not cover it and the test
    // frees it.
    latch_t* other = latch_alloc();
    latch_set_control(other, d);
    EXPECT_EQ(latch_from_node(d), latch);
    EXPECT_EQ(network_is_control(network, d), 0);
    // Taking the control away again leaves a null pointer in the record, which is then freed
    // without a link to d.
    latch_set_control(other, nullptr);
    EXPECT_EQ(other->control, nullptr);
    latch_free(other);
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* print_latch                                                               */
/* ------------------------------------------------------------------------ */

// Input a; n = a'; the latch from n's output d to input q (initial and
// current value 0, rising edge); a second latch from e (of n) to r, clocked
// by clk (of a) when `clocked`.
network_t* two_latches(bool clocked) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    node_t* r = add_input(network, "r");
    node_t* n = add_internal(network, "n", {a}, {"0"});
    // The table row "11" makes m the AND of the two latch outputs q and r.
    node_t* m = add_internal(network, "m", {q, r}, {"11"});
    add_output(network, m, "o");
    latch_t* latch;
    network_create_latch(network, &latch, add_output(network, n, "d"), q);
    latch->initial_value = 0;
    latch->current_value = 0;
    latch->synch_type = RISING_EDGE;
    // The input e is driven by m, which also drives the output o. Since m reads r, this latch
    // feeds back into itself.
    network_create_latch(network, &latch, add_output(network, m, "e"), r);
    // Only the initial value is set. Current value and type stay as created and print as `3` and
    // `un`.
    latch->initial_value = 1;
    if (clocked)
        latch_set_control(latch, add_output(network, a, "clk"));
    return network;
}

TEST(PrintLatch, LatchesPrintOnQuorout) {
    struct Case {
        const char* line;
        bool clocked;
        int status;
        const char* out;
        const char* err;
    };
    // Either end names a latch: `r d` gives the second latch by its output and then the first by
    // its input, in the order of the arguments. A node that is no latch end gets a line on the
    // normal output and the command goes on. An unknown name still returns 0, with its message on
    // the error stream, while an unknown option returns 1.
    const Case cases[] = {
        {"print_latch", false, 0,
         "input: {n} output: q init val: 0 cur val: 0 type: re control: none\n"
         "input: {e} output: r init val: 1 cur val: 3 type: un control: none\n",
         ""},
        {"print_latch -s", false, 0,
         "input: {n} output: q init val: 0 cur val: 0\n"
         "input: {e} output: r init val: 1 cur val: 3\n",
         ""},
        {"print_latch", true, 0,
         "input: {n} output: q init val: 0 cur val: 0 type: re control: none\n"
         "input: {e} output: r init val: 1 cur val: 3 type: un control: {a}\n",
         ""},
        {"print_latch -s r d", false, 0,
         "input: {e} output: r init val: 1 cur val: 3\n"
         "input: {n} output: q init val: 0 cur val: 0\n",
         ""},
        {"print_latch a q", false, 0,
         "\tNode a is not a latch input or output\n"
         "input: {n} output: q init val: 0 cur val: 0 type: re control: none\n",
         ""},
        {"print_latch zz", false, 0, "", "'zz' not found\n"},
        {"print_latch -x", false, 1, "",
         "print_latch: unknown option x\nusage: print_latch [-s] n1 n2 ... \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case has a process of its own, so environment, network and captured output start
        // fresh. The value returned by the lambda becomes the run's status.
        quor_test::ChildRun run = quor_test::run_in_child([&c] {
            quor_test::start_environment();
            // The network is built after the environment starts and freed before it stops.
            network_t* network = two_latches(c.clocked);
            // The command receives the address of the network pointer, and the same variable is
            // used for the free afterwards.
            int status = com_execute(&network, c.line);
            network_free(network);
            quor_test::stop_environment();
            return status;
        });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
