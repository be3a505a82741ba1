// The checks and warnings run on every net read, on all kinds, and the
// hand-over of a checked net into a NetVariant.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "petrinets/io/pn_read_net.h"
#include "tests/petrinets/net_builder.h"

namespace {

using namespace PetriNets;
using test_nets::make_plain_net;
using test_nets::make_process;

// p (marked) -> t -> q -> u -> p
LLNet cycle() {
    // Nodes are numbered in the order listed, p and t 0, q and u 1. The cases below rely on this
    // when they index places and transitions directly.
    return make_plain_net<LLNet>({{"p", 1}, {"q"}}, {"t", "u"},
                                 {{"p", "t"}, {"t", "q"}, {"q", "u"}, {"u", "p"}});
}

// The first place of that name, still owned by the net, or null if there is none. The cases use
// the result without a test, so they must ask for a name that the net holds.
LLplace* place_named(LLNet& net, const std::string& name) {
    for (LLplace* place : net.places)
        if (place->name == name)
            return place;
    return nullptr;
}

// Searches by name, so it does not depend on the numbers or positions that a case may have
// spoiled.
transition* transition_named(LLNet& net, const std::string& name) {
    for (transition* t : net.transitions)
        if (t->name == name)
            return t;
    return nullptr;
}

// One way of spoiling a net, with the result and the complete standard error text expected from
// the check.
struct StructureCase {
    const char* title;
    std::function<bool()> check; // builds the net, spoils it and checks it
    bool consistent;
    std::string message;
};

// Every lambda builds its own net, so the damage done in one case cannot reach another.
TEST(Checks, NetStructureNamesWhatIsInconsistent) {
    const std::string prefix = "\nError: inconsistent net structure: ";
    const StructureCase cases[] = {
        {"sound net", [] { return check_net_structure(cycle()); }, true, ""},
        {"empty net", [] { return check_net_structure(LLNet()); }, true, ""},
        {"place number not its position",
         [] {
             LLNet net = cycle();
             net.places[0]->number = 7;
             return check_net_structure(net);
         },
         false, prefix + "place p has number 7 at position 0\n"},
        {"transition number not its position",
         [] {
             LLNet net = cycle();
             // Only the pointers change places, the numbers stay with the transitions. Both
             // positions are now wrong, and the expected message names just the first.
             std::swap(net.transitions[0], net.transitions[1]);
             return check_net_structure(net);
         },
         false, prefix + "transition u has number 1 at position 0\n"},
        {"arc made twice",
         [] {
             LLNet net = cycle();
             // cycle() already has this arc; the message expected is the one for the place's
             // postset.
             make_arc(place_named(net, "p"), transition_named(net, "t"));
             return check_net_structure(net);
         },
         false, prefix + "the arc p->t is listed twice in the postset of place p\n"},
        {"arc repeated in a postset out of number order",
         [] {
             LLNet net = cycle();
             LLplace* p = place_named(net, "p");
             // The postset becomes u, t, u, with numbers 1, 0, 1: the equal entries are neither
             // neighbours nor in sorted order, so comparing each entry with the one before would
             // not find them. The arc is also missing from u's preset, yet the repetition is what
             // must be reported.
             p->postset[0] = transition_named(net, "u");
             p->postset.push_back(transition_named(net, "t"));
             p->postset.push_back(transition_named(net, "u"));
             return check_net_structure(net);
         },
         false, prefix + "the arc p->u is listed twice in the postset of place p\n"},
        {"transition made twice in a place's preset only",
         [] {
             LLNet net = cycle();
             // Only q's preset holds the arc twice; t's postset still has it once, so looking at
             // postsets alone would miss it.
             place_named(net, "q")->preset.push_back(transition_named(net, "t"));
             return check_net_structure(net);
         },
         false, prefix + "the arc t->q is listed twice in the preset of place q\n"},
        {"arc recorded at its source only",
         [] {
             LLNet net = cycle();
             // q's postset now names t, while t's preset still holds only p.
             place_named(net, "q")->postset.push_back(transition_named(net, "t"));
             return check_net_structure(net);
         },
         false, prefix + "the arc q->t is recorded at place q but not at transition t\n"},
        {"arc recorded at its target only",
         [] {
             LLNet net = cycle();
             // The mirror of the case before: u's preset names p, but p's postset holds only t.
             transition_named(net, "u")->preset.push_back(place_named(net, "p"));
             return check_net_structure(net);
         },
         false, prefix + "the arc p->u is recorded at transition u but not at place p\n"},
        {"node of another net",
         [] {
             LLNet net = cycle();
             LLNet other = cycle();
             // The foreign q has the same name and number as the net's own q, so only its identity
             // tells them apart. Its net stays alive until the check has returned.
             transition_named(net, "t")->postset.push_back(place_named(other, "q"));
             return check_net_structure(net);
         },
         false,
         prefix + "the postset of transition t holds a node that is not a place of the net\n"},
        {"branching process with a foreign pre-event",
         [] {
             LLBP process = make_process<LLBP>(2, 1, {{"c0", "e0"}, {"e0", "c1"}});
             LLBP other = make_process<LLBP>(1, 1, {});
             // A condition of a branching process has a single pre_event pointer, which the
             // message still calls its preset. The foreign event replaces e0 and has the same
             // number, 0.
             process.places[1]->pre_event = other.transitions[0];
             return check_net_structure(process);
         },
         false,
         prefix + "the preset of condition c1 holds a node that is not an event of the net\n"},
        {"merged-process event numbered wrongly",
         [] {
             LLMP process = make_process<LLMP>(1, 2, {{"c0", "e0"}, {"c0", "e1"}});
             // Event names in the messages come from the numbers, so the event at position 1, now
             // numbered 0, is reported as e0.
             process.transitions[1]->number = 0;
             return check_net_structure(process);
         },
         false, prefix + "event e0 has number 0 at position 1\n"},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The capture has to start before c.check() runs, since the net is built and checked
        // inside it. The text is compared whole, so a sound net must print nothing.
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.check(), c.consistent);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
}

// Like StructureCase, for the other checks and the warnings. The warning cases call functions for
// their output alone and return true themselves.
struct ReportCase {
    const char* title;
    std::function<bool()> run;
    bool passed;
    std::string messages;
};

TEST(Checks, UnsafeMarkingAndEmptyPresets) {
    const ReportCase cases[] = {
        {"unsafe places in vector order",
         [] {
             // More than one token makes a place unsafe, so p2 with its single token is left out
             // of the message.
             LLNet net = make_plain_net<LLNet>({{"p1", 2}, {"p2", 1}, {"p3", 3}}, {}, {});
             return check_unsafe_init_marking(net.places);
         },
         false, "\nError: the initial marking is not safe: place(s) p1, p3\n"},
        {"merged-process condition by its number",
         [] {
             // The last argument pairs a condition number with its tokens: c4 gets 2 and is
             // reported, c1 gets 1 and is not.
             LLMP process = make_process<LLMP>(5, 0, {}, {{4, 2}, {1, 1}});
             return check_unsafe_init_marking(process.places);
         },
         false, "\nError: the initial marking is not safe: place(s) c4\n"},
        {"branching process is always safe",
         [] {
             STGBP process = make_process<STGBP>(3, 0, {});
             return check_unsafe_init_marking(process.places);
         },
         true, ""},
        {"transitions without preset",
         [] {
             LLNet net = make_plain_net<LLNet>({{"p"}}, {"a", "b", "c"}, {{"p", "c"}});
             return check_tr_empty_preset(net.transitions);
         },
         false, "\nError: the net contains 2 transition(s) with empty preset: a, b\n"},
        {"events without preset",
         [] {
             // The only arc goes to e1, which leaves e0 without a preset.
             STGBP process = make_process<STGBP>(1, 2, {{"c0", "e1"}});
             return check_tr_empty_preset(process.transitions);
         },
         false, "\nError: the net contains 1 transition(s) with empty preset: e0\n"},
        {"empty net", [] { return check_tr_empty_preset(LLNet().transitions); }, true, ""},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.title);
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.run(), c.passed);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    }
}

