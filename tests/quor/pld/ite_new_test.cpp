// The ITE construction shaped for the logic module: cube chains, the free
// multiplexer input count, the splitting variable, factored forms, and DAGs
// of random nodes under every variable choice checked by truth tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "act_test_support.h"
#include "pld/ite_internal.h"
#include "util/util.h"

namespace {

// The initialiser runs the environment start during static initialisation, before any test body
// executes. The stored value is not read again; the constant exists only to force the call.
const bool environment = quor_test::start_environment_once();

using pld_test::network_ptr;
using act_test::cover_value;
using act_test::ite_value;

// The defaults of ite_map.
struct Options {
    // Allocated by the member initialiser, so it is already valid when the constructor body writes
    // through it. The destructor releases it, hence an Options object must not be copied.
    act_map_options_t* record = act_map_options_alloc();
    Options() {
        record->partial_matching = 1;
        record->map_method = 1;
        record->var_select_lit_count = 15;
        record->ite_fanin_limit = 40;
        // From here on the settings are globals and not fields of the record. The destructor does
        // not put them back, so a test that changes one leaves it changed for the next test unless
        // that test builds its own Options.
        ACT_ITE_DEBUG = ACT_ITE_STATISTICS = 0;
        act_is_or_used = 1;
        ACT_ITE_ALPHA = 2;
        ACT_ITE_GAMMA = 1;
        USE_FAC_WHEN_UNATE = 1;
        UNATE_SELECT = 0;
    }
    ~Options() { act_map_options_free(record); }
};

// A network of one node over the given inputs.
network_ptr single_node(const std::string& inputs, const std::string& cover) {
    // The cover is pasted directly in front of ".end", so every row, the last one included, must
    // bring its own newline. The input list is used twice, which makes the columns of the cover
    // follow the order of the inputs.
    return pld_test::network_of_blif(".model m\n.inputs " + inputs + "\n.outputs o\n.names " +
                                     inputs + " o\n" + cover + ".end\n");
}

TEST(IteNew, ChainsAndFreeInputs) {
    Options options;
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs a b\n.outputs ab nb orn\n.names a b ab\n11 1\n.names a nb\n0 1\n"
        ".names a b orn\n1- 1\n-0 1\n.end\n");
    node_t* a = pld_test::node_named(network.get(), "a");

    /* a buffer and an inverter */
    node_t* buffer = node_literal(a, 1);
    act_ite_intermediate_new_make_ite(buffer, options.record);
    ite_vertex_t* v = ite_record_of(buffer)->ite;
    EXPECT_TRUE(ite_is_buffer(v));
    EXPECT_EQ(v->if_child->fanin, a);
    node_free(buffer);
    node_t* inverter = node_literal(a, 0);
    act_ite_intermediate_new_make_ite(inverter, options.record);
    v = ite_record_of(inverter)->ite;
    EXPECT_TRUE(ite_is_inv(v) && v->value == ITE_VERTEX);
    node_free(inverter);

    /* ab: an AND chain in the order of single cubes; a + b': an OR chain */
    node_t* ab = pld_test::internal_named(network.get(), "ab");
    act_ite_intermediate_new_make_ite(ab, options.record);
    v = ite_record_of(ab)->ite;
    // The expected order is asked from the same ordering function instead of being written down,
    // so the test fixes the shape of the chain: first literal at the root, 0 on its ELSE side,
    // second literal as a buffer on the THEN side. The array belongs to the caller.
    array_t* order = single_cube_order(ab);
    EXPECT_EQ(v->if_child->fanin, array_item(node_t*, order, 0));
    EXPECT_EQ(v->else_child->value, ITE_ZERO);
    EXPECT_TRUE(ite_is_buffer(v->then_child));
    EXPECT_EQ(v->then_child->if_child->fanin, array_item(node_t*, order, 1));
    array_free(order);
    node_t* orn = pld_test::internal_named(network.get(), "orn");
    act_ite_intermediate_new_make_ite(orn, options.record);
    v = ite_record_of(orn)->ite;
    order = OR_literal_order(orn);
    EXPECT_EQ(v->if_child->fanin, array_item(node_t*, order, 0));
    array_free(order);

