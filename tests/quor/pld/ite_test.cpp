// ITE mapping with the old construction: printing and releasing DAGs, the
// block covering, the construction from a cover (checked by truth tables)
// and the per-node choices of the driver.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "act_test_support.h"
#include "command/command.h"
#include "pld/ite_internal.h"

namespace {

// Runs the environment start before the first test body of this program part; the value itself is
// never consulted.
const bool environment = quor_test::start_environment_once();

using pld_test::network_ptr;
using act_test::cover_value;
using act_test::ite_value;

// Builds DAGs over a constant pair of its own.
struct IteBuilder {
    // Neither constant is released by the builder. Freeing a DAG also frees the constants it
    // reaches, so a builder may serve one released DAG only, and a constant left out of it must be
    // freed separately.
    ite_vertex_t* zero = constant(ITE_ZERO);
    ite_vertex_t* one = constant(ITE_ONE);

    static ite_vertex_t* constant(int value) {
        ite_vertex_t* v = ite_alloc();
        v->value = value;
        return v;
    }
    // The literal is created first and its phase is then overwritten, with 1 for the positive and
    // 0 for the complemented form. Each call makes a new literal, even for a fanin used before.
    static ite_vertex_t* literal(node_t* fanin, int phase = 1) {
        ite_vertex_t* v = ite_new_literal(fanin);
        v->phase = phase;
        return v;
    }
    ite_vertex_t* ite(ite_vertex_t* i, ite_vertex_t* t, ite_vertex_t* e) {
        return my_shannon_ite(i, t, e);
    }
    // A buffer is the vertex ITE(x, 1, 0) and not the bare literal. The covering test keeps the
    // two apart as separate cases, although both cost 0.
    ite_vertex_t* buffer(node_t* fanin) { return ite(literal(fanin), one, zero); }
};

// Every vertex's mark and printed flag is 0.
bool all_clear(ite_vertex_t* root) {
    // The traversal gathers each vertex once as a key of the table, so shared parts are tested a
    // single time. The table and its generator are released here; the DAG itself stays untouched.
    st_table_t* vertices = ite_my_traverse_ite(root);
    bool clear = true;
    st_generator_t* gen = st_init_gen(vertices);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        clear = clear && ((ite_vertex_t*)key)->mark == 0 && ((ite_vertex_t*)key)->printed == 0;
    st_free_gen(gen);
    st_free_table(vertices);
    return clear;
}

// The DAG costed as the ITE of a node (the node's record lends its slot).
int cover_cost(node_t* node, ite_vertex_t* root) {
    ite_cost_t* record = ite_record_of(node);
    // The mapper finds the DAG through the node's record, so the root is lent to it for one call.
    // The slot is emptied afterwards, because the caller frees the DAG and the record must not
    // keep a pointer to it.
    record->ite = root;
    int cost = act_ite_make_tree_and_map(node);
    record->ite = nullptr;
    return cost;
}

network_ptr inputs_network(int count) {
    // Creates p0 up to p(count-1) and one node o that copies p0. The node's function plays no part
    // in the covering test; it is there because a record is needed to lend.
    std::string text = ".model m\n.inputs";
    for (int i = 0; i < count; i++)
        text += " p" + std::to_string(i);
    text += "\n.outputs o\n.names p0 o\n1 1\n.end\n";
    return pld_test::network_of_blif(text);
}

std::vector<node_t*> inputs_of(network_t* network, int count) {
    // Position i holds the input p followed by i, which is the order in which the truth table
    // checks read the bits of a row.
    std::vector<node_t*> inputs;
    for (int i = 0; i < count; i++)
        inputs.push_back(network_find_node(network, ("p" + std::to_string(i)).c_str()));
    return inputs;
}

TEST(Ite, PrintingAndRelease) {
    ACT_ITE_DEBUG = 0;
    network_ptr network = inputs_network(2);
    node_t* x = pld_test::node_named(network.get(), "p0");
    node_t* y = pld_test::node_named(network.get(), "p1");

    /* the costed buffer form, a complemented literal with and without its
       positive twin */
    struct {
        // Numbers are given to the root, then to its three children, then further down, and a
        // shared vertex keeps its first number: [3] is the constant 1 in both vertices of the
        // second case. The last two cases differ in one mark, [5] against [5]', depending on
        // whether the positive literal of p0 occurs as well.
        const char* what;
        std::function<ite_vertex_t*(IteBuilder&)> build;
        const char* printed;
    } cases[] = {
        {"buffer form", [&](IteBuilder& b) { return b.buffer(x); },
         "[1]=[2, 3, 4], cost = 0, pattern_num = -1\n[2]=p0\n[3]=1\n[4]=0\n"},
        {"complement beside its positive literal",
         [&](IteBuilder& b) { return b.ite(b.literal(x), b.one, b.ite(b.literal(x, 0), b.one, b.zero)); },
         "[1]=[2, 3, 4], cost = 0, pattern_num = -1\n[2]=p0\n[3]=1\n"
         "[4]=[5, 3, 6], cost = 0, pattern_num = -1\n[5]=p0'\n[6]=0\n"},
        {"complement alone",
         [&](IteBuilder& b) { return b.ite(b.literal(y), b.one, b.ite(b.literal(x, 0), b.one, b.zero)); },
         "[1]=[2, 3, 4], cost = 0, pattern_num = -1\n[2]=p1\n[3]=1\n"
         "[4]=[5, 3, 6], cost = 0, pattern_num = -1\n[5]'=p0'\n[6]=0\n"},
    };
    for (const auto& c : cases) {
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            IteBuilder b;
            ite_vertex_t* root = c.build(b);
            array_t* roots = array_make(ite_vertex_t*, 0);
            // Brings the DAG into the state before covering, which the expected lines show as cost
            // 0 and pattern -1. The array of roots is required by the call but not used by this
            // test.
            act_initialize_ite_area(root, roots);
            array_free(roots);
            ite_clear_dag(root);
            ite_print_dag(root);
            // Has to sit between printing and release: it asks whether printing reset its own
            // flags, and it needs the vertices alive. The answer travels to the parent as the exit
            // status.
            int clear = all_clear(root);
            ite_my_free(root);
            return clear ? 0 : 1;
        });
        EXPECT_EQ(run.out, c.printed) << c.what;
        EXPECT_EQ(run.status, 0) << c.what << ": marks left set";
    }

    /* 200 positive literals print completely */
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        IteBuilder b;
        ite_vertex_t* root = b.zero;
        // Each round puts a new vertex with a new literal on top of the previous root, so the
        // chain grows to 200 levels while both constants stay shared.
        for (int i = 0; i < 200; i++)
            root = b.ite(b.literal(i % 2 ? x : y), b.one, root);
        ite_print_dag(root);
        ite_my_free(root);
        return 0;
    });
    int lines = 0;
    for (char ch : run.out)
        lines += ch == '\n';
    // 200 vertices, 200 literals and the two constants give 402 lines. The constant 0 lies at the
    // far end of the chain and therefore carries the last number.
    EXPECT_EQ(lines, 402) << run.out.substr(0, 200);
    EXPECT_NE(run.out.find("\n[402]=0\n"), std::string::npos);

    /* release: null ignored, shared constants freed once (sanitizer) */
    ite_my_free(nullptr);
    IteBuilder b;
    // Both constants are reached along two paths each in this DAG for x ? y : y', so a release
    // that did not notice sharing would free them twice.
    ite_vertex_t* root = b.ite(b.literal(x), b.buffer(y), b.ite(b.literal(y), b.zero, b.one));
    ite_my_free(root);
}

