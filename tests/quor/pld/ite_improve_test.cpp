// Improvement of an ITE mapping: every option keeps the functions and never
// adds blocks, refused remappings leave everything as it was, the partial
// collapse's scores and budgets, and mapping methods 2 and 3.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "act_test_support.h"
#include "command/command.h"
#include "pld/ite_internal.h"

namespace {

const bool environment = quor_test::start_environment_once();

using act_test::random_blif;
using pld_test::network_ptr;
using options_ptr = std::unique_ptr<act_map_options_t, void (*)(act_map_options_t*)>;

// A record with the defaults of ite_map and the given mapping method.
options_ptr ite_options(int method = 1) {
    act_map_options_t* options = act_ite_default_options();
    options->map_method = method;
    return options_ptr(options, act_map_options_free);
}

void quiet() {
    ACT_ITE_DEBUG = ACT_ITE_STATISTICS = 0;
    act_is_or_used = 1;
}

// What a node holds: its record, the record's cost and contents, its fanins.
struct node_state_t {
    ite_cost_t* record;
    int cost;
    ite_vertex_t* ite;
    network_t* blocks;
    std::vector<node_t*> fanins;
    bool operator==(const node_state_t& o) const {
        return record == o.record && cost == o.cost && ite == o.ite && blocks == o.blocks &&
               fanins == o.fanins;
    }
};

// Every node of the network by name.
std::map<std::string, node_state_t> state_of(network_t* network) {
    std::map<std::string, node_state_t> state;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        ite_cost_t* r = ite_record_of(node);
        node_state_t s{r, r ? r->cost : -1, r ? r->ite : nullptr, r ? r->network : nullptr, {}};
        for (int i = 0; i < node_num_fanin(node); i++)
            s.fanins.push_back(node_get_fanin(node, i));
        state[node_long_name(node)] = s;
    }
    return state;
}

// The score table's entries by name.
std::map<std::string, int> scores_of(st_table_t* scores) {
    std::map<std::string, int> entries;
    st_generator_t* gen = st_init_gen(scores);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        entries[key] = (int)(intptr_t)value;
    st_free_gen(gen);
    return entries;
}

// One option set on a network: the blocks of the mapping, and after
// breaking it into blocks whether the functions stayed, whether every block
// has at most eight inputs, and the nodes left.
struct mapped_run_t {
    int blocks = -1, same = -1, narrow = -1, nodes = -1;
};

mapped_run_t map_with(const std::string& blif, const std::string& options) {
    mapped_run_t result;
    network_t* network = pld_test::network_of_blif(blif).release();
    EXPECT_EQ(com_execute(&network, ("ite_map " + options).c_str()), 0) << options;
    result.blocks = ite_print_network(network, -1);
    network_free(network);

    network = pld_test::network_of_blif(blif).release();
    network_ptr original = pld_test::network_of_blif(blif);
    EXPECT_EQ(com_execute(&network, ("ite_map -r " + options).c_str()), 0) << options;
    result.same = pld_test::same_functions(network, original.get()) ? 1 : 0;
    result.narrow = xln_is_network_feasible(network, 8);
    result.nodes = network_num_nonzero_cost_nodes(network);
    network_free(network);
    return result;
}

// An option set, the plain mapping of its method it may not exceed, and
// whether it runs on the random networks as well as on the adder.
struct step_row_t {
    const char* options;
    const char* plain;
    bool random_inputs;
};

