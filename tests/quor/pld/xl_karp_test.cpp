// Roth-Karp decomposition: classes of a bound set, the alphas and G, the
// network routines and the exhaustive variant. Every decomposition is
// checked against the function it replaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../quor_streams.h"
#include "../stream_text.h"
#include "command/command.h"
#include "pld/xln_internal.h"
#include "pld_test_support.h"
#include "xl_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_of_fixture;
using pld_test::network_ptr;
using pld_test::owned;
using pld_test::same_functions;
using xl_test::one_node;
using xl_test::widest_node;
using xl_test::blif_text;

std::string rhs_of(node_t* node) {
    node_t* sorted = node_sort_for_printing(node);
    std::string text = stream_text([&](FILE* fp) { node_print_rhs(fp, sorted); });
    node_free(sorted);
    return text;
}

// OR-ing many nodes in rounds gives the very node that adding them one by
// one gives (fanins and cubes in the same order): covers as read (any cube
// order, contained cubes), minimised ones, constants among them, a single
// node, sums whose cubes contain others.
TEST(XlKarp, OrOfManyNodesEqualsAddingThemOneByOne) {
    network_ptr network = one_node("abcdegh", {"1------"});
    std::vector<node_t*> inputs;
    for (const char* name : {"a", "b", "c", "d", "e", "g"})
        inputs.push_back(network_find_node(network.get(), name));
    std::mt19937 random(7);
    auto random_term = [&]() -> node_t* {
        switch (random() % 8) {
        case 0:
            return node_constant(random() % 4 == 0);
        default: {
            node_t* sum = node_constant(0);
            for (int c = 1 + (int)(random() % 3); c > 0; c--) {
                node_t* product = node_constant(1);
                for (node_t* input : inputs) {
                    if (random() % 3 != 0)
                        continue;
                    node_t* literal = node_literal(input, (int)(random() % 2));
                    node_t* next = node_and(product, literal);
                    node_free(product);
                    node_free(literal);
                    product = next;
                }
                node_t* next = node_or(sum, product);
                node_free(sum);
                node_free(product);
                sum = next;
            }
            if (random() % 2) {
                node_t* cube = node_sort_for_printing(sum); // another cube order
                node_free(sum);
                sum = cube;
            }
            return sum;
        }
        }
    };
    for (int count : {1, 2, 3, 5, 8, 13, 40}) {
        for (int round = 0; round < 6; round++) {
            std::vector<node_t*> terms;
            for (int i = 0; i < count; i++)
                terms.push_back(random_term());
            node_t* expected = node_constant(0);
            for (node_t* term : terms) {
                node_t* next = node_or(expected, term);
                node_free(expected);
                expected = next;
            }
            std::vector<node_t*> copies;
            for (node_t* term : terms)
                copies.push_back(node_dup(term));
            for (node_t* term : terms)
                node_free(term);
            node_t* actual = xln_or_all(copies);
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(xl_test::cover_text(actual), xl_test::cover_text(expected))
                << count << " terms, round " << round;
            node_free(actual);
            node_free(expected);
        }
    }
}

// Puts a decomposition {G, alphas} of a network node in place: the alphas
// join the network, the node takes G. The array is released.
void apply_decomposition(network_t* network, node_t* node, array_t* result) {
    for (int j = 1; j < array_length(result); j++)
        network_add_node(network, array_item(node_t*, result, j));
    node_replace(node, array_item(node_t*, result, 0));
    array_free(result);
}

// The collapsed XOR of n inputs as one node.
network_ptr collapsed_parity(int n) {
    std::string names, row;
    std::string text = ".model p\n.inputs";
    for (int i = 0; i < n; i++)
        text += " x" + std::to_string(i);
    text += "\n.outputs p\n";
    std::string previous = "x0";
    for (int i = 1; i < n; i++) {
        std::string name = i == n - 1 ? "p" : "t" + std::to_string(i);
        text += ".names " + previous + " x" + std::to_string(i) + " " + name + "\n10 1\n01 1\n";
        previous = name;
    }
    network_ptr network = network_of_blif(text + ".end\n");
    network_t* current = network.release();
    com_execute(&current, "collapse");
    return owned(current);
}

