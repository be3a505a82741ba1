// The sequential record: the good and product machines, the rings of
// reachable states, state sets from latch values, exact state keys, the
// release of the record with and without product machines; the searches
// of sequential test generation and the atpg command on latched networks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../quor_streams.h"
#include "atpg_test_support.h"
#include "util/util.h"

namespace {

using atpg_test::run_lines;
using atpg_test::file_text;
using atpg_test::read_fixture;

// The call matters, not the value: start_once runs while namespace-scope objects are initialised,
// ahead of the test bodies that use the command interpreter and the fixtures.
const bool started = atpg_test::start_once();

// A run's records with the sequential record set up as the command does
// it, up to the traversal.
struct SeqRun {
    // Declared before seq, and released after the destructor body has finished, so run.info is
    // still alive while ~SeqRun hands it to the release functions.
    atpg_test::AtpgRun run;
    seq_info_t* seq;
    int traversal;

    // The order of the calls matters. The product machine is built and its functions saved before
    // any test can patch it for a fault, and the traversal must come before atpg_setup_seq_info,
    // which takes the number of good rings found.
    explicit SeqRun(network_t* network, const std::vector<const char*>& args = {})
        : run(network, false, args) {
        seq = atpg_seq_info_init(run.info);
        EXPECT_EQ(1, seq_setup(seq, run.info));
        if (run.info->atpg_opt->use_product_machines) {
            EXPECT_EQ(1, seq_product_setup(run.info, seq, network));
            copy_orig_bdds(seq);
            atpg_product_setup_seq_info(seq);
        }
        record_reset_state(seq, run.info);
        traversal = calculate_reachable_states(seq);
        atpg_setup_seq_info(run.info, seq, array_length(seq->good_rings));
    }
    // Repeats the constructor's condition, so the product half is released just when it was set
    // up, and before the record that holds it.
    ~SeqRun() {
        if (run.info->atpg_opt->use_product_machines)
            seq_info_product_free(seq);
        seq_info_free(run.info, seq);
    }
    // Builds a latch value array in latch order: 0 and 1 are fixed values, 2 is undetermined. The
    // caller frees it with array_free.
    array_t* values(const std::vector<int>& v) {
        array_t* a = array_make(int, (int)v.size());
        for (int x : v)
            array_store_last(int, a, x);
        return a;
    }
    // Counts states over count_vars, so a set with an undetermined latch counts once for each
    // completion: with two latches, {1, 0} counts 1.0 and {2, 0} would count 2.0.
    double count(bdd_t* states) { return bdd_count_onset(states, seq->good_range->count_vars); }
    // A null fanin selects the fault on the node's output, and a name selects the fault on that
    // one input line. Without a match the test is marked failed and null is returned, so a caller
    // that goes on would dereference null.
    fault_t* fault(const char* node, const char* fanin, int value) {
        for (fault_t* f : run.faults())
            if (strcmp(f->node->name, node) == 0 && f->value == value &&
                (fanin ? f->fanin && strcmp(f->fanin->name, fanin) == 0 : !f->fanin))
                return f;
        ADD_FAILURE() << node;
        return nullptr;
    }
    // The product functions as built.
    void expect_product_as_built() {
        // Compares by index with the saved functions. Called after a good_faulty_PMT search, it
        // shows that the changes made for one fault were undone, since anything left behind would
        // carry over into the search for the next fault.
        range_data_t* range = seq->product_range;
        for (int i = 0; i < array_length(range->transition_fns); i++)
            EXPECT_TRUE(bdd_equal(array_item(bdd_t*, range->transition_fns, i),
                                  array_item(bdd_t*, seq->saved_product_transitions, i)));
        for (int i = 0; i < array_length(range->output_fns); i++)
            EXPECT_TRUE(bdd_equal(array_item(bdd_t*, range->output_fns, i),
                                  array_item(bdd_t*, seq->saved_product_outputs, i)));
    }
};

// A shift register of n latches from input d, read from a BLIF text.
network_t* shift_register(int n) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // file.
    std::string path = testing::TempDir() + "atpg_shift_" + std::to_string(getpid()) + ".blif";
    std::ofstream out(path);
    // For n = 3 the chain is d to q0 to q1 to q2 to o, with each latch reset to 0. n must be at
    // least 1, because the output line names the latch n - 1.
    out << ".model shift\n.inputs d\n.outputs o\n";
    for (int i = 0; i < n; i++)
        out << ".latch " << (i == 0 ? std::string("d") : "q" + std::to_string(i - 1)) << " q" << i
            << " 0\n";
    out << ".names q" << n - 1 << " o\n1 1\n.end\n";
    // Closing flushes the text to disk; read_blif opens the same path by name and could otherwise
    // see a partial file.
    out.close();
    network_t* network = network_alloc();
    EXPECT_EQ(0, com_execute(&network, ("read_blif " + path).c_str()));
    remove(path.c_str());
    return network;
}

