// One step of a state transition graph: matching labels, several matching
// transitions, the wildcard states, short output labels, bad values.
#include "sim_test_support.h"

#include <csignal>
#include <string>

#include "../stg/stg_test_support.h"
#include "stg/stg.h"

namespace {

using stg_test::machine;

// Initialized before the test bodies run, so the tests need no fixture for the start-up.
const bool started = sim_test::start_once();

// Characters are not checked: '2' becomes the integer 2, which the test of the fatal report relies
// on. The caller frees the array.
array_t* values_of(const std::string& bits) {
    array_t* values = array_make(int, (int)bits.size());
    for (char bit : bits)
        array_store_last(int, values, bit - '0');
    return values;
}

// A null state becomes the text "(none)", so that the case table can compare it like a state name.
const char* name_of(vertex_t* state) {
    return state ? (const char*)g_get_v_slot_static(state, STG_STATE_NAME) : "(none)";
}

TEST(SimStg, StepsFromTheCurrentState) {
    // A transition row gives the source and target as indices into states, then the input label
    // and the output label. In the third case the vector 11 matches both "1-" and "-1", so "0" and
    // "1" are emitted in row order, and the state becomes c, the target of the later row.
    const struct {
        const char* what;
        int outputs;
        std::vector<stg_test::StateRow> states; // the first is current
        std::vector<stg_test::TransitionRow> transitions;
        const char* vector;
        const char* emitted;
        const char* reached; // "(none)": no transition matched
        const char* current; // afterwards
    } cases[] = {
        {"a matching label",
         1,
         {{"s0", "0"}, {"s1", "1"}},
         {{0, 1, "1-", "1"}, {0, 0, "0-", "0"}},
         "10",
         "1",
         "s1",
         "s1"},
        {"don't cares in the label match both values",
         2,
         {{"s0", nullptr}, {"s1", nullptr}},
         {{0, 1, "-1", "01"}},
         "01",
         "01",
         "s1",
         "s1"},
        {"every matching transition emits, the last one moves",
         1,
         {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}},
         {{0, 1, "1-", "0"}, {0, 2, "-1", "1"}},
         "11",
         "01",
         "c",
         "c"},
        {"no match and no wildcard state",
         1,
         {{"s0", nullptr}, {"s1", nullptr}},
         {{0, 1, "11", "1"}},
         "01",
         "",
         "(none)",
         "s0"},
        {"no match: the transitions of ANY",
         1,
         {{"s0", nullptr}, {"s1", nullptr}, {"ANY", nullptr}},
         {{0, 1, "11", "1"}, {2, 1, "0-", "0"}},
         "01",
         "0",
         "s1",
         "s1"},
        {"no match: the transitions of *",
         1,
         {{"s0", nullptr}, {"s1", nullptr}, {"*", nullptr}},
         {{0, 0, "11", "1"}, {2, 1, "--", "1"}},
         "00",
         "1",
         "s1",
         "s1"},
        {"ANY before *",
         1,
         {{"s0", nullptr}, {"s1", nullptr}, {"*", nullptr}, {"ANY", nullptr}},
         {{2, 1, "--", "1"}, {3, 0, "--", "0"}},
         "00",
         "0",
         "s0",
         "s0"},
        {"a match in the current state keeps ANY out",
         1,
         {{"s0", nullptr}, {"s1", nullptr}, {"ANY", nullptr}},
         {{0, 0, "00", "1"}, {2, 1, "--", "0"}},
         "00",
         "1",
         "s0",
         "s0"},
        {"a short output label padded with don't cares",
         3,
         {{"s0", nullptr}, {"s1", nullptr}},
         {{0, 1, "--", "1"}},
         "00",
         "1--",
         "s1",
         "s1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own machine, because a step changes the current state stored in the
        // graph.
        stg_t* stg = machine(2, c.outputs, c.states, c.transitions, true);
        array_t* values = values_of(c.vector);
        vertex_t* reached = nullptr;
        array_t* emitted = simulate_stg(stg, values, &reached);
        std::string text;
        // The length comes from the array and not from c.outputs: two matching transitions of a
        // machine with one output emit two characters, and no match emits none.
        for (int i = 0; i < array_length(emitted); i++)
            text += array_item(char, emitted, i);
        EXPECT_EQ(text, c.emitted);
        EXPECT_STREQ(name_of(reached), c.reached);
        // The current state is read from the graph apart from reached, since the two differ when
        // nothing matches: reached is then null while the graph stays in s0.
        EXPECT_STREQ(name_of((vertex_t*)g_get_g_slot_static(stg, STG_CURRENT_STATE)), c.current);
        array_free(emitted);
        array_free(values);
        stg_free(stg);
    }
}

TEST(SimStg, ValueOtherThanZeroOrOneIsFatal) {
    // The label "--" accepts both legal values, so only the 2 in the second position can stop the
    // step.
    stg_t* stg = machine(2, 1, {{"s0", nullptr}}, {{0, 0, "--", "1"}});
    array_t* values = values_of("02");
    vertex_t* reached;
    // EXPECT_EXIT runs the call in a child process. The abort ends only the child, so the parent
    // still owns the machine and the values and frees them below. It never reads reached, which
    // therefore needs no initial value.
    EXPECT_EXIT(simulate_stg(stg, values, &reached), testing::KilledBySignal(SIGABRT),
                sim_test::fatal_report("sim/interpret", "simulate_stg: bad value in simulation\n"));
    array_free(values);
    stg_free(stg);
}

} // namespace
