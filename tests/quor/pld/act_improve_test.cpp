// The improvement moves of act_map: collapse scores and the greedy
// collapse, node remapping, and the improvement loop without a solver.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../command/child_process.h"
#include "../network/network_test_support.h"
#include "act_test_support.h"
#include "command/command.h"

namespace {

// Checks the moves that lower the block count of an already mapped network, and the text exchanged
// with an integer program solver. The in-process tests map a fixture, note its covers, cost
// records and total cost, apply one move and compare the reported gain with what really changed. A
// network edited in place is then compared with a freshly loaded copy of its fixture. The loop
// tests run the whole act_map command in a child process and judge it by its printed text. This
// constant is initialised before main, so the environment is up before a test body runs.
const bool environment = quor_test::start_environment_once();

using pld_test::network_ptr;

// An area mapping of act_map's defaults with its cost table.
struct Mapped {
    // Members are initialised in this order, so the options and the empty cost table exist before
    // the constructor body maps the network into them.
    network_ptr network;
    act_map_options_t* options = act_map_options_alloc();
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);

    explicit Mapped(network_ptr mapped) : network(std::move(mapped)) {
        // These are globals shared by all tests in the process, so each mapping sets them again
        // instead of relying on what an earlier test left behind.
        ACT_STATISTICS = ACT_DEBUG = 0;
        MAXOPTIMAL = 6;
        act_is_or_used = 1;
        // A fixed seed makes a mapping that draws random numbers repeat exactly from run to run.
        util_srandom(1);
        options->heuristic_num = 2;
        options->collapse_fanin = 3;
        options->gain_factor = 0.01f;
        options->decomp_fanin = 4;
        act_map_network(network.get(), options, cost_table);
    }
    // The records go first, while the table that leads to them still exists. The network is a
    // member and is destroyed only after this body, so the nodes outlive the cost records made for
    // them.
    ~Mapped() {
        free_cost_table(cost_table);
        st_free_table(cost_table);
        act_map_options_free(options);
    }
    int cost() { return print_network(network.get(), cost_table, -1); }
};

// Every internal node's record and cover.
std::map<std::string, std::pair<act_cost_t*, std::string>> snapshot(Mapped& m) {
    std::map<std::string, std::pair<act_cost_t*, std::string>> state;
    lsGen_t* gen;
    node_t* node;
    foreach_node(m.network.get(), gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            state[node_long_name(node)] = {act_cost_of(node, m.cost_table),
                                           network_test::cubes_of(node)};
    }
    return state;
}

