// Node functions: constructors and Boolean operations, minimum base, cover
// re-expression, classification, literal counts, containment, print order,
// and in-place replacement; random nodes checked against truth tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"
#include "node/node_internal.h"
#include "node_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::cover_of;
using network_test::cover_text;
using network_test::cubes_of;
using network_test::invariant_faults;
using network_test::node_of;
using network_test::truth_table;
using node_test::combine;
using node_test::free_all;
using node_test::leaves;
using node_test::minimum_base_faults;
using node_test::random_node;

// The cubes of a node in text order, where the cover's order is not fixed.
std::string sorted_cubes(node_t* node) {
    std::vector<std::string> cubes;
    std::string text = cubes_of(node) + " ";
    for (std::size_t start = 0, end; (end = text.find(' ', start)) != std::string::npos;
         start = end + 1)
        if (end > start)
            cubes.push_back(text.substr(start, end - start));
    std::sort(cubes.begin(), cubes.end());
    std::string sorted;
    for (const std::string& cube : cubes)
        sorted += (sorted.empty() ? "" : " ") + cube;
    return sorted;
}

/* ------------------------------------------------------------------------ */
/* Cases                                                                     */
/* ------------------------------------------------------------------------ */

TEST(NodeFunction, ConstantSidesOfAndAndOr) {
    std::vector<node_t*> in = leaves(2);
    node_t* x = node_of("x", {in[0], in[1]}, {"10"});
    x->type = NODE_INTERNAL;
    node_t* zero = node_constant(0);
    node_t* one = node_constant(1);
    struct Case {
        const char* what;
        node_t* result;
        bool copy_of_x;
        int constant;
    };
    const Case cases[] = {
        {"1 AND x", node_and(one, x), true, -1},  {"x AND 1", node_and(x, one), true, -1},
        {"0 AND x", node_and(zero, x), false, 0}, {"x AND 0", node_and(x, zero), false, 0},
        {"0 OR x", node_or(zero, x), true, -1},   {"1 OR x", node_or(one, x), false, 1},
        {"NOT 0", node_not(zero), false, 1},      {"NOT 1", node_not(one), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* r = c.result;
        EXPECT_EQ(r->name, nullptr);
        EXPECT_EQ(r->short_name, nullptr);
        EXPECT_EQ(r->type, NODE_UNASSIGNED);
        EXPECT_NE(r, x);
        if (c.copy_of_x) {
            ASSERT_EQ(r->nin, 2);
            EXPECT_EQ(r->fanin[0], in[0]);
            EXPECT_EQ(r->fanin[1], in[1]);
            EXPECT_EQ(cubes_of(r), "10");
        } else {
            EXPECT_EQ(r->nin, 0);
            EXPECT_EQ(r->F->count, c.constant);
        }
        node_free(r);
    }
    free_all({x, zero, one});
    free_all(in);
}

TEST(NodeFunction, CasesOfTheOperations) {
    std::vector<node_t*> in = leaves(3);
    node_t *a = in[0], *b = in[1];
    struct Case {
        const char* what;
        std::function<node_t*()> build;
        std::vector<node_t*> fanins;
        const char* cubes;
    };
    const Case cases[] = {
        {"a b OR a' + b' keeps all three cubes",
         [&] {
             node_t* f = node_of(nullptr, {a, b}, {"11"});
             node_t* g = node_of(nullptr, {b, a}, {"0-", "-0"});
             node_t* r = node_or(f, g);
             free_all({f, g});
             return r;
         },
         {a, b},
         "-0 0- 11"},
        {"a AND a' is constant 0 without fanins",
         [&] {
             node_t* f = node_literal(a, 1);
             node_t* g = node_literal(a, 0);
             node_t* r = node_and(f, g);
             free_all({f, g});
             return r;
         },
         {},
         ""},
        {"fanins a, a, b with a b and a' a become a b",
         [&] {
             node_t* f = node_of(nullptr, {a, a, b}, {"1-1", "01-"});
             node_minimum_base(f);
             return f;
         },
         {a, b},
         "11"},
        {"the largest cube divisor of a b c + a b' c is a c",
         [&] {
             node_t* f = node_of(nullptr, {a, b, in[2]}, {"111", "101"});
             node_t* r = node_largest_cube_divisor(f);
             node_free(f);
             return r;
         },
         {a, in[2]},
         "11"},
        {"distance-1 merging leaves no contained cube",
         [&] {
             node_t* d = node_alloc();
             node_t* f = node_of(nullptr, {a, b, in[2], d}, {"11--", "10--", "1-11"});
             node_d1merge(f);
             node_free(d);
             return f;
         },
         {a},
         "1"},
        {"re-expressed over a longer list",
         [&] {
             node_t* f = node_of(nullptr, {b, a}, {"10", "01"});
             node_t* list[] = {a, in[2], b};
             node_t* r = node_create(node_sf_adjust(f, list, 3), nodevec_dup(list, 3), 3);
             node_free(f);
             return r;
         },
         {a, in[2], b},
         "0-1 1-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* r = c.build();
        EXPECT_EQ(std::vector<node_t*>(r->fanin, r->fanin + r->nin), c.fanins);
        EXPECT_EQ(sorted_cubes(r), c.cubes);
        node_free(r);
    }
    free_all(in);
}

TEST(NodeFunction, KindsOfFunction) {
    std::vector<node_t*> in = leaves(2);
    network_t* network = network_alloc();
    node_t* input = add_input(network, "i");
    node_t* output = network_add_primary_output(network, input);
    struct Case {
        const char* what;
        node_t* node;
        node_function_t function;
    };
    const Case cases[] = {
        {"buffer", node_literal(in[0], 1), FUNC_BUF},
        {"inverter", node_literal(in[0], 0), FUNC_INV},
        {"or", node_of(nullptr, {in[0], in[1]}, {"1-", "-0"}), FUNC_OR},
        {"and", node_of(nullptr, {in[0], in[1]}, {"10"}), FUNC_AND},
        {"complex", node_of(nullptr, {in[0], in[1]}, {"11", "00"}), FUNC_COMPLEX},
        {"zero", node_constant(0), FUNC_ZERO},
        {"one", node_constant(1), FUNC_ONE},
        {"no cover", node_alloc(), FUNC_UNDEFINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(node_function(c.node), c.function);
        node_free(c.node);
    }
    EXPECT_EQ(node_function(input), FUNC_PI);
    EXPECT_EQ(node_function(output), FUNC_PO);
    network_free(network);
    free_all(in);
}

TEST(NodeFunction, LiteralAndCubeCounts) {
    std::vector<node_t*> in = leaves(2);
    node_t* f = node_of(nullptr, {in[0], in[1]}, {"10", "1-"});
    int* counts = node_literal_count(f);
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{2, 0, 0, 1}));
    FREE(counts);
    EXPECT_EQ(node_num_literal(f), 3);
    EXPECT_EQ(node_num_cube(f), 2);

    node_t* one = node_constant(1);
    counts = node_literal_count(one);
    EXPECT_NE(counts, nullptr);
    FREE(counts);
    EXPECT_EQ(node_num_literal(one), 0);
    EXPECT_EQ(node_num_cube(one), 1);

    network_t* network = network_alloc();
    node_t* input = add_input(network, "i");
    EXPECT_EQ(node_literal_count(input), nullptr);
    EXPECT_EQ(node_num_literal(input), 0);
    EXPECT_EQ(node_num_cube(input), 0);
    network_free(network);
    free_all({f, one});
    free_all(in);
}

TEST(NodeFunction, PrintOrderOfFaninsAndCubes) {
    /* fancy_lex_order on the cubes over (a, b) */
    set_family_t* cover = cover_of(2, {"-1", "0-", "10", "11"});
    set_t* cubes = sf_list(cover);
    qsort(cubes, cover->count, sizeof(set_t), fancy_lex_order);
    set_family_t* sorted = sf_unlist(cubes, cover->count, cover->sf_size);
    EXPECT_EQ(cover_text(sorted, 2), "11 10 0- -1");
    sf_free(sorted);
    sf_free(cover);

    /* the node sorted for printing reads its fanins by name */
    std::vector<node_t*> in = leaves(2);
    node_t* f = node_of("f", {in[1], in[0]}, {"1-", "-0", "01", "11"});
    node_t* printed = node_sort_for_printing(f);
    EXPECT_EQ(std::vector<node_t*>(printed->fanin, printed->fanin + 2),
              (std::vector<node_t*>{in[0], in[1]}));
    EXPECT_EQ(cubes_of(printed), "11 10 0- -1");
    EXPECT_EQ(printed->name, nullptr);

    /* inputs and constants are plain copies */
    node_t* one = node_constant(1);
    node_t* copy = node_sort_for_printing(one);
    EXPECT_EQ(copy->F->count, 1);
    free_all({f, printed, one, copy});
    free_all(in);
}

TEST(NodeFunction, EqualityByNameAndFaninSets) {
    std::vector<node_t*> first = leaves(3), second = leaves(3);
    node_t* f = node_of(nullptr, {first[0], first[1]}, {"1-", "-1"});
    node_t* same = node_of(nullptr, {second[1], second[0]}, {"-1", "10"});
    node_t* other = node_of(nullptr, {second[0], second[2]}, {"1-", "-1"});
    EXPECT_EQ(node_equal_by_name(f, same), 1);
    EXPECT_EQ(node_equal_by_name(f, other), 0);
    EXPECT_EQ(node_equal(f, same), 0); // different nodes

    network_t* network = network_alloc();
    node_t* i = add_input(network, "i");
    node_t* j = add_input(network, "j");
    EXPECT_EQ(node_equal_by_name(i, j), 1);
    EXPECT_EQ(node_equal_by_name(i, f), 0);
    EXPECT_EQ(node_equal_by_name(f, i), 0);

    node_t* wide = node_of(nullptr, {first[2], first[1], first[0]}, {"111"});
    EXPECT_EQ(node_base_contain(wide, f), 1);
    EXPECT_EQ(node_base_contain(f, wide), 0);
    EXPECT_EQ(node_base_contain(f, same), 0);
    network_free(network);
    free_all({f, same, other, wide});
    free_all(first);
    free_all(second);
}

TEST(NodeFunction, OffSetIsCachedAndConstantsComplement) {
    std::vector<node_t*> in = leaves(2);
    node_t* f = node_of(nullptr, {in[0], in[1]}, {"11"});
    node_t* g = node_not(f);
    ASSERT_NE(f->R, nullptr);
    EXPECT_EQ(f->R->count, 2);
    EXPECT_EQ(truth_table(g, in), "1110");

    node_t* zero = node_constant(0);
    node_complement(zero);
    ASSERT_NE(zero->R, nullptr);
    EXPECT_EQ(zero->R->count, 1);
    node_t* h = node_of(nullptr, {in[0]}, {"1"});
    node_complement(h);
    EXPECT_EQ(cover_text(h->R, 1), "0");
    free_all({f, g, zero, h});
    free_all(in);
}

TEST(NodeFunction, LikeCoversOverOtherFaninsComplementOverTheirOwn) {
    /* the second and third complements of one cover are kept ones, each the
       caller's own: freeing one leaves the next whole */
    std::vector<node_t*> in = leaves(6);
    std::vector<node_t*> nodes;
    for (int k = 0; k < 3; k++) {
        node_t* f = node_of(nullptr, {in[2 * k], in[(2 * k + 3) % 6]}, {"1-", "-0"});
        node_t* g = node_not(f);
        ASSERT_EQ(g->nin, 2) << k;
        EXPECT_EQ(g->fanin[0], in[2 * k]) << k;
        EXPECT_EQ(g->fanin[1], in[(2 * k + 3) % 6]) << k;
        EXPECT_EQ(truth_table(g, {g->fanin[0], g->fanin[1]}), "0100") << k;
        nodes.push_back(f);
        node_free(g);
    }
    free_all(nodes);
    free_all(in);
}

TEST(NodeFunction, ReplacingANodeInANetworkMovesItsFanouts) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, a}, {"10"});
    network_add_primary_output(network, f);

    /* f takes over a new node's fanins and cover */
    node_t* g = node_of(nullptr, {b, a}, {"11"});
    g->fanins_distinct = 1;
    node_replace(f, g);
    EXPECT_EQ(network_test::cubes_of(f), "11");
    EXPECT_EQ(f->fanins_distinct, 1);
    EXPECT_EQ(f->fanin_changed, 1);
    EXPECT_EQ(network_test::fanouts_of(b), std::string(f->name) + ":0");
    EXPECT_EQ(invariant_faults(network), "");

    /* repeated fanins of a node in the network are merged in place */
    node_t* h = add_internal(network, "h", {b, a, b}, {"1-1", "-1-"});
    node_minimum_base(h);
    EXPECT_EQ(h->nin, 2);
    EXPECT_EQ(invariant_faults(network), "");

    /* an input given a function becomes internal */
    node_t* c = add_input(network, "c");
    node_replace_internal(c, nodevec_dup(&a, 1), 1, cover_of(1, {"0"}));
    EXPECT_EQ(c->type, NODE_INTERNAL);
    EXPECT_EQ(network_num_pi(network), 2);
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