// Every row and its plain mapping keep the functions in blocks of at most
// eight inputs, one node a block; no row needs more blocks than its plain
// mapping.
void check_steps(const std::vector<step_row_t>& rows) {
    std::vector<std::string> inputs = {quor_test::file_text(pld_test::fixture_path("adder4.blif")),
                                       random_blif(1, 12), random_blif(2, 12)};
    std::map<std::string, mapped_run_t> runs;
    auto run_of = [&](const char* options, std::size_t k) {
        std::string key = std::string(options) + "/" + std::to_string(k);
        if (!runs.count(key)) {
            mapped_run_t run = map_with(inputs[k], options);
            EXPECT_EQ(run.same, 1) << options << " input " << k;
            EXPECT_EQ(run.narrow, 1) << options << " input " << k;
            EXPECT_EQ(run.nodes, run.blocks) << options << " input " << k;
            runs[key] = run;
        }
        return runs[key];
    };
    for (const step_row_t& row : rows)
        for (std::size_t k = 0; k < (row.random_inputs ? inputs.size() : 1); k++)
            EXPECT_LE(run_of(row.options, k).blocks, run_of(row.plain, k).blocks)
                << row.options << " input " << k;
}

TEST(IteImprove, IterationsAndLastGaspKeepTheFunctionsAndAddNoBlock) {
    check_steps({{"-n 1", "", true},
                 {"-n 2 -N", "", true},
                 {"-n 2 -U", "", true},
                 {"-n 2 -D", "", true},
                 {"-L", "", true}});
}

TEST(IteImprove, OtherMethodsAndOptionsKeepTheFunctionsAndAddNoBlock) {
    /* the ACT alternative of wide nodes is slow: the adder only */
    check_steps({{"-m 2 -n 1 -L", "-m 2", true},
                 {"-m 3 -n 1 -N", "-m 3", true},
                 {"-n 2 -N -U -f 4 -C 5 -d 3", "", false},
                 {"-L -a", "", false},
                 {"-m 0 -n 2 -L -a", "-m 0", false}});
}

TEST(IteImprove, WithoutStepsTheMappingStaysAsMapped) {
    quiet();
    network_ptr network = pld_test::network_of_blif(random_blif(3, 16));
    options_ptr options = ite_options();
    act_ite_map_network(network.get(), options.get());
    auto before = state_of(network.get());
    act_ite_iterative_improvement(network.get(), options.get());
    EXPECT_TRUE(state_of(network.get()) == before);
}

TEST(IteImprove, RefusedRemappingsLeaveEverythingAsItWas) {
    quiet();
    const char* blif = ".model w\n.inputs a b c d e f\n.outputs o\n.names a b c d e f o\n"
                       "11---- 1\n--11-- 1\n----11 1\n1-1-1- 1\n.end\n";
    options_ptr options = ite_options();

    /* the cost the remapping reaches, found on a twin that always accepts */
    network_ptr twin = pld_test::network_of_blif(blif);
    act_ite_map_network(twin.get(), options.get());
    node_t* twin_node = pld_test::internal_named(twin.get(), "o");
    ite_record_of(twin_node)->cost = 1000;
    int reached = 1000 - act_ite_node_remap(twin.get(), twin_node, 1, options.get());
    ASSERT_LT(reached, 1000);
    ASSERT_GE(reached, 1);

    /* a node of cost 2 in both modes, and a remapping that gains nothing */
    struct row_t {
        int cost, mode;
    } rows[] = {{2, 0}, {2, 1}, {reached, 1}};
    for (const row_t& row : rows) {
        network_ptr network = pld_test::network_of_blif(blif);
        act_ite_map_network(network.get(), options.get());
        node_t* node = pld_test::internal_named(network.get(), "o");
        ite_record_of(node)->cost = row.cost;
        auto before = state_of(network.get());
        EXPECT_EQ(act_ite_node_remap(network.get(), node, row.mode, options.get()), 0)
            << "cost " << row.cost << " mode " << row.mode;
        EXPECT_TRUE(state_of(network.get()) == before)
            << "cost " << row.cost << " mode " << row.mode;
    }
}

