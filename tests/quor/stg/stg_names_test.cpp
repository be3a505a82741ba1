// Names of a state transition graph taken from the network that carries it
// (built through the network operations or read from BLIF), the record of
// the network's single clock, and networks that carry a graph: attaching,
// copying and releasing it with the network.
#include <gtest/gtest.h>

#include <string>

#include "../io/io_test_support.h"
#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "clock/clock.h"
#include "latch/latch.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_output;
using stg_test::clock_text;
using stg_test::int_slot;
using stg_test::machine;
using stg_test::names_text;

// A latch from the output d to the input q whose control output c is driven
// by the input clk, the network's clock.
void add_clocked_latch(network_t* network, node_t* d, node_t* q, node_t* clk) {
    // The control output c sits beside the real outputs of the network, so code that counts real
    // outputs has to leave it out, as it does the latch input d.
    node_t* c = add_output(network, clk, "c");
    latch_t* latch;
    network_create_latch(network, &latch, d, q);
    latch_set_control(latch, c);
    // The clock takes the name of the input node; this shared name is what links the two.
    clock_add_to_network(network, clock_create(clk->name));
}

// Inputs b, clk, a and the latch output q; outputs f, the latch input d and
// the control output c.
network_t* sequential_network() {
    // Of the four inputs, q belongs to the latch and clk to the clock, leaving b and a; of the
    // three outputs, d and c go, leaving f. With clk between them and b ahead of a, the expected
    // "b a" shows that the clock is skipped and that creation order is kept, not sorted.
    network_t* network = network_alloc();
    node_t* b = add_input(network, "b");
    node_t* clk = add_input(network, "clk");
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    add_output(network, b, "f");
    add_clocked_latch(network, add_output(network, a, "d"), q, clk);
    return network;
}

// Inputs clk and q, outputs d and c: nothing but the latch and its clock.
network_t* latch_only_network() {
    // Nothing is left once the latch ends, the clock and its control are taken away, so naming
    // must treat this network like an empty one.
    network_t* network = network_alloc();
    node_t* clk = add_input(network, "clk");
    node_t* q = add_input(network, "q");
    add_clocked_latch(network, add_output(network, q, "d"), q, clk);
    return network;
}

// A graph of one state with the given widths and no names.
stg_t* bare_machine(int inputs, int outputs) {
    // The null is the state's missing encoding. With no edges either, the two widths are what a
    // naming test can depend on.
    return machine(inputs, outputs, {{"s", nullptr}}, {});
}

struct NamesCase {
    const char* what;
    // A function and not a network, so that each case builds and frees its own; network_alloc
    // itself serves as the empty one.
    network_t* (*network)();
    // The widths of the graph, to be set against the real inputs and outputs of the network.
    int inputs, outputs, verbose;
    int result;
    const char* input_names;
    const char* output_names;
    const char* errors;
};

