// Library loading from gate-library text and raw library BLIF: classes and
// their duals, gates with several forms, gates sharing a class and a
// pattern, flip-flops, the loader's checks, appending, and failed loads that
// leave the library as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_test_support.h"

namespace {

using namespace map_test;

// The order of the gates in this text matters: the class list checked below is expected to follow
// it.
const std::string basic_gates =
    "GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n" + genlib_gate("inv", "1", "O=!a;") +
    genlib_gate("nand2", "2", "O=!(a*b);") + genlib_gate("nor2", "2", "O=!(a+b);");

// The numbers of the CONTROL and CONSTRAINT lines are read back in the flip-flop test: the last
// 0.2 of CONTROL as the clock's fall drive, and 0.2 and 0.3 of CONSTRAINT as setup and hold of D.
const std::string flip_flop = "LATCH dff 5 Q=D;\n"
                              "PIN D NONINV 1 999 1 0.2 1 0.2\n"
                              "SEQ Q ANY RISING_EDGE\n"
                              "CONTROL CLK 1 999 1 0.2 1 0.2\n"
                              "CONSTRAINT D 0.2 0.3\n";

// Collects names in list order. The items must be lib_gate_t, which holds for the gate lists of a
// library, a class and a pattern alike.
std::vector<std::string> names_of(lsList_t* gates) {
    std::vector<std::string> names;
    for (lsHandle_t* item = gates->first; item; item = item->next)
        names.push_back(((lib_gate_t*)item->data)->name);
    return names;
}

// A class goes by the name of its first gate, so the result shows both the order of the classes
// and which gate comes first in each.
std::vector<std::string> class_names(library_t* library) {
    std::vector<std::string> names;
    for (lsHandle_t* item = library->classes->first; item; item = item->next)
        names.push_back(lib_class_name((lib_class_t*)item->data));
    return names;
}

// The patterns whose gate lists hold the gate, with their gate lists.
std::vector<std::vector<std::string>> patterns_of(library_t* library, const char* name) {
    std::vector<std::vector<std::string>> found;
    for (lsHandle_t* item = library->patterns->first; item; item = item->next) {
        std::vector<std::string> gates = names_of(((prim_t*)item->data)->gates);
        for (const std::string& gate : gates)
            if (gate == name) {
                found.push_back(gates);
                // Leaving the loop at the first match records a pattern once, however often the
                // gate might stand in its list.
                break;
            }
    }
    return found;
}

// Gives null for a gate whose class has no dual, because lib_class_name answers null for a null
// class. Callers that expect a dual compare with EXPECT_STREQ, which copes with null.
const char* dual_name(library_t* library, const char* gate) {
    return lib_class_name(lib_class_dual(lib_gate_class(lib_get_gate(library, gate))));
}

TEST(MapLoad, ClassesAndTheirDuals) {
    start_map();
    // Classes and duals must come out the same in both forms; the flag only has to be remembered
    // in the library.
    for (int use_nand : {0, 1}) {
        SCOPED_TRACE(use_nand ? "NAND forms" : "NOR forms");
        library_ptr library = no_library();
        load_result loaded = load_genlib(basic_gates, library, use_nand);
        ASSERT_EQ(loaded.status, 1) << loaded.errors;
        EXPECT_EQ(library->nand_flag, use_nand);
        // The text names five gates. The sixth class, "**wire**", is added by the loader and comes
        // after those read.
        EXPECT_EQ(class_names(library.get()),
                  (std::vector<std::string>{"zero", "one", "inv", "nand2", "nor2", "**wire**"}));
        // The dual of f(a, b) is !f(!a, !b). For the NAND !(a b) this gives !a !b, which is the
        // NOR !(a + b), and the same step leads back. An inverter and a wire are their own duals,
        // while the constants swap.
        struct {
            const char* gate;
            const char* dual;
        } duals[] = {{"zero", "one"},   {"one", "zero"},   {"inv", "inv"},
                     {"nand2", "nor2"}, {"nor2", "nand2"}, {"**wire**", "**wire**"}};
        for (const auto& c : duals)
            EXPECT_STREQ(dual_name(library.get(), c.gate), c.dual) << c.gate;
        EXPECT_EQ(lib_get_gate(library.get(), "**wire**")->area, 0.0);
    }
}

TEST(MapLoad, FormsPatternsAndClassesOfGates) {
    start_map();
    library_ptr library = no_library();
    // Four inputs can be combined two at a time in two shapes, 2+2 or 3+1, when the names of the
    // inputs don't matter. Three inputs allow just 2+1. Hence nand4 is expected under two patterns
    // and nand3 under one.
    load_result loaded = load_genlib(
        genlib_gate("nand3", "3", "O=!(a*b*c);") + genlib_gate("nand4", "4", "O=!(a*b*c*d);") +
            genlib_gate("inv1", "1", "O=!a;") + genlib_gate("inv2", "2", "O=!a;"),
        library);
    ASSERT_EQ(loaded.status, 1) << loaded.errors;

    /* a four-input NAND: one gate, two forms, one class entry */
    EXPECT_EQ(names_of(library->gates),
              (std::vector<std::string>{"nand3", "nand4", "inv1", "inv2", "**wire**"}));
    // Two entries, each listing nand4 alone, mean that one gate hangs on two separate patterns.
    EXPECT_EQ(patterns_of(library.get(), "nand4"),
              (std::vector<std::vector<std::string>>{{"nand4"}, {"nand4"}}));
    EXPECT_EQ(names_of(lib_gate_class(lib_get_gate(library.get(), "nand4"))->gates),
              (std::vector<std::string>{"nand4"}));
    EXPECT_EQ(patterns_of(library.get(), "nand3").size(), 1u);

    /* inverters of one function share the class and the pattern, in order */
    lib_class_t* inverters = lib_gate_class(lib_get_gate(library.get(), "inv1"));
    // inv2 computes the same function as inv1, so it joins that class behind it although its area
    // differs.
    EXPECT_EQ(names_of(inverters->gates), (std::vector<std::string>{"inv1", "inv2"}));
    EXPECT_EQ(patterns_of(library.get(), "inv2"),
              (std::vector<std::vector<std::string>>{{"inv1", "inv2"}}));
    // This compares pointers: inv2 uses the network of the class and not a copy of its own. Code
    // that frees gate networks must therefore free a shared one just once.
    EXPECT_EQ(lib_get_gate(library.get(), "inv2")->network, inverters->network);
}

TEST(MapLoad, FlipFlopKeepsABufferAndABareWirePattern) {
    start_map();
    library_ptr library = no_library();
    load_result loaded = load_genlib(flip_flop, library);
    ASSERT_EQ(loaded.status, 1) << loaded.errors;
    lib_gate_t* dff = lib_get_gate(library.get(), "dff");
    ASSERT_NE(dff, nullptr);
    EXPECT_EQ(dff->type, RISING_EDGE);
    // D is the only data input, so no input pin carries the state back and the index is -1. The
    // latch made by hand in library_test.cpp has such a pin and an index of 2.
    EXPECT_EQ(dff->latch_pin, -1);
    EXPECT_STREQ(dff->control_name, "CLK");
    ASSERT_NE(dff->clock_delay, nullptr);
    EXPECT_EQ(dff->clock_delay->drive.fall, 0.2);
    // The array and then its entry are asserted first, since both are dereferenced below.
    ASSERT_NE(dff->latch_time_info, nullptr);
    ASSERT_NE(dff->latch_time_info[0], nullptr);
    EXPECT_EQ(dff->latch_time_info[0]->setup, 0.2);
    EXPECT_EQ(dff->latch_time_info[0]->hold, 0.3);

    /* the gate network buffers D; the pattern is the wire itself */
    network_t* network = dff->network;
    EXPECT_EQ(network_num_internal(network), 1);
    // The output's fanin is the node that computes the gate, and it must be a buffer, so the
    // network does have one internal node although Q merely follows D.
    EXPECT_EQ(node_function(node_get_fanin(network_get_po(network, 0), 0)), FUNC_BUF);
    // The list can hold patterns of other types, so the flip-flop's own are picked out by their
    // type.
    std::vector<prim_t*> patterns;
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        if (((prim_t*)item->data)->type == RISING_EDGE)
            patterns.push_back((prim_t*)item->data);
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0]->ninputs, 1);
    // The pattern's output has one fanin. The edge list has two entries, the second being the
    // input with nothing after it, so no gate stands between input and output.
    EXPECT_EQ(patterns[0]->outputs[0]->nfanin, 1u);
    EXPECT_EQ(patterns[0]->outputs[0]->type, PRIM_PO);
    EXPECT_EQ(patterns[0]->edges->next->this_node->type, PRIM_PI);
    EXPECT_EQ(patterns[0]->edges->next->next, nullptr);
}

