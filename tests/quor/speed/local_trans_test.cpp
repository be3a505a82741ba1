// The table of local transformations and the selection: defaults, choosing
// by name, the counts and lookups by index, the unfinished slack evaluation,
// and the timing walks on very deep networks.
#include <string>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

// Checks the table of local transformations and the selection of rows taken from it, then runs the
// timing walks on small networks and on one very deep chain. The helpers change the selection by
// name and read it back as one string of active names. The selection lives in the package and
// outlasts a test, so the tests that choose other rows put the default back at their end. The
// environment is started once, while this constant is initialized, before the tests run.
const bool started = quor_test::start_environment_once();

// The names of the active rows of the current selection.
std::string active_names() {
    std::string names;
    // A call with no names returns the present selection unchanged, so reading it here does not
    // disturb what a test has chosen.
    array_t* selection = sp_get_local_trans(0, nullptr);
    for (int i = 0; i < array_length(selection); i++) {
        local_trans_t* row = array_item(local_trans_t*, selection, i);
        // Each active name is followed by a space, so one active row gives "divisor " and none
        // gives an empty string.
        if (row->on)
            names += std::string(row->name) + " ";
    }
    return names;
}

// Selects the named rows (the default "divisor" alone when none is given).
void select(std::vector<const char*> names) {
    // An empty call would keep the old selection, so going back to the default needs the name
    // spelled out.
    if (names.empty())
        names = {"divisor"};
    // The vector's storage serves as the argument array and has to live only until the call
    // returns.
    sp_get_local_trans((int)names.size(), (char**)names.data());
}

TEST(LocalTrans, TheTableInItsOrderWithDivisorAloneOn) {
    const char* const names[] = {"noalg",   "repower",  "fanout",    "duplicate",
                                 "and_or",  "divisor",  "2c_kernel", "comp_div",
                                 "comp_2c", "cofactor", "bypass",    "dualize"};
    // The loop indexes names up to SP_NUM_LOCAL_TRANS, so a row added to the table needs an entry
    // here at the same position.
    for (int i = 0; i < SP_NUM_LOCAL_TRANS; i++) {
        EXPECT_STREQ(local_transforms[i].name, names[i]);
        EXPECT_EQ(local_transforms[i].on, i == 5 ? 1 : 0) << names[i];
        EXPECT_NE(local_transforms[i].optimize, nullptr);
    }
    EXPECT_EQ(local_transforms[1].type, 1);
    EXPECT_EQ(local_transforms[3].group, 1);
    EXPECT_EQ(local_transforms[11].type, 2);
    EXPECT_EQ(local_transforms[11].delay_func, new_delay_slack);
    EXPECT_EQ(local_transforms[2].delay_func, new_delay_required);
}

TEST(LocalTrans, SelectingByName) {
    select({});
    EXPECT_EQ(active_names(), "divisor ");
    select({"fanout", "repower"});
    // The rows come back in table order, repower at 1 and fanout at 2, whatever order they were
    // asked for.
    EXPECT_EQ(active_names(), "repower fanout ");
    /* an empty call keeps the selection */
    sp_get_local_trans(0, nullptr);
    EXPECT_EQ(active_names(), "repower fanout ");
    select({"nosuch"});
    // An unknown name is still a new selection: it turns the earlier rows off and turns nothing
    // on.
    EXPECT_EQ(active_names(), "");
    select({});
}

TEST(LocalTrans, CountsAndLookupsOfTheSelection) {
    select({});
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    EXPECT_EQ(sp_num_active_local_trans(&options), 1);
    // Only divisor is on, and it is of type 0. Repower has type 1 and dualize type 2, but both are
    // off and count as 0; type 3 gives -1 instead of a count.
    const int expected[] = {1, 0, 0, -1};
    for (int type = 0; type < 4; type++)
        EXPECT_EQ(sp_num_local_trans_of_type(&options, type), expected[type]) << type;
    // Valid indexes run from 0 to 11; the values just outside on both sides give null.
    EXPECT_EQ(sp_local_trans_from_index(&options, -1), nullptr);
    EXPECT_EQ(sp_local_trans_from_index(&options, 12), nullptr);
    // The lookup goes by position and ignores whether the row is on: dualize is found although
    // only divisor is active.
    ASSERT_NE(sp_local_trans_from_index(&options, 11), nullptr);
    EXPECT_STREQ(sp_local_trans_from_index(&options, 11)->name, "dualize");

    /* without a selection nothing is counted or found */
    options.local_trans = nullptr;
    EXPECT_EQ(sp_num_active_local_trans(&options), 0);
    EXPECT_EQ(sp_num_local_trans_of_type(&options, 0), 0);
    EXPECT_EQ(sp_local_trans_from_index(&options, 0), nullptr);
}