    /* the free multiplexer input of a cube chain */
    struct {
        // The counts of positive and negative literals, then the expected answer. The two phases
        // are not interchangeable: two positive literals leave an input free (2,0 gives 1), two
        // negative ones do not (0,2 gives 0).
        int pos, neg, free;
    } remaining[] = {{1, 0, 0}, {2, 0, 1}, {3, 0, 0}, {0, 1, 1}, {0, 2, 0}, {1, 1, 1},
                     {2, 1, 0}, {0, 0, 0}, {4, 4, 1}, {3, 5, 1}};
    for (const auto& r : remaining)
        EXPECT_EQ(ite_find_mux_remaining(r.pos, r.neg, 0), r.free) << r.pos << "," << r.neg;

}

// A fresh constant pair for DAGs built by hand.
struct Constants {
    // Overwrites the global constant pair without releasing the previous one. There is no
    // destructor: a constant reached by a DAG is freed together with that DAG, and one that no DAG
    // uses has to be freed by hand.
    Constants() {
        ite_0 = ite_alloc();
        ite_0->value = ITE_ZERO;
        ite_1 = ite_alloc();
        ite_1->value = ITE_ONE;
    }
};

TEST(IteNew, OrthogonalCubesAndTheInterleaving) {
    Options options;
    std::vector<node_t*> inputs;
    network_ptr network = single_node("a b c d", "11-- 1\n--11 1\n");
    for (const char* name : {"a", "b", "c", "d"})
        inputs.push_back(pld_test::node_named(network.get(), name));

    /* ab + cd: two mux-free chains joined as ITE(second, 1, first) */
    node_t* node = pld_test::internal_named(network.get(), "o");
    act_ite_intermediate_new_make_ite(node, options.record);
    ite_vertex_t* root = ite_record_of(node)->ite;
    EXPECT_EQ(root->then_child->value, ITE_ONE);
    // The literal at the top of each chain may be either one of its cube, so both are accepted
    // below. What is fixed is the side: the cube over a and b sits in the IF child, the one over c
    // and d in the ELSE child.
    node_t* second_top = root->if_child->if_child->fanin;
    node_t* first_top = root->else_child->if_child->fanin;
    EXPECT_TRUE(second_top == inputs[0] || second_top == inputs[1]);
    EXPECT_TRUE(first_top == inputs[2] || first_top == inputs[3]);

    /* every row of the inversion table joins three mux-free items by OR */
    for (int inverted = 0; inverted < 8; inverted++) {
        // A new pair is needed in every round, because freeing the joined DAG at the end of the
        // round takes the constants it uses with it.
        Constants constants;
        ite_vertex_t* items[3];
        // Bit k of the mask turns item k into an inverter. With inverted = 5, items 0 and 2 are
        // inverters and item 1 is a buffer.
        for (int k = 0; k < 3; k++)
            items[k] = inverted >> k & 1 ? ite_inv(inputs[k]) : ite_buffer(inputs[k]);
        array_t* muxfree = array_make(ite_vertex_t*, 0);
        array_t* full = array_make(ite_vertex_t*, 0);
        for (ite_vertex_t* item : items)
            array_store_last(ite_vertex_t*, muxfree, item);
        ite_interleave_muxfree_and_full(muxfree, full, 0, 0);
        // The join is delivered as the last element of the second array, which started out empty.
        ite_vertex_t* joined = array_item(ite_vertex_t*, full, array_length(full) - 1);
        for (int m = 0; m < 16; m++) {
            // An item is true when its input bit differs from its inversion bit. For inverted = 1,
            // row m = 0 gives 0 != 1 at item 0 and so expects 1, while m = 1 makes all three
            // comparisons equal and expects 0. The fourth input does not matter, so rows 8 to 15
            // repeat rows 0 to 7.
            int expected = 0;
            for (int k = 0; k < 3; k++)
                expected |= ((m >> k) & 1) != (inverted >> k & 1);
            EXPECT_EQ(ite_value(joined, inputs, m), expected) << "inverted " << inverted;
        }
        ite_my_free(joined);
        array_free(muxfree);
        array_free(full);
    }
}

