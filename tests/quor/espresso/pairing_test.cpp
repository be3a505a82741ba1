// Input pairing: .pair in the reader with the paired variable's parts and
// labels, the fatal uses, the enumeration of pairings, the gain matrix and
// its searches, and the searches by minimisation, checked against the truth
// tables of the unpaired function.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "mapping_helpers.h"
#include "minimiser_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// The pairs of a record as print_pair writes them, without "pair is".
std::string pairs_text(const pla_pairing_t* pairing) {
    std::string text = captured_stdout([&] { print_pair(pairing); });
    return text.substr(7, text.size() - 8);
}

// The minterm of the paired space for input minterm x of the unpaired one
// and output i: the unpaired inputs first, then one four-valued variable per
// pair (part 0 both inputs 1, 1 the first 1, 2 the second 1, 3 none).
long paired_minterm(const pla_pairing_t* pairing, int inputs, long x, int i) {
    std::vector<bool> paired(inputs, false);
    for (int k = 0; k < pairing->pair_count; k++)
        paired[pairing->first_vars[k] - 1] = paired[pairing->second_vars[k] - 1] = true;
    long m = 0, stride = 1;
    for (int v = 0; v < inputs; v++)
        if (!paired[v]) {
            m += ((x >> v) & 1) * stride;
            stride *= 2;
        }
    for (int k = 0; k < pairing->pair_count; k++) {
        long a = (x >> (pairing->first_vars[k] - 1)) & 1,
             b = (x >> (pairing->second_vars[k] - 1)) & 1;
        m += ((a ? 0 : 2) + (b ? 0 : 1)) * stride;
        stride *= 4;
    }
    return m + i * stride;
}

// Checks that the paired cover F has the function of the unpaired truth
// tables (in the phase, when given) outside the don't-cares.
void expect_paired_function(const set_family_t* F, const pla_pairing_t* pairing,
                            const unsigned int* phase, int inputs, int outputs,
                            const std::vector<char>& on, const std::vector<char>& dc) {
    std::vector<char> table = truth_table(F);
    int first = cube.var_first_part[cube.num_vars - 1];
    for (int i = 0; i < outputs; i++) {
        bool positive = phase == nullptr || is_in_set(phase, first + i);
        for (long x = 0; x < (1L << inputs); x++) {
            long old_m = x + i * (1L << inputs);
            if (dc[old_m])
                continue;
            ASSERT_EQ(table[paired_minterm(pairing, inputs, x, i)] != 0,
                      positive ? on[old_m] != 0 : on[old_m] == 0)
                << "output " << i << " at input " << x;
        }
    }
}

TEST(PairRead, PairedVariableAndLabels) {
    ReadPla r(".i 3\n.o 1\n.ilb a b c\n.pair 1 (a c)\n0-1 1\n-1- 1\n");
    ASSERT_EQ(r.status, 1);
    EXPECT_EQ(cube.num_binary_vars, 1);
    EXPECT_EQ(cube.num_vars, 3);
    EXPECT_EQ(cube.var_size[1], 4);
    EXPECT_EQ(cube.var_sparse[1], 0);
    EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"- 0010 1", "1 1111 1"}));
    EXPECT_EQ(labels_of(r.pla),
              (Texts{"b.bar", "b", "a+c", "a+c.bar", "a.bar+c", "a.bar+c.bar", "v3.0"}));
    EXPECT_EQ(written_pla(r.pla, F_TYPE),
              ".mv 3 1 4 1\n.ilb b\n.ob v3.0\n.label var=1 a+c a+c.bar a.bar+c a.bar+c.bar\n"
              ".p 2\n- 0010 1\n1 1111 1\n.e\n");
}