TEST(ActCollapse, ScoresAndTheGreedyCollapse) {
    /* u feeds v1, v2, v3; p drives an output; costs set by hand */
    network_t* network = network_alloc();
    node_t* a = network_test::add_input(network, "a");
    node_t* b = network_test::add_input(network, "b");
    node_t* u = network_test::add_internal(network, "u", {a, b}, {"11"});
    node_t* p = network_test::add_internal(network, "p", {a, b}, {"10"});
    network_test::add_output(network, p, "o");
    for (const char* name : {"v1", "v2", "v3"}) {
        node_t* v = network_test::add_internal(network, name, {u, p}, {"11"});
        network_test::add_output(network, v, (std::string("o") + name).c_str());
    }
    network_ptr owned = pld_test::owned(network);
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);
    // u is left out here because the loop over the cases gives it a record before each score is
    // taken.
    std::map<std::string, int> costs = {{"v1", 3}, {"v2", 2}, {"v3", 2}, {"p", 1}};
    for (const auto& entry : costs)
        st_insert(cost_table, util_strsav(entry.first.c_str()),
                  (char*)act_allocate_cost_node(network_find_node(network, entry.first.c_str()),
                                                entry.second, 0, 0, 0, 0, 0, 0, nullptr));
    act_map_options_t* options = act_map_options_alloc();
    options->collapse_fanin = 3;
    st_table_t* scores = st_init_table(strcmp, st_strhash);
    struct {
        int cost, score;
    } cases[] = {{3, 2}, {4, 0}, {0, 7}, {1, 7}};
    for (const auto& c : cases) {
        // Only u's cost varies, while its fanouts keep 3, 2 and 2. At u costs of 0 and 1 the
        // expected score is 7, equal to 3 + 2 + 2. At 3 it drops to 2, and at 4 it is 0.
        act_replace_cost_record(cost_table, u,
                                act_allocate_cost_node(u, c.cost, 0, 0, 0, 0, 0, 0, nullptr));
        EXPECT_EQ(act_partial_collapse_assign_score_node(u, scores, cost_table, options), c.score)
            << "cost " << c.cost;
    }
    // The two exceptions differ: p, which drives an output directly, scores 0, while the primary
    // input a gives -1.
    EXPECT_EQ(act_partial_collapse_assign_score_node(p, scores, cost_table, options), 0);
    EXPECT_EQ(act_partial_collapse_assign_score_node(a, scores, cost_table, options), -1);
    // Collapsing u into v1 leaves the fanins a, b and p, which the earlier limit of 3 admits. With
    // the limit at 1 the same node, still at cost 1, falls from 7 to 0.
    options->collapse_fanin = 1;
    EXPECT_EQ(act_partial_collapse_assign_score_node(u, scores, cost_table, options), 0);
    // The score table's keys are separate heap strings that st_free_table does not release, so
    // they are freed first. Returning 0 continues the walk.
    st_foreach(scores, [](char* key, char*, char*) { FREE(key); return 0; }, nullptr);
    st_free_table(scores);
    free_cost_table(cost_table);
    st_free_table(cost_table);
    act_map_options_free(options);

    /* col2: n1 collapses into o's driver; mux4: every score is 0 */
    Mapped col2(pld_test::network_of_fixture("col2.blif"));
    ASSERT_EQ(col2.cost(), 2);
    EXPECT_EQ(act_partial_collapse_without_lindo(col2.network.get(), col2.cost_table, col2.options),
              1);
    EXPECT_EQ(col2.cost(), 1);
    EXPECT_EQ(network_num_internal(col2.network.get()), 1);
    // The collapse edited col2 in place, so the reference has to be loaded again from the fixture.
    network_ptr original = pld_test::network_of_fixture("col2.blif");
    EXPECT_TRUE(pld_test::same_functions(col2.network.get(), original.get()));

    Mapped mux4(pld_test::network_of_fixture("mux4.blif"));
    auto before = snapshot(mux4);
    EXPECT_EQ(act_partial_collapse_without_lindo(mux4.network.get(), mux4.cost_table, mux4.options),
              0);
    EXPECT_EQ(snapshot(mux4), before);
}

TEST(ActRemap, GainsAreExactAndRefusalsChangeNothing) {
    // (method 0 maps with every variable order of up to six fanins: slow on
    // the adder under the sanitizers)
    const std::pair<const char*, int> cases[] = {
        {"adder4.blif", 1}, {"adder4.blif", 2}, {"wide7.blif", 0}, {"rk.blif", 0},
        {"rk.blif", 1},     {"chain4.blif", 0}, {"qp.blif", 0},    {"qp.blif", 2}};
    int gains = 0;
    for (const auto& [fixture, method] : cases) {
        {
            SCOPED_TRACE(std::string(fixture) + " method " + std::to_string(method));
            Mapped m(pld_test::network_of_fixture(fixture));
            // The node list is taken once, before any remap, so a node that a remap might add is
            // not visited.
            array_t* order = network_dfs(m.network.get());
            for (int i = 0; i < array_length(order); i++) {
                node_t* node = array_item(node_t*, order, i);
                // Both baselines are taken anew for each node, since an earlier gain has already
                // changed the network. With a cost of 10 and a reported gain of 2, the total
                // afterwards must be exactly 8.
                auto before = snapshot(m);
                int cost = m.cost();
                int gain = act_node_remap(m.network.get(), node, m.cost_table, method, 2);
                if (gain == 0)
                    EXPECT_EQ(snapshot(m), before) << node_long_name(node);
                else
                    EXPECT_EQ(m.cost(), cost - gain) << node_long_name(node);
                gains += gain;
                // This is read after the remap, so it also demands that a node with a gain does
                // not end up in a refused form. The type comes first because only internal nodes
                // have a cover to count. Equal cube and literal counts mean an OR of single
                // literals: a + b + c has 3 of each.
                bool refused = node_type(node) != NODE_INTERNAL || node_num_cube(node) == 1 ||
                               node_num_cube(node) == node_num_literal(node);
                if (refused) {
                    EXPECT_EQ(gain, 0) << node_long_name(node);
                }
            }
            array_free(order);
            network_ptr original = pld_test::network_of_fixture(fixture);
            EXPECT_TRUE(pld_test::same_functions(m.network.get(), original.get()));
        }
    }
    // If every remap were refused, the checks above would hold trivially. A positive sum proves
    // that at least one really gained.
    EXPECT_GT(gains, 0);
}

