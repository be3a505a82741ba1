// Local configurations of STG unfolding prefixes: bit sets, [e], the
// iterator over all events, cuts and final markings, and the check that
// keeps the analyses safe on prefixes not yet checked for structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/net_builder.h"
#include "zorvel/tmp_file.h"

namespace fs = std::filesystem;

namespace {

using namespace PetriNets;
using test_nets::Arc;

// A prefix over an STG of the places and transitions named: condition i is
// an instance of the place named conditions[i], event i of the transition
// named events[i]; arcs as in make_process ({"c0", "e0"}, {"e0", "c1"}).
STGBP make_prefix(const std::vector<test_nets::PlaceSpec>& places,
                  const std::vector<std::string>& transitions,
                  const std::vector<std::string>& conditions,
                  const std::vector<std::string>& events, const std::vector<Arc>& arcs) {
    STGBP prefix = test_nets::make_process<STGBP>(static_cast<unsigned>(conditions.size()),
                                                  static_cast<unsigned>(events.size()), arcs);
    prefix.original_net = test_nets::make_plain_net<STGNet>(places, transitions, {});
    std::map<std::string, STGplace*> place_by_name;
    for (STGplace* place : prefix.original_net.places)
        place_by_name[place->name] = place;
    std::map<std::string, STGtransition*> transition_by_name;
    for (STGtransition* transition : prefix.original_net.transitions)
        transition_by_name[transition->name] = transition;
    for (STGBPcond* condition : prefix.places)
        condition->original = place_by_name.at(conditions[condition->number]);
    for (STGevent* event : prefix.transitions)
        event->original = transition_by_name.at(events[event->number]);
    return prefix;
}

// Two branches from e0 that meet again in e3, a root e4 fed by an initial
// condition only, and e5 after e3:
//   c0 -> e0 -> c2 -> e1 -> c4 -> e3 -> c6 -> e5 -> c8
//            -> c3 -> e2 -> c5 ->
//   c1 -> e4 -> c7
STGBP branching_prefix() {
    return make_prefix({{"p0", 1}, {"p1", 1}, {"p2"}, {"p3"}, {"p4"}}, {"a+", "a-", "b+", "c+"},
                       {"p0", "p1", "p2", "p3", "p2", "p3", "p4", "p1", "p0"},
                       {"a+", "b+", "c+", "a-", "b+", "a+"},
                       {{"c0", "e0"},
                        {"e0", "c2"},
                        {"e0", "c3"},
                        {"c2", "e1"},
                        {"e1", "c4"},
                        {"c3", "e2"},
                        {"e2", "c5"},
                        {"c4", "e3"},
                        {"c5", "e3"},
                        {"e3", "c6"},
                        {"c1", "e4"},
                        {"e4", "c7"},
                        {"c6", "e5"},
                        {"e5", "c8"}});
}

template <class Nodes> std::vector<unsigned> numbers(const Nodes& nodes) {
    std::vector<unsigned> result;
    for (const auto* node : nodes)
        result.push_back(node->number);
    return result;
}

// Counts per original transition of a list of events.
std::vector<unsigned> transition_counts(const STGBP& prefix, const EventList& events) {
    std::vector<unsigned> counts(prefix.original_net.transitions.size(), 0);
    for (const STGevent* event : events)
        ++counts[event->original->number];
    return counts;
}

// Walks the iterator to its end, checking at every step that it holds
// exactly [e] with matching membership bits and counts; returns the events
// in visiting order.
std::vector<unsigned> walk_and_check(const STGBP& prefix) {
    std::vector<unsigned> order;
    LCiterator it(prefix);
    EXPECT_FALSE(it.failed());
    for (; it.current_event(); it.next()) {
        STGevent* event = it.current_event();
        order.push_back(event->number);
        EventList expected = compute_local_conf(event);
        EventList held = it.configuration();
        std::sort(held.begin(), held.end(), CmpNumbersLess());
        EXPECT_EQ(numbers(held), numbers(expected)) << "configuration of e" << event->number;
        for (const STGevent* other : prefix.transitions)
            EXPECT_EQ(it.membership().test(other->number),
                      std::binary_search(expected.begin(), expected.end(), other, CmpNumbersLess()))
                << "membership of e" << other->number << " at e" << event->number;
        EXPECT_EQ(it.occurrence_counts(), transition_counts(prefix, expected))
            << "counts at e" << event->number;
    }
    it.next();
    EXPECT_EQ(it.current_event(), nullptr) << "an ended iterator stays ended";
    return order;
}

TEST(BitArray, SetClearToggleAndEquality) {
    BitArray bits(40);
    EXPECT_EQ(bits.size(), 40u);
    EXPECT_EQ(bits.get_words().size(), 2u);
    bits.set(0);
    bits.set(33);
    bits.toggle(39);
    bits.toggle(0);
    EXPECT_FALSE(bits.test(0));
    EXPECT_TRUE(bits.test(33));
    EXPECT_TRUE(bits.test(39));
    EXPECT_EQ(bits.get_words()[1], (1u << 1) | (1u << 7));
    bits.clear(33);
    EXPECT_FALSE(bits.test(33));

    BitArray same(40), longer(41);
    same.set(39);
    longer.set(39);
    EXPECT_EQ(bits, same);
    EXPECT_NE(bits, longer) << "bit counts differ";
    same.set(1);
    EXPECT_NE(bits, same);
    same.clear_all();
    EXPECT_EQ(same, BitArray(40));

    /* 32 bits take two words; 0 bits none */
    EXPECT_EQ(BitArray(32).get_words().size(), 2u);
    EXPECT_TRUE(BitArray(0).get_words().empty());
    EXPECT_EQ(BitArray(0), BitArray());
}

TEST(LocalConfiguration, OfEachEvent) {
    STGBP prefix = branching_prefix();
    const std::vector<std::vector<unsigned>> expected = {
        {0}, {0, 1}, {0, 2}, {0, 1, 2, 3}, {4}, {0, 1, 2, 3, 5},
    };
    for (STGevent* event : prefix.transitions)
        EXPECT_EQ(numbers(compute_local_conf(event)), expected[event->number])
            << "[e" << event->number << "]";
}

TEST(LCiterator, VisitsDepthFirstAndRestartsAtLowestUnvisited) {
    STGBP prefix = branching_prefix();
    /* configuration arrays as runs: a descent appends one sorted run */
    const struct {
        unsigned event;
        std::vector<unsigned> configuration;
    } steps[] = {
        {0, {0}},    {1, {0, 1}}, {3, {0, 1, 2, 3}}, {5, {0, 1, 2, 3, 5}},
        {2, {0, 2}}, // restart: rebuilt, e1 and e3 are gone
        {4, {4}},    // restart at a root fed by an initial condition only
    };
    LCiterator it(prefix);
    for (const auto& step : steps) {
        ASSERT_NE(it.current_event(), nullptr);
        EXPECT_EQ(it.current_event()->number, step.event);
        EXPECT_EQ(numbers(it.configuration()), step.configuration) << "at e" << step.event;
        it.next();
    }
    EXPECT_EQ(it.current_event(), nullptr);
    EXPECT_EQ(walk_and_check(prefix), (std::vector<unsigned>{0, 1, 3, 5, 2, 4}));
}

TEST(LCiterator, CountsAfterRestartCoverOnlyTheNewConfiguration) {
    STGBP prefix = branching_prefix();
    LCiterator it(prefix);
    while (it.current_event() && it.current_event()->number != 2)
        it.next();
    ASSERT_NE(it.current_event(), nullptr);
    /* [e2] = {e0 (a+), e2 (c+)}; transitions a+ a- b+ c+ */
    EXPECT_EQ(it.occurrence_counts(), (std::vector<unsigned>{1, 0, 0, 1}));
}

TEST(LCiterator, PrefixWithoutEventsEndsAtOnce) {
    STGBP prefix = make_prefix({{"p0", 1}}, {"a+"}, {"p0"}, {}, {});
    LCiterator it(prefix);
    EXPECT_FALSE(it.failed());
    EXPECT_EQ(it.current_event(), nullptr);
    EXPECT_TRUE(it.configuration().empty());
    it.next();
    EXPECT_EQ(it.current_event(), nullptr);
}

// A random prefix with conflicts, joins and repeated preset arcs, its
// events stored in shuffled positions.
STGBP random_prefix(std::mt19937& rng) {
    const unsigned initial = 1 + rng() % 3, event_count = rng() % 30;
    std::vector<Arc> arcs;
    unsigned conditions = initial;
    for (unsigned e = 0; e < event_count; ++e) {
        for (unsigned k = 0, preset = 1 + rng() % 3; k < preset; ++k)
            arcs.push_back({"c" + std::to_string(rng() % conditions), "e" + std::to_string(e)});
        for (unsigned k = 0, postset = 1 + rng() % 2; k < postset; ++k)
            arcs.push_back({"e" + std::to_string(e), "c" + std::to_string(conditions++)});
    }
    STGBP prefix = make_prefix({{"p"}}, {"a+", "b-"}, std::vector<std::string>(conditions, "p"),
                               std::vector<std::string>(event_count, "a+"), arcs);
    for (STGevent* event : prefix.transitions)
        event->original = prefix.original_net.transitions[rng() % 2];
    std::shuffle(prefix.transitions.begin(), prefix.transitions.end(), rng);
    for (std::size_t i = 0; i < prefix.transitions.size(); ++i)
        prefix.transitions[i]->number = static_cast<std::uint32_t>(i);
    prefix.sort_place_prepostsets();
    prefix.sort_transition_prepostsets();
    return prefix;
}

// Every event is visited once and the iterator agrees with [e].
TEST(LCiterator, AgreesWithLocalConfigurationsOnRandomPrefixes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        STGBP prefix = random_prefix(rng);
        std::vector<unsigned> order = walk_and_check(prefix);
        std::sort(order.begin(), order.end());
        std::vector<unsigned> all(prefix.transitions.size());
        for (unsigned i = 0; i < all.size(); ++i)
            all[i] = i;
        EXPECT_EQ(order, all) << "every event exactly once, round " << round;
    }
}

