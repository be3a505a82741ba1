// Orders of names, numbers and signals; sorting and numbering of nets.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "petrinets/pn_net.h"
#include "tests/petrinets/net_builder.h"

namespace {

using namespace PetriNets;

// Goes through get_name(), so it serves nodes with stored names as well as process nodes, whose
// names follow their numbers.
template <class Nodes> std::vector<std::string> names(const Nodes& nodes) {
    std::vector<std::string> result;
    for (const auto* node : nodes)
        result.push_back(node->get_name());
    return result;
}

template <class Nodes> std::vector<unsigned> numbers(const Nodes& nodes) {
    std::vector<unsigned> result;
    for (const auto* node : nodes)
        result.push_back(node->number);
    return result;
}

// Length decides first and bytes only break ties: "q" precedes "p9", and "ab" does not precede
// "\x01". Bytes compare as unsigned, so "\xff" comes after "a"; as signed chars the order would
// flip. Equal names are not less in either direction, as a strict ordering requires.
TEST(Order, NamesAreShortlex) {
    const struct {
        std::string a, b;
        bool less;
    } cases[] = {
        {"q", "p9", true},    {"p9", "p10", true}, {"p10", "p9", false},  {"B", "a", true},
        {"a", "B", false},    {"a1", "a2", true},  {"a", "a", false},     {"", "a", true},
        {"\xff", "a", false}, {"a", "\xff", true}, {"ab", "\x01", false},
    };
    for (const auto& c : cases) {
        LLplace a, b;
        a.name = c.a;
        b.name = c.b;
        EXPECT_EQ(CmpNamesLess()(&a, &b), c.less) << '"' << c.a << "\" < \"" << c.b << '"';
    }
}

// The builder calls sort_nodes, so the net arrives sorted. Places given as p10, p9, q become q,
// p9, p10 with numbers 0, 1, 2, so p9 precedes p10 as a reader would expect.
TEST(Order, SortNodesOrdersByNameAndNumbersByPosition) {
    LLNet net = test_nets::make_plain_net<LLNet>({{"p10"}, {"p9"}, {"q"}}, {"t2", "t10", "t1"},
                                                 {{"p10", "t1"},
                                                  {"q", "t1"},
                                                  {"p9", "t1"},
                                                  {"t1", "p10"},
                                                  {"t1", "q"},
                                                  {"q", "t10"},
                                                  {"t2", "p9"}});
    EXPECT_EQ(names(net.places), (std::vector<std::string>{"q", "p9", "p10"}));
    EXPECT_EQ(numbers(net.places), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(names(net.transitions), (std::vector<std::string>{"t1", "t2", "t10"}));
    EXPECT_EQ(numbers(net.transitions), (std::vector<unsigned>{0, 1, 2}));
    /* every preset and postset by the new numbers */
    EXPECT_EQ(names(net.transitions[0]->preset), (std::vector<std::string>{"q", "p9", "p10"}));
    // The arcs were added to p10 first and then q, so this order can only come from sorting the
    // postset.
    EXPECT_EQ(names(net.transitions[0]->postset), (std::vector<std::string>{"q", "p10"}));
    EXPECT_EQ(names(net.places[0]->postset), (std::vector<std::string>{"t1", "t10"}));
}

// Checks sort_by_stored_names against the plain comparator. Names such as "abcdefgh" and
// "abcdefghi" agree in their first eight bytes, so a sort that looked only at those could not
// separate them.
TEST(Order, StoredNamesSortAsCmpNamesLessSays) {
    /* equal heads of eight bytes, bytes above 127, empty and repeated names */
    const std::vector<std::string> given = {"transition_10",
                                            "transition_9",
                                            "transition_1x",
                                            "abcdefgh",
                                            "abcdefgg",
                                            "abcdefghi",
                                            "\xff",
                                            "a",
                                            "",
                                            "B",
                                            "abcdefgh",
                                            "transition_0\xe9",
                                            "p10",
                                            "p9",
                                            "\x01"};
    // Filled by hand because the builder would already have sorted the nodes.
    LLNet net;
    for (const std::string& name : given) {
        net.places.push_back(net.make_place());
        net.places.back()->name = name;
    }
    sort_by_stored_names(net.places);
    EXPECT_TRUE(std::is_sorted(net.places.begin(), net.places.end(), CmpNamesLess()));
    std::vector<std::string> expected = given;
    // The reference result sorts bare strings with the same order. Only names are compared
    // afterwards, so it does not matter which of the two nodes named "abcdefgh" comes first.
    std::sort(expected.begin(), expected.end(), CmpNamesLess::less);
    EXPECT_EQ(names(net.places), expected);
}

// Process nodes are sorted by the numbers they already have and then renumbered without gaps:
// conditions 5, 2, 9 end up as 2, 5, 9 and get 0, 1, 2; events 7 and 3 become 1 and 0.
TEST(Order, ProcessNodesKeepTheirOrderAndCloseGaps) {
    LLBP process;
    for (unsigned number : {5u, 2u, 9u}) {
        BPcond* condition = process.make_place();
        condition->number = number;
        process.places.push_back(condition);
    }
    for (unsigned number : {7u, 3u}) {
        event* e = process.make_transition();
        e->number = number;
        process.transitions.push_back(e);
    }
    // The pointers are saved before sorting, since positions and numbers both change; the variable
    // names recall the old numbers.
    BPcond *c5 = process.places[0], *c2 = process.places[1], *c9 = process.places[2];
    event *e7 = process.transitions[0], *e3 = process.transitions[1];
    make_arc(c9, e7);
    make_arc(c5, e7);
    make_arc(c2, e7);
    make_arc(e7, c9);
    make_arc(c2, e3);
    // A second arc from c2 to e7, which must survive sorting as a duplicate entry.
    make_arc(c2, e7);

    process.sort_nodes();
    EXPECT_EQ(process.places, (std::vector<BPcond*>{c2, c5, c9}));
    EXPECT_EQ(names(process.places), (std::vector<std::string>{"c0", "c1", "c2"}));
    EXPECT_EQ(process.transitions, (std::vector<event*>{e3, e7}));
    EXPECT_EQ(names(process.transitions), (std::vector<std::string>{"e0", "e1"}));
    // By new numbers, c2 is 0, c5 is 1 and c9 is 2. The doubled arc gives c0 twice, so sorting an
    // array must not remove duplicates.
    EXPECT_EQ(names(e7->preset), (std::vector<std::string>{"c0", "c0", "c1", "c2"}));
    EXPECT_EQ(names(c2->postset), (std::vector<std::string>{"e0", "e1", "e1"}));
    // Sorting moves pointers, not nodes, so the link to the pre-event still holds.
    EXPECT_EQ(c9->pre_event, e7);
}

// With no nodes or signals, sorting must do nothing and leave each group end at 0.
TEST(Order, EmptyNetsSortToEmptyNets) {
    STGNet net;
    net.sort_nodes();
    net.sort_signals();
    EXPECT_TRUE(net.places.empty());
    EXPECT_TRUE(net.transitions.empty());
    EXPECT_EQ(net.inputs_end, 0u);
    EXPECT_EQ(net.outputs_end, 0u);
    EXPECT_EQ(net.internals_end, 0u);
}

// Signals are grouped as inputs, outputs, internals and dummies, by name within each group. Each
// end is one past the last signal of its group and the start of the next; dummies run from
// internals_end to the end of the array.
TEST(Order, SignalsSortByTypeThenNameIntoGroups) {
    using S = STGsignal;
    struct Signal {
        std::string name;
        S::T_signal type;
    };
    const struct {
        const char* title;
        std::vector<Signal> signals;
        std::vector<std::string> sorted;
        // In the mixed case a and c fill positions 0 and 1, b position 2 and x position 3, hence
        // 2, 3, 3: equal neighbouring ends mean an empty group.
        size_t inputs_end, outputs_end, internals_end;
    } cases[] = {
        {"mixed",
         {{"b", S::OUTPUT}, {"a", S::INPUT}, {"x", S::DUMMY}, {"c", S::INPUT}},
         {"a", "c", "b", "x"},
         2,
         3,
         3},
        {"every type",
         {{"d", S::DUMMY},
          {"i10", S::INTERNAL},
          {"o", S::OUTPUT},
          {"i9", S::INTERNAL},
          {"in", S::INPUT}},
         {"in", "o", "i9", "i10", "d"},
         1,
         2,
         4},
        {"only dummies", {{"y", S::DUMMY}, {"x", S::DUMMY}}, {"x", "y"}, 0, 0, 0},
        {"only inputs", {{"b", S::INPUT}, {"a", S::INPUT}}, {"a", "b"}, 2, 2, 2},
        {"internal without outputs", {{"z", S::INTERNAL}, {"a", S::INPUT}}, {"a", "z"}, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        STGNet net;
        for (const Signal& signal : c.signals) {
            S spec;
            spec.name = signal.name;
            spec.type = signal.type;
            net.new_signal(spec);
        }
        net.sort_signals();
        std::vector<std::string> sorted;
        for (const S* signal : net.signals)
            sorted.push_back(signal->name);
        EXPECT_EQ(sorted, c.sorted);
        // Expected numbers are 0 up to the count less one, so each signal's number must equal its
        // position.
        std::vector<unsigned> positions(sorted.size());
        std::iota(positions.begin(), positions.end(), 0u);
        EXPECT_EQ(numbers(net.signals), positions);
        EXPECT_EQ(net.inputs_end, c.inputs_end);
        EXPECT_EQ(net.outputs_end, c.outputs_end);
        EXPECT_EQ(net.internals_end, c.internals_end);
    }
}

// new_signal appends and leaves the order and group ends alone, so they are out of date until
// sort_signals runs.
TEST(Order, NewSignalIsNumberedByCountWithoutSorting) {
    STGNet net;
    STGsignal spec;
    spec.name = "b";
    spec.type = STGsignal::OUTPUT;
    net.new_signal(spec);
    net.sort_signals();
    spec.name = "a";
    spec.type = STGsignal::INPUT;
    spec.initial_value = STGsignal::HIGH;
    // The spec is reused from the first signal, which shows that the net keeps a signal of its own
    // and not the caller's object.
    STGsignal* added = net.new_signal(spec);
    EXPECT_EQ(added->number, 1u);
    EXPECT_EQ(added->name, "a");
    EXPECT_EQ(added->type, STGsignal::INPUT);
    EXPECT_EQ(added->initial_value, STGsignal::HIGH);
    EXPECT_EQ(net.signals.back(), added);
    // An input is present by now, but the ends still describe the single output sorted earlier.
    EXPECT_EQ(net.inputs_end, 0u);
    EXPECT_EQ(net.outputs_end, 1u);
    net.sort_signals();
    // The returned pointer stays valid through sorting; only the signal's position and number
    // change, from 1 to 0.
    EXPECT_EQ(net.signals.front(), added);
    EXPECT_EQ(added->number, 0u);
    EXPECT_EQ(net.inputs_end, 1u);
    EXPECT_EQ(net.outputs_end, 2u);
}

// sort_unique must sort before dropping neighbours, as the two entries for s[4] are not adjacent:
// 4, 1, 4, 2 becomes 1, 2, 4. erase_remove instead keeps the order of what remains.
TEST(Order, SortUniqueAndEraseRemove) {
    STGsignal s[5];
    for (unsigned i = 0; i < 5; ++i)
        s[i].number = i;
    std::vector<STGsignal*> list{&s[4], &s[1], &s[4], &s[2]};
    sort_unique(list, CmpNumbersLess());
    EXPECT_EQ(list, (std::vector<STGsignal*>{&s[1], &s[2], &s[4]}));
    std::vector<STGsignal*> empty;
    sort_unique(empty, CmpNumbersLess());
    EXPECT_TRUE(empty.empty());

    // Nulls stand at both ends and side by side, so a removal that skipped the element after a hit
    // would leave one behind.
    std::vector<STGsignal*> with_nulls{nullptr, &s[3], nullptr, nullptr, &s[0], nullptr};
    // The cast gives the null the element type of the list.
    erase_remove(with_nulls, static_cast<STGsignal*>(nullptr));
    EXPECT_EQ(with_nulls, (std::vector<STGsignal*>{&s[3], &s[0]}));
}

// The tests accept a transition or a signal. A transition is judged by the type of its label's
// signal, so that pointer has to be set first.
TEST(Order, SignalTestsOnTransitions) {
    STGsignal input, dummy;
    input.type = STGsignal::INPUT;
    dummy.type = STGsignal::DUMMY;
    STGtransition a, d;
    a.label.signal = &input;
    d.label.signal = &dummy;
    EXPECT_TRUE(is_input(&a));
    EXPECT_FALSE(is_dummy(&a));
    EXPECT_TRUE(is_dummy(&d));
    EXPECT_FALSE(is_input(&d));
    EXPECT_TRUE(is_dummy(&dummy));
    EXPECT_FALSE(is_output(&dummy));
    EXPECT_FALSE(is_internal(&input));
}

} // namespace