// A raw BLIF model of a gate.
std::string model(const std::string& name, const std::string& body) {
    // The body must end in a newline, because .end is appended directly behind it.
    return ".model " + name + "\n" + body + ".end\n";
}

// Raw models are in NOR form: NOR gates of two inputs and inverters.
const std::string pin_a = ".delay a INV 1 999 1 0.2 1 0.2\n";
const std::string pin_b = ".delay b INV 1 999 1 0.2 1 0.2\n";
// The row "00 1" makes O equal to 1 only when both inputs are 0, which is the NOR.
const std::string nor2_body = ".inputs a b\n.outputs O\n.names a b O\n00 1\n";
// An OR is not a base gate in this form, so it is spelled out in two: x is the NOR of a and b, and
// O inverts x.
const std::string or2_body = ".inputs a b\n.outputs O\n.names a b x\n00 1\n.names x O\n0 1\n";
const std::string inv_body = ".inputs a\n.outputs O\n.names a O\n0 1\n";

TEST(MapLoad, RawBlifChecks) {
    start_map();
    // Two inverters in a row give Q = D: with D = 1, x is 0 and Q is 1. The area is included here,
    // so the latch cases below can fail only on the pin data they leave out.
    const std::string latch_function = ".inputs D\n.names D x\n0 1\n.names x Q\n0 1\n.area 5\n";
    const std::string latch_clock = ".clock CLK\n.delay CLK UNKNOWN 1 999 1 0.2 1 0.2\n"
                                    ".latch Q ANY re CLK 0\n";
    const std::string pin_d = ".delay D NONINV 1 999 1 0.2 1 0.2\n";
    // Each case omits one kind of data and keeps what is checked before it. The nor2 model has its
    // area and the delay of a, which leaves b as the pin to be named, and the dff with pin_d has a
    // delay but no setup and hold.
    struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"no area", model("inv0", inv_body + pin_a), "'inv0': area not given"},
        {"a pin without delay", model("nor2", nor2_body + ".area 2\n" + pin_a),
         "'nor2': missing delay information for pin 'b'"},
        {"a latch input without setup and hold", model("dff", latch_function + pin_d + latch_clock),
         "'dff': missing latch time for pin 'D'"},
        {"a latch input without anything", model("dff", latch_function + latch_clock),
         "'dff': missing delay information for pin 'D'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_ptr library = no_library();
        // A complete inverter model precedes the failing one, so the failure comes after a gate
        // has already been read. Even so, no library may be handed back.
        load_result loaded =
            load_blif(model("inv", inv_body + ".area 1\n" + pin_a) + c.text, library);
        EXPECT_EQ(loaded.status, 0);
        EXPECT_EQ(library.get(), nullptr);
        EXPECT_NE(loaded.errors.find(c.message), std::string::npos) << loaded.errors;
        // rfind with position 0 can match only at the start of the string, so this asks whether
        // the message begins with the file name and a line number.
        EXPECT_EQ(loaded.errors.rfind("\"t.blif\", line ", 0), 0u) << loaded.errors;
    }
}

