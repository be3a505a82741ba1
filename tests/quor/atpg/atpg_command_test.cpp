// The atpg command run through the interpreter on combinational fixtures:
// the pattern file, the results block, deep networks, the time limit; and
// the utilities of the test set: word vectors, sequences built from
// frames, excitation vectors and printing.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "../quor_streams.h"
#include "../stream_text.h"
#include "atpg_test_support.h"
#include "util/util.h"

namespace {

using atpg_test::run_lines;
using atpg_test::file_text;
using atpg_test::data_path;
using atpg_test::read_fixture;

// The initializer calls start_once while this file's globals are set up, ahead of the test
// registrations below it, so the call has been made before any test body here runs.
const bool started = atpg_test::start_once();

// The process id keeps test processes that run side by side from writing the same file; within one
// process the tests tell their files apart by base. Nothing here deletes the file, so the caller
// removes it when done.
std::string temp_name(const char* base) {
    return testing::TempDir() + "atpg_" + std::to_string(getpid()) + "_" + base;
}

// The blocks of a pattern file after its header: one text per test.
std::vector<std::string> pattern_blocks(const std::string& text, std::string* header) {
    // The header ends at the first blank line and both newlines count as part of it, hence the 2.
    // The text passed in must hold a blank line.
    std::size_t start = text.find("\n\n") + 2;
    *header = text.substr(0, start);
    std::vector<std::string> blocks;
    while (start < text.size()) {
        std::size_t end = text.find("\n\n", start);
        // Adding 1 keeps the newline of the block's last line and leaves out the one that makes
        // the blank line. For "1 0 \n\n" at start 0, end is 4, the block is the five characters "1
        // 0 \n" and the next search begins at 6. Every block must be closed by a blank line,
        // because that is what moves the loop on.
        blocks.push_back(text.substr(start, end - start + 1));
        start = end + 2;
    }
    return blocks;
}

TEST(AtpgCommand, PatternFileOfRed) {
    network_t* network = read_fixture("red.blif");
    std::string pat = temp_name("red.pat");
    // The flags switch off random test generation, fault simulation and reverse fault simulation,
    // so each testable fault gets its own test and none is dropped afterwards.
    auto result = run_lines(&network, {"atpg -r -f -F " + pat});
    EXPECT_EQ(0, result.second);
    // The network computes a b' + a b, which equals a, so the value of b never shows at the
    // output. The four target faults on b, two at the input itself and one at a pin of y and of x,
    // are therefore redundant, and 6 + 4 makes the 10.
    EXPECT_EQ("faults: 10\ttested: 6\tredundant: 4\tuntested: 0\n", result.first);
    std::string header;
    std::vector<std::string> blocks = pattern_blocks(file_text(pat), &header);
    EXPECT_EQ("atpg test sequences for red\ninputs:\na b \n\n", header);
    // This has to be an ASSERT, because the indexing below would run past the end of a shorter
    // vector.
    ASSERT_EQ(6u, blocks.size());
    /* the forced tests of (y, a, 0), (y, a, 1), (x, a, 0), (x, a, 1) first */
    EXPECT_EQ("1 0 \n", blocks[0]);
    // y is a b', so its pin a stuck at 1 needs a = 0 to excite the fault and b = 0 to let it
    // through.
    EXPECT_EQ("0 0 \n", blocks[1]);
    // x is a b, so b must be 1 in this test and the next; with b = 0 a fault at pin a of x would
    // stay hidden.
    EXPECT_EQ("1 1 \n", blocks[2]);
    EXPECT_EQ("0 1 \n", blocks[3]);
    // The last two tests are checked for shape alone: two inputs at two characters each plus a
    // newline make five.
    for (int i = 4; i < 6; i++)
        EXPECT_EQ(5u, blocks[i].size()) << blocks[i];
    remove(pat.c_str());
    network_free(network);
}

// The results block with the times of its time lines replaced by "T".
std::string mask_times(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The tab right after the colon is what tells a time from a count. "untested by main loop:
        // 0\tverifications performed: 0" contains the word verification but has a space after its
        // colons, so its numbers stay in the comparison.
        bool timed = line.find(":\t") != std::string::npos &&
                     (line.find("time") != std::string::npos ||
                      line.find("verification") != std::string::npos ||
                      line.find("reverse fault simulation") != std::string::npos);
        if (timed) {
            // The tabs after the colon are kept, so the column layout is still compared, while
            // everything from the first digit on goes, the percentage included: "setup
            // time:\t\t\t0.00\t0.00%" becomes "setup time:\t\t\tT".
            std::size_t value = line.find_first_not_of('\t', line.find(':') + 1);
            line = line.substr(0, value) + "T";
        }
        out += line + "\n";
    }
    return out;
}

