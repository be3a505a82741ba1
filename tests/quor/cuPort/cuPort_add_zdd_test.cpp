// ADD and ZDD operations through the BDD interface: the operators handed
// to apply (the interface's and a caller's), the terminals and accessors,
// ZDD covers and variables, and the ZDD reordering and realignment
// settings.
#include <cmath>
#include <functional>

#include "cuPort_test_support.h"

namespace {

const int TERMINAL = 65535; // the index of terminal nodes

double value_at(bdd_manager_t* mgr, bdd_node_t* f, unsigned x) {
    for (int index; (index = bdd_node_read_index(mgr, f)) != TERMINAL;)
        f = (x >> index) & 1 ? bdd_bdd_T(mgr, f) : bdd_bdd_E(mgr, f);
    return bdd_add_value(mgr, f);
}

// The ADD of a 0-1 function.
bdd_node_t* add_of(bdd_manager_t* mgr, const TruthTable& t) {
    bdd_t* f = handle_of(mgr, t);
    bdd_node_t* r = bdd_bdd_to_add(mgr, f->node);
    bdd_free(f);
    return r;
}

// A caller's operator: twice the sum, operands put in one order.
int calls = 0;
bdd_node_t* twice_the_sum(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    calls++;
    if (*f > *g)
        std::swap(*f, *g);
    if (bdd_node_read_index(mgr, *f) != TERMINAL || bdd_node_read_index(mgr, *g) != TERMINAL)
        return nullptr;
    return bdd_add_const(mgr, 2 * (bdd_add_value(mgr, *f) + bdd_add_value(mgr, *g)));
}

TEST(BddInterfaceAdd, ApplyTakesTheInterfacesOperatorsAndTheCallers) {
    std::mt19937 rng(4512);
    for (bool shuffled : {false, true}) {
        bdd_manager_t* mgr = shuffled ? shuffled_manager(rng, 6) : bdd_start(6);
        for (int round = 0; round < 10; round++) {
            TruthTable ta = tt_random(rng, 6), tb = tt_random(rng, 6);
            bdd_node_t *a = add_of(mgr, ta), *b = add_of(mgr, tb);
            /* a + b as counts, a * b, a - b, a / b, a xnor b */
            struct {
                bdd_add_operator_t op;
                std::function<double(int, int)> value;
            } ops[] = {
                {bdd_add_plus, [](int p, int q) { return p + q; }},
                {bdd_add_times, [](int p, int q) { return p * q; }},
                {bdd_add_minus, [](int p, int q) { return p - q; }},
                {bdd_add_divide,
                 [](int p, int q) { return q   ? (double)p / q
                                           : p ? HUGE_VAL
                                               : 0.0; }},
                {bdd_add_xnor, [](int p, int q) { return p == q; }},
                {twice_the_sum, [](int p, int q) { return 2 * (p + q); }},
            };
            for (auto& op : ops) {
                bdd_node_t* r = round % 2 ? bdd_add_apply(mgr, op.op, a, b)
                                          : bdd_add_apply_recur(mgr, op.op, a, b);
                for (unsigned x = 0; x < 64; x++)
                    ASSERT_EQ(value_at(mgr, r, x), op.value(ta.at(x), tb.at(x))) << round;
                bdd_recursive_deref(mgr, r);
            }
            bdd_recursive_deref(mgr, a);
            bdd_recursive_deref(mgr, b);
        }
        EXPECT_GT(calls, 0);
        EXPECT_EQ(leftover_after_collection(mgr), "");
        bdd_end(mgr);
    }
}

TEST(BddInterfaceAdd, TerminalsAndForwardedOperations) {
    bdd_manager_t* mgr = bdd_start(4);
    /* the arithmetic zero is not the complement of one */
    bdd_node_t* zero = bdd_read_zero(mgr);
    EXPECT_NE(zero, bdd_read_logic_zero(mgr));
    EXPECT_EQ(bdd_add_value(mgr, zero), 0.0);
    EXPECT_EQ(bdd_add_value(mgr, bdd_read_one(mgr)), 1.0);
    EXPECT_EQ(bdd_add_value(mgr, bdd_read_plus_infinity(mgr)), HUGE_VAL);
    EXPECT_EQ(bdd_read_epsilon(mgr), 1e-12);
    EXPECT_EQ(bdd_read_background(mgr), zero);
    /* the residue of variables 1..3 modulo 3, the most significant first */
    bdd_node_t* residue = bdd_add_residue(mgr, 3, 3, 1, 1);
    for (unsigned x = 0; x < 16; x++)
        EXPECT_EQ(value_at(mgr, residue, x),
                  (double)(((x >> 1 & 1) * 4 + (x >> 2 & 1) * 2 + (x >> 3 & 1)) % 3));
    /* its largest terminal, the BDD of residue >= 2, and the sum over
       variable 3 */
    bdd_node_t* max = bdd_add_find_max(mgr, residue);
    EXPECT_EQ(bdd_add_value(mgr, max), 2.0);
    bdd_node_t* two = bdd_add_bdd_threshold(mgr, residue, 2.0);
    for (unsigned x = 0; x < 16; x++)
        EXPECT_EQ(table_of(mgr, two, 4).at(x), value_at(mgr, residue, x) >= 2.0);
    bdd_node_t* var3 = bdd_add_ith_var(mgr, 3);
    bdd_node_t* sum = bdd_add_exist_abstract(mgr, residue, var3);
    for (unsigned x = 0; x < 16; x++)
        EXPECT_EQ(value_at(mgr, sum, x),
                  value_at(mgr, residue, x & 7) + value_at(mgr, residue, x | 8));
    for (bdd_node_t* e : {residue, max, two, var3, sum})
        bdd_recursive_deref(mgr, e);
    EXPECT_EQ(leftover_after_collection(mgr), "");
    bdd_end(mgr);
}

// The function of a cover's cubes over BDD variables 0..n-1 (ZDD variables
// 2i and 2i + 1 the literals of variable i).
void cubes_of(bdd_manager_t* mgr, bdd_node_t* f, unsigned set, std::vector<unsigned>* out) {
    if (edge_of(f) == DD_ONE) {
        out->push_back(set);
        return;
    }
    int index = bdd_node_read_index(mgr, f);
    if (index == TERMINAL)
        return;
    cubes_of(mgr, bdd_bdd_T(mgr, f), set | 1u << index, out);
    cubes_of(mgr, bdd_bdd_E(mgr, f), set, out);
}

TEST(BddInterfaceZdd, CoversAndVariables) {
    std::mt19937 rng(4513);
    bdd_manager_t* mgr = shuffled_manager(rng, 5);
    EXPECT_EQ(bdd_num_zdd_vars(mgr), 0);
    EXPECT_EQ(bdd_zdd_vars_from_bdd_vars(mgr, 2), 1);
    EXPECT_EQ(bdd_num_zdd_vars(mgr), 10);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(bdd_read_zdd_level(mgr, 2 * i), 2 * bdd_get_level_from_id(mgr, i));
        EXPECT_EQ(bdd_read_zdd_level(mgr, 2 * i + 1), 2 * bdd_get_level_from_id(mgr, i) + 1);
    }
    EXPECT_EQ(bdd_read_zdd_level(mgr, 10), -1);
    bdd_node_t* empty = bdd_read_zero(mgr);
    for (int round = 0; round < 20; round++) {
        TruthTable t = tt_random(rng, 5);
        bdd_t* f = handle_of(mgr, t);
        bdd_node_t* cover = nullptr;
        bdd_node_t* r = bdd_zdd_isop(mgr, f->node, f->node, &cover);
        EXPECT_TRUE(bdd_equal(f, f) && edge_of(r) == edge_of(f));
        /* the cover's BDD, its complement's, its cube count */
        bdd_node_t* back = bdd_make_bdd_from_zdd_cover(mgr, cover);
        EXPECT_EQ(table_of(mgr, back, 5), t);
        bdd_node_t* complement = bdd_zdd_complement(mgr, cover);
        bdd_node_t* complement_bdd = bdd_make_bdd_from_zdd_cover(mgr, complement);
        EXPECT_EQ(table_of(mgr, complement_bdd, 5), tt_not(t));
        std::vector<unsigned> cubes;
        cubes_of(mgr, cover, 0, &cubes);
        EXPECT_EQ(bdd_zdd_count(mgr, cover), (double)cubes.size());
        /* the cover's union with itself, its difference with itself, its
           product with the empty cube, its quotient by it */
        bdd_node_t* u = bdd_zdd_union(mgr, cover, cover);
        bdd_node_t* d = bdd_zdd_diff_recur(mgr, cover, cover);
        bdd_node_t* p = bdd_zdd_product(mgr, cover, bdd_read_one(mgr));
        bdd_node_t* q = bdd_zdd_weak_div(mgr, cover, bdd_read_one(mgr));
        EXPECT_TRUE(u == cover && d == empty && p == cover && q == cover);
        /* cofactors by the literals of variable 0 */
        bdd_node_t *f1, *f0, *fd;
        ASSERT_EQ(bdd_zdd_get_cofactors3(mgr, cover, 0, &f1, &f0, &fd), 1);
        double parts = bdd_zdd_count(mgr, f1) + bdd_zdd_count(mgr, f0) + bdd_zdd_count(mgr, fd);
        EXPECT_EQ(parts, (double)cubes.size());
        for (bdd_node_t* e : {r, back, complement_bdd, u, p, q})
            bdd_recursive_deref(mgr, e);
        for (bdd_node_t* e : {cover, complement, d, f1, f0, fd})
            bdd_recursive_deref_zdd(mgr, e);
        bdd_free(f);
    }
    /* a node whose then-child is the empty family is its else-child */
    bdd_node_t* one_set = bdd_zdd_get_node(mgr, 3, bdd_read_one(mgr), empty);
    EXPECT_EQ(bdd_zdd_get_node(mgr, 1, empty, one_set), one_set);
    bdd_recursive_deref_zdd(mgr, one_set);
    bdd_recursive_deref_zdd(mgr, one_set);
    EXPECT_EQ(leftover_after_collection(mgr), "");
    bdd_end(mgr);
}

