// The gate library model on hand-made libraries: the accessors and their
// answers for null, gate types by model name, binding gates to nodes (gate
// nodes and latches, with their errors) and the gate dump.
#include <gtest/gtest.h>

#include "error/error.h"
#include "map_test_support.h"

namespace {

using namespace map_test;
using network_test::truth_table;

TEST(MapLibrary, AccessorsOfNull) {
    start_map();
    EXPECT_EQ(lib_gate_name(nullptr), nullptr);
    EXPECT_EQ(lib_gate_area(nullptr), 0.0);
    EXPECT_EQ(lib_gate_class(nullptr), nullptr);
    // The pin counts answer -1 and not 0, so a missing gate can be told from a gate without
    // inputs.
    EXPECT_EQ(lib_gate_num_in(nullptr), -1);
    EXPECT_EQ(lib_gate_num_out(nullptr), -1);
    EXPECT_EQ(lib_gate_pin_name(nullptr, 0, 1), nullptr);
    EXPECT_EQ(lib_class_name(nullptr), nullptr);

    /* a node without a record, and one whose record binds no gate */
    network_ptr network = owned(network_alloc());
    node_t* a = add_input(network.get(), "a");
    node_t* x = add_internal(network.get(), "x", {a}, {"0"});
    // Only a gets a mapping record, still without a gate, while x has none. The loop expects the
    // same answers for both states.
    map_alloc(a);
    for (node_t* node : {x, a}) {
        EXPECT_EQ(lib_gate_of(node), nullptr);
        EXPECT_EQ(lib_get_gate_name(node), nullptr);
        EXPECT_EQ(lib_get_pin_name(node, 0), nullptr);
        EXPECT_EQ(lib_get_out_pin_name(node, 0), nullptr);
        EXPECT_EQ(lib_get_gate_area(node), 0.0);
        // The pin index is far beyond the fanins of either node; without a gate the answer is null
        // before any index could matter.
        EXPECT_EQ(lib_get_pin_delay(node, 7), nullptr);
    }
    EXPECT_EQ(lib_network_is_mapped(network.get()), 0);
}

TEST(MapLibrary, GatesClassesAndPins) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    lib_gate_t* nand2 = lib_get_gate(&lib.library, "nand2");
    ASSERT_NE(nand2, nullptr);
    // Gate names must match exactly: a prefix, another case and a trailing blank all find nothing.
    EXPECT_EQ(lib_get_gate(&lib.library, "nand"), nullptr);
    EXPECT_EQ(lib_get_gate(&lib.library, "NAND2"), nullptr);
    EXPECT_EQ(lib_get_gate(&lib.library, "nand2 "), nullptr);
    EXPECT_STREQ(lib_gate_name(nand2), "nand2");
    EXPECT_EQ(lib_gate_area(nand2), 2.0);
    EXPECT_EQ(lib_gate_num_in(nand2), 2);
    EXPECT_EQ(lib_gate_num_out(nand2), 1);

    /* pins by kind */
    struct PinCase {
        // Kind 1 selects input pins, 0 output pins and 2 the control pin. An index out of range,
        // an unknown kind, or the control of a gate that has none gives null: nand2 has inputs 0
        // and 1, so index 2 fails.
        int i, kind;
        const char* name;
    } pins[] = {{0, 1, "a"},     {1, 1, "b"},     {2, 1, nullptr}, {-1, 1, nullptr}, {0, 0, "O"},
                {1, 0, nullptr}, {0, 2, nullptr}, {0, 3, nullptr}, {0, -1, nullptr}};
    for (const PinCase& c : pins) {
        SCOPED_TRACE(std::to_string(c.i) + " kind " + std::to_string(c.kind));
        const char* name = lib_gate_pin_name(nand2, c.i, c.kind);
        // A std::string must not be built from a null pointer, so null is turned into a visible
        // text on both sides.
        EXPECT_EQ(name ? std::string(name) : "(null)", c.name ? c.name : "(null)");
    }
    lib_gate_t* latch = lib.add(make_latch_gate());
    EXPECT_STREQ(lib_gate_pin_name(latch, 0, 2), "CK");