TEST(IteImprove, FactoredFormsReplaceTheIteOnlyWhenTheySaveABlock) {
    quiet();
    options_ptr options = ite_options();
    options->decomp_method_factored = 1;
    struct row_t {
        const char* cover;
        bool saves_literals;
    } rows[] = {
        {".names a b c d o\n11-- 1\n--11 1\n", false},
        {".names a b c d e o\n11--- 1\n1-1-- 1\n1--1- 1\n1---1 1\n", true},
    };
    for (const row_t& row : rows) {
        std::string blif =
            std::string(".model f\n.inputs a b c d e\n.outputs o\n") + row.cover + ".end\n";
        network_ptr network = pld_test::network_of_blif(blif);
        act_ite_map_network(network.get(), options.get());
        node_t* node = pld_test::internal_named(network.get(), "o");
        auto before = state_of(network.get());
        int old_cost = ite_record_of(node)->cost;
        int gain = act_ite_map_factored_form(node, options.get());
        if (!row.saves_literals || gain == 0) {
            EXPECT_EQ(gain, 0) << row.cover;
            EXPECT_TRUE(state_of(network.get()) == before) << row.cover;
        } else {
            EXPECT_EQ(ite_record_of(node)->cost, old_cost - gain);
            EXPECT_NE(ite_record_of(node)->ite, nullptr);
        }
        /* either way the node still breaks into blocks of its function */
        options->break_network = 1;
        act_ite_break_network(network.get(), options.get());
        options->break_network = 0;
        EXPECT_TRUE(pld_test::same_functions(network.get(), pld_test::network_of_blif(blif).get()));
    }
}

TEST(IteImprove, UnknownDecompositionMethodEndsTheProcess) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        quiet();
        network_ptr network = pld_test::network_of_fixture("adder4.blif");
        options_ptr options = ite_options();
        act_ite_map_network(network.get(), options.get());
        options->num_iteration = 1;
        options->decomp_fanin = 3;
        options->decomp_method_factored = 2;
        ite_improve_network(network.get(), options.get());
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "unexpected DECOMP_METHOD\n");
}

TEST(IteCollapse, Scores) {
    quiet();
    struct row_t {
        const char* node;
        int collapse_fanin, limit_c;
        int score; // -2: the sum of the fanouts' costs
    } rows[] = {
        {"n", 3, 3, -2}, // a cheap node of two fanins
        {"n", 3, 0, 0},  // its cost above the limit
        {"x", 3, 3, 0},  // feeding a primary output
        {"w", 3, 3, 0},  // four fanins
        {"w", 4, 3, -2}, // four fanins allowed (one block)
        {"a", 3, 3, -1}, // a primary input
    };
    network_ptr network = pld_test::network_of_fixture("fanout2.blif");
    options_ptr options = ite_options();
    act_ite_map_network(network.get(), options.get());
    for (const row_t& row : rows) {
        options->collapse_fanin = row.collapse_fanin;
        options->collapse_limit_c = row.limit_c;
        node_t* node = pld_test::internal_named(network.get(), row.node);
        int expected = row.score;
        if (expected == -2) {
            expected = 0;
            for (node_t* fanout : node_fanouts(node))
                expected += ite_record_of(fanout)->cost;
            ASSERT_GT(expected, 0);
        }
        st_table_t* scores = st_init_table(strcmp, st_strhash);
        EXPECT_EQ(act_ite_partial_collapse_assign_score_node(node, scores, options.get()), expected)
            << row.node << " -f " << row.collapse_fanin << " -C " << row.limit_c;
        EXPECT_EQ(scores_of(scores).count(node_long_name(node)), row.score == -1 ? 0u : 1u);
        act_free_score_table(scores);
    }

    /* -f 0: no collapse at all */
    options->collapse_fanin = 0;
    auto before = state_of(network.get());
    EXPECT_EQ(act_ite_partial_collapse(network.get(), options.get()), 0);
    EXPECT_TRUE(state_of(network.get()) == before);
}

// fanout2.blif mapped, n's cost 1 and its fanouts' costs set by hand; every
// node scored. Collapsing n = ab into x = n + c or y = n + d leaves one
// block each.
struct collapse_fixture_t {
    network_ptr network = pld_test::network_of_fixture("fanout2.blif");
    options_ptr options = ite_options();
    st_table_t* scores = st_init_table(strcmp, st_strhash);
    node_t *n, *x, *y;

