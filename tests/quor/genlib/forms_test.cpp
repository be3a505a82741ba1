// Expression-tree operations and decomposition forms: well-forming keeps the
// function, every form computes the function, and the form set is exactly
// the distinct shapes of all groupings of all child orders.
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../stream_text.h"
#include "genlib_test_support.h"

namespace {

using genlib_test::structure;
using genlib_test::tree_of;

/* ---- evaluation ---- */

using assignment = std::map<std::string, bool>;

// The value of an expression tree (AND, OR, constants, leaves).
bool evaluate(const gl_node_t* node, const assignment& values) {
    // The value is worked out as if the phase were positive and complemented only at the end, so
    // one line handles negated leaves, constants and whole subtrees alike. A leaf name missing
    // from the assignment makes at() throw.
    bool value;
    if (node->nsons == 0) {
        value = gl_kind(node) == GL_ZERO  ? false
                : gl_kind(node) == GL_ONE ? true
                                          : values.at(node->name);
    } else if (gl_kind(node) == GL_AND) {
        // An AND starts from true and an OR from false, the values that leave the first operand's
        // result unchanged.
        value = true;
        for (int i = 0; i < node->nsons; i++)
            value = value && evaluate(node->sons[i], values);
    } else {
        value = false;
        for (int i = 0; i < node->nsons; i++)
            value = value || evaluate(node->sons[i], values);
    }
    return gl_phase(node) ? value : !value;
}

// The value of a form: every internal node a NOR or a NAND of its children.
bool evaluate_form(const gl_node_t* node, const assignment& values, int use_nor) {
    // The phase of a leaf is not consulted: in a form, an inversion has to appear as a gate with
    // one child. With a single child both NOR and NAND reduce to its complement.
    if (node->nsons == 0)
        return values.at(node->name);
    bool all = true, any = false;
    for (int i = 0; i < node->nsons; i++) {
        bool son = evaluate_form(node->sons[i], values, use_nor);
        all = all && son;
        any = any || son;
    }
    return use_nor ? !any : !all;
}

// Every assignment of the letters a to e.
std::vector<assignment> all_assignments() {
    // Bit i of the counter is the value of letter i, so 5, binary 00101, sets a and c. The order
    // is fixed, which lets the tests match truth values to assignments by index.
    std::vector<assignment> result;
    for (int bits = 0; bits < 32; bits++) {
        assignment values;
        for (int i = 0; i < 5; i++)
            values[std::string(1, (char)('a' + i))] = (bits >> i) & 1;
        result.push_back(values);
    }
    return result;
}

/* ---- an independent enumeration of the forms' shapes ---- */

// A shape with its children in a canonical (text) order.
std::string inverter(const std::string& son) { return "I(" + son + ")"; }
// Sorting the two operands as text makes swapped inputs the same shape: a leaf and an inverted
// leaf give N(I(L),L) in either order.
std::string gate(const std::string& x, const std::string& y) {
    return "N(" + std::min(x, y) + "," + std::max(x, y) + ")";
}
// Names, kinds and phases are dropped, leaving leaves, inverters and gates. Only the first two
// sons of a gate are read, which fits forms built from gates of at most two inputs.
std::string shape_of(const gl_node_t* node) {
    if (node->nsons == 0)
        return "L";
    if (node->nsons == 1)
        return inverter(shape_of(node->sons[0]));
    return gate(shape_of(node->sons[0]), shape_of(node->sons[1]));
}

// Tells whether the node needs no extra inverter. With NANDs that holds for a positive OR or a
// negated AND, with NORs for a positive AND or a negated OR. Leaves follow the same rule through
// their kind, the reverse of their parent's: in a + b the leaves have kind AND, so with NANDs both
// are inverted, as a + b is NAND(!a,!b).
bool plain(const gl_node_t* node, int use_nor) {
    return gl_phase(node) != (int)((use_nor != 0) == (gl_kind(node) == GL_OR));
}

// Every grouping into two-input gates of the sequence, with any split; an
// inverter over every gate below the top one.
std::set<std::string> groupings(const std::vector<std::string>& items, bool top) {
    // A single item is passed through without an inverter, since no gate was made for it.
    if (items.size() == 1)
        return {items[0]};
    std::set<std::string> result;
    // The split leaves at least one item on either side, so the recursion works on shorter
    // sequences and ends. Three leaves split as 1+2 or 2+1, and both give N(I(N(L,L)),L), which
    // the set keeps once. The inner inverter undoes the lower gate's inversion, so the pair can
    // stand in for two inputs of a wider gate.
    for (std::size_t split = 1; split < items.size(); split++) {
        std::vector<std::string> left(items.begin(), items.begin() + split);
        std::vector<std::string> right(items.begin() + split, items.end());
        for (const std::string& x : groupings(left, false))
            for (const std::string& y : groupings(right, false))
                result.insert(top ? gate(x, y) : inverter(gate(x, y)));
    }
    return result;
}

// All orders of all choices of child shapes, grouped every way.
std::set<std::string> brute_forms(const gl_node_t* node, int use_nor) {
    // Only leaves are tested with plain here. In a well-formed tree the AND and OR levels
    // alternate, so the gate of an inner node already has the polarity its parent needs.
    if (node->nsons == 0)
        return {plain(node, use_nor) ? "L" : inverter("L")};
    std::vector<std::vector<std::string>> sons;
    for (int i = 0; i < node->nsons; i++) {
        std::set<std::string> forms = brute_forms(node->sons[i], use_nor);
        sons.emplace_back(forms.begin(), forms.end());
    }
    std::set<std::string> result;
    std::vector<std::string> chosen(sons.size());
    // Picks one shape for son i and recurses to the next son, so every combination of the sons'
    // shapes reaches the grouping step. The lambda calls itself, which is why it is held in a
    // std::function.
    std::function<void(std::size_t)> choose = [&](std::size_t i) {
        if (i == sons.size()) {
            // next_permutation runs through all orders only when it starts from the sorted one.
            // The sort works on a copy because chosen must stay indexed by son while the recursion
            // goes on. Equal shapes are not permuted among themselves, so three plain leaves have
            // a single order.
            std::vector<std::string> order = chosen;
            std::sort(order.begin(), order.end());
            do {
                std::set<std::string> shapes = groupings(order, true);
                result.insert(shapes.begin(), shapes.end());
            } while (std::next_permutation(order.begin(), order.end()));
            return;
        }
        for (const std::string& form : sons[i]) {
            chosen[i] = form;
            choose(i + 1);
        }
    };
    choose(0);
    return result;
}

// Adds what the root needs. A lone variable becomes two inverters, or one if it is complemented.
// For f=a b the NAND form gets an inverter on top, I(N(L,L)), while the NOR form needs none there
// and is N(I(L),I(L)).
std::set<std::string> expected_shapes(const gl_node_t* tree, int use_nor) {
    if (tree->nsons == 0)
        return {gl_phase(tree) ? inverter(inverter("L")) : inverter("L")};
    std::set<std::string> shapes = brute_forms(tree, use_nor);
    if (plain(tree, use_nor))
        return shapes;
    std::set<std::string> inverted;
    for (const std::string& shape : shapes)
        inverted.insert(inverter(shape));
    return inverted;
}

/* ---- random equations ---- */

std::string random_expression(std::mt19937& random, int leaves) {
    // Builds an expression with exactly the given number of leaves, at least 1. A larger count is
    // divided into two parts of at least one leaf each, and about a third of the subexpressions
    // are negated. Letters may repeat.
    std::string text;
    if (leaves == 1) {
        text = std::string(1, (char)('a' + random() % 5));
    } else {
        int left = 1 + (int)(random() % (leaves - 1));
        const char* op = random() % 2 ? "+" : "*";
        text = "(" + random_expression(random, left) + op +
               random_expression(random, leaves - left) + ")";
    }
    return random() % 3 == 0 ? "!" + text : text;
}

// Well formed means that inner nodes have positive phase, AND and OR alternate from level to
// level, and a leaf has the kind opposite to its parent's. Complements remain only on leaves,
// whose phase is not checked. A tree that is a single leaf passes with either phase.
bool well_formed(const gl_node_t* node) {
    for (int i = 0; i < node->nsons; i++) {
        const gl_node_t* son = node->sons[i];
        if (son->nsons == 0) {
            if (gl_kind(son) != gl_reverse_type(gl_kind(node)))
                return false;
        } else if (!gl_phase(son) || gl_kind(son) == gl_kind(node) || !well_formed(son)) {
            return false;
        }
    }
    return node->nsons == 0 || gl_phase(node);
}

TEST(FormsTest, RandomFunctionsHaveExactlyTheShapesOfAllGroupingsAndComputeTheFunction) {
    std::mt19937 random(54);
    std::vector<assignment> assignments = all_assignments();
    for (int round = 0; round < 150; round++) {
        std::string equation = "f=" + random_expression(random, 1 + round % 5) + ";";
        gl_node_t* tree = tree_of(equation);
        ASSERT_NE(tree, nullptr);
        gl_node_t* original = gl_dup_tree(tree);
        gl_set_phase(original, gl_phase(tree));
        // The truth values are recorded before gl_make_well_formed, which changes the tree in
        // place, and serve as the reference for the reshaped tree and for all its forms.
        std::vector<bool> truth;
        for (const assignment& values : assignments)
            truth.push_back(evaluate(tree, values));

        /* well-forming keeps the function */
        gl_make_well_formed(tree);
        EXPECT_TRUE(well_formed(tree)) << equation << " " << structure(tree);
        for (std::size_t i = 0; i < assignments.size(); i++)
            ASSERT_EQ(evaluate(tree, assignments[i]), truth[i]) << equation;

        for (int use_nor = 0; use_nor <= 1; use_nor++) {
            gl_node_t** forms;
            int count = gl_nand_gate_forms(tree, &forms, use_nor);

            /* the distinct shapes, in shape order, each computing the function */
            std::set<std::string> shapes;
            for (int i = 0; i < count; i++) {
                shapes.insert(shape_of(forms[i]));
                if (i > 0) {
                    // A strictly negative comparison between neighbours checks two things at once:
                    // the forms are sorted, and no neighbours have equal shapes.
                    EXPECT_LT(gl_compare_tree(forms[i - 1], forms[i]), 0) << equation;
                }
                for (std::size_t j = 0; j < assignments.size(); j++)
                    ASSERT_EQ(evaluate_form(forms[i], assignments[j], use_nor), truth[j])
                        << equation << " form " << i << " nor " << use_nor;
                EXPECT_EQ(gl_kind(forms[i]), use_nor ? GL_NOR : GL_NAND);
            }
            // As many distinct shape texts as forms means no duplicates. Equality with the
            // enumerated set then shows that none is missing and none is extra.
            EXPECT_EQ((int)shapes.size(), count) << equation;
            EXPECT_EQ(shapes, expected_shapes(tree, use_nor)) << equation << " nor " << use_nor;

            for (int i = 0; i < count; i++)
                gl_free_tree(forms[i]);
            // The caller owns both the forms and the array that holds them. The tree itself is
            // kept, because the second pass builds the other gate type from it.
            FREE(forms);
        }
        gl_free_tree(tree);
        gl_free_tree(original);
    }
}

TEST(FormsTest, WideAndsOfPlainVariablesHaveOneOrderOfGroupings) {
    /* the numbers of distinct two-input groupings of 3 to 6 equal leaves */
    const std::vector<std::pair<const char*, int>> cases = {
        {"f=a b c;", 1}, {"f=a b c d;", 2}, {"f=a b c d e;", 3}, {"f=(a b)(c d)(e f);", 6}};
    // The counts follow from the splits: four leaves divide as 3+1 or 2+2, giving 2; five as 4+1
    // or 3+2, giving 2 + 1 = 3; six as 5+1, 4+2 or 3+3, giving 3 + 2 + 1 = 6. The last equation
    // reaches six leaves only because well-forming merges its nested ANDs into one.
    for (const auto& [equation, expected] : cases) {
        gl_node_t* tree = tree_of(equation);
        gl_make_well_formed(tree);
        for (int use_nor = 0; use_nor <= 1; use_nor++) {
            gl_node_t** forms;
            int count = gl_nand_gate_forms(tree, &forms, use_nor);
            EXPECT_EQ(count, expected) << equation;
            for (int i = 0; i < count; i++)
                gl_free_tree(forms[i]);
            FREE(forms);
        }
        gl_free_tree(tree);
    }
}

TEST(FormsTest, InvertingAndDualizingTrees) {
    struct TreeCase {
        const char* equation;
        const char* inverted;
        const char* dualized;
        const char* well_formed;
    };
    // Inverting a negated root just clears its phase, while a positive root is complemented by De
    // Morgan down through its sons. Dualizing swaps AND with OR and leaves the phases alone.
    // Well-forming pushes complements to the leaves and merges equal levels, so !(a+(b c)')
    // becomes the flat AND(!a,b,c).
    const std::vector<TreeCase> cases = {
        {"f=a;", "!a", "a", "a"},
        {"f=!(a b);", "AND(a,b)", "!OR(a,b)", "OR(!a,!b)"},
        {"f=a b + !c;", "AND(OR(!a,!b),c)", "AND(OR(a,b),!c)", "OR(AND(a,b),!c)"},
        {"f=!(a+(b+c)');", "OR(a,!OR(b,c))", "!AND(a,!AND(b,c))", "AND(!a,OR(b,c))"},
        {"f=!(a+(b c)');", "OR(a,!AND(b,c))", "!AND(a,!OR(b,c))", "AND(!a,b,c)"},
    };
    for (const TreeCase& c : cases) {
        // These operations change their tree in place, so each one starts from a freshly parsed
        // tree.
        gl_node_t* inverted = tree_of(c.equation);
        gl_invert_tree(inverted);
        EXPECT_EQ(structure(inverted), c.inverted) << c.equation;
        gl_node_t* dualized = tree_of(c.equation);
        gl_dualize_tree(dualized);
        // The text has to be taken here, before the second gl_dualize_tree call changes the tree
        // again.
        std::string text = structure(dualized);
        gl_dualize_tree(dualized);
        EXPECT_EQ(text, c.dualized) << c.equation;
        gl_node_t* formed = tree_of(c.equation);
        gl_make_well_formed(formed);
        EXPECT_EQ(structure(formed), c.well_formed) << c.equation;
        gl_free_tree(inverted);
        gl_free_tree(dualized);
        gl_free_tree(formed);
    }
}

std::string printed(void (*print)(FILE*, gl_node_t*), gl_node_t* tree) {
    return stream_text([&](FILE* stream) { print(stream, tree); });
}

TEST(FormsTest, PrintingFunctions) {
    struct PrintCase {
        const char* equation;
        const char* compact;
        const char* algebraic;
    };
    // The compact form writes an AND by placing its operands side by side and a negated group with
    // a trailing quote, where the algebraic form uses * and a leading !. Both write a complemented
    // variable as !a.
    const std::vector<PrintCase> cases = {
        {"f=a*b+!c;", "ab+!c", "a*b+!c"},  {"f=a*(b+c);", "a(b+c)", "a*(b+c)"},
        {"f=!(a+b);", "(a+b)'", "!(a+b)"}, {"f=!a;", "!a", "!a"},
        {"f=CONST1;", "1", "1"},
    };
    for (const PrintCase& c : cases) {
        gl_node_t* tree = tree_of(c.equation);
        EXPECT_EQ(printed(gl_print_tree, tree), c.compact) << c.equation;
        EXPECT_EQ(printed(gl_print_tree_algebraic, tree), c.algebraic) << c.equation;
        gl_free_tree(tree);
    }

    /* unnamed leaves get letters, unnamed internal nodes "_N" bottom-up; a
       one-child node of the default kind OR is parenthesised */
    gl_node_t* tree = gl_alloc_node(2);
    gl_set_kind(tree, GL_AND);
    tree->sons[0] = gl_alloc_node(1);
    tree->sons[0]->sons[0] = gl_alloc_leaf(nullptr);
    tree->sons[1] = gl_alloc_leaf(nullptr);
    // Numbering goes sons first, so the inner node is _0 and the root, whose name is returned, is
    // _1. The two leaves become a and b, which gives the (a)b printed below.
    EXPECT_STREQ(gl_assign_node_names(tree), "_1");
    EXPECT_STREQ(tree->sons[0]->name, "_0");
    EXPECT_EQ(printed(gl_print_tree, tree), "(a)b");
    gl_free_tree(tree);
}

TEST(FormsTest, ShapeOrderIgnoresNamesPhasesAndKinds) {
    gl_node_t* x = tree_of("f=a (b+!c);");
    gl_node_t* y = tree_of("f=!(z+(y x));");
    gl_node_t* z = tree_of("f=(a+b) c;");
    // x and y both have a leaf followed by a two-leaf node, so they compare equal despite their
    // different operators. The same parts in z come in the other order, and that does count until
    // gl_canonical_tree moves the leaf to the front.
    EXPECT_EQ(gl_compare_tree(x, y), 0);
    EXPECT_NE(gl_compare_tree(x, z), 0);
    gl_canonical_tree(z);
    EXPECT_EQ(structure(z), "AND(c,OR(a,b))");
    EXPECT_EQ(gl_compare_tree(x, z), 0);

    int a, b, depth;
    gl_node_t* w = tree_of("f=(a+b+c) d;");
    gl_make_well_formed(w);
    // The tree is an AND of two operands, one of them an OR of three, and is two levels deep, in
    // line with the expected 2, 3 and 2.
    gl_compute_level(w, &a, &b, &depth);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(depth, 2);
    for (gl_node_t* tree : {x, y, z, w})
        gl_free_tree(tree);
}

} // namespace
