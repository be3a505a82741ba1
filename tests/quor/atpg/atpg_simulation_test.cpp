// Word-parallel fault simulation, random test generation, random
// propagation, the justification checks and reverse fault simulation; and
// the atpg command with them on.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "../quor_streams.h"
#include "atpg_test_support.h"
#include "util/util.h"

namespace {

using atpg_test::run_lines;
using atpg_test::file_text;
using atpg_test::AtpgRun;
using atpg_test::describe;
using atpg_test::line_of;
using atpg_test::read_fixture;
using atpg_test::word_t;

// Checks the simulators and the random test generator against answers found another way: a plain
// evaluator that recomputes each network with and without a stuck line, or fixtures small enough
// to work out by hand. The command tests go through run_lines and compare printed text and pattern
// files. The others build an AtpgRun and call the internals on its info and sim records, which
// hold the fault list, the test set and the word vectors. A simulator takes the faults it detects
// off the list it is given and returns them on a new one, so a test has to release both lists.
// Tests stored with atpg_tests_add are released through atpg_free_tests.
const bool started = atpg_test::start_once();

// The process id keeps two runs of the test program at the same time from writing each other's
// pattern files; the base name separates the files within one run.
std::string temp_name(const char* base) {
    return testing::TempDir() + "atpg_sim_" + std::to_string(getpid()) + "_" + base;
}

std::string last_line(const std::string& text) {
    // Index of the final newline. The search for the line's start begins one character before it,
    // otherwise it would find this newline itself. For "ab\ncd\n" end is 5, rfind gives 2 and the
    // result is "cd\n", newline included. When there is one line only, rfind gives npos, adding 1
    // wraps to 0 and the whole text is returned.
    std::size_t end = text.size() - 1;
    return text.substr(text.rfind('\n', end - 1) + 1);
}

/* ------------------------------------------------------------------------ */
/* The command                                                               */
/* ------------------------------------------------------------------------ */

TEST(AtpgSimulationCommand, RandomTestsThenTheGenerator) {
    network_t* network = read_fixture("red.blif");
    std::string out = run_lines(&network, {"atpg -v 1"}).first;
    EXPECT_EQ(0u, out.find("10 total faults\nRTG: covered ")) << out;
    std::size_t rtg = out.find(" faults covered by RTG\n");
    ASSERT_NE(std::string::npos, rtg);
    // The count opens its line, so the number is read from just after the last newline before the
    // matched text. Random patterns decide how many faults fall here, but 4 of the 10 are
    // redundant and no pattern can detect those, which leaves 6 as the upper bound.
    int covered = atoi(out.c_str() + out.rfind('\n', rtg) + 1);
    EXPECT_LE(covered, 6);
    for (const char* fault :
         {"S_A_0: NODE: y \tINPUT: b\nRedundant\n", "S_A_1: NODE: x \tINPUT: b\nRedundant\n",
          "S_A_0: NODE: b \tOUTPUT\nRedundant\n", "S_A_1: NODE: b \tOUTPUT\nRedundant\n"})
        EXPECT_NE(std::string::npos, out.find(fault)) << fault;
    // The final split does not depend on the random patterns: what they miss goes to the
    // generator, so tested faults add up to 6 and redundant ones to 4 either way.
    EXPECT_EQ("faults: 10\ttested: 6\tredundant: 4\tuntested: 0\n", last_line(out));
    network_free(network);
}

TEST(AtpgSimulationCommand, ReverseSimulationKeepsFourTests) {
    network_t* network = read_fixture("red.blif");
    std::string pat = temp_name("red.pat");
    std::string out = run_lines(&network, {"atpg -v 2 " + pat}).first;
    EXPECT_NE(std::string::npos, out.find("number of tests in test set: 4\n")) << out;
    std::string text = file_text(pat);
    // The header ends at the first empty line. After it each test is a block of lines closed by an
    // empty line, which is why the loop cuts at double newlines and steps over both characters.
    std::string body = text.substr(text.find("\n\n") + 2);
    std::multiset<std::string> blocks;
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find("\n\n", at);
        blocks.insert(body.substr(at, end - at));
        at = end + 2;
    }
    // The order of the tests in the file is left open, so the blocks are compared as a multiset;
    // unlike a set it would also show a vector that is kept twice.
    EXPECT_EQ(std::multiset<std::string>({"0 0 ", "0 1 ", "1 0 ", "1 1 "}), blocks);
    remove(pat.c_str());