TEST(Ite, Covering) {
    ACT_ITE_DEBUG = 0;
    network_ptr network = inputs_network(8);
    std::vector<node_t*> p = inputs_of(network.get(), 8);
    node_t* owner = pld_test::internal_named(network.get(), "o");
    act_is_or_used = 1;

    struct {
        const char* what;
        std::function<ite_vertex_t*(IteBuilder&)> build;
        // Expected block count, and the pattern chosen at the root, where -1 means that no block
        // is placed there. Both hold with the OR gate available.
        int cost, root_pattern;
    } cases[] = {
        {"a constant", [&](IteBuilder& b) { return b.one; }, 0, -1},
        {"a positive literal", [&](IteBuilder&) { return IteBuilder::literal(p[0]); }, 0, -1},
        {"a complemented literal", [&](IteBuilder&) { return IteBuilder::literal(p[0], 0); }, 1, 0},
        {"the buffer form", [&](IteBuilder& b) { return b.buffer(p[0]); }, 0, -1},
        {"x ? buffer : buffer (pattern 1 ties)",
         [&](IteBuilder& b) { return b.ite(b.literal(p[0]), b.buffer(p[1]), b.buffer(p[2])); }, 1, 0},
        {"x ? 1 : buffer", [&](IteBuilder& b) { return b.ite(b.literal(p[0]), b.one, b.buffer(p[2])); },
         1, 0},
        {"two input multiplexers absorbed",
         [&](IteBuilder& b) {
             // The THEN child is p1 ? p2 : 1 and the ELSE child p3 ? 0 : p4. Both are used only
             // once, so the root's block takes them in as its input multiplexers and the total
             // stays at 1.
             return b.ite(b.literal(p[0]), b.ite(b.literal(p[1]), b.buffer(p[2]), b.one),
                          b.ite(b.literal(p[3]), b.zero, b.buffer(p[4])));
         },
         1, 3},
        {"an OR select", [&](IteBuilder& b) {
             // The IF child of the root is not a literal but p0 + p1, which one block can form in
             // its OR gate. Without that gate pattern 7 is not available.
             ite_vertex_t* select = b.ite(b.literal(p[0]), b.one, b.buffer(p[1]));
             return b.ite(select, b.ite(b.literal(p[2]), b.buffer(p[3]), b.zero),
                          b.ite(b.literal(p[4]), b.buffer(p[5]), b.buffer(p[6])));
         },
         1, 7},
        {"a shared THEN child", [&](IteBuilder& b) {
             // Two vertices point to this one, so it is counted as a block of its own and not
             // swallowed by the root. The root's block takes in the other branch, which gives 2 in
             // total.
             ite_vertex_t* shared = b.ite(b.literal(p[1]), b.buffer(p[2]), b.buffer(p[3]));
             return b.ite(b.literal(p[0]), shared, b.ite(b.literal(p[4]), shared, b.zero));
         },
         2, 2},
    };
    for (int or_used : {1, 0}) {
        act_is_or_used = or_used;
        for (const auto& c : cases) {
            // A builder per case and per setting, because its constants disappear with the DAG
            // that uses them.
            IteBuilder b;
            ite_vertex_t* root = c.build(b);
            int cost = cover_cost(owner, root);
            // The table was written for the OR gate being available, so costs and root patterns
            // are compared only then. The second pass checks the pattern limit and the cleared
            // marks.
            if (or_used) {
                EXPECT_EQ(cost, c.cost) << c.what;
                EXPECT_EQ(root->pattern_num, c.root_pattern) << c.what;
            }
            EXPECT_TRUE(all_clear(root)) << c.what;
            /* without the OR gate, patterns 0-3 only */
            st_table_t* vertices = ite_my_traverse_ite(root);
            st_generator_t* gen = st_init_gen(vertices);
            char *key, *value;
            while (st_gen(gen, &key, &value))
                if (!or_used) {
                    EXPECT_LE(((ite_vertex_t*)key)->pattern_num, 3) << c.what;
                }
            st_free_gen(gen);
            st_free_table(vertices);
            /* the constants are freed with the DAG when it uses them */
            st_table_t* used = ite_my_traverse_ite(root);
            char* found;
            bool zero_used = st_lookup(used, (char*)b.zero, &found);
            bool one_used = st_lookup(used, (char*)b.one, &found);
            st_free_table(used);
            ite_my_free(root);
            if (!zero_used)
                ite_my_free_vertex(b.zero);
            if (!one_used)
                ite_my_free_vertex(b.one);
        }
    }
    // The second pass ends with the OR gate switched off, and the setting is global.
    act_is_or_used = 1;
}

