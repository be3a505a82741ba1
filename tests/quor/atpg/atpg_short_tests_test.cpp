// The short_tests command: its results under every option on the latched
// fixtures, the vectors printed before each tested fault, tests made by
// traversal alone, the time limit and the command table; and the internal
// start states: recording, product start states, justification from them,
// stored tests used as prefixes and taken off their state's list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>
#include <string>

#include "../quor_streams.h"
#include "atpg_test_support.h"
#include "avl/avl.h"
#include "command/command_internal.h"
#include "util/util.h"

namespace {

using atpg_test::file_text;
using atpg_test::read_fixture;
using atpg_test::run_lines;

const bool started = atpg_test::start_once();

std::string temp_name(const char* base) {
    return testing::TempDir() + "short_" + std::to_string(getpid()) + "_" + base;
}

struct results_t {
    int faults = -1, tested = -1, redundant = -1, untested = -1;
};

// The first results line of a run's output.
results_t results_of(const std::string& out) {
    results_t r;
    std::size_t at = out.find("faults: ");
    if (at != std::string::npos)
        sscanf(out.c_str() + at, "faults: %d\ttested: %d\tredundant: %d\tuntested: %d", &r.faults,
               &r.tested, &r.redundant, &r.untested);
    return r;
}

/* ------------------------------------------------------------------------ */
/* The command                                                               */
/* ------------------------------------------------------------------------ */

TEST(ShortTestsCommand, ResultsAddUpUnderEveryOption) {
    const struct {
        const char* fixture;
        const char* options;
    } cases[] = {
        {"cnt.blif", ""},     {"cnt.blif", "-V"}, {"cnt.blif", "-i"},    {"cnt.blif", "-r"},
        {"cnt.blif", "-f"},   {"cnt.blif", "-F"}, {"cnt.blif", "-V -r"}, {"cnt.blif", "-i -V"},
        {"lq.blif", ""},      {"lq.blif", "-V"},  {"lq.blif", "-i"},     {"lq.blif", "-r"},
        {"lq.blif", "-f -F"},
    };
    for (const auto& c : cases) {
        network_t* network = read_fixture(c.fixture);
        auto result = run_lines(&network, {std::string("short_tests -v 1 ") + c.options});
        EXPECT_EQ(0, result.second) << c.fixture << " " << c.options;
        results_t r = results_of(result.first);
        EXPECT_GT(r.faults, 0) << c.fixture << " " << c.options;
        EXPECT_EQ(r.faults, r.tested + r.redundant + r.untested)
            << c.fixture << " " << c.options << "\n"
            << result.first;
        if (!strchr(c.options, 'r')) {
            EXPECT_NE(std::string::npos, result.first.find("\n0 faults covered by RTG\n"))
                << c.fixture << " " << c.options;
        }
        network_free(network);
    }
}

TEST(ShortTestsCommand, PatternFileOfTheCounter) {
    network_t* network = read_fixture("cnt.blif");
    std::string pat = temp_name("s.pat");
    auto result = run_lines(&network, {"short_tests -v 1 " + pat});
    EXPECT_EQ(0, result.second);
    EXPECT_NE(std::string::npos, result.first.find("23 total faults\n0 faults covered by RTG\n"))
        << result.first;
    results_t r = results_of(result.first);
    EXPECT_EQ(r.faults, r.tested + r.redundant + r.untested);
    std::string text = file_text(pat);
    EXPECT_EQ(0u, text.find("atpg test sequences for cnt\ninputs:\nen \n\n")) << text;
    remove(pat.c_str());
    network_free(network);
}

// At verbosity 3 each "Tested" line follows its test: one line per frame,
// then an empty line, after the fault's line.
TEST(ShortTestsCommand, VectorsBeforeEveryTestedFault) {
    for (const char* fixture : {"cnt.blif", "lq.blif"}) {
        network_t* network = read_fixture(fixture);
        std::string out = run_lines(&network, {"short_tests -v 3"}).first;
        std::istringstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        int tested = 0;
        for (std::size_t i = 0; i < lines.size(); i++) {
            if (lines[i] != "Tested")
                continue;
            tested++;
            ASSERT_GE(i, 3u);
            EXPECT_EQ("", lines[i - 1]) << fixture;
            std::size_t k = i - 2;
            int frames = 0;
            while (k > 0 && (lines[k] == "0 " || lines[k] == "1 ")) {
                frames++;
                k--;
            }
            EXPECT_GT(frames, 0) << fixture << " line " << i;
            EXPECT_EQ(0u, lines[k].find("S_A_")) << fixture << " line " << i;
        }
        EXPECT_GT(tested, 0) << fixture;
        network_free(network);
    }
}

// With -V and without -r the faults random sequences cover are tested by
// traversal: no test comes from random patterns, and all count as tested.
// Without fault simulation every fault gets a traversal of its own.
TEST(ShortTestsCommand, EveryTestByTraversal) {
    for (const char* fixture : {"cnt.blif", "lq.blif"}) {
        for (const char* options : {"-V -v 2 -F", "-V -v 2 -F -f"}) {
            network_t* network = read_fixture(fixture);
            std::string out = run_lines(&network, {std::string("short_tests ") + options}).first;
            results_t r = results_of(out);
            EXPECT_EQ(r.faults, r.tested) << out;
            EXPECT_NE(std::string::npos, out.find("tested by RTG: 0\n")) << out;
            EXPECT_EQ(std::string::npos, out.find("RTG: covered")) << out;
            int verifications = -1, untested_main = -1, tests = -1;
            std::size_t at = out.find("untested by main loop: ");
            ASSERT_NE(std::string::npos, at);
            sscanf(out.c_str() + at, "untested by main loop: %d\tverifications performed: %d",
                   &untested_main, &verifications);
            at = out.find("number of tests in test set: ");
            ASSERT_NE(std::string::npos, at);
            sscanf(out.c_str() + at, "number of tests in test set: %d", &tests);
            /* every fault went to traversal; each test came from one */
            EXPECT_EQ(r.faults, untested_main) << out;
            EXPECT_LE(tests, verifications) << out;
            if (strstr(options, "-f")) {
                EXPECT_LE(r.faults, verifications) << out;
            }
            network_free(network);
        }
    }
}

TEST(ShortTestsCommand, TimeLimit) {
    network_t* network = read_fixture("cnt.blif");
    std::string pat = temp_name("t.pat");
    util_time_limit_expire_next();
    auto result = run_lines(&network, {"short_tests -T 5 " + pat});
    EXPECT_EQ("timeout occurred after 5 seconds\n", result.first);
    EXPECT_EQ(1, result.second);
    EXPECT_EQ("ok \n", run_lines(&network, {"echo ok"}).first);
    remove(pat.c_str());
    network_free(network);
}

TEST(ShortTestsCommand, RegisteredAfterTheOtherTwo) {
    const struct {
        const char* name;
        command_fp_t handler;
    } commands[] = {{"atpg", com_atpg},
                    {"red_removal", com_redundancy_removal},
                    {"short_tests", com_short_tests}};
    for (const auto& c : commands) {
        char* value = nullptr;
        ASSERT_TRUE(avl_lookup(command_table, c.name, &value)) << c.name;
        command_descr_t* descr = (command_descr_t*)value;
        EXPECT_EQ(c.handler, descr->command_fp) << c.name;
        EXPECT_NE(0, descr->changes_network) << c.name;
    }
}

/* ------------------------------------------------------------------------ */
/* Internal start states                                                     */
/* ------------------------------------------------------------------------ */

// A run's records set up as short_tests does it, up to the traversal,
// without random tests or random propagation.
struct ShortRun {
    atpg_test::AtpgRun run;
    seq_info_t* seq;

