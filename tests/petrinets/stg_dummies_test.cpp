// Dummy transitions of STGs: renaming them apart and the closures of
// transition lists through dummies.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "petrinets/pn_stg.h"
#include "petrinets/pn_stg_dummies.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::describe;
using stg_fixtures::names;
using stg_fixtures::read_fixture;

// Each transition as name:signal:sign, in vector order.
std::string labels(const STGNet& net) {
    std::string text;
    for (const STGtransition* t : net.transitions)
        text += (text.empty() ? "" : " ") + t->name + ":" + t->label.signal->name + ":" +
                "+-~"[t->label.sign];
    return text;
}

// The transitions of `net` named in the blank-separated list.
std::vector<STGtransition*> transitions_named(const STGNet& net, const std::string& list) {
    std::vector<STGtransition*> found;
    std::istringstream words(list);
    for (std::string name; words >> name;)
        for (STGtransition* t : net.transitions)
            if (t->name == name)
                found.push_back(t);
    return found;
}

TEST(RenameDummies, EachDummyTransitionGetsASignalOfItsOwn) {
    const struct {
        const char* fixture;
        const char* signals;
        const char* labels;
    } cases[] = {
        /* d and d/1 share the signal d, x has no transition and goes;
           dum1 is an input, so the names start at dum2 */
        {"dummies_beside_dum1.g", "signals: dum1:in b:out dum2:dum dum3:dum dum4:dum",
         "dum2:dum2:~ dum3:dum3:~ b+:b:+ b-:b:- dum4:dum4:~ dum1+:dum1:+ dum1-:dum1:-"},
        {"no_dummies.g", "signals: a:in b:out", "a+:a:+ a-:a:- b+:b:+ b-:b:-"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<STGNet> net = read_fixture(c.fixture);
        ASSERT_TRUE(net);
        const std::string places_before = names(net->places);
        rename_dummies(*net);
        std::string described = describe(*net);
        EXPECT_EQ(described.substr(0, described.find('\n')), c.signals) << c.fixture;
        EXPECT_EQ(labels(*net), c.labels) << c.fixture;
        EXPECT_EQ(names(net->places), places_before) << c.fixture;
        EXPECT_EQ(net->internals_end, 2u) << c.fixture;
    }
}

TEST(RenameDummies, ArcsStay) {
    std::unique_ptr<STGNet> net = read_fixture("dummies_beside_dum1.g");
    ASSERT_TRUE(net);
    std::vector<std::string> arcs_before;
    for (const STGtransition* t : net->transitions)
        arcs_before.push_back(names(t->preset) + " -> " + names(t->postset));
    rename_dummies(*net);
    for (std::size_t i = 0; i < net->transitions.size(); ++i)
        EXPECT_EQ(names(net->transitions[i]->preset) + " -> " + names(net->transitions[i]->postset),
                  arcs_before[i]);
}

enum class Closure { down, up, preceding };

TEST(DummyClosures, ThroughDummiesOnly) {
    std::unique_ptr<STGNet> net = read_fixture("dummy_chains.g");
    ASSERT_TRUE(net);
    const struct {
        Closure closure;
        const char* given;
        const char* expected; // sorted by number: d e f g u v a+ a- b+ b- c+ c-
    } cases[] = {
        {Closure::down, "", ""},
        {Closure::down, "d", ""},      // its place has no producer
        {Closure::down, "e c+", "c+"}, // e is preceded by d only
        {Closure::down, "g b+", "b+"}, // g, e, f, d all lead back to nothing
        {Closure::down, "v", "a-"},    // the cycle u, v ends
        {Closure::down, "c- b-", "b- c-"},
        {Closure::up, "", ""},
        {Closure::up, "d", "a+ c+"}, // g reached twice, c+ too
        {Closure::up, "u", "b-"},
        {Closure::up, "b+ g", "a+ b+ c+"},
        {Closure::preceding, "", ""},
        {Closure::preceding, "c+", "d e f g"},
        {Closure::preceding, "g", "d e f g"},
        {Closure::preceding, "b-", "u v"},
        {Closure::preceding, "b+ a-", ""}, // no dummy before them
    };
    for (const auto& c : cases) {
        std::vector<STGtransition*> list = transitions_named(*net, c.given);
        switch (c.closure) {
        case Closure::down:
            downclose_dummies(list);
            break;
        case Closure::up:
            upclose_dummies(list);
            break;
        case Closure::preceding:
            find_preceeding_dummies(list);
            break;
        }
        EXPECT_EQ(names(list), c.expected) << static_cast<int>(c.closure) << " " << c.given;
    }
}

TEST(DummyClosures, CanDelayInputs) {
    std::unique_ptr<STGNet> net = read_fixture("dummy_chains.g");
    ASSERT_TRUE(net);
    const struct {
        const char* given;
        bool single; // the one-transition form
        bool expected;
    } cases[] = {
        {"a+", true, true},      // an input
        {"b+", true, false},     // an output, although the input a- follows it
        {"f", true, true},       // f, then the dummy g, then a+
        {"u", true, false},      // the dummy cycle leads to the output b- only
        {"c-", true, false},     // an output at the end
        {"", false, false},      // nothing
        {"b+ c+", false, false}, // outputs only
        {"b+ a-", false, true},  // an input among them
        {"b- f", false, true},   // through f
        {"b- u", false, false},  // through u, to no input
    };
    for (const auto& c : cases) {
        std::vector<STGtransition*> list = transitions_named(*net, c.given);
        bool result = c.single ? can_delay_inputs(list.at(0)) : can_delay_inputs(list);
        EXPECT_EQ(result, c.expected) << c.given;
    }
}

} // namespace