TEST(BddInterfaceZdd, ReorderingIsRecordedByCode) {
    struct {
        int code;
        int enabled;  // the status afterwards
        int reported; // the method code reported
        bool message; // "not considered"
    } cases[] = {
        {0, 1, 0, false},   {2, 1, 0, false},   {5, 1, 5, false}, {8, 0, 0, true},
        {17, 1, 17, false}, {20, 1, 20, false}, {21, 0, 0, true}, {22, 0, 0, false},
        {23, 0, 0, true},   {-1, 0, 0, true},
    };
    std::mt19937 rng(4514);
    for (const auto& c : cases) {
        bdd_manager_t* mgr = bdd_start(4);
        bdd_t* f = handle_of(mgr, tt_random(rng, 4));
        TruthTable before = table_of(f, 4);
        std::string message = stderr_of([&] { bdd_dynamic_reordering_zdd(mgr, c.code, 0); });
        EXPECT_EQ(message, c.message ? "CU DD Package: Reordering algorithm not considered\n" : "")
            << c.code;
        int method = -1;
        EXPECT_EQ(bdd_reordering_zdd_status(mgr, &method), c.enabled) << c.code;
        EXPECT_EQ(method, c.reported) << c.code;
        /* BDD reordering is not touched, nothing is reordered */
        EXPECT_EQ(bdd_reordering_status(mgr, &method), 0);
        EXPECT_EQ(table_of(f, 4), before);
        bdd_dynamic_reordering_zdd_disable(mgr);
        EXPECT_EQ(bdd_reordering_zdd_status(mgr, &method), 0);
        bdd_free(f);
        bdd_end(mgr);
    }
}

TEST(BddInterfaceZdd, RealignmentFlagsAreStored) {
    bdd_manager_t* mgr = bdd_start(2);
    struct {
        void (*enable)(bdd_manager_t*);
        void (*disable)(bdd_manager_t*);
        int (*enabled)(bdd_manager_t*);
    } switches[] = {{bdd_zdd_realign_enable, bdd_zdd_realign_disable, bdd_zdd_realignment_enabled},
                    {bdd_realign_enable, bdd_realign_disable, bdd_realignment_enabled}};
    for (auto& s : switches) {
        EXPECT_EQ(s.enabled(mgr), 0);
        s.enable(mgr);
        EXPECT_EQ(s.enabled(mgr), 1);
        s.disable(mgr);
        EXPECT_EQ(s.enabled(mgr), 0);
    }
    bdd_end(mgr);
}

} // namespace
