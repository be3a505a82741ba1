// Factored-form trees: printing, literal counts, traversal orders, the
// outline, printed lengths, conversion back to nodes and the slot's daemons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../stream_text.h"
#include "factor/factor.h"
#include "factor_test_support.h"
#include "quor.h"

namespace {

using factor_test::Inputs;
using factor_test::printed;
using factor_test::shape;

TEST(FactorTree, PrintedFormsShapesAndLiteralCounts) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3];
    struct Case {
        const char* what;
        node_t* node;
        const char* printed;
        const char* shape;
        int literals;
    };
    // A cube has one character per fanin: 1 for the plain literal, 0 for the complemented one, -
    // for an absent one. No cubes at all is constant 0, while a single empty cube has no literal
    // to fail and is constant 1. The count is that of the factored form: a b + a c' has four
    // literals in its cover but three in a (c' + b).
    const Case cases[] = {
        {"a + b c: no divisor, the OR's operands last cube first",
         x.node("f1", {a, b, c}, {"1--", "-11"}), "b c + a", "OR(AND(b c) a)", 3},
        {"constant 0", x.node("f2", {}, {}), "-0-", "0", 0},
        {"constant 1", x.node("f3", {}, {""}), "-1-", "1", 0},
        {"a b c: an AND of three leaves", x.node("f4", {a, b, c}, {"111"}), "a b c", "AND(a b c)",
         3},
        {"a b + a c': a times the sum", x.node("f5", {a, b, c}, {"11-", "1-0"}), "a (c' + b)",
         "AND(a OR(INV(c) b))", 3},
        {"a c + a d + b c + b d: a product of two sums",
         x.node("f6", {a, b, c, d}, {"1-1-", "1--1", "-11-", "-1-1"}), "(d + c) (b + a)",
         "AND(OR(d c) OR(b a))", 4},
        {"a': one complemented leaf", x.node("f7", {a}, {"0"}), "a'", "INV(a)", 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(printed(t.node), t.printed);
        EXPECT_EQ(shape(t.node), t.shape);
        EXPECT_EQ(factor_num_literal(t.node), t.literals);
    }

    /* inputs and outputs count nothing and are not factored */
    node_t* output = network_test::add_output(x.network, cases[0].node, "o");
    // The slots are compared with null only after both counts, so a count that built a tree for an
    // input or an output would show up here.
    EXPECT_EQ(factor_num_literal(a), 0);
    EXPECT_EQ(factor_num_literal(output), 0);
    EXPECT_EQ(a->factor_slot, nullptr);
    EXPECT_EQ(output->factor_slot, nullptr);

    /* uses of a fanin in either phase */
    node_t* both = x.node("g", {a, b}, {"11", "00"});
    // The cover is a b + a' b', so a is used once plain and once complemented, which makes 2. In
    // the last check d is not even a fanin of the node, and the answer is 0.
    EXPECT_EQ(factor_num_used(both, a), 2);
    EXPECT_EQ(factor_num_used(cases[4].node, c), 1);
    EXPECT_EQ(factor_num_used(cases[4].node, d), 0);
}

// The break replaces no character: the separating space stays at the end of the old line, ahead of
// the newline and tab, so the expected text has a blank before each break between names.
TEST(FactorTree, LongNamesBreakBeforeColumnSixty) {
    Inputs x(0);
    std::string n1(25, 'p'), n2(25, 'q'), n3(25, 'r'), n4(70, 's'), n5(25, 't');
    node_t* p = network_test::add_input(x.network, n1.c_str());
    node_t* q = network_test::add_input(x.network, n2.c_str());
    node_t* r = network_test::add_input(x.network, n3.c_str());
    node_t* s = network_test::add_input(x.network, n4.c_str());
    node_t* t = network_test::add_input(x.network, n5.c_str());
    /* 25 + 1 + 25 = 51, the third name would end at 77; on the new line the
       column restarts at 0, so the fourth fits after the third */
    EXPECT_EQ(printed(x.node("f", {p, q, r, t}, {"1111"})),
              n1 + " " + n2 + " \n\t" + n3 + " " + n5);
    /* a name longer than the line breaks even at the start */
    EXPECT_EQ(printed(x.node("h", {s}, {"1"})), "\n\t" + n4);
}

