// Gate choice over loaded libraries: the default inverter (second smallest,
// kept until the next load), gates too large to choose, the class of a
// buffer, the smallest latch, whole-network matches and the patterns of a
// class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_test_support.h"

namespace {

using namespace map_test;

// Loads small genlib libraries from text and checks which gate, latch, class or pattern the
// mapper's lookups return for them. Each test calls start_map first and fills a library_ptr
// through load_genlib. Choices by equation are given that library as an argument, whereas the
// default inverter is read from whichever library a current_library object has made current.
// Lookups that find nothing are expected to give null, and name_or_null carries that null through
// so that EXPECT_STREQ can compare it with nullptr. The last test measures what a choice leaves
// behind in global counters and buffers, and compares a first call with a repeat.
const char* name_or_null(lib_gate_t* gate) { return gate ? gate->name : nullptr; }

TEST(MapGateChoice, DefaultInverterIsTheSecondSmallest) {
    start_map();
    struct {
        std::string library;
        // Area decides the rank, not load order: inv2 wins whether it is loaded first or last.
        // Among equal areas load order decides, so invA, invB, invC of area 1 give invB. A sole
        // inverter stands in for the missing second one, and a library without inverters gives
        // null.
        const char* inverter;
    } cases[] = {
        {genlib_gate("inv", "1", "O=!a;"), "inv"},
        {genlib_gate("inv1", "1", "O=!a;") + genlib_gate("inv2", "2", "O=!a;"), "inv2"},
        {genlib_gate("inv2", "2", "O=!a;") + genlib_gate("inv1", "1", "O=!a;"), "inv2"},
        {genlib_gate("invA", "1", "O=!a;") + genlib_gate("invB", "1", "O=!a;") +
             genlib_gate("invC", "1", "O=!a;"),
         "invB"},
        {genlib_gate("nand2", "2", "O=!(a*b);"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        library_ptr library = no_library();
        ASSERT_EQ(load_genlib(c.library, library).status, 1);
        // Declared after library, so it is destroyed first and the library is still there when it
        // goes out of scope.
        current_library current(library.get());
        EXPECT_STREQ(name_or_null(lib_get_default_inverter()), c.inverter);
        // Rank 2 finds nothing in any of these libraries, even the one with three inverters, so
        // the default inverter is not what this call gives for 2.
        EXPECT_STREQ(name_or_null(choose_nth_smallest_gate(library.get(), "f=!a;", 2)), nullptr);
    }
}

TEST(MapGateChoice, DefaultInverterIsRenewedByALoad) {
    start_map();
    library_ptr first = no_library(), second = no_library();
    ASSERT_EQ(load_genlib(genlib_gate("inv", "1", "O=!a;"), first).status, 1);
    {
        // The block ends this library's time as the current one before the second load. Both
        // libraries name their gate inv, so the checks compare gate pointers; names would match
        // even if the first library's inverter were still being returned.
        current_library current(first.get());
        EXPECT_EQ(lib_get_default_inverter(), lib_get_gate(first.get(), "inv"));
    }
    ASSERT_EQ(load_genlib(genlib_gate("inv", "1", "O=!a;"), second).status, 1);
    current_library current(second.get());
    EXPECT_EQ(lib_get_default_inverter(), lib_get_gate(second.get(), "inv"));
}

TEST(MapGateChoice, ChoicesByFunction) {
    start_map();
    library_ptr library = no_library();
    // The two oversized gates test different things: big is the only gate for its function, so
    // refusing it leaves null, while huge shares a*b with and2, so refusing it must still leave
    // and2 to be found.
    std::string text =
        genlib_gate("big", "1073741824", "O=!(a*b);") + genlib_gate("inv", "1", "O=!a;") +
        genlib_gate("huge", "2000000000", "O=a*b;") + genlib_gate("and2", "3", "O=a*b;") +
        "LATCH dff 5 Q=D;\nPIN D NONINV 1 999 1 0.2 1 0.2\n"
        "SEQ Q ANY RISING_EDGE\nCONTROL CLK 1 999 1 0.2 1 0.2\n"
        "CONSTRAINT D 0.2 0.2\n";
    ASSERT_EQ(load_genlib(text, library).status, 1);
    struct {
        const char* equation;
        const char* smallest;
    } cases[] = {
        {"f=!(a*b);", nullptr}, // its only gate is too large
        {"f=a*b;", "and2"},     // the larger one is skipped
        {"f=!a;", "inv"},       {"f=a;", nullptr}, {"f=a+b;", nullptr}, {"f=a*", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(name_or_null(choose_smallest_gate(library.get(), c.equation)), c.smallest)
            << c.equation;

    EXPECT_STREQ(name_or_null(lib_choose_smallest_latch(library.get(), "q=d;", RISING_EDGE)),
                 "dff");
    // The function q=d matches dff here as well; only the edge differs, and that alone rules the
    // latch out.
    EXPECT_EQ(lib_choose_smallest_latch(library.get(), "q=d;", FALLING_EDGE), nullptr);
    EXPECT_EQ(lib_choose_smallest_latch(library.get(), "q=", RISING_EDGE), nullptr);
    EXPECT_EQ(lib_get_class(owned(read_eqn_string("f=!a;")).get(), nullptr), nullptr);
}

// A lookup decomposes the function as the library's gates were, so every
// base gate is found in both decomposition forms.
TEST(MapGateChoice, BaseGatesInBothForms) {
    start_map();
    std::string text = genlib_gate("inv", "1", "O=!a;") + genlib_gate("nand2", "2", "O=!(a*b);") +
                       genlib_gate("nor2", "2", "O=!(a+b);") + genlib_gate("and2", "3", "O=a*b;") +
                       genlib_gate("or2", "3", "O=a+b;");
    struct {
        const char* equation;
        const char* gate;
    } cases[] = {{"f=!a;", "inv"},
                 {"f=!(a*b);", "nand2"},
                 {"f=!(a+b);", "nor2"},
                 {"f=a*b;", "and2"},
                 {"f=a+b;", "or2"}};
    // Both flags are arguments of the load, so each of the four combinations needs a freshly
    // loaded library.
    for (int use_nand : {0, 1}) {
        for (int add_inverters : {0, 1}) {
            library_ptr library = no_library();
            ASSERT_EQ(load_genlib(text, library, use_nand, add_inverters).status, 1);
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.equation) + (use_nand ? " nand" : " nor") +
                             (add_inverters ? " pairs" : ""));
                EXPECT_STREQ(name_or_null(choose_smallest_gate(library.get(), c.equation)), c.gate);
            }
        }
    }
}

TEST(MapGateChoice, BufferClassOnlyFromABufferGate) {
    start_map();
    for (bool with_buffer : {false, true}) {
        library_ptr library = no_library();
        std::string text = genlib_gate("inv", "1", "O=!a;");
        if (with_buffer)
            text += genlib_gate("buf", "2", "O=a;");
        ASSERT_EQ(load_genlib(text, library).status, 1);
        network_ptr wire = owned(read_eqn_string("f=a;"));
        // The class is looked up by the function of a plain wire. Two inverters in series would
        // compute it too, but they give no class; a gate with O=a must be in the library.
        lib_class_t* class_p = lib_get_class(wire.get(), library.get());
        EXPECT_STREQ(lib_class_name(class_p), with_buffer ? "buf" : nullptr);
    }
}

TEST(MapGateChoice, PatternsOfAClassOncePerPattern) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(genlib_gate("inv1", "1", "O=!a;") +
                              genlib_gate("nand4", "4", "O=!(a*b*c*d);") +
                              genlib_gate("inv2", "2", "O=!a;"),
                          library)
                  .status,
              1);
    // The indices used below follow load order: inv1 enters patterns[0], nand4 enters patterns[1]
    // and patterns[2], and inv2 adds none because it shares inv1's pattern.
    std::vector<prim_t*> patterns;
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        patterns.push_back((prim_t*)item->data);
    auto prims_of = [&](const char* gate_name) {
        // The array belongs to the class and is handed out again on later calls, as the last
        // check's pointer comparison shows, so it is copied here and not freed.
        array_t* prims = lib_get_prims_from_class(lib_get_gate(library.get(), gate_name)->class_p);
        std::vector<prim_t*> found;
        for (int i = 0; i < array_length(prims); i++)
            found.push_back(array_item(prim_t*, prims, i));
        return found;
    };
    EXPECT_EQ(prims_of("inv2"), (std::vector<prim_t*>{patterns[0]}));
    EXPECT_EQ(prims_of("nand4"), (std::vector<prim_t*>{patterns[1], patterns[2]}));
    EXPECT_EQ(lib_get_prims_from_class(lib_get_gate(library.get(), "inv1")->class_p),
              lib_get_prims_from_class(lib_get_gate(library.get(), "inv2")->class_p));
}