    /* a class: its name is its first gate's */
    lib_class_t class_rec = {nand2->network, nullptr, lsCreate(), &lib.library};
    // The gate list is still empty, and a class without gates has no name.
    EXPECT_EQ(lib_class_name(&class_rec), nullptr);
    lsNewEnd(class_rec.gates, nand2, nullptr);
    lsNewEnd(class_rec.gates, lib_get_gate(&lib.library, "nor2"), nullptr);
    // The second gate does not alter the name; only the first in the list counts.
    EXPECT_STREQ(lib_class_name(&class_rec), "nand2");
    EXPECT_EQ(lib_class_network(&class_rec), nand2->network);
    EXPECT_EQ(lib_class_dual(&class_rec), nullptr);
    // The generator steps through the list until lsNext returns something other than LS_OK. It is
    // an object of its own and has to be released with lsFinish.
    lsGen_t* gen = lib_gen_gates(&class_rec);
    lsGeneric data;
    std::string names;
    while (lsNext(gen, &data, nullptr) == LS_OK)
        names += std::string(((lib_gate_t*)data)->name) + " ";
    lsFinish(gen);
    EXPECT_EQ(names, "nand2 nor2 ");
    // No function for releasing the items is passed, because the gates in the list come from lib
    // and are still needed there.
    lsDestroy(class_rec.gates, nullptr);

    /* the current library */
    library_t* saved = lib_current_library;
    lib_current_library = &lib.library;
    EXPECT_EQ(lib_get_library(), &lib.library);
    // The current library is a global, and lib ends with this test. Without restoring the saved
    // value the global would point to a dead object.
    lib_current_library = saved;
}

TEST(MapLibrary, NetworkGateTypeByName) {
    start_map();
    network_ptr network = owned(network_alloc());
    network_set_name(network.get(), "unregistered_model");
    // A name that was not registered gives 6, the code that the gate dump below prints as
    // "unknown".
    EXPECT_EQ(network_gate_type(network.get()), 6);
    register_type("registered_latch", FALLING_EDGE);
    network_set_name(network.get(), "registered_latch");
    EXPECT_EQ(network_gate_type(network.get()), FALLING_EDGE);
    // One letter short of the registered name, which must count as unregistered.
    network_set_name(network.get(), "registered_latc");
    EXPECT_EQ(network_gate_type(network.get()), 6);
}

// Binds a gate to node `target` of a network with inputs p, q, r and an
// internal node x = p q; 1 or 0 as lib_set_gate gives it, and the error
// buffer.
struct binding {
    // The network is created by its initializer, before the constructor body adds nodes to it. z
    // is its only output, which is why the tests below expect one output when nothing was bound
    // and two once a latch exists.
    network_ptr network = owned(network_alloc());
    node_t *p, *q, *r, *x;
    binding() {
        p = add_input(network.get(), "p");
        q = add_input(network.get(), "q");
        r = add_input(network.get(), "r");
        x = add_internal(network.get(), "x", {p, q}, {"11"});
        add_output(network.get(), x, "z");
    }
    // formals[i] names the pin that actuals[i] is connected to. count says how many pairs are
    // valid inputs, and the arrays may be longer, as they are when an output pin is listed last.
    int bind(node_t* target, lib_gate_t* gate, std::vector<const char*> formals,
             std::vector<node_t*> actuals, int count) {
        // Starting from an empty error text lets the tests compare the whole message of this one
        // call.
        error_init();
        return lib_set_gate(target, gate, const_cast<char**>(formals.data()), actuals.data(),
                            count);
    }
};