// The ITE the old construction builds for a node of a fixture-like network.
struct Built {
    // Declared first because the constructor takes the node from it and the node carries the
    // record. The root is the pointer held in that record, so it is valid only as long as this
    // object lives.
    network_ptr network;
    node_t* node;
    ite_vertex_t* root;
    Built(const std::string& inputs, const std::string& cover)
        : network(pld_test::network_of_blif(".model m\n.inputs " + inputs + "\n.outputs o\n.names " +
                                            inputs + " o\n" + cover + ".end\n")) {
        node = pld_test::internal_named(network.get(), "o");
        make_ite(node);
        root = ite_record_of(node)->ite;
    }
    node_t* input(const char* name) { return pld_test::node_named(network.get(), name); }
};

bool is_literal_of(ite_vertex_t* v, node_t* fanin, int phase = 1) {
    // The value is tested first, so the fanin and phase are looked at only for a literal vertex.
    return v->value == ITE_LITERAL && v->fanin == fanin && v->phase == phase;
}

TEST(Ite, OldConstruction) {
    ACT_ITE_DEBUG = 0;
    {
        /* x y z + x y' w: x factored out first */
        Built b("x y z w", "111- 1\n10-1 1\n");
        // x stands in both cubes in the same phase, so it can be tested once at the root: with x =
        // 0 the function is 0, and the THEN side holds y z + y' w.
        EXPECT_TRUE(is_literal_of(b.root->if_child, b.input("x")));
        EXPECT_EQ(b.root->else_child->value, ITE_ZERO);
        EXPECT_EQ(b.root->then_child->value, ITE_VERTEX);
    }
    {
        /* a + b + c: three buffer forms chained through their 0 children */
        Built b("a c b", "1-- 1\n-1- 1\n--1 1\n");
        ite_vertex_t* v = b.root;
        // Walks down the ELSE children. Which input sits at which level is deliberately not
        // checked, only that every level is a literal with 1 on its THEN side and that the chain
        // ends in 0.
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(v->value, ITE_VERTEX);
            EXPECT_EQ(v->if_child->value, ITE_LITERAL);
            EXPECT_EQ(v->then_child->value, ITE_ONE);
            v = v->else_child;
        }
        EXPECT_EQ(v->value, ITE_ZERO);
    }
    {
        /* x y + x' z + w' v: the rest is ORed on top, x split below */
        Built b("x y z w v", "11--- 1\n0-1-- 1\n---01 1\n");
        // The cube w' v does not contain x. It becomes the IF child with 1 on the THEN side, so
        // the part split on x is reached only when that cube is 0.
        EXPECT_EQ(b.root->then_child->value, ITE_ONE);
        EXPECT_TRUE(is_literal_of(b.root->else_child->if_child, b.input("x")));
    }
    {
        /* x y + x' z + w': the rest complemented into the buffer form of w */
        Built b("x y z w", "11-- 1\n0-1- 1\n---0 1\n");
        // With a rest of the single literal w', the root tests w itself: w = 0 gives the constant
        // 1 on the ELSE side, and w = 1 leads to x y + x' z on the THEN side. This avoids an
        // inverter for w'.
        EXPECT_TRUE(ite_is_buffer(b.root->if_child));
        EXPECT_TRUE(is_literal_of(b.root->if_child->if_child, b.input("w")));
        EXPECT_TRUE(is_literal_of(b.root->then_child->if_child, b.input("x")));
        EXPECT_EQ(b.root->else_child->value, ITE_ONE);
    }
    {
        /* equally binate columns: the first is split */
        Built b("x y", "11 1\n00 1\n");
        // x and y each occur once in either phase, so nothing but the column order decides between
        // them.
        EXPECT_TRUE(is_literal_of(b.root->if_child, b.input("x")));
    }

    /* the traces tell the factored node from the unate one */
    struct {
        // The column number is -1 when there is nothing binate to split, as in x y + x z, where
        // every variable occurs in one phase only.
        const char* inputs;
        const char* cover;
        const char* trace;
    } traces[] = {
        {"x y z w", "111- 1\n10-1 1\n", "The most binate col is 0\n"},
        {"x y z", "11- 1\n1-1 1\n", "The most binate col is -1\n"},
    };
    for (const auto& t : traces) {
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            quorout = stdout;
            // The trace level is raised in the child alone, so the parent goes on with the value 0
            // set at the top of the test.
            ACT_ITE_DEBUG = 3;
            Built b(t.inputs, t.cover);
            return 0;
        });
        // The first position of the general wording is compared with that of the exact line. If
        // the first trace named another column, the two positions would differ.
        EXPECT_EQ(run.out.find("The most binate col is"), run.out.find(t.trace)) << run.out;
    }
}

