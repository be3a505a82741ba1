// Ordered ACTs: the decision tree over an order and its reduction, apply
// against truth tables, global ACTs, the exhaustive order search, the orders
// chosen from the cover's shape and the level and random orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "act_test_support.h"

namespace {

const bool environment = quor_test::start_environment_once();

using pld_test::internal_named;
using pld_test::network_of_blif;
using pld_test::network_ptr;
using pld_test::node_named;

// The value of an ordered ACT when variable i has bit i of m.
int ordered_value(act_vertex_t* v, int m) {
    while (v->value == ACT_DECISION)
        v = (m >> v->index) & 1 ? v->high : v->low;
    return v->value;
}

// The truth table over n variables by index, minterm 0 first.
std::string ordered_table(act_vertex_t* root, int n) {
    std::string table;
    for (int m = 0; m < (1 << n); m++)
        table += ordered_value(root, m) ? '1' : '0';
    return table;
}

// The DAG's shape: index and children, terminals by value, shared
// vertices named once.
std::string shape(act_vertex_t* v) {
    if (v->value != ACT_DECISION)
        return v->value ? "T" : "F";
    return "v" + std::to_string(v->index) + "(" + shape(v->low) + "," + shape(v->high) + ")";
}

// The inputs of a network as an order.
array_t* inputs_of(network_t* network, const std::vector<const char*>& names) {
    array_t* order = array_make(node_t*, 0);
    for (const char* name : names)
        array_store_last(node_t*, order, node_named(network, name));
    return order;
}

// A network over inputs a, b, c, ... with one node "n0" of the given cubes
// driving the output o.
network_ptr one_node(const std::vector<std::string>& cubes) {
    int n = (int)cubes[0].size();
    std::string text = ".model m\n.inputs";
    for (int i = 0; i < n; i++)
        text += std::string(" ") + (char)('a' + i);
    text += "\n.outputs o\n.names";
    for (int i = 0; i < n; i++)
        text += std::string(" ") + (char)('a' + i);
    text += " n0\n";
    for (const std::string& cube : cubes)
        text += cube + " 1\n";
    text += ".names n0 o\n1 1\n.end\n";
    return network_of_blif(text);
}

act_vertex_t* reduced_over(node_t* f, array_t* order) {
    return actReduce(p_actCreateStep(f, 0, order, 1));
}

TEST(ActOrdered, ReductionOverTwoOrders) {
    network_ptr network = one_node({"11-", "1-1"});
    node_t* f = internal_named(network.get(), "o");
    array_t* abc = inputs_of(network.get(), {"a", "b", "c"});
    act_vertex_t* root = reduced_over(f, abc);
    EXPECT_EQ(shape(root), "v0(F,v1(v2(F,T),T))");
    EXPECT_EQ(act_test::vertex_count(root), 5);
    EXPECT_EQ(root->low->id, 0);
    EXPECT_EQ(root->low, root->high->low->low);

    /* another order: another DAG of the same function */
    array_t* bca = inputs_of(network.get(), {"b", "c", "a"});
    act_vertex_t* other = reduced_over(f, bca);
    EXPECT_NE(shape(other), shape(root));
    for (int m = 0; m < 8; m++) {
        int a = m & 1, b = (m >> 1) & 1, c = (m >> 2) & 1;
        EXPECT_EQ(ordered_value(other, b | c << 1 | a << 2), ordered_value(root, m)) << m;
    }
    p_dagDestroy(root);
    p_dagDestroy(other);
    array_free(abc);
    array_free(bca);
}

TEST(ActOrdered, SkippedVariablesAndEqualCovers) {
    /* c is a fanin the function does not depend on */
    network_ptr network = network_of_blif(".model m\n.inputs a b c\n.outputs o\n.end\n");
    std::vector<node_t*> fanins = {node_named(network.get(), "a"), node_named(network.get(), "b"),
                                   node_named(network.get(), "c")};
    node_t* loose = network_test::node_of(nullptr, fanins, {"11-"});
    array_t* order = inputs_of(network.get(), {"a", "b", "c"});
    act_vertex_t* root = reduced_over(loose, order);
    EXPECT_EQ(shape(root), "v0(F,v1(F,T))");
    p_dagDestroy(root);

    /* a b + a c and a b + a b' c reduce alike */
    node_t* one = network_test::node_of(nullptr, fanins, {"11-", "1-1"});
    node_t* two = network_test::node_of(nullptr, fanins, {"11-", "101"});
    act_vertex_t* first = reduced_over(one, order);
    act_vertex_t* second = reduced_over(two, order);
    EXPECT_EQ(shape(first), shape(second));
    p_dagDestroy(first);
    p_dagDestroy(second);
    for (node_t* node : {loose, one, two})
        node_free(node);
    array_free(order);
}

TEST(ActOrdered, ApplyAgreesWithTruthTables) {
    std::mt19937 random(3);
    network_ptr network =
        network_of_blif(".model m\n.inputs a b c d e f\n.outputs o\n.end\n");
    array_t* order = inputs_of(network.get(), {"a", "b", "c", "d", "e", "f"});
    std::vector<node_t*> fanins;
    for (int i = 0; i < 6; i++)
        fanins.push_back(array_item(node_t*, order, i));
    auto random_node = [&]() {
        std::vector<std::string> cubes(1 + random() % 4);
        for (std::string& cube : cubes) {
            cube.assign(6, '-');
            for (char& literal : cube)
                literal = "01--"[random() % 4];
        }
        return network_test::node_of(nullptr, fanins, cubes);
    };
    for (int trial = 0; trial < 8; trial++) {
        node_t* f = random_node();
        node_t* g = random_node();
        act_vertex_t* x = reduced_over(f, order);
        act_vertex_t* y = reduced_over(g, order);
        std::string tx = ordered_table(x, 6), ty = ordered_table(y, 6);
        for (int op = 0; op <= 9; op++) {
            act_vertex_t* r = apply(x, y, op);
            std::string expected;
            for (int m = 0; m < 64; m++) {
                int a = tx[m] - '0', b = ty[m] - '0';
                int values[] = {a && b, a && !b, !a && b, !(a || b), a || b,
                                a || !b, !a || b, !(a && b), a != b, a == b};
                expected += values[op] ? '1' : '0';
            }
            EXPECT_EQ(ordered_table(r, 6), expected) << "operation " << op;
            p_dagDestroy(r);
        }

        /* f xor f: the terminal 0 alone */
        act_vertex_t* nothing = apply(x, x, 8);
        EXPECT_EQ(nothing->value, ACT_ZERO);
        EXPECT_EQ(nothing->low, nullptr);
        p_dagDestroy(nothing);
        p_dagDestroy(x);
        p_dagDestroy(y);
        node_free(f);
        node_free(g);
    }
    array_free(order);
}

TEST(ActOrdered, GlobalActOfAnInverterIsTheComplement) {
    network_ptr network = network_of_blif(".model m\n.inputs a b c\n.outputs o\n"
                                          ".names a b c n\n11- 1\n--1 1\n"
                                          ".names n o\n0 1\n.end\n");
    node_t* n = node_named(network.get(), "n");
    node_t* inverter = internal_named(network.get(), "o");
    ASSERT_EQ(node_function(inverter), FUNC_INV);
    array_t* order = inputs_of(network.get(), {"a", "b", "c"});
    act_vertex_t* plain = p_act_construct(n, order, 0);
    act_vertex_t* complement = p_act_construct(inverter, order, 0);
    std::string expected = shape(plain);
    for (char& ch : expected)
        ch = ch == 'F' ? 'T' : ch == 'T' ? 'F' : ch;
    EXPECT_EQ(shape(complement), expected);

    /* the ACTs of every node are released, the order stays the caller's */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network.get(), gen, node) {
        act_slot_t* slot = act_slot_of(node);
        p_actDestroy(&slot->global, 0);
        slot->global = nullptr;
    }
    array_free(order);
}

