// Improvement scripts of the table-lookup mapping: the cofactor bound, the
// tie rules between scripts, the nodes the scripts leave alone, the
// recursive improvement and whole networks kept within the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_ptr;
using pld_test::same_functions;
using xl_test::blif_text;
using xl_test::one_node;
using xl_test::widest_node;

// The options of xl_imp's defaults with the given fanin limit.
xln_options_t imp_options(int support) {
    xln_options_t options{};
    options.support = support;
    options.MAX_FANINS = 15;
    options.cover_node_limit = 25;
    options.lit_bound = 50;
    options.all_decomp = 1;
    options.move_fanins_after_decomp = 1;
    options.DESP = 1;
    options.MAX_FANINS_K_DECOMP = 7;
    return options;
}

// Sets the trace level and XLN_BEST for one test, restoring both after it.
// While tracing, the files that the covering's trace writes go to a
// directory of the test's own, removed afterwards.
struct switches {
    std::string directory;
    const char* previous = getenv("TMPDIR");
    std::string saved = previous ? previous : "";
    switches(int debug, int best) {
        XLN_DEBUG = debug;
        XLN_BEST = best;
        if (debug) {
            char name[] = "/tmp/xl_imp_trace.XXXXXX";
            directory = mkdtemp(name);
            setenv("TMPDIR", directory.c_str(), 1);
        }
    }
    ~switches() {
        XLN_DEBUG = 0;
        XLN_BEST = 0;
        if (!directory.empty()) {
            if (previous)
                setenv("TMPDIR", saved.c_str(), 1);
            else
                unsetenv("TMPDIR");
            std::filesystem::remove_all(directory);
        }
    }
};

// A chain of `count` two-input ANDs over a, i0, i1, ...
network_t* chain_of(int count) {
    std::string text = ".model c\n.inputs a";
    for (int i = 0; i < count; i++)
        text += " i" + std::to_string(i);
    text += "\n.outputs n" + std::to_string(count - 1) + "\n";
    std::string previous = "a";
    for (int i = 0; i < count; i++) {
        std::string name = "n" + std::to_string(i);
        text += ".names " + previous + " i" + std::to_string(i) + " " + name + "\n11 1\n";
        previous = name;
    }
    return network_of_blif(text + ".end\n").release();
}

// The node computing output f.
node_t* node_f(network_t* network) { return internal_named(network, "f"); }

// Whether a script's network, put in the place of f in the one-node network
// of the rows, computes f.
::testing::AssertionResult script_computes_f(network_t* script, const std::string& inputs,
                                             const std::vector<std::string>& rows) {
    network_ptr target = one_node(inputs, rows);
    network_ptr original = one_node(inputs, rows);
    pld_replace_node_by_network(node_f(target.get()), script);
    return same_functions(target.get(), original.get());
}