TEST(AtpgSeqStates, CounterRingsAndReachedStates) {
    SeqRun s(read_fixture("cnt.blif"));
    EXPECT_EQ(1, s.traversal);
    // Asserted rather than expected, because ring 0 is read below. Two latches give at most four
    // states, so four rings of one new state each cover them all.
    ASSERT_EQ(4, array_length(s.seq->good_rings));
    EXPECT_EQ(4.0, s.count(s.seq->good_range->reached));
    /* ring 0 is the reset state; each later ring holds one new state */
    EXPECT_TRUE(
        bdd_equal(array_item(bdd_t*, s.seq->good_rings, 0), s.seq->good_range->init_states));
    // A key has one character for each latch, in latch order. The reset state is already in
    // just_table with a sequence of length 0: reaching it takes no vectors.
    char* key = convert_bdd_to_key(s.seq, s.seq->good_range->init_states);
    EXPECT_STREQ("00", key);
    char* stored;
    EXPECT_TRUE(st_lookup(s.seq->just_table, key, &stored));
    EXPECT_EQ(0, array_length((array_t*)stored));
    FREE(key);
    EXPECT_TRUE(bdd_equal(s.seq->justified_states, s.seq->good_range->init_states));

    /* latch values to state sets and back */
    array_t* v = s.values({1, 0});
    // {1, 0} gives the key "10", which also fixes the order: a reversed latch order would give
    // "01".
    bdd_t* state = convert_state_to_bdd(s.seq, v);
    EXPECT_EQ(1.0, s.count(state));
    key = convert_bdd_to_key(s.seq, state);
    EXPECT_STREQ("10", key);
    FREE(key);
    bdd_free(state);
    array_free(v);
    v = s.values({2, 2});
    state = convert_state_to_bdd(s.seq, v);
    // With both latches undetermined nothing is constrained, so the set is the constant 1 and not
    // merely the reached states.
    EXPECT_TRUE(bdd_is_tautology(state, 1));
    bdd_free(state);
    array_free(v);

    /* the reached states as a network of one output */
    network_t* reached = convert_bdd_to_network(s.seq, s.seq->good_range->reached);
    EXPECT_EQ(1, network_num_po(reached));
    EXPECT_NE(nullptr, network_find_node(reached, "bdd_out"));
    network_free(reached);

    /* frame buffers and input variables */
    EXPECT_EQ(5, array_length(s.seq->just_frames));
    EXPECT_EQ(5, array_length(s.seq->prop_frames));
    EXPECT_EQ(1, array_length(s.seq->good_pi_var_bdds));
    // Three variables fit the one input and the two latches of the counter.
    EXPECT_EQ(3, s.seq->good_var_table->num_entries);
}

TEST(AtpgSeqStates, ResetStateLoopingToItselfIsOneRing) {
    SeqRun s(read_fixture("hold.blif"));
    // The traversal still reports 1 when its first step finds no new state; the reset ring is then
    // the whole result.
    EXPECT_EQ(1, s.traversal);
    EXPECT_EQ(1, array_length(s.seq->good_rings));
    EXPECT_EQ(1.0, s.count(s.seq->good_range->reached));
}

