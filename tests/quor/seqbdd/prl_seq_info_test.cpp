// The sequential information of the Prl commands: initial states, don't
// cares, the reachable-state traversal, the time reports, the stored
// don't-care network and unique names.
#include "seqbdd_test_support.h"

#include "ntbdd/ntbdd.h"

namespace {

using seqbdd_test::read_text;

// Runs the Prl sequential routines on small machines and compares the BDDs, tables, messages and
// names they return with values worked out by hand. Most tests follow one path: a network is read,
// parsed_options supplies options, Prl_SeqInitNetwork builds the info, and its fields or a
// traversal's result are checked. The info is released before its network, and BDDs handed out to
// the test are freed before the info. The later tests on stored don't cares, names and copying
// work on networks directly, without an info. The constant here triggers the shared start-up
// during static initialisation, ahead of the tests.
const bool started = ntbdd_test::start_once();

// Feeds the words to the real option parser, so the tests get its defaults as well as the given
// settings. The words are taken by value because the parser needs writable char pointers, and
// these point into the local strings, valid only until the return.
prl_options_t parsed_options(std::vector<std::string> words) {
    std::vector<char*> argv;
    // The command name has to go in before the pointers are collected: inserting moves the
    // strings, and pointers taken earlier would dangle.
    words.insert(words.begin(), "prl");
    for (std::string& word : words)
        argv.push_back(&word[0]);
    int argc = (int)argv.size();
    char** args = argv.data();
    prl_options_t options;
    EXPECT_EQ(Prl_FillOptions(&options, &argc, &args), 0);
    return options;
}

// Two latches with the given initial values, each keeping its value.
std::string two_latches(const std::string& v0, const std::string& v1) {
    // Each next-state function is a plain buffer of its own latch, so no state ever leads to a
    // different one, and z is q0 AND a. The initial values are BLIF codes: 0, 1, 2 for don't care
    // and 3 for unknown.
    return ".model keep\n.inputs a\n.outputs z\n.latch n0 q0 " + v0 + "\n.latch n1 q1 " + v1 +
           "\n.names q0 n0\n1 1\n.names q1 n1\n1 1\n.names q0 a z\n11 1\n.end\n";
}

// With both latches at 2, all 2 x 2 = 4 states are allowed at the start, so the initial set must
// be the constant one.
TEST(PrlSeqInfo, InitialValuesAllDontCareGiveEveryState) {
    network_t* network = read_text(two_latches("2", "2"));
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    EXPECT_TRUE(bdd_is_tautology(info->init_states, 1));
    EXPECT_EQ(array_length(info->state_vars), 2);
    EXPECT_EQ(array_length(info->input_vars), 1);
    EXPECT_EQ(array_length(info->next_state_fns), 2);
    EXPECT_EQ(array_length(info->output_fns), 1);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlSeqInfo, UndefinedInitialValuesWarnOnceAndReadAsZero) {
    network_t* network = read_text(two_latches("3", "3"));
    // The warning names a latch input, so this renaming is what makes the expected text say
    // next_q0 instead of n0.
    seqbdd_test::name_latch_inputs(network);
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = nullptr;
    std::string err =
        quor_test::quor_streams_of([&] { info = Prl_SeqInitNetwork(network, &options); }).second;
    // Both latches are undefined, yet the comparison is with the whole text, so a second warning
    // for next_q1 would fail here.
    EXPECT_EQ(err, "WARNING: unspecified init value of node next_q0 set to 0\n");
    // One onset point over the two state variables means a single state out of four.
    EXPECT_DOUBLE_EQ(bdd_count_onset(info->init_states, info->state_vars), 1.0);
    // The two zero phases complement both operands, giving q0' q1'.
    bdd_t* both_zero = bdd_and(array_item(bdd_t*, info->state_vars, 0),
                               array_item(bdd_t*, info->state_vars, 1), 0, 0);
    EXPECT_TRUE(bdd_equal(both_zero, info->init_states));
    bdd_free(both_zero);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlSeqInfo, WithoutDontCareNetworkEveryDontCareIsZero) {
    network_t* network = read_text(two_latches("0", "1"));
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    EXPECT_EQ(info->dc_table->num_entries, 0);
    for (array_t* dcs : {info->next_state_dcs, info->output_dcs})
        for (int k = 0; k < array_length(dcs); k++)
            EXPECT_TRUE(bdd_is_tautology(array_item(bdd_t*, dcs, k), 0));
    // The caller owns the returned BDD and frees it before the info.
    bdd_t* dc = Prl_GetSimpleDc(info);
    EXPECT_TRUE(bdd_is_tautology(dc, 0));
    bdd_free(dc);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

// Output z does match by name, but the unmatched input zz is enough to drop the don't cares
// altogether, so the result is zero and not merely smaller.
TEST(PrlSeqInfo, DontCareInputWithoutPartnerIsIgnoredWithAWarning) {
    network_t* network = read_text(two_latches("0", "1"));
    network->dc_network = read_text(".model dc\n.inputs zz\n.outputs z\n.names zz z\n1 1\n.end\n");
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = nullptr;
    std::string err =
        quor_test::quor_streams_of([&] { info = Prl_SeqInitNetwork(network, &options); }).second;
    EXPECT_EQ(err, "WARNING: don't-care network input zz has no input of that name; don't "
                   "cares ignored\n");
    bdd_t* dc = Prl_GetSimpleDc(info);
    EXPECT_TRUE(bdd_is_tautology(dc, 0));
    bdd_free(dc);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

// The don't-care network defines z as a, so the don't care of z must be the variable of input a
// itself. It has no output for either next-state function, and those stay zero.
TEST(PrlSeqInfo, DontCaresComeFromTheOutputsOfEqualNames) {
    network_t* network = read_text(two_latches("0", "1"));
    network->dc_network = read_text(".model dc\n.inputs a\n.outputs z\n.names a z\n1 1\n.end\n");
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    ASSERT_EQ(array_length(info->output_dcs), 1);
    bdd_t* a = array_item(bdd_t*, info->input_vars, 0);
    EXPECT_TRUE(bdd_equal(array_item(bdd_t*, info->output_dcs, 0), a));
    for (int k = 0; k < array_length(info->next_state_dcs); k++)
        EXPECT_TRUE(bdd_is_tautology(array_item(bdd_t*, info->next_state_dcs, k), 0));
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

// The start state is q0 = 0, q1 = 1 and both latches hold, so the first image is the initial set
// again.
TEST(PrlSeqInfo, TraversalStopsAfterAnImageThatAddsNothing) {
    network_t* network = read_text(two_latches("0", "1"));
    prl_options_t options = parsed_options({"-v", "1"});
    prl_seq_info_t* info = nullptr;
    // The output of the set-up is captured and dropped, so that the text searched below comes from
    // the traversal alone.
    quor_test::quor_streams_of([&] { info = Prl_SeqInitNetwork(network, &options); });
    bdd_t* reached = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          reached = Prl_ExtractReachableStates(info, &options);
                      }).first;
    EXPECT_TRUE(bdd_equal(reached, info->init_states));
    std::size_t first = out.find("add ");
    ASSERT_NE(first, std::string::npos) << out;
    // Searching from just past the first hit finds a second report if there is one; its absence
    // proves that a single image was reported.
    EXPECT_EQ(out.find("add ", first + 1), std::string::npos) << out;
    EXPECT_NE(out.find("add  0 states to  1 states\n"), std::string::npos) << out;
    EXPECT_NE(out.find("end STG traversal...\n"), std::string::npos);
    bdd_free(reached);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlSeqInfo, TraversalReachesTheRingsTwoStates) {
    network_t* network = seqbdd_test::read_blif("ring.blif");
    prl_options_t options = parsed_options({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    bdd_t* reached = Prl_ExtractReachableStates(info, &options);
    EXPECT_DOUBLE_EQ(bdd_count_onset(reached, info->state_vars), 2.0);
    st_table_t* vars = Prl_GetPiToVarTable(info);
    EXPECT_EQ(vars->num_entries, 2);
    for (int i = 0; i < array_length(info->pi_nodes); i++) {
        char* var = nullptr;
        EXPECT_TRUE(st_lookup(vars, (const char*)array_item(node_t*, info->pi_nodes, i), &var));
        // The table stores its values as char pointers, hence the cast. Comparing pointers shows
        // that it holds the very handles of pi_vars, so freeing the table must not be paired with
        // freeing those BDDs.
        EXPECT_EQ((bdd_t*)var, array_item(bdd_t*, info->pi_vars, i));
    }
    st_free_table(vars);
    bdd_t* state = nullptr;
    bdd_t* input = nullptr;
    // The macro binds input by reference, so it is read after the call has set it. The returned
    // pointer is the same handle as the one stored in input, which is why it is freed once below.
    EXPECT_EQ(Prl_GetOneEdge(reached, info, &state, &input), input);
    // The state implies the reached set and, by the next check, has one onset point: it is exactly
    // one reached state.
    EXPECT_TRUE(bdd_leq(state, reached, 1, 1));
    EXPECT_DOUBLE_EQ(bdd_count_onset(state, info->state_vars), 1.0);
    bdd_free(state);
    bdd_free(input);
    bdd_free(reached);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlSeqInfo, ElapsedTimeReportsOnlyAtNonZeroVerbosity) {
    prl_options_t options = parsed_options({});
    // Arbitrary marker values: if the silent call touched either time, the comparisons below would
    // show it.
    options.last_time = 5;
    options.total_time = 7;
    std::string out =
        quor_test::quor_streams_of([&] { Prl_ReportElapsedTime(&options, "step"); }).first;
    EXPECT_EQ(out, "");
    EXPECT_EQ(options.last_time, 5);
    EXPECT_EQ(options.total_time, 7);

    // A negative value shows that the condition is non-zero, not positive.
    options.verbose = -1;
    out = quor_test::quor_streams_of([&] { Prl_ReportElapsedTime(&options, "step"); }).first;
    // The first 19 characters are the method line with its newline and the 20th is the star. The
    // times after it vary from run to run, so only the two ends of the text are compared.
    EXPECT_EQ(out.substr(0, 20), "use method product\n*");
    EXPECT_EQ(out.substr(out.size() - 8), "step...\n");
    EXPECT_NE(options.last_time, 5);
}

TEST(PrlSeqInfo, StoredDontCareNetworkHasOneOutputPerOutput) {
    network_t* network = seqbdd_test::read_blif("and_or.blif");
    network_t* dc = read_text(".model d\n.inputs a b\n.outputs x\n.names a b x\n10 1\n.end\n");
    // The single output x is a AND NOT b, and it has to reappear as the function of both f and g.
    // From here on dc hangs on the network and is not freed separately.
    Prl_StoreAsSingleOutputDcNetwork(network, dc);
    ASSERT_EQ(network->dc_network, dc);
    EXPECT_STREQ(network_name(dc), "and_or.dc");
    ASSERT_EQ(network_num_po(dc), 2);
    EXPECT_STREQ(node_long_name(network_get_po(dc, 0)), "f");
    EXPECT_STREQ(node_long_name(network_get_po(dc, 1)), "g");
    bdd_manager_t* manager = ntbdd_start_manager(2);
    st_table_t* leaves = st_init_table(st_ptrcmp, st_ptrhash);
    // The leaves table maps each input node to its variable index, stored in the pointer itself: a
    // is 0 and b is 1.
    st_insert(leaves, (const char*)network_get_pi(dc, 0), (char*)0);
    st_insert(leaves, (const char*)network_get_pi(dc, 1), (char*)1);
    bdd_t* f = ntbdd_node_to_bdd(network_get_po(dc, 0), manager, leaves);
    bdd_t* g = ntbdd_node_to_bdd(network_get_po(dc, 1), manager, leaves);
    bdd_t* a = bdd_get_variable(manager, 0);
    bdd_t* b = bdd_get_variable(manager, 1);
    bdd_t* expected = bdd_and(a, b, 1, 0);
    EXPECT_TRUE(bdd_equal(f, expected));
    EXPECT_TRUE(bdd_equal(g, expected));
    for (bdd_t* own : {a, b, expected})
        bdd_free(own);
    st_free_table(leaves);
    ntbdd_end_manager(manager);
    network_free(network);
}

// A name held by the node that is passed in does not count as taken, so x keeps its own. For y,
// both x and x:dup are in use, so the suffix is added twice. Each returned string belongs to the
// caller.
TEST(PrlSeqInfo, DisambiguatedNamesAppendDupWhileTaken) {
    network_t* network = read_text(".model n\n.inputs x x:dup y\n.outputs z\n.names x y z\n11 "
                                   "1\n.end\n");
    node_t* x = seqbdd_test::find(network, "x");
    node_t* y = seqbdd_test::find(network, "y");
    char* own = Prl_DisambiguateName(network, "x", x);
    EXPECT_STREQ(own, "x");
    char* other = Prl_DisambiguateName(network, "x", y);
    EXPECT_STREQ(other, "x:dup:dup");
    char* free_name = Prl_DisambiguateName(network, "w", nullptr);
    EXPECT_STREQ(free_name, "w");
    FREE(own);
    FREE(other);
    FREE(free_name);
    network_free(network);
}

TEST(PrlCopy, InputsMapToTargetNodesAndCopiesAreShared) {
    network_t* target = read_text(".model t\n.inputs a b\n.outputs f\n.names a b n\n11 1\n"
                                  ".names n f\n0 1\n.end\n");
    network_t* source = read_text(".model s\n.inputs a f n x\n.outputs y\n"
                                  ".names a f n x y\n1111 1\n.end\n");
    Prl_SetupCopyFields(target, source);
    /* a: the target's input; f: what drives the target's output f; n (an
       internal node of the target) and x (missing): new inputs */
    EXPECT_EQ(seqbdd_test::find(source, "a")->copy, seqbdd_test::find(target, "a"));
    // An output node drives nothing, so the copy field has to lead to its fanin, the node that
    // computes f.
    node_t* f_output = network_get_po(target, 0);
    EXPECT_EQ(seqbdd_test::find(source, "f")->copy, f_output->fanin[0]);
    node_t* n_dup = seqbdd_test::find(target, "n:dup");
    EXPECT_EQ(n_dup->type, NODE_PI);
    EXPECT_EQ(seqbdd_test::find(source, "n")->copy, n_dup);
    EXPECT_EQ(seqbdd_test::find(source, "x")->copy, seqbdd_test::find(target, "x"));
    // The inputs a and b, plus the new n:dup and x.
    EXPECT_EQ(network_num_pi(target), 4);

    node_t* driver = network_get_po(source, 0)->fanin[0];
    node_t* copy = Prl_CopySubnetwork(target, driver);
    EXPECT_EQ(copy->network, target);
    ASSERT_EQ(copy->nin, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(copy->fanin[i], driver->fanin[i]->copy);
    EXPECT_EQ(node_num_fanout(seqbdd_test::find(target, "x")), 1);
    // A second call must return the existing copy; the count below confirms it, being n, the
    // driver of f and one copy.
    EXPECT_EQ(Prl_CopySubnetwork(target, driver), copy);
    EXPECT_EQ(network_num_internal(target), 3);
    network_free(source);
    network_free(target);
}

TEST(PrlCopy, CleanupDropsUnusedDontCareInputs) {
    network_t* network = seqbdd_test::read_blif("and_or.blif");
    // Called first without a don't-care network, to cover that case. In the second call f reads
    // only a, so b has to go.
    Prl_CleanupDcNetwork(network);
    network->dc_network = read_text(".model d\n.inputs a b\n.outputs f\n.names a f\n1 1\n.end\n");
    Prl_CleanupDcNetwork(network);
    EXPECT_EQ(network_num_pi(network->dc_network), 1);
    EXPECT_STREQ(node_long_name(network_get_pi(network->dc_network, 0)), "a");
    network_free(network);
}

} // namespace