TEST(ActOrdered, ExhaustiveSearchLimitsAndTies) {
    /* seven fanins: the fanin order, style 0 */
    network_ptr wide = pld_test::network_of_fixture("wide7.blif");
    node_t* w = internal_named(wide.get(), "o");
    array_t* nodes = array_make(node_t*, 1);
    array_store_last(node_t*, nodes, w);
    std::string out = quor_test::quor_streams_of([&] {
                          p_actCreate4Set(nodes, nullptr, 1, 2, 0.0, nullptr, nullptr, nullptr);
                      }).first;
    EXPECT_EQ(out, std::string("Optimal ordering too expensive for node ") + node_long_name(w) +
                       ", fanin ordering chosen\n");
    act_entry_t* entry = act_slot_of(w)->local;
    EXPECT_EQ(entry->order_style, 0);
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(array_item(node_t*, entry->act->order, i), node_get_fanin(w, i));
    local_actFree(w);
    array_free(nodes);

    /* every order of a b c costs the same: the first is kept */
    network_ptr and3 = pld_test::network_of_fixture("t3.blif");
    node_t* f = internal_named(and3.get(), "f");
    array_t* order = pld_get_array_of_fanins(f);
    act_vertex_t* tree = p_optimalDag(f, order, 0.0, nullptr, nullptr, nullptr);
    EXPECT_EQ(pld_test::names_of(order), "a b c");
    p_dagDestroy(actReduce(tree));
    array_free(order);
}