TEST(IteNew, SplittingVariable) {
    Options options;
    // In the first cover x has two literals and the others one each. In the second, a and b both
    // have two, but a is split one to one while b is positive twice. In the third, y is binate,
    // yet x wins by standing in both cubes in one phase; listing y first keeps column order from
    // explaining the result.
    struct {
        const char* inputs;
        const char* cover;
        const char* expected;
    } cases[] = {
        {"x y z w", "11-- 1\n0-1- 1\n---1 1\n", "x"}, // sum 2 against 1
        {"a b c d", "11-- 1\n0-1- 1\n-1-1 1\n", "a"}, // a's difference 0 keeps it
        {"y x", "11 1\n01 1\n", "x"},                // x in every cube in one phase
    };
    for (const auto& c : cases) {
        network_ptr network = single_node(c.inputs, c.cover);
        node_t* node = pld_test::internal_named(network.get(), "o");
        EXPECT_STREQ(node_long_name(node_most_binate_variable(node)), c.expected) << c.cover;
    }

    /* -V: below the literal bound the most binate rule, else the weight */
    network_ptr network = single_node("a b c d", "11-- 1\n0-1- 1\n-1-1 1\n");
    node_t* node = pld_test::internal_named(network.get(), "o");
    ite_vertex_t* built = nullptr;
    // The cover holds six literals, so a bound of 1000 lies above it and a bound of 1 below it.
    // These two values steer the same call into its two rules.
    options.record->var_select_lit_count = 1000;
    EXPECT_EQ(node_most_binate_variable_new(node, options.record, &built),
              node_most_binate_variable(node));
    options.record->var_select_lit_count = 1;
    int* counts = node_literal_count(node);
    // Starting at -1 lets a weight of 0 still be chosen, and the strict comparison below keeps the
    // earliest fanin on a tie. The expected variable therefore depends on the fanin order as well
    // as on the weights.
    int best = -1;
    node_t* heaviest = nullptr;
    for (int j = 0; j < node_num_fanin(node); j++) {
        int weight = ite_assign_var_weight(node, node_get_fanin(node, j), j, counts);
        if (weight > best) {
            best = weight;
            heaviest = node_get_fanin(node, j);
        }
    }
    FREE(counts);
    EXPECT_EQ(node_most_binate_variable_new(node, options.record, &built), heaviest);
    // Neither of the two rules hands back a finished ITE through the out parameter; they only name
    // a variable.
    EXPECT_EQ(built, nullptr);

    /* trial costs: the option fields and the constants come back unchanged */
    Constants constants;
    // Local copies keep this pair in hand while the trial construction works with the globals, so
    // that the two frees at the end reach exactly the vertices allocated here.
    ite_vertex_t* zero = ite_0;
    ite_vertex_t* one = ite_1;
    options.record->var_select_lit_count = -1;
    // A copy of the whole record, compared byte by byte after the call. A field added to the
    // options later is covered without touching this test.
    act_map_options_t before = *options.record;
    node_t* chosen = ite_minimum_cost_variable(node, options.record);
    EXPECT_NE(chosen, nullptr);
    EXPECT_EQ(0, memcmp(&before, options.record, sizeof before));
    ite_0 = zero;
    ite_1 = one;
    ite_my_free_vertex(zero);
    ite_my_free_vertex(one);
}

TEST(IteNew, FactoredForms) {
    Options options;
    /* a b + c d saves no literal: no factored-form ITE */
    network_ptr flat = single_node("a b c d", "11-- 1\n--11 1\n");
    // Four literals are needed flat and four factored, so the call has to answer with null and
    // leave the node to another construction.
    EXPECT_EQ(act_ite_create_from_factored_form(pld_test::internal_named(flat.get(), "o"),
                                                options.record),
              nullptr);

    /* a b + a c: a (b + c) over the node's own fanins */
    network_ptr network = single_node("a b c", "11- 1\n1-1 1\n");
    node_t* node = pld_test::internal_named(network.get(), "o");
    ite_vertex_t* root = act_ite_create_from_factored_form(node, options.record);
    // The flat cover has four literals and a (b + c) has three, so a DAG is due here. ASSERT stops
    // the test on null, since the lines below follow the pointer.
    ASSERT_NE(root, nullptr);
    std::vector<node_t*> inputs;
    for (const char* name : {"a", "b", "c"})
        inputs.push_back(pld_test::node_named(network.get(), name));
    array_t* literals = array_make(ite_vertex_t*, 0);
    // The table records the vertices already visited while the literals are gathered, so a shared
    // part of the DAG is not walked again. It is needed only for this one call.
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    act_ite_get_value_2_vertices(root, literals, seen);
    st_free_table(seen);
    for (int i = 0; i < array_length(literals); i++) {
        ite_vertex_t* v = array_item(ite_vertex_t*, literals, i);
        // Each literal must point to a fanin of the original node and carry that fanin's name. A
        // pointer to some node created only for factoring would compute the right function on
        // paper but name an input the network does not have.
        EXPECT_NE(std::find(inputs.begin(), inputs.end(), v->fanin), inputs.end());
        EXPECT_STREQ(v->name, node_long_name(v->fanin));
    }
    array_free(literals);
    for (int m = 0; m < 8; m++)
        EXPECT_EQ(ite_value(root, inputs, m), cover_value(node, inputs, m)) << m;
    ite_my_free(root);
}

