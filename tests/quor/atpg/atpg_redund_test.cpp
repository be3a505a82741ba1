// The red_removal command: remembered patterns, the removal of one
// redundancy, the order of faults aborted before, combinational runs of a
// latched network, and the time limit between passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../quor_streams.h"
#include "atpg_test_support.h"
#include "util/util.h"

namespace {

using atpg_test::run_lines;
using atpg_test::AtpgRun;
using atpg_test::read_fixture;

const bool started = atpg_test::start_once();

fault_t* find_fault(AtpgRun& run, const char* node, const char* fanin, int value) {
    for (fault_t* f : run.faults())
        if (strcmp(f->node->name, node) == 0 && f->value == value &&
            (fanin ? f->fanin && strcmp(f->fanin->name, fanin) == 0 : !f->fanin))
            return f;
    ADD_FAILURE() << node;
    return nullptr;
}

TEST(AtpgRedund, SavedPatternsAndOneRemoval) {
    AtpgRun run(read_fixture("red.blif"));
    st_table_t* old_tests = st_init_table(st_fpcmp, st_fphash);
    st_table_t* retry_last = st_init_table(st_fpcmp, st_fphash);
    fault_t* fault = find_fault(run, "x", "a", 0);
    sequence_t* first = atpg_new_sequence(0);
    sequence_t* second = atpg_new_sequence(0);
    for (sequence_t* test : {first, second}) {
        fault->sequence = test;
        save_fault_pattern(old_tests, retry_last, fault);
        fault_pattern_t key = fault_pattern_of(fault->node, fault->fanin, fault->value);
        char* stored = nullptr;
        EXPECT_TRUE(st_lookup(old_tests, (char*)&key, &stored));
        EXPECT_EQ((char*)test, stored);
        EXPECT_EQ(1, old_tests->num_entries);
        EXPECT_EQ(1, retry_last->num_entries);
    }
    fault->sequence = nullptr;
    for (st_table_t* table : {old_tests, retry_last}) {
        st_generator_t* gen = st_init_gen(table);
        char* key;
        while (st_gen(gen, &key, nullptr))
            FREE(key);
        st_free_gen(gen);
        st_free_table(table);
    }
    atpg_free_sequence(first);
    atpg_free_sequence(second);

    /* b stuck at 0 on its output: every fanout reads the constant */
    int rebuild = 7;
    fault_t* b0 = find_fault(run, "b", nullptr, 0);
    fault_t* b1 = find_fault(run, "b", nullptr, 1);
    node_t* b = b0->node;
    EXPECT_EQ(0, remove_redundancy(run.network, run.sim, b0, &rebuild));
    EXPECT_EQ(0, rebuild);
    EXPECT_EQ(0, node_num_fanout(b));
    network_t* original = read_fixture("red.blif");
    network_t* changed = run.network;
    std::string out = run_lines(&changed, {"verify -v " + atpg_test::data_path("red.blif")}).first;
    EXPECT_EQ("Networks compared equal.\n", out);
    network_free(original);

    /* an input without fanout: nothing to remove */
    EXPECT_EQ(1, remove_redundancy(run.network, run.sim, b1, &rebuild));
    EXPECT_EQ(0, rebuild);
}

int abort_c0(fault_t* fault) {
    return strcmp(fault->node->name, "c") == 0 && !fault->fanin && fault->value == 0;
}

// red2.blif holds two copies of red.blif's logic (f over a, b and g over
// c, d). The fault c stuck at 0, aborted, is met in the pass that clears
// g; every later pass holds it back from its first loop (where the next
// removal happens), and the old tests finally detect it.
TEST(AtpgRedund, AbortedFaultHeldBackInLaterPasses) {
    network_t* network = read_fixture("red2.blif");
    atpg_abort_hook = abort_c0;
    std::string out = run_lines(&network, {"red_removal -r -v 1"}).first;
    atpg_abort_hook = nullptr;
    const std::string line = "S_A_0: NODE: c \tOUTPUT\n";
    std::size_t aborted = out.find(line + "Untested\n");
    ASSERT_NE(std::string::npos, aborted) << out;
    EXPECT_EQ(aborted, out.rfind(line)) << out;
    std::size_t next_pass = out.find("total faults\n", aborted);
    ASSERT_NE(std::string::npos, next_pass) << out;
    EXPECT_NE(std::string::npos, out.find("Redundant\n", next_pass)) << out;
    network_free(network);
}

TEST(AtpgRedund, TimeLimitAtTheSecondPass) {
    network_t* network = read_fixture("red.blif");
    atpg_expire_at_pass(1);
    std::pair<std::string, int> result = run_lines(&network, {"red_removal -T 5"});
    atpg_expire_at_pass(-1);
    EXPECT_EQ("timeout occurred after 5 seconds\n", result.first);
    EXPECT_EQ(1, result.second);
    /* the first removal stays and the function with it */
    node_t* y = network_find_node(network, "y");
    EXPECT_TRUE(!y || node_num_fanin(y) < 2);
    EXPECT_EQ("Networks compared equal.\n",
              run_lines(&network, {"verify -v " + atpg_test::data_path("red.blif")}).first);
    EXPECT_EQ("ok \n", run_lines(&network, {"echo ok"}).first);
    network_free(network);
}

TEST(AtpgRedund, IrredundantNetworkInOnePass) {
    network_t* network = read_fixture("fa.blif");
    std::string out = run_lines(&network, {"red_removal -v 1"}).first;
    std::size_t first = out.find("total faults\n");
    ASSERT_NE(std::string::npos, first) << out;
    EXPECT_EQ(first, out.rfind("total faults\n")) << out;
    std::size_t setups = out.rfind("number of setups: 0\ntotal time:\t\t\t");
    ASSERT_NE(std::string::npos, setups) << out;
    /* nothing follows the time line */
    EXPECT_EQ(out.size() - 1, out.find('\n', setups + 20)) << out;
    network_free(network);
}

// Only -1 is replaced: -d 5 keeps random tests of five frames.
TEST(AtpgRedund, RandomTestsKeepTheirDepth) {
    network_t* network = read_fixture("red.blif");
    std::string pat = testing::TempDir() + "atpg_redund_d5.pat";
    run_lines(&network, {"red_removal -d 5 " + pat});
    FILE* file = fopen(pat.c_str(), "r");
    ASSERT_NE(nullptr, file);
    std::string text;
    for (int c; (c = fgetc(file)) != EOF;)
        text += (char)c;
    fclose(file);
    remove(pat.c_str());
    bool five = false;
    std::string body = text.substr(text.find("\n\n") + 2);
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find("\n\n", at);
        five = five || std::count(body.begin() + at, body.begin() + end, '\n') == 4;
        at = end + 2;
    }
    EXPECT_TRUE(five) << text;
    network_free(network);
}