TEST(MapLoad, AppendJoinsClassesAndRecomputesDuals) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(genlib_gate("inv", "1", "O=!a;") + genlib_gate("nand2", "2", "O=!(a*b);"),
                          library)
                  .status,
              1);
    // No NOR has been loaded yet, so nand2 has no dual. The second load has to supply it for a
    // class that already exists.
    EXPECT_EQ(dual_name(library.get(), "nand2"), nullptr);
    library_t* before = library.get();

    load_result loaded = load_genlib(
        genlib_gate("inv2", "2", "O=!a;") + genlib_gate("nor2", "2", "O=!(a+b);"), library);
    ASSERT_EQ(loaded.status, 1) << loaded.errors;
    // Appending must extend the library in place: the pointer stays the same, so holders of it see
    // the new gates.
    EXPECT_EQ(library.get(), before);
    // The wire gate keeps its place after the first two gates and is not added a second time; the
    // new gates follow it.
    EXPECT_EQ(names_of(library->gates),
              (std::vector<std::string>{"inv", "nand2", "**wire**", "inv2", "nor2"}));
    // Of the two new gates only nor2 opens a class, as inv2 belongs to the inverters.
    EXPECT_EQ(class_names(library.get()),
              (std::vector<std::string>{"inv", "nand2", "**wire**", "nor2"}));
    EXPECT_EQ(names_of(lib_gate_class(lib_get_gate(library.get(), "inv"))->gates),
              (std::vector<std::string>{"inv", "inv2"}));
    EXPECT_STREQ(dual_name(library.get(), "nand2"), "nor2");
    EXPECT_STREQ(dual_name(library.get(), "nor2"), "nand2");
}

TEST(MapLoad, FailedLoadLeavesTheLibraryAsItWas) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(basic_gates + flip_flop, library).status, 1);
    // The dump and the three list lengths are the baseline. The lengths show entries left behind,
    // and the dump shows changes in the contents it prints.
    std::string dump = dump_of(library.get());
    int classes = lsLength(library->classes), gates = lsLength(library->gates);
    int patterns = lsLength(library->patterns);

    /* an inverter and a NOR join existing classes and patterns, an OR makes
       its own, then a model fails */
    std::string adds = model("inv4", inv_body + ".area 4\n" + pin_a) +
                       model("nor2b", nor2_body + ".area 3\n" + pin_a + pin_b) +
                       model("or2", or2_body + ".area 3\n" + pin_a + pin_b);
    // The first ending is a model with neither area nor pin delays, the second a .names line
    // outside any model. Both run against the same library, so the second pass also shows that it
    // can still be loaded into after the first failure.
    for (const std::string& failing : {model("bad", inv_body), std::string(".names x\n")}) {
        load_result loaded = load_blif(adds + failing, library);
        EXPECT_EQ(loaded.status, 0);
        EXPECT_EQ(lsLength(library->classes), classes);
        EXPECT_EQ(lsLength(library->gates), gates);
        EXPECT_EQ(lsLength(library->patterns), patterns);
        EXPECT_EQ(dump_of(library.get()), dump);
    }
}

} // namespace