// Random rewiring inside the prefix (extra arcs, which may close cycles,
// replaced or dropped pre-events): either one Error and no walk, or a walk
// that still agrees with [e]. The sanitizer build checks memory safety.
TEST(LCiterator, RandomlyRewiredPrefixesAreWalkedOrReported) {
    std::mt19937 rng(11);
    unsigned reported = 0, walked = 0;
    for (int round = 0; round < 300; ++round) {
        STGBP prefix = random_prefix(rng);
        if (prefix.transitions.empty())
            continue;
        auto any_condition = [&] { return prefix.places[rng() % prefix.places.size()]; };
        auto any_event = [&] { return prefix.transitions[rng() % prefix.transitions.size()]; };
        for (unsigned k = 0, changes = 1 + rng() % 3; k < changes; ++k) {
            switch (rng() % 4) {
            case 0:
                make_arc(any_condition(), any_event());
                break;
            case 1:
                make_arc(any_event(), any_condition());
                break;
            case 2:
                any_condition()->pre_event = nullptr;
                break;
            default:
                any_condition()->pre_event = any_event();
            }
        }
        testing::internal::CaptureStderr();
        bool failed = LCiterator(prefix).failed();
        std::string messages = testing::internal::GetCapturedStderr();
        if (failed) {
            ++reported;
            EXPECT_EQ(messages.rfind("\nError: the branching process is malformed: ", 0), 0u)
                << messages;
            EXPECT_EQ(messages.find('\n', 1), messages.size() - 1) << "one message: " << messages;
        } else {
            ++walked;
            EXPECT_EQ(messages, "");
            walk_and_check(prefix);
        }
        for (STGevent* event : prefix.transitions)
            EXPECT_LE(compute_local_conf(event).size(), prefix.transitions.size());
    }
    EXPECT_GT(reported, 50u);
    EXPECT_GT(walked, 20u);
}

