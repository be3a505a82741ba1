// The mapping driver called directly: option filling from command lines,
// map_network for other subsystems (result mapped, argument network still
// computing its functions), the library check of the partial interfaces
// and the latch check of an impossible latch type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/map_driver_internal.h"
#include "../../../bench/arith_networks.h"
#include "map_test_support.h"

using namespace map_test;

namespace {

const std::string& BASE = BASE_LIBRARY;
// Two constants and a NAND but no one-input gate: the library loads with status 1, so a later
// refusal comes from the mapper's own check and not from the reader.
const std::string NO_INVERTER = "GATE zero 0 O=CONST0;\n"
                                "GATE one 0 O=CONST1;\n" +
                                genlib_gate("nand2", "2", "O=!(a*b);");

// s is 1 for an odd number of ones among a, b and c, and co for at least two of them; the two
// outputs share no node, which leaves the mapper two separate covers to find.
const std::string FULL_ADDER = ".model fa\n.inputs a b c\n.outputs s co\n"
                               ".names a b c s\n100 1\n010 1\n001 1\n111 1\n"
                               ".names a b c co\n11- 1\n1-1 1\n-11 1\n.end\n";

// Options from a command line given as words after "map".
map_options_t options_of(std::vector<std::string> words, int* status) {
    // The words come by value, so these pointers lead to writable strings that live until the
    // function returns. The first entry stands for the command's own name, as in a real argument
    // vector.
    std::vector<char*> argv{(char*)"map"};
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // Left uninitialised on purpose of the checks: a default seen by a test must have been stored
    // by map_fill_options, not by this helper.
    map_options_t options;
    *status = map_fill_options(&options, (int)argv.size(), argv.data());
    return options;
}

} // namespace

TEST(MapFillOptions, DefaultsCompletedByTheOptionsGiven) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE, library).status, 1);
    // Declared after the library and so destroyed before it, which means the library still exists
    // when this object's destructor runs. The same order is kept in the other tests.
    current_library current(library.get());

    struct row {
        std::vector<std::string> words;
        int internal_fanout;
        double mode;
        int new_mode;
        int remove_inverters;
    };
    // An option can move fields other than its own. "-F" clears both internal_fanout and
    // remove_inverters; a following "-f 3" raises the fanout again but leaves remove_inverters at
    // 0. "-n 0" equals the defaults, while "-n 1" changes three fields at once. "-t 3" shows up as
    // mode 2.0, the 3 itself being kept in threshold, checked below.
    const row rows[] = {
        {{}, 11, 0.0, 0, 1},
        {{"-F"}, 0, 0.0, 0, 0},
        {{"-F", "-f", "3"}, 3, 0.0, 0, 0},
        {{"-m", "0.5"}, 0, 0.5, 0, 1},
        {{"-n", "0"}, 11, 0.0, 0, 1},
        {{"-n", "1"}, 0, 0.0, 1, 0},
        {{"-t", "3"}, 0, 2.0, 0, 1},
    };
    for (const row& r : rows) {
        int status;
        map_options_t options = options_of(r.words, &status);
        ASSERT_EQ(status, 0) << r.words.size();
        EXPECT_EQ(options.internal_fanout, r.internal_fanout) << r.words.size();
        EXPECT_EQ(options.mode, r.mode);
        EXPECT_EQ(options.new_mode, r.new_mode);
        EXPECT_EQ(options.remove_inverters, r.remove_inverters);
        // No word on the command line names a library, so the pointer has to come from the one
        // made current above.
        EXPECT_EQ(options.library, library.get());
    }
    int status;
    EXPECT_EQ(options_of({"-t", "3"}, &status).threshold, 3.0);
    // One "-P" gives 0 and two give 1, so the parser has to tell a repeated option from a single
    // one.
    EXPECT_EQ(options_of({"-P"}, &status).skip_inverter_delay, 0);
    EXPECT_EQ(options_of({"-P", "-P"}, &status).skip_inverter_delay, 1);
}