TEST(NodeFunction, StartUpSetsTheMinimiserFlags) {
    summary = trace = single_expand = pos = recompute_onset = use_super_gasp = 1;
    use_random_order = 1;
    remove_essential = force_irredundant = unwrap_onset = 0;
    skip_make_sparse = 1;
    set_espresso_flags();
    EXPECT_EQ(summary + trace + single_expand + pos + recompute_onset + use_super_gasp +
                  use_random_order,
              0);
    EXPECT_EQ(remove_essential + force_irredundant + unwrap_onset, 3);
    EXPECT_EQ(skip_make_sparse, 1);
    skip_make_sparse = 0;
}

/* ------------------------------------------------------------------------ */
/* Products with a sum of literals                                           */
/* ------------------------------------------------------------------------ */

// The cubes of a family as text, in its order.
std::string family_text(const set_family_t* F, int nin) {
    std::string text;
    for (int c = 0; c < F->count; c++) {
        text += c ? " " : "";
        for (int v = 0; v < nin; v++)
            text += "?01-"[(sf_set(F, c)[(2 * v) / 32 + 1] >> ((2 * v) % 32)) & 3u];
    }
    return text;
}

// Covers of few and of many cubes, on one and on several words, times sums
// of literals: the cubes and order of the general intersection.
TEST(NodeFunction, LiteralSumProductsAreTheGeneralIntersection) {
    std::mt19937 random(11);
    struct Shape {
        int nin, cubes, literals_per_cube;
    };
    const Shape shapes[] = {{2, 2, 1}, {4, 3, 2}, {6, 8, 3}, {8, 16, 3}, {8, 17, 3},
                            {20, 12, 4}, {40, 10, 6}, {12, 40, 4}};
    for (const Shape& shape : shapes) {
        int nin = shape.nin;
        for (int round = 0; round < 60; round++) {
            SCOPED_TRACE(std::to_string(nin) + " variables, round " + std::to_string(round));
            define_cube_size(nin);

            /* a containment-free cover */
            set_family_t* A = sf_new(shape.cubes, 2 * nin);
            int count = 1 + (int)(random() % shape.cubes);
            for (int c = 0; c < count; c++) {
                set_t cube = set_fill(sf_set(A, A->count++), 2 * nin);
                for (int l = 0; l <= (int)(random() % shape.literals_per_cube); l++) {
                    int v = (int)(random() % nin);
                    if (((cube[(2 * v) / 32 + 1] >> ((2 * v) % 32)) & 3u) == 3u)
                        set_remove(cube, 2 * v + (int)(random() % 2));
                }
            }
            A = sf_contain(A);

            /* a sum of literals on distinct variables */
            set_family_t* B = sf_new(4, 2 * nin);
            std::vector<int> variables(nin);
            for (int v = 0; v < nin; v++)
                variables[v] = v;
            std::shuffle(variables.begin(), variables.end(), random);
            int literals = 1 + (int)(random() % std::min(4, nin));
            for (int j = 0; j < literals; j++) {
                set_t cube = set_fill(sf_set(B, B->count++), 2 * nin);
                set_remove(cube, 2 * variables[j] + (int)(random() % 2));
            }

            ASSERT_TRUE(node_is_literal_sum(B, nin));
            set_family_t* fast = node_literal_sum_product(A, B, nin);
            set_family_t* general = cv_intersect(A, B);
            EXPECT_EQ(family_text(fast, nin), family_text(general, nin))
                << "A = " << family_text(A, nin) << ", B = " << family_text(B, nin);
            for (set_family_t* F : {A, B, fast, general})
                sf_free(F);
        }
    }
}

