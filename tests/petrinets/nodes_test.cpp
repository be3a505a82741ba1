// Net nodes: defaults, derived names, make_arc and the cut-off word.
#include <gtest/gtest.h>

#include <vector>

#include "petrinets/pn_nodes.h"

namespace {

using namespace PetriNets;

// Turns arrays of different node types into one comparable type. Order and duplicates are kept, so
// the tests below check both.
template <class Array> std::vector<const void*> entries(const Array& array) {
    return std::vector<const void*>(array.begin(), array.end());
}

// UINT32_MAX serves as the missing number or depth, because 0 is a valid position. The sign
// defaults to toggle, and no event starts out as a cut-off.
TEST(Nodes, NewNodesAreUnnumberedAndEmpty) {
    STGplace place;
    STGtransition transition;
    STGevent stg_event;
    STGMPcond condition;
    LL_MPevent mp_event;
    EXPECT_EQ(place.number, UINT32_MAX);
    EXPECT_EQ(place.name, "");
    EXPECT_EQ(place.tokens, 0u);
    EXPECT_TRUE(place.preset.empty());
    EXPECT_TRUE(place.postset.empty());
    EXPECT_EQ(transition.label.signal, nullptr);
    EXPECT_EQ(transition.label.sign, SIGN_TOGGLE);
    EXPECT_EQ(stg_event.sign, SIGN_TOGGLE);
    EXPECT_FALSE(stg_event.is_cut_off());
    EXPECT_EQ(stg_event.original, nullptr);
    EXPECT_EQ(condition.occurrence_depth, UINT32_MAX);
    EXPECT_EQ(condition.tokens, 0u);
    EXPECT_FALSE(mp_event.is_cut_off());
}

// Names are formed from the current number, so renumbering a node renames it. The last case is the
// largest number below UINT32_MAX, the value of an unnumbered node.
TEST(Nodes, ProcessNodeNamesFollowTheirNumber) {
    const struct {
        unsigned number;
        const char* condition_name;
        const char* event_name;
    } cases[] = {{0, "c0", "e0"},
                 {3, "c3", "e3"},
                 {12, "c12", "e12"},
                 {4294967294u, "c4294967294", "e4294967294"}};
    for (const auto& c : cases) {
        BPcond condition;
        MPcond mp_condition;
        STGevent event;
        condition.number = mp_condition.number = event.number = c.number;
        EXPECT_EQ(condition.get_name(), c.condition_name);
        EXPECT_EQ(mp_condition.get_name(), c.condition_name);
        EXPECT_EQ(event.get_name(), c.event_name);
    }
}

// Safe means at most one token. The largest count guards against a signed comparison, in which it
// would become -1 and pass.
TEST(Nodes, InitialMarkingSafety) {
    const struct {
        unsigned tokens;
        bool safe;
    } cases[] = {{0, true}, {1, true}, {2, false}, {4294967295u, false}};
    for (const auto& c : cases) {
        LLplace place;
        MPcond condition;
        place.tokens = condition.tokens = c.tokens;
        EXPECT_EQ(place.is_initial_marking_safe(), c.safe) << c.tokens;
        EXPECT_EQ(condition.is_initial_marking_safe(), c.safe) << c.tokens;
    }
    // A branching condition is safe without any token count being set.
    EXPECT_TRUE(STGBPcond().is_initial_marking_safe());
}

// make_arc appends to the source's postset and the target's preset without looking for an existing
// entry. The repeated arc from p to t therefore appears twice at both ends, and callers must avoid
// duplicates themselves.
TEST(Nodes, ArcsAreRecordedAtBothEndsWithoutSearching) {
    LLplace p;
    transition t;
    make_arc(&p, &t);
    make_arc(&p, &t);
    make_arc(&t, &p);
    EXPECT_EQ(entries(p.postset), (std::vector<const void*>{&t, &t}));
    EXPECT_EQ(entries(t.preset), (std::vector<const void*>{&p, &p}));
    EXPECT_EQ(entries(t.postset), (std::vector<const void*>{&p}));
    EXPECT_EQ(entries(p.preset), (std::vector<const void*>{&t}));

    // A merged-process condition keeps a whole preset, so arcs from several events add up instead
    // of replacing each other.
    STGMPcond c;
    STG_MPevent e1, e2;
    make_arc(&e1, &c);
    make_arc(&e2, &c);
    make_arc(&c, &e1);
    EXPECT_EQ(entries(c.preset), (std::vector<const void*>{&e1, &e2}));
    EXPECT_EQ(entries(e1.preset), (std::vector<const void*>{&c}));
}

// A branching condition has room for one pre-event, so the second arc overwrites it. The first
// event keeps c in its postset, which leaves the two ends in disagreement: make_arc does not undo
// the older arc.
TEST(Nodes, AnArcIntoABranchingConditionReplacesItsPreEvent) {
    BPcond c;
    event e1, e2;
    make_arc(&e1, &c);
    EXPECT_EQ(c.pre_event, &e1);
    make_arc(&e2, &c);
    EXPECT_EQ(c.pre_event, &e2);
    EXPECT_EQ(entries(e1.postset), (std::vector<const void*>{&c}));
    EXPECT_EQ(entries(e2.postset), (std::vector<const void*>{&c}));
    make_arc(&c, &e1);
    EXPECT_EQ(entries(e1.preset), (std::vector<const void*>{&c}));
}

using Configuration = PolCutOffEvent<STGBPcond>::CorrespondingConfiguration;

// One word encodes every state: 0 is no cut-off, 1 the empty configuration, 2 unknown, a bare
// event address one correspondent, and a value with low bits 01 above 1 a list.
TEST(CutOffWord, AssignStoresEachCase) {
    STGevent e1, e2, e3;
    const struct {
        const char* title;
        std::vector<STGevent*> correspondents;
    } cases[] = {
        {"empty configuration", {}},
        {"one correspondent", {&e1}},
        {"three correspondents", {&e1, &e2, &e3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Configuration word;
        // A copy is passed so that the table entry stays intact for the comparisons below.
        word.assign(std::vector<STGevent*>(c.correspondents));
        EXPECT_TRUE(word.is_cut_off());
        EXPECT_EQ(word.is_empty_configuration(), c.correspondents.empty());
        EXPECT_FALSE(word.is_unknown());
        EXPECT_EQ(word.single_event(),
                  c.correspondents.size() == 1 ? c.correspondents[0] : nullptr);
        if (c.correspondents.size() > 1) {
            ASSERT_NE(word.events(), nullptr);
            EXPECT_EQ(*word.events(), c.correspondents);
            // The empty configuration has the same low bits, so these two alone do not identify a
            // list.
            EXPECT_EQ(word.get_word() & 3, 1u);
        } else {
            EXPECT_EQ(word.events(), nullptr);
        }
        if (c.correspondents.empty()) {
            EXPECT_EQ(word.get_word(), 1u);
        }
        if (c.correspondents.size() == 1) {
            // The address is stored untagged, which relies on event addresses having their two low
            // bits clear.
            EXPECT_EQ(word.get_word(), reinterpret_cast<std::uintptr_t>(&e1));
        }
    }
}

TEST(CutOffWord, ListIsReusedAndReleased) {
    STGevent e1, e2, e3;
    Configuration word;
    word.assign({&e1, &e2});
    const std::uintptr_t held = word.get_word();
    word.assign({&e3, &e2, &e1});
    // The word is unchanged because the existing list object takes the new contents, even though
    // it grows from two events to three.
    EXPECT_EQ(word.get_word(), held);
    EXPECT_EQ(*word.events(), (std::vector<STGevent*>{&e3, &e2, &e1}));

    /* shorter lists and the other states release the list (checked by the leak checker) */
    word.assign({&e2});
    // Going from a list to a single event overwrites the word, so the list must be released first
    // or its address is lost.
    EXPECT_EQ(word.single_event(), &e2);
    word.assign({&e1, &e2});
    word.set_unknown();
    EXPECT_EQ(word.get_word(), 2u);
    EXPECT_TRUE(word.is_unknown());
    word.assign({&e1, &e2});
    word.reset();
    EXPECT_EQ(word.get_word(), 0u);
    EXPECT_FALSE(word.is_cut_off());
    // Leaves a list in place on purpose, so that the destructor has one to release.
    word.assign({&e1, &e2, &e3});
}

// Copying duplicates the list but not the events in it; the copy goes on naming the source's
// events until replace_events maps each one to its counterpart.
TEST(CutOffWord, CopyOwnsItsListAndEventsCanBeReplaced) {
    STGevent e1, e2, f1, f2;
    Configuration word;
    word.assign({&e1, &e2});
    Configuration copy(word);
    EXPECT_NE(copy.events(), word.events());
    copy.replace_events([&](STGevent* e) { return e == &e1 ? &f1 : &f2; });
    EXPECT_EQ(*copy.events(), (std::vector<STGevent*>{&f1, &f2}));
    // Replacing events in the copy must not reach the list of the original word.
    EXPECT_EQ(*word.events(), (std::vector<STGevent*>{&e1, &e2}));

    Configuration single;
    single.assign({&e1});
    single.replace_events([&](STGevent*) { return &f1; });
    EXPECT_EQ(single.single_event(), &f1);

    Configuration unknown;
    unknown.set_unknown();
    // An unknown word names no event, so the callback must not run. The explicit return type is
    // needed because nullptr alone would not deduce to an event pointer.
    unknown.replace_events([&](STGevent*) -> STGevent* {
        ADD_FAILURE();
        return nullptr;
    });
    EXPECT_TRUE(unknown.is_unknown());
}

} // namespace