// The cofactor decomposition of a node of k fanins needs at most
// 2^(k - support + 1) - 1 nodes; only results above that are replaced, only
// for the limits 3 to 5, and the bound of very wide nodes does not overflow.
TEST(XlImprove, CofactorBound) {
    struct {
        int count, k, support, exceeded;
    } cases[] = {
        {4, 4, 3, 1},  {3, 4, 3, 0},    {8, 6, 4, 1},    {7, 6, 4, 0},        {32, 9, 5, 1},
        {31, 9, 5, 0}, {1000, 7, 2, 0}, {1000, 8, 6, 0}, {INT_MAX, 36, 5, 0}, {INT_MAX, 40, 3, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xln_cofactor_bound_exceeded(c.count, c.k, c.support), c.exceeded)
            << c.count << " nodes, k " << c.k << ", support " << c.support;
}

// A candidate replaces the best with fewer internal nodes, and on a tie only
// when ties win (scripts B and C); the loser is freed either way.
TEST(XlImprove, CheaperNetworkIsTaken) {
    struct {
        int have, offered, ties_win, taken;
    } cases[] = {
        {3, 2, 0, 1}, {3, 3, 0, 0}, {3, 3, 1, 1}, {3, 4, 1, 0}, {2, 4, 0, 0},
    };
    for (const auto& c : cases) {
        network_t* best = chain_of(c.have);
        network_t* candidate = chain_of(c.offered);
        network_t* expected = c.taken ? candidate : best;
        EXPECT_EQ(xln_take_cheaper(&best, candidate, c.ties_win), c.taken)
            << c.have << " vs " << c.offered << ", ties " << c.ties_win;
        EXPECT_EQ(best, expected);
        network_free(best);
    }
}

// The further scripts against a current best of m nodes (a chain, so that
// keeping it shows): script A of two nodes wins at once and otherwise only
// with fewer nodes, scripts B and C also on a tie, C not after a best of two.
TEST(XlImprove, FurtherScriptsAndTheirTies) {
    /* shared variables throughout, and two disjoint groups of cubes */
    const std::vector<std::vector<std::string>> nodes = {
        {"11--11-", "11---11", "--1111-", "0-0-0-0"},
        {"111----", "---111-", "1--1--1", "-0-0-0-"},
        {"11-----", "1-1----", "---11--", "---1-11"},
    };
    for (const auto& rows : nodes) {
        xln_options_t options = imp_options(3);
        network_ptr source = one_node("abcdegh", rows);
        node_t* node = node_f(source.get());

        /* each script's size on its own */
        int decomposed;
        network_t* a = xln_script_good_split(node, &options, &decomposed);
        network_t* b = xln_script_disjoint(node, &options, decomposed);
        network_t* c = xln_script_tech(node, &options);
        int na = network_num_internal(a), nb = b ? network_num_internal(b) : -1,
            nc = network_num_internal(c);
        network_free(a);
        if (b)
            network_free(b);
        network_free(c);

        for (int m = 3; m <= std::max(na, std::max(nb, nc)) + 1; m++) {
            /* the winner by the rules */
            int best = m;
            bool kept = true;
            if (na == 2 || na < best) {
                best = na;
                kept = false;
            }
            if (na != 2 && nb >= 0 && nb <= best) {
                best = nb;
                kept = false;
            }
            if (na != 2 && best != 2 && nc <= best) {
                best = nc;
                kept = false;
            }

            /* a replacement may reuse the freed chain's address, so the
               chain is recognised by its inputs i0, i1, ... */
            network_t* current = chain_of(m);
            xln_try_other_mapping_options(node, &current, &options);
            bool held = network_find_node(current, "i0") != nullptr;
            EXPECT_EQ(held, kept) << rows[0] << " m " << m;
            EXPECT_EQ(network_num_internal(current), best) << rows[0] << " m " << m;
            if (!held) {
                EXPECT_TRUE(script_computes_f(current, "abcdegh", rows));
            }
            network_free(current);
        }
    }
}

// xl_imp leaves a node within the limit alone; one of a literal per fanin
// is only AND-OR mapped, and the further scripts pass it over.
TEST(XlImprove, NodesTheScriptsLeaveAlone) {
    xln_options_t options = imp_options(5);
    network_ptr narrow = one_node("abcde", {"11-0-", "0-11-", "---11"});
    std::string before = blif_text(narrow.get());
    xln_improve_network(narrow.get(), &options);
    EXPECT_EQ(blif_text(narrow.get()), before);

    /* a b c + d e + g' h i: eight fanins, eight literals */
    options.support = 3;
    const std::vector<std::string> rows = {"111-----", "---11---", "-----011"};
    network_ptr single = one_node("abcdeghi", rows);
    network_t* scripted = xln_best_script(node_f(single.get()), &options);
    network_ptr mapped = one_node("abcdeghi", rows);
    xln_network_ao_map(mapped.get(), 3);
    EXPECT_EQ(network_num_internal(scripted), network_num_internal(mapped.get()));
    EXPECT_EQ(widest_node(scripted), 3);
    EXPECT_TRUE(script_computes_f(scripted, "abcdeghi", rows));

    /* the further scripts change nothing on it, nor on a result below 3 */
    network_t* held = scripted;
    xln_try_other_mapping_options(node_f(single.get()), &scripted, &options);
    EXPECT_EQ(scripted, held);
    network_free(scripted);

    network_ptr wide = one_node("abcdegh", {"1111---", "0--0111", "-1-1-0-"});
    network_t* small = chain_of(2);
    held = small;
    xln_try_other_mapping_options(node_f(wide.get()), &small, &options);
    EXPECT_EQ(small, held);
    network_free(small);
}

// With XLN_BEST the good decomposition's wide nodes are improved in turn
// (each traced as a node of its own); without it they are only split.
TEST(XlImprove, BestImprovesTheGoodDecompositionRecursively) {
    const std::vector<std::string> rows = {"11--11--", "11---11-", "11----11", "--1111--",
                                           "--11-11-", "--11--11", "0-0-0-0-"};
    for (int best : {0, 1}) {
        xln_options_t options = imp_options(3);
        options.lit_bound = 4;
        network_ptr network = one_node("abcdeghi", rows);
        int decomposed = 0;
        testing::internal::CaptureStdout();
        network_t* result;
        {
            switches set(1, best);
            result = xln_script_good_split(node_f(network.get()), &options, &decomposed);
            fflush(stdout);
        }
        std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(decomposed, 1);
        EXPECT_EQ(trace.find("---replacing node ") != std::string::npos, best == 1) << trace;
        EXPECT_LE(widest_node(result), 3);
        EXPECT_TRUE(script_computes_f(result, "abcdeghi", rows));
        network_free(result);
    }
}

// The trace lines of xl_imp appear from their levels on: the node and its
// replacement from 1, the AND-OR-only result from 2, the script sizes from 3.
TEST(XlImprove, TraceLevels) {
    struct {
        const char* text;
        int level;
    } lines[] = {{"[{f}]\n", 1},
                 {"\t---replacing node ", 1},
                 {"the best possible??", 2},
                 {"\tafter ao map ", 3}};
    for (int debug = 0; debug <= 3; debug++) {
        xln_options_t options = imp_options(5);
        network_ptr and7 = one_node("abcdegh", {"1111111"});
        network_ptr mixed = one_node("abcdegh", {"11--11-", "11---11", "--1111-", "0-0-0-0"});
        testing::internal::CaptureStdout();
        {
            switches set(debug, 0);
            xln_improve_network(and7.get(), &options);
            xln_improve_network(mixed.get(), &options);
            fflush(stdout);
        }
        std::string trace = testing::internal::GetCapturedStdout();
        for (const auto& line : lines)
            EXPECT_EQ(trace.find(line.text) != std::string::npos, debug >= line.level)
                << "level " << debug << ": " << line.text;
    }
}

// A node whose factored form saves literals is decomposed once the network
// holds enough literals and the ratio allows it.
TEST(XlImprove, SelectiveGoodDecomposition) {
    struct {
        int limit;
        double ratio;
        bool decomposed;
    } cases[] = {{8, 0.75, true}, {9, 0.75, false}, {8, 0.5, false}};
    for (const auto& c : cases) {
        /* a c + a d + b c + b d: 8 literals, (a + b)(c + d) 4 */
        network_ptr network = one_node("abcd", {"1-1-", "1--1", "-11-", "-1-1"});
        network_ptr original = one_node("abcd", {"1-1-", "1--1", "-11-", "-1-1"});
        xln_selective_good_decomp(network.get(), c.limit, c.ratio);
        EXPECT_EQ(network_num_internal(network.get()) > 1, c.decomposed)
            << c.limit << " " << c.ratio;
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// Random wide nodes under every script option: every node ends within the
// limit and the network computes what it did.
TEST(XlImprove, RandomNodesKeepTheirFunctions) {
    std::mt19937 random(11);
    struct {
        int flag_decomp_good, all_decomp, best, lit_bound;
    } settings[] = {{0, 1, 0, 50}, {1, 1, 0, 50}, {2, 0, 0, 50}, {0, 1, 1, 6}};
    for (int trial = 0; trial < 12; trial++) {
        int inputs = 6 + trial % 3;
        std::string letters = std::string("abcdeghi").substr(0, inputs);
        std::vector<std::string> rows;
        for (int cube = 0, cubes = 2 + random() % 5; cube < cubes; cube++) {
            std::string row;
            for (int i = 0; i < inputs; i++)
                row += "01--"[random() % 4];
            rows.push_back(row);
        }
        const auto& s = settings[trial % 4];
        int support = 2 + trial % 4;
        xln_options_t options = imp_options(support);
        options.flag_decomp_good = s.flag_decomp_good;
        options.all_decomp = s.all_decomp;
        options.lit_bound = s.lit_bound;
        switches set(0, s.best);
        network_ptr network = one_node(letters, rows);
        network_ptr original = one_node(letters, rows);
        xln_improve_network(network.get(), &options);
        EXPECT_LE(widest_node(network.get()), support) << trial;
        EXPECT_TRUE(same_functions(network.get(), original.get())) << trial;
    }
}

} // namespace