TEST(MapGateChoice, WholeNetworkMatchesNeedPrimaryInputsAtThePins) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(genlib_gate("inv", "1", "O=!a;") + genlib_gate("nor2", "2", "O=!(a+b);"),
                          library, 0, 0)
                  .status,
              1);
    // inv is loaded first, so the first pattern in the list is the inverter's.
    prim_t* inverter = (prim_t*)library->patterns->first->data;
    struct {
        const char* equation;
        int matches;
    } cases[] = {{"f=!a;", 1}, {"f=!g; g=!a;", 0}, {"f=!(a+b);", 0}};
    for (const auto& c : cases) {
        network_ptr network = owned(read_eqn_string(c.equation));
        map_setup_network(network.get());
        EXPECT_EQ(lib_pattern_matches(network.get(), inverter, 1), c.matches) << c.equation;
    }
}

} // namespace


namespace {

// The names and node numbers a call draws, and what it leaves in the error
// buffer and the reader's file name.
struct drawn_t {
    int long_names, short_names, node_ids;
    bool errors;
    bool file_name;
};

// Counts are differences across the call, while the two flags are the state after it. Results are
// meant to be compared with each other, so anything constant that the measuring itself adds
// cancels out.
template <typename Call> drawn_t drawn_by(Call call) {
    int long_before, short_before, long_after, short_after;
    node_name_counters(&long_before, &short_before);
    int ids_before = node_next_id();
    // Text is put in the buffer beforehand so that a call which clears it can be told from one
    // which leaves it alone; with an empty buffer both would look the same.
    error_append("left over\n");
    call();
    node_name_counters(&long_after, &short_after);
    const char* errors = error_string();
    return {long_after - long_before, short_after - short_before, node_next_id() - ids_before,
            errors && *errors, read_filename != nullptr};
}

} // namespace

