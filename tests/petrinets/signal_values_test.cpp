// Signal initial values and event signs derived from STG unfolding
// prefixes built in code: assumed and fixed values, swaps, dummies, dead
// signals and the inconsistency Error.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "petrinets/pn_stg_br_proc.h"
#include "tests/petrinets/prefix_builder.h"

namespace {

using namespace PetriNets;
using stg_test::SignalSpec;
using test_nets::Arc;
using test_prefixes::make_prefix;

constexpr auto IN = STGsignal::INPUT;
constexpr auto OUT = STGsignal::OUTPUT;
constexpr auto DUMMY = STGsignal::DUMMY;
constexpr auto LOW = STGsignal::LOW;
constexpr auto HIGH = STGsignal::HIGH;

// "a=0 b=? ..." in signal order.
std::string signal_values(const STGNet& stg) {
    std::string text;
    for (const STGsignal* signal : stg.signals)
        text += (text.empty() ? "" : " ") + signal->name + "=" + "01?"[signal->initial_value];
    return text;
}

// One sign character per event, in event order.
std::string event_signs(const STGBP& prefix) {
    std::string text;
    for (const STGevent* event : prefix.transitions)
        text += "+-~"[event->sign];
    return text;
}

std::string warning(const std::string& text) { return "\nWarning: " + text + "\n"; }

// A chain c0 -> e0 -> c1 -> e1 -> ... of instances of `events`, all
// conditions of the place p.
STGBP chain(const std::vector<SignalSpec>& signals,
            const std::vector<stg_test::TransitionSpec>& transitions,
            const std::vector<std::string>& events) {
    std::vector<Arc> arcs;
    for (std::size_t i = 0; i < events.size(); ++i) {
        arcs.push_back({"c" + std::to_string(i), "e" + std::to_string(i)});
        arcs.push_back({"e" + std::to_string(i), "c" + std::to_string(i + 1)});
    }
    return make_prefix({signals, {{"p", 1}}, transitions, {}},
                       std::vector<std::string>(events.size() + 1, "p"), events, arcs);
}

struct Case {
    const char* title;
    STGBP (*prefix)();
    bool consistent;
    std::string messages;
    std::string values; // after the call
    std::string signs;  // of the events, after the call
};

const Case cases[] = {
    {"no events: a signal without value is dead, one with a value is left alone",
     [] {
         return make_prefix({{{"a", OUT}, {"b", IN, HIGH}, {"c", IN}}, {{"p", 1}}, {}, {}}, {"p"},
                            {}, {});
     },
     true,
     warning("signal c is dead") + warning("signal c is assigned initial value 0") +
         warning("signal a is dead") + warning("signal a is assigned initial value 0"),
     "b=1 c=0 a=0", ""},
    {"signed transitions fix an open value without a Warning",
     [] {
         return chain({{"a", OUT}, {"b", IN}},
                      {{"a+", "a", '+'}, {"a-", "a", '-'}, {"b-", "b", '-'}, {"b+", "b", '+'}},
                      {"a+", "b-", "a-", "b+"});
     },
     true, "", "b=1 a=0", "+--+"},
    {"toggles only: alternating signs as from 0, and the value is announced",
     [] {
         return chain({{"a", OUT}}, {{"a~", "a", '~'}}, {"a~", "a~", "a~"});
     },
     true, warning("signal a is assigned initial value 0"), "a=0", "+-+"},
    {"a signed event contradicting the assumed 0 turns the derived signs round",
     [] {
         return chain({{"a", OUT}}, {{"a~", "a", '~'}, {"a-", "a", '-'}}, {"a~", "a~", "a-", "a~"});
     },
     /* e2 is the third event of a, so it falls from 1 exactly when a starts at 1 */
     true, "", "a=1", "-+-+"},
    {"toggles against a known value",
     [] {
         return chain({{"a", OUT, HIGH}}, {{"a~", "a", '~'}}, {"a~", "a~"});
     },
     true, "", "a=1", "-+"},
    {"a second rise of a known value is inconsistent",
     [] {
         return chain({{"a", OUT, LOW}, {"b", IN}},
                      {{"a+", "a", '+'}, {"b+", "b", '+'}, {"a+/2", "a", '+'}},
                      {"a+", "b+", "a+/2", "b+"});
     },
     false, "\nError: the STG is inconsistent, signal a; trace:\na+, b+, a+/2\n", "b=0 a=0",
     "+++~"},
    {"signed events that agree with the assumed 0 leave it assumed",
     [] {
         return chain({{"a", OUT}}, {{"a~", "a", '~'}, {"a-", "a", '-'}, {"a+", "a", '+'}},
                      {"a~", "a-", "a+"});
     },
     /* a~ assumes 0 and rises; a- (two events: back to 0) agrees; a+ (three
        events: 1) agrees as well; nothing is swapped */
     true, warning("signal a is assigned initial value 0"), "a=0", "+-+"},
    {"a contradiction once the assumption is gone",
     [] {
         return chain({{"a", OUT}}, {{"a~", "a", '~'}, {"a+", "a", '+'}}, {"a~", "a+", "a+"});
     },
     /* a+ as second event contradicts 0: a becomes 1; the next a+ is a
        second rise */
     false, "\nError: the STG is inconsistent, signal a; trace:\na~, a+, a+\n", "a=1", "-++"},
    {"dummies: the values and signs they may not have, one Warning per transition",
     [] {
         return chain({{"d", DUMMY, LOW}, {"x", DUMMY}, {"a", OUT}},
                      {{"d+", "d", '+'}, {"x", "x", '~'}, {"a+", "a", '+'}, {"d-", "d", '-'}},
                      {"d+", "x", "d+", "a+"});
     },
     true,
     warning("dummy signal d has an initial value distinct from '?'") +
         warning("dummy transition d+ cannot have sign"),
     "a=0 d=? x=?", "~~~+"},
    {"conflicting branches: a restart counts the new branch only",
     [] {
         /* e0 and e2 both consume c0; e1 follows e0 */
         return make_prefix(
             {{{"a", OUT}}, {{"p", 1}, {"q"}}, {{"a+", "a", '+'}, {"a-", "a", '-'}}, {}},
             {"p", "q", "p", "q"}, {"a+", "a-", "a+"},
             {{"c0", "e0"}, {"e0", "c1"}, {"c1", "e1"}, {"e1", "c2"}, {"c0", "e2"}, {"e2", "c3"}});
     },
     true, "", "a=0", "+-+"},
    {"concurrent events of two signals in one local configuration",
     [] {
         /* e0 (a+) and e1 (b+) are concurrent; e2 (a-) needs both */
         return make_prefix({{{"a", OUT}, {"b", IN}},
                             {{"p", 1}, {"q", 1}, {"r"}, {"s"}, {"u"}},
                             {{"a~", "a", '~'}, {"b+", "b", '+'}, {"a-", "a", '-'}},
                             {}},
                            {"p", "q", "r", "s", "u"}, {"a~", "b+", "a-"},
                            {{"c0", "e0"},
                             {"e0", "c2"},
                             {"c1", "e1"},
                             {"e1", "c3"},
                             {"c2", "e2"},
                             {"c3", "e2"},
                             {"e2", "c4"}});
     },
     true, warning("signal a is assigned initial value 0"), "b=0 a=0", "++-"},
};

TEST(SignalValues, DerivedFromPrefixes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        STGBP prefix = c.prefix();
        testing::internal::CaptureStderr();
        const bool consistent = set_signal_init_values_and_event_signs(prefix);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_EQ(consistent, c.consistent);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(signal_values(prefix.original_net), c.values);
        EXPECT_EQ(event_signs(prefix), c.signs);
    }
}