/* ------------------------------------------------------------------------ */
/* One bound set                                                             */
/* ------------------------------------------------------------------------ */

// f = a b + c d, bound set {a, b}: two classes, alpha = a b, G = alpha + c d.
TEST(XlKarp, TwoClassesGiveOneAlpha) {
    network_ptr network = one_node("abcd", {"11--", "--11"});
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "f");
    int lambda[] = {0, 1};
    xln_karp_classes_t classes = xln_karp_classes(f, lambda, 2, 0);
    EXPECT_EQ(classes.count, 2);
    EXPECT_EQ(classes.t, 1);
    EXPECT_EQ(classes.class_of, (std::vector<int>{0, 0, 0, 1}));

    array_t* result = xln_k_decomp_node_with_array(f, lambda, 2, 2);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(array_length(result), 2);
    node_t* G = array_item(node_t*, result, 0);
    node_t* alpha = array_item(node_t*, result, 1);
    EXPECT_EQ(rhs_of(alpha), "a b");
    EXPECT_EQ(node_num_fanin(G), 3);
    EXPECT_EQ(node_num_cube(G), 2);
    EXPECT_GE(node_get_fanin_index(G, alpha), 0);
    apply_decomposition(network.get(), f, result);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

// a b c + a b' d + a' b e + a' b' g over {a, b}: four classes, t = k, so the
// network routine hands the node to the kernel split.
TEST(XlKarp, FourClassesGoToTheSplit) {
    network_ptr network = one_node("abcdeg", {"111---", "10-1--", "01--1-", "00---1"});
    network_ptr original = owned(network_dup(network.get()));
    node_t* f = internal_named(network.get(), "f");
    int lambda[] = {0, 1};
    xln_karp_classes_t classes = xln_karp_classes(f, lambda, 2, 0);
    EXPECT_EQ(classes.count, 4);
    EXPECT_EQ(classes.t, 2);
    EXPECT_EQ(xln_k_decomp_node_with_array(f, lambda, 2, 2), nullptr);

    karp_decomp_network(network.get(), 2, 0, nullptr);
    EXPECT_LE(widest_node(network.get()), 2);
    EXPECT_TRUE(same_functions(network.get(), original.get()));
}

TEST(XlKarp, NodeWithinTheLimitIsLeft) {
    network_ptr network = network_of_fixture("t3.blif");
    std::string before = blif_text(network.get());
    karp_decomp_network(network.get(), 3, 0, nullptr);
    EXPECT_EQ(blif_text(network.get()), before);
}

// Collapsed parity: every bound set has two classes, so each pass takes five
// fanins into one alpha: nine inputs end in two nodes, eleven in three.
TEST(XlKarp, ParityNeedsOneAlphaPerPass) {
    for (auto [inputs, nodes] : {std::pair<int, int>{9, 2}, {11, 3}}) {
        network_ptr network = collapsed_parity(inputs);
        network_ptr original = owned(network_dup(network.get()));
        karp_decomp_network(network.get(), 5, 0, nullptr);
        EXPECT_EQ(network_num_internal(network.get()), nodes) << inputs;
        EXPECT_LE(widest_node(network.get()), 5);
        EXPECT_TRUE(same_functions(network.get(), original.get()));
    }
}