TEST(IteNew, EveryDagComputesItsNode) {
    // The fixed seed makes every run test the same covers, so a failing node name can be looked up
    // again.
    std::mt19937 random(9);
    const int nodes = 90, width = 7;
    std::string text = ".model r\n.inputs";
    for (int i = 0; i < width; i++)
        text += " p" + std::to_string(i);
    text += "\n.outputs";
    for (int k = 0; k < nodes; k++)
        text += " o" + std::to_string(k);
    text += "\n";
    for (int k = 0; k < nodes; k++) {
        // Runs through 2 to 7 fanins: k = 0 gives 2, k = 5 gives 7 and k = 6 starts again at 2.
        // The upper end equals width, so a node never needs more inputs than exist.
        int fanins = 2 + k % (width - 1);
        text += ".names";
        // The window of inputs is shifted by k and wraps around. Node 10 has six fanins: p3, p4,
        // p5, p6, p0 and p1. No input repeats within a node, because the window is at most width
        // long.
        for (int i = 0; i < fanins; i++)
            text += " p" + std::to_string((i + k) % width);
        text += " o" + std::to_string(k) + "\n";
        for (int cubes = 1 + random() % 5; cubes > 0; cubes--) {
            // Every third node draws only 1 or a dash and thus has positive literals alone, which
            // makes it unate and lets the unate settings matter. The other nodes mix both phases,
            // with a dash in three of five draws.
            for (int i = 0; i < fanins; i++)
                text += k % 3 == 0 ? "1--"[random() % 3] : "01---"[random() % 5];
            text += " 1\n";
        }
    }
    text += ".end\n";
    network_ptr network = pld_test::network_of_blif(text);
    std::vector<node_t*> inputs;
    for (int i = 0; i < width; i++)
        inputs.push_back(pld_test::node_named(network.get(), ("p" + std::to_string(i)).c_str()));

    struct {
        const char* what;
        int var_select, use_factored, unate_select, or_used;
    } settings[] = {
        {"-V 15", 15, 1, 0, 1}, {"-V 0", 0, 1, 0, 1}, {"-V 1", 1, 1, 0, 1},
        {"-V -1", -1, 1, 0, 1}, {"-u", 15, 0, 0, 1}, {"-w", 15, 1, 1, 1}, {"-o", 15, 1, 0, 0},
    };
    for (const auto& setting : settings) {
        // Built anew for each setting, so the globals are back at their defaults before the four
        // values under test are written over them.
        Options options;
        options.record->var_select_lit_count = setting.var_select;
        USE_FAC_WHEN_UNATE = setting.use_factored;
        UNATE_SELECT = setting.unate_select;
        act_is_or_used = setting.or_used;
        int mapped = 0;
        for (int k = 0; k < nodes; k++) {
            node_t* node = pld_test::internal_named(network.get(), ("o" + std::to_string(k)).c_str());
            if (node_type(node) != NODE_INTERNAL)
                continue;
            // The same nodes are mapped again under each setting, so the root has to be read from
            // the record after this call and not kept from an earlier round.
            int cost = act_ite_new_map_node(node, options.record);
            ite_vertex_t* root = ite_record_of(node)->ite;
            bool same = true;
            // All 128 input rows are compared, stopping at the first difference. Bit i of m is the
            // value of p followed by i, for the DAG and the cover alike.
            for (int m = 0; m < (1 << width) && same; m++)
                same = ite_value(root, inputs, m) == cover_value(node, inputs, m);
            EXPECT_TRUE(same) << setting.what << ": node o" << k;
            EXPECT_GE(cost, 0);
            mapped++;
        }
        // Guards the skip above: if most of the 90 names stopped being internal nodes, the loop
        // would otherwise pass while checking almost nothing.
        EXPECT_GT(mapped, 60) << setting.what;
    }
    // Options does not restore the globals when it goes out of scope, and the last setting leaves
    // the OR gate switched off.
    act_is_or_used = 1;
    USE_FAC_WHEN_UNATE = 1;
    UNATE_SELECT = 0;
}