TEST(LocalTrans, PrintingTheSelection) {
    select({"fanout", "repower"});
    std::string text =
        quor_streams_of([] { sp_print_local_trans(sp_get_local_trans(0, nullptr)); }).first;
    EXPECT_EQ(text, "Tech-Indep methods in use: \"repower\" \"fanout\" \n"
                    "Tech-Indep methods not in use: \"noalg\" \"duplicate\" \"and_or\" "
                    "\"divisor\" \"2c_kernel\" \"comp_div\" \"comp_2c\" \"cofactor\" \"bypass\" "
                    "\"dualize\" \n");
    EXPECT_EQ(quor_streams_of([] { sp_print_local_trans(nullptr); }).first, "");
    select({});
}

TEST(LocalTrans, FreeingIsSafeTwiceAndANewSelectionFollows) {
    /* a selection of its own, freed twice through the same pointer */
    array_t* selection = sp_get_local_trans(0, nullptr);
    sp_free_local_trans(&selection);
    // The function takes the pointer's address so that it can clear it, which is what makes the
    // second call harmless.
    EXPECT_EQ(selection, nullptr);
    sp_free_local_trans(&selection);
    sp_free_local_trans(nullptr);
    /* the package's pointer is stale now: the next call makes a fresh copy */
    array_t* fresh = sp_get_local_trans(0, nullptr);
    EXPECT_EQ(active_names(), "divisor ");
    // Leaves the package holding the live copy, so that later tests do not start from the freed
    // one.
    current_speedup_alg = fresh;
}

TEST(LocalTransDeathTest, TheSlackEvaluationIsNotThere) {
    network_ptr network =
        network_of_blif(".model a\n.inputs a\n.outputs o\n.names a o\n1 1\n.end\n");
    node_t* output = node_named(network.get(), "o");
    // The statement runs in a child process, so its abort does not end the test program.
    EXPECT_DEATH(new_delay_slack(output), "Not yet implemented");
}

TEST(LocalTrans, DelayEvaluationsReadTheLastTrace) {
    network_ptr network = network_of_blif(".model a\n.inputs a\n.outputs o\n.names a n\n0 1\n"
                                          ".names n o\n0 1\n.end\n");
    // The required times must be in place before the trace, which carries them back through the
    // network.
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 5.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 5.0);
    ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    node_t* output = node_named(network.get(), "o");
    // Two inverters of delay 1 each behind an input arriving at 0 give 2 for both edges.
    EXPECT_EQ(time_text(new_delay_arrival(output)), "2.000:2.000");
    EXPECT_EQ(time_text(new_delay_required(output)), "5.000:5.000");
}

// A chain of inverters `length` deep behind one input.
network_ptr inverter_chain(int length) {
    network_t* network = network_alloc();
    node_t* previous = node_alloc();
    network_add_primary_input(network, previous);
    for (int i = 0; i < length; i++) {
        // Phase 0 gives the complement of the previous node, so each step adds one inverter and
        // one level.
        node_t* inverter = node_literal(previous, 0);
        network_add_node(network, inverter);
        previous = inverter;
    }
    network_add_primary_output(network, previous);
    return map_test::owned(network);
}

TEST(SpeedDepth, TimingAndLevellingAHundredThousandInverters) {
    network_ptr network = inverter_chain(100000);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    // A walk that called itself once per level would nest 100000 calls deep here and could run out
    // of stack.
    EXPECT_EQ(speed_print_level(network.get(), nullptr, 0.5, 0, 0), 100000);
    ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
    delay_time_t arrival;
    node_t* output = network_get_po(network.get(), 0);
    speed_delay_arrival_time(output, &options, &arrival);
    EXPECT_EQ(time_text(arrival), "100000.000:100000.000");
}

} // namespace