TEST(ActOrdered, AreaSearchStopsRecursingAtOneBlock) {
    struct Case {
        const char* blif;
        int evaluations;
    } cases[] = {
        {"mux2.blif", 2},   // x ? y : z costs one block in the first order
        {"adder4.blif", 6}, // the sum of three inputs never fits one block
    };
    for (const Case& c : cases) {
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            network_ptr network = pld_test::network_of_fixture(c.blif);
            node_t* node = internal_named(network.get(), c.evaluations == 2 ? "o" : "s0");
            array_t* order = pld_get_array_of_fanins(node);
            ACT_DEBUG = 1;
            p_dagDestroy(actReduce(p_optimalDag(node, order, 0.0, nullptr, nullptr, nullptr)));
            ACT_DEBUG = 0;
            array_free(order);
            return 0;
        });
        int evaluations = 0;
        for (std::size_t at = 0; (at = run.out.find("creating bdd for order", at)) != std::string::npos;
             at++)
            evaluations++;
        EXPECT_EQ(evaluations, c.evaluations) << c.blif;
    }
}

// The names of an order, separated by blanks; the array is released.
std::string order_names(array_t* order) {
    std::string names = pld_test::names_of(order);
    array_free(order);
    return names;
}

TEST(ActOrders, PhaseRhythms) {
    network_ptr or3 = one_node({"1--", "-0-", "--1"});
    EXPECT_EQ(order_names(OR_literal_order(internal_named(or3.get(), "o"))), "a b c");
    network_ptr or4 = one_node({"1---", "-1--", "--1-", "---1"});
    EXPECT_EQ(order_names(OR_literal_order(internal_named(or4.get(), "o"))), "a b c d");
    network_ptr cube = one_node({"1110000"});
    EXPECT_EQ(order_names(single_cube_order(internal_named(cube.get(), "o"))), "d e a f g b c");
}

// The local ACT that my_create_act builds for the network's node "o", its
// root's name and whether it computes the node's function; the entry is
// released.
struct CreatedAct {
    std::string root_name;
    int style;
    bool keeps_order;
    bool same_function = true;
};

CreatedAct created(network_t* network) {
    node_t* node = internal_named(network, "o");
    act_vertex_t* root = my_create_act(node, 0.0, nullptr, nullptr, nullptr);
    act_entry_t* entry = act_slot_of(node)->local;
    CreatedAct result{root->name ? root->name : "", entry->order_style, entry->act->order != nullptr};

    /* the ACT against the cover, fanins by name */
    int n = node_num_fanin(node);
    for (int m = 0; m < (1 << n); m++) {
        act_vertex_t* v = root;
        while (v->value == ACT_DECISION)
            v = (m >> node_get_fanin_index(node, network_find_node(network, v->name))) & 1 ? v->high
                                                                                        : v->low;
        int value = 0;
        for (int c = 0; c < node_num_cube(node) && !value; c++) {
            bool holds = true;
            for (int j = 0; j < n; j++) {
                unsigned int bits = pld_cube_literal(node_get_cube(node, c), j);
                holds = holds && (bits == 3 || (bits == 2) == (((m >> j) & 1) == 1));
            }
            value = holds;
        }
        result.same_function = result.same_function && value == v->value;
    }
    local_actFree(node);
    return result;
}