TEST(Ite, EveryDagComputesItsNode) {
    ACT_ITE_DEBUG = 0;
    std::mt19937 random(5);
    std::string text = ".model r\n.inputs p0 p1 p2 p3 p4 p5\n.outputs";
    const int nodes = 150;
    for (int k = 0; k < nodes; k++)
        text += " o" + std::to_string(k);
    text += "\n";
    for (int k = 0; k < nodes; k++) {
        // Cycles through 1 to 6 fanins, always beginning at p0, so k = 0 depends on p0 alone and k
        // = 5 on all six inputs. Each position is a dash in half of the draws.
        int fanins = 1 + k % 6;
        text += ".names";
        for (int i = 0; i < fanins; i++)
            text += " p" + std::to_string(i);
        text += " o" + std::to_string(k) + "\n";
        for (int cubes = 1 + random() % 5; cubes > 0; cubes--) {
            for (int i = 0; i < fanins; i++)
                text += "01--"[random() % 4];
            text += " 1\n";
        }
    }
    text += ".end\n";
    network_ptr network = pld_test::network_of_blif(text);
    std::vector<node_t*> inputs = inputs_of(network.get(), 6);
    int built = 0;
    for (int k = 0; k < nodes; k++) {
        node_t* node = pld_test::internal_named(network.get(), ("o" + std::to_string(k)).c_str());
        if (node_type(node) != NODE_INTERNAL)
            continue;
        make_ite(node);
        ite_vertex_t* root = ite_record_of(node)->ite;
        bool same = true;
        // Six inputs give 64 rows. Inputs that a node does not use are varied too, so a DAG that
        // wrongly depends on one of them is noticed.
        for (int m = 0; m < 64 && same; m++)
            same = ite_value(root, inputs, m) == cover_value(node, inputs, m);
        EXPECT_TRUE(same) << "node o" << k;
        // The cost is computed only after the function has been compared. The call also empties
        // the record's slot, which leaves root as the pointer through which the DAG is freed.
        int cost = cover_cost(node, root);
        EXPECT_GE(cost, 0);
        EXPECT_TRUE(all_clear(root));
        ite_my_free(root);
        ite_record_of(node)->ite = nullptr;
        built++;
    }
    // Keeps the test meaningful if many of the 150 covers should be skipped as not internal.
    EXPECT_GT(built, 100);
}