// hold.blif: o = a q with a latch that never leaves 0. Quick mode proves
// a stuck-at 0 redundant with the reachable states; the removal takes the
// latch away, and the tests stored before are dropped.
TEST(AtpgRedund, QuickModeDropsTestsWhenLatchesGo) {
    network_t* network = read_fixture("hold.blif");
    std::string pat = testing::TempDir() + "atpg_redund_hold.pat";
    std::string out = run_lines(&network, {"red_removal -q -v 1 " + pat}).first;
    /* no random tests in quick mode */
    EXPECT_NE(std::string::npos, out.find("0 faults covered by RTG\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("RTG: covered")) << out;
    EXPECT_EQ(0, lsLength(network->latch));
    FILE* file = fopen(pat.c_str(), "r");
    ASSERT_NE(nullptr, file);
    std::string text;
    for (int c; (c = fgetc(file)) != EOF;)
        text += (char)c;
    fclose(file);
    remove(pat.c_str());
    EXPECT_EQ("atpg test sequences for hold\ninputs:\na \n\n", text);
    network_free(network);
}

TEST(AtpgRedund, CombinationalRunOfALatchedNetwork) {
    network_t* network = read_fixture("cnt.blif");
    std::string out = run_lines(&network, {"red_removal -c -v 1"}).first;
    EXPECT_NE(std::string::npos, out.find("number of setups: 0\n")) << out;
    out = run_lines(&network, {"red_removal -v 1"}).first;
    EXPECT_NE(std::string::npos, out.find("number of setups: 1\n")) << out;
    network_free(network);
}

// gdc_latch.blif: f = a + b beside a latch, with an external don't care
// making f free whenever a = 1. Run combinationally, the don't cares make
// the input a of f redundant, and it goes (f = b); the sequential run does
// not use them and keeps f. The don't-care network lacks the latch output
// q, which is added to it and given the present state.
TEST(AtpgRedund, CombinationalRunUsesTheDontCares) {
    const struct {
        const char* options;
        const char* fanins; // of the node computing f, by name
    } cases[] = {{"red_removal -c", "b"}, {"red_removal", "a b"}, {"red_removal -c -q", "b"}};
    for (const auto& c : cases) {
        network_t* network = read_fixture("gdc_latch.blif");
        auto result = run_lines(&network, {c.options});
        EXPECT_EQ(0, result.second) << c.options;
        node_t* f = network_find_node(network, "f");
        ASSERT_NE(nullptr, f) << c.options;
        if (f->type == NODE_PO && node_get_fanin(f, 0)->type != NODE_PI)
            f = node_get_fanin(f, 0);
        std::string fanins;
        for (int i = 0; i < node_num_fanin(f); i++)
            fanins += std::string(i ? " " : "") + node_get_fanin(f, i)->name;
        EXPECT_EQ(c.fanins, fanins) << c.options;
        /* the latch and its output stay */
        EXPECT_EQ(1, lsLength(network->latch)) << c.options;
        network_free(network);
    }
}

} // namespace