TEST(MapNetwork, MapsAndLeavesTheArgumentComputingItsFunctions) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE, library).status, 1);
    current_library current(library.get());
    network_ptr network = network_of_blif(FULL_ADDER);
    // Taken as text before the call, because the network itself may be restructured by mapping;
    // the text serves for both the result and the argument.
    std::string before = functions_of(network.get());

    // The mapped network is also released inside the lambda, so anything printed by that release
    // is captured too. A failing ASSERT here leaves only the lambda, and the checks after it still
    // run.
    auto printed = quor_streams_of([&] {
        network_ptr mapped = owned(map_network(network.get(), library.get(), 0.0, 1, 0));
        ASSERT_NE(mapped.get(), nullptr) << error_string();
        EXPECT_EQ(lib_network_is_mapped(mapped.get()), 1);
        EXPECT_EQ(functions_of(mapped.get()), before);
    });
    EXPECT_EQ(printed.first, "");
    EXPECT_EQ(printed.second, "");
    // Checked after the mapped network is gone, so it would also show damage done through nodes
    // shared between the two.
    EXPECT_EQ(functions_of(network.get()), before);
}

TEST(MapNetwork, LibraryWithoutInverterFailsInEveryInterface) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(NO_INVERTER, library).status, 1);
    current_library current(library.get());

    // The same network goes to both interfaces, so the second call also relies on the first
    // failure having left its argument usable.
    network_ptr network = network_of_blif(FULL_ADDER);
    EXPECT_EQ(map_network(network.get(), library.get(), 0.0, 1, 0), nullptr);
    EXPECT_EQ(std::string(error_string()), "library_error: no inverter in the library\n");

    map_options_t options = DEFAULT_OPTIONS;
    options.library = library.get();
    EXPECT_EQ(tree_map_interface(network.get(), &options), nullptr);
    // The whole text is compared: had the second message been appended to the first, the line
    // would appear twice and the check would fail.
    EXPECT_EQ(std::string(error_string()), "library_error: no inverter in the library\n");
}

TEST(MapNetwork, CombinationalLatchTypeIsImpossible) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE, library).status, 1);
    current_library current(library.get());
    // One latch in a loop: its input n is a AND q, and its output q feeds both n and o. The .latch
    // line gives no type.
    network_ptr network = network_of_blif(".model s\n.inputs a\n.outputs o\n.latch n q 0\n"
                                          ".names a q n\n11 1\n.names q o\n1 1\n.end\n");
    latch_t* latch = (latch_t*)network->latch->first->data;
    // Written straight into the latch record after reading, so that the mapper meets the value
    // without the reader having had a say.
    latch->synch_type = COMBINATIONAL;
    map_options_t options = DEFAULT_OPTIONS;
    options.library = library.get();
    options.no_warning = 1;
    EXPECT_EQ(complete_map_interface(network.get(), &options), nullptr);
    EXPECT_EQ(std::string(error_string()), "library_error: impossible latch type?\n");
}

