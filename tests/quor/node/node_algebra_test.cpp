// Node algebra: division, collapsing a fanin, cofactors, input phases,
// inversion in a network and substitution; random dividends checked against
// truth tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"
#include "node_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::cubes_of;
using network_test::invariant_faults;
using network_test::node_of;
using network_test::truth_table;
using node_test::combine;
using node_test::free_all;
using node_test::leaves;
using node_test::random_cubes;
using node_test::rhs;

/* ------------------------------------------------------------------------ */
/* Division                                                                  */
/* ------------------------------------------------------------------------ */

TEST(NodeDivision, QuotientAndRemainderOfTheKindsOfDivisor) {
    // A cover is written as one string per cube with one character per fanin, in fanin order: 1
    // for the plain literal, 0 for the complemented one, - for a fanin the cube does not use. With
    // fanins a, b, c, d the cubes 11--, 1-1- and ---1 read a b + a c + d.
    std::vector<node_t*> in = leaves(5);
    node_t *a = in[0], *b = in[1], *c = in[2], *d = in[3], *e = in[4];
    struct Case {
        const char* what;
        node_t* f;
        node_t* g;
        // Expected texts are compared with what rhs prints, so they depend on the order of cubes
        // and literals as well as on the function. The constants print as -1- and -0-.
        const char* quotient;
        const char* remainder;
    };
    // In the first case the divisor cube b leaves a from a b, and c leaves a from a c; the common
    // part a is the quotient and d stays over. In the last case b leaves a d but c leaves a, so
    // nothing is common, the quotient is 0 and the whole dividend is the remainder. Literals a and
    // a' count as unrelated here, which is why dividing by a leaves a' c untouched.
    const Case cases[] = {
        {"(a b + a c + d) / (b + c)", node_of(nullptr, {a, b, c, d}, {"11--", "1-1-", "---1"}),
         node_of(nullptr, {b, c}, {"1-", "-1"}), "a", "d"},
        {"(a b + c) / a b", node_of(nullptr, {a, b, c}, {"11-", "--1"}),
         node_of(nullptr, {a, b}, {"11"}), "-1-", "c"},
        {"(a b + c) / 1", node_of(nullptr, {a, b, c}, {"11-", "--1"}), node_constant(1), "a b + c",
         "-0-"},
        {"(a b + c) / (a + e), e no fanin", node_of(nullptr, {a, b, c}, {"11-", "--1"}),
         node_of(nullptr, {a, e}, {"1-", "-1"}), "-0-", "a b + c"},
        {"a b / (a + b): fewer cubes", node_of(nullptr, {a, b}, {"11"}),
         node_of(nullptr, {a, b}, {"1-", "-1"}), "-0-", "a b"},
        {"(a b + a' c + d) / a", node_of(nullptr, {a, b, c, d}, {"11--", "0-1-", "---1"}),
         node_of(nullptr, {a}, {"1"}), "b", "a' c + d"},
        {"(a b + a' c + d) / a'", node_of(nullptr, {a, b, c, d}, {"11--", "0-1-", "---1"}),
         node_of(nullptr, {a}, {"0"}), "c", "a b + d"},
        {"(a b + c) / e, e no fanin", node_of(nullptr, {a, b, c}, {"11-", "--1"}),
         node_of(nullptr, {e}, {"1"}), "-0-", "a b + c"},
        {"(a b + c) / a e", node_of(nullptr, {a, b, c}, {"11-", "--1"}),
         node_of(nullptr, {a, e}, {"11"}), "-0-", "a b + c"},
        {"(a b d + a' c d + e) / (a b + a' c)",
         node_of(nullptr, {a, b, c, d, e}, {"11-1-", "0-11-", "----1"}),
         node_of(nullptr, {a, b, c}, {"11-", "0-1"}), "d", "e"},
        {"(a b d + a c + e) / (b + c): one divisor cube unmatched",
         node_of(nullptr, {a, b, c, d, e}, {"11-1-", "1-1--", "----1"}),
         node_of(nullptr, {b, c}, {"1-", "-1"}), "-0-", "a b d + a c + e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as null so that a division which failed to set it would not leave a stale pointer
        // from the round before.
        node_t* remainder = nullptr;
        node_t* quotient = node_div(c.f, c.g, &remainder);
        EXPECT_EQ(rhs(quotient), c.quotient);
        EXPECT_EQ(rhs(remainder), c.remainder);
        // A null third argument asks for the quotient alone; it must come out the same as when the
        // remainder is wanted too.
        node_t* alone = node_div(c.f, c.g, nullptr);
        EXPECT_EQ(rhs(alone), c.quotient);
        free_all({quotient, remainder, alone, c.f, c.g});
    }
    // The leaves go last, because the dividends and divisors of the cases hold them as fanins.
    free_all(in);
}

// These three work on one character of a truth table each; combine applies them position by
// position to two tables of the same inputs.
char and_of(char x, char y) { return x == '1' && y == '1' ? '1' : '0'; }
char or_of(char x, char y) { return x == '1' || y == '1' ? '1' : '0'; }
// A table of nothing but 1s from this function means that x is contained in y: no input assignment
// makes x true and y false.
char implies(char x, char y) { return x == '0' || y == '1' ? '1' : '0'; }

TEST(NodeDivision, RandomDividendsAreQuotientTimesDivisorPlusRemainder) {
    // a, b, c carry the divisors, d, e, f the quotients; g the remainders too
    std::vector<node_t*> pool = leaves(7);
    // Divisor and quotient variables are disjoint, so a product of two cubes is simply both
    // strings side by side and no literal can clash or merge.
    std::vector<node_t*> divisor_vars(pool.begin(), pool.begin() + 3);
    std::vector<node_t*> quotient_vars(pool.begin() + 3, pool.begin() + 6);
    // The fixed seed repeats the same draws in each run, so a round number in a failure message is
    // enough to find the case again.
    std::mt19937 random(11);
    for (int round = 0; round < 400; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Even rounds build a dividend around a known quotient; odd rounds draw dividend and
        // divisor independently, where a zero quotient is a valid outcome.
        bool built = round % 2 == 0;
        node_t *f, *g, *q0 = nullptr;
        if (built) {
            /* f = q0 g + r0, cube by cube */
            std::vector<std::string> g_cubes = random_cubes(random, 1 + random() % 3, 3);
            std::vector<std::string> q_cubes = random_cubes(random, 1 + random() % 3, 3);
            // These are the cubes of r0, over all seven variables, and there may be none of them.
            // The products are appended to the same list: divisor cube 1-0 and quotient cube -1-
            // give 1-0-1--, three characters each plus a dash for the seventh variable.
            std::vector<std::string> f_cubes = random_cubes(random, random() % 3, 7);
            for (const std::string& q : q_cubes)
                for (const std::string& d : g_cubes)
                    f_cubes.push_back(d + q + "-");
            g = node_of(nullptr, divisor_vars, g_cubes);
            q0 = node_of(nullptr, quotient_vars, q_cubes);
            f = node_of(nullptr, pool, f_cubes);
        } else {
            f = node_test::random_node(random, pool, 7, 6);
            g = node_test::random_node(random, pool, 4, 3);
        }
        // Counted before node_minimum_base, which can drop cubes, for example a product cube that
        // is contained in a cube of r0. When that happens the built quotient may no longer be
        // present cube by cube, so the check against q0 is skipped.
        std::size_t drawn = f->F->count;
        node_minimum_base(f);
        node_minimum_base(g);
        bool kept_every_cube = (std::size_t)f->F->count == drawn;

        node_t* remainder;
        node_t* quotient = node_div(f, g, &remainder);
        // Tables are taken over the whole pool, not over each node's own fanins, so that the four
        // strings have the same length and the same order of assignments.
        std::string tf = truth_table(f, pool), tg = truth_table(g, pool);
        std::string tq = truth_table(quotient, pool), tr = truth_table(remainder, pool);
        // The quotient times the divisor plus the remainder has to give back f at each assignment.
        EXPECT_EQ(combine(combine(tq, tg, and_of), tr, or_of), tf);
        // The remainder may hold nothing outside f. Equality of the sum already needs this; stated
        // apart, it names the remainder when it fails.
        EXPECT_EQ(combine(tr, tf, implies), std::string(tf.size(), '1'));

        /* every cube of f went to one place; the quotient avoids g's fanins */
        EXPECT_EQ(quotient->F->count * g->F->count + remainder->F->count, f->F->count);
        // An index of -1 means the node is not a fanin of g. Sharing no variable with the divisor
        // is what makes the count above work, since each pair of quotient and divisor cubes then
        // yields a cube of its own.
        for (int i = 0; i < quotient->nin; i++)
            EXPECT_EQ(node_get_fanin_index(g, quotient->fanin[i]), -1);

        /* a quotient built in is found */
        if (built && kept_every_cube) {
            // Containment and not equality, because r0 can add to the quotient by chance: with g =
            // a, q0 = d and a cube a e in r0, the division finds d + e.
            EXPECT_EQ(combine(truth_table(q0, pool), tq, implies), std::string(tf.size(), '1'));
        }
        // In odd rounds q0 is still null here, so free_all is handed a null entry.
        free_all({f, g, q0, quotient, remainder});
    }
    free_all(pool);
}

/* ------------------------------------------------------------------------ */
/* Collapse, cofactors, input phases                                         */
/* ------------------------------------------------------------------------ */

TEST(NodeAlgebra, CollapsingAFaninSubstitutesItsFunction) {
    network_t* network = network_alloc();
    node_t* x = add_input(network, "x");
    node_t* y = add_input(network, "y");
    node_t* z = add_input(network, "z");
    node_t* one = add_internal(network, "one", {}, {""});
    // Made outside the network, so it is given its name by hand and then added; the other nodes
    // get both from add_internal.
    node_t* zero = node_constant(0);
    zero->name = util_strsav("zero");
    network_add_node(network, zero);
    node_t* g = add_internal(network, "g", {x, y}, {"11"});
    // The nodes under test read g or a constant, yet their tables are taken over the primary
    // inputs. That makes the function comparable before and after a collapse, although the fanins
    // change.
    std::vector<node_t*> inputs = {x, y, z};
    struct Case {
        const char* what;
        node_t* f;
        node_t* fanin;
        const char* after;
    };
    // In the second case g' becomes x' + y', so g' z expands to x' z + y' z and g to x y. The sum
    // is not minimised further, though it equals x y + z. With constant 1, one x becomes x and the
    // cube with one' vanishes; with constant 0 it is the cube with the plain literal that
    // vanishes.
    const Case cases[] = {
        {"g = x y into g + z", add_internal(network, "f1", {g, z}, {"1-", "-1"}), g, "x y + z"},
        {"g = x y into g' z + g", add_internal(network, "f2", {g, z}, {"01", "1-"}), g,
         "x y + x' z + y' z"},
        {"constant 1 into one x + one' y + z",
         add_internal(network, "f3", {one, x, y, z}, {"11--", "0-1-", "---1"}), one, "x + z"},
        {"constant 0 into zero x + zero' y",
         add_internal(network, "f4", {zero, x, y}, {"11-", "0-1"}), zero, "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to be taken before the collapse, which changes the node in place.
        std::string before = truth_table(c.f, inputs);
        EXPECT_EQ(node_collapse(c.f, c.fanin), 1);
        EXPECT_EQ(node_get_fanin_index(c.f, c.fanin), -1);
        EXPECT_EQ(truth_table(c.f, inputs), before);
        EXPECT_EQ(rhs(c.f), c.after);
    }
    // Both f1 and f2 read g at first. A count of 0 shows that collapsing also took them off g's
    // fanout list, not just off their own fanin arrays.
    EXPECT_EQ(node_num_fanout(g), 0);
    EXPECT_EQ(invariant_faults(network), "");

    /* nothing to collapse */
    node_t* f = cases[0].f;
    node_t* output = add_output(network, f, "out");
    // Three reasons for a result of 0: g is no longer a fanin of f, x is a primary input with no
    // cover to substitute, and a primary output has no cover to substitute into.
    EXPECT_EQ(node_collapse(f, g), 0);
    EXPECT_EQ(node_collapse(f, x), 0);
    EXPECT_EQ(node_collapse(output, f), 0);
    EXPECT_EQ(rhs(f), "x y + z");
    network_free(network);
}

// Collapsing a buffer or an inverter into a node in minimum base, where a
// copy of the node not marked free of contained cubes takes the general way:
// the same fanins, cubes and order; a node of two fanins or more comes out
// marked in minimum base. Its fanin sometimes comes before the
// node's fanins, sometimes after, sometimes is one of them already.
TEST(NodeAlgebra, CollapsedBuffersAndInvertersMatchTheGeneralExpansion) {
    std::vector<node_t*> in = leaves(6);
    // Shared by all rounds and freed after the loop, while a new late node is made and freed in
    // each round.
    node_t* early = node_of("early", {});
    std::mt19937 random(5);
    for (int round = 0; round < 400; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<node_t*> fanins(in.begin(), in.end());
        std::shuffle(fanins.begin(), fanins.end(), random);
        // Keeps one to five of the six shuffled leaves; with g inserted below, f starts with two
        // to six fanins.
        fanins.resize(1 + random() % 5);
        node_t* late = node_of("late", {});
        // About a third of the rounds each use a fanin that f has already, the early node and the
        // late node. In the first kind the literal of g has to merge with the one already in the
        // cube, and a cube holding both phases must disappear.
        node_t* source = random() % 3 == 0 ? fanins[0] : random() % 2 ? early : late;
        node_t* g = node_of("g", {source}, {random() % 2 ? "1" : "0"});
        // The position runs from 0 to the size inclusive, so g can also become the last fanin.
        fanins.insert(fanins.begin() + random() % (fanins.size() + 1), g);
        node_t* f = node_of(nullptr, fanins, random_cubes(random, 1 + random() % 4, (int)fanins.size()));
        node_minimum_base(f);
        // Copied after node_minimum_base, so both nodes start from the same fanins and cubes.
        // Clearing the mark on the copy alone is what sends the two down different paths.
        node_t* general = node_dup(f);
        general->cover_minimal = 0;

        int collapsed = node_collapse(f, g);
        // The two results are compared with each other and not with 1, because node_minimum_base
        // may have removed g from f, and then there is nothing to collapse.
        EXPECT_EQ(collapsed, node_collapse(general, g));
        // The names are joined in fanin order, so the same fanins in another order count as a
        // mismatch. The cubes can be compared as text only because the columns agree.
        std::string names, general_names;
        for (int i = 0; i < f->nin; i++)
            names += std::string(f->fanin[i]->name) + " ";
        for (int i = 0; i < general->nin; i++)
            general_names += std::string(general->fanin[i]->name) + " ";
        EXPECT_EQ(names, general_names);
        EXPECT_EQ(cubes_of(f), cubes_of(general));
        if (f->nin >= 2) {
            EXPECT_EQ(f->fanins_distinct, 1);
            EXPECT_EQ(f->cover_minimal, 1);
        }
        free_all({f, general, g, late});
    }
    free_all(in);
    node_free(early);
}

TEST(NodeAlgebra, CofactorsBySingleCubes) {
    std::vector<node_t*> in = leaves(4);
    node_t *a = in[0], *b = in[1], *c = in[2], *d = in[3];
    node_t* f = node_of(nullptr, {a, b, c}, {"11-", "0-1", "-10"});
    // An assertion that ends the test, since the expected cofactors below make sense only for this
    // starting cover.
    ASSERT_EQ(rhs(f), "a b + a' c + b c'");
    struct Case {
        const char* what;
        node_t* cube;
        const char* cofactor;
    };
    // By a, the cube a' c drops out, a b becomes b, and b c' is then contained in b. The cube in
    // the fourth case lists its fanins as c, b, a, so its literals must be matched by node and not
    // by position. In the last case a + a' c + c' is true everywhere, but no cube contains
    // another, so it stays as it is.
    const Case cases[] = {
        {"by a", node_of(nullptr, {a}, {"1"}), "b"},
        {"by a'", node_of(nullptr, {a}, {"0"}), "b c' + c"},
        {"by a c'", node_of(nullptr, {a, c}, {"10"}), "b"},
        {"by a' b c", node_of(nullptr, {c, b, a}, {"110"}), "-1-"},
        {"by 1", node_constant(1), "a b + a' c + b c'"},
        {"by d, no fanin", node_of(nullptr, {d}, {"1"}), "a b + a' c + b c'"},
        {"by b d', d no fanin", node_of(nullptr, {b, d}, {"10"}), "a + a' c + c'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* cofactor = node_cofactor(f, c.cube);
        EXPECT_EQ(rhs(cofactor), c.cofactor);
        free_all({cofactor, c.cube});
    }

    /* the algebraic split by b */
    node_t *pos, *neg, *rest;
    // Each cube goes to one of three nodes by its literal of b, which is stripped: a b and b c'
    // give a + c', no cube has b', and a' c goes to the rest. Unlike the cofactor above, a cube
    // without b is not copied into the other parts.
    node_algebraic_cofactor(f, b, &pos, &neg, &rest);
    EXPECT_EQ(rhs(pos), "a + c'");
    EXPECT_EQ(rhs(neg), "-0-");
    EXPECT_EQ(rhs(rest), "a' c");
    // Freed here because the next call overwrites the three pointers.
    free_all({pos, neg, rest});
    // Since d is no fanin of f, both cofactors are 0 and the whole cover lands in the rest.
    node_algebraic_cofactor(f, d, &pos, &neg, &rest);
    EXPECT_EQ(rhs(pos) + " | " + rhs(neg) + " | " + rhs(rest), "-0- | -0- | a b + a' c + b c'");
    free_all({pos, neg, rest, f});
    free_all(in);
}

TEST(NodeAlgebra, InputPhases) {
    std::vector<node_t*> in = leaves(4);
    // This is a b + a' c': the first fanin occurs in both phases, the second plain, the third
    // complemented, and the fourth leaf is not a fanin.
    node_t* f = node_of(nullptr, {in[0], in[1], in[2]}, {"11-", "0-0"});
    const struct {
        node_t* fanin;
        input_phase_t phase;
    } cases[] = {
        {in[0], PHASE_BINATE},
        {in[1], PHASE_POS_UNATE},
        {in[2], PHASE_NEG_UNATE},
        {in[3], PHASE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(node_input_phase(f, c.fanin), c.phase) << c.fanin->name;
    free_all({f});
    free_all(in);
}

/* ------------------------------------------------------------------------ */
/* Inversion and substitution in a network                                   */
/* ------------------------------------------------------------------------ */

TEST(NodeAlgebra, InvertingANodeKeepsTheNetworksFunction) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* n = add_internal(network, "n", {a, b}, {"11"});
    node_t* m = add_internal(network, "m", {c, n}, {"1-", "-1"});
    node_t* n_out = add_output(network, n, "n_out");
    node_t* m_out = add_output(network, m, "m_out");
    std::vector<node_t*> inputs = {a, b, c};
    // Tables are taken at the outputs, the place where the function must survive; the table of n
    // itself is meant to change.
    std::string n_table = truth_table(n_out, inputs), m_table = truth_table(m_out, inputs);

    /* n computes its complement; m reads it complemented; n_out gets an inverter */
    EXPECT_EQ(node_invert(n), 1);
    EXPECT_EQ(rhs(n), "a' + b'");
    // The literal of n flips in m's cover, which cancels the inversion without an extra node.
    EXPECT_EQ(rhs(m), "c + n'");
    // The nodes n and m plus the new inverter. A primary output has no cover in which a literal
    // could be flipped, so it needs a node in between.
    EXPECT_EQ(network_num_internal(network), 3);
    node_t* inverter = n_out->fanin[0];
    ASSERT_NE(inverter, n);
    EXPECT_EQ(node_function(inverter), FUNC_INV);
    EXPECT_EQ(inverter->fanin[0], n);
    EXPECT_EQ(truth_table(n_out, inputs), n_table);
    EXPECT_EQ(truth_table(m_out, inputs), m_table);
    EXPECT_EQ(invariant_faults(network), "");

    /* again: no output reads n now, so no new node */
    EXPECT_EQ(node_invert(n), 1);
    // The second inversion brings n back, but the node added for n_out stays and now passes n on
    // unchanged, so the count is still 3.
    EXPECT_EQ(rhs(n), "a b");
    EXPECT_EQ(network_num_internal(network), 3);
    EXPECT_EQ(truth_table(n_out, inputs), n_table);
    EXPECT_EQ(truth_table(m_out, inputs), m_table);
    EXPECT_EQ(invariant_faults(network), "");

    /* inputs and outputs are not inverted */
    EXPECT_EQ(node_invert(a), 0);
    EXPECT_EQ(node_invert(m_out), 0);
    network_free(network);
}

TEST(NodeAlgebra, SubstitutingANodeReExpressesAnother) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    node_t* e = add_input(network, "e");
    // Several cases share this node as divisor, and a later one checks that it still reads b + c.
    node_t* g = add_internal(network, "g", {b, c}, {"1-", "-1"});
    node_t* ge = add_internal(network, "ge", {b, e}, {"1-", "-1"});
    std::vector<node_t*> inputs = {a, b, c, d, e};
    struct Case {
        const char* what;
        node_t* f;
        node_t* g;
        int use_complement;
        int result;
        const char* after;
    };
    // The complement of g is b' c'. In the fourth case a b + a c gives a g by the plain phase and
    // b' c' d gives d g' by the complement, so one call uses both. The divisor ge reads e, which
    // f5 lacks, so no quotient can exist.
    const Case cases[] = {
        {"a b + a c + d with b + c",
         add_internal(network, "f1", {a, b, c, d}, {"11--", "1-1-", "---1"}), g, 0, 1, "a g + d"},
        {"a b' c' + d without the complement",
         add_internal(network, "f2", {a, b, c, d}, {"100-", "---1"}), g, 0, 0, "a b' c' + d"},
        {"a b' c' + d with the complement",
         add_internal(network, "f3", {a, b, c, d}, {"100-", "---1"}), g, 1, 1, "a g' + d"},
        {"a b + a c + b' c' d with both phases",
         add_internal(network, "f4", {a, b, c, d}, {"11--", "1-1-", "-001"}), g, 1, 1,
         "a g + d g'"},
        {"a fanin of g that f lacks", add_internal(network, "f5", {a, b, c}, {"11-", "1-1"}), ge, 1,
         0, "a b + a c"},
        {"f is g", g, g, 1, 0, "b + c"},
        {"an input", a, g, 1, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string before = truth_table(c.f, inputs);
        EXPECT_EQ(node_substitute(c.f, c.g, c.use_complement), c.result);
        EXPECT_EQ(rhs(c.f), c.after);
        // Taken over the primary inputs, so g is seen through to b and c; re-expressing a node
        // with g must leave this table alone, whether or not the substitution happened.
        EXPECT_EQ(truth_table(c.f, inputs), before);
    }
    EXPECT_EQ(invariant_faults(network), "");
    network_free(network);
}

} // namespace
