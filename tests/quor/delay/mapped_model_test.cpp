// The mapped delay model of a node bound to no gate: each input's record is
// timed through the network the mapper makes of the node alone (a mapper of
// the test's own stands in for the technology mapper here).
#include <gtest/gtest.h>

#include <string>

#include "../map/map_test_support.h"
#include "delay/delay_internal.h"
#include "delay_test_support.h"

namespace {

using namespace delay_test;

// inv: input load 2, block 1, drive 0.5; nor2: input load 3, rise block 2
// and drive 0.25, fall block 3 and drive 0.75.
const char* const LIBRARY = "GATE zero 0 O=CONST0;\n"
                            "GATE one 0 O=CONST1;\n"
                            "GATE inv 1 O=!a; PIN a INV 2 999 1 0.5 1 0.5\n"
                            "GATE nor2 2 O=!(a+b); PIN * INV 3 999 2 0.25 3 0.75\n";

// Maps the one-node network of f = a b' as nor2(inv(a), b), its inputs
// named like the node's fanins.
network_t* nor_of_inverter(network_t* alone, library_t* library, double, int, int) {
    network_t* mapped = network_alloc();
    node_t* a = add_input(mapped, network_get_pi(alone, 0)->name);
    node_t* b = add_input(mapped, network_get_pi(alone, 1)->name);
    node_t* n1 = node_alloc();
    network_add_node(mapped, n1);
    char* inv_pins[] = {(char*)"a"};
    node_t* inv_actuals[] = {a};
    EXPECT_EQ(lib_set_gate(n1, lib_get_gate(library, "inv"), inv_pins, inv_actuals, 1), 1);
    node_t* n2 = node_alloc();
    network_add_node(mapped, n2);
    char* nor_pins[] = {(char*)"a", (char*)"b"};
    node_t* nor_actuals[] = {n1, b};
    EXPECT_EQ(lib_set_gate(n2, lib_get_gate(library, "nor2"), nor_pins, nor_actuals, 2), 1);
    add_output(mapped, n2, "f");
    return mapped;
}

// The delay package as the other tests of this program start it, and the
// map package's daemons once.
void start_delay_and_map() {
    start_delay();
    static bool started = (init_map(), true);
    (void)started;
}

TEST(MappedModel, EachInputIsTimedAloneThroughTheMappedNode) {
    start_delay_and_map();
    map_test::library_ptr library = map_test::no_library();
    ASSERT_EQ(map_test::load_genlib(LIBRARY, library).status, 1);
    lib_current_library = library.get();
    auto saved_mapper = delay_mapper;
    delay_mapper = nor_of_inverter;

    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"10"});
    add_output(network, f, "out");
    ASSERT_EQ(delay_trace(network, DELAY_MODEL_MAPPED), 1) << error_string();

    /* a: through the inverter (loaded by nor2) and the NOR; b: the NOR only */
    EXPECT_EQ(pin_text(get_pin_delay(f, 0, DELAY_MODEL_MAPPED)),
              "block=(4.5 5.5) drive=(0 0) phase=2 load=2 max=-1234567");
    EXPECT_EQ(pin_text(get_pin_delay(f, 1, DELAY_MODEL_MAPPED)),
              "block=(2 3) drive=(0 0) phase=1 load=3 max=-1234567");
    EXPECT_EQ(time_text(delay_arrival_time(f)), "(4.5 5.5)");

    /* the decomposition derives the same records and hands over the
       mapped network */
    delay_node_record(f)->pins[1]->block = {9.0, 9.0};
    network_t* mapped = delay_generate_decomposition(f, 1.0);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(network_num_internal(mapped), 2);
    EXPECT_EQ(pin_text(delay_node_record(f)->pins[1]),
              "block=(2 3) drive=(0 0) phase=1 load=3 max=-1234567");
    network_free(mapped);

    network_free(network);
    delay_mapper = saved_mapper;
    lib_current_library = nullptr;
}

} // namespace