TEST(ActOrders, OrdersFromTheCoverShape) {
    struct Case {
        std::vector<std::string> cubes;
        std::vector<std::string> roots; // acceptable root variables
        bool exhaustive;
    } cases[] = {
        {{"1-", "1-", "-1"}, {"a", "b"}, true},             // an OR with a repeated cube
        {{"11--", "--11"}, {"c"}, false},                    // every fanin once
        {{"11-", "1-1"}, {"a"}, false},                      // two cubes through decomp_good
        {{"11-----", "1-1----", "---1111"}, {"b", "c"}, false}, // large: the level order
    };
    for (const Case& c : cases) {
        network_ptr network = one_node(c.cubes);
        if (c.exhaustive) {
            /* the cover as written, repeats kept */
            node_t* node = internal_named(network.get(), "o");
            set_family_t* cover = network_test::cover_of(node_num_fanin(node), c.cubes);
            node_replace_internal(node, nodevec_dup(node->fanin, node->nin), node->nin, cover);
        }
        CreatedAct act = created(network.get());
        EXPECT_TRUE(std::find(c.roots.begin(), c.roots.end(), act.root_name) != c.roots.end())
            << c.cubes[0] << ": " << act.root_name;
        EXPECT_EQ(act.keeps_order, c.exhaustive) << c.cubes[0];
        if (c.exhaustive) {
            EXPECT_EQ(act.style, 2);
        }
        EXPECT_TRUE(act.same_function) << c.cubes[0];
    }
}

TEST(ActOrders, LevelOrderAndShuffle) {
    /* a (b + c) + d: b and c deepest, then a, then d */
    network_ptr network = one_node({"11--", "1-1-", "---1"});
    array_t* roots = array_make(node_t*, 1);
    array_store_last(node_t*, roots, internal_named(network.get(), "o"));
    std::string order = order_names(pld_order_nodes(roots, 1));
    EXPECT_TRUE(order == "b c a d" || order == "c b a d") << order;
    array_free(roots);

    /* a constant leaf never enters */
    network_ptr with_constant = network_of_blif(".model m\n.inputs a\n.outputs r\n.names k\n1\n"
                                                ".names a k r\n11 1\n.end\n");
    roots = array_make(node_t*, 1);
    array_store_last(node_t*, roots, internal_named(with_constant.get(), "r"));
    EXPECT_EQ(order_names(pld_order_nodes(roots, 1)), "a");
    array_free(roots);

    /* a shuffle is a permutation */
    array_t* none = array_make(node_t*, 0);
    array_t* shuffled = pld_shuffle(none);
    EXPECT_EQ(array_length(shuffled), 0);
    array_free(shuffled);
    array_free(none);
    array_t* inputs = inputs_of(network.get(), {"a", "b", "c", "d"});
    shuffled = pld_shuffle(inputs);
    std::set<node_t*> before, after;
    for (int i = 0; i < 4; i++) {
        before.insert(array_item(node_t*, inputs, i));
        after.insert(array_item(node_t*, shuffled, i));
    }
    EXPECT_EQ(array_length(shuffled), 4);
    EXPECT_EQ(before, after);
    array_free(shuffled);
    array_free(inputs);
}

// The block count act_map prints for a network and options.
int block_count(const std::function<network_t*()>& build, const char* options) {
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        network_t* network = build();
        com_execute(&network, (std::string("act_map -s ") + options).c_str());
        network_free(network);
        return 0;
    });
    std::size_t at = run.out.find(" block count: ");
    return at == std::string::npos ? -1 : atoi(run.out.c_str() + at + 14);
}

std::function<network_t*()> fixture(const char* name) {
    return [=] { return pld_test::network_of_fixture(name).release(); };
}

// Input a, one node over it with the given cube, and the output.
std::function<network_t*()> one_literal(const char* cube) {
    return [=] {
        network_t* network = network_alloc();
        node_t* a = network_test::add_input(network, "a");
        node_t* n = network_test::add_internal(network, "n", {a}, {cube});
        network_test::add_output(network, n, "o");
        return network;
    };
}

TEST(ActMapHeuristics, BothIsNoWorseThanEither) {
    int ordered = block_count(fixture("adder4.blif"), "-h 1");
    int tree = block_count(fixture("adder4.blif"), "-h 2");
    int both = block_count(fixture("adder4.blif"), "-h 4");
    ASSERT_GT(ordered, 0);
    ASSERT_GT(tree, 0);
    EXPECT_LE(both, std::min(ordered, tree));

    /* an inverter costs a block, a buffer none */
    for (const char* heuristic : {"-h 1", "-h 2", "-h 4"}) {
        EXPECT_EQ(block_count(one_literal("0"), heuristic), 1) << heuristic;
        EXPECT_EQ(block_count(one_literal("1"), heuristic), 0) << heuristic;
    }
}

} // namespace