    collapse_fixture_t(int cost_x, int cost_y) {
        quiet();
        act_ite_map_network(network.get(), options.get());
        n = pld_test::node_named(network.get(), "n");
        x = pld_test::internal_named(network.get(), "x");
        y = pld_test::internal_named(network.get(), "y");
        ite_record_of(n)->cost = 1;
        ite_record_of(x)->cost = cost_x;
        ite_record_of(y)->cost = cost_y;
        act_ite_partial_collapse_assign_score_network(network.get(), scores, options.get());
    }
    ~collapse_fixture_t() { act_free_score_table(scores); }
    bool has_fanin(node_t* node, const char* name) {
        for (int i = 0; i < node_num_fanin(node); i++)
            if (!strcmp(node_long_name(node_get_fanin(node, i)), name))
                return true;
        return false;
    }
    bool same() {
        return pld_test::same_functions(network.get(),
                                        pld_test::network_of_fixture("fanout2.blif").get());
    }
};

TEST(IteCollapse, OldMethodCollapsesIntoAllFanoutsOnlyWithinTheBudget) {
    /* budget: 1 + cost(x) + cost(y) less the two remapped fanouts' single blocks */
    struct row_t {
        int cost_x, cost_y;
        int gain; // 0: refused
    } rows[] = {{2, 2, 3}, {1, 1, 1}, {1, 0, 0}, {0, 0, 0}};
    for (const row_t& row : rows) {
        collapse_fixture_t f(row.cost_x, row.cost_y);
        auto before = state_of(f.network.get());
        auto scores_before = scores_of(f.scores);
        int gain = -1;
        int collapsed =
            act_ite_partial_collapse_node(f.network.get(), f.n, f.options.get(), &gain, f.scores);
        EXPECT_EQ(collapsed, row.gain > 0) << row.cost_x << " " << row.cost_y;
        if (row.gain > 0) {
            EXPECT_EQ(gain, row.gain);
            EXPECT_EQ(network_find_node(f.network.get(), "n"), nullptr);
            EXPECT_EQ(ite_record_of(f.x)->cost + ite_record_of(f.y)->cost, 2);
            EXPECT_TRUE(f.same());
        } else {
            /* nothing moved; only n's score is 0 */
            EXPECT_TRUE(state_of(f.network.get()) == before);
            scores_before["n"] = 0;
            EXPECT_EQ(scores_of(f.scores), scores_before);
        }
    }
}

TEST(IteCollapse, NewMethodLetsTheGainingFanoutsAbsorbTheNode) {
    struct row_t {
        int cost_x, cost_y;
        bool node_stays;
        int gain;
    } rows[] = {
        {2, 0, true, 1},  // x gains 1, y loses 1: n stays for y
        {2, 1, false, 2}, // y neither gains nor loses: n goes
        {1, 0, true, 0},  // nobody gains: nothing changes
    };
    for (const row_t& row : rows) {
        collapse_fixture_t f(row.cost_x, row.cost_y);
        f.options->collapse_method_new = 1;
        auto before = state_of(f.network.get());
        node_state_t y_before = before["y"];
        int gain = -1;
        EXPECT_EQ(act_ite_partial_collapse_node_new(f.network.get(), f.n, f.options.get(), &gain,
                                                    f.scores),
                  row.gain);
        EXPECT_EQ(gain, row.gain);
        EXPECT_EQ(network_find_node(f.network.get(), "n") != nullptr, row.node_stays);
        EXPECT_TRUE(f.same());
        if (!row.node_stays)
            continue;
        /* y keeps n and its record; x absorbed n when it gained */
        EXPECT_TRUE(f.has_fanin(f.y, "n"));
        EXPECT_TRUE(state_of(f.network.get())["y"] == y_before);
        EXPECT_EQ(f.has_fanin(f.x, "n"), row.gain == 0);
        EXPECT_EQ(scores_of(f.scores)["n"], 0);
        if (row.gain == 0) {
            EXPECT_TRUE(state_of(f.network.get()) == before);
        }
    }
}