TEST(Warnings, EachReportsWhatItFinds) {
    const ReportCase cases[] = {
        {"empty postset and both inclusions",
         [] {
             // Transition a has no arcs, so its preset and postset are equal and empty. e only
             // consumes and has no inclusion to report. s takes p and gives it back, so both its
             // sets are {p}. t takes p and gives back p and q, a strict inclusion, which means
             // tokens can grow.
             LLNet net = make_plain_net<LLNet>(
                 {{"p", 1}, {"q"}}, {"a", "e", "s", "t"},
                 {{"p", "e"}, {"p", "s"}, {"s", "p"}, {"p", "t"}, {"t", "p"}, {"t", "q"}});
             warn_tr_empty_postset(net.transitions);
             warn_tr_pre_post_inclusion(net.transitions);
             return true;
         },
         true,
         "\nWarning: the net contains 2 transition(s) with empty postset: a, e\n"
         "\nWarning: *T=T* for transition a; |*T|=0\n"
         "\nWarning: *T=T* for transition s; |*T|=1\n"
         "\nWarning: *T<T* for transition t; the net may be unbounded\n"},
        {"isolated places whatever their marking",
         [] {
             // Both places lack arcs, but only u is also without a token, so the second warning
             // leaves m out.
             LLNet net = make_plain_net<LLNet>({{"m", 1}, {"u"}}, {}, {});
             warn_isolated_places(net.places);
             warn_unmarked_source_places(net.places);
             return true;
         },
         true,
         "\nWarning: the net contains 2 isolated place(s): m, u\n"
         "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: u\n"},
        {"a producer that does not consume from the place",
         [] {
             // The only producer of p is t, which needs a token from p first, so p can never get
             // one. q is also fed by u, which does not consume from it, and r is marked; neither
             // is reported.
             LLNet net = make_plain_net<LLNet>(
                 {{"p"}, {"q"}, {"r", 1}}, {"t", "u"},
                 {{"p", "t"}, {"t", "p"}, {"q", "t"}, {"t", "q"}, {"r", "u"}, {"u", "q"}});
             warn_unmarked_source_places(net.places);
             return true;
         },
         true, "\nWarning: the net contains 1 unmarked place(s) with no producing arcs: p\n"},
        {"branching process: initial conditions are marked",
         [] {
             // c0 and c2 have no pre-event and so count as initial and marked; the second warning
             // prints nothing. c2 is isolated because no arc touches it.
             LLBP process = make_process<LLBP>(3, 1, {{"c0", "e0"}, {"e0", "c1"}});
             warn_isolated_places(process.places);
             warn_unmarked_source_places(process.places);
             return true;
         },
         true, "\nWarning: the net contains 1 isolated place(s): c2\n"},
        {"merged process by condition numbers",
         [] {
             // Condition 0 is given zero tokens. Its only producer, e0, also consumes it, and c1
             // has no producer at all, so both are reported.
             STGMP process = make_process<STGMP>(2, 1, {{"c0", "e0"}, {"e0", "c0"}}, {{0, 0}});
             warn_tr_pre_post_inclusion(process.transitions);
             warn_unmarked_source_places(process.places);
             return true;
         },
         true,
         "\nWarning: *T=T* for transition e0; |*T|=1\n"
         "\nWarning: the net contains 2 unmarked place(s) with no producing arcs: c0, c1\n"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.title);
        testing::internal::CaptureStderr();
        // The returned value is always true in these cases and is not looked at; the captured text
        // is the whole test.
        c.run();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    }
}