// f = a b c + a b c' + a b d, which is a b: bound sets losing fanins to
// the minimisation print the warnings; below two fanins there is no result.
TEST(XlKarp, BoundSetLosingFaninsToMinimisation) {
    struct {
        std::vector<int> lambda;
        bool result;
        const char* cardinality;
    } cases[] = {
        {{2, 3}, false, "warning---- new lambda set is of cardinality 0 (not 2),\n"},
        {{0, 2, 3}, false, "warning---- new lambda set is of cardinality 1 (not 3),\n"},
        {{0, 1, 2}, true, "warning---- new lambda set is of cardinality 2 (not 3),\n"},
    };
    for (auto& c : cases) {
        network_ptr network = one_node("abcd", {"111-", "110-", "11-1"});
        node_t* f = internal_named(network.get(), "f");
        testing::internal::CaptureStdout();
        array_t* result = xln_k_decomp_node_with_array(f, c.lambda.data(), (int)c.lambda.size(), 2);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("warning---- node was not expressed on minimal supportwarning---- "
                            "changing node [",
                            0),
                  0u)
            << out;
        EXPECT_NE(out.find("]\nwarning---- a fanin of the node deleted after simplifyingwarning"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find(c.cardinality), std::string::npos) << out;
        EXPECT_NE(out.find("old node = "), std::string::npos);
        EXPECT_NE(out.find("\n, simplified node = "), std::string::npos);
        bool no_good = out.size() >= 25 && out.compare(out.size() - 25, 25, "the lambda set is no good") == 0;
        EXPECT_EQ(no_good, !c.result) << out;
        EXPECT_EQ(result != nullptr, c.result);
        if (result) {
            for (int i = 0; i < array_length(result); i++)
                node_free(array_item(node_t*, result, i));
            array_free(result);
        }
    }
}

TEST(XlKarpDeathTest, OneClassIsStrange) {
    network_ptr network = one_node("ab", {"11"});
    node_t* f = internal_named(network.get(), "f");
    xln_karp_classes_t classes;
    classes.class_of = {0, 0, 0, 0};
    classes.count = 1;
    int lambda[] = {0, 1};
    EXPECT_EXIT(
        {
            quorout = stderr;
            find_alphas_and_G(f, &classes, lambda, 2);
        },
        testing::ExitedWithCode(1), "^Fatal error: strange!!\n$");
}

TEST(XlKarp, IncompatibleMatrixUpperTriangle) {
    unsigned long long bits[4] = {0, 0, 0, 0};
    xln_incompatibility_t matrix{4, 1, bits};
    for (auto [a, b] : {std::pair<int, int>{0, 1}, {0, 3}, {2, 3}}) {
        matrix.set(a, b);
        matrix.set(b, a);
    }
    auto texts = quor_test::quor_streams_of([&] { xln_print_incompatible_matrix(&matrix); });
    EXPECT_EQ(texts.first, "1 0 1 \n0 0 \n1 \n\n");
}

// Whether the node's cover holds the assignment (bit i the value of fanin i).
bool cover_holds(node_t* f, unsigned assignment) {
    for (int c = 0; c < node_num_cube(f); c++) {
        bool holds = true;
        for (int i = 0; i < node_num_fanin(f) && holds; i++) {
            unsigned int bits = pld_cube_literal(node_get_cube(f, c), i);
            bool value = (assignment >> i) & 1u;
            holds = bits == 3 || (bits == 2 && value) || (bits == 1 && !value);
        }
        if (holds)
            return true;
    }
    return false;
}