// Asked again, a choice gives the same gate and draws the same names and
// node numbers as when it was worked out, in either name mode and for either
// library form, until the library goes or another is loaded.
TEST(MapGateChoice, RepeatedChoicesDrawWhatTheFirstDrew) {
    start_map();
    std::string text = genlib_gate("inv", "1", "O=!a;") + genlib_gate("nand2", "2", "O=!(a*b);") +
                       genlib_gate("and2", "3", "O=a*b;") + "GATE zero 0 O=CONST0;\n" +
                       "LATCH dff 5 Q=D;\nPIN D NONINV 1 999 1 0.2 1 0.2\n"
                       "SEQ Q ANY RISING_EDGE\nCONTROL CLK 1 999 1 0.2 1 0.2\n"
                       "CONSTRAINT D 0.2 0.2\n";
    // Covers gates that are found, a constant with a gate (0) and one without (1), functions no
    // gate has, and an equation that does not parse, since failed choices must repeat identically
    // too.
    const char* equations[] = {"f=!a;", "f=!(a*b);", "f=a*b;", "f=a+b;", "f=0;", "f=1;", "f=a;", "f=a*"};
    int saved_mode = name_mode;
    for (int use_nand : {0, 1})
        for (int add_inverters : {0, 1})
            for (int mode : {LONG_NAME_MODE, SHORT_NAME_MODE}) {
                name_mode = mode;
                // A new library for each name mode makes the first choice below one that is really
                // worked out, not a repeat of one made in the other mode.
                library_ptr library = no_library();
                ASSERT_EQ(load_genlib(text, library, use_nand, add_inverters).status, 1);
                for (const char* equation : equations) {
                    SCOPED_TRACE(std::string(equation) + (use_nand ? " nand" : " nor") +
                                 (add_inverters ? " pairs" : "") + (mode ? " short" : " long"));
                    lib_gate_t *first = nullptr, *again = nullptr;
                    drawn_t worked = drawn_by([&] { first = choose_smallest_gate(library.get(), equation); });
                    drawn_t replayed = drawn_by([&] { again = choose_smallest_gate(library.get(), equation); });
                    EXPECT_EQ(again, first);
                    EXPECT_EQ(replayed.long_names, worked.long_names);
                    EXPECT_EQ(replayed.short_names, worked.short_names);
                    EXPECT_EQ(replayed.node_ids, worked.node_ids);
                    EXPECT_EQ(replayed.errors, worked.errors);
                    EXPECT_EQ(replayed.file_name, worked.file_name);
                    // Keeps the comparisons from passing emptily: if nothing were ever drawn, the
                    // counts would agree at 0.
                    EXPECT_GT(worked.short_names, 0);
                }
                lib_gate_t *latch = nullptr, *latch_again = nullptr;
                drawn_t worked = drawn_by(
                    [&] { latch = lib_choose_smallest_latch(library.get(), "q=d;", RISING_EDGE); });
                drawn_t replayed = drawn_by(
                    [&] { latch_again = lib_choose_smallest_latch(library.get(), "q=d;", RISING_EDGE); });
                EXPECT_STREQ(name_or_null(latch), "dff");
                EXPECT_EQ(latch_again, latch);
                EXPECT_EQ(replayed.long_names, worked.long_names);
                EXPECT_EQ(replayed.short_names, worked.short_names);
                EXPECT_EQ(replayed.node_ids, worked.node_ids);
            }
    // name_mode is global, so it is put back for the tests that run later in the same process.
    name_mode = saved_mode;
}
