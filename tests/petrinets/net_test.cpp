// Nets and processes: destruction, serialisation ids and the deep copy of
// an STG unfolding prefix.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "petrinets/pn_net.h"
#include "tests/petrinets/net_builder.h"

namespace {

using namespace PetriNets;
using test_nets::make_plain_net;
using test_nets::make_process;

// Holes are made in the middle of the places and at the front of the transitions, so a destructor
// that stopped at the first null would leak the nodes behind it. Nothing is asserted in the body:
// the check happens when both nets leave scope.
TEST(Net, DestructionSkipsNullEntries) {
    LLNet net = make_plain_net<LLNet>({{"p"}, {"q"}}, {"t"}, {{"p", "t"}, {"t", "q"}});
    net.places.insert(net.places.begin() + 1, nullptr);
    net.transitions.insert(net.transitions.begin(), nullptr);
    // These arrays hold nothing but a null, and signals are put to the same test as places.
    STGNet stg;
    stg.places.push_back(nullptr);
    stg.signals.push_back(nullptr);
    /* the leak checker confirms that every other node is released */
}

TEST(Net, SerialisationIds) {
    const struct {
        // The pointer type demands a getID that returns a reference; one returning its string by
        // value would not compile here.
        const std::string& (*get)();
        const char* id;
    } cases[] = {
        {&STGNet::getID, "STG"},
        {&LLNet::getID, "low_level_net"},
        {&STGBP::getID, "branching_process:STG"},
        {&LLBP::getID, "branching_process:low_level_net"},
        {&STGMP::getID, "merged_process:STG"},
        {&LLMP::getID, "merged_process:low_level_net"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.get(), c.id);
        // Addresses are compared, not text: two calls must yield the same string object, so a
        // reference obtained once stays usable.
        EXPECT_EQ(&c.get(), &c.get()) << c.id << " is built once";
    }
}

// An STG unfolding prefix over a three-place STG whose events carry every
// kind of cut-off word: e0 none, e1 empty configuration, e2 unknown,
// e3 one correspondent (e0), e4 two correspondents (e0, e1).
std::unique_ptr<STGBP> sample_prefix() {
    // c0 and c1 have no incoming arc, so their pre_event stays null; c4 feeds both e3 and e4,
    // which gives one condition a postset of two.
    auto prefix = std::make_unique<STGBP>(make_process<STGBP>(5, 5,
                                                              {{"c0", "e0"},
                                                               {"e0", "c2"},
                                                               {"c1", "e1"},
                                                               {"e1", "c3"},
                                                               {"c2", "e2"},
                                                               {"c3", "e2"},
                                                               {"e2", "c4"},
                                                               {"c4", "e3"},
                                                               {"c4", "e4"}}));
    // The net has to be in place before the originals are set below, because those pointers lead
    // to its nodes.
    STGNet& stg = prefix->original_net;
    stg = make_plain_net<STGNet>(
        {{"p0", 1}, {"p1"}, {"p2"}}, {"a+", "b+", "x"},
        {{"p0", "a+"}, {"a+", "p1"}, {"p1", "b+"}, {"b+", "p2"}, {"p2", "x"}, {"x", "p0"}});
    // The builder makes every signal an output. Here a becomes an input and x a dummy, while b
    // stays as it is.
    for (STGsignal* signal : stg.signals)
        signal->type = signal->name == "a"   ? STGsignal::INPUT
                       : signal->name == "x" ? STGsignal::DUMMY
                                             : STGsignal::OUTPUT;
    // Index 0 is a: the builder has sorted the signals by name, and changing the types has not
    // moved them.
    stg.signals[0]->initial_value = STGsignal::HIGH;
    // The group ends still describe three outputs (0, 3, 3). Sorting again brings them in line
    // with the new types: 1, 2, 2.
    stg.sort_signals();

    std::vector<STGevent*>& events = prefix->transitions;
    // Originals are dealt out by number alone, c0 to c4 getting p0, p1, p2, p0, p1. The result
    // need not be a true unfolding of the net; it only gives each pointer a target.
    for (STGBPcond* condition : prefix->places)
        condition->original = stg.places[condition->number % 3];
    for (STGevent* event : events) {
        // Shorter names sort first, so the transitions stand as x, a+, b+: e0 and e3 get x, e1 and
        // e4 get a+, e2 gets b+. The sign set next follows the event number and need not match the
        // original's label.
        event->original = stg.transitions[event->number % 3];
        event->sign = event->number % 2 ? SIGN_MINUS : SIGN_PLUS;
    }
    // An empty list still makes e1 a cut-off event, unlike e0, whose word is left untouched.
    events[1]->cut_off.assign({});
    events[2]->cut_off.set_unknown();
    events[3]->cut_off.assign({events[0]});
    // This is the one word here that owns a separate list, so the copy test depends on it to cover
    // list ownership.
    events[4]->cut_off.assign({events[0], events[1]});
    return prefix;
}

// Keeps the order of the array, so a reordered preset shows up as a difference. Nodes 0 and 2 give
// "[ 0 2 ]", an empty array gives "[ ]"; null entries are not allowed.
template <class Array> std::string numbers_of(const Array& nodes) {
    std::string text = "[";
    for (const auto* node : nodes)
        text += " " + std::to_string(node->number);
    return text + " ]";
}

// Everything a copy must reproduce, by numbers, names and values.
std::string describe(const STGBP& prefix) {
    // Each transition needs a signal and each condition and event an original, as these are
    // dereferenced untested; only pre_event may be null.
    std::ostringstream out;
    const STGNet& stg = prefix.original_net;
    for (const STGplace* p : stg.places)
        out << "place " << p->number << " " << p->name << " " << p->tokens << " "
            << numbers_of(p->preset) << numbers_of(p->postset) << "\n";
    for (const STGtransition* t : stg.transitions)
        out << "transition " << t->number << " " << t->name << " signal " << t->label.signal->number
            << " sign " << t->label.sign << " " << numbers_of(t->preset) << numbers_of(t->postset)
            << "\n";
    for (const STGsignal* s : stg.signals)
        out << "signal " << s->number << " " << s->name << " " << int(s->type) << " "
            << int(s->initial_value) << "\n";
    out << "groups " << stg.inputs_end << " " << stg.outputs_end << " " << stg.internals_end
        << "\n";
    for (const STGBPcond* c : prefix.places)
        out << "condition " << c->number << " pre "
            << (c->pre_event ? std::to_string(c->pre_event->number) : "-") << " original "
            << c->original->number << " " << numbers_of(c->postset) << "\n";
    for (const STGevent* e : prefix.transitions) {
        out << "event " << e->number << " " << numbers_of(e->preset) << " original "
            << e->original->number << " sign " << e->sign << " cut-off ";
        // Pointers are turned into event numbers first. The raw word is printed only when it holds
        // neither an event nor a list, so no address gets into the text and two separate prefixes
        // can compare equal.
        if (const STGevent* single = e->cut_off.single_event())
            out << "event " << single->number;
        else if (const auto* list = e->cut_off.events())
            out << "list " << numbers_of(*list);
        else
            out << "word " << e->cut_off.get_word();
        out << " " << numbers_of(e->postset) << "\n";
    }
    return out.str();
}

// Addresses of every block a prefix owns (nodes, arrays, signals, lists).
std::set<const void*> owned_blocks(const STGBP& prefix) {
    std::set<const void*> blocks;
    // Handles what all four node kinds have in common. A branching condition has a pre_event in
    // place of a preset array, so the callers add presets for the other kinds themselves.
    auto add_node = [&](const auto* node) {
        blocks.insert(node);
        if (node->postset.data()) blocks.insert(node->postset.data());
    };
    for (const STGplace* p : prefix.original_net.places) {
        add_node(p);
        blocks.insert(p->preset.data());
    }
    for (const STGtransition* t : prefix.original_net.transitions) {
        add_node(t);
        blocks.insert(t->preset.data());
    }
    for (const STGsignal* s : prefix.original_net.signals)
        blocks.insert(s);
    for (const STGBPcond* c : prefix.places)
        add_node(c);
    for (const STGevent* e : prefix.transitions) {
        add_node(e);
        blocks.insert(e->preset.data());
        // A list counts as two blocks, the vector object and its element storage; a copy could
        // wrongly share either one.
        if (const auto* list = e->cut_off.events()) {
            blocks.insert(list);
            blocks.insert(list->data());
        }
    }
    // An array without storage may report null, which would otherwise look like a block common to
    // both prefixes.
    blocks.erase(nullptr);
    return blocks;
}

// Every pointer a prefix holds, to nodes and signals.
std::set<const void*> referenced(const STGBP& prefix) {
    std::set<const void*> targets;
    auto add_all = [&](const auto& array) { targets.insert(array.begin(), array.end()); };
    for (const STGplace* p : prefix.original_net.places) {
        add_all(p->preset);
        add_all(p->postset);
    }
    for (const STGtransition* t : prefix.original_net.transitions) {
        add_all(t->preset);
        add_all(t->postset);
        targets.insert(t->label.signal);
    }
    for (const STGBPcond* c : prefix.places) {
        targets.insert(c->pre_event);
        targets.insert(c->original);
        add_all(c->postset);
    }
    for (const STGevent* e : prefix.transitions) {
        add_all(e->preset);
        add_all(e->postset);
        targets.insert(e->original);
        // Null unless the event has exactly one correspondent; the erase at the end drops it.
        targets.insert(e->cut_off.single_event());
        if (const auto* list = e->cut_off.events()) add_all(*list);
    }
    targets.erase(nullptr);
    return targets;
}

TEST(STGBPCopy, SharesNothingAndSurvivesItsSource) {
    std::unique_ptr<STGBP> source = sample_prefix();
    // Taken as text now, because the source no longer exists when the comparison is made.
    const std::string description = describe(*source);
    STGBP copy(*source);

    /* nothing of the copy is, or points into, the source */
    const std::set<const void*> source_blocks = owned_blocks(*source);
    // Both prefixes must be alive here: once the source is freed, the allocator could reuse its
    // addresses and the comparison would mean nothing.
    for (const void* block : owned_blocks(copy))
        EXPECT_FALSE(source_blocks.count(block)) << "shared block " << block;
    // Separate blocks are not enough. A copied event whose original still led into the source's
    // net would pass the loop above and even describe() alike, but fails here.
    for (const void* target : referenced(copy))
        EXPECT_FALSE(source_blocks.count(target)) << "pointer into the source " << target;

    /* copied arrays are exactly as large as their contents */
    for (const STGevent* e : copy.transitions) {
        // For example, e2 has two conditions in its preset, so the capacity must be 2; e3 has an
        // empty postset, so its capacity must be 0.
        EXPECT_EQ(e->preset.capacity(), e->preset.size());
        EXPECT_EQ(e->postset.capacity(), e->postset.size());
    }
    for (const STGplace* p : copy.original_net.places)
        EXPECT_EQ(p->postset.capacity(), p->postset.size());

    /* destroying the source first leaves the copy whole */
    source.reset();
    // describe() follows the copy's pointers after the source's memory is gone, so this also
    // exercises them for dangling targets.
    EXPECT_EQ(describe(copy), description);
}

// Copying has to cope with no nodes, no signals and an original net that was never filled.
TEST(STGBPCopy, CopyOfAnEmptyPrefixIsEmpty) {
    STGBP empty;
    STGBP copy(empty);
    EXPECT_TRUE(copy.places.empty());
    EXPECT_TRUE(copy.transitions.empty());
    EXPECT_TRUE(copy.original_net.signals.empty());
}

TEST(Net, MovedNetsLeaveEmptySources) {
    std::unique_ptr<STGBP> source = sample_prefix();
    const std::string description = describe(*source);
    // Only the contents move; the unique_ptr still owns the source object, so its emptied state
    // can be inspected below.
    STGBP moved(std::move(*source));
    EXPECT_TRUE(source->places.empty());
    EXPECT_TRUE(source->transitions.empty());
    EXPECT_TRUE(source->original_net.places.empty());
    EXPECT_TRUE(source->original_net.signals.empty());
    // The count was 2 before the move. Moving a plain integer merely copies it, so the source's
    // group ends have to be reset explicitly.
    EXPECT_EQ(source->original_net.outputs_end, 0u);
    // Destroying the emptied source must not free anything that now belongs to the moved prefix.
    source.reset();
    EXPECT_EQ(describe(moved), description);

    /* a move assignment releases what the target held */
    STGBP target = make_process<STGBP>(2, 1, {{"c0", "e0"}, {"e0", "c1"}});
    // The two conditions and one event built above are dropped here; if they were not released,
    // the leak checker would report them.
    target = std::move(moved);
    EXPECT_EQ(describe(target), description);
    EXPECT_TRUE(moved.places.empty());
}

} // namespace