// A generated 4-bit adder maps in every covering mode onto a library of
// two NAND sizes, each mapped network computing the adder's functions, and
// the area mode gives no larger an area than the delay mode.
TEST(MapNetwork, AdderMapsInEveryMode) {
    start_map();
    library_ptr library = no_library();
    // nand2x has the same function as a plain NAND but a larger area, and and2 competes with a
    // NAND followed by an inverter, so the covering modes have real choices to make.
    ASSERT_EQ(load_genlib(BASE + genlib_gate("nand2x", "3", "O=!(a*b);") +
                              genlib_gate("and2", "2.5", "O=a*b;"),
                          library)
                  .status,
              1);
    current_library current(library.get());

    struct row {
        std::vector<std::string> words;
        double area;
    };
    // The order matters: the comparison after the loop takes row 0 as the area mode and row 1 as
    // the delay mode. Each row has three words, so words[2] is the option's value in the failure
    // message.
    row rows[] = {{{"-W", "-m", "0"}, 0}, {{"-W", "-m", "1"}, 0}, {{"-W", "-m", "0.5"}, 0},
                  {{"-W", "-t", "0.5"}, 0}};
    for (row& r : rows) {
        // A new adder for each row keeps one mapping from starting on a network that an earlier
        // one has worked on.
        network_ptr adder = owned(arith_networks::ripple_adder(4));
        std::string before = functions_of(adder.get());
        int status;
        map_options_t options = options_of(r.words, &status);
        ASSERT_EQ(status, 0);
        network_ptr mapped = owned(complete_map_interface(adder.get(), &options));
        ASSERT_NE(mapped.get(), nullptr) << error_string();
        EXPECT_EQ(functions_of(mapped.get()), before) << r.words[2];
        lsGen_t* gen;
        node_t* node;
        // The sum runs over all nodes of the mapped network and gathers in the row, which is why
        // the rows are not const.
        foreach_node(mapped.get(), gen, node) r.area += lib_get_gate_area(node);
    }
    EXPECT_LE(rows[0].area, rows[1].area);
}

// Decomposition can leave constant nodes inside the logic (here an OR of a
// signal with its own complement that nothing folds before mapping): every
// covering mode maps such networks, each mapped network computing the
// original functions. The second network is one where the constant is read
// by several nodes, each match taking a share of its cost.
TEST(MapNetwork, ConstantInsideTheLogicMapsInEveryMode) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE, library).status, 1);
    current_library current(library.get());

    // Here t is 1 for either value of a, so q is !c, r is t XOR q and thus c, and s asks whether q
    // equals r: it is 0 for all inputs, though no single node says so.
    const std::string constant_read_once = ".model once\n.inputs a c\n.outputs s\n"
                                           ".names a t\n1 1\n0 1\n"
                                           ".names c t q\n0- 1\n-0 1\n"
                                           ".names t q r\n01 1\n10 1\n"
                                           ".names q r s\n11 1\n00 1\n.end\n";
    // With t at 1, p is 0, q is !c, r is c, x is 0, y is 1 and z is !d, so o reduces to d AND e.
    // The constant t is read by three nodes: p, r and y.
    const std::string constant_read_often = ".model often\n.inputs a b c d e\n.outputs o\n"
                                            ".names a t\n1 1\n0 1\n"
                                            ".names t b p\n01 1\n"
                                            ".names c p q\n0- 1\n-1 1\n"
                                            ".names t q r\n01 1\n10 1\n"
                                            ".names q r x\n11 1\n00 1\n"
                                            ".names t x y\n01 1\n10 1\n"
                                            ".names y d z\n01 1\n10 1\n"
                                            ".names z e o\n01 1\n.end\n";
    // After the plain "-W" entry, each further entry adds one option to it, so a failure points to
    // that option.
    const std::vector<std::vector<std::string>> modes = {
        {"-W"}, {"-W", "-m", "1"}, {"-W", "-m", "0.5"}, {"-W", "-t", "0.5"}, {"-W", "-n", "1"},
        {"-W", "-i"}, {"-W", "-f", "0"}};
    for (const std::string& text : {constant_read_once, constant_read_often}) {
        for (const std::vector<std::string>& words : modes) {
            // Read again for each mode, since the mapping may change the network it is given.
            network_ptr network = network_of_blif(text);
            std::string before = functions_of(network.get());
            int status;
            map_options_t options = options_of(words, &status);
            ASSERT_EQ(status, 0);
            network_ptr mapped = owned(complete_map_interface(network.get(), &options));
            ASSERT_NE(mapped.get(), nullptr) << text << words.back() << "\n" << error_string();
            EXPECT_EQ(functions_of(mapped.get()), before) << text << words.back();
        }
    }
}
