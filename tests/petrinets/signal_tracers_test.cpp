// Signal instances, signal predecessors and signal tracers of small
// prefixes built in code, and the inconsistent STGs that end the tracer
// construction after the temporary files are removed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/prefix_builder.h"
#include "zorvel/tmp_file.h"

namespace fs = std::filesystem;

namespace {

using namespace PetriNets;
using test_prefixes::make_prefix;
using test_prefixes::names;

constexpr auto IN = STGsignal::INPUT;
constexpr auto OUT = STGsignal::OUTPUT;
constexpr auto DUMMY = STGsignal::DUMMY;
constexpr auto LOW = STGsignal::LOW;
constexpr auto HIGH = STGsignal::HIGH;

// Gives the events the signs of `signs` ("+-~"), one per event.
void set_signs(STGBP& prefix, const std::string& signs) {
    for (STGevent* event : prefix.transitions)
        event->sign = signs[event->number] == '+'   ? SIGN_PLUS
                      : signs[event->number] == '-' ? SIGN_MINUS
                                                    : SIGN_TOGGLE;
}

// Signals b (input, 1, number 0), a (output, 0, number 1), d (dummy):
//   c0 -> e0 (a+) -> c2 -> e2 (d) -> c4 -> e3 (a-) -> c5 -> e4 (a+) -> c6
//                               c4 -> e7 (a-/2) -> c9
//   c1 -> e1 (b-) -> c3 -> e5 (b+) -> c7 -> e6 (b-, cut-off) -> c8
// a rises, falls on two conflicting branches, rises again; b starts at 1.
STGBP two_signals() {
    STGBP prefix = make_prefix(
        {{{"a", OUT, LOW}, {"b", IN, HIGH}, {"d", DUMMY}},
         {{"p0", 1}, {"p1", 1}, {"p2"}, {"p3"}, {"p4"}, {"p5"}, {"p6"}, {"p7"}, {"p8"}, {"p9"}},
         {{"a+", "a", '+'},
          {"a-", "a", '-'},
          {"a-/2", "a", '-'},
          {"b+", "b", '+'},
          {"b-", "b", '-'},
          {"d", "d", '~'}},
         {}},
        {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"},
        {"a+", "b-", "d", "a-", "a+", "b+", "b-", "a-/2"},
        {{"c0", "e0"},
         {"e0", "c2"},
         {"c1", "e1"},
         {"e1", "c3"},
         {"c2", "e2"},
         {"e2", "c4"},
         {"c4", "e3"},
         {"e3", "c5"},
         {"c5", "e4"},
         {"e4", "c6"},
         {"c3", "e5"},
         {"e5", "c7"},
         {"c7", "e6"},
         {"e6", "c8"},
         {"c4", "e7"},
         {"e7", "c9"}});
    prefix.transitions[6]->cut_off.assign({prefix.transitions[1]});
    set_signs(prefix, "+-~-++--");
    return prefix;
}

// No events; b (input) starts at 1, a (output) at 0.
STGBP without_events() {
    return make_prefix({{{"a", OUT, LOW}, {"b", IN, HIGH}}, {{"p", 1}}, {}, {}}, {"p"}, {}, {});
}

// "b: e1 e5 | a: e0 e3": instance lists by signal name.
std::string instance_lists(const STGBP& prefix, const SignalInstances& instances) {
    std::string text;
    for (std::size_t i = 0; i < instances.size(); ++i)
        text +=
            (i ? " | " : "") + prefix.original_net.signals[i]->name + ": " + names(instances[i]);
    return text;
}

// "b: (-: e1) (e5: ) | a: ...": each tracer by pre-event and postset; the
// tracers belong to no net.
std::string tracer_lists(const STGBP& prefix, const SignalTracers& tracers) {
    std::string text;
    for (std::size_t i = 0; i < tracers.size(); ++i) {
        text += (i ? " | " : "") + prefix.original_net.signals[i]->name + ":";
        for (const SignalTracer& tracer : tracers[i]) {
            EXPECT_EQ(tracer->number, UINT32_MAX);
            EXPECT_EQ(tracer->original, nullptr);
            text += " (" + (tracer->pre_event ? tracer->pre_event->get_name() : "-") + ":";
            for (const STGevent* event : tracer->postset)
                text += " " + event->get_name();
            text += ")";
        }
    }
    return text;
}

TEST(SignalInstances, PerSignalWithAndWithoutCutOffs) {
    STGBP prefix = two_signals();
    EXPECT_EQ(instance_lists(prefix, find_signal_instances(prefix, false)),
              "b: e1 e5 | a: e0 e3 e4 e7");
    EXPECT_EQ(instance_lists(prefix, find_signal_instances(prefix, true)),
              "b: e1 e5 e6 | a: e0 e3 e4 e7");

    const STGNet& stg = prefix.original_net;
    const struct {
        const STGsignal* signal;
        bool with_cut_offs;
        const char* instances;
    } cases[] = {
        {stg.signals[0], false, "e1 e5"},
        {stg.signals[0], true, "e1 e5 e6"},
        {stg.signals[1], false, "e0 e3 e4 e7"},
        {stg.signals[2], false, "e2"}, // a dummy's events too
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(find_signal_instances(c.signal, prefix, c.with_cut_offs)), c.instances)
            << c.signal->name << (c.with_cut_offs ? " with cut-offs" : "");

    STGBP empty = without_events();
    EXPECT_EQ(instance_lists(empty, find_signal_instances(empty, true)), "b:  | a: ");
}

TEST(SignalPredecessors, LatestEventOfTheSignalBefore) {
    STGBP prefix = two_signals();
    /* e3 and e7 follow a+ across the dummy e2, which is no one's predecessor */
    EXPECT_EQ(names(build_signal_predecessors(prefix)), "- - - e0 e3 e1 e5 e0");
    EXPECT_TRUE(build_signal_predecessors(without_events()).empty());
}

TEST(SignalTracers, PeriodsInWhichSignalsAreHigh) {
    STGBP prefix = two_signals();
    /* b: the initial period ends with e1; the one from e5 does not end, as
       the cut-off e6 is left out; a: two falling events in conflict end the
       period from e0 */
    EXPECT_EQ(tracer_lists(prefix, build_signal_tracers(prefix)),
              "b: (-: e1) (e5:) | a: (e0: e3 e7) (e4:)");

    STGBP empty = without_events();
    EXPECT_EQ(tracer_lists(empty, build_signal_tracers(empty)), "b: (-:) | a:");
}

// A chain c0 -> e0 -> c1 -> ... of the events named, all signs as given.
STGBP chain(STGsignal::T_value initial_value, const std::vector<std::string>& events,
            const std::string& signs) {
    std::vector<test_nets::Arc> arcs;
    for (std::size_t i = 0; i < events.size(); ++i) {
        arcs.push_back({"c" + std::to_string(i), "e" + std::to_string(i)});
        arcs.push_back({"e" + std::to_string(i), "c" + std::to_string(i + 1)});
    }
    STGBP prefix = make_prefix({{{"a", OUT, initial_value}},
                                {{"p", 1}},
                                {{"a+", "a", '+'}, {"a-", "a", '-'}, {"a-/1", "a", '-'}},
                                {}},
                               std::vector<std::string>(events.size() + 1, "p"), events, arcs);
    set_signs(prefix, signs);
    return prefix;
}

TEST(SignalTracersDeathTest, FallingWhileLowEndsTheProcessAfterRemovingTmpFiles) {
    const struct {
        const char* what;
        STGsignal::T_value initial_value;
        std::vector<std::string> events;
        const char* signs;
        const char* trace;
    } cases[] = {
        {"the first event of a signal starting at 0 falls", LOW, {"a-"}, "-", "a-"},
        {"a signal falls twice", HIGH, {"a-", "a-/1"}, "--", "a-, a-/1"},
        {"a signal falls again after rising and falling",
         LOW,
         {"a+", "a-", "a-/1"},
         "+--",
         "a\\+, a-, a-/1"},
    };
    const fs::path dir =
        fs::temp_directory_path() / ("signal_tracers_test_" + std::to_string(getpid()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(dir);
        STGBP prefix = chain(c.initial_value, c.events, c.signs);
        EXPECT_EXIT(
            {
                setenv("TMPDIR", dir.c_str(), 1);
                if (FILE* file = create_tmp_file())
                    std::fclose(file);
                build_signal_tracers(prefix);
            },
            testing::ExitedWithCode(2),
            std::string("^\nError: the STG is inconsistent, signal a; trace:\n") + c.trace + "\n$");
        EXPECT_TRUE(fs::is_empty(dir)) << "the temporary file is removed before the exit";
        fs::remove_all(dir);
    }
}

} // namespace