TEST(IteCollapse, LiteralsAreBoundAgainToTheNodesOfTheirNames) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        quiet();
        network_ptr first = pld_test::network_of_fixture("col2.blif");
        network_ptr second = pld_test::network_of_fixture("col2.blif");
        options_ptr options = ite_options(0);
        options->heuristic_num = 0;
        node_t* o = pld_test::internal_named(first.get(), "o");
        /* an ITE (no direct match) over the first network's nodes */
        make_ite(o);
        ite_vertex_t* root = ite_record_of(o)->ite;
        act_ite_partial_collapse_put_node_names_in_ite(root, first.get());
        printf("--\n");
        act_ite_partial_collapse_put_node_names_in_ite(root, second.get());
        st_table_t* vertices = ite_my_traverse_ite(root);
        st_generator_t* gen = st_init_gen(vertices);
        char *key, *value;
        int bound = 0;
        while (st_gen(gen, &key, &value)) {
            ite_vertex_t* v = (ite_vertex_t*)key;
            if (v->value == ITE_LITERAL)
                bound += node_network(v->fanin) == second.get();
        }
        st_free_gen(gen);
        st_free_table(vertices);
        printf("%d\n", bound);
        return 0;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    /* nothing to do in the own network; each literal of the other re-bound */
    EXPECT_EQ(run.out, "--\nneed partial collapse put node names\n"
                       "need partial collapse put node names\n2\n");
}

TEST(IteMethods, PerNodeNetworksAndTheOptionFields) {
    /* the maps of one node's network counted by their reports */
    struct row_t {
        const char* cover;
        int method;
        int maps;
        bool collapses;
        bool expensive; // more than two blocks
    } rows[] = {
        {".names a b c o\n100 1\n010 1\n001 1\n111 1\n", 2, 2, true, true},  // xor3: again
        {".names a b c o\n100 1\n010 1\n001 1\n111 1\n", 3, 1, false, true}, // method 3
        {".names a b c d e f g h i o\n111111111 1\n", 2, 1, true, true},     // an AND: once
        {".names a b c d e f g h i o\n1-------- 1\n-1------- 1\n--1------ 1\n---1----- 1\n"
         "----1---- 1\n-----1--- 1\n------1-- 1\n-------1- 1\n--------1 1\n",
         2, 1, true, true},                                           // an OR: once
        {".names a b c o\n11- 1\n1-1 1\n-11 1\n", 2, 1, true, false}, // one block
    };
    for (const row_t& row : rows) {
        std::string blif =
            std::string(".model m\n.inputs a b c d e f g h i\n.outputs o\n") + row.cover + ".end\n";
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            quiet();
            network_ptr network = pld_test::network_of_blif(blif);
            options_ptr options = ite_options(row.method);
            options->decomp_fanin = 100; /* no remapping inside */
            act_map_options_t saved = *options;
            ACT_ITE_DEBUG = 1;
            int cost = act_ite_map_node_with_iter_imp(pld_test::internal_named(network.get(), "o"),
                                                      options.get());
            ACT_ITE_DEBUG = 0;
            printf("\ncost %d same %d\n", cost, memcmp(&saved, options.get(), sizeof saved) == 0);
            return 0;
        });
        ASSERT_EQ(run.status, 0) << run.err;
        int maps = 0;
        for (std::size_t at = 0;
             (at = run.out.find("number of basic blocks = ", at)) != std::string::npos; at++)
            maps++;
        EXPECT_EQ(maps, row.maps) << row.cover << " method " << row.method;
        EXPECT_EQ(run.out.find("****gain in partial collapse") != std::string::npos, row.collapses)
            << row.cover << " method " << row.method;
        std::size_t tail = run.out.rfind("\ncost ");
        int cost = -1, same = -1;
        sscanf(run.out.c_str() + tail, "\ncost %d same %d", &cost, &same);
        EXPECT_EQ(same, 1);
        EXPECT_EQ(cost > 2, row.expensive) << row.cover << " cost " << cost;
    }
}

} // namespace