TEST(AtpgSeqStates, BadLatchValueIsFatal) {
    SeqRun s(read_fixture("cnt.blif"));
    array_t* v = s.values({0, 3});
    // gtest runs the dying statement in a child process, so the record and the array in this
    // process stay usable and are still freed below.
    EXPECT_DEATH(convert_state_to_bdd(s.seq, v), "latch values were not in set \\{0,1,2\\}");
    array_free(v);
    array_t* cube = s.values({3, 3, 3, 3});
    EXPECT_DEATH(seq_minterm_of_cube(s.seq->good_range->manager, cube, s.seq->good_var_table),
                 "unexpected literal in get_one_minterm");
    array_free(cube);
}

TEST(AtpgSeqStates, PropagationKeys) {
    SeqRun s(read_fixture("cnt.blif"));
    // The expected texts follow from the pair: {1, 0} with {0, 1} gives "10|01" and, inverted,
    // "01|10". {2, 1} with {0, 1} gives "01|01" both ways, because the 2 is written as 0.
    struct key_case_t {
        std::vector<int> hi, lo;
        bool same; // an undetermined value counts as 0
    };
    for (const key_case_t& c : {key_case_t{{1, 0}, {1, 0}, true}, key_case_t{{1, 0}, {0, 1}, false},
                                key_case_t{{2, 1}, {0, 1}, true}}) {
        // The key functions take no pair as argument; they read it from pair_state_hi and
        // pair_state_lo in the record, so both must be filled first.
        for (int l = 0; l < 2; l++) {
            array_store(int, s.seq->pair_state_hi, l, c.hi[l]);
            array_store(int, s.seq->pair_state_lo, l, c.lo[l]);
        }
        char* key = derive_prop_key(s.seq);
        char* inverted = derive_inverted_prop_key(s.seq);
        EXPECT_EQ(c.same, strcmp(key, inverted) == 0) << key;
        /* the inverted key is the key of the swapped pair */
        std::string k = key, i = inverted;
        std::size_t bar = k.find('|');
        EXPECT_EQ(k.substr(bar + 1) + "|" + k.substr(0, bar), i);
        FREE(key);
        FREE(inverted);
    }
}

TEST(AtpgSeqStates, ExactKeysBeyondThirtyTwoLatches) {
    SeqRun s(shift_register(40));
    std::vector<int> a(40, 0), b(40, 0);
    // Positions 0 and 32 are equal modulo 32. A key folded into one 32-bit word by exclusive or
    // would cancel the two ones and match the all-zero state a.
    b[0] = b[32] = 1;
    array_t* va = s.values(a);
    array_t* vb = s.values(b);
    bdd_t* sa = convert_state_to_bdd(s.seq, va);
    bdd_t* sb = convert_state_to_bdd(s.seq, vb);
    char* ka = convert_bdd_to_key(s.seq, sa);
    char* kb = convert_bdd_to_key(s.seq, sb);
    EXPECT_STRNE(ka, kb);
    EXPECT_EQ('1', kb[0]);
    EXPECT_EQ('1', kb[32]);
    FREE(ka);
    FREE(kb);
    bdd_free(sa);
    bdd_free(sb);
    array_free(va);
    array_free(vb);
}

TEST(AtpgSeqStates, ProductMachineKeepsItsFunctions) {
    SeqRun s(read_fixture("cnt.blif"));
    // Product machines are on without any option; the rest of the test reads fields that exist
    // only in that case.
    ASSERT_TRUE(s.run.info->atpg_opt->use_product_machines);
    EXPECT_EQ(1, s.seq->product_ready);
    range_data_t* range = s.seq->product_range;
    ASSERT_EQ(array_length(range->transition_fns), array_length(s.seq->saved_product_transitions));
    for (int i = 0; i < array_length(range->transition_fns); i++)
        EXPECT_TRUE(bdd_equal(array_item(bdd_t*, range->transition_fns, i),
                              array_item(bdd_t*, s.seq->saved_product_transitions, i)));
    EXPECT_EQ(array_length(range->output_fns), array_length(s.seq->saved_product_outputs));
    // Two latches for each half of the product machine.
    EXPECT_EQ(4, lsLength(s.seq->product_network->latch));

    /* a pair of states: equal halves and different halves */
    array_t* first = s.values({1, 0});
    array_t* second = s.values({0, 1});
    // The same state in both halves gives a set on the diagonal. The mixed pair must differ from
    // it and must not be empty, which would happen if both halves shared the same state variables.
    bdd_t* same = convert_states_to_product_bdd(s.seq, first, first);
    bdd_t* pair = convert_states_to_product_bdd(s.seq, first, second);
    EXPECT_FALSE(bdd_equal(same, pair));
    EXPECT_FALSE(bdd_is_tautology(pair, 0));
    bdd_free(same);
    bdd_free(pair);
    array_free(first);
    array_free(second);

    /* the network's nodes are linked to their copies */
    node_t* n0 = network_find_node(s.run.network, "n0");
    char* copy;
    // The table is keyed by the address of the original node, not by its name, and the copy found
    // must belong to the product network.
    ASSERT_TRUE(st_lookup(s.seq->product_copy, (char*)n0, &copy));
    EXPECT_EQ(s.seq->product_network, ((node_t*)copy)->network);
}