// Each combination the two inputs allow sets its part.
TEST(PairRead, PartsOfThePairedVariable) {
    struct Case {
        const char* inputs;
        const char* parts;
    };
    const Case cases[] = {
        {"11", "1000"}, {"10", "0100"}, {"01", "0010"}, {"00", "0001"},
        {"0-", "0011"}, {"1-", "1100"}, {"-0", "0101"}, {"--", "1111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        ReadPla r(std::string(".i 2\n.o 1\n.pair 1 (0 1)\n") + c.inputs + " 1\n", 0, 0);
        EXPECT_EQ(cubes_in_order(r.pla->on_set), Texts{std::string(" ") + c.parts + " 1"});
    }
}

// All three covers of random functions keep their function through the
// decoders, pairs in any order of their inputs.
TEST(PairRead, RandomFunctions) {
    std::mt19937 random(3);
    for (int round = 0; round < 6; round++) {
        std::string text = random_pla_text(random, 5, 2, 8);
        SCOPED_TRACE(text);
        std::vector<char> on, dc, off;
        {
            ReadPla plain(text, 1, 1);
            on = truth_table(plain.pla->on_set);
            dc = truth_table(plain.pla->dc_set);
            off = truth_table(plain.pla->off_set);
        }
        ReadPla r(text + ".pair 2 (3 0) (1 2)\n", 1, 1);
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(cube.num_binary_vars, 1);
        expect_paired_function(r.pla->on_set, r.pla->pairing, nullptr, 5, 2, on, dc);
        std::vector<char> no_dc(dc.size(), 0);
        expect_paired_function(r.pla->dc_set, r.pla->pairing, nullptr, 5, 2, dc, no_dc);
        expect_paired_function(r.pla->off_set, r.pla->pairing, nullptr, 5, 2, off, no_dc);
    }
}

// Fatal paths run in a child that reads the text.
void read_text(const std::string& text) {
    PLA_t* pla = read_text_pla(text);
    (void)pla;
    std::exit(0);
}

TEST(PairReadDeathTest, FatalMessages) {
    std::string many_pairs = ".i 2\n.o 1\n.pair 8200";
    for (int k = 0; k < 8200; k++)
        many_pairs += " (0 1)";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {".i 3\n.o 1\n.pair 1 (0 3)\n111 1\n", "can only pair binary-valued variables"},
        {".i 2\n.o 1\n.ilb a b\n.ob f\n.pair 1 (a f)\n11 1\n",
         "can only pair binary-valued variables"},
        {".mv 3 1 2 1\n.ilb a\n.label var=1 p q\n.pair 1 (a q)\n1 11 1\n",
         "can only pair binary-valued variables"},
        // the covers would need wider cubes than the cube space has
        {many_pairs + "\n11 1\n", "cube size is silly, error in .i/.o or .mv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EXIT(read_text(c.text), testing::ExitedWithCode(1),
                    quor_test::exact(std::string("espresso: ") + c.message + "\n"));
    }
}

// The pairings an enumeration hands to its action.
Texts generated;
void collect(pla_pairing_t* pairing) { generated.push_back(pairs_text(pairing)); }

TEST(GenerateAllPairs, EveryMaximalPairing) {
    struct Case {
        int n;
        std::vector<int> candidates;
        Texts pairings; // empty: only the count is checked
        size_t count;
    };
    const Case cases[] = {
        {0, {}, {""}, 1},
        {1, {0}, {""}, 1},
        {3, {0, 1, 2}, {" (1 2)", " (1 3)", " (2 3)"}, 3},
        {4, {0, 1, 2, 3}, {" (1 2) (3 4)", " (1 3) (2 4)", " (1 4) (2 3)"}, 3},
        {4, {0, 2, 3}, {" (1 3)", " (1 4)", " (3 4)"}, 3},
        {5, {0, 1, 2, 3, 4}, {}, 15},
        {6, {0, 1, 2, 3, 4, 5}, {}, 15},
        {7, {0, 1, 2, 3, 4, 5, 6}, {}, 105},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        set_t candidates = set_new(c.n);
        for (int v : c.candidates)
            set_insert(candidates, v);
        pla_pairing_t* start = pair_new(c.n);
        generated.clear();
        generate_all_pairs(start, c.n, candidates, collect);
        EXPECT_EQ(generated.size(), c.count);
        if (!c.pairings.empty()) {
            EXPECT_EQ(generated, c.pairings);
        }
        EXPECT_EQ(start->pair_count, 0);
        pair_free(start);
        set_free(candidates);
    }
}