// A node gets its ITE and ACT records when first asked for them: empty
// ones, bound to the node; copies of nodes without records get none, and
// records made on a copy go with it.
TEST(Ite, RecordsAreMadeOnFirstUse) {
    network_ptr network = pld_test::network_of_fixture("mux4.blif");
    node_t* mux = pld_test::internal_named(network.get(), "o");
    // The slots are read directly here. Going through ite_record_of or act_slot_of would create
    // the very records whose absence is being checked.
    EXPECT_EQ(mux->ite_slot, nullptr);
    EXPECT_EQ(mux->act_slot, nullptr);

    network_t* copy = network_dup(network.get());
    node_t* copied = network_find_node(copy, "o");
    EXPECT_EQ(copied->ite_slot, nullptr);
    EXPECT_EQ(copied->act_slot, nullptr);
    // The first call creates the record, and the repeated call further down must return the same
    // pointer, since callers rely on values stored by an earlier call.
    ite_cost_t* record = ite_record_of(copied);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->node, copied);
    EXPECT_EQ(record->cost, 0);
    EXPECT_EQ(record->ite, nullptr);
    EXPECT_EQ(record->match, nullptr);
    EXPECT_EQ(ite_record_of(copied), record);
    act_slot_t* slot = act_slot_of(copied);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->global, nullptr);
    EXPECT_EQ(slot->local, nullptr);
    network_free(copy);
    // Making records on the copy and freeing them with it must leave the original node as it was.
    EXPECT_EQ(mux->ite_slot, nullptr);
}