TEST(Checks, NameString) {
    // The places are given as b, a and must come out sorted by name; an empty list gives an empty
    // string, without a separator.
    LLNet net = make_plain_net<LLNet>({{"b"}, {"a"}}, {}, {});
    EXPECT_EQ(name_string(net.places, ", "), "a, b");
    EXPECT_EQ(name_string(LLNet().places, ", "), "");
}

// An error from any of the three checks must give a null result, while warnings are printed and
// the net is kept.
TEST(CheckedNetVariant, KeepsOnlyNetsThatPassTheThreeChecks) {
    const struct {
        const char* title;
        std::function<LLNet()> make;
        bool kept;
        std::string messages;
    } cases[] = {
        {"sound net", cycle, true, ""},
        {"warnings only",
         [] {
             // t consumes from p and produces nothing, which draws a warning but no error.
             return make_plain_net<LLNet>({{"p", 1}}, {"t"}, {{"p", "t"}});
         },
         true, "\nWarning: the net contains 1 transition(s) with empty postset: t\n"},
        {"all seven run after a structural failure",
         [] {
             // One net fails all three checks: p holds 2 tokens, t has no preset, and t's number 3
             // does not fit position 0. Six messages come from seven functions, because the
             // warning on unmarked places has nothing to say about the marked p. Their order here
             // is the order in which the functions must run.
             LLNet net = make_plain_net<LLNet>({{"p", 2}}, {"t"}, {});
             net.transitions[0]->number = 3;
             return net;
         },
         false,
         "\nError: inconsistent net structure: transition t has number 3 at position 0\n"
         "\nError: the initial marking is not safe: place(s) p\n"
         "\nError: the net contains 1 transition(s) with empty preset: t\n"
         "\nWarning: the net contains 1 transition(s) with empty postset: t\n"
         "\nWarning: *T=T* for transition t; |*T|=0\n"
         "\nWarning: the net contains 1 isolated place(s): p\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        testing::internal::CaptureStderr();
        std::unique_ptr<NetVariant> variant = checked_net_variant(c.make());
        // The captured text is fetched before any other expectation, which also ends the capture
        // for this case.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
        EXPECT_EQ(variant != nullptr, c.kept);
        // Rejected nets give null, so the content is looked at only when there is a variant.
        if (variant) {
            EXPECT_EQ(variant->type_index(), 1u);
            // The checked net was a temporary passed to checked_net_variant, so a second one is
            // built to compare the number of places.
            EXPECT_EQ(variant->get<LLNet>().places.size(), c.make().places.size());
        }
    }
}

} // namespace