    out = run_lines(&network, {"atpg -F -v 2"}).first;
    std::size_t at = out.find("number of tests in test set: ");
    ASSERT_NE(std::string::npos, at);
    // 29 is the length of the text searched for, so atoi starts right at the number. With -F there
    // is no reverse simulation to drop superfluous tests, hence a lower bound here and not the
    // exact 4.
    EXPECT_GE(atoi(out.c_str() + at + 29), 4);
    for (const char* options : {"atpg -n 1", "atpg -f", "atpg"})
        EXPECT_EQ("faults: 10\ttested: 6\tredundant: 4\tuntested: 0\n",
                  run_lines(&network, {options}).first)
            << options;
    network_free(network);
}

TEST(AtpgSimulationCommand, CombinationalTestsHaveOneFrame) {
    network_t* network = read_fixture("red.blif");
    std::string pat = temp_name("depth.pat");
    run_lines(&network, {"atpg -d 5 " + pat});
    std::string text = file_text(pat);
    std::string body = text.substr(text.find("\n\n") + 2);
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find("\n\n", at);
        // A frame is one printed line, so a block without a newline inside is a test of a single
        // frame, whatever -d 5 asks for.
        EXPECT_EQ(std::string::npos, body.substr(at, end - at).find('\n'));
        at = end + 2;
    }
    remove(pat.c_str());
    network_free(network);
}

void* chain_run(void* out) {
    network_t* network = network_alloc();
    node_t* last = network_test::add_input(network, "a");
    for (int i = 0; i < 100000; i++)
        last =
            network_test::add_internal(network, ("n" + std::to_string(i)).c_str(), {last}, {"0"});
    network_test::add_output(network, last, "f");
    *(std::string*)out = run_lines(&network, {"atpg"}).first;

    /* the transitive fanout of the input, every entry after its fanouts */
    AtpgRun run(network);
    atpg_sim_sat_info_t* sim = run.sim;
    int input = sim->pi_index[0];
    // The input is marked by hand around the call and does not count as part of its own fanout:
    // the expected count is all nodes but one. get_tfo leaves its marks set on the nodes it lists;
    // the loop below checks each mark and clears it again.
    sim->sim_nodes[input].mark = 1;
    int count = get_tfo(sim, input, 0);
    sim->sim_nodes[input].mark = 0;
    bool ordered = count == sim->n_nodes - 1;
    for (int k = 0; k < count; k++) {
        ordered = ordered && sim->sim_nodes[sim->tfo_list[k]].mark == 1;
        // Indexes grow from the input towards the output, so in this chain a strictly falling list
        // places each node after its fanout. It also rules out that a node is listed twice.
        if (k > 0)
            ordered = ordered && sim->tfo_list[k] < sim->tfo_list[k - 1];
        sim->sim_nodes[sim->tfo_list[k]].mark = 0;
    }
    if (!ordered)
        *(std::string*)out += "get_tfo out of order\n";
    return nullptr;
}

TEST(AtpgSimulationCommand, DeepChainOnASmallStack) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // One megabyte for 100000 nodes is about 10 bytes per node, less than a stack frame needs. A
    // walk that recursed once per node along the chain would therefore overflow the stack.
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    std::string out;
    ASSERT_EQ(0, pthread_create(&thread, &attr, chain_run, &out));
    // The join must come before out is read, because the other thread writes the string through
    // the pointer it was given.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ("faults: 2\ttested: 2\tredundant: 0\tuntested: 0\n", out);
}

// A nonzero result makes the generator give up on the fault, so this hook aborts the faults at
// node x and lets the others through.
int abort_x_faults(fault_t* fault) { return strcmp(fault->node->name, "x") == 0; }

