// Critical-path utilities: the critical threshold, levels and the level
// listing, cubes as nodes and the removal of late cubes, network area, the
// clean-up deletions and the library's buffers and inverters.
#include "factor/factor.h"
#include "map/map_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

// A namespace-scope initialiser runs before the test bodies, so the environment is up before the
// first network is read.
const bool started = quor_test::start_environment_once();

// x two levels deep, y one level deep, n1 on the way to x only.
const char* const TWO_LEVELS = ".model lv\n.inputs a b c\n.outputs x y\n"
                               ".names a b n1\n11 1\n"
                               ".names n1 c x\n1- 1\n-1 1\n"
                               ".names b c y\n01 1\n.end\n";

// The network traced under the unit model with a required time at every
// output.
network_ptr traced(const char* blif, double required) {
    // The required times have to be set before the trace, because slacks are worked out from them
    // there. With 2.0, x arrives at 2 and has slack 0, as do n1, a and b; y arrives at 1 and has
    // slack 1, as does c, which has one unit to spare on both of its paths.
    network_ptr network = network_of_blif(blif);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, required);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, required);
    EXPECT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    return network;
}

// Names come in network order, each followed by a space, so the expected strings depend on that
// order. Output nodes are skipped; the node driving output x shows up as {x}.
std::string critical_names(network_t* network, speed_options_t* options) {
    std::string names;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type != NODE_PO && speed_critical(node, options))
        names += std::string(node_name(node)) + " ";
    return names;
}

TEST(CriticalPath, ThresholdFromTheWorstOutputSlack) {
    struct threshold_case {
        double required, thresh, crit_slack;
        const char* critical;
    } cases[] = {
        {2.0, 0.5, 0.5, "a b {x} n1 "},       // worst slack 0: within 0.5 of it
        {2.0, 1.0, 1.0, "a b {x} n1 "},       // slack 1 is not below 1 - 1e-6
        {2.0, 1.5, 1.5, "a b c {x} {y} n1 "}, // now it is
        {5.0, 0.5, -1.0, ""},                 // every output early: none
        {1.0, 0.5, -0.5, "a b {x} n1 "},      // worst slack -1 moves the threshold down
        {1.0, 0.0, -1.0, ""},                 // the worst nodes are not below their own slack
    };
    for (const threshold_case& c : cases) {
        network_ptr network = traced(TWO_LEVELS, c.required);
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.thresh = c.thresh;
        set_speed_thresh(network.get(), &options);
        SCOPED_TRACE("required " + std::to_string(c.required) + " thresh " +
                     std::to_string(c.thresh));
        // Exact comparison of doubles works here because the expected values are all multiples of
        // one half, which binary floating point holds without rounding.
        EXPECT_EQ(options.crit_slack, c.crit_slack);
        EXPECT_EQ(critical_names(network.get(), &options), c.critical);
    }
}

// Only critical nodes get an entry, with inputs at level 0 and every other node one above its
// deepest fanin here. c and {y} have slack 1 and must be missing from the table.
TEST(CriticalPath, CriticalNodesByLevel) {
    network_ptr network = traced(TWO_LEVELS, 2.0);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    set_speed_thresh(network.get(), &options);
    int max_level = 0;
    st_table_t* levels = speed_levelize_crit(network.get(), &options, &max_level);
    EXPECT_EQ(max_level, 2);
    std::map<std::string, int> found;
    st_generator_t* gen = st_init_gen(levels);
    char* key;
    int level;
    // The table is keyed by node pointers passed as char*, hence the casts. Copying the entries
    // into a map by name makes the comparison independent of the hash order.
    while (st_gen_int(gen, &key, &level))
        found[((node_t*)key)->name ? node_name((node_t*)key) : "?"] = level;
    st_free_gen(gen);
    st_free_table(levels);
    EXPECT_EQ(found, (std::map<std::string, int>{{"a", 0}, {"b", 0}, {"n1", 1}, {"{x}", 2}}));

    /* nothing critical: an empty table and level -1 */
    network_ptr early = traced(TWO_LEVELS, 5.0);
    // The options still hold the threshold of the first network, so it has to be computed again
    // for this one. max_level still holds 2 from the first call, so the -1 below shows that it is
    // overwritten.
    set_speed_thresh(early.get(), &options);
    levels = speed_levelize_crit(early.get(), &options, &max_level);
    EXPECT_EQ(levels->num_entries, 0);
    EXPECT_EQ(max_level, -1);
    st_free_table(levels);
}