TEST(AtpgCommand, ResultsBlockAtVerbosityTwo) {
    network_t* network = read_fixture("red.blif");
    auto result = run_lines(&network, {"atpg -r -f -F -v 2"});
    std::string text = result.first;
    // Text printed ahead of the block is cut off. If the block is missing, find gives npos and
    // substr throws, which fails the test.
    std::string block = text.substr(text.find("faults: 10\t"));
    EXPECT_EQ("faults: 10\ttested: 6\tredundant: 4\tuntested: 0\n"
              "tested by RTG: 0\n"
              "comb. red. or all excite states unreachable: 4\tverified red.: 0\n"
              "reused justification sequences: 0\n"
              "random propagations: 0\tsuccessful: 0\n"
              "deterministic propagations: 0\n"
              "reused propagation sequences: 0\n"
              "ff prop. sequence was test in faulty machine: 0\twasn't test: 0\n"
              "untested by main loop: 0\tverifications performed: 0\n"
              "setup time:\t\t\tT\n"
              "STG traversal time:\t\tT\n"
              "RTG time:\t\t\tT\n"
              "SAT clause setup time:\t\tT\n"
              "SAT solve time:\t\t\tT\n"
              "justification time:\t\tT\n"
              "random propagation time:\tT\n"
              "fault-free propagation time:\tT\n"
              "fault simulation time:\t\tT\n"
              "product machine verification:\tT\n"
              "reverse fault simulation:\tT\n"
              "total time:\t\t\tT\n"
              "number of tests in test set: 6\n",
              mask_times(block));
    network_free(network);
}

// Prints the results of a run record on which no test generation was done, so the total time is
// zero and each share would be 0/0 if it were divided blindly.
TEST(AtpgCommand, SharesOfAZeroTotalTime) {
    network_t* network = read_fixture("red.blif");
    atpg_info_t* info = atpg_info_init(network);
    char* argv[] = {(char*)"atpg", (char*)"-v", (char*)"2"};
    set_atpg_options(info, 3, argv);
    // The test creates this list and destroys it itself further down, since atpg_free_info leaves
    // fault lists to the caller.
    info->tested_faults = lsCreate();
    info->time_info->setup_time = 0;
    std::string out = quor_test::quor_streams_of([&] { atpg_print_results(info, nullptr); }).first;
    EXPECT_NE(std::string::npos, out.find("setup time:\t\t\t0.00\t0.00%\n")) << out;
    // A floating-point 0/0 would be printed as nan, so this covers the lines that the check above
    // does not name.
    EXPECT_EQ(std::string::npos, out.find("nan")) << out;

    /* verbosity 0 or 1: the first line alone */
    info->atpg_opt->verbosity = 1;
    out = quor_test::quor_streams_of([&] { atpg_print_results(info, nullptr); }).first;
    EXPECT_EQ("faults: 0\ttested: 0\tredundant: 0\tuntested: 0\n", out);
    lsDestroy(info->tested_faults, nullptr);
    atpg_free_info(info);
    network_free(network);
}

// The command works on the network passed in by address, so the decomposed gates can be examined
// in it after the run.
TEST(AtpgCommand, TechnologyDecompositionLeavesSimpleGates) {
    network_t* network = read_fixture("xor.blif");
    run_lines(&network, {"atpg -t -r -f -F"});
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        // Primary inputs and outputs are no gates and have no function to check.
        if (node->type != NODE_INTERNAL)
            continue;
        node_function_t f = node_function(node);
        EXPECT_TRUE(f == FUNC_BUF || f == FUNC_INV || f == FUNC_AND || f == FUNC_OR ||
                    f == FUNC_ZERO || f == FUNC_ONE)
            << node->name;
    }
    network_free(network);
}

// Runs `atpg -r -f -F` on a chain of 10^5 inverters on a 1 MB stack.
void* chain_run(void* out) {
    // The thread builds and frees its own network and hands back just the printed text through
    // out. The comparison is left to the test that started it.
    network_t* network = network_alloc();
    node_t* last = network_test::add_input(network, "a");
    // The cube "0" makes every node the complement of the one before. The chain has an even number
    // of them, so f equals a, and all faults along it collapse into the two on a.
    for (int i = 0; i < 100000; i++)
        last = network_test::add_internal(network, ("n" + std::to_string(i)).c_str(), {last},
                                          {"0"});
    network_test::add_output(network, last, "f");
    *(std::string*)out = run_lines(&network, {"atpg -r -f -F"}).first;
    network_free(network);
    return nullptr;
}

