// Network information on small sequential fixtures read through the
// interpreter: the initial-state output, next-state inputs and transition
// parts of the product method, the consistency output, the variable order,
// manual orders, the variable arrays and the diagnostic prints.
#include "seqbdd_test_support.h"

#include <csignal>
#include <set>

#include "latch/latch.h"

namespace {

// Runs extract_network_info on fixture networks and compares its return value, its two text
// streams and the record it fills with results worked out by hand. Tests that need no special
// options build a Prepared, whose constructor makes the call, so their bodies just read the
// finished record. The central piece of that record is pi_ordering, a table from input node to
// index, and the same index later serves as the BDD variable id. The remaining tests call the
// helpers for manual orders, variable arrays and prints directly. The initialiser below runs
// start_once before the tests use the library.
const bool started = ntbdd_test::start_once();

using seqbdd_test::find;
using seqbdd_test::index_in;
using seqbdd_test::names_in;
using seqbdd_test::order_of;

// A prepared network and its record, released together.
struct Prepared {
    network_t* network = nullptr;
    output_info_t info;
    verif_options_t options;
    std::string out;
    // Starts at -1, so a value of 0 or 1 in a test must have come from extract_network_info.
    int status = -1;
    std::string err;
    Prepared(const char* fixture, int method, const char* order_fixture = nullptr) {
        network = seqbdd_test::read_blif(fixture);
        output_info_init(&info);
        // The options carry the address of info, which is how the call below can fill it without
        // being handed it. A Prepared must therefore stay where it was built: in a copy, the
        // options would still refer to the first object's record, and both destructors would
        // release the same networks.
        options = seqbdd_test::options_for(method, &info);
        if (order_fixture) {
            options.use_manual_order = 1;
            options.order_network = seqbdd_test::read_fixture("read_eqn", order_fixture);
        }
        // The lambda writes status by reference while both streams are being captured. The first
        // string of the pair is the normal output, the second the error text.
        auto texts =
            quor_test::quor_streams_of([&] { status = extract_network_info(network, &options); });
        out = texts.first;
        err = texts.second;
    }
    ~Prepared() {
        // The record goes first, while the nodes that its arrays and tables refer to still exist
        // in the network.
        output_info_free(&info);
        network_free(options.order_network);
        network_free(network);
    }
    // Looks the name up after extraction has run, so next-state inputs such as "next_q0:y0" can be
    // found as well as nodes of the fixture.
    node_t* operator[](const char* name) { return find(network, name); }
};

// Each next-state input j follows exactly the inputs that the outputs up to
// j need and the next-state inputs before it.
void expect_first_needed_order(Prepared& p) {
    // Grows over the whole loop and is not reset per output. For counter2, output 0 needs en and
    // q0, so next_q0:y0 must have index 2; adding it and then q1 makes four, so next_q1:y1 must
    // have index 4.
    std::set<node_t*> before;
    for (int j = 0; j < array_length(p.info.next_state_pos); j++) {
        seqbdd_test::inputs_below(array_item(node_t*, p.info.next_state_pos, j), before);
        node_t* next_state = array_item(node_t*, p.info.next_state_pis, j);
        EXPECT_EQ(index_in(p.info.pi_ordering, next_state), (int)before.size())
            << node_long_name(next_state);
        // With distinct indices, these bounds mean that the inputs collected so far fill exactly
        // the positions in front of the next-state input.
        for (node_t* input : before)
            EXPECT_LT(index_in(p.info.pi_ordering, input), (int)before.size())
                << node_long_name(input);
        // Inserted after the checks, because a next-state input counts as a predecessor for later
        // outputs but not for itself.
        before.insert(next_state);
    }
}

TEST(NetworkInfo, ProductMethodOnTheCounter) {
    Prepared p("counter2.blif", PRODUCT_METHOD);
    ASSERT_EQ(p.status, 1);
    EXPECT_EQ(p.out, "");

    /* the inputs, the initial states 00 */
    EXPECT_EQ(names_in(p.info.pis), "en q1 q0");
    EXPECT_EQ(names_in(p.info.real_pis), "en");
    ASSERT_NE(p.info.init_po, nullptr);
    EXPECT_STREQ(node_long_name(p.info.init_po), "initial_state");
    EXPECT_EQ(p.info.init_po->type, NODE_PO);
    // The first row of the table has every leaf at 0, so "1000" is 1 just for q0 = q1 = 0.
    EXPECT_EQ(network_test::truth_table(p.info.init_po, {p["q0"], p["q1"]}), "1000");

    /* the next-state outputs in the chosen order, their new inputs */
    EXPECT_EQ(names_in(p.info.next_state_pos), "next_q0 next_q1");
    EXPECT_EQ(names_in(p.info.next_state_pis), "next_q0:y0 next_q1:y1");
    EXPECT_EQ(p.info.consistency_po, nullptr);

    /* two transition parts: buffers of y_j XNOR f_j */
    ASSERT_EQ(array_length(p.info.transition_nodes), 2);
    for (int j = 0; j < 2; j++) {
        node_t* part = array_item(node_t*, p.info.transition_nodes, j);
        // Must hold before fanin[0] is read below.
        ASSERT_EQ(node_num_fanin(part), 1);
        EXPECT_EQ(node_function(part), FUNC_BUF);
        node_t* equivalence = part->fanin[0];
        node_t* y = array_item(node_t*, p.info.next_state_pis, j);
        // An output node has its driving function as its fanin, so f is the next-state function
        // itself and not the output.
        node_t* f = array_item(node_t*, p.info.next_state_pos, j)->fanin[0];
        // The rows run 00, 01, 10, 11 over y and f, which puts the ones where the two agree.
        EXPECT_EQ(network_test::truth_table(equivalence, {y, f}), "1001");
        // The parts feed nothing and are reached through transition_nodes, not through an output.
        EXPECT_EQ(node_num_fanout(part), 0);
    }

    /* the order, and a sound network */
    EXPECT_EQ(order_of(p.info.pi_ordering), "en q0 next_q0:y0 q1 next_q1:y1");
    expect_first_needed_order(p);
    EXPECT_EQ(network_test::invariant_faults(p.network), "");
}

TEST(NetworkInfo, OneLatchHasTheXnorAsItsPart) {
    Prepared p("counter1.blif", PRODUCT_METHOD);
    ASSERT_EQ(array_length(p.info.transition_nodes), 1);
    node_t* part = array_item(node_t*, p.info.transition_nodes, 0);
    // Two fanins show that the XNOR itself is recorded, with no buffer in front of it as in the
    // two-latch case.
    EXPECT_EQ(node_num_fanin(part), 2);
    EXPECT_EQ(node_num_fanout(part), 0);
    EXPECT_EQ(network_test::truth_table(part, {p["next_q0:y0"], p["next_q0"]->fanin[0]}), "1001");
    EXPECT_EQ(order_of(p.info.pi_ordering), "en q0 next_q0:y0");
    EXPECT_EQ(network_test::invariant_faults(p.network), "");
}

TEST(NetworkInfo, ConsistencyOutput) {
    Prepared p("counter2.blif", CONSISTENCY_METHOD);
    ASSERT_NE(p.info.consistency_po, nullptr);
    EXPECT_STREQ(node_long_name(p.info.consistency_po), "consistency:output");
    EXPECT_EQ(p.info.consistency_po->type, NODE_PO);
    EXPECT_EQ(p.info.transition_nodes, nullptr);

    /* 1 exactly where y0 = en xor q0 and y1 = q1 xor en q0 */
    std::vector<node_t*> leaves = {p["next_q0:y0"], p["next_q1:y1"], p["en"], p["q0"], p["q1"]};
    std::string expected;
    for (int m = 0; m < 32; m++) {
        // The first leaf is the highest bit of the row number. Row 20 is 10100, so y0 = 1, y1 = 0,
        // en = 1, q0 = 0, q1 = 0; both equations hold and the row is '1'. Each of the eight
        // settings of en, q0 and q1 fixes one pair y0, y1, so 8 of the 32 rows are '1'.
        int y0 = m >> 4 & 1, y1 = m >> 3 & 1, en = m >> 2 & 1, q0 = m >> 1 & 1, q1 = m & 1;
        expected += (y0 == (en ^ q0) && y1 == (q1 ^ (en & q0))) ? '1' : '0';
    }
    EXPECT_EQ(network_test::truth_table(p.info.consistency_po, leaves), expected);
    expect_first_needed_order(p);
    EXPECT_EQ(network_test::invariant_faults(p.network), "");
}

TEST(NetworkInfo, InitialStates) {
    {
        SCOPED_TRACE("don't-care initial values");
        Prepared p("free_start.blif", PRODUCT_METHOD);
        ASSERT_NE(p.info.init_po, nullptr);
        // With no latch restricting its start value, the initial-state function is the constant 1,
        // meaning that any state may be initial.
        EXPECT_EQ(node_function(p.info.init_po->fanin[0]), FUNC_ONE);
        EXPECT_EQ(p.out, "");
    }
    {
        SCOPED_TRACE("an undefined initial value");
        Prepared p("undefined_start.blif", PRODUCT_METHOD);
        EXPECT_EQ(p.info.init_po, nullptr);
        EXPECT_EQ(p.out,
                  "Latch with input: next_q0 and output: q0 is not properly initialized. \n");
        EXPECT_EQ(network_find_node(p.network, "initial_state"), nullptr);
        EXPECT_EQ(names_in(p.info.next_state_pis), "next_q0:y0");
        // The undefined value costs the initial-state output and prints a message, but the rest of
        // the extraction still completes and reports success.
        EXPECT_EQ(p.status, 1);
    }
}

TEST(NetworkInfo, BullMethodOrdersOutputsOnly) {
    Prepared p("counter2.blif", BULL_METHOD);
    EXPECT_EQ(names_in(p.info.next_state_pos), "next_q0 next_q1");
    // This method leaves the input side of the record null, so code that reads the order or the
    // next-state inputs has to know which method filled it.
    EXPECT_EQ(p.info.next_state_pis, nullptr);
    EXPECT_EQ(p.info.pi_ordering, nullptr);
    EXPECT_EQ(p.info.transition_nodes, nullptr);
}

TEST(NetworkInfo, VerboseReportsAndOrdering) {
    network_t* network = seqbdd_test::read_blif("counter2.blif");
    output_info_t info;
    output_info_init(&info);
    verif_options_t options = seqbdd_test::options_for(PRODUCT_METHOD, &info);
    options.verbose = 3;
    // The ordering lines go to C stdout and the other reports to the quor stream, so two captures
    // are nested here.
    testing::internal::CaptureStdout();
    auto texts = quor_test::quor_streams_of([&] { extract_network_info(network, &options); });
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ordering cost is: 5\n1 0 \n");
    // The elapsed time differs between runs, so only the text around it is compared; position 0
    // means that the output starts with it.
    EXPECT_EQ(texts.first.find("*** [elapsed("), 0u) << texts.first;
    EXPECT_NE(texts.first.find("] ***\nextract network info...\n"), std::string::npos);
    output_info_free(&info);
    network_free(network);
}

TEST(NetworkInfo, UnknownMethodStops) {
    network_t* network = seqbdd_test::read_blif("counter2.blif");
    output_info_t info;
    output_info_init(&info);
    verif_options_t options = seqbdd_test::options_for(7, &info);
    // EXPECT_EXIT makes the call in a child process. The abort ends the child, and this process
    // still owns the record and the network and frees them below.
    EXPECT_EXIT(extract_network_info(network, &options), testing::KilledBySignal(SIGABRT),
                "Fatal error: file seqbdd/network_info, line [0-9]+\nunregistered range "
                "computation method\n");
    output_info_free(&info);
    network_free(network);
}

TEST(NetworkInfo, ManualOrder) {
    {
        SCOPED_TRACE("every input named");
        Prepared p("counter2.blif", PRODUCT_METHOD, "counter2_order.eqn");
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(p.err, "");
        // The file's order is taken as it stands: next_q1:y1 comes before en and q0 although its
        // function needs both, so expect_first_needed_order would not hold here.
        EXPECT_EQ(order_of(p.info.pi_ordering), "q1 next_q1:y1 en q0 next_q0:y0");
    }
    {
        SCOPED_TRACE("a missing name");
        Prepared p("counter2.blif", PRODUCT_METHOD, "counter2_missing.eqn");
        EXPECT_EQ(p.status, 0);
        EXPECT_EQ(p.err, "can't find ordering information in file\n");
        // A failed manual order leaves the computed order in place, the same one as without an
        // order file.
        EXPECT_EQ(order_of(p.info.pi_ordering), "en q0 next_q0:y0 q1 next_q1:y1");
    }
}

TEST(NetworkInfo, ManualOrderNames) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (const char* name : {"x:0", "s:y1", "a:b:y2", "t"})
        inputs.push_back(network_test::add_input(network, name));
    network_t* order = network_alloc();
    for (const char* name : {"t", "a_b_y2", "s", "x_0"})
        network_test::add_input(order, name);
    // The starting indices are the exact reverse of the expected order, so a table left unchanged
    // could not pass. The names show the accepted spellings: x_0 and a_b_y2 write colons as
    // underscores, while s matches s:y1 without its suffix.
    st_table_t* ordering = ntbdd_test::leaves_of(inputs, {0, 1, 2, 3});
    verif_options_t options;
    verif_options_init(&options);
    options.order_network = order;
    EXPECT_EQ(get_manual_order(ordering, &options), 1);
    EXPECT_EQ(order_of(ordering), "t a:b:y2 s:y1 x:0");
    st_free_table(ordering);
    network_free(order);
    network_free(network);
}