// The multi-rooted mapping's report on a network, through its handler.
quor_test::ChildRun mroot_run(const std::string& blif, const char* options) {
    // The child process keeps the handler's output and its changes to global state away from the
    // other tests, and returns output, error text and exit status together.
    return quor_test::run_in_child([&] {
        quorout = stdout;
        // Ownership leaves the smart pointer because the handler receives the address of the
        // network pointer and could store another network there. Whatever it points to afterwards
        // is freed below.
        network_t* network = pld_test::network_of_blif(blif).release();
        std::vector<std::string> words = {"ite_map_mroot"};
        // Splits at single spaces: "-V -1" becomes the words -V and -1, and an empty string adds
        // nothing to the command name. Two spaces in a row would produce an empty word.
        for (const char* at = options; *at;) {
            const char* end = strchr(at, ' ');
            words.push_back(end ? std::string(at, end - at) : std::string(at));
            at = end ? end + 1 : at + strlen(at);
        }
        // The pointers lead into the strings of words, so that vector must not grow or change from
        // here on. The closing null is not counted in the argument count.
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(&word[0]);
        argv.push_back(nullptr);
        int status = com_act_ite_create_and_map_mroot_network(&network, (int)words.size(), argv.data());
        network_free(network);
        return status;
    });
}

TEST(IteNew, MultiRootedMapping) {
    // The cover reads x ? (z ? b : a) : (y ? d : c), a choice among four data inputs, which fits
    // into a single block.
    const std::string mux = ".names x y z a b c d m\n1-1-1-- 1\n1-01--- 1\n01----1 1\n00---1- 1\n";
    const char report[] = "number of total mux_structures used for the network  = ";
    struct {
        const char* what;
        std::string blif;
        std::string out;
    } cases[] = {
        {"outputs driven by inputs", ".model m\n.inputs a b\n.outputs a b\n.end\n",
         std::string(report) + "0\n"},
        {"one block", ".model m\n.inputs x y z a b c d\n.outputs m\n" + mux + ".end\n",
         std::string(report) + "1\n"},
        {"a node driving two outputs counts twice",
         ".model m\n.inputs x y z a b c d\n.outputs m n\n" + mux + ".names m n\n1 1\n.end\n",
         std::string(report) + "2\n"},
    };
    for (const auto& c : cases) {
        quor_test::ChildRun run = mroot_run(c.blif, "");
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.status, 0) << c.what << run.err;
    }

    /* linked DAGs over several levels: released once, nothing left (sanitizer) */
    std::string adder = quor_test::file_text(pld_test::fixture_path("adder4.blif"));
    // The number of blocks is left open here: only a zero status and a report at the very start of
    // the output are required for each option set.
    for (const char* options : {"", "-V -1", "-u", "-o"}) {
        quor_test::ChildRun run = mroot_run(adder, options);
        EXPECT_EQ(run.status, 0) << options << run.err;
        EXPECT_EQ(run.out.rfind(report, 0), 0u) << options << run.out;
    }

    /* the refusals of the handler */
    quor_test::ChildRun run = mroot_run(adder, "-h 1");
    EXPECT_EQ(run.out, "only -h 0 supported\n");
    EXPECT_EQ(run.status, 1);
    // This handler does not accept -w, so it answers with its usage text and status 1. Only the
    // beginning and one option line of that text are compared.
    run = mroot_run(adder, "-w");
    EXPECT_EQ(run.out.rfind("usage: ite_map_mroot [-o (or_gate_not_used)]", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\t[-D (DECOMP_METHOD: use factored form)] \n"), std::string::npos);
    EXPECT_EQ(run.status, 1);
}

} // namespace