// With stop_after at its default of -1 the countdown starts below zero and moves away from it, so
// the walk is not cut short. A value of n stops it at the nth visit.
struct Visit {
    std::string labels;
    int stop_after = -1;
};

int record_visit(node_t* node, ft_t* ft, void* arg) {
    Visit* visit = (Visit*)arg;
    static const char* kinds[] = {"0", "1", "AND", "OR", "INV"};
    // The kinds table is indexed by the tree node's type, so its entries must stay in the order of
    // those type values. A leaf is labelled by its fanin's name instead.
    visit->labels +=
        std::string(visit->labels.empty() ? "" : " ") +
        (ft->type == FT_LEAF ? node_get_fanin(node, ft->index)->name : kinds[ft->type]);
    // Returning 1 ends the traversal. The other visits return 7 rather than 0 to show that a
    // nonzero result alone does not stop it.
    return --visit->stop_after == 0 ? 1 : 7;
}

TEST(FactorTree, TraversalOrdersAndStop) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2];
    /* "c + b + a": the OR's operands are c, b, a */
    node_t* sum = x.node("f", {a, b, c}, {"--1", "-1-", "1--"});
    node_t* mixed = x.node("g", {a, b, c}, {"11-", "1-0"});
    EXPECT_EQ(printed(sum), "c + b + a");
    struct Case {
        node_t* node;
        int order;
        int stop_after;
        const char* labels;
    };
    // Order 0 is a depth-first pre-order walk. Order 1 is the reverse of a breadth-first walk, not
    // a plain post-order: the levels of mixed are AND, then a OR, then INV b, then c, and reading
    // them backwards gives c b INV OR a AND. Any node thus comes after its operands. Order 2 is
    // neither of these and visits nothing.
    const Case cases[] = {
        {sum, 1, -1, "a b c OR"},
        {sum, 0, -1, "OR c b a"},
        {sum, 0, 2, "OR c"},
        {sum, 1, 1, "a"},
        {sum, 2, -1, ""},
        {mixed, 1, -1, "c b INV OR a AND"},
        {mixed, 0, -1, "AND a OR INV c b"},
    };
    for (const Case& t : cases) {
        Visit visit;
        visit.stop_after = t.stop_after;
        factor_traverse(t.node, record_visit, &visit, t.order);
        EXPECT_EQ(visit.labels, t.labels) << "order " << t.order << " stop " << t.stop_after;
    }
}

TEST(FactorTree, OutlineAndPrintedLengths) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2];
    node_t* f = x.node("f", {a, b, c}, {"11-", "1-0"});
    std::string outline = stream_text([&](FILE* stream) {
        // ft_print takes no stream and writes to the global quorout, so the global is pointed at
        // the capture stream for the call and put back before the lambda returns. Without the
        // restore, later output would still go to the capture stream.
        FILE* saved = quorout;
        quorout = stream;
        factor(f);
        ft_print(f, (ft_t*)f->factor_slot, 0);
        quorout = saved;
    });
    // Each line holds the depth, the node's label and the labels of its operands. The outline goes
    // down before it goes sideways, so c at depth 3 comes before b, the second operand at depth 2.
    EXPECT_EQ(outline, "0: AND\t\ta\tOR\n"
                       "1: a\t\n"
                       "1: OR\t\tINV\tb\n"
                       "2: INV\t\tc\n"
                       "3: c\t\n"
                       "2: b\t\n");

    /* "a (c' + b)": the parentheses are not counted */
    ft_len_init(f);
    ft_t* root = (ft_t*)f->factor_slot;
    // One character for a, one for the space and six for c' + b make 8, although the printed text
    // with its parentheses has 10. The OR is the second operand of the root, and its first operand
    // c' has length 2.
    EXPECT_EQ(root->len, 8);
    EXPECT_EQ(root->child->sibling->len, 6);
    EXPECT_EQ(root->child->sibling->child->len, 2);
    // A constant has the length of its printed form, here the three characters of -1-.
    node_t* one = x.node("one", {}, {""});
    ft_len_init(one);
    EXPECT_EQ(((ft_t*)one->factor_slot)->len, 3);
}