TEST(Ite, DriverChoices) {
    ACT_ITE_DEBUG = ACT_ITE_STATISTICS = 0;
    act_is_or_used = 1;
    network_ptr network = pld_test::network_of_fixture("mux4.blif");
    act_map_options_t* options = act_map_options_alloc();
    options->partial_matching = 1;
    options->ite_fanin_limit = 40;

    /* one block: a match and no ITE; a buffer: cost 0 */
    node_t* mux = pld_test::internal_named(network.get(), "o");
    // One block realises the whole multiplexer, so the driver stores the match and builds no ITE.
    EXPECT_EQ(act_ite_map_node(mux, options), 1);
    EXPECT_NE(ite_record_of(mux)->match, nullptr);
    EXPECT_EQ(ite_record_of(mux)->ite, nullptr);
    node_t* buffer = node_literal(pld_test::node_named(network.get(), "a"), 1);
    // From here the network owns the node, which is why there is no node_free as there would be
    // for a loose literal.
    network_add_node(network.get(), buffer);
    ASSERT_EQ(node_function(buffer), FUNC_BUF);
    EXPECT_EQ(act_ite_map_node(buffer, options), 0);

    /* heuristics 0, 2 and 3 on nodes that no block realises */
    network_ptr adder = pld_test::network_of_fixture("adder4.blif");
    array_t* order = network_dfs(adder.get());
    int compared = 0;
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        options->heuristic_num = 0;
        int ite_cost = act_ite_map_node(node, options);
        // A node that fits one block has its answer from the match, so there is no choice between
        // ITE and ACT to compare.
        if (ite_record_of(node)->match)
            continue;
        EXPECT_NE(ite_record_of(node)->ite, nullptr);
        // The same node is mapped again, now as an ACT. The earlier result must give way: the
        // record may hold one of the two forms, never both.
        options->heuristic_num = 2;
        int act_cost = act_ite_map_node(node, options);
        EXPECT_NE(ite_record_of(node)->act, nullptr);
        EXPECT_EQ(ite_record_of(node)->ite, nullptr);
        options->heuristic_num = 3;
        int chosen = act_ite_map_node(node, options);
        ite_cost_t* record = ite_record_of(node);
        // The ITE is kept when it costs less than 3, whatever the ACT costs, or when it is
        // strictly cheaper. With costs 2 and 1 the ITE stays; with 4 and 4 the ACT is taken.
        if (ite_cost < 3 || ite_cost < act_cost) {
            EXPECT_EQ(chosen, ite_cost);
            EXPECT_NE(record->ite, nullptr);
            EXPECT_EQ(record->act, nullptr);
        } else {
            EXPECT_EQ(chosen, act_cost);
            EXPECT_EQ(record->ite, nullptr);
            EXPECT_NE(record->act, nullptr);
        }
        EXPECT_EQ(record->cost, chosen);
        compared++;
    }
    array_free(order);
    // Fails if every node of the adder were matched by a single block, as the choices above would
    // then never have been exercised.
    EXPECT_GT(compared, 0);

    /* heuristic 1 has no construction */
    act_map_options_free(options);
    // The statement runs in a separate process that is expected to abort, so it builds its own
    // network and options. The message is compared exactly, including the file and line it names.
    EXPECT_EXIT(
        {
            network_ptr copy = pld_test::network_of_fixture("adder4.blif");
            act_map_options_t* record = act_map_options_alloc();
            record->heuristic_num = 1;
            act_ite_map_network(copy.get(), record);
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file pld/ite_map, line 173\nheuristic number out of range\n"));
}

TEST(Ite, OrGateSettingLastsUntilTheNextMappingCommand) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        network_t* network = pld_test::network_of_fixture("mux4.blif").release();
        std::string seen;
        // The digits follow the commands one by one. The first -o gives 0, _act_bool leaves it at
        // 0, and a plain ite_map brings back 1; after that each -o gives 0 and the mapping command
        // behind it returns to 1, which makes 0010101.
        for (const char* line : {"ite_map -m 0 -o", "_act_bool -p", "ite_map -m 0", "ite_map -m 0 -o",
                                 "act_map", "ite_map -m 0 -o", "ite_map -m 0 -h 1"}) {
            com_execute(&network, line);
            seen += std::to_string(act_is_or_used);
        }
        network_free(network);
        printf("%s\n", seen.c_str());
        return 0;
    });
    // Searched for and not compared as a whole, since the commands may print text of their own
    // before the digits.
    EXPECT_NE(run.out.find("0010101\n"), std::string::npos) << run.out;
}

} // namespace