// The matrix marks exactly the bound minterm pairs that some values of the
// free fanins tell apart (from the truth table), on random covers (many
// cubes of one minterm and cubes spanning several) and bound sets.
TEST(XlKarp, IncompatibleMatrixMarksThePairsTheFreeFaninsTellApart) {
    const int table[3][3] = {{0, -1, 0}, {-1, 1, 1}, {0, 1, 2}};
    std::mt19937 random(11);
    for (int round = 0; round < 40; round++) {
        int inputs = 4 + round % 4, k = 2 + round % 3;
        std::vector<std::string> rows;
        for (int c = 2 + (int)(random() % 12); c > 0; c--) {
            std::string row, values = round % 2 ? "01" : "01-";
            for (int i = 0; i < inputs; i++)
                row += values[random() % values.size()];
            rows.push_back(row);
        }
        network_ptr network = one_node(std::string("abcdeghi").substr(0, inputs), rows);
        node_t* f = internal_named(network.get(), "f");
        int n = node_num_fanin(f);
        if (n <= k)
            continue;
        std::vector<int> lambda(n);
        for (int i = 0; i < n; i++)
            lambda[i] = i;
        std::shuffle(lambda.begin(), lambda.end(), random);
        lambda.resize(k);

        /* the matrix */
        node_t* complement = node_not(f);
        st_table_t* bound_free = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < n; i++)
            st_insert(bound_free, (const char*)node_get_fanin(f, i),
                      (char*)(long)(std::find(lambda.begin(), lambda.end(), i) != lambda.end()));
        std::vector<unsigned long long> bits((std::size_t)1 << k, 0);
        xln_incompatibility_t matrix{1ull << k, 1, bits.data()};
        form_incompatibility_graph(f, complement, table, &matrix, bound_free, lambda.data(), k);
        st_free_table(bound_free);
        node_free(complement);

        /* the truth table: minterm m sets lambda[0] as its highest bit */
        for (unsigned m1 = 0; m1 < (1u << k); m1++)
            for (unsigned m2 = 0; m2 < (1u << k); m2++) {
                bool apart = false;
                for (unsigned x = 0; x < (1u << n) && !apart; x++) {
                    unsigned x1 = x, x2 = x;
                    for (int b = 0; b < k; b++) {
                        unsigned bit = 1u << lambda[b];
                        x1 = (m1 >> (k - 1 - b)) & 1u ? x1 | bit : x1 & ~bit;
                        x2 = (m2 >> (k - 1 - b)) & 1u ? x2 | bit : x2 & ~bit;
                    }
                    apart = cover_holds(f, x1) != cover_holds(f, x2);
                }
                EXPECT_EQ(matrix.get(m1, m2), apart) << "round " << round << ": " << m1 << " " << m2;
            }
    }
}

TEST(XlKarp, SplitsOfAFaninArray) {
    network_ptr network = one_node("abc", {"111"});
    array_t* X = pld_get_array_of_fanins(internal_named(network.get(), "f"));
    array_t* Ys = array_make(array_t*, 0);
    array_t* Zs = array_make(array_t*, 0);
    xln_generate_all_fanin_combinations(X, Ys, Zs);
    std::vector<std::string> splits;
    for (int i = 0; i < array_length(Ys); i++) {
        splits.push_back(pld_test::names_of(array_item(array_t*, Ys, i)) + "|" +
                         pld_test::names_of(array_item(array_t*, Zs, i)));
        array_free(array_item(array_t*, Ys, i));
        array_free(array_item(array_t*, Zs, i));
    }
    EXPECT_EQ(splits, (std::vector<std::string>{"a b c|", "a b|c", "a c|b", "a|b c", "b c|a", "b|a c",
                                                "c|a b", "|a b c"}));
    array_free(Ys);
    array_free(Zs);
    array_free(X);
}

/* ------------------------------------------------------------------------ */
/* Exhaustive variant                                                        */
/* ------------------------------------------------------------------------ */

// Collapsed six-input parity with k = 5: every tried split gives two nodes,
// and the first, split number 1, binds x0 .. x4.
TEST(XlKarp, ExhaustiveKeepsTheFirstOfEqualSplits) {
    network_ptr network = collapsed_parity(6);
    node_t* p = internal_named(network.get(), "p");
    network_t* best = xln_exhaustive_k_decomp_node(p, 5, 7);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(network_num_internal(best), 2);
    std::string alpha_fanins;
    lsGen_t* gen;
    node_t* node;
    foreach_node(best, gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_type(node_get_fanout(node, 0)) != NODE_PO) {
            array_t* fanins = pld_get_array_of_fanins(node);
            alpha_fanins = pld_test::names_of(fanins);
            array_free(fanins);
        }
    }
    EXPECT_EQ(alpha_fanins, "x0 x1 x2 x3 x4");
    network_free(best);

    /* outside k < fanins <= max_fanins nothing is tried */
    EXPECT_EQ(xln_exhaustive_k_decomp_node(p, 6, 7), nullptr);
    EXPECT_EQ(xln_exhaustive_k_decomp_node(p, 5, 5), nullptr);
}