TEST(AtpgSimulationCommand, AbortedFaultsCountAsUntested) {
    network_t* network = read_fixture("red.blif");
    atpg_abort_hook = abort_x_faults;
    std::string out = run_lines(&network, {"atpg -r -f -F -v 1"}).first;
    // The hook is a global, so it is taken out before anything is checked; left in place it would
    // abort faults in later tests too.
    atpg_abort_hook = nullptr;
    EXPECT_NE(std::string::npos, out.find("S_A_0: NODE: x \tINPUT: a\nAborted by SAT\n")) << out;
    // Compared with the usual 6 tested and 4 redundant, three faults at x change sides: two that
    // have a test and one that is redundant. The options -r and -f matter here, since random tests
    // or fault simulation could cover a fault of x before the generator reaches it.
    EXPECT_EQ("faults: 10\ttested: 4\tredundant: 3\tuntested: 3\n", last_line(out));

    /* with reverse simulation the faults left untested are released too */
    atpg_abort_hook = abort_x_faults;
    out = run_lines(&network, {"atpg -r -f"}).first;
    atpg_abort_hook = nullptr;
    EXPECT_EQ("faults: 10\ttested: 4\tredundant: 3\tuntested: 3\n", out);
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* The simulators                                                            */
/* ------------------------------------------------------------------------ */

array_t* word_frames(int frames, int width, unsigned value) {
    // The array starts empty and only reserves room, so 0 frames gives a valid empty sequence.
    // Each frame gets a vector of its own, which lets a test overwrite single words in one frame
    // without touching the others. The result is released with free_frames.
    array_t* vectors = array_make(unsigned*, frames);
    for (int f = 0; f < frames; f++)
        array_store_last(unsigned*, vectors, atpg_new_vector(width, value));
    return vectors;
}

void free_frames(array_t* vectors) {
    for (int f = 0; f < array_length(vectors); f++) {
        unsigned* v = array_item(unsigned*, vectors, f);
        FREE(v);
    }
    array_free(vectors);
}

lsList_t* list_of(const std::vector<fault_t*>& faults) {
    lsList_t* list = lsCreate();
    // The list only points to the faults. Destroy it without a free function if the faults are
    // still needed or are released elsewhere.
    for (fault_t* fault : faults)
        lsNewEnd(list, (lsGeneric)fault, nullptr);
    return list;
}

// Every fault of every line of every node (inputs and internal nodes).
lsList_t* all_line_faults(AtpgRun& run) {
    // The list and the faults on it belong to the caller, who releases them with free_fault,
    // including those a simulator has moved to another list.
    lsList_t* all = lsCreate();
    lsGen_t* gen;
    node_t* node;
    foreach_node(run.network, gen, node) {
        if (node->type != NODE_PO)
            atpg_node_faults(all, node, run.info);
    }
    return all;
}

TEST(AtpgFaultSimulation, PatternParallelAgainstExplicitSimulation) {
    std::mt19937 random(3);
    for (int trial = 0; trial < 25; trial++) {
        AtpgRun run(
            atpg_test::random_network(random, 2 + (int)(random() % 9), 4 + (int)(random() % 14)));
        atpg_sim_sat_info_t* sim = run.sim;
        array_t* vectors = word_frames(1, sim->n_real_pi, 0);
        std::map<std::string, word_t> words;
        lsGen_t* gen;
        node_t* pi;
        int k = 0;
        foreach_primary_input(run.network, gen, pi) {
            // Each of the 32 bits is a separate pattern. The same word goes into the simulator's
            // vector by position and to the evaluator by name, so both see identical patterns.
            unsigned w = (unsigned)random();
            array_item(unsigned*, vectors, 0)[k++] = w;
            words[pi->name] = w;
        }
        lsList_t* faults = all_line_faults(run);
        /* per fault: the lowest differing pattern of the last output that
           differs (outputs scanned from the last), or -1 */
        std::map<fault_t*, int> expected;
        atpg_test::Evaluator evaluator(run.network);
        std::vector<word_t> good = evaluator.run(words);
        for (lsHandle_t* item = faults->first; item; item = item->next) {
            fault_t* fault = (fault_t*)item->data;
            atpg_test::stuck_line_t line = line_of(fault);
            std::vector<word_t> bad = evaluator.run(words, &line);
            expected[fault] = -1;
            for (int k = (int)evaluator.outputs.size() - 1; k >= 0; k--) {
                // The evaluator's words are wider than the 32 patterns in use. Its upper bits
                // stand for patterns the simulators never get, and a difference there would yield
                // a detect bit they cannot report.
                word_t differ =
                    (good[evaluator.outputs[k]] ^ bad[evaluator.outputs[k]]) & 0xffffffffu;
                if (!differ)
                    continue;
                int lowest = 0;
                while (!((differ >> lowest) & 1))
                    lowest++;
                expected[fault] = lowest;
                // The first differing output from the end decides, not the lowest bit over all
                // outputs. If the last output differs first at pattern 5 and an earlier one at
                // pattern 2, the expected bit is 5.
                break;
            }
        }
        /* the sequential and the combinational simulator alike */
        for (atpg_pattern_sim_fn_t simulate :
             {atpg_pattern_simulate, atpg_comb_single_fault_simulate}) {
            // Each simulator gets a fresh copy of the list, because it removes what it detects.
            // The copies are destroyed without freeing the faults, which the original list still
            // owns.
            lsList_t* left = lsCreate();
            for (lsHandle_t* item = faults->first; item; item = item->next)
                lsNewEnd(left, item->data, nullptr);
            lsList_t* detected = simulate(sim, nullptr, vectors, left);
            for (lsHandle_t* item = detected->first; item; item = item->next) {
                fault_t* fault = (fault_t*)item->data;
                EXPECT_EQ(expected[fault], fault->detect_bit) << trial << describe(fault);
            }
            // The other half of the comparison: a fault left behind must be one that no output
            // shows. Without this, a simulator that missed faults would pass.
            for (lsHandle_t* item = left->first; item; item = item->next)
                EXPECT_EQ(-1, expected[(fault_t*)item->data]) << trial;
            lsDestroy(detected, nullptr);
            lsDestroy(left, nullptr);
        }
        lsDestroy(faults, (lsFreeFn)free_fault);
        free_frames(vectors);
    }
}

TEST(AtpgFaultSimulation, AllOnesDontCareDetectsNothing) {
    AtpgRun run(read_fixture("g.blif"), true);
    ASSERT_NE(nullptr, run.exdc);
    array_t* vectors = word_frames(1, 2, 0);
    array_item(unsigned*, vectors, 0)[0] = ~0u; // a = 1 everywhere: f a don't care
    // The second input is 1 in patterns 0 to 15 and 0 in the rest, so both of its values are tried
    // under the don't care.
    array_item(unsigned*, vectors, 0)[1] = 0x0000ffffu;
    lsList_t* faults = all_line_faults(run);
    for (atpg_pattern_sim_fn_t simulate :
         {atpg_pattern_simulate, atpg_comb_single_fault_simulate}) {
        lsList_t* detected = simulate(run.sim, run.exdc, vectors, faults);
        EXPECT_EQ(0, lsLength(detected));
        // A fault detected by mistake would have left the faults list, so it has to be freed from
        // here. As nothing should be detected, the second simulator works on the same unchanged
        // list.
        lsDestroy(detected, (lsFreeFn)free_fault);
    }
    lsDestroy(faults, (lsFreeFn)free_fault);
    free_frames(vectors);
}

// The shift register a -> q1 -> q2 -> q3 -> f, with a = 1 in frame 0 at
// bit 0 alone: a stuck at 0 shows at f in frame 3 only.
TEST(AtpgFaultSimulation, TestLengthsAndEffectsHeldInTheState) {
    AtpgRun run(read_fixture("shift3.blif"));
    atpg_sim_sat_info_t* sim = run.sim;
    array_t* vectors = word_frames(4, 1, 0);
    array_item(unsigned*, vectors, 0)[0] = 1u;
    fault_t* fault = new_fault(network_find_node(run.network, "a"), nullptr, 0, run.info);
    for (int length : {3, 4}) {
        sequence_t* test = atpg_new_sequence(length);
        for (int f = 0; f < length; f++)
            array_store_last(unsigned*, test->vectors, atpg_new_vector(1, f == 0 ? ~0u : 0));
        // Bit 0 of the word vectors belongs to pending[0]. The vectors have four frames in both
        // rounds, so only the length of the pending test differs: the effect reaches f in frame 3,
        // which lies past the end of a three-frame test and must not count, but inside a
        // four-frame one.
        sequence_t* pending[1] = {test};
        lsList_t* faults = list_of({fault});
        lsList_t* detected =
            atpg_seq_single_fault_simulate(sim, nullptr, vectors, faults, pending, 1);
        EXPECT_EQ(length == 4 ? 1 : 0, lsLength(detected)) << length;
        EXPECT_EQ(length == 4 ? 0 : 1, lsLength(faults));
        if (length == 4) {
            EXPECT_EQ(0, fault->detect_bit);
        }
        lsDestroy(detected, nullptr);
        lsDestroy(faults, nullptr);
        atpg_free_sequence(test);
    }
    free_fault(fault);
    free_frames(vectors);
}

TEST(AtpgFaultSimulation, VerifyTestAgreesWithExplicitSimulation) {
    std::mt19937 random(21);
    for (const char* file : {"seqmix.blif", "shift3.blif", "latched.blif"}) {
        AtpgRun run(read_fixture(file));
        atpg_sim_sat_info_t* sim = run.sim;
        lsList_t* faults = all_line_faults(run);
        for (int trial = 0; trial < 20; trial++) {
            // One to five frames covers both sides of the limit in shift3.blif, where a fault on
            // the input needs four frames to show at the output.
            int length = 1 + (int)(random() % 5);
            sequence_t* test = atpg_new_sequence(length);
            std::vector<std::map<std::string, word_t>> frames;
            for (int f = 0; f < length; f++) {
                unsigned* vector = atpg_new_vector(sim->n_real_pi, 0);
                std::map<std::string, word_t> frame;
                int k = 0;
                lsGen_t* gen;
                node_t* pi;
                foreach_primary_input(run.network, gen, pi) {
                    // Latch outputs are listed among the primary inputs too. They have no place in
                    // a test vector, so k advances for real inputs only.
                    if (!network_is_real_pi(run.network, pi))
                        continue;
                    bool one = random() % 2;
                    vector[k++] = one ? ~0u : 0;
                    frame[pi->name] = one ? ~(word_t)0 : 0;
                }
                array_store_last(unsigned*, test->vectors, vector);
                frames.push_back(frame);
            }
            for (lsHandle_t* item = faults->first; item; item = item->next) {
                fault_t* fault = (fault_t*)item->data;
                // Each input word is all zeros or all ones, so the parallel patterns are copies of
                // one another and bit 0 speaks for them all.
                bool expected =
                    (atpg_test::sequence_detecting(run.network, frames, line_of(fault)) & 1) != 0;
                ASSERT_EQ(expected ? 1 : 0, atpg_verify_test(sim, fault, test))
                    << file << " " << trial << describe(fault);
            }
            atpg_free_sequence(test);
        }
        lsDestroy(faults, (lsFreeFn)free_fault);
    }
}

TEST(AtpgFaultSimulation, FaultParallelBatchesOfThirtyOne) {
    std::mt19937 random(8);
    AtpgRun run(atpg_test::random_network(random, 8, 30));
    lsList_t* faults = all_line_faults(run);
    // Forty faults exceed one batch of 31, so a second batch with the remaining 9 has to run. The
    // assertion makes sure the loop below never takes from an empty list.
    ASSERT_GT(lsLength(faults), 40);
    /* the first 40 faults */
    lsList_t* forty = lsCreate();
    for (int i = 0; i < 40; i++) {
        fault_t* fault;
        // The fault is moved, not copied: it is on one list at a time, so freeing the three lists
        // at the end releases each fault once.
        lsDelBegin(faults, (lsGeneric*)&fault);
        lsNewEnd(forty, (lsGeneric)fault, nullptr);
    }
    sequence_t* test = atpg_new_sequence(1);
    unsigned* vector = atpg_new_vector(run.sim->n_real_pi, 0);
    std::map<std::string, word_t> words;
    int k = 0;
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(run.network, gen, pi) {
        bool one = random() % 2;
        vector[k++] = one ? ~0u : 0;
        words[pi->name] = one ? ~(word_t)0 : 0;
    }
    array_store_last(unsigned*, test->vectors, vector);
    atpg_test::Evaluator evaluator(run.network);
    std::set<fault_t*> expected;
    for (lsHandle_t* item = forty->first; item; item = item->next)
        if (evaluator.detecting(words, line_of((fault_t*)item->data)) & 1)
            expected.insert((fault_t*)item->data);
    // With nothing to detect, the comparisons below would hold even for a simulator that does
    // nothing.
    ASSERT_FALSE(expected.empty());
    lsList_t* detected = seq_single_sequence_simulate(run.sim, test, forty);
    std::set<fault_t*> found;
    for (lsHandle_t* item = detected->first; item; item = item->next) {
        fault_t* fault = (fault_t*)item->data;
        found.insert(fault);
        EXPECT_EQ(FAULT_TESTED, fault->status);
        EXPECT_EQ(test, fault->sequence);
    }
    EXPECT_EQ(expected, found);
    EXPECT_EQ((int)expected.size(), test->used);
    // Detected and remaining faults must add up to the 40 given; a fault lost or listed twice
    // between the batches would break the sum.
    EXPECT_EQ(40, lsLength(detected) + lsLength(forty));
    lsDestroy(detected, (lsFreeFn)free_fault);
    lsDestroy(forty, (lsFreeFn)free_fault);
    lsDestroy(faults, (lsFreeFn)free_fault);
    atpg_free_sequence(test);
}

TEST(AtpgFaultSimulation, CoverageMessage) {
    AtpgRun run(read_fixture("red.blif"), false, {"-v", "1"});
    // The list of tested faults is created by hand for this direct call and holds nothing of its
    // own to free afterwards. The message is expected even when the count is zero.
    run.info->tested_faults = lsCreate();
    std::string out =
        quor_test::quor_streams_of([&] { fault_simulate(run.info, run.sim, nullptr, 0); }).first;
    EXPECT_EQ("fault simulation covered 0\n", out);
    lsDestroy(run.info->tested_faults, nullptr);
}

/* ------------------------------------------------------------------------ */
/* Random tests and the test set                                             */
/* ------------------------------------------------------------------------ */

TEST(AtpgRandomTests, StopRule) {
    // The same counter is passed to each call, so the answer depends on the yields before it as
    // well as on the current one: 5 and 3 still let the generator go on, while 2 straight after 3
    // ends it.
    int low_yield = 0;
    std::vector<bool> goes_on;
    for (int detected : {12, 5, 11, 3, 2})
        goes_on.push_back(rtg_goes_on(detected, &low_yield));
    EXPECT_EQ(std::vector<bool>({true, true, true, true, false}), goes_on);
}

TEST(AtpgRandomTests, EasyFaultsFallInTheFirstPass) {
    AtpgRun run(read_fixture("g_plain.blif"));
    run.info->atpg_opt->rtg_depth = 1;
    int count = 0;
    lsList_t* covered = atpg_random_cover(run.info, run.sim, nullptr, 1, &count);
    EXPECT_EQ(0, lsLength(run.info->faults));
    EXPECT_EQ(3, lsLength(covered));
    EXPECT_EQ(count, run.info->tests->num_entries);
    // With three faults in all, more than three tests would mean that one was stored without
    // covering anything new.
    EXPECT_LE(count, 3);
    for (lsHandle_t* item = covered->first; item; item = item->next) {
        fault_t* fault = (fault_t*)item->data;
        EXPECT_EQ(1, fault->is_covered);
        ASSERT_NE(nullptr, fault->sequence);
        EXPECT_EQ(1, array_length(fault->sequence->vectors));
    }
    // The covered faults only point to their sequences. The tests themselves belong to the test
    // set and are released separately by the next call.
    lsDestroy(covered, (lsFreeFn)free_fault);
    atpg_free_tests(run.info);
}

sequence_t* one_vector_test(int index, unsigned a, unsigned b) {
    sequence_t* test = atpg_new_sequence(1);
    unsigned* vector = atpg_new_vector(2, 0);
    vector[0] = a;
    vector[1] = b;
    array_store_last(unsigned*, test->vectors, vector);
    test->index = index;
    return test;
}

TEST(AtpgRandomTests, ReverseSimulationKeepsTheNewestTests) {
    for (int product : {1, 0}) {
        AtpgRun run(read_fixture("g_plain.blif"));
        run.info->atpg_opt->use_product_machines = product;
        /* f = a + b: faults (b, 0), (a, 1), (a, 0) */
        sequence_t* older = one_vector_test(1, 0, 0); // detects (a, 1)
        sequence_t* newer = one_vector_test(2, 0, 0);
        sequence_t* a_test = one_vector_test(3, ~0u, 0);
        for (sequence_t* test : {older, newer, a_test})
            atpg_tests_add(run.info, test);
        // The newest test goes first: a_test takes (a, 0), since f falls from 1 to 0. Then newer
        // takes (a, 1), and older, with the same vector, finds nothing left to detect and is
        // dropped. This leaves indexes 2 and 3.
        reverse_fault_simulate(run.info, run.sim);
        array_t* kept = atpg_tests_in_order(run.info);
        std::set<int> indexes;
        for (int t = 0; t < array_length(kept); t++)
            indexes.insert(array_item(sequence_t*, kept, t)->index);
        array_free(kept);
        EXPECT_EQ(std::set<int>({2, 3}), indexes);
        /* (b, 0) needs b = 1: no test has it */
        EXPECT_EQ(product ? 1 : 0, lsLength(run.info->faults)) << product;
        atpg_free_tests(run.info);
    }
}

TEST(AtpgRandomTests, OldTestsDropTheFaultsTheyStillDetect) {
    for (auto recheck : {atpg_simulate_old_sequences, atpg_comb_simulate_old_sequences}) {
        AtpgRun run(read_fixture("red.blif"));
        std::vector<fault_t*> faults = run.faults();
        /* the test set: "1 0", "0 1" and the all-ones vector of unused bits */
        sequence_t* t10 = one_vector_test(1, ~0u, 0);
        sequence_t* t01 = one_vector_test(2, 0, ~0u);
        sequence_t* t11 = one_vector_test(3, ~0u, ~0u);
        for (sequence_t* test : {t10, t01, t11})
            atpg_tests_add(run.info, test);
        /* a recorded test for (y, a, 0) */
        st_table_t* patterns = st_init_table(st_fpcmp, st_fphash);
        fault_pattern_t key = fault_pattern_of(faults[0]->node, faults[0]->fanin, 0);
        // The table keeps the address of the local key, so key has to stay in scope until
        // st_free_table.
        st_insert(patterns, (char*)&key, (char*)t10);

        std::vector<std::map<std::string, word_t>> vectors = {
            {{"a", ~0ull}, {"b", 0}}, {{"a", 0}, {"b", ~0ull}}, {{"a", ~0ull}, {"b", ~0ull}}};
        atpg_test::Evaluator evaluator(run.network);
        std::vector<std::string> expected_left;
        for (fault_t* fault : faults) {
            bool detected = false;
            for (const auto& vector : vectors)
                detected = detected || (evaluator.detecting(vector, line_of(fault)) & 1);
            if (!detected)
                expected_left.push_back(describe(fault));
        }
        lsList_t* more = lsCreate();
        recheck(run.info, run.sim, nullptr, patterns, more);
        // The descriptions are compared in order, so the faults that stay must also keep their
        // original sequence on the list.
        EXPECT_EQ(expected_left, atpg_test::describe_all(run.info->faults));
        EXPECT_FALSE(expected_left.empty());
        lsDestroy(more, (lsFreeFn)free_fault);
        st_free_table(patterns);
        atpg_free_tests(run.info);
    }
}

// A solution with a free input: the test has 1 there and the bit is set
// in word vector 0; without faults the simulation only runs the good
// machine.
TEST(AtpgFaultSimulation, CombinationalTestOfASolution) {
    AtpgRun run(read_fixture("red.blif"));
    std::map<std::string, int> vector;
    fault_t* fault = run.faults()[0];
    ASSERT_EQ(SAT_SATISFIABLE, run.solve(fault, &vector));
    int n = array_length(run.sim->sat_vars);
    // The test is read from the solution just found, so solve has to come first. The 5 selects the
    // bit of the word vectors that receives this test.
    sequence_t* test = derive_comb_test(run.sim, n, 5);
    unsigned* words = array_item(unsigned*, run.sim->word_vectors, 0);
    unsigned* values = array_item(unsigned*, test->vectors, 0);
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(run.network, gen, pi) {
        int position = -1;
        st_lookup_int(run.sim->index_table, (char*)pi, &position);
        int expected = vector.count(pi->name) ? vector[pi->name] : 1;
        // The stored test fills whole words, so an input at 1 reads as ~0u, while the shared word
        // vectors carry the same value in bit 5 alone.
        EXPECT_EQ(expected ? ~0u : 0u, values[position]) << pi->name;
        EXPECT_EQ((unsigned)expected, (words[position] >> 5) & 1u) << pi->name;
    }
    atpg_free_sequence(test);
    lsList_t* none = lsCreate();
    lsList_t* detected =
        atpg_comb_single_fault_simulate(run.sim, nullptr, run.sim->word_vectors, none);
    EXPECT_EQ(0, lsLength(detected));
    lsDestroy(detected, nullptr);
    lsDestroy(none, nullptr);
}

/* ------------------------------------------------------------------------ */
/* Justification checks and random propagation                               */
/* ------------------------------------------------------------------------ */

struct StatePair {
    // The record is zeroed and gets only the four arrays set up below, so it suits just those
    // functions that need nothing else from it. The state arrays start empty and prop_frames has
    // no frames yet.
    seq_info_t seq = {};
    StatePair(int latches, int frames, int width) {
        seq.pair_state_hi = array_make(int, latches);
        seq.pair_state_lo = array_make(int, latches);
        seq.just_frames = word_frames(frames, width, 0);
        seq.prop_frames = word_frames(0, width, 0);
    }
    ~StatePair() {
        array_free(seq.pair_state_hi);
        array_free(seq.pair_state_lo);
        free_frames(seq.just_frames);
        free_frames(seq.prop_frames);
    }
    // The hi array holds the latches of the fault-free machine and lo those of the faulty one, so
    // the fault sits in the state wherever the two differ.
    std::vector<int> hi() const { return values(seq.pair_state_hi); }
    std::vector<int> lo() const { return values(seq.pair_state_lo); }
    static std::vector<int> values(array_t* a) {
        std::vector<int> v;
        for (int i = 0; i < array_length(a); i++)
            v.push_back(array_item(int, a, i));
        return v;
    }
};

TEST(AtpgJustification, MinimumJustificationAndRandomPropagation) {
    AtpgRun run(read_fixture("shift3.blif"));
    fault_t* fault = new_fault(network_find_node(run.network, "a"), nullptr, 0, run.info);
    StatePair pair(3, 1, 1);

    /* a = 0: the fault shows nowhere */
    EXPECT_EQ(-1, get_min_just_sequence(run.sim, fault, &pair.seq));

    /* a = 1: its effect reaches q1 after one frame */
    array_item(unsigned*, pair.seq.just_frames, 0)[0] = ~0u;
    // The input is 1 in the good machine and 0 in the faulty one, so q1 differs after this frame.
    // Nothing has reached f yet, which is why the fault does not count as covered.
    EXPECT_EQ(1, get_min_just_sequence(run.sim, fault, &pair.seq));
    EXPECT_EQ(0, fault->is_covered);
    EXPECT_EQ(std::vector<int>({1, 0, 0}), pair.hi());
    EXPECT_EQ(std::vector<int>({0, 0, 0}), pair.lo());

    /* from there random frames carry it to f in the third frame */
    int length = random_propagate(fault, run.info, run.sim, &pair.seq);
    // Starting in q1, the effect moves to q2 in the first frame and to q3 in the second, and f
    // shows it in the third. With the one justification frame that makes a test of 4 vectors.
    EXPECT_EQ(3, length);
    // The array may hold more frames than were needed, so the returned length, not the array's
    // size, says how many belong to the test.
    ASSERT_GE(array_length(pair.seq.prop_frames), 3);
    sequence_t* test = derive_test_sequence(run.sim, &pair.seq, 1, length, 1, 0);
    EXPECT_EQ(4, array_length(test->vectors));
    EXPECT_EQ(1, atpg_verify_test(run.sim, fault, test));
    atpg_free_sequence(test);

    /* the whole sequence with the fault: the final states */
    array_t* frames = word_frames(2, 1, ~0u);
    // The run starts from the reset state, not from the states left in pair: two frames of a = 1
    // fill q1 and q2 only. Continuing from the earlier 1, 0, 0 would have set q3 as well.
    simulate_entire_sequence(run.sim, fault, &pair.seq, frames);
    EXPECT_EQ(std::vector<int>({1, 1, 0}), pair.hi());
    EXPECT_EQ(std::vector<int>({0, 0, 0}), pair.lo());
    free_frames(frames);
    free_fault(fault);
}

} // namespace