/* ------------------------------------------------------------------------ */
/* Random nodes against truth tables                                         */
/* ------------------------------------------------------------------------ */

TEST(NodeFunction, RandomNodesAgreeWithTruthTables) {
    std::vector<node_t*> pool = leaves(6), twins = leaves(6);
    std::mt19937 random(7);
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        node_t* f = random_node(random, pool);
        node_t* g = random_node(random, pool);
        std::string tf = truth_table(f, pool), tg = truth_table(g, pool);

        /* the operations, on the nodes as drawn and then in minimum base */
        struct Operation {
            const char* what;
            node_t* result;
            std::string table;
            bool through_constants; // may hand out a copy of an operand
        };
        for (bool minimum : {false, true}) {
            SCOPED_TRACE(minimum ? "operands in minimum base" : "operands as drawn");
            if (minimum) {
                node_minimum_base(f);
                node_minimum_base(g);
                EXPECT_EQ(truth_table(f, pool), tf);
                EXPECT_EQ(truth_table(g, pool), tg);
                EXPECT_EQ(minimum_base_faults(f) + minimum_base_faults(g), "");
            }
            const Operation operations[] = {
                {"and", node_and(f, g),
                 combine(tf, tg, [](char x, char y) { return x == '1' && y == '1' ? '1' : '0'; }),
                 false},
                {"or", node_or(f, g),
                 combine(tf, tg, [](char x, char y) { return x == '1' || y == '1' ? '1' : '0'; }),
                 false},
                {"xor", node_xor(f, g),
                 combine(tf, tg, [](char x, char y) { return x != y ? '1' : '0'; }), true},
                {"xnor", node_xnor(f, g),
                 combine(tf, tg, [](char x, char y) { return x == y ? '1' : '0'; }), true},
                {"not", node_not(f),
                 combine(tf, tf, [](char x, char) { return x == '1' ? '0' : '1'; }), false},
            };
            bool copies = f->nin == 0 || g->nin == 0;
            for (const Operation& o : operations) {
                SCOPED_TRACE(o.what);
                EXPECT_EQ(truth_table(o.result, pool), o.table);
                if (minimum || !(copies || o.through_constants)) {
                    EXPECT_EQ(minimum_base_faults(o.result), "");
                }
                node_free(o.result);
            }
        }

        /* double complement, containment */
        node_t* not_f = node_not(f);
        node_t* not_not_f = node_not(not_f);
        EXPECT_EQ(node_equal(not_not_f, f), 1);
        bool g_within_f = true;
        for (std::size_t m = 0; m < tf.size(); m++)
            g_within_f = g_within_f && (tg[m] == '0' || tf[m] == '1');
        EXPECT_EQ(node_contains(f, g), g_within_f ? 1 : 0);
        EXPECT_EQ(node_equal(f, g), tf == tg ? 1 : 0);

        /* re-expressed over the whole pool in reverse order */
        std::vector<node_t*> reversed(pool.rbegin(), pool.rend());
        node_t* adjusted =
            node_create(node_sf_adjust(f, reversed.data(), 6), nodevec_dup(reversed.data(), 6), 6);
        EXPECT_EQ(truth_table(adjusted, pool), tf);

        /* by name, with g's fanins taken from the twin pool */
        node_t* twin = node_dup(g);
        for (int i = 0; i < twin->nin; i++)
            twin->fanin[i] = twins[g->fanin[i]->name[0] - 'a'];
        node_t** fanin;
        int nin;
        set_family_t *Ff, *Fg;
        make_common_base_by_name(f, twin, &fanin, &nin, &Ff, &Fg);
        for (int i = 1; i < nin; i++)
            EXPECT_LT(strcmp(fanin[i - 1]->name, fanin[i]->name), 0);
        node_t* over_f = node_create(Ff, nodevec_dup(fanin, nin), nin);
        node_t* over_g = node_create(Fg, fanin, nin);
        std::vector<node_t*> named;
        for (int i = 0; i < 6; i++)
            named.push_back(pool[i]);
        for (int i = 0; i < nin; i++) /* fanins of either pool stand for the name */
            named[fanin[i]->name[0] - 'a'] = fanin[i];
        EXPECT_EQ(truth_table(over_f, named), tf);
        EXPECT_EQ(truth_table(over_g, named), tg);
        free_all({f, g, not_f, not_not_f, adjusted, twin, over_f, over_g});
    }
    free_all(pool);
    free_all(twins);
}

} // namespace