TEST(MapLibrary, SetGateBindsByPinName) {
    start_map();
    hand_library lib;
    // The cube "10" is a !b, which changes when its inputs are swapped. A binding by position
    // instead of by name would therefore show in the truth table.
    lib_gate_t* andnot =
        lib.add(make_gate("andnot", gate_network("andnot", {"a", "b"}, {"10"}), 3.0));

    /* the formals in either order give p !r */
    struct Case {
        const char* what;
        std::vector<const char*> formals;
        bool swap;
    } cases[] = {{"in pin order", {"a", "b", "O"}, false}, {"crossed", {"b", "a", "O"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        binding b;
        map_alloc(b.x);
        map_t* old_record = map_record_of(b.x);
        // The node gets leftovers of an earlier mapping, one input bound to q. A successful
        // binding must clear them, as the checks on ninputs and fanin_binding show.
        old_record->ninputs = 1;
        old_record->fanin_binding = nodevec_dup(&b.q, 1);
        // Names and nodes are swapped together, so in both cases a gets p and b gets r. The null
        // entry for O lies beyond the count of 2.
        std::vector<node_t*> actuals = c.swap ? std::vector<node_t*>{b.r, b.p, nullptr}
                                              : std::vector<node_t*>{b.p, b.r, nullptr};
        ASSERT_EQ(b.bind(b.x, andnot, c.formals, actuals, 2), 1);
        EXPECT_STREQ(error_string(), "");
        // p is the leading digit of the row number. p !r holds for 100 and 110, rows 4 and 6,
        // hence the ones at those places.
        EXPECT_EQ(truth_table(b.x, {b.p, b.q, b.r}), "00001010");
        // The old fanins p and q are replaced by p and r, so q no longer feeds the node.
        EXPECT_EQ(b.x->nin, 2);
        EXPECT_EQ(lib_gate_of(b.x), andnot);
        EXPECT_EQ(map_record_of(b.x)->ninputs, 0);
        EXPECT_EQ(map_record_of(b.x)->fanin_binding, nullptr);
        EXPECT_EQ(lib_get_pin_delay(b.x, 1), andnot->delay_info[1]);
        EXPECT_STREQ(lib_get_gate_name(b.x), "andnot");
        EXPECT_STREQ(lib_get_pin_name(b.x, 1), "b");
        EXPECT_STREQ(lib_get_out_pin_name(b.x, 0), "O");
        EXPECT_EQ(lib_get_gate_area(b.x), 3.0);
        EXPECT_EQ(network_test::invariant_faults(b.network.get()), "");
    }
}

TEST(MapLibrary, SetGateErrorsLeaveTheNode) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    lib_gate_t* nand2 = lib_get_gate(&lib.library, "nand2");
    // nand2 needs exactly two inputs, so counts of 1 and 3 are refused whatever the names. With
    // the right count each pin of the gate must be found within the first count formals: in the
    // case a, x, b with count 2 the name b is listed third and is not seen. A null actual makes
    // its formal count as missing, too.
    struct Case {
        const char* what;
        std::vector<const char*> formals;
        bool null_actual;
        int count;
        const char* message;
    } cases[] = {
        {"too few", {"a", "b"}, false, 1, "lib_set_gate: number of inputs on gate is incorrect\n"},
        {"too many",
         {"a", "b", "c"},
         false,
         3,
         "lib_set_gate: number of inputs on gate is incorrect\n"},
        {"unknown pin", {"a", "c"}, false, 2, "lib_set_gate: pin 'b' not in formals list\n"},
        {"pin beyond the count",
         {"a", "x", "b"},
         false,
         2,
         "lib_set_gate: pin 'b' not in formals list\n"},
        {"null actual", {"a", "b"}, true, 2, "lib_set_gate: pin 'b' not in formals list\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        binding b;
        std::vector<node_t*> actuals = {b.p, c.null_actual ? nullptr : b.r, b.q};
        EXPECT_EQ(b.bind(b.x, nand2, c.formals, actuals, c.count), 0);
        EXPECT_STREQ(error_string(), c.message);
        // The node must still be p q, which is true only in rows 110 and 111, the last two.
        EXPECT_EQ(truth_table(b.x, {b.p, b.q, b.r}), "00000011");
        EXPECT_EQ(lib_gate_of(b.x), nullptr);
    }
}

TEST(MapLibrary, SetGateOnAnInputMakesALatch) {
    start_map();
    hand_library lib;
    lib_gate_t* dlatch = lib.add(make_latch_gate());

    /* the feedback pin found among the formals, or not named at all */
    struct Case {
        const char* what;
        std::vector<const char*> formals;
    } cases[] = {{"output pin named", {"D", "E", "Q"}}, {"output pin not named", {"D", "E", "W"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        binding b;
        // The target is a primary input, and this is what calls for a latch. The count of 2 covers
        // D and E only; the feedback pin is not counted and is bound to the target itself, so it
        // makes no difference whether the third formal is its name.
        ASSERT_EQ(b.bind(b.r, dlatch, c.formals, {b.p, b.q, b.r}, 2), 1);
        EXPECT_STREQ(error_string(), "");
        latch_t* latch = latch_from_node(b.r);
        ASSERT_NE(latch, nullptr);
        EXPECT_EQ(latch->latch_output, b.r);
        EXPECT_EQ(latch->synch_type, RISING_EDGE);
        EXPECT_EQ(latch->gate, dlatch);
        // latch_input is a node of its own, and its fanin 0 is the new node that carries the gate.
        node_t* driver = node_get_fanin(latch->latch_input, 0);
        EXPECT_EQ(lib_gate_of(driver), dlatch);
        // Three fanins are asserted before fanin[2] is read. That one is the feedback from r.
        ASSERT_EQ(driver->nin, 3);
        EXPECT_EQ(driver->fanin[2], b.r);
        // With q = 1 the driver follows p, giving ones in rows 110 and 111. With q = 0 it holds r,
        // giving ones in 001 and 101.
        EXPECT_EQ(truth_table(driver, {b.p, b.q, b.r}), "01000111");
        // One output is z, the other is the input side of the new latch.
        EXPECT_EQ(network_num_po(b.network.get()), 2);
        EXPECT_EQ(network_test::invariant_faults(b.network.get()), "");
    }
}

TEST(MapLibrary, FailedLatchBindingLeavesTheNetwork) {
    start_map();
    hand_library lib;
    lib_gate_t* dlatch = lib.add(make_latch_gate());
    // A count of 3 would include the feedback pin and is refused, although the gate has three
    // pins. In the other case E has no formal.
    struct Case {
        const char* what;
        std::vector<const char*> formals;
        int count;
        const char* message;
    } cases[] = {
        {"count without feedback",
         {"D", "E", "Q"},
         3,
         "lib_set_gate: number of inputs on gate is incorrect\n"},
        {"unknown data pin", {"D", "X", "Q"}, 2, "lib_set_gate: pin 'E' not in formals list\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        binding b;
        // The counts taken here and checked below show that a refused binding leaves behind no
        // gate node, output or latch, and that r is still a plain input.
        int nodes = lsLength(b.network->nodes);
        EXPECT_EQ(b.bind(b.r, dlatch, c.formals, {b.p, b.q, b.r}, c.count), 0);
        EXPECT_STREQ(error_string(), c.message);
        EXPECT_EQ(lsLength(b.network->nodes), nodes);
        EXPECT_EQ(network_num_po(b.network.get()), 1);
        EXPECT_EQ(lsLength(b.network->latch), 0);
        EXPECT_EQ(b.r->type, NODE_PI);
        EXPECT_EQ(network_test::invariant_faults(b.network.get()), "");
    }
}

TEST(MapLibrary, GateDump) {
    start_map();
    hand_library lib;
    lib.add_basic_gates();
    lib_gate_t* dlatch = lib.add(make_latch_gate());
    // A combinational gate is dumped as its heading alone, without setup, hold or clock lines.
    EXPECT_EQ(quorout_of([&] { lib_dump_gate(lib_get_gate(&lib.library, "inv")); }),
              "inv : type=comb, latch_pin # = -1, clock = NIL\n");
    // Lines are expected for pins 0 and 1 but not for the feedback pin 2.
    EXPECT_EQ(quorout_of([&] { lib_dump_gate(dlatch); }),
              "dlatch : type=re, latch_pin # = 2, clock = CK\n"
              "  pin 0 : setup = 0.50, hold = 0.25\n"
              "  pin 1 : setup = 1.50, hold = 0.75\n"
              "  clock delay = 1.00 2.00 3.00 4.00 5.00 6.00\n");

    /* type texts beyond the known codes */
    dlatch->type = 6;
    // The gate belongs to this test's own library, so it can be altered in place. The value 12.5
    // must be printed with two decimals, like the smaller ones.
    dlatch->latch_time_info[1]->setup = 12.5;
    std::string text = quorout_of([&] { lib_dump_gate(dlatch); });
    // Only the heading is compared here, by cutting the text at its first newline.
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "dlatch : type=unknown, latch_pin # = 2, clock = CK");
    EXPECT_NE(text.find("  pin 1 : setup = 12.50, hold = 0.75\n"), std::string::npos);
}

TEST(MapLibrary, StringTablePrint) {
    st_table_t* table = st_init_table(strcmp, st_strhash);
    // Keys and values are string literals, so the table has nothing of its own to release besides
    // its structure.
    st_insert(table, "model", (char*)"nand2");
    testing::internal::CaptureStdout();
    st_print(table);
    // st_print writes to stdout, and the flush pushes buffered text out before the capture is
    // read.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "key = model, value = nand2\n");
    st_free_table(table);
}

} // namespace
