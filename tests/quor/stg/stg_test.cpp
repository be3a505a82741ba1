// The state transition graph record: a new graph, states and transitions,
// lookups and setters, one-step simulation, copies of the whole graph, of
// its names and of its clock record, and the printed form.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "latch/latch.h"
#include "network/network.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "stg_test_support.h"

namespace {

using stg_test::clock_text;
using stg_test::int_slot;
using stg_test::machine;
using stg_test::names_text;
using stg_test::state_at;
using stg_test::states_text;
using stg_test::transitions_text;

TEST(Stg, ANewGraphIsEmpty) {
    stg_t* stg = stg_alloc();
    EXPECT_EQ(lsLength(g_get_vertices(stg)), 0);
    for (int slot :
         {STG_START_STATE, STG_CURRENT_STATE, STG_INPUT_NAMES, STG_OUTPUT_NAMES, STG_CLOCK_DATA})
        EXPECT_EQ(g_get_g_slot_static(stg, slot), nullptr) << "slot " << slot;
    for (int slot :
         {STG_NUM_INPUTS, STG_NUM_OUTPUTS, STG_NUM_TRANSITIONS, STG_NUM_STATES, STG_EDGE_KIND})
        EXPECT_EQ(int_slot(stg, slot), 0) << "slot " << slot;
    stg_free(stg);
    stg_free(nullptr);
}

TEST(Stg, StatesAndTransitionsHoldCopiesAndAreCounted) {
    std::string name = "s0", encoding = "01";
    stg_t* stg = machine(2, 1, {{name.c_str(), encoding.c_str()}, {nullptr, nullptr}}, {});
    name[0] = encoding[0] = 'x';
    std::string cube = "1-", outputs = "0";
    stg_create_transition(state_at(stg, 0), state_at(stg, 1), cube.c_str(), outputs.c_str());
    cube[0] = outputs[0] = 'x';

    /* overlapping transitions to one state may differ in their outputs */
    stg_create_transition(state_at(stg, 0), state_at(stg, 1), "11", "1");
    EXPECT_EQ(states_text(stg), "s0/01 (none)/(none)");
    EXPECT_EQ(transitions_text(stg), "s0-1-/0->(none) s0-11/1->(none)");
    EXPECT_EQ(int_slot(stg, STG_NUM_STATES), 2);
    EXPECT_EQ(int_slot(stg, STG_NUM_TRANSITIONS), 2);
    stg_free(stg);
}

TEST(Stg, StatesAreFoundByNameAndByEncoding) {
    stg_t* stg = machine(0, 0, {{nullptr, nullptr}, {"a", "10"}, {"a", "11"}, {"", "00"}}, {});
    EXPECT_EQ(stg_get_state_by_name(stg, "a"), state_at(stg, 1));
    EXPECT_EQ(stg_get_state_by_name(stg, "b"), nullptr);
    EXPECT_EQ(stg_get_state_by_name(stg, ""), state_at(stg, 0)); // no name reads as the empty one
    EXPECT_EQ(stg_get_state_by_encoding(stg, "11"), state_at(stg, 2));
    EXPECT_EQ(stg_get_state_by_encoding(stg, "01"), nullptr);

    /* the setters replace, also by a copy of the state's own string */
    stg_set_state_name(state_at(stg, 2), "c");
    stg_set_state_encoding(state_at(stg, 0), "01");
    stg_set_state_encoding(state_at(stg, 1), nullptr);
    vertex_t* third = state_at(stg, 2);
    stg_set_state_name(third, (const char*)g_get_v_slot_static(third, STG_STATE_NAME));
    EXPECT_EQ(states_text(stg), "(none)/01 a/(none) c/11 /00");
    EXPECT_EQ(stg_get_state_by_encoding(stg, "01"), state_at(stg, 0));
    EXPECT_EQ(stg_get_state_by_encoding(stg, "10"), nullptr);
    stg_free(stg);
}

// States whose name and encoding the graph's store holds read as any other,
// and survive the setters, a copy and the release of either graph.
TEST(Stg, StatesWithStoredTextsAreSetCopiedAndReleased) {
    stg_t* stg = stg_alloc();
    std::string name = "a_1_0", encoding = "01";
    for (int k = 0; k < 3; k++)
        stg_internal::create_state_in_store(stg, name.c_str(), k == 2 ? nullptr : encoding.c_str());
    name[0] = encoding[0] = 'x';
    EXPECT_EQ(states_text(stg), "a_1_0/01 a_1_0/01 a_1_0/(none)");
    EXPECT_NE(g_get_v_slot_static(state_at(stg, 0), STG_STATE_NAME),
              g_get_v_slot_static(state_at(stg, 1), STG_STATE_NAME));
    EXPECT_EQ(int_slot(stg, STG_NUM_STATES), 3);

    stg_set_state_name(state_at(stg, 0), "b");
    stg_set_state_encoding(state_at(stg, 1), "10");
    stg_set_state_encoding(state_at(stg, 0), nullptr);
    stg_t* copy = stg_dup(stg);
    stg_free(stg);
    EXPECT_EQ(states_text(copy), "b/(none) a_1_0/10 a_1_0/(none)");
    stg_free(copy);
}

// A machine over two inputs: a goes to b on -0 and to c on 01; b goes back
// to a on anything, c stays on anything.
stg_t* two_input_machine() {
    return machine(
        2, 2, {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}},
        {{0, 1, "-0", "01"}, {0, 2, "01", "10"}, {1, 0, "--", "00"}, {2, 2, "--", "11"}});
}

