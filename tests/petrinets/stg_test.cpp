// STG signal and transition queries, the implicit-place name and the
// duplicate-signal message.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "petrinets/pn_stg.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::names;

// An STG with the given signals and transitions (each labelled with the
// signal named before its sign), no places; signals and nodes sorted.
STGNet make_stg(const std::vector<std::pair<std::string, STGsignal::T_signal>>& signals,
                const std::vector<std::string>& transitions) {
    STGNet net;
    for (const auto& [name, type] : signals) {
        STGsignal spec;
        spec.name = name;
        spec.type = type;
        net.new_signal(spec);
    }
    // Labels are set before the sorting below, while the signals are still in the order given.
    for (const std::string& name : transitions) {
        STGtransition* transition = net.make_transition();
        net.transitions.push_back(transition);
        transition->name = name;
        // Cuts the name at its first sign or slash: "a-/1" gives "a" and "y/1" gives "y". A plain
        // "d" has neither, so find_first_of returns npos and substr takes the whole name.
        std::string signal_name = name.substr(0, name.find_first_of("+-~/"));
        // Only the signal of the label is filled in; the sign stays in the name. A transition that
        // matches no signal keeps the label it was made with.
        for (STGsignal* signal : net.signals)
            if (signal->name == signal_name)
                transition->label.signal = signal;
    }
    // The tests list signals and transitions out of order and rely on this sorting, both for the
    // order of results and for signal numbers that serve as indexes.
    net.sort_signals();
    net.sort_nodes();
    return net;
}

const STGsignal::T_signal in = STGsignal::INPUT, out = STGsignal::OUTPUT,
                          internal = STGsignal::INTERNAL, dummy = STGsignal::DUMMY;

// "a" and "ab" both exist and "abc" doesn't, so a match on a mere prefix would be noticed. The
// empty name finds nothing.
TEST(StgQueries, FindSignalByName) {
    STGNet net = make_stg({{"d", dummy}, {"b", out}, {"a", in}, {"i", internal}, {"ab", in}}, {});
    const struct {
        const char* name;
        bool found;
        // Has no effect in rows with found false, where there is no signal to compare.
        STGsignal::T_signal type;
    } cases[] = {
        {"a", true, in},    {"ab", true, in}, {"b", true, out}, {"i", true, internal},
        {"d", true, dummy}, {"c", false, in}, {"", false, in},  {"abc", false, in},
    };
    for (const auto& c : cases) {
        const STGsignal* signal = find_signal_by_name(net, c.name);
        ASSERT_EQ(signal != nullptr, c.found) << c.name;
        if (signal) {
            EXPECT_EQ(signal->name, c.name);
            EXPECT_EQ(signal->type, c.type);
        }
    }
}

TEST(StgQueries, TransitionsOfSignals) {
    STGNet net = make_stg({{"a", in}, {"b", out}, {"e", out}, {"d", dummy}},
                          {"b-", "a+", "d", "a-/1", "b+"});
    STGsignal* a = find_signal_by_name(net, "a");
    STGsignal* b = find_signal_by_name(net, "b");
    STGsignal* d = find_signal_by_name(net, "d");

    EXPECT_EQ(names(find_signal_transitions(net, a)), "a+ a-/1");
    // b is asked for twice, yet its transitions appear once. The order is that of the net's
    // transitions, in which a-/1 comes after b-, not that of the signals asked for.
    EXPECT_EQ(names(find_signal_transitions(net, std::vector<STGsignal*>{b, a, b})),
              "a+ b+ b- a-/1");
    EXPECT_EQ(names(find_signal_transitions(net, std::vector<STGsignal*>{})), "");

    /* by signal number: a, b, e (none), then the dummy d only when asked for */
    std::vector<std::vector<STGtransition*>> without = find_signal_transitions(net, false);
    // e has no transitions but keeps an empty list, so that the index stays the signal number. The
    // size is asserted because the lines below index into the result.
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(names(without[0]), "a+ a-/1");
    EXPECT_EQ(names(without[1]), "b+ b-");
    EXPECT_EQ(names(without[2]), "");
    std::vector<std::vector<STGtransition*>> with = find_signal_transitions(net, true);
    ASSERT_EQ(with.size(), 4u);
    // Dummies are numbered after the other signals, so d has number 3 and leaving it out does not
    // shift a, b or e.
    EXPECT_EQ(names(with[d->number]), "d");
}

// With dummies alone, the list without them is empty instead of holding two empty entries.
TEST(StgQueries, OnlyDummies) {
    STGNet net = make_stg({{"x", dummy}, {"y", dummy}}, {"x", "y/1"});
    EXPECT_TRUE(find_signal_transitions(net, false).empty());
    EXPECT_EQ(find_signal_transitions(net, true).size(), 2u);
    EXPECT_TRUE(find_transition_signals(net.transitions).empty());
}

// a+ and a- share one signal, which is reported once, and the dummy d is skipped. The result
// follows the sorted signals, so a comes first although b was declared first.
TEST(StgQueries, SignalsOfTransitions) {
    STGNet net = make_stg({{"b", out}, {"a", in}, {"d", dummy}}, {"a+", "a-", "b+", "d"});
    std::vector<STGsignal*> signals = find_transition_signals(net.transitions);
    ASSERT_EQ(signals.size(), 2u);
    EXPECT_EQ(signals[0]->name, "a");
    EXPECT_EQ(signals[1]->name, "b");
}

// The names go into the pair as given, including an instance number such as /1. The second text
// has no newline and no "Error:" in front.
TEST(StgQueries, Texts) {
    EXPECT_EQ(pl_pair("a+", "b-/1"), "<a+,b-/1>");
    EXPECT_EQ(duplicate_signal_decl("x", "f.g", 12),
              "signal x is declared more then once (file f.g, line 12)");
}

} // namespace