TEST(AtpgSeqStates, WithoutProductMachinesNoProductField) {
    // With -p the constructor and the destructor both skip the product calls, so these fields must
    // hold their empty values from atpg_seq_info_init alone.
    SeqRun s(read_fixture("cnt.blif"), {"-p"});
    EXPECT_EQ(0, s.seq->product_ready);
    EXPECT_EQ(nullptr, s.seq->product_rings);
    EXPECT_EQ(nullptr, s.seq->product_network);
    EXPECT_EQ(nullptr, s.seq->product_range);
}

/* ------------------------------------------------------------------------ */
/* Searches                                                                  */
/* ------------------------------------------------------------------------ */

TEST(AtpgSeqSearch, JustificationThroughTheRings) {
    SeqRun s(read_fixture("cnt.blif"));
    /* the state 11 is first reached after three counting steps */
    array_t* v = s.values({1, 1});
    bdd_t* target = convert_state_to_bdd(s.seq, v);
    EXPECT_EQ(3, seq_state_justify(s.run.info, s.seq, target));
    // Each step needs the enable at 1, and a frame word carries the value in all its bits, hence
    // ~0u in frames 0 to 2.
    for (int f = 0; f < 3; f++)
        EXPECT_EQ(~0u, array_item(unsigned*, s.seq->just_frames, f)[0]) << f;
    // The reset state was justified from the start; the search adds the state 11, which makes two.
    EXPECT_EQ(2.0, s.count(s.seq->justified_states));
    /* now stored: reused with the same three frames */
    array_item(unsigned*, s.seq->just_frames, 1)[0] = 0;
    // One frame was cleared just above, so finding ~0u there again proves that the reuse wrote the
    // stored vectors back and did not merely return the length.
    EXPECT_EQ(3, seq_reuse_just_sequence(1, 2, s.seq, target));
    EXPECT_EQ(~0u, array_item(unsigned*, s.seq->just_frames, 1)[0]);
    bdd_free(target);
    /* states with the reset state: the stored empty sequence */
    array_store(int, v, 0, 2);
    array_store(int, v, 1, 0);
    target = convert_state_to_bdd(s.seq, v);
    // {2, 0} stands for the states 00 and 10. It overlaps the reset state, so no frames are needed
    // although the set itself was never justified.
    EXPECT_EQ(0, seq_reuse_just_sequence(1, 2, s.seq, target));
    bdd_free(target);
    array_free(v);
}

TEST(AtpgSeqSearch, FaultFreePropagationOfStatePairs) {
    SeqRun s(read_fixture("cnt.blif"));
    struct pair_case_t {
        std::vector<int> hi, lo;
        // Frames needed until the outputs differ; 0 means that no such sequence exists.
        int length;
    };
    /* equal states never differ; 11 against 00 differs at once */
    for (const pair_case_t& c : {pair_case_t{{0, 1}, {0, 1}, 0}, pair_case_t{{1, 1}, {0, 0}, 1}}) {
        for (int l = 0; l < 2; l++) {
            array_store(int, s.seq->pair_state_hi, l, c.hi[l]);
            array_store(int, s.seq->pair_state_lo, l, c.lo[l]);
        }
        EXPECT_EQ(c.length, seq_fault_free_propagate(s.run.info, s.seq));
        char* key = derive_prop_key(s.seq);
        // Starts as a non-null value, so a null afterwards must come from the table. A pair that
        // cannot be told apart is stored too, with a null sequence, and looking it up again gives
        // length 0.
        char* stored = (char*)1;
        EXPECT_TRUE(st_lookup(s.seq->prop_table, key, &stored));
        EXPECT_EQ(c.length == 0, stored == nullptr);
        EXPECT_EQ(c.length, seq_reuse_prop_sequence(1, s.seq, key));
        FREE(key);
    }
}