TEST(NetworkInfo, VariableArrays) {
    Prepared p("counter2.blif", PRODUCT_METHOD);
    // One variable for each entry of the order, five here, so every index in the table is a valid
    // variable id.
    bdd_manager_t* manager = ntbdd_start_manager(p.info.pi_ordering->num_entries);

    /* the inputs' variables, kept at the nodes; null entries skipped */
    array_t* nodes = array_dup(p.info.pis);
    // Four entries go in and three variables come out, so positions in the result match the input
    // array only because the null is last.
    array_store_last(node_t*, nodes, (node_t*)nullptr);
    array_t* vars = bdd_extract_var_array(manager, nodes, p.info.pi_ordering);
    ASSERT_EQ(array_length(vars), 3);
    for (int k = 0; k < 3; k++) {
        node_t* input = array_item(node_t*, p.info.pis, k);
        EXPECT_EQ(bdd_top_var_id(array_item(bdd_t*, vars, k)), index_in(p.info.pi_ordering, input));
        // Pointer equality: the array shares the BDDs held at the nodes. That is why vars is later
        // released with array_free alone, without freeing its elements.
        EXPECT_EQ(ntbdd_at_node(input), array_item(bdd_t*, vars, k));
    }

    /* present states paired with next states, by present-state index */
    st_table_t* present_to_next = extract_input_to_output_table(p.info.pis, p.info.next_state_pis,
                                                                p.info.next_state_pos, p.network);
    // en is an input but no latch output, so it gets no entry.
    EXPECT_EQ(present_to_next->num_entries, 2);
    char* next = nullptr;
    st_lookup(present_to_next, (const char*)p["q1"], &next);
    EXPECT_EQ((node_t*)next, p["next_q1:y1"]);
    // p.info.pis lists q1 before q0, yet the result follows the order's indices, q0 at 1 and q1 at
    // 3. The next-state array has to run in step with it, since position k in both belongs to the
    // same latch.
    array_t* state_vars = extract_state_input_vars(manager, p.info.pi_ordering, present_to_next);
    array_t* next_vars = extract_state_output_vars(manager, p.info.pi_ordering, present_to_next);
    std::vector<int> state_ids, next_ids;
    for (int k = 0; k < array_length(state_vars); k++) {
        state_ids.push_back(bdd_top_var_id(array_item(bdd_t*, state_vars, k)));
        next_ids.push_back(bdd_top_var_id(array_item(bdd_t*, next_vars, k)));
        // Unlike the elements of vars, these BDDs belong to the caller and are freed one by one.
        bdd_free(array_item(bdd_t*, state_vars, k));
        bdd_free(array_item(bdd_t*, next_vars, k));
    }
    EXPECT_EQ(state_ids, (std::vector<int>{1, 3})); // q0, q1
    EXPECT_EQ(next_ids, (std::vector<int>{2, 4}));  // next_q0:y0, next_q1:y1

    array_free(state_vars);
    array_free(next_vars);
    st_free_table(present_to_next);
    array_free(vars);
    array_free(nodes);
    ntbdd_end_manager(manager);
    // Checked after the manager has ended, since the input variables stay at their nodes until
    // then.
    EXPECT_TRUE(ntbdd_test::no_bdd_left(p.network));
}

TEST(NetworkInfo, DiagnosticPrints) {
    Prepared p("counter2.blif", PRODUCT_METHOD);
    auto texts = quor_test::quor_streams_of([&] { print_node_table(p.info.pi_ordering); });
    EXPECT_EQ(texts.first, "en=>0 q0=>1 next_q0:y0=>2 q1=>3 next_q1:y1=>4 \n");
    array_t* nodes = array_dup(p.info.next_state_pis);
    // Overwrites an entry of the copy, so the record's own array keeps both nodes. The null must
    // print as a placeholder and keep its position.
    array_store(node_t*, nodes, 1, (node_t*)nullptr);
    texts = quor_test::quor_streams_of([&] { print_node_array(nodes); });
    EXPECT_EQ(texts.first, "next_q0:y0 --- \n");
    array_free(nodes);

    /* equal indices go by name */
    st_table_t* table = ntbdd_test::leaves_of({p["q1"], p["en"], p["q0"]}, {1, 1, 0});
    texts = quor_test::quor_streams_of([&] { print_node_table(table); });
    EXPECT_EQ(texts.first, "q0=>0 en=>1 q1=>1 \n");
    st_free_table(table);
}

} // namespace