// The converted nodes as "AND(a OR)" lines, fanins that are converted nodes
// named by their kind.
std::string converted(node_t* node) {
    array_t* nodes = factor_to_nodes(node);
    static const char* kinds[] = {"PI", "PO", "ZERO", "ONE", "BUF", "INV", "AND", "OR", "COMPLEX"};
    std::string text;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* piece = array_item(node_t*, nodes, i);
        text += std::string(i ? " | " : "") + kinds[node_function(piece)] + "(";
        for (int j = 0; j < piece->nin; j++) {
            node_t* fanin = piece->fanin[j];
            text += std::string(j ? " " : "") +
                    (fanin->name ? fanin->name : kinds[node_function(fanin)]);
        }
        text += ")";
    }
    // The nodes belong to no network, so they must be freed here. That waits until the text is
    // complete, because a piece can have a later piece as its fanin and the loop above reads that
    // fanin's name and function.
    for (int i = 0; i < array_length(nodes); i++)
        EXPECT_EQ(array_item(node_t*, nodes, i)->network, nullptr);
    for (int i = 0; i < array_length(nodes); i++)
        node_free(array_item(node_t*, nodes, i));
    array_free(nodes);
    return text;
}

TEST(FactorTree, ConversionToNodes) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3];
    struct Case {
        const char* what;
        node_t* node;
        const char* nodes;
    };
    // The first node is the root, and a lone literal or a constant still gives one node. Fanins
    // need not follow the operand order of the tree: the tree of f3 has OR(INV(c) b), but its node
    // is OR(b INV).
    const Case cases[] = {
        {"a buffer", x.node("f1", {a}, {"1"}), "BUF(a)"},
        {"an inverter", x.node("f2", {a}, {"0"}), "INV(a)"},
        {"a b + a c': AND, OR, inverter", x.node("f3", {a, b, c}, {"11-", "1-0"}),
         "AND(a OR) | OR(b INV) | INV(c)"},
        {"constant 0", x.node("f4", {}, {}), "ZERO()"},
        {"constant 1", x.node("f5", {}, {""}), "ONE()"},
        {"a c + a d + b c + b d", x.node("f6", {a, b, c, d}, {"1-1-", "1--1", "-11-", "-1-1"}),
         "AND(OR OR) | OR(c d) | OR(a b)"},
    };
    for (const Case& t : cases)
        EXPECT_EQ(converted(t.node), t.nodes) << t.what;

    /* the converted nodes compute the node's function */
    std::vector<node_t*> leaves = {a, b, c, d};
    // Both tables are taken over all four inputs, so nodes with fewer fanins and the constants are
    // compared over the same variables. factored_table evaluates item 0 only, which relies on the
    // root coming first.
    for (const Case& t : cases)
        EXPECT_EQ(factor_test::factored_table(t.node, leaves),
                  network_test::truth_table(t.node, leaves))
            << t.what;
}

TEST(FactorTree, CopiesKeepTheirOwnTreeAndChangesDropIt) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2];
    node_t* f = x.node("f", {a, b, c}, {"11-", "1-0"});
    // The tree has to exist before node_dup, or there would be nothing for the copy's slot to
    // receive.
    factor(f);
    node_t* copy = node_dup(f);
    ASSERT_NE(copy->factor_slot, nullptr);
    // A shared tree would be dropped through the copy by node_invalid or node_free while f still
    // pointed to it.
    EXPECT_NE(copy->factor_slot, f->factor_slot);
    EXPECT_EQ(shape(copy), "AND(a OR(INV(c) b))");

    /* changing the copy leaves the original's tree alone */
    node_invalid(copy);
    EXPECT_EQ(copy->factor_slot, nullptr);
    EXPECT_EQ(shape(f), "AND(a OR(INV(c) b))");
    node_free(copy);

    /* complementing in place drops the tree */
    node_invert(f);
    // The complement of a (b + c') is a' + b' c, so the old tree no longer describes the node. The
    // print below factors the new cover.
    EXPECT_EQ(f->factor_slot, nullptr);
    EXPECT_EQ(printed(f), "b' c + a'");
}

} // namespace