TEST(StgSaveNames, NamesComeFromTheRealInputsAndOutputs) {
    const char* output_note = "Number of outputs in the STG and the BLIF file do not match.\n"
                              "Output names from the BLIF file are ignored.\n";
    const char* input_note = "Number of inputs in the STG and the BLIF file do not match.\n"
                             "Input names from the BLIF file are ignored.\n";
    // The network has 2 real inputs and 1 real output. Outputs are dealt with first: a mismatch
    // there is told even when quiet and leaves both name lists unset, while an input mismatch
    // comes after "f" was stored and is told when verbose. A network with no real inputs or
    // outputs is no mismatch; numbered names fill the graph's widths, such as IN_0 and IN_1 for 2
    // inputs.
    const NamesCase cases[] = {
        {"matching counts", sequential_network, 2, 1, 1, 0, "b a", "f", ""},
        {"an output mismatch stops at once", sequential_network, 2, 2, 0, 1, "(none)", "(none)",
         output_note},
        {"an input mismatch, verbose", sequential_network, 3, 1, 1, 1, "(none)", "f", input_note},
        {"an input mismatch, quiet", sequential_network, 1, 1, 0, 1, "(none)", "f", ""},
        {"an empty network", network_alloc, 2, 3, 1, 0, "IN_0 IN_1", "OUT_0 OUT_1 OUT_2", ""},
        {"latch ends and the clock only", latch_only_network, 1, 2, 1, 0, "IN_0", "OUT_0 OUT_1",
         ""},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = c.network();
        stg_t* stg = bare_machine(c.inputs, c.outputs);
        // No case expects -1, so a call that never stored its result would show.
        int result = -1;
        auto streams =
            quor_test::quor_streams_of([&] { result = stg_save_names(network, stg, c.verbose); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(names_text(stg_get_names(stg, 1)), c.input_names);
        EXPECT_EQ(names_text(stg_get_names(stg, 0)), c.output_names);
        EXPECT_EQ(streams.first, "");
        EXPECT_EQ(streams.second, c.errors);
        // The graph was never attached to the network, so each is released by itself.
        stg_free(stg);
        network_free(network);
    }
}

TEST(StgSaveNames, NamesAlreadyThereStayAndNothingIsMissingWithoutANetwork) {
    network_t* network = sequential_network();
    // These widths agree with the network, so it is the names already present, not a mismatch,
    // that keep "b a" and "f" out.
    stg_t* stg = bare_machine(2, 1);
    stg_set_names(stg, stg_test::name_array({"x", "y"}), 1);
    stg_set_names(stg, stg_test::name_array({"z"}), 0);
    EXPECT_EQ(stg_save_names(network, stg, 1), 0);
    EXPECT_EQ(names_text(stg_get_names(stg, 1)), "x y");
    EXPECT_EQ(names_text(stg_get_names(stg, 0)), "z");
    stg_free(stg);

    // Widths of 5 would be a mismatch for this network. With a null network or a null graph the
    // result is still 0, and not even numbered names are made.
    stg = bare_machine(5, 5);
    EXPECT_EQ(stg_save_names(nullptr, stg, 1), 0);
    EXPECT_EQ(stg_save_names(network, nullptr, 1), 0);
    EXPECT_EQ(names_text(stg_get_names(stg, 1)), "(none)");
    stg_free(stg);
    network_free(network);
}

TEST(StgSaveNames, TheSingleClockIsRecordedForTheCurrentSetting) {
    network_t* network = sequential_network();
    clock_rec_t* clk = clock_get_by_name(network, "clk");
    // Each row holds the cycle time, then rise and fall for the nominal, lower and upper values.
    // The setting constants index the rows directly, so they have to be 0 for the specification
    // and 1 for working.
    const double values[2][7] = {{100, 10, 60, 9, 58, 11, 62}, {50, 5, 30, 4, 29, 6, 31}};
    for (int setting : {CLOCK_SPECIFICATION, CLOCK_WORKING}) {
        // The calls below take no setting of their own and write to the current one, so it must be
        // selected first. The loop ends on working, which is why the first record below starts
        // with 50.
        clock_set_current_setting(network, setting);
        const double* v = values[setting];
        clock_set_cycletime(network, v[0]);
        clock_set_parameter(clk, CLOCK_RISE, CLOCK_NOMINAL, v[1]);
        clock_set_parameter(clk, CLOCK_FALL, CLOCK_NOMINAL, v[2]);
        clock_set_parameter(clk, CLOCK_RISE, CLOCK_LOWER_RANGE, v[3]);
        clock_set_parameter(clk, CLOCK_FALL, CLOCK_LOWER_RANGE, v[4]);
        clock_set_parameter(clk, CLOCK_RISE, CLOCK_UPPER_RANGE, v[5]);
        clock_set_parameter(clk, CLOCK_FALL, CLOCK_UPPER_RANGE, v[6]);
    }

    /* the record is replaced; the edge kind stays */
    stg_t* stg = bare_machine(2, 1);
    // A marker value: finding -1 after both saves shows that recording the clock leaves this slot
    // alone.
    stg_test::set_int_slot(stg, STG_EDGE_KIND, -1);
    EXPECT_EQ(stg_save_names(network, stg, 0), 0);
    EXPECT_EQ(clock_text(stg), "clk 50 5 30 4 29 6 31");
    clock_set_current_setting(network, CLOCK_SPECIFICATION);
    // The names were filled by the first call, yet the clock is recorded anew: present names do
    // not cut the call short.
    EXPECT_EQ(stg_save_names(network, stg, 0), 0);
    EXPECT_EQ(clock_text(stg), "clk 100 10 60 9 58 11 62");
    EXPECT_EQ(int_slot(stg, STG_EDGE_KIND), -1);
    stg_free(stg);

    /* with a second clock there is no single clock to record */
    add_input(network, "clk2");
    clock_add_to_network(network, clock_create("clk2"));
    // A fresh graph, so that "(none)" below means nothing was recorded, not that an older record
    // was cleared.
    stg = bare_machine(2, 1);
    EXPECT_EQ(stg_save_names(network, stg, 0), 0);
    EXPECT_EQ(names_text(stg_get_names(stg, 1)), "b a"); // 5 inputs - 1 latch - 2 clocks
    EXPECT_EQ(clock_text(stg), "(none)");
    stg_free(stg);
    network_free(network);
}

TEST(StgSaveNames, ANetworkReadFromBlif) {
    io_test::ReadOutcome read = io_test::read_blif_text(".model m\n"
                                                        ".inputs b a\n"
                                                        ".outputs f g\n"
                                                        ".clock clk\n"
                                                        ".cycle 20\n"
                                                        ".latch d q re clk 0\n"
                                                        ".names a q d\n11 1\n"
                                                        ".names b q f\n1- 1\n-1 1\n"
                                                        ".names q g\n0 1\n"
                                                        ".end\n");
    ASSERT_EQ(read.status, 1) << read.errors;
    stg_t* stg = bare_machine(2, 2);
    EXPECT_EQ(stg_save_names(read.network, stg, 1), 0);
    EXPECT_EQ(names_text(stg_get_names(stg, 1)), "b a");
    EXPECT_EQ(names_text(stg_get_names(stg, 0)), "f g");
    // The 20 comes from the .cycle line; the edge times after it are left open.
    EXPECT_EQ(clock_text(stg).substr(0, 7), "clk 20 ");
    stg_free(stg);
    network_free(read.network);
}

TEST(NetworkStg, AttachingFillsMissingNames) {
    network_t* network = sequential_network();
    EXPECT_EQ(network_stg(network), nullptr);
    stg_t* stg = bare_machine(2, 1);
    // Input names alone are given, so one attachment shows both sides: "x y" is kept and the
    // missing output name is filled with "f".
    stg_set_names(stg, stg_test::name_array({"x", "y"}), 1);
    auto streams = quor_test::quor_streams_of([&] { network_set_stg(network, stg); });
    EXPECT_EQ(network_stg(network), stg);
    EXPECT_EQ(names_text(stg_get_names(stg, 1)), "x y");
    EXPECT_EQ(names_text(stg_get_names(stg, 0)), "f");
    EXPECT_EQ(streams.second, "");

    /* the verbose flag is set: an input mismatch is told */
    stg_t* wide = bare_machine(4, 1);
    streams = quor_test::quor_streams_of([&] { network_set_stg(network, wide); });
    EXPECT_EQ(streams.second, "Number of inputs in the STG and the BLIF file do not match.\n"
                              "Input names from the BLIF file are ignored.\n");
    // The mismatch costs the graph its input names, not its place: it is attached all the same.
    EXPECT_EQ(network_stg(network), wide);
    // Neither replacing nor detaching releases a graph: wide displaced stg, null displaces wide,
    // and both are freed by hand below. Detaching comes first so that network_free does not
    // release wide as well.
    network_set_stg(network, nullptr);
    EXPECT_EQ(network_stg(network), nullptr);
    stg_free(stg);
    stg_free(wide);
    network_free(network);
}

TEST(NetworkStg, CopiesOfTheNetworkCarryIndependentGraphs) {
    network_t* network = sequential_network();
    stg_t* stg = machine(2, 1, {{"s0", "0"}, {"s1", "1"}}, {{0, 1, "1-", "1"}, {1, 0, "--", "0"}});
    network_set_stg(network, stg);
    // Taken as text before the loop, since the original graph goes away with its network in the
    // first round.
    const std::string states = stg_test::states_text(stg);
    const std::string transitions = stg_test::transitions_text(stg);

    /* a chain of copies, each made from the last and the last released */
    for (int round = 0; round < 5; round++) {
        // Each source is freed as soon as it is copied, so a copy that still shared storage with
        // it would be reading released memory by the next round or the comparison below.
        network_t* copy = network_dup(network);
        network_free(network);
        network = copy;
    }
    stg_t* copied = network_stg(network);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(stg_test::states_text(copied), states);
    EXPECT_EQ(stg_test::transitions_text(copied), transitions);
    // The machine was built without names; these were filled in when it was attached, and must
    // come through the copies.
    EXPECT_EQ(names_text(stg_get_names(copied, 1)), "b a");
    EXPECT_EQ(names_text(stg_get_names(copied, 0)), "f");
    // The start state must be the copy's own first vertex; a pointer carried over from the source
    // graph would fail here.
    EXPECT_EQ(g_get_g_slot_static(copied, STG_START_STATE), stg_test::state_at(copied, 0));
    network_free(network);
}

} // namespace