TEST(SignalValues, DummyTransitionsWithEventsLoseTheirSign) {
    STGBP prefix = chain({{"d", DUMMY}, {"a", OUT}},
                         {{"d+", "d", '+'}, {"d-", "d", '-'}, {"a+", "a", '+'}}, {"d+", "a+"});
    /* events of dummies keep the sign they had */
    prefix.transitions[0]->sign = SIGN_MINUS;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(set_signal_init_values_and_event_signs(prefix));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              warning("dummy transition d+ cannot have sign"));
    std::map<std::string, STGtransitionSign> signs;
    for (const STGtransition* transition : prefix.original_net.transitions)
        signs[transition->name] = transition->label.sign;
    EXPECT_EQ(signs["d+"], SIGN_TOGGLE);
    EXPECT_EQ(signs["d-"], SIGN_MINUS) << "no event: the sign stays, without a Warning";
    EXPECT_EQ(signs["a+"], SIGN_PLUS);
    EXPECT_EQ(event_signs(prefix), "-+");
}

// A prefix the iterator refuses: the iterator's Error, false, and no sign
// or value is derived.
TEST(SignalValues, MalformedPrefixIsRefused) {
    STGBP prefix = chain({{"a", OUT}}, {{"a+", "a", '+'}, {"a-", "a", '-'}}, {"a+", "a-"});
    /* e1 produces c0, which e0 consumes: a cycle */
    make_arc(prefix.transitions[1], prefix.places[0]);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(set_signal_init_values_and_event_signs(prefix));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nError: the branching process is malformed: e0 causally precedes itself\n");
    EXPECT_EQ(signal_values(prefix.original_net), "a=?");
    EXPECT_EQ(event_signs(prefix), "~~");
}

} // namespace