TEST(CriticalPath, LevelListing) {
    network_ptr network = traced(TWO_LEVELS, 2.0);
    // node_named gives the output node y itself; its single fanin is the node that computes the
    // function, and that is the one whose cone is listed.
    node_t* y_driver = node_get_fanin(node_named(network.get(), "y"), 0);
    array_t* y_only = array_make(node_t*, 1);
    array_store_last(node_t*, y_only, y_driver);
    // A null array lists the whole network, otherwise only the cones of the given nodes. With
    // crit_only the nodes are filtered by thresh: 0.5 drops c and {y}, and -1.0 puts the threshold
    // below the worst slack of 0, so nothing is left. That case still prints an empty level 0 and
    // returns 0, unlike speed_levelize_crit, which reports -1.
    struct listing_case {
        const char* what;
        array_t* nodes;
        double thresh;
        int crit_only, print;
        const char* text;
        int highest;
    } cases[] = {
        {"all", nullptr, 0.0, 0, 1, "  0: a b c\n  1: n1 {y}\n  2: {x} \n", 2},
        {"total only", nullptr, 0.0, 0, 0, "", 2},
        {"critical", nullptr, 0.5, 1, 1, "  0: a b\n  1: n1\n  2: {x} \n", 2},
        {"cone of y", y_only, 0.0, 0, 1, "  0: b c\n  1: {y} \n", 1},
        {"nothing critical", nullptr, -1.0, 1, 1, "  0: \n", 0},
    };
    for (const listing_case& c : cases) {
        // Starting from -1, which no case expects, exposes a call that returns nothing useful. The
        // level must also come back when print is 0 and the text is empty.
        int highest = -1;
        std::string text =
            quor_streams_of([&] {
                highest = speed_print_level(network.get(), c.nodes, c.thresh, c.crit_only, c.print);
            }).first;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(highest, c.highest) << c.what;
    }
    array_free(y_only);
}

TEST(CriticalPath, CubesAndLateCubes) {
    network_ptr network = network_of_blif(".model cubes\n.inputs a b c d e\n.outputs f\n"
                                          ".names a b c d e f\n11--- 1\n--11- 1\n0---1 1\n.end\n");
    node_t* f = node_get_fanin(node_named(network.get(), "f"), 0);

    /* the cubes as nodes OR back to the node */
    node_t* sum = node_constant(0);
    // The constant 0 is the neutral start for the OR. node_or builds a new node, so the previous
    // sum and the cube are both freed in each round.
    for (int i = 0; i < node_num_cube(f); i++) {
        node_t* cube = speed_dec_node_cube(f, i);
        EXPECT_EQ(node_num_cube(cube), 1);
        EXPECT_EQ(node_num_literal(cube), 2);
        node_t* next = node_or(sum, cube);
        node_free(sum);
        node_free(cube);
        sum = next;
    }
    EXPECT_TRUE(node_equal(sum, f));
    node_free(sum);

    /* c arrives late: the cube c d goes */
    delay_set_parameter(node_named(network.get(), "c"), DELAY_ARRIVAL_RISE, 5.0);
    // Only the rise time lies beyond the limit of 2.0 used below, so one late edge is enough to
    // make c late and remove its cube.
    delay_set_parameter(node_named(network.get(), "c"), DELAY_ARRIVAL_FALL, 1.0);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    speed_del_critical_cubes(f, &options, 2.0);
    std::string text = quor_streams_of([&] { node_print(quorout, f); }).first;
    EXPECT_EQ(text, "     {f} = a b + a' e\n");
    /* every cube late: the constant 0 */
    speed_del_critical_cubes(f, &options, -1.0);
    EXPECT_EQ(node_function(f), FUNC_ZERO);
}

TEST(CriticalPath, NetworkArea) {
    EXPECT_EQ(sp_get_netw_area(nullptr), 0.0);
    network_ptr network = network_of_blif(".model area\n.inputs a b c\n.outputs f g\n"
                                          ".names a b c f\n11- 1\n1-1 1\n"
                                          ".names a b g\n00 1\n.end\n");
    /* factored a (b + c) has 3 literals where the cover has 4 */
    EXPECT_EQ(sp_get_netw_area(network.get()), 5.0);

    loaded_library library;
    // The mapped network is declared after the library, so it is released first, while the gates
    // its nodes refer to still exist.
    network_ptr mapped(map_network(network.get(), library.library.get(), 0.0, 1, 0), network_free);
    ASSERT_NE(mapped, nullptr) << error_string();
    ASSERT_EQ(lib_network_is_mapped(mapped.get()), 1);
    double gates = 0.0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(mapped.get(), gen, node) gates += lib_get_gate_area(node);
    // Without this check the equality below could hold trivially with both sides at 0.
    EXPECT_GT(gates, 0.0);
    EXPECT_EQ(sp_get_netw_area(mapped.get()), gates);

    /* the statistics map a copy and leave the network as it was */
    network_ptr original = network_of_blif(TWO_LEVELS);
    int nodes = lsLength(original->nodes);
    double delay = 0.0, area = 0.0;
    speed_get_stats(original.get(), library.library.get(), DELAY_MODEL_UNIT, &delay, &area);
    EXPECT_EQ(delay, 2.0);
    EXPECT_GT(area, 0.0);
    EXPECT_EQ(lsLength(original->nodes), nodes);
    EXPECT_EQ(lib_network_is_mapped(original.get()), 0);
}