TEST(AtpgSeqSearch, GoodAgainstFaultyMachine) {
    SeqRun s(read_fixture("lq.blif"));
    /* q feeds only n: the fault on that line must reach the machine */
    for (int value : {0, 1}) {
        // A positive result is the length of a sequence that separates the good machine from the
        // faulty one; 0 would mean that the fault had no effect on the product machine.
        EXPECT_GT(good_faulty_PMT(s.fault("n", "q", value), s.run.info, s.seq), 0) << value;
        s.expect_product_as_built();
    }
    for (fault_t* f : s.run.faults()) {
        EXPECT_GT(good_faulty_PMT(f, s.run.info, s.seq), 0) << atpg_test::describe(f);
        s.expect_product_as_built();
    }

    /* an input fault patches only the faulty half, whatever the names of
       the other half's nodes look like */
    SeqRun g(read_fixture("gx.blif"));
    for (int value : {0, 1}) {
        fault_t* input = g.fault("a", nullptr, value);
        EXPECT_GT(good_faulty_PMT(input, g.run.info, g.seq), 0) << value;
        g.expect_product_as_built();
    }
    node_t* other = network_find_node(g.seq->product_network, "g:0x");
    ASSERT_NE(nullptr, other);
    // The good half must still read the real input a after both input faults; a patch that chose
    // nodes by the look of their names could have redirected this one.
    EXPECT_STREQ("a", node_get_fanin(other, 0)->name);

    /* a latch that never leaves 0: stuck at 0 is sequentially redundant */
    SeqRun h(read_fixture("hold.blif"));
    fault_t* f = h.fault("q", nullptr, 0);
    // No test is returned for a redundant fault; the verdict is left in the fault's status and
    // counted in the statistics.
    EXPECT_EQ(nullptr, generate_test_using_verification(f, h.run.info, h.run.sim, h.seq, 0));
    EXPECT_EQ(FAULT_REDUNDANT, f->status);
    EXPECT_EQ(1, f->pmt_redundant);
    EXPECT_EQ(1, h.run.info->statistics->n_verified_redundant);
    // The opposite value is testable: o = a q becomes o = a when q is stuck at 1, so a = 1 shows
    // the fault. The simulator then confirms the sequence independently of the search.
    f = h.fault("q", nullptr, 1);
    sequence_t* test = generate_test_using_verification(f, h.run.info, h.run.sim, h.seq, 0);
    ASSERT_NE(nullptr, test);
    EXPECT_EQ(FAULT_TESTED, f->status);
    EXPECT_EQ(1, atpg_verify_test(h.run.sim, f, test));
    atpg_free_sequence(test);
}

/* ------------------------------------------------------------------------ */
/* The command on latched networks                                           */
/* ------------------------------------------------------------------------ */