// The occurrences of a text in act_map's output.
int occurrences(const std::string& out, const std::string& text) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
        count++;
    return count;
}

quor_test::ChildRun act_map_run(const char* fixture, const char* options) {
    return quor_test::run_in_child([&] {
        // Ownership leaves the smart pointer because com_execute receives the pointer's address
        // and may put another network there. Whatever it holds afterwards is the one to free.
        network_t* network = pld_test::network_of_fixture(fixture).release();
        int status = com_execute(&network, (std::string("act_map ") + options).c_str());
        network_free(network);
        return status;
    });
}

TEST(ActImprove, LoopStepsAndStops) {
    struct {
        const char* options;
        int decompositions, collapses;
    } cases[] = {
        {"-v -n 1", 2, 1},      // decomposition, collapse, decomposition
        {"-v -n 3", 2, 2},      // the second collapse gains nothing: stop
        {"-v -n 2 -f 0", 1, 0}, // no collapse, no gain: stop after the first
    };
    for (const auto& c : cases) {
        quor_test::ChildRun run = act_map_run("col2.blif", c.options);
        EXPECT_EQ(run.status, 0) << c.options;
        EXPECT_EQ(occurrences(run.out, "---Gain in decomp_big_nodes = "), c.decompositions)
            << c.options;
        // The notice appears once for each collapse attempted without the solver, so its count is
        // the number of collapses. The expected numbers therefore hold only where the solver is
        // not on the path.
        EXPECT_EQ(occurrences(run.out, "YOU DO NOT HAVE LINDO INTEGER PROGRAMMING PACKAGE"),
                  c.collapses)
            << c.options;
    }
    quor_test::ChildRun run = act_map_run("col2.blif", "-v -n 1");
    EXPECT_NE(run.out.find("YOU DO NOT HAVE LINDO INTEGER PROGRAMMING PACKAGE\n\tIN YOUR PATH.\n"
                           "CONTINUING WITHOUT LINDO.....\nPLEASE OBTAIN LINDO FROM\n"
                           "\tthe supplier of your solver\n\t(postal address not recorded)\n"
                           "\t(telephone number not recorded)\n"),
              std::string::npos);

    /* the last gasp's nested runs: a quick phase each, no nested last gasp */
    run = act_map_run("rk.blif", "-v -l");
    EXPECT_GT(occurrences(run.out, "-------entering act_quick_phase--------"), 0);
    // The outer last gasp prints this total once, so a nested one would push the count above 1.
    EXPECT_EQ(occurrences(run.out, "total gain after remapping = "), 1);
}

TEST(ActImprove, NeverWorseThanPlainMapping) {
    auto blocks = [](const char* fixture, const char* options) {
        quor_test::ChildRun run = act_map_run(fixture, options);
        // The last count printed is the one taken, as a run may print several. The 14 is the
        // length of the searched text, so atoi starts right at the digits.
        std::size_t at = run.out.rfind(" block count: ");
        return at == std::string::npos ? -1 : atoi(run.out.c_str() + at + 14);
    };
    for (const char* fixture : {"chain4.blif", "qp.blif", "rk.blif"}) {
        int plain = blocks(fixture, "-s");
        // A missing count comes back as -1, which stops the test here before it could serve as a
        // baseline.
        ASSERT_GT(plain, 0) << fixture;
        for (const char* options : {"-s -n 2", "-s -l", "-s -n 1 -l -q"})
            EXPECT_LE(blocks(fixture, options), plain) << fixture << " " << options;
    }
}

} // namespace