// A gain matrix of n inputs with the listed entries [i][j] = gain.
struct Gains {
    std::vector<int> entries;
    std::vector<int*> rows;
    Gains(int n, std::vector<std::vector<int>> listed) : entries(n * n, 0) {
        for (int i = 0; i < n; i++)
            rows.push_back(entries.data() + i * n);
        for (const std::vector<int>& e : listed)
            rows[e[0]][e[1]] = e[2];
    }
};

TEST(PairingCost, GreedyAndBestSearches) {
    struct Case {
        const char* name;
        int n;
        std::vector<std::vector<int>> gains;
        const char* best;
        const char* greedy;
        int greedy_total;
    };
    const Case cases[] = {
        {"the largest gain first is not best",
         4,
         {{0, 1, 3}, {0, 2, 2}, {1, 3, 2}},
         " (1 3) (2 4)",
         " (1 2) (3 4)",
         3},
        {"no gains: the first pairing", 4, {}, " (1 2) (3 4)", " (1 2) (3 4)", 0},
        {"an odd count leaves the first input out", 3, {{1, 2, 1}}, " (2 3)", " (2 3)", 1},
        {"only losses",
         4,
         {{0, 1, -2}, {2, 3, -2}, {0, 2, -1}, {1, 3, -1}, {0, 3, -3}, {1, 2, -3}},
         " (1 3) (2 4)",
         " (1 3) (2 4)",
         -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.n, {1});
        Gains gains(c.n, c.gains);
        pla_pairing_t* best = pair_best_cost(gains.rows.data());
        EXPECT_EQ(pairs_text(best), c.best);
        pla_pairing_t* greedy = nullptr;
        EXPECT_EQ(greedy_best_cost(gains.rows.data(), &greedy), c.greedy_total);
        EXPECT_EQ(pairs_text(greedy), c.greedy);
        pair_free(best);
        pair_free(greedy);
    }
}

// The gain of pairing a and b: the two cubes differ in both and nothing
// else; a merge or a minimisation finds it, a reduction does not (cubes it
// cannot reduce count as primes that expansion leaves alone). The PLA is as
// it was afterwards.
TEST(PairingCost, GainMatrix) {
    for (int strategy : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(strategy);
        FlagGuard flags;
        ReadPla r(".i 3\n.o 1\n.ilb a b c\n001 1\n111 1\n", 1, 1);
        Texts on = cubes_in_order(r.pla->on_set), off = cubes_in_order(r.pla->off_set);
        Texts labels = labels_of(r.pla);
        int** cost = find_pairing_cost(r.pla, strategy);
        std::vector<int> entries;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++)
                entries.push_back(cost[i][j]);
        free_pairing_cost(cost);
        int gain = strategy == 0 || strategy == 2 ? 1 : 0;
        if (strategy != 3) { // the exact minimiser may be a stand-in
            EXPECT_EQ(entries, (std::vector<int>{0, gain, 0, 0, 0, 0, 0, 0, 0}));
        }
        EXPECT_EQ(r.pla->pairing, nullptr);
        EXPECT_EQ(cube.num_vars, 4);
        EXPECT_EQ(cube.num_binary_vars, 3);
        EXPECT_EQ(cubes_in_order(r.pla->on_set), on);
        EXPECT_EQ(cubes_in_order(r.pla->off_set), off);
        EXPECT_EQ(labels_of(r.pla), labels);
    }
}