    explicit ShortRun(network_t* network) : run(network, false, {"-r", "-R"}) {
        run.info->atpg_opt->use_internal_states = 1;
        seq = atpg_seq_info_init(run.info);
        EXPECT_EQ(1, seq_setup(seq, run.info));
        EXPECT_EQ(1, seq_product_setup(run.info, seq, network));
        copy_orig_bdds(seq);
        atpg_product_setup_seq_info(seq);
        record_reset_state(seq, run.info);
        EXPECT_EQ(1, calculate_reachable_states(seq));
        atpg_setup_seq_info(run.info, seq, array_length(seq->good_rings));
    }
    ~ShortRun() {
        atpg_free_tests(run.info);
        seq_info_product_free(seq);
        seq_info_free(run.info, seq);
    }

    // A test of one-input vectors, in the test set.
    sequence_t* test(const std::vector<int>& bits) {
        sequence_t* t = atpg_new_sequence(0);
        for (int b : bits)
            array_store_last(unsigned*, t->vectors, atpg_new_vector(1, b ? ~0u : 0u));
        atpg_tests_add(run.info, t);
        return t;
    }
    std::vector<int> bits(sequence_t* t) {
        std::vector<int> out;
        for (int f = 0; f < array_length(t->vectors); f++)
            out.push_back(array_item(unsigned*, t->vectors, f)[0] ? 1 : 0);
        return out;
    }
    array_t* values(const std::vector<int>& v) {
        array_t* a = array_make(int, (int)v.size());
        for (int x : v)
            array_store_last(int, a, x);
        return a;
    }
    bdd_t* state(const std::vector<int>& v) {
        array_t* a = values(v);
        bdd_t* s = convert_state_to_bdd(seq, a);
        array_free(a);
        return s;
    }
    bdd_t* pair(const std::vector<int>& v) {
        array_t* a = values(v);
        bdd_t* p = convert_states_to_product_bdd(seq, a, a);
        array_free(a);
        return p;
    }
    // The union of the pairs (s, s) of the given states.
    bdd_t* pairs(const std::vector<std::vector<int>>& states) {
        bdd_t* all = bdd_zero(seq->product_range->manager);
        for (const auto& s : states) {
            bdd_t* p = pair(s);
            bdd_t* both = bdd_or(all, p, 1, 1);
            bdd_free(all);
            bdd_free(p);
            all = both;
        }
        return all;
    }
    void set_internal_states(bdd_t* states) {
        bdd_free(seq->internal_states);
        seq->internal_states = states;
    }
    bool contains(bdd_t* set, bdd_t* state) {
        bool in = bdd_leq(state, set, 1, 1);
        bdd_free(state);
        return in;
    }
    int list_length(const char* key) {
        char* list = nullptr;
        return st_lookup(seq->internal_state_table, key, &list) ? lsLength((lsList_t*)list) : -1;
    }
    bool in_test_set(sequence_t* t) {
        array_t* all = atpg_tests_in_order(run.info);
        bool found = false;
        for (int i = 0; i < array_length(all); i++)
            found = found || array_item(sequence_t*, all, i) == t;
        array_free(all);
        return found;
    }
    fault_t* fault_on(const char* node, int value) {
        for (fault_t* f : run.faults())
            if (strcmp(node_name(f->node), node) == 0 && f->value == value)
                return f;
        std::string names;
        for (fault_t* f : run.faults())
            names += atpg_test::describe(f) + " ";
        ADD_FAILURE() << node << ": " << names;
        return nullptr;
    }
};

// A new state gets a list and its pair; a known state with tests gets the
// test in front; the reset state's empty list stays empty.
TEST(InternalStates, UpdateOfProductStartStates) {
    ShortRun s(read_fixture("cnt.blif"));
    ASSERT_EQ(1, construct_product_start_states(s.seq, 2));

    /* (q0, q1) = (1, 0) after one counting step: a new state */
    sequence_t* first = s.test({1});
    update_product_start_states(2, s.seq, first, s.run.sim);
    EXPECT_EQ(1, s.list_length("10"));
    bdd_t* expected = s.pairs({{0, 0}, {1, 0}});
    EXPECT_TRUE(bdd_equal(expected, s.seq->product_start_states));

    /* the same state again: in front of the list, the set unchanged */
    sequence_t* second = s.test({0, 1, 0});
    update_product_start_states(2, s.seq, second, s.run.sim);
    EXPECT_EQ(2, s.list_length("10"));
    EXPECT_EQ(second, stored_prefix(s.seq, "10"));
    EXPECT_TRUE(bdd_equal(expected, s.seq->product_start_states));

    /* back in the reset state: its empty list stays empty */
    sequence_t* round = s.test({1, 1, 1, 1});
    update_product_start_states(2, s.seq, round, s.run.sim);
    EXPECT_EQ(0, s.list_length("00"));
    EXPECT_EQ(nullptr, stored_prefix(s.seq, "00"));
    EXPECT_TRUE(bdd_equal(expected, s.seq->product_start_states));
    bdd_free(expected);

    /* the main loop's form records into the internal states */
    sequence_t* third = s.test({1, 1});
    record_internal_state(s.seq, third, s.run.sim);
    EXPECT_EQ(1, s.list_length("01"));
    EXPECT_TRUE(s.contains(s.seq->internal_states, s.state({0, 1})));
    EXPECT_FALSE(s.contains(s.seq->internal_states, s.state({1, 1})));
}

// Every state of the internal states, given with undetermined latches too,
// becomes exactly one pair (s, s).
TEST(InternalStates, ProductStartStatesFromInternalStates) {
    ShortRun s(read_fixture("cnt.blif"));
    bdd_t* some = s.state({2, 1}); /* q1 = 1, q0 either */
    bdd_t* states = bdd_or(s.seq->internal_states, some, 1, 1);
    bdd_free(some);
    s.set_internal_states(states);
    ASSERT_EQ(1, construct_product_start_states(s.seq, 2));
    bdd_t* expected = s.pairs({{0, 0}, {0, 1}, {1, 1}});
    EXPECT_TRUE(bdd_equal(expected, s.seq->product_start_states));
    bdd_free(expected);
}

// Justification from the internal states: ring 0 is the internal states
// themselves, and the rings are recomputed from them.
TEST(InternalStates, JustificationFromInternalStates) {
    ShortRun s(read_fixture("cnt.blif"));
    bdd_t* extra = s.state({0, 1});
    bdd_t* states = bdd_or(s.seq->internal_states, extra, 1, 1);
    bdd_free(extra);
    s.set_internal_states(states);

    /* (0, 1) is an internal state: frame 0, traced from itself */
    bdd_t* excitation = s.state({0, 1});
    EXPECT_EQ(0, internal_states_seq_state_justify(s.run.info, s.seq, excitation));
    ASSERT_NE(nullptr, s.seq->trace_start);
    EXPECT_TRUE(bdd_equal(excitation, s.seq->trace_start));
    EXPECT_TRUE(bdd_equal(s.seq->internal_states, array_item(bdd_t*, s.seq->good_rings, 0)));
    bdd_free(excitation);

    /* (1, 1): one step from (0, 1), three from the reset state */
    excitation = s.state({1, 1});
    EXPECT_EQ(1, internal_states_seq_state_justify(s.run.info, s.seq, excitation));
    EXPECT_TRUE(s.contains(s.seq->trace_start, s.state({0, 1})));
    EXPECT_EQ(~0u, array_item(unsigned*, s.seq->just_frames, 0)[0]);
    EXPECT_TRUE(s.contains(array_item(bdd_t*, s.seq->good_rings, 1), s.state({1, 1})));
    bdd_free(excitation);

    /* a state reached from nowhere: -1 */
    bdd_t* none = bdd_zero(s.seq->good_range->manager);
    EXPECT_EQ(-1, internal_states_seq_state_justify(s.run.info, s.seq, none));
    bdd_free(none);
}

// sticky.blif: q' = q + a, y = q a. A stored test leading into q = 1 is put
// in front of a test that needs q = 1 and, once used, leaves its state's
// list and the test set; the state then leaves the internal states.
TEST(InternalStates, StoredPrefixUsedAndConsumed) {
    ShortRun s(read_fixture("sticky.blif"));
    sequence_t* prefix = s.test({1, 0, 0});
    record_internal_state(s.seq, prefix, s.run.sim);
    ASSERT_EQ(1, s.list_length("1"));

    fault_t* fault = s.fault_on("{y}", 0);
    ASSERT_NE(nullptr, fault);
    sequence_t* test = generate_test(fault, s.run.info, s.run.sim, s.seq, nullptr, 0);
    ASSERT_NE(nullptr, test);
    EXPECT_EQ(FAULT_TESTED, fault->status);
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), s.bits(test));
    EXPECT_EQ(1, atpg_verify_test(s.run.sim, fault, test));
    EXPECT_EQ(nullptr, s.seq->trace_start);

    /* the prefix is gone: list, test set, internal state */
    EXPECT_EQ(-1, s.list_length("1"));
    EXPECT_FALSE(s.in_test_set(prefix));
    EXPECT_FALSE(s.contains(s.seq->internal_states, s.state({1})));
    EXPECT_TRUE(s.contains(s.seq->internal_states, s.state({0})));
    atpg_free_sequence(test);
}