TEST(LCiterator, ExtensionStepAddsOnlyMissingEvents) {
    STGBP prefix = branching_prefix();
    LCiteratorAux::ConsPol cons(6);
    EventList configuration;
    BitArray membership(6);
    std::vector<unsigned> counts(4, 0);
    cons.update_local_conf(prefix.transitions[2], configuration, membership, counts);
    cons.update_local_conf(prefix.transitions[5], configuration, membership, counts);
    EXPECT_EQ(numbers(configuration), (std::vector<unsigned>{0, 2, 1, 3, 5}));
    EXPECT_EQ(counts, transition_counts(prefix, configuration));
    /* an event already held adds nothing */
    cons.update_local_conf(prefix.transitions[3], configuration, membership, counts);
    EXPECT_EQ(configuration.size(), 5u);
}

// Unchecked input: repeated arcs are harmless, so the walk still agrees
// with [e] and visits every event once.
TEST(LCiterator, RepeatedArcsAreVisitedOnce) {
    STGBP prefix = make_prefix({{"p0", 1}, {"p1"}}, {"a+", "a-"}, {"p0", "p1", "p0"}, {"a+", "a-"},
                               {{"c0", "e0"},
                                {"c0", "e0"},
                                {"e0", "c1"},
                                {"e0", "c1"},
                                {"c1", "e1"},
                                {"c1", "e1"},
                                {"e1", "c2"}});
    EXPECT_EQ(walk_and_check(prefix), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(numbers(compute_local_conf(prefix.transitions[1])), (std::vector<unsigned>{0, 1}));
}

// Unchecked input the analyses cannot work on: one Error, the iterator
// ends at once, nothing crashes or loops.
TEST(LCiterator, MalformedPrefixesAreReportedNotWalked) {
    const struct {
        const char* title;
        void (*damage)(STGBP&);
        const char* message;
    } cases[] = {
        {"cycle of two events",
         [](STGBP& p) {
             /* e1 produces c0, which e0 consumes: e0 and e1 precede each other */
             p.places[0]->pre_event = p.transitions[1];
             p.transitions[1]->postset.push_back(p.places[0]);
         },
         "e0 causally precedes itself"},
        {"event consuming its own output",
         [](STGBP& p) { make_arc(p.places[1], p.transitions[0]); }, "e0 causally precedes itself"},
        {"replaced pre-event", [](STGBP& p) { make_arc(p.transitions[1], p.places[1]); },
         "c1 is in the postset of e0 but its pre-event is e1"},
        {"lost pre-event", [](STGBP& p) { p.places[1]->pre_event = nullptr; },
         "c1 is in the postset of e0 but has no pre-event"},
        {"event without original transition",
         [](STGBP& p) { p.transitions[1]->original = nullptr; },
         "e1 has no original transition in the original net"},
        {"condition without original place", [](STGBP& p) { p.places[2]->original = nullptr; },
         "c2 has no original place in the original net"},
        {"events not numbered by position",
         [](STGBP& p) { std::swap(p.transitions[0], p.transitions[1]); },
         "the event at position 0 is numbered 1"},
        {"condition not numbered by position", [](STGBP& p) { p.places[2]->number = 7; },
         "the condition at position 2 is numbered 7"},
        {"pre-event of another net",
         [](STGBP& p) {
             static STGevent stranger;
             stranger.number = 1;
             p.places[2]->pre_event = &stranger;
         },
         "c2 is linked to a node outside the net"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        /* c0 -> e0 -> c1 -> e1 -> c2 */
        STGBP prefix =
            make_prefix({{"p0", 1}, {"p1"}}, {"a+", "a-"}, {"p0", "p1", "p0"}, {"a+", "a-"},
                        {{"c0", "e0"}, {"e0", "c1"}, {"c1", "e1"}, {"e1", "c2"}});
        c.damage(prefix);
        testing::internal::CaptureStderr();
        LCiterator it(prefix);
        std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(it.failed());
        EXPECT_EQ(it.current_event(), nullptr);
        it.next();
        EXPECT_EQ(it.current_event(), nullptr);
        EXPECT_EQ(messages,
                  std::string("\nError: the branching process is malformed: ") + c.message + "\n");
        /* [e] stays finite on any links */
        if (prefix.transitions[0]->number == 0) {
            EXPECT_LE(compute_local_conf(prefix.transitions[0]).size(), 2u);
        }
    }
}

TEST(LocalConfiguration, TerminatesOnCycles) {
    STGBP prefix = make_prefix({{"p0", 1}, {"p1"}}, {"a+", "a-"}, {"p0", "p1"}, {"a+", "a-"},
                               {{"c0", "e0"}, {"e0", "c1"}, {"c1", "e1"}, {"e1", "c0"}});
    EXPECT_EQ(numbers(compute_local_conf(prefix.transitions[0])), (std::vector<unsigned>{0, 1}));
}

TEST(Cut, OfConfigurations) {
    STGBP prefix = branching_prefix();
    const EventList& e = prefix.transitions;
    const struct {
        EventList configuration;
        std::vector<unsigned> cut;
    } cases[] = {
        {{}, {0, 1}}, // the initial conditions
        {{e[0]}, {1, 2, 3}},
        {{e[0], e[1], e[2], e[3]}, {1, 6}},
        {{e[4], e[0], e[2]}, {7, 2, 5}}, // in the order given
        {{e[0], e[1], e[2], e[3], e[4], e[5]}, {7, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers(compute_cut(prefix, c.configuration)), c.cut);
}

TEST(Cut, InitialConditionAfterAProducedOneIsLeftOut) {
    /* c0 initial, c1 produced by e0, c2 initial but behind c1 */
    STGBP prefix = make_prefix({{"p0", 1}, {"p1"}, {"p2", 1}}, {"a+"}, {"p0", "p1", "p2"}, {"a+"},
                               {{"c0", "e0"}, {"e0", "c1"}});
    EXPECT_EQ(numbers(compute_cut(prefix, {})), (std::vector<unsigned>{0}));
    EXPECT_EQ(numbers(compute_cut(prefix, {prefix.transitions[0]})), (std::vector<unsigned>{1}));
}

// c0 (p0) -> e0 (a+) -> c2 (p1); c1 (p1) initial: after e0, p1 holds two tokens.
STGBP unsafe_prefix() {
    return make_prefix({{"p0", 1}, {"p1", 1}}, {"a+"}, {"p0", "p1", "p1"}, {"a+"},
                       {{"c0", "e0"}, {"e0", "c2"}});
}

TEST(FinalMarking, SortedByPlaceAndUncheckedDoubles) {
    STGBP prefix = branching_prefix();
    const EventList& e = prefix.transitions;
    /* cut {c7 (p1), c2 (p2), c5 (p3)} */
    EXPECT_EQ(numbers(compute_final_marking(prefix, {e[4], e[0], e[2]}, true)),
              (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(numbers(compute_final_marking(prefix, {}, true)), (std::vector<unsigned>{0, 1}));

    STGBP unsafe = unsafe_prefix();
    EXPECT_EQ(numbers(compute_final_marking(unsafe, {unsafe.transitions[0]}, false)),
              (std::vector<unsigned>{1, 1}));
}

TEST(FinalMarkingDeathTest, PlaceMarkedTwiceEndsTheProcessAfterRemovingTmpFiles) {
    const fs::path dir =
        fs::temp_directory_path() / ("local_conf_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    STGBP prefix = unsafe_prefix();
    EXPECT_EXIT(
        {
            setenv("TMPDIR", dir.c_str(), 1);
            if (FILE* file = create_tmp_file())
                std::fclose(file);
            compute_final_marking(prefix, {prefix.transitions[0]}, true);
        },
        testing::ExitedWithCode(2), "\nError: the net is not safe, place p1; trace:\na\\+\n$");
    EXPECT_TRUE(fs::is_empty(dir)) << "the temporary file is removed before the exit";
    fs::remove_all(dir);
}

TEST(NonSafeNet, Text) {
    EXPECT_EQ(non_safe_net("p3", "a+, b-"), "the net is not safe, place p3; trace:\na+, b-");
}

TEST(CmpNamesLess, PrefixNodesByDerivedNames) {
    STGevent e9, e10;
    e9.number = 9;
    e10.number = 10;
    EXPECT_TRUE(CmpNamesLess()(&e9, &e10));
    EXPECT_FALSE(CmpNamesLess()(&e10, &e9));
    STGBPcond c2, c11;
    c2.number = 2;
    c11.number = 11;
    EXPECT_TRUE(CmpNamesLess()(&c2, &c11));
    EXPECT_FALSE(CmpNamesLess()(&c11, &c2));
}

} // namespace