// The network routine decomposes once (or again under REC) and AND-OR maps
// what is still wide: with max_fanins below the node's fanins only the
// mapping runs.
TEST(XlKarp, ExhaustiveNetworkEndsWithinTheLimit) {
    struct {
        int inputs, k, max_fanins, rec;
    } cases[] = {{6, 3, 6, 0}, {6, 3, 6, 1}, {8, 4, 7, 0}};
    for (const auto& c : cases) {
        network_ptr network = collapsed_parity(c.inputs);
        network_ptr original = owned(network_dup(network.get()));
        xln_options_t options{};
        options.support = c.k;
        options.MAX_FANINS_K_DECOMP = c.max_fanins;
        options.REC = c.rec;
        xln_exhaustive_k_decomp_network(network.get(), &options);
        EXPECT_LE(widest_node(network.get()), c.k) << c.inputs;
        EXPECT_TRUE(same_functions(network.get(), original.get())) << c.inputs;
    }
}

/* ------------------------------------------------------------------------ */
/* Random nodes                                                              */
/* ------------------------------------------------------------------------ */

// Random sparse nodes of 6 to 10 inputs with bound sets of 2 to 5 fanins
// (every one for 6 inputs, a sample beyond): each decomposition computes
// the node's function and no alpha reads more than the bound set.
TEST(XlKarp, RandomNodesKeepTheirFunctions) {
    std::mt19937 random(23);
    for (int inputs = 6; inputs <= 10; inputs++) {
        std::string names = std::string("abcdeghijk").substr(0, inputs);
        std::vector<std::string> rows;
        for (int c = 0; c < 3 + inputs / 3; c++) {
            std::string row(inputs, '-');
            while (std::count(row.begin(), row.end(), '-') > inputs - 2) {
                row.clear();
                for (int i = 0; i < inputs; i++)
                    row += "01-----"[random() % 7];
            }
            rows.push_back(row);
        }
        network_ptr original = one_node(names, rows);
        int fanins = node_num_fanin(internal_named(original.get(), "f"));
        std::vector<std::vector<int>> bound_sets;
        for (unsigned mask = 0; mask < (1u << fanins); mask++) {
            int size = __builtin_popcount(mask);
            if (size < 2 || size > 5)
                continue;
            std::vector<int> lambda;
            for (int i = 0; i < fanins; i++)
                if (mask & (1u << i))
                    lambda.push_back(i);
            bound_sets.push_back(lambda);
        }
        if (inputs > 6) {
            std::shuffle(bound_sets.begin(), bound_sets.end(), random);
            bound_sets.resize(std::min<std::size_t>(bound_sets.size(), 16));
        }
        int decomposed = 0;
        for (std::vector<int>& lambda : bound_sets) {
            network_ptr network = owned(network_dup(original.get()));
            node_t* f = internal_named(network.get(), "f");
            testing::internal::CaptureStdout();
            array_t* result = xln_k_decomp_node_with_array(f, lambda.data(), (int)lambda.size(), 5);
            testing::internal::GetCapturedStdout();
            if (!result)
                continue;
            for (int j = 1; j < array_length(result); j++)
                EXPECT_LE(node_num_fanin(array_item(node_t*, result, j)), (int)lambda.size());
            apply_decomposition(network.get(), f, result);
            EXPECT_TRUE(same_functions(network.get(), original.get())) << inputs;
            decomposed++;
        }
        EXPECT_GT(decomposed, 0) << inputs;
    }
}

} // namespace