TEST(StgSim, StepsPrintTheTransitionTaken) {
    const struct {
        const char* what;
        const char* from;
        std::vector<const char*> vectors;
        const char* out;
        const char* err;
        const char* ends_in;
    } cases[] = {
        {"10 then anything", "a", {"10", "--"}, "-0 a b 01\n-- b a 00\n", "", "a"},
        {"-1: the first cube with 1 or - in second place", "a", {"-1"}, "01 a c 10\n", "", "c"},
        {"11 meets nothing and stays",
         "a",
         {"11"},
         "",
         "in stg_sim: next state is undeterminable\n",
         "a"},
        {"a short vector meets only -",
         "b",
         {"1", "", "1"},
         "-- b a 00\n",
         "in stg_sim: next state is undeterminable\n"
         "in stg_sim: next state is undeterminable\n",
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stg_t* stg = two_input_machine();
        stg_set_current(stg, stg_get_state_by_name(stg, c.from));
        auto streams = quor_test::quor_streams_of([&] {
            for (const char* vector : c.vectors)
                stg_sim(stg, vector);
        });
        EXPECT_EQ(streams.first, c.out);
        EXPECT_EQ(streams.second, c.err);
        EXPECT_EQ(stg_get_state_by_name(stg, c.ends_in),
                  g_get_g_slot_static(stg, STG_CURRENT_STATE));
        stg_free(stg);
    }
}

TEST(StgSim, ResetReturnsToTheStartAndNoCurrentStateMeetsNothing) {
    stg_t* stg = two_input_machine();
    auto streams = quor_test::quor_streams_of([&] {
        stg_sim(stg, "01");
        stg_reset(stg);
        stg_sim(stg, "00");
        stg_set_current(stg, nullptr);
        stg_sim(stg, "00");
    });
    EXPECT_EQ(streams.first, "01 a c 10\n-0 a b 01\n");
    EXPECT_EQ(streams.second, "in stg_sim: next state is undeterminable\n");
    stg_reset(nullptr);
    stg_free(stg);
}

stg_clock_data_t* clock_record(const char* name) {
    stg_clock_data_t* clock = ALLOC(stg_clock_data_t, 1);
    *clock = {util_strsav(name), 100.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    return clock;
}

// A machine with every slot filled: names, a clock, edge kind 1, counts
// that differ from the real numbers, two states named "s", start in the
// second of them (named like the first) and current in a nameless one.
stg_t* full_machine() {
    stg_t* stg = machine(1, 1, {{"s", "00"}, {"s", "01"}, {nullptr, nullptr}},
                         {{0, 1, "1", "0"}, {1, 2, "-", "1"}, {2, 0, "0", "-"}});
    stg_set_start(stg, state_at(stg, 1));
    stg_set_current(stg, state_at(stg, 2));
    stg_set_names(stg, stg_test::name_array({"x"}), 1);
    stg_set_names(stg, stg_test::name_array({"z"}), 0);
    g_set_g_slot_static(stg, STG_CLOCK_DATA, clock_record("clk"));
    stg_test::set_int_slot(stg, STG_EDGE_KIND, 1);
    stg_test::set_int_slot(stg, STG_NUM_STATES, 7);
    stg_test::set_int_slot(stg, STG_NUM_TRANSITIONS, 9);
    return stg;
}

TEST(StgDup, TheCopyIsEqualAndSharesNothing) {
    stg_t* stg = full_machine();
    const std::string states = states_text(stg), transitions = transitions_text(stg);
    stg_t* copy = stg_dup(stg);
    stg_free(stg); // the copy must stand alone

    EXPECT_EQ(states_text(copy), states);
    EXPECT_EQ(transitions_text(copy), transitions);
    for (int slot : {STG_NUM_INPUTS, STG_NUM_OUTPUTS})
        EXPECT_EQ(int_slot(copy, slot), 1);
    EXPECT_EQ(int_slot(copy, STG_NUM_STATES), 7);
    EXPECT_EQ(int_slot(copy, STG_NUM_TRANSITIONS), 9);
    EXPECT_EQ(int_slot(copy, STG_EDGE_KIND), 1);
    EXPECT_EQ(names_text(stg_get_names(copy, 1)), "x");
    EXPECT_EQ(names_text(stg_get_names(copy, 0)), "z");
    EXPECT_EQ(clock_text(copy), "clk 100 1 2 3 4 5 6");

    /* start and current are the copies of the original's, whatever their names */
    EXPECT_EQ(g_get_g_slot_static(copy, STG_START_STATE), state_at(copy, 1));
    EXPECT_EQ(g_get_g_slot_static(copy, STG_CURRENT_STATE), state_at(copy, 2));
    stg_free(copy);
    EXPECT_EQ(stg_dup(nullptr), nullptr);
}

TEST(StgDup, AnEmptyGraphCopiesAsEmpty) {
    stg_t* stg = stg_alloc();
    stg_t* copy = stg_dup(stg);
    stg_free(stg);
    EXPECT_EQ(g_get_g_slot_static(copy, STG_START_STATE), nullptr);
    EXPECT_EQ(g_get_g_slot_static(copy, STG_CLOCK_DATA), nullptr);
    EXPECT_EQ(names_text(stg_get_names(copy, 1)), "(none)");
    stg_free(copy);
}

// The labels of the transitions that a graph's own functions make are kept
// once per text in a store that the graph shares with its copies and with
// graphs built from its labels; labels written straight into the slots stay
// owned strings. Both kinds, in one graph, must read back, copy and go with
// the last graph using them or with their states; the sanitizer checks the
// releases.
TEST(StgLabels, EqualLabelsAreKeptOnceAndGoWithTheGraph) {
    const int width = 20, count = 6000; // two store chunks and several table growths
    auto cube_of = [&](int i) {
        std::string cube(width, '0');
        for (int b = 0; b < width; b++)
            cube[b] = (i >> b) & 1 ? '1' : '-';
        return cube;
    };
    stg_t* stg = machine(width, 1, {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}, {});
    vertex_t *a = state_at(stg, 0), *b = state_at(stg, 1), *c = state_at(stg, 2);
    for (int i = 0; i < count; i++)
        stg_create_nfa_transition(a, b, cube_of(i).c_str(), i % 2 ? "1" : "0");
    edge_t* again = stg_create_nfa_transition(b, b, cube_of(7).c_str(), "1");
    edge_t* raw = stg_test::add_raw_transition(b, c, cube_of(7).c_str(), "1");
    stg_create_transition(c, c, cube_of(7).c_str(), "1");

    /* equal texts made by the graph share one label, the raw ones do not */
    auto label = [](edge_t* edge, int slot) {
        return (const char*)g_get_e_slot_static(edge, slot);
    };
    lsHandle_t* item = g_get_out_edges(a)->first;
    for (int i = 0; i < 7; i++)
        item = item->next;
    edge_t* seventh = (edge_t*)item->data;
    EXPECT_EQ(label(seventh, STG_INPUT_CUBE), cube_of(7));
    EXPECT_EQ(label(again, STG_INPUT_CUBE), label(seventh, STG_INPUT_CUBE));
    EXPECT_EQ(label(again, STG_OUTPUT_STRING), label(seventh, STG_OUTPUT_STRING));
    EXPECT_NE(label(raw, STG_INPUT_CUBE), label(seventh, STG_INPUT_CUBE));
    EXPECT_EQ(label(raw, STG_INPUT_CUBE), cube_of(7));

    /* the copy shares the stored labels and stores the raw ones */
    const std::string transitions = stg_test::transitions_text(stg);
    stg_t* copy = stg_dup(stg);
    EXPECT_EQ(stg_test::transitions_text(copy), transitions);
    edge_t* copied_again = (edge_t*)lsFetchHandle(g_get_out_edges(state_at(copy, 1))->first);
    edge_t* copied_raw = (edge_t*)lsFetchHandle(g_get_out_edges(state_at(copy, 1))->last);
    EXPECT_EQ(label(copied_again, STG_INPUT_CUBE), label(again, STG_INPUT_CUBE));
    EXPECT_EQ(label(copied_raw, STG_INPUT_CUBE), label(again, STG_INPUT_CUBE));

    /* a new graph given stored labels of another graph shares that graph's
       store; with a store of its own it copies them */
    stg_t* other = machine(width, 1, {{"x", nullptr}}, {});
    edge_t* shared =
        stg_create_transition(state_at(other, 0), state_at(other, 0), label(again, STG_INPUT_CUBE),
                              label(again, STG_OUTPUT_STRING));
    EXPECT_EQ(label(shared, STG_INPUT_CUBE), label(again, STG_INPUT_CUBE));
    stg_t* own = machine(width, 1, {{"y", nullptr}}, {{0, 0, cube_of(8).c_str(), "0"}});
    edge_t* copied = stg_create_nfa_transition(state_at(own, 0), state_at(own, 0),
                                               label(again, STG_INPUT_CUBE), "0");
    EXPECT_NE(label(copied, STG_INPUT_CUBE), label(again, STG_INPUT_CUBE));
    EXPECT_EQ(label(copied, STG_INPUT_CUBE), cube_of(7));

    /* a state deleted with the package's release function, self-loops and all */
    g_delete_vertex_static(b, stg_free_slot_strings, stg_free_slot_strings);
    g_delete_vertex_static(state_at(copy, 2), stg_free_slot_strings, stg_free_slot_strings);
    EXPECT_EQ(lsLength(g_get_edges(stg)), 1);
    EXPECT_EQ(label((edge_t*)lsFetchHandle(g_get_edges(stg)->first), STG_INPUT_CUBE), cube_of(7));
    stg_free(stg);
    EXPECT_EQ(lsLength(g_get_edges(copy)), count + 1);
    EXPECT_EQ(label(copied_again, STG_INPUT_CUBE), cube_of(7)); // the store outlives the original
    stg_free(copy);
    EXPECT_EQ(label(shared, STG_INPUT_CUBE), cube_of(7));
    stg_free(other);
    EXPECT_EQ(label(copied, STG_INPUT_CUBE), cube_of(7));
    stg_free(own);

    /* a very long label is a copy of its own each time */
    const std::string wide(5000, '1');
    stg_t* long_labels = machine(5000, 1, {{"a", nullptr}}, {});
    edge_t* first = stg_create_nfa_transition(state_at(long_labels, 0), state_at(long_labels, 0),
                                              wide.c_str(), "1");
    edge_t* second = stg_create_nfa_transition(state_at(long_labels, 0), state_at(long_labels, 0),
                                               wide.c_str(), "1");
    EXPECT_NE(label(first, STG_INPUT_CUBE), label(second, STG_INPUT_CUBE));
    EXPECT_EQ(label(second, STG_INPUT_CUBE), wide);
    EXPECT_EQ(label(first, STG_OUTPUT_STRING), label(second, STG_OUTPUT_STRING));
    stg_free(long_labels);
}

// A label's store is found by the chunk that holds it, and the chunk found
// last is remembered; a released store must not be found through it (its
// room goes back to the allocator). Only the address is compared.
TEST(StgLabels, AReleasedStoreIsNoLongerFound) {
    for (bool copied : {false, true}) {
        stg_t* stg = machine(4, 1, {{"a", nullptr}}, {{0, 0, "0101", "1"}});
        stg_t* copy = copied ? stg_dup(stg) : nullptr;
        const std::uintptr_t label = (std::uintptr_t)g_get_e_slot_static(
            (edge_t*)lsFetchHandle(g_get_edges(stg)->first), STG_INPUT_CUBE);
        EXPECT_TRUE(stg_internal::is_stored_label((const void*)label));
        stg_free(stg);
        EXPECT_EQ(stg_internal::is_stored_label((const void*)label), copied);
        stg_free(copy);
        EXPECT_FALSE(stg_internal::is_stored_label((const void*)label));
    }
}

TEST(StgCopy, NamesAndClockDataGoIntoNewRecords) {
    stg_t* source = full_machine();
    stg_t* target = stg_alloc();
    stg_copy_names(source, target);
    stg_copy_clock_data(source, target);
    stg_free(source);
    EXPECT_EQ(names_text(stg_get_names(target, 1)), "x");
    EXPECT_EQ(names_text(stg_get_names(target, 0)), "z");
    EXPECT_EQ(clock_text(target), "clk 100 1 2 3 4 5 6");
    EXPECT_EQ(int_slot(target, STG_EDGE_KIND), 1);

    /* missing arrays and records stay missing; the edge kind comes along */
    stg_t* empty = stg_alloc();
    stg_test::set_int_slot(empty, STG_EDGE_KIND, -1);
    stg_t* second = stg_alloc();
    stg_copy_names(empty, second);
    stg_copy_clock_data(empty, second);
    EXPECT_EQ(names_text(stg_get_names(second, 0)), "(none)");
    EXPECT_EQ(names_text(stg_get_names(second, 1)), "(none)");
    EXPECT_EQ(clock_text(second), "(none)");
    EXPECT_EQ(int_slot(second, STG_EDGE_KIND), -1);
    for (stg_t* stg : {target, empty, second})
        stg_free(stg);
}

TEST(StgDump, PrintsTheStartTheTerminalsAndEveryTransition) {
    using network_test::add_input;
    using network_test::add_output;

    /* inputs a and q, outputs f and d (display names in braces); a latch from d to q */
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* q = add_input(network, "q");
    add_output(network, a, "f");
    node_t* d = add_output(network, q, "d");
    latch_t* latch;
    network_create_latch(network, &latch, d, q);
    stg_t* stg = two_input_machine();
    stg_t* nameless = machine(0, 0, {{nullptr, nullptr}}, {{0, 0, "", ""}});
    stg_t* no_start = stg_alloc();

    const char* transitions = "PresentState input  output NextState\n"
                              "a -0 01 b\na 01 10 c\nb -- 00 a\nc -- 11 c\n\n";
    const struct {
        stg_t* stg;
        network_t* network;
        std::string out;
    } cases[] = {
        {nullptr, network, "NIL stg\n"},
        {stg, nullptr, std::string("\nInitial state a\n") + transitions},
        {stg, network,
         std::string("\nInitial state a\nPI list: a  \nPO list: {f}  \n") + transitions},
        {nameless, nullptr, "\nInitial state \nPresentState input  output NextState\n   \n\n"},
        {no_start, nullptr, "\nInitial state \nPresentState input  output NextState\n\n"},
    };
    for (const auto& c : cases) {
        auto streams = quor_test::quor_streams_of([&] { stg_dump_graph(c.stg, c.network); });
        EXPECT_EQ(streams.first, c.out);
    }
    for (stg_t* graph : {stg, nameless, no_start})
        stg_free(graph);
    network_free(network);
}

} // namespace