// A PLA of n inputs whose merge gains are 3 for inputs 1 and 2, 2 for 1 and
// 3 and 2 for 2 and 4: groups of two cubes differ in exactly that pair, and
// the other inputs tag the groups far apart.
std::string pairing_gains_pla(int n) {
    const char* tags[] = {"1101000", "0110100", "0011010", "0001101",
                          "1000110", "0100011", "1010001"};
    const char* halves[][2] = {{"0000", "1100"}, {"0000", "1100"}, {"0000", "1100"},
                               {"0000", "1010"}, {"0000", "1010"}, {"0000", "0101"},
                               {"0000", "0101"}};
    std::string text = ".i " + std::to_string(n) + "\n.o 1\n";
    for (int g = 0; g < 7; g++)
        for (const char* half : halves[g])
            text += std::string(half) + tags[g] + std::string(n - 11, '0') + " 1\n";
    return text;
}

TEST(FindOptimalPairing, ExhaustiveUpTo14InputsGreedyBeyond) {
    struct Case {
        int n;
        const char* printed;
    };
    const Case cases[] = {
        {14, "# pair is (1 3) (2 4) (5 6) (7 8) (9 10) (11 12) (13 14)\n"},
        {15, "# pair is (1 2) (3 4) (5 6) (7 8) (9 10) (11 12) (13 14)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        FlagGuard flags;
        ReadPla r(pairing_gains_pla(c.n), 1, 1);
        std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
        std::string text = captured_stdout([&] { find_optimal_pairing(r.pla, 0); });
        EXPECT_EQ(text, c.printed);
        EXPECT_EQ(cube.num_binary_vars, c.n % 2);
        expect_paired_function(r.pla->on_set, r.pla->pairing, nullptr, c.n, 1, on, dc);
    }
}

TEST(FindOptimalPairing, GainMatrixUnderSummary) {
    FlagGuard flags;
    summary = 1;
    ReadPla r(".i 3\n.o 1\n001 1\n111 1\n", 1, 1);
    std::string text = without_times(captured_stdout([&] { find_optimal_pairing(r.pla, 0); }));
    EXPECT_EQ(text.substr(0, text.find("# ESPRESSO")), "      1   2   3 \n"
                                                       "  1   0   1   0 \n"
                                                       "  2   0   0   0 \n"
                                                       "  3   0   0   0 \n"
                                                       "# pair is (1 2)\n");
    EXPECT_EQ(r.pla->on_set->count, 1);
}

// Both searches keep the function, through the pairing they choose (and the
// phase of the phase-assigning minimisation).
TEST(PairingSearches, RandomFunctionsKeepTheirFunction) {
    struct Search {
        const char* name;
        void (*run)(PLA_t*, int);
        int strategy;
    };
    const Search searches[] = {
        {"matrix of merges", find_optimal_pairing, 0},
        {"matrix of reductions", find_optimal_pairing, 1},
        {"matrix of minimisations", find_optimal_pairing, 2},
        {"every pairing minimised", pair_all, 0},
        {"every pairing minimised exactly", pair_all, 1},
        {"every pairing with phases", pair_all, 2},
        {"every pairing as it is", pair_all, 3},
    };
    std::mt19937 random(17);
    for (int round = 0; round < 4; round++) {
        std::string text = random_pla_text(random, 5, 2, 8);
        for (const Search& search : searches) {
            SCOPED_TRACE(text + search.name);
            FlagGuard flags;
            ReadPla r(text, 1, 1);
            std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
            int count = r.pla->on_set->count;
            std::string printed = captured_stdout([&] { search.run(r.pla, search.strategy); });
            ASSERT_NE(r.pla->pairing, nullptr);
            EXPECT_EQ(printed, "# pair is" + pairs_text(r.pla->pairing) + "\n");
            EXPECT_EQ(cube.num_binary_vars, 1);
            EXPECT_LE(r.pla->on_set->count, count);
            EXPECT_EQ(r.pla->phase != nullptr, search.run == pair_all && search.strategy == 2);
            expect_paired_function(r.pla->on_set, r.pla->pairing, r.pla->phase, 5, 2, on, dc);
        }
    }
}

} // namespace
