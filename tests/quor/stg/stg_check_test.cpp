// The check of a state transition graph: start state, encoding widths, name
// counts, reachability, fanout and determinism, with the any-state's
// transitions leaving every state; every message exactly as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../quor_streams.h"
#include "stg/stg.h"
#include "stg_test_support.h"

namespace {

using stg_test::machine;

// Runs stg_check on small hand-built graphs and compares its result and its whole error text with
// what each case expects. Each case carries a function instead of a graph, so the loop builds,
// checks and frees one graph at a time. Because the text is compared whole, an unexpected extra
// warning fails a case as surely as a missing one. Fatal findings give 0, while warnings leave the
// result at 1. Two further tests cover a missing current state and name arrays of the wrong
// length, which change the graph after it is built.
struct CheckCase {
    const char* what;
    std::function<stg_t*()> build;
    int result;
    const char* errors; // the whole text on quorerr
};

TEST(StgCheck, ResultsAndMessages) {
    const CheckCase cases[] = {
        {"no graph", [] { return (stg_t*)nullptr; }, 1, ""},
        {"no states", [] { return stg_alloc(); }, 0,
         "Fatal error in stg_check: no start state specified"},
        {"a cycle of two states",
         [] {
             // State a has no transition for input 0, and the check still passes silently: an
             // incomplete table is no finding.
             return machine(1, 1, {{"a", "0"}, {"b", "1"}}, {{0, 1, "1", "0"}, {1, 0, "-", "1"}});
         },
         1, ""},

        /* encoding widths against the start state's */
        {"start without encoding, the others empty or without",
         [] {
             // A null encoding and an empty one both count as zero bits, so the widths agree.
             return machine(1, 0, {{"a", nullptr}, {"b", ""}}, {{0, 1, "-", ""}, {1, 0, "-", ""}});
         },
         1, ""},
        {"start without encoding, another with one",
         [] {
             // One bit in b against none in the start state a is already a mismatch.
             return machine(1, 0, {{"a", nullptr}, {"b", "1"}}, {{0, 1, "-", ""}, {1, 0, "-", ""}});
         },
         0, "Fatal error in stg_check:  state b has an encoding with the wrong number of bits\n"},
        {"a short encoding, named nowhere",
         [] {
             // The start state sets the width at two bits. The offending state has no name, which
             // leaves two blanks in a row in the message.
             return machine(1, 0, {{"a", "01"}, {nullptr, "1"}},
                            {{0, 1, "-", ""}, {1, 0, "-", ""}});
         },
         0, "Fatal error in stg_check:  state  has an encoding with the wrong number of bits\n"},

        /* reachability and fanout */
        {"unreachable and without fanout",
         [] {
             // Only b is called unreachable, although c can be entered from b alone: a state
             // passes once some transition enters it, without a path from the start being
             // required.
             return machine(1, 0, {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}},
                            {{0, 0, "-", ""}, {1, 2, "-", ""}});
         },
         1,
         "Warning in stg_check: unreachable vertex, b\n"
         "Warning in stg_check: vertex does not fanout, c\n"},
        {"a nameless state without fanout",
         [] {
             return machine(1, 0, {{"a", nullptr}, {nullptr, nullptr}}, {{0, 1, "-", ""}});
         },
         1, "Warning in stg_check: vertex does not fanout, \n"},

        /* determinism */
        {"1- and -0 to different states",
         [] {
             // Both cubes cover input 10, where a would go to b and to c; equal outputs do not
             // excuse that.
             return machine(
                 2, 1, {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}},
                 {{0, 1, "1-", "0"}, {0, 2, "-0", "0"}, {1, 0, "--", "0"}, {2, 0, "--", "0"}},
                 true);
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},
        {"1- and -0 with equal outputs to states of one name",
         [] {
             // States 1 and 2 are separate vertices that share the name b. The overlap at 10
             // passes because next states are compared by name and the outputs are equal.
             return machine(
                 2, 1, {{"a", nullptr}, {"b", nullptr}, {"b", nullptr}},
                 {{0, 1, "1-", "0"}, {0, 2, "-0", "0"}, {1, 0, "--", "0"}, {2, 0, "--", "0"}},
                 true);
         },
         1, ""},
        {"1- and -0 to one state with different outputs",
         [] {
             // Here the next state agrees, but input 10 would give output 0 and output 1.
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "1-", "0"}, {0, 1, "-0", "1"}, {1, 0, "--", "0"}});
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},
        {"1- and 00 do not meet",
         [] {
             // The cubes differ in the first place, so no input matches both, and the different
             // targets and outputs do not matter.
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "1-", "0"}, {0, 0, "00", "1"}, {1, 0, "--", "0"}});
         },
         1, ""},

        /* cubes without '-': they meet when equal, and a later cube meets
           an earlier one that it begins (a shorter one written straight
           into the slots) */
        {"equal specified cubes to different states",
         [] {
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}},
                            {{0, 1, "10", "0"}, {0, 2, "10", "0"}, {1, 0, "--", "0"},
                             {2, 0, "--", "0"}},
                            true);
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},
        {"specified cubes differing in the last place",
         [] {
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "10", "0"}, {0, 0, "11", "1"}, {1, 0, "--", "0"}});
         },
         1, ""},
        {"a later short cube beginning an earlier one",
         [] {
             // The one-character cube does not fit two inputs, and stg_create_transition stops on
             // such a cube. The check compares only as far as the later cube reaches, so 1 meets
             // 10 and the targets b and a conflict.
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "10", "0"}, {0, 0, "1", "1"}, {1, 0, "--", "0"}}, true);
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},
        {"a later long cube that an earlier short one begins",
         [] {
             // The same two cubes in the opposite order pass, so the order of the transitions
             // matters for cubes of unequal length.
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "1", "0"}, {0, 0, "10", "1"}, {1, 0, "--", "0"}}, true);
         },
         1, ""},
        {"a later short cube with '-' against a specified one",
         [] {
             return machine(2, 1, {{"a", nullptr}, {"b", nullptr}},
                            {{0, 1, "10", "0"}, {0, 0, "-", "1"}, {1, 0, "--", "0"}}, true);
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},

        /* the any-state */
        {"an own transition against the ANY transition",
         [] {
             // The ANY transition counts as leaving a on 0, where a's own "-" leads to b with
             // another output. State b does not conflict, since its own cube 1 and the ANY cube 0
             // never meet.
             return machine(1, 1, {{"a", nullptr}, {"b", nullptr}, {"ANY", nullptr}},
                            {{0, 1, "-", "0"}, {1, 0, "1", "0"}, {2, 0, "0", "1"}});
         },
         0, "Fatal error in stg_check: machine is not deterministic (see state a)\n"},
        {"ANY transitions leave a state without its own",
         [] {
             // State b has no transition of its own, yet draws no fanout warning because the ANY
             // transition leaves it too. ANY itself is not reported as unreachable.
             return machine(1, 1, {{"a", nullptr}, {"b", nullptr}, {"ANY", nullptr}},
                            {{0, 1, "1", "0"}, {2, 0, "0", "1"}});
         },
         1, ""},
        {"* is the any-state without an ANY",
         [] {
             return machine(1, 1, {{"a", nullptr}, {"b", nullptr}, {"*", nullptr}},
                            {{0, 1, "1", "0"}, {2, 0, "0", "1"}});
         },
         1, ""},
        {"* is an ordinary state beside an ANY",
         [] {
             // With an ANY present, the transition from * no longer serves b, which is now
             // reported, and * needs an entering transition like other states. ANY has no
             // transitions here, so it is reported for fanout but not for reachability.
             return machine(1, 1,
                            {{"a", nullptr}, {"b", nullptr}, {"*", nullptr}, {"ANY", nullptr}},
                            {{0, 1, "1", "0"}, {2, 0, "0", "1"}});
         },
         1,
         "Warning in stg_check: vertex does not fanout, b\n"
         "Warning in stg_check: unreachable vertex, *\n"
         "Warning in stg_check: vertex does not fanout, ANY\n"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.what);
        stg_t* stg = c.build();
        // No case expects -1, so a result that was never set cannot pass.
        int result = -1;
        auto streams = quor_test::quor_streams_of([&] { result = stg_check(stg); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(streams.first, "");
        EXPECT_EQ(streams.second, c.errors);
        // The graph is freed after failed checks as well, and the first case passes a null pointer
        // here.
        stg_free(stg);
    }
}

TEST(StgCheck, AMissingCurrentStateBecomesTheStart) {
    stg_t* stg =
        machine(1, 0, {{"a", nullptr}, {"b", nullptr}}, {{0, 1, "-", ""}, {1, 0, "-", ""}});
    // Clears the current state after building, so the check has this one thing to warn about.
    stg_set_current(stg, nullptr);
    auto streams = quor_test::quor_streams_of([&] { EXPECT_EQ(stg_check(stg), 1); });
    EXPECT_EQ(streams.second, "Warning in stg_check: no current state specified\n");
    // The check does more than warn: it stores state 0, the start, as the current state in the
    // graph.
    EXPECT_EQ(g_get_g_slot_static(stg, STG_CURRENT_STATE), stg_test::state_at(stg, 0));
    stg_free(stg);
}

TEST(StgCheck, NameArraysOfOtherLengthsAreWarnedAbout) {
    const struct {
        std::vector<const char*> inputs;
        std::vector<const char*> outputs;
        const char* errors;
    } cases[] = {
        {{"x", "y"}, {"z"}, ""},
        {{"x"}, {"z"}, "Warning in stg_check: incorrect number of input names.\n"},
        {{"x", "y"}, {}, "Warning in stg_check: incorrect number of output names.\n"},
        {{"x", "y", "w"},
         {"z", "v"},
         "Warning in stg_check: incorrect number of input names.\n"
         "Warning in stg_check: incorrect number of output names.\n"},
    };
    for (const auto& c : cases) {
        // Two inputs and one output fix the expected name counts. The single state loops to itself
        // on every input, so no reachability or fanout warning mixes with the messages about
        // names.
        stg_t* stg = machine(2, 1, {{"a", nullptr}}, {{0, 0, "--", "1"}});
        stg_set_names(stg, stg_test::name_array(c.inputs), 1);
        stg_set_names(stg, stg_test::name_array(c.outputs), 0);
        // Wrong name counts are warnings, so the result stays 1 even when both arrays are wrong,
        // and the input message then comes first.
        auto streams = quor_test::quor_streams_of([&] { EXPECT_EQ(stg_check(stg), 1); });
        EXPECT_EQ(streams.second, c.errors);
        stg_free(stg);
    }
}

} // namespace
