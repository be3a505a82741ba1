// print_gate over nodes bound to gates of a loaded library: the gate and
// its pins per node, and the count and area per gate.
#include <gtest/gtest.h>

#include "map_test_support.h"

namespace {

using namespace map_test;

TEST(MapPrintGate, BoundNodesWithPinsAndSummary) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(genlib_gate("inv", "1", "O=!a;") + genlib_gate("nand2", "2", "O=!(a*b);"),
                          library)
                  .status,
              1);

    /* g = nand2(x, y) and h = inv(g) drive o; k reads y and has no gate */
    network_ptr network = owned(network_alloc());
    node_t* x = add_input(network.get(), "x");
    node_t* y = add_input(network.get(), "y");
    node_t* g = add_internal(network.get(), "g", {x, y}, {"0-", "-0"});
    node_t* h = add_internal(network.get(), "h", {g}, {"0"});
    node_t* k = add_internal(network.get(), "k", {y}, {"0"});
    add_output(network.get(), h, "o");
    add_output(network.get(), k, "p");
    char a[] = "a", b[] = "b";
    char* nand_pins[] = {b, a};
    node_t* nand_actuals[] = {y, x};
    ASSERT_EQ(lib_set_gate(g, lib_get_gate(library.get(), "nand2"), nand_pins, nand_actuals, 2), 1);
    char* inv_pins[] = {a};
    ASSERT_EQ(lib_set_gate(h, lib_get_gate(library.get(), "inv"), inv_pins, &g, 1), 1);

    network_t* current = network.get();
    auto run = [&](const char* line) {
        return quor_streams_of([&] { EXPECT_EQ(com_execute(&current, line), 0) << line; }).first;
    };
    EXPECT_EQ(run("print_gate -p g o() x"), "g          nand2           2.00\t  (a=x b=y)\n"
                                            "{o}        inv             1.00\t  (a=g)\n"
                                            "{p}        <none>          0.00\t\n");
    EXPECT_EQ(run("print_gate -s *"), "<none>          :    1 (area=0.00)\n"
                                      "inv             :    1 (area=1.00)\n"
                                      "nand2           :    1 (area=2.00)\n"
                                      "Total: 3 gates, 3.00 area\n");
}

} // namespace