TEST(CriticalPath, DeletingNodesAndTheirDeadFanins) {
    /* d reads n1 (only d reads it) and s (also read by the output) */
    network_ptr network = network_of_blif(".model del\n.inputs a b c\n.outputs z\n"
                                          ".names a c n1\n11 1\n.names a b s\n10 1\n"
                                          ".names n1 s d\n1- 1\n-1 1\n"
                                          ".names s c z\n11 1\n.end\n");
    // Nothing reads d, so it can be removed outright. n1 then has no reader left and goes too,
    // while s is kept by the node driving z, and the inputs are never removed.
    speed_network_delete_node(network.get(), node_named(network.get(), "d"));
    EXPECT_EQ(network_find_node(network.get(), "d"), nullptr);
    EXPECT_EQ(network_find_node(network.get(), "n1"), nullptr);
    EXPECT_NE(network_find_node(network.get(), "s"), nullptr);
    EXPECT_EQ(network_num_pi(network.get()), 3);
    EXPECT_EQ(network_check(network.get()), 1) << error_string();

    /* a single-fanin node is collapsed into its readers and goes */
    network_ptr inverter = network_of_blif(".model inv\n.inputs a b\n.outputs p q\n"
                                           ".names a i\n0 1\n.names i b p\n11 1\n"
                                           ".names i b q\n1- 1\n-1 1\n.end\n");
    // i is the inverse of a and feeds p = a' b and q = a' + b. The functions are recorded so that
    // collapsing i into both readers can be shown to leave them unchanged.
    std::string before = functions_of(inverter.get());
    speed_delete_single_fanin_node(inverter.get(), node_named(inverter.get(), "i"));
    EXPECT_EQ(network_find_node(inverter.get(), "i"), nullptr);
    EXPECT_EQ(functions_of(inverter.get()), before);
    /* a node of two fanins stays */
    node_t* p = node_get_fanin(node_named(inverter.get(), "p"), 0);
    speed_delete_single_fanin_node(inverter.get(), p);
    // The pointers are compared, so the node has to be the same object and not an equal
    // replacement.
    EXPECT_EQ(node_get_fanin(node_named(inverter.get(), "p"), 0), p);
    EXPECT_EQ(network_check(inverter.get()), 1) << error_string();
}

TEST(CriticalPath, LibraryBuffersAndInverters) {
    EXPECT_EQ(sp_lib_get_inv(nullptr), nullptr);
    {
        loaded_library library;
        lib_gate_t* inverter = sp_lib_get_inv(library.library.get());
        ASSERT_NE(inverter, nullptr);
        EXPECT_STREQ(lib_gate_name(inverter), "inv"); // the first of the two smallest
        // The index picks a gate within the inverter's class, and index 1 is the larger inverter.
        EXPECT_STREQ(lib_gate_name(sp_get_gate(lib_gate_class(inverter), 1)), "inv_big");
        EXPECT_STREQ(lib_gate_name(sp_lib_get_buffer(library.library.get())), "buf");
        EXPECT_EQ(sp_get_gate(nullptr, 0), nullptr);
    }
    // This library holds nothing but an inverter: the buffer lookup has to return null, while the
    // inverter is still found.
    loaded_library without_buffer("GATE inv 1 O=!a;\nPIN * INV 1 999 1 0.2 1 0.2\n");
    EXPECT_EQ(sp_lib_get_buffer(without_buffer.library.get()), nullptr);
    EXPECT_STREQ(lib_gate_name(sp_lib_get_inv(without_buffer.library.get())), "inv");
}

// A null class gives a null gate, but a class with an empty gate list ends the program. The
// message is matched with its file and line text, so that wording is part of what the test fixes.
TEST(CriticalPathDeathTest, EmptyGateClassIsFatal) {
    lib_class_t empty{};
    empty.gates = lsCreate();
    // The statement runs in a child process, so the parent's list is untouched and still has to be
    // destroyed afterwards.
    EXPECT_DEATH(sp_get_gate(&empty, 0),
                 "Fatal error: file speed/speed_util, line 491\nError, No inverters in library");
    lsDestroy(empty.gates, nullptr);
}

TEST(CriticalPath, FaninByName) {
    network_ptr network = network_of_blif(TWO_LEVELS);
    node_t* x = node_get_fanin(node_named(network.get(), "x"), 0);
    EXPECT_EQ(name_to_node(x, "c"), node_named(network.get(), "c"));
    EXPECT_EQ(name_to_node(x, "n1"), node_named(network.get(), "n1"));
    // Only direct fanins are searched: a reaches x through n1 and is therefore not found.
    EXPECT_EQ(name_to_node(x, "a"), nullptr);
}

} // namespace