TEST(AtpgSeqCommand, CounterTestsDetectFaults) {
    network_t* network = read_fixture("cnt.blif");
    std::string pat = testing::TempDir() + "atpg_cnt_" + std::to_string(getpid()) + ".pat";
    std::string out = run_lines(&network, {"atpg -v 2 " + pat}).first;
    EXPECT_NE(std::string::npos, out.find("DFS depth: 4\tstates reached in DFS: 4\n")) << out;
    EXPECT_NE(std::string::npos, out.find("number of vectors in test set: ")) << out;
    int faults, tested, redundant, untested;
    std::size_t results = out.find("faults: ");
    ASSERT_NE(std::string::npos, results);
    ASSERT_EQ(4,
              sscanf(out.c_str() + results, "faults: %d\ttested: %d\tredundant: %d\tuntested: %d",
                     &faults, &tested, &redundant, &untested));
    // Each fault ends in exactly one of the three classes, so the counts must add up to the total.
    EXPECT_EQ(faults, tested + redundant + untested);

    /* every block, replayed from the reset state, detects some fault */
    std::string text = file_text(pat);
    remove(pat.c_str());
    ASSERT_EQ(0u, text.find("atpg test sequences for cnt\ninputs:\nen \n\n"));
    // Read afresh from the fixture, so the replay has its own fault list and simulator and does
    // not depend on what the command left in its network.
    SeqRun s(read_fixture("cnt.blif"));
    std::string body = text.substr(text.find("\n\n") + 2);
    int blocks = 0;
    // A block is one test and ends with an empty line. For "1\n1\n\n" end is 3, the block yields
    // two vectors, and the next one starts at 5. The circuit has one input, so the first character
    // of a line is the whole vector.
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find("\n\n", at);
        std::istringstream lines(body.substr(at, end - at));
        sequence_t* test = atpg_new_sequence(0);
        std::string line;
        while (std::getline(lines, line))
            array_store_last(unsigned*, test->vectors,
                             atpg_new_vector(1, line[0] == '1' ? ~0u : 0u));
        bool detects = false;
        for (fault_t* f : s.run.faults())
            detects = detects || atpg_verify_test(s.run.sim, f, test);
        EXPECT_TRUE(detects) << body.substr(at, end - at);
        atpg_free_sequence(test);
        blocks++;
        at = end + 2;
    }
    // Without this an empty test file would pass, since the loop would have nothing to check.
    EXPECT_GT(blocks, 0);

    out = run_lines(&network, {"atpg -p -v 2"}).first;
    EXPECT_NE(std::string::npos, out.find("product machine verification:\t0.00\t0.00%\n"));
    network_free(network);
}

TEST(AtpgSeqCommand, EveryFaultOfLqTested) {
    network_t* network = read_fixture("lq.blif");
    // Both runs use the same network, so the second also shows that the first left it intact. The
    // counts must agree although the first run switches several phases off.
    for (const char* options : {"atpg -r -f -R -D", "atpg"})
        EXPECT_EQ("faults: 15\ttested: 15\tredundant: 0\tuntested: 0\n",
                  run_lines(&network, {options}).first)
            << options;
    network_free(network);
}

// A nonzero result makes the command abort the fault it was asked about.
int abort_all(fault_t*) { return 1; }

TEST(AtpgSeqCommand, AbortedAndUnpropagatedFaultsStayUntested) {
    network_t* network = read_fixture("cnt.blif");
    atpg_abort_hook = abort_all;
    std::string out = run_lines(&network, {"atpg -r -p -v 2"}).first;
    // The hook is global and has to be cleared before the next run, which would otherwise abort
    // its faults as well.
    atpg_abort_hook = nullptr;
    EXPECT_NE(std::string::npos, out.find("faults: 23\ttested: 0\tredundant: 0\tuntested: 23\n"))
        << out;
    EXPECT_NE(std::string::npos, out.find("reused justification sequences: 0\n"));

    /* no propagation at all: only faults seen during justification */
    out = run_lines(&network, {"atpg -r -f -R -D -p -v 2"}).first;
    EXPECT_NE(std::string::npos, out.find("random propagations: 0\tsuccessful: 0\n")) << out;
    EXPECT_NE(std::string::npos, out.find("deterministic propagations: 0\n"));
    network_free(network);
}

TEST(AtpgSeqCommand, TimeLimitReleasesTheMachines) {
    network_t* network = read_fixture("cnt.blif");
    std::string pat = testing::TempDir() + "atpg_cnt_t_" + std::to_string(getpid()) + ".pat";
    // Makes the next time limit expire without waiting; the 5 in the message is simply the value
    // given to -T.
    util_time_limit_expire_next();
    std::pair<std::string, int> result = run_lines(&network, {"atpg -T 5 " + pat});
    EXPECT_EQ("timeout occurred after 5 seconds\n", result.first);
    EXPECT_EQ(1, result.second);
    // The interpreter must still accept commands after the run was cut short.
    EXPECT_EQ("ok \n", run_lines(&network, {"echo ok"}).first);
    remove(pat.c_str());
    network_free(network);
}

} // namespace