// A stored prefix that already shows the fault: the fault is simulated over
// the whole prefix, and the test would continue from the prefix's end (m is
// the prefix length); here both machines end in q = 1, so nothing follows.
TEST(InternalStates, FaultShownInsideThePrefix) {
    ShortRun s(read_fixture("sticky.blif"));
    sequence_t* prefix = s.test({1, 1, 0});
    record_internal_state(s.seq, prefix, s.run.sim);
    fault_t* fault = s.fault_on("{y}", 0);
    ASSERT_NE(nullptr, fault);
    sequence_t* test = generate_test(fault, s.run.info, s.run.sim, s.seq, nullptr, 0);
    EXPECT_EQ(nullptr, test);
    EXPECT_EQ(0, fault->is_covered);
    EXPECT_EQ(FAULT_UNTESTED, fault->status);
    /* the states after all three frames, not after the detecting one */
    EXPECT_EQ(1, array_item(int, s.seq->pair_state_hi, 0));
    EXPECT_EQ(1, array_item(int, s.seq->pair_state_lo, 0));
    /* unused prefixes stay */
    EXPECT_EQ(1, s.list_length("1"));
    EXPECT_TRUE(s.in_test_set(prefix));
}

// Traversal from the product start states: a trace that starts in a stored
// state gets the stored test in front and is kept only when the whole test
// detects the fault.
TEST(InternalStates, TraversalTestBehindAStoredPrefix) {
    /* a stored test that really ends in q = 1 */
    {
        ShortRun s(read_fixture("sticky.blif"));
        sequence_t* prefix = s.test({1, 0, 0});
        record_internal_state(s.seq, prefix, s.run.sim);
        ASSERT_EQ(1, construct_product_start_states(s.seq, 1));
        fault_t* fault = s.fault_on("{y}", 0);
        ASSERT_NE(nullptr, fault);
        sequence_t* test = generate_test_using_verification(fault, s.run.info, s.run.sim, s.seq, 0);
        ASSERT_NE(nullptr, test);
        EXPECT_EQ(FAULT_TESTED, fault->status);
        EXPECT_EQ((std::vector<int>{1, 0, 0, 1}), s.bits(test));
        EXPECT_EQ(-1, s.list_length("1"));
        EXPECT_FALSE(s.in_test_set(prefix));
        EXPECT_FALSE(s.contains(s.seq->product_start_states, s.pair({1})));
        EXPECT_EQ(nullptr, s.seq->trace_start);
        atpg_free_sequence(test);
    }
    /* a stored test under q = 1 that ends in q = 0: refused, kept */
    {
        ShortRun s(read_fixture("sticky.blif"));
        sequence_t* wrong = s.test({0});
        lsList_t* list = lsCreate();
        lsNewBegin(list, (lsGeneric)wrong, nullptr);
        st_insert(s.seq->internal_state_table, util_strsav("1"), (char*)list);
        bdd_t* stored = s.state({1});
        s.set_internal_states(bdd_or(s.seq->internal_states, stored, 1, 1));
        bdd_free(stored);
        ASSERT_EQ(1, construct_product_start_states(s.seq, 1));
        fault_t* fault = s.fault_on("{y}", 0);
        ASSERT_NE(nullptr, fault);
        EXPECT_EQ(nullptr,
                  generate_test_using_verification(fault, s.run.info, s.run.sim, s.seq, 0));
        EXPECT_EQ(FAULT_UNTESTED, fault->status);
        EXPECT_EQ(1, s.list_length("1"));
        EXPECT_TRUE(s.in_test_set(wrong));
    }
}

} // namespace
