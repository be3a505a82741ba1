// Final codes, enabled output and internal signals, USC and CSC conflicts
// and the two dummy adjustments of configurations, on small prefixes
// built in code; the unsafe final marking that ends a USC test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/prefix_builder.h"

namespace {

using namespace PetriNets;
using test_prefixes::events;
using test_prefixes::make_prefix;
using test_prefixes::names;

constexpr auto IN = STGsignal::INPUT;
constexpr auto OUT = STGsignal::OUTPUT;
constexpr auto INTERNAL = STGsignal::INTERNAL;
constexpr auto DUMMY = STGsignal::DUMMY;
constexpr auto LOW = STGsignal::LOW;
constexpr auto HIGH = STGsignal::HIGH;

// "010": the bits of a bit set, lowest first.
std::string bits(const BitArray& set) {
    std::string text;
    for (std::uint32_t i = 0; i < set.size(); ++i)
        text += set.test(i) ? '1' : '0';
    return text;
}

// "b b x": the names of signals in the order given.
std::string signal_names(const SignalList& signals) {
    std::string text;
    for (const STGsignal* signal : signals)
        text += (text.empty() ? "" : " ") + signal->name;
    return text;
}

// A chain of every signal kind; signal numbers a 0 (input, 0), b 1
// (output, 1), c 2 (internal, '?'), d 3 (dummy):
//   c0 -> e0 (a+) -> c1 -> e1 (d) -> c2 -> e2 (b-) -> c3 -> e3 (c+) -> c4
STGBP every_kind_chain() {
    return make_prefix({{{"a", IN, LOW}, {"b", OUT, HIGH}, {"c", INTERNAL}, {"d", DUMMY}},
                        {{"p0", 1}, {"p1"}, {"p2"}, {"p3"}, {"p4"}},
                        {{"a+", "a", '+'}, {"d", "d", '~'}, {"b-", "b", '-'}, {"c+", "c", '+'}},
                        {}},
                       {"p0", "p1", "p2", "p3", "p4"}, {"a+", "d", "b-", "c+"},
                       {{"c0", "e0"},
                        {"e0", "c1"},
                        {"c1", "e1"},
                        {"e1", "c2"},
                        {"c2", "e2"},
                        {"e2", "c3"},
                        {"c3", "e3"},
                        {"e3", "c4"}});
}

TEST(FinalCode, ChangesAndCodesOfConfigurations) {
    STGBP prefix = every_kind_chain();
    const struct {
        std::vector<unsigned> configuration;
        const char* change; // a b c
        const char* code;
    } cases[] = {
        {{}, "000", "010"},        {{0}, "100", "110"},
        {{0, 1}, "100", "110"}, // a dummy changes nothing
        {{2, 0, 1}, "110", "100"}, {{0, 1, 2, 3}, "111", "101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(names(events(prefix, c.configuration)));
        EXPECT_EQ(bits(compute_final_code_no_init(prefix, events(prefix, c.configuration))),
                  c.change);
        EXPECT_EQ(bits(compute_final_code(prefix, events(prefix, c.configuration))), c.code);
    }
    EXPECT_EQ(bits(find_dummies(prefix)), "0100");
    EXPECT_EQ(compute_final_code(prefix, events(prefix, {0})),
              compute_final_code(prefix, events(prefix, {1, 0})));
}

// Enabled signals after configurations, with a dummy to walk through, a
// conflict and a conflict with a cut-off event; signals a (input), b
// (output), c and x (internal), d (dummy):
//   c0 -> e0 (a+) -> c3 -> e2 (d) -> c5 -> e3 (c+) -> c6
//   c1 -> e1 (b+) -> c4        c1 -> e4 (b+/2) -> c7
//   c2 -> e5 (a-, cut-off) -> c8
//   c2 -> e6 (x+) -> c9
STGBP enabling_prefix() {
    STGBP prefix = make_prefix(
        {{{"a", IN, LOW},
          {"b", OUT, LOW},
          {"c", INTERNAL, LOW},
          {"x", INTERNAL, LOW},
          {"d", DUMMY}},
         {{"pa", 1}, {"pb", 1}, {"pc", 1}, {"p3"}, {"p4"}, {"p5"}, {"p6"}, {"p7"}, {"p8"}, {"p9"}},
         {{"a+", "a", '+'},
          {"b+", "b", '+'},
          {"d", "d", '~'},
          {"c+", "c", '+'},
          {"b+/2", "b", '+'},
          {"a-", "a", '-'},
          {"x+", "x", '+'}},
         {}},
        {"pa", "pb", "pc", "p3", "p4", "p5", "p6", "p7", "p8", "p9"},
        {"a+", "b+", "d", "c+", "b+/2", "a-", "x+"},
        {{"c0", "e0"},
         {"e0", "c3"},
         {"c1", "e1"},
         {"e1", "c4"},
         {"c3", "e2"},
         {"e2", "c5"},
         {"c5", "e3"},
         {"e3", "c6"},
         {"c1", "e4"},
         {"e4", "c7"},
         {"c2", "e5"},
         {"e5", "c8"},
         {"c2", "e6"},
         {"e6", "c9"}});
    prefix.transitions[5]->cut_off.set_unknown();
    return prefix;
}

TEST(EnabledOutputs, AfterConfigurations) {
    STGBP prefix = enabling_prefix();
    const struct {
        const char* what;
        std::vector<unsigned> configuration;
        const char* enabled;
    } cases[] = {
        {"the empty configuration: events fed by initial conditions; b by two events; "
         "c+ waits for a+ behind the dummy",
         {},
         "b b x"},
        {"a+ fired: c+ is enabled through the dummy, which may fire first", {0}, "b b c x"},
        {"a+ and the dummy fired", {0, 2}, "b b c x"},
        {"b+ fired: b+/2 is in conflict with it", {1}, "x"},
        {"the cut-off a- fired: x+ shares its condition but stays enabled", {5}, "b b x"},
        {"x+ fired: nothing but b", {6}, "b b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(signal_names(compute_enabled_outputs(prefix, events(prefix, c.configuration))),
                  c.enabled);
    }
}

// Code changes must agree before markings or enabled signals count:
//   handshake: c0 (p0) -> e0 (a+) -> c1 (p1) -> e1 (b+) -> c2 (p2) -> e2 (a-)
//              -> c3 (p3) -> e3 (b-) -> c4 (p4) -> e4 (x+) -> c5 (p5)
//   twice:     c0 (p0) -> e0 (b+) -> c2;  c1 (p1) -> e1 (b+/2) -> c3;
//              c1 -> e2 (d) -> c4 (p4)
//   dummies only: c0 (p0) -> e0 (d) -> c1 (p1)
STGBP handshake() {
    return make_prefix(
        {{{"a", IN, LOW}, {"b", OUT, LOW}, {"x", INTERNAL, LOW}},
         {{"p0", 1}, {"p1"}, {"p2"}, {"p3"}, {"p4"}, {"p5"}},
         {{"a+", "a", '+'}, {"b+", "b", '+'}, {"a-", "a", '-'}, {"b-", "b", '-'}, {"x+", "x", '+'}},
         {}},
        {"p0", "p1", "p2", "p3", "p4", "p5"}, {"a+", "b+", "a-", "b-", "x+"},
        {{"c0", "e0"},
         {"e0", "c1"},
         {"c1", "e1"},
         {"e1", "c2"},
         {"c2", "e2"},
         {"e2", "c3"},
         {"c3", "e3"},
         {"e3", "c4"},
         {"c4", "e4"},
         {"e4", "c5"}});
}

STGBP output_twice() {
    return make_prefix(
        {{{"b", OUT, LOW}, {"d", DUMMY}},
         {{"p0", 1}, {"p1", 1}, {"p2"}, {"p3"}, {"p4"}},
         {{"b+", "b", '+'}, {"b+/2", "b", '+'}, {"d", "d", '~'}},
         {}},
        {"p0", "p1", "p2", "p3", "p4"}, {"b+", "b+/2", "d"},
        {{"c0", "e0"}, {"e0", "c2"}, {"c1", "e1"}, {"e1", "c3"}, {"c1", "e2"}, {"e2", "c4"}});
}

STGBP dummies_only() {
    return make_prefix({{{"d", DUMMY}}, {{"p0", 1}, {"p1"}}, {{"d", "d", '~'}}, {}}, {"p0", "p1"},
                       {"d"}, {{"c0", "e0"}, {"e0", "c1"}});
}

TEST(CodingConflicts, UscAndCsc) {
    const struct {
        const char* what;
        STGBP (*prefix)();
        std::vector<unsigned> configuration1, configuration2;
        bool usc, csc;
    } cases[] = {
        {"a configuration with itself", handshake, {0, 1}, {0, 1}, false, false},
        {"different codes", handshake, {0}, {0, 1}, false, false},
        {"back to code 00 in another marking, x+ now enabled",
         handshake,
         {},
         {0, 1, 2, 3},
         true,
         true},
        {"b enabled twice, then once after the dummy in conflict with b+/2",
         output_twice,
         {},
         {2},
         true,
         true},
        {"equal codes, different markings, b enabled once after each",
         output_twice,
         {0},
         {1},
         true,
         false},
        {"codes without bits: only the markings count", dummies_only, {}, {0}, true, false},
        {"codes without bits, the same marking", dummies_only, {0}, {0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        STGBP prefix = c.prefix();
        const EventList first = events(prefix, c.configuration1);
        const EventList second = events(prefix, c.configuration2);
        EXPECT_EQ(in_USC_conflict(prefix, first, second), c.usc);
        EXPECT_EQ(in_USC_conflict(prefix, second, first), c.usc);
        EXPECT_EQ(in_CSC_conflict(prefix, first, second), c.csc);
        EXPECT_EQ(in_CSC_conflict(prefix, second, first), c.csc);
    }
    STGBP prefix = dummies_only();
    EXPECT_EQ(compute_final_code(prefix, events(prefix, {0})).size(), 0u);
}

// c0 (p0) -> e0 (a+) -> c2 (p1), c1 (p1) initial: after e0 p1 holds two
// tokens.
STGBP unsafe_prefix() {
    return make_prefix({{{"a", IN, LOW}}, {{"p0", 1}, {"p1", 1}}, {{"a+", "a", '+'}}, {}},
                       {"p0", "p1", "p1"}, {"a+"}, {{"c0", "e0"}, {"e0", "c2"}});
}

TEST(CodingConflictsDeathTest, UnsafeMarkingEndsTheUscTestEvenForDifferentCodes) {
    STGBP prefix = unsafe_prefix();
    EXPECT_EXIT(in_USC_conflict(prefix, {}, {prefix.transitions[0]}), testing::ExitedWithCode(2),
                "^\nError: the net is not safe, place p1; trace:\na\\+\n$");
}

// Dummy chains around two non-dummy events a+ and b+:
//   c0 -> e0 (d) -> c1 -> e1 (a+) -> c2 -> e2 (d) -> c3 -> e3 (d) -> c4
//   c5 -> e4 (b+) -> c6;  c4, c6 -> e5 (d) -> c7
STGBP dummy_chains() {
    return make_prefix({{{"a", OUT, LOW}, {"b", OUT, LOW}, {"d", DUMMY}},
                        {{"p", 1}, {"q", 1}},
                        {{"a+", "a", '+'}, {"b+", "b", '+'}, {"d", "d", '~'}},
                        {}},
                       {"p", "p", "p", "p", "p", "q", "q", "p"}, {"d", "a+", "d", "d", "b+", "d"},
                       {{"c0", "e0"},
                        {"e0", "c1"},
                        {"c1", "e1"},
                        {"e1", "c2"},
                        {"c2", "e2"},
                        {"e2", "c3"},
                        {"c3", "e3"},
                        {"e3", "c4"},
                        {"c5", "e4"},
                        {"e4", "c6"},
                        {"c4", "e5"},
                        {"c6", "e5"},
                        {"e5", "c7"}});
}

TEST(DummyAdjustments, StripMaximalDummies) {
    STGBP prefix = dummy_chains();
    const struct {
        const char* what;
        std::vector<unsigned> configuration;
        const char* stripped;
    } cases[] = {
        {"a chain of two dummies at the end goes", {3, 1, 2, 0}, "e0 e1"},
        {"dummies followed inside the configuration only get sorted", {1, 0}, "e0 e1"},
        {"a dummy whose successor is outside goes", {0}, ""},
        {"one dummy of a chain", {0, 1, 2}, "e0 e1"},
        {"a dummy joining two branches, then its chain", {5, 4, 3, 2, 1, 0}, "e0 e1 e4"},
        {"non-dummy events stay", {4}, "e4"},
        {"the empty configuration", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventList configuration = events(prefix, c.configuration);
        strip_max_dummies(configuration);
        EXPECT_EQ(names(configuration), c.stripped);
    }
}

TEST(DummyAdjustments, DowncloseDummies) {
    STGBP prefix = dummy_chains();
    const struct {
        const char* what;
        std::vector<unsigned> set;
        const char* closed;
    } cases[] = {
        {"a chain of dummies back to a+", {3}, "e1"},
        {"a dummy fed by an initial condition only", {0}, ""},
        {"a dummy joining two branches", {5, 1}, "e1 e4"},
        {"a non-dummy event already held is not added again", {5, 4}, "e1 e4"},
        {"a non-dummy event given twice stays twice", {1, 1}, "e1 e1"},
        {"sorted by event number", {4, 2}, "e1 e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EventList set = events(prefix, c.set);
        downclose_dummies(set);
        EXPECT_EQ(names(set), c.closed);
    }
}

} // namespace