namespace {

TEST(ActSolverText, ProgramText) {
    // With no conflicts the ST section is absent altogether, and the objective is followed
    // directly by END.
    EXPECT_EQ(act_ip_program_text({3}, {}), "MAX 3 x0 \nEND\nINTEGER x0\nGO\nQUIT\n");
    // Candidate i becomes variable xi with its gain as coefficient, and a conflict group allows at
    // most one of its members. A line breaks after the fifth term, so x5 opens the second line.
    std::string six = act_ip_program_text({3, 2, 1, 1, 2, 1}, {{0, 1}});
    EXPECT_EQ(six.substr(0, six.find("ST\n")),
              "MAX 3 x0 + 2 x1 + 1 x2 + 1 x3 + 2 x4 \n + 1 x5 \n");
    EXPECT_NE(six.find("ST\nx0 + x1 <= 1\nEND\nINTEGER x0\n"), std::string::npos);
    // The same break after five terms applies inside a constraint.
    std::string seven = act_ip_program_text({1, 1, 1, 1, 1, 1, 1}, {{0, 1, 2, 3, 4, 5, 6}});
    EXPECT_NE(seven.find("ST\nx0 + x1 + x2 + x3 + x4 \n + x5 + x6 <= 1\n"), std::string::npos);
}

TEST(ActSolverText, AnswerReader) {
    // The objective 7.9 must be read as 7, cut off and not rounded. Only X0 and X2 are taken as
    // chosen, which gives {1, 0, 1}.
    const std::string normal = " NEW INTEGER SOLUTION OF 7.9 AT BRANCH 0 PIVOT 0\n IP OPTIMUM FOUND\n"
                               " OBJECTIVE FUNCTION VALUE\n 1)  7.9\n"
                               " VARIABLE VALUE REDUCED COST\n X0 1.000 -3\n x1 1.0 0\n X2 1.0 -1\n"
                               " ROW SLACK OR SURPLUS DUAL PRICES\n X1 1.0\n";
    struct {
        const char* what;
        std::string text;
        int status;
        const char* message;
        int gain;
        std::vector<int> solution;
    } cases[] = {
        {"normal; lower-case x1 and words after ROW ignored", normal, 0, "", 7, {1, 0, 1}},
        {"infeasible",
         " NO FEASIBLE SOLUTION FOUND\n",
         1,
         " NO FEASIBLE SOLUTION OBTAINED\n",
         0,
         {}},
        {"no other", " NO ANSWER\n", 1, "Error:NO ANSWER in lindo.out\n", 0, {}},
        {"new bound", " NEW BOUND\n", 1, "Error:NEW BOUND in lindo.out\n", 0, {}},
        {"ip ended", " IP ENDED\n", 1, "Error:unaccounted apperance of IP in lindo file\n", 0, {}},
        {"truncated", " OBJECTIVE FUNCTION VALUE\n", 1, " sudden end of file lindo.out\n", 0, {}},
        {"without an optimum line: from the first new solution",
         " NEW INTEGER SOLUTION OF 2 AT BRANCH 0\n 1) 2.0\n REDUCED COST\n X1 1.0\n ROW\n",
         0,
         "",
         2,
         {0, 1, 0}},
        {"a missing line leaves its candidate out",
         " IP OPTIMUM FOUND\n 1) 1.0\n REDUCED COST\n X2 1.0\n ROW\n",
         0,
         "",
         1,
         {0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The outputs start fresh for each case, and -1 differs from every expected gain, so a
        // reader that never sets the gain is noticed.
        int gain = -1;
        std::vector<int> solution;
        std::string message;
        // The 3 is the number of candidates and fixes the solution's length, even when the answer
        // names fewer variables.
        EXPECT_EQ(act_ip_read_answer(c.text, 3, &gain, &solution, &message), c.status) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        // Gain and solution are compared only on success, so those columns in the failing rows are
        // not read. The message is checked either way and must be empty when the status is 0.
        if (c.status == 0) {
            EXPECT_EQ(gain, c.gain) << c.what;
            EXPECT_EQ(solution, c.solution) << c.what;
        }
    }
}

} // namespace