TEST(AtpgCommand, DeepChainOnASmallStack) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 1 << 20 bytes over 100000 nodes leaves about 10 bytes a node, far less than a call frame, so
    // a walk that recursed once per node would overflow this stack.
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    std::string out;
    ASSERT_EQ(0, pthread_create(&thread, &attr, chain_run, &out));
    // The join must come before out is read, as the thread writes into this function's local
    // string.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ("faults: 2\ttested: 2\tredundant: 0\tuntested: 0\n", out);
}

TEST(AtpgCommand, TimeLimit) {
    network_t* network = read_fixture("red.blif");
    std::string pat = temp_name("timeout.pat");
    // Arms a hook that makes the next limit to be started expire without waiting, so the test does
    // not take the 5 seconds that the message quotes from -T.
    util_time_limit_expire_next();
    auto result = run_lines(&network, {"atpg -T 5 -r -f -F " + pat});
    EXPECT_EQ(1, result.second);
    EXPECT_EQ("timeout occurred after 5 seconds\n", result.first);
    // The pattern file is opened before the limit strikes, so it exists, but no header has been
    // written to it.
    EXPECT_EQ(0, access(pat.c_str(), F_OK));
    EXPECT_EQ("", file_text(pat));
    // The interpreter has to be usable after the timeout, with the same network still in hand.
    EXPECT_EQ("ok \n", run_lines(&network, {"echo ok"}).first);
    remove(pat.c_str());

    /* a limit that did not expire leaves no alarm and the old handler */
    struct sigaction before, after;
    // A null new action makes sigaction report the current handler without changing it.
    sigaction(SIGALRM, nullptr, &before);
    result = run_lines(&network, {"atpg -T 100 -r -f -F"});
    EXPECT_EQ(0, result.second);
    sigaction(SIGALRM, nullptr, &after);
    EXPECT_EQ(before.sa_handler, after.sa_handler);
    // alarm(0) returns the seconds left on a pending alarm, so 0 means that the command cancelled
    // its 100 second one.
    EXPECT_EQ(0u, alarm(0));

    /* -T 0 sets none */
    util_time_limit_expire_next();
    // With -T 0 no limit is started, so the run completes and the hook stays armed. The start and
    // stop pair below clears it, or the first limit of a later test in this process would expire
    // at once.
    result = run_lines(&network, {"atpg -T 0 -r -f -F"});
    EXPECT_EQ(0, result.second);
    EXPECT_EQ("faults: 10\ttested: 6\tredundant: 4\tuntested: 0\n", result.first);
    util_time_limit_start(1); // uses up the armed hook
    util_time_limit_stop();
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Utilities of the test set                                                 */
/* ------------------------------------------------------------------------ */

array_t* frames_of(const std::vector<std::vector<unsigned>>& frames) {
    // One heap vector is made per frame, with one word per input; bit i of every word belongs to
    // pattern slot i. The result is released with free_frames.
    array_t* vectors = array_make(unsigned*, 4);
    for (const auto& frame : frames) {
        unsigned* v = atpg_new_vector((int)frame.size(), 0);
        for (std::size_t w = 0; w < frame.size(); w++)
            v[w] = frame[w];
        array_store_last(unsigned*, vectors, v);
    }
    return vectors;
}

// Copies the words out so that whole sequences can be compared with ==. The vectors do not carry
// their length, so width must not exceed the number of words allocated in each.
std::vector<std::vector<unsigned>> contents(array_t* vectors, int width) {
    std::vector<std::vector<unsigned>> out;
    for (int f = 0; f < array_length(vectors); f++) {
        unsigned* v = array_item(unsigned*, vectors, f);
        out.push_back(std::vector<unsigned>(v, v + width));
    }
    return out;
}

// Frees the vectors as well as the array, so no other array may still share them.
void free_frames(array_t* vectors) {
    for (int f = 0; f < array_length(vectors); f++) {
        unsigned* v = array_item(unsigned*, vectors, f);
        FREE(v);
    }
    array_free(vectors);
}

TEST(AtpgUtilities, PrintingFaultsAndVectors) {
    network_t* network = read_fixture("red.blif");
    atpg_info_t* info = atpg_info_init(network);
    fault_t* fault = new_fault(network_find_node(network, "x"), nullptr, 0, info);
    EXPECT_EQ("S_A_0: NODE: x \tOUTPUT\n",
              stream_text([&](FILE* fp) { atpg_print_fault(fp, fault); }));
    // The same record is turned from an output fault into an input fault: a null fanin stands for
    // the node's output, a set one for that input pin.
    fault->value = 1;
    fault->fanin = network_find_node(network, "a");
    EXPECT_EQ("S_A_1: NODE: x \tINPUT: a\n",
              stream_text([&](FILE* fp) { atpg_print_fault(fp, fault); }));
    array_t* none = array_make(unsigned*, 1);
    // An empty array still prints the closing blank line, the separator between tests in a pattern
    // file.
    EXPECT_EQ("\n", stream_text([&](FILE* fp) { atpg_print_vectors(fp, none, 2); }));
    // The word 5 is printed as a single 1, so a word takes one column whatever its value.
    array_t* two = frames_of({{0, ~0u}, {5, 0}});
    EXPECT_EQ("0 1 \n1 0 \n\n", stream_text([&](FILE* fp) { atpg_print_vectors(fp, two, 2); }));
    EXPECT_EQ("0 1 \n\n",
              stream_text([&](FILE* fp) { atpg_print_some_vectors(fp, two, 2, 1); }));
    free_frames(two);
    array_free(none);
    free_fault(fault);
    atpg_free_info(info);
    network_free(network);
}

TEST(AtpgUtilities, WordVectorsAndSequences) {
    atpg_test::AtpgRun run(read_fixture("red.blif"));
    atpg_sim_sat_info_t* sim = run.sim;
    // The vectors added are filled with ones, the state that reset_word_vectors restores further
    // down.
    lengthen_word_vectors(sim, 2, 2);
    ASSERT_EQ(2, array_length(sim->word_vectors));
    EXPECT_EQ(std::vector<std::vector<unsigned>>({{~0u, ~0u}, {~0u, ~0u}}),
              contents(sim->word_vectors, 2));

    /* fillin: bit 3 takes a pending fault's test; other bits stay */
    fault_t* fault = run.faults()[0];
    sequence_t* test = atpg_new_sequence(2);
    array_store_last(unsigned*, test->vectors, atpg_new_vector(2, 0));
    array_store_last(unsigned*, test->vectors, atpg_new_vector(2, ~0u));
    array_item(unsigned*, test->vectors, 0)[1] = ~0u;
    fault->sequence = test;
    // The index in pending_faults is also the bit position, so slot 3 supplies bit 3 of the word
    // vectors.
    sim->pending_faults[3] = fault;
    // Bits 8 to 15 are set by hand to show that filling in leaves other slots alone: word 0 must
    // come out as 0x0000ff00 with bit 3 taken from the test, which has 0 there.
    array_item(unsigned*, sim->word_vectors, 0)[0] = 0x0000ff00u;
    fillin_word_vectors(sim, 2, 2);
    EXPECT_EQ(0x0000ff00u & ~(1u << 3), array_item(unsigned*, sim->word_vectors, 0)[0]);
    EXPECT_EQ(~0u, array_item(unsigned*, sim->word_vectors, 0)[1]);
    EXPECT_EQ(~0u, array_item(unsigned*, sim->word_vectors, 1)[0]);
    sim->pending_faults[3] = nullptr;
    reset_word_vectors(sim);
    EXPECT_EQ(std::vector<std::vector<unsigned>>({{~0u, ~0u}, {~0u, ~0u}}),
              contents(sim->word_vectors, 2));
    atpg_free_sequence(test);
    // The sequence has just been freed, so the fault must not keep pointing to it.
    fault->sequence = nullptr;

    /* a test from justification frames only, packed into bit 7 */
    seq_info_t seq = {};
    seq.just_frames = frames_of({{0, ~0u}, {~0u, 0}, {0, 0}});
    seq.prop_frames = frames_of({{~0u, ~0u}});
    // Takes two justification frames, no propagation frame, a width of 2 and bit 7. The third
    // frame {0, 0} is left out. Bit 7 of the word vectors follows the chosen frames: cleared in
    // word 0 of the first and in word 1 of the second, the other words staying all ones.
    sequence_t* just = derive_test_sequence(sim, &seq, 2, 0, 2, 7);
    EXPECT_EQ(std::vector<std::vector<unsigned>>({{0, ~0u}, {~0u, 0}}),
              contents(just->vectors, 2));
    EXPECT_EQ(~0u & ~(1u << 7), array_item(unsigned*, sim->word_vectors, 0)[0]);
    EXPECT_EQ(~0u, array_item(unsigned*, sim->word_vectors, 0)[1]);
    EXPECT_EQ(~0u & ~(1u << 7), array_item(unsigned*, sim->word_vectors, 1)[1]);
    atpg_free_sequence(just);

    /* justification then propagation */
    sequence_t* both = derive_test_sequence(sim, &seq, 1, 1, 2, 0);
    EXPECT_EQ(std::vector<std::vector<unsigned>>({{0, ~0u}, {~0u, ~0u}}),
              contents(both->vectors, 2));
    atpg_free_sequence(both);

    /* a prefix in front of the first two frames */
    array_t* prefix = frames_of({{5, 5}});
    // The prefix is copied, so it and the new just_frames are freed separately below. The third
    // old frame is dropped, which makes 1 + 2 frames.
    create_just_sequence(&seq, 2, prefix, 2);
    EXPECT_EQ(std::vector<std::vector<unsigned>>({{5, 5}, {0, ~0u}, {~0u, 0}}),
              contents(seq.just_frames, 2));
    free_frames(prefix);
    free_frames(seq.just_frames);
    free_frames(seq.prop_frames);
}

TEST(AtpgUtilities, ExcitationVectorSetsFreeInputsAndSkipsLatches) {
    atpg_test::AtpgRun run(read_fixture("lat1.blif"));
    atpg_sim_sat_info_t* sim = run.sim;
    sat_reset(sim->sat);
    int a = sat_new_variable(sim->sat);
    int q = sat_new_variable(sim->sat);
    array_store(atpg_sat_var_t, sim->sat_vars, 0,
                (atpg_sat_var_t{q, network_find_node(run.network, "q")}));
    array_store(atpg_sat_var_t, sim->sat_vars, 1,
                (atpg_sat_var_t{a, network_find_node(run.network, "a")}));
    // The unit clause fixes q at 0 and leaves a unconstrained, so the solver's model alone does
    // not decide the word for a.
    array_store_last(int, sim->sat->unit_literals, sat_neg(q));
    EXPECT_EQ(0, sat_solve(sim->sat, 0, 0));
    // There is room for input a alone; q is a latch output and must not be given a word.
    unsigned vector[1] = {0};
    atpg_derive_excitation_vector(sim, 2, vector);
    EXPECT_EQ(~0u, vector[0]); // a free: 1; q a latch: no word
    array_store_last(int, sim->sat->unit_literals, sat_neg(a));
    sat_reset(sim->sat);
    a = sat_new_variable(sim->sat);
    // Entry 0 now holds a, and the count of 1 passed below keeps the older entry 1 from being
    // read.
    array_store(atpg_sat_var_t, sim->sat_vars, 0,
                (atpg_sat_var_t{a, network_find_node(run.network, "a")}));
    array_store_last(int, sim->sat->unit_literals, sat_neg(a));
    EXPECT_EQ(0, sat_solve(sim->sat, 0, 0));
    atpg_derive_excitation_vector(sim, 1, vector);
    // An input forced to 0 clears the whole word, not just one bit of it.
    EXPECT_EQ(0u, vector[0]);
}

TEST(AtpgUtilities, EmptyTestSetWritesTheHeaderOnly) {
    network_t* network = read_fixture("red.blif");
    atpg_info_t* info = atpg_info_init(network);
    std::string pat = temp_name("empty.pat");
    std::vector<char*> argv = {(char*)"atpg", (char*)pat.c_str()};
    // Parsing the options is what opens the file; the print call below writes the header, closes
    // the file and clears fp.
    ASSERT_EQ(1, set_atpg_options(info, 2, argv.data()));
    print_and_destroy_sequences(info);
    EXPECT_EQ("atpg test sequences for red\ninputs:\na b \n\n", file_text(pat));
    EXPECT_EQ(0, info->statistics->n_tests);
    EXPECT_EQ(0, info->statistics->n_vectors);
    EXPECT_EQ(nullptr, info->atpg_opt->fp);
    remove(pat.c_str());

    /* "-": standard output stays open */
    char* dash[] = {(char*)"atpg", (char*)"-"};
    ASSERT_EQ(1, set_atpg_options(info, 2, dash));
    testing::internal::CaptureStdout();
    print_and_destroy_sequences(info);
    EXPECT_EQ("atpg test sequences for red\ninputs:\na b \n\n",
              testing::internal::GetCapturedStdout());
    // Flushing a closed stream would fail, so this shows that "-" was not closed along with the
    // sequences.
    EXPECT_NE(-1, fflush(stdout));
    EXPECT_EQ(0, ferror(stdout));
    atpg_free_info(info);
    network_free(network);
}

} // namespace
