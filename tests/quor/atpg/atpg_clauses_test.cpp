// The SAT problem of a stuck-at fault, checked through the solver and
// against exhaustive simulation: verdicts and test vectors, the shape of
// the clauses at the fault site, external don't cares, reachable states,
// the clause buffers and deep networks.
#include <gtest/gtest.h>

#include <pthread.h>

#include <csignal>
#include <random>

#include "../exact_text.h"
#include "../quor_streams.h"
#include "atpg_test_support.h"

namespace {

using atpg_test::describe;
using atpg_test::find;
using atpg_test::line_of;
using atpg_test::read_fixture;
using atpg_test::AtpgRun;
using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// The initialiser runs during static initialisation, so the environment is started before the
// first test body.
const bool started = atpg_test::start_once();

// A result of 1 from solve means that no input can show the fault, 0 that a test was found. For 0
// the vector is also simulated with and without the fault, so a wrong assignment from the solver
// cannot pass unnoticed. The redundant faults must come in the order of the fault list.
TEST(AtpgClauses, RedundantFaultsOfRed) {
    AtpgRun run(read_fixture("red.blif"));
    std::vector<std::string> redundant;
    for (fault_t* fault : run.faults()) {
        std::map<std::string, int> vector;
        int result = run.solve(fault, &vector);
        if (result == 1) {
            redundant.push_back(describe(fault));
            continue;
        }
        ASSERT_EQ(0, result) << describe(fault);
        EXPECT_TRUE(atpg_test::detects(run.network, vector, line_of(fault))) << describe(fault);
    }
    EXPECT_EQ(std::vector<std::string>({"(y, b, 0)", "(x, b, 1)", "(b, out, 0)", "(b, out, 1)"}),
              redundant);
}

TEST(AtpgClauses, VerdictsAgreeWithExhaustiveSimulation) {
    // A fixed seed gives the same sequence of networks on every run, so a failure can be found
    // again by its trial number.
    std::mt19937 random(17);
    int checked = 0, redundant = 0;
    for (int trial = 0; trial < 60; trial++) {
        // The range is 2 to 10 inputs, so exhaustive simulation stays cheap: at most 1024 input
        // combinations.
        int n_inputs = 2 + (int)(random() % 9);
        AtpgRun run(atpg_test::random_network(random, n_inputs, 4 + (int)(random() % 16)));
        /* the target list and every line of every node */
        lsList_t* all = lsCreate();
        lsGen_t* gen;
        node_t* node;
        foreach_node(run.network, gen, node) {
            if (node->type != NODE_PO)
                atpg_node_faults(all, node, run.info);
        }
        // The vector holds bare pointers from two sources, and a line that is in both is solved
        // twice. The faults made here stay in the list and are freed with it at the end of the
        // trial; those of the run are not freed here.
        std::vector<fault_t*> faults = run.faults();
        for (lsHandle_t* item = all->first; item; item = item->next)
            faults.push_back((fault_t*)item->data);
        atpg_test::Evaluator evaluator(run.network);
        auto blocks = atpg_test::exhaustive_blocks(evaluator.inputs);
        for (fault_t* fault : faults) {
            std::map<std::string, int> vector;
            int result = run.solve(fault, &vector);
            bool detectable = false;
            // One block in which the faulty network differs is enough; once it is found, the short
            // circuit skips simulating the rest.
            for (const auto& block : blocks)
                detectable = detectable || evaluator.detecting(block, line_of(fault)) != 0;
            // 2 is neither of the two verdicts. Ruling it out first also keeps the sum of results
            // below a true count of redundant faults.
            ASSERT_NE(2, result) << trial << " " << describe(fault);
            // Agreement is required both ways: a detectable fault must not be called redundant,
            // and an undetectable one must not get a test.
            ASSERT_EQ(detectable ? 0 : 1, result) << trial << " " << describe(fault);
            if (result == 0) {
                ASSERT_TRUE(atpg_test::detects(run.network, vector, line_of(fault)))
                    << trial << " " << describe(fault);
            }
            redundant += result;
            checked++;
        }
        lsDestroy(all, (lsFreeFn)free_fault);
    }
    // These bounds keep the test from passing on nothing: both verdicts must be put to use, over
    // more than 1000 solved faults.
    EXPECT_GT(redundant, 0);
    EXPECT_GT(checked, 1000);
}

TEST(AtpgClauses, StuckAtOneOnAnAndInput) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* g = add_internal(network, "g", {a, b}, {"11"});
    add_output(network, g, "f");
    AtpgRun run(network);
    // The fault sits on the connection from a into g, not on the output of a. A null fanin in
    // place of a would mean the output of the node itself.
    fault_t* fault = new_fault(g, a, 1, run.info);
    // The clauses are built directly here, without solve, so the solver has to be emptied by hand
    // first.
    sat_reset(run.sim->sat);
    atpg_network_fault_clauses(run.sim, nullptr, nullptr, fault);
    array_t* units = run.sim->sat->unit_literals;
    ASSERT_EQ(3, array_length(units));
    // The three unit clauses, in this order: the good value of a is 0, its faulty value is 1, and
    // the good and faulty values of g differ.
    EXPECT_EQ(sat_neg(atpg_node_info(a)->good_var), array_item(int, units, 0));
    EXPECT_EQ(atpg_node_info(a)->faulty_var, array_item(int, units, 1));
    // The two values of a need separate variables; on a shared one the first two unit clauses
    // would contradict each other and every such fault would look redundant.
    EXPECT_NE(atpg_node_info(a)->good_var, atpg_node_info(a)->faulty_var);
    EXPECT_EQ(atpg_node_info(g)->diff_var, array_item(int, units, 2));
    EXPECT_EQ(0, sat_solve(run.sim->sat, 0, 0));
    // With a = 0 the good g is 0, while the faulty g equals b. They differ only for b = 1, so a =
    // 0, b = 1 is the single test.
    EXPECT_EQ(0, sat_get_value(run.sim->sat, atpg_node_info(a)->good_var));
    EXPECT_EQ(1, sat_get_value(run.sim->sat, atpg_node_info(b)->good_var));
    free_fault(fault);
}

TEST(AtpgClauses, SingleCubeUsesTheNodesOwnLiteral) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* g = add_internal(network, "g", {a, b, c}, {"101"});
    add_output(network, g, "f");
    atpg_sat_node_info_setup(network);
    sat_t* sat = sat_new();
    sat_reset(sat);
    // The clauses are written in terms of current_var, so the fanins and the node itself must have
    // their variables before atpg_node_clause is called.
    for (node_t* node : {a, b, c, g})
        atpg_node_info(node)->current_var = sat_new_variable(sat);
    int literals = sat->n_literals;
    atpg_node_clause(g, sat);
    // An unchanged literal count shows that the lone cube got no variable of its own; g stands for
    // it directly.
    EXPECT_EQ(literals, sat->n_literals);
    ASSERT_EQ(1, sat->clauses->nrows);
    sm_row_t* row = sat->clauses->first_row;
    // The cube 101 makes g true when a = 1, b = 0 and c = 1. As a clause this is !a + b + !c + g,
    // so the literals of the cube appear inverted and that of g does not.
    std::vector<int> expected = {sat_neg(atpg_node_info(a)->current_var),
                                 atpg_node_info(b)->current_var,
                                 sat_neg(atpg_node_info(c)->current_var),
                                 atpg_node_info(g)->current_var};
    // A row is linked in ascending column order and its column numbers are the literals, so the
    // expected literals are sorted to match.
    std::sort(expected.begin(), expected.end());
    std::vector<int> found;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        found.push_back(e->col_num);
    EXPECT_EQ(expected, found);
    sat_delete(sat);
    atpg_free_node_info(network);
    network_free(network);
}

TEST(AtpgClauses, FaultThatReachesNoOutputIsRefuted) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    add_output(network, add_internal(network, "g", {a, b}, {"11"}), "f");
    // h drives nothing, so its fault can be excited, for example by a = 1, but no output can ever
    // differ.
    node_t* dangling = add_internal(network, "h", {a, b}, {"1-", "-1"});
    AtpgRun run(network);
    fault_t* fault = new_fault(dangling, nullptr, 0, run.info);
    sat_reset(run.sim->sat);
    atpg_network_fault_clauses(run.sim, nullptr, nullptr, fault);
    /* the observation row number is taken, but the row has no literal */
    int observation = run.sim->sat->n_clauses - 1;
    // A sparse matrix creates a row when its first element is inserted. A clause without literals
    // therefore shows as a number past the row array or as a null entry, and it has to make the
    // problem unsatisfiable.
    EXPECT_TRUE(observation >= run.sim->sat->clauses->rows_size ||
                run.sim->sat->clauses->rows[observation] == nullptr);
    EXPECT_EQ(1, sat_solve(run.sim->sat, 0, 0));
    free_fault(fault);
}

TEST(AtpgClauses, UndefinedFunctionIsFatal) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* u = add_internal(network, "u", {a}, {});
    add_output(network, u, "f");
    atpg_sat_node_info_setup(network);
    sat_t* sat = sat_new();
    sat_reset(sat);
    // The death test runs the call in a child process, so the abort leaves this process intact and
    // the objects below still have to be freed here.
    EXPECT_EXIT(atpg_node_clause(u, sat), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file atpg/atpg_clauses.c, line 144\n"
                                 "illegal node function\n"));
    sat_delete(sat);
    atpg_free_node_info(network);
    network_free(network);
}

// Finds a fault by its printed form. The result still belongs to the run, so callers do not free
// it. If nothing matches, a nonfatal failure is recorded and null is returned.
fault_t* fault_named(AtpgRun& run, const std::string& text) {
    for (fault_t* fault : run.faults())
        if (describe(fault) == text)
            return fault;
    ADD_FAILURE() << text;
    return nullptr;
}

TEST(AtpgClauses, ExternalDontCares) {
    struct Case {
        const char* file;
        bool use_exdc;
        std::vector<std::pair<std::string, int>> verdicts;
    };
    // Only the verdict on a stuck at 0 depends on the don't cares of g.blif: it is redundant with
    // them and testable without. The third case asks for don't cares too, yet expects the plain
    // verdicts.
    const Case cases[] = {
        {"g.blif", true, {{"(a, out, 0)", 1}, {"(a, out, 1)", 0}, {"(b, out, 0)", 0}}},
        {"g.blif", false, {{"(a, out, 0)", 0}, {"(a, out, 1)", 0}, {"(b, out, 0)", 0}}},
        {"g_plain.blif", true, {{"(a, out, 0)", 0}, {"(a, out, 1)", 0}, {"(b, out, 0)", 0}}},
    };
    for (const Case& c : cases) {
        AtpgRun run(read_fixture(c.file), c.use_exdc);
        for (const auto& verdict : c.verdicts) {
            fault_t* fault = fault_named(run, verdict.first);
            std::map<std::string, int> vector;
            EXPECT_EQ(verdict.second, run.solve(fault, &vector))
                << c.file << " " << c.use_exdc << " " << verdict.first;
            if (verdict.second == 0) {
                // The simulation gets the same switch as the solver, so a vector is judged under
                // the don't cares it was made for.
                EXPECT_TRUE(atpg_test::detects(run.network, vector, line_of(fault), c.use_exdc));
            }
        }
    }
}

TEST(AtpgClauses, DontCareInputOutsideTheConeIsAProblemVariable) {
    AtpgRun run(read_fixture("dc_extra.blif"), true);
    ASSERT_NE(nullptr, run.exdc);
    fault_t* fault = fault_named(run, "(a, out, 0)");
    std::map<std::string, int> vector;
    ASSERT_EQ(0, run.solve(fault, &vector));
    // The presence of c is checked before its value, because indexing the map would insert a
    // missing c as 0 and the next check would then pass.
    ASSERT_EQ(1u, vector.count("c"));
    EXPECT_EQ(0, vector["c"]);
    EXPECT_TRUE(atpg_test::detects(run.network, vector, line_of(fault), true));
}

TEST(AtpgClauses, DontCareNetworkRepairs) {
    /* a missing input is added, with the note */
    auto repaired = quor_test::quor_streams_of([] {
        AtpgRun run(read_fixture("g_dc_lacks_b.blif"), true);
        ASSERT_NE(nullptr, run.exdc);
        network_t* dc = network_dc_network(run.network);
        EXPECT_EQ(2, network_num_pi(dc));
        lsGen_t* gen;
        node_t* node;
        foreach_primary_input(dc, gen, node) {
            int position = -1;
            ASSERT_TRUE(st_lookup_int(run.sim->index_table,
                                      (char*)network_find_node(run.network, node->name),
                                      &position));
            // The tables of the don't care network are indexed by the position of the namesake in
            // the main network, and hold the simulation index of the don't care node itself. A
            // mix-up of the two numberings would feed values to the wrong inputs.
            EXPECT_EQ(atpg_sim_index(node), run.exdc->pi_index[position]) << node->name;
        }
        foreach_primary_output(dc, gen, node) {
            int position = -1;
            ASSERT_TRUE(st_lookup_int(run.sim->index_table,
                                      (char*)network_find_node(run.network, node->name),
                                      &position));
            EXPECT_EQ(atpg_sim_index(node), run.exdc->po_index[position]) << node->name;
        }
        // After the repair the fault is redundant, the same verdict as for g.blif with its don't
        // cares in use.
        EXPECT_EQ(1, run.solve(fault_named(run, "(a, out, 0)")));
    });
    EXPECT_EQ("\nNOTE: When using an external don't care network, the primary inputs and\n"
              "outputs of the external don't care network must match exactly with the\n"
              "primary inputs and outputs of the network.  Your external don't care network\n"
              "was missing some inputs or outputs, so dummy primary inputs or outputs\n"
              "have been added to the exdc network.  This will not change the behavior\n"
              "of the circuit.\n\n",
              repaired.first);

    /* an input without a namesake: not used */
    auto refused = quor_test::quor_streams_of([] {
        network_t* network = read_fixture("t_dc_internal.blif");
        atpg_info_t* info = atpg_info_init(network);
        // A return of 0 means the don't care network is turned down; here it is called directly,
        // without a run.
        EXPECT_EQ(0, atpg_exdc_prepare(network_dc_network(network), info));
        atpg_free_info(info);
        network_free(network);
    });
    EXPECT_EQ("NOTE: the external don't care network has inputs or outputs that the network "
              "does not have, so it is not used.\n",
              refused.first);
}

TEST(AtpgClauses, ReachableStatesLimitThePresentState) {
    AtpgRun run(read_fixture("lat1.blif"));
    node_t* q = find(run.network, "q");
    node_t* f_gate = node_get_fanin(find(run.network, "f"), 0);
    fault_t* fault = new_fault(f_gate, nullptr, 0, run.info); // needs a = q = 1
    // Without sequential information q is as free as an input, so q = 1 can be chosen.
    EXPECT_EQ(0, run.solve(fault));

    /* reachable states: q = 0 only */
    network_t* reachable = network_alloc();
    node_t* state = add_input(reachable, "q");
    // r is the inverse of q, so bdd_out is 1 exactly for the reachable state q = 0. The fault
    // needs q = 1, and the verdict turns from 0 to 1.
    add_output(reachable, add_internal(reachable, "r", {state}, {"0"}), "bdd_out");
    // The reachable network is built by hand and needs its own node info before solve can use it;
    // the info is released again before the network.
    atpg_sat_node_info_setup(reachable);
    seq_info_t seq = {};
    seq.reachable_network = reachable;
    EXPECT_EQ(1, run.solve(fault, nullptr, &seq));
    ASSERT_NE(nullptr, q);
    atpg_free_node_info(reachable);
    network_free(reachable);
    free_fault(fault);
}

TEST(AtpgClauses, InputVariablesAndClauseBuffers) {
    AtpgRun run(read_fixture("red.blif"));
    int max_fanin = 0, max_cubes = 0;
    lsGen_t* gen;
    node_t* node;
    // The largest fanin count and the largest cube count may come from different nodes, so they
    // are tracked separately.
    foreach_node(run.network, gen, node) {
        if (node->type == NODE_INTERNAL) {
            max_fanin = std::max(max_fanin, node->nin);
            max_cubes = std::max(max_cubes, node->F->count);
        }
    }
    for (fault_t* fault : run.faults()) {
        sat_reset(run.sim->sat);
        int n = atpg_network_fault_clauses(run.sim, nullptr, nullptr, fault);
        EXPECT_EQ(2, n) << describe(fault);
        for (int i = 0; i < n; i++) {
            // Each entry ties a primary input to the variable of its good value, from which a test
            // vector can be read.
            atpg_sat_var_t var = array_item(atpg_sat_var_t, run.sim->sat_vars, i);
            EXPECT_EQ(NODE_PI, var.node->type);
            EXPECT_EQ(atpg_node_info(var.node)->good_var, var.literal);
        }
    }
    int cube_capacity, sum_capacity;
    atpg_clause_buffer_sizes(&cube_capacity, &sum_capacity);
    // The buffers must fit the widest node and the largest cover exactly, not merely be big
    // enough.
    EXPECT_EQ(max_fanin, cube_capacity);
    EXPECT_EQ(max_cubes, sum_capacity);
    atpg_sat_clause_end();
    atpg_clause_buffer_sizes(&cube_capacity, &sum_capacity);
    // Neither size can be negative, so a sum of 0 means that both buffers are gone.
    EXPECT_EQ(0, cube_capacity + sum_capacity);
}

// A chain of inverters from input a to output f.
network_t* inverter_chain(int length) {
    network_t* network = network_alloc();
    node_t* last = add_input(network, "a");
    for (int i = 0; i < length; i++)
        last = add_internal(network, ("n" + std::to_string(i)).c_str(), {last}, {"0"});
    add_output(network, last, "f");
    return network;
}

TEST(AtpgClauses, DeepNetworksOnASmallStack) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 1 MiB shared by 100000 levels leaves about 10 bytes a level, far less than a call frame. Any
    // step that recursed once per node would overflow the stack.
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    int result = -1;
    ASSERT_EQ(0, pthread_create(
                     &thread, &attr,
                     [](void* out) -> void* {
                         // The run is built, solved and destroyed inside the thread, so setup and
                         // teardown are held to the small stack as well.
                         AtpgRun run(inverter_chain(100000));
                         fault_t* fault =
                             new_fault(network_find_node(run.network, "a"), nullptr, 0, run.info);
                         *(int*)out = run.solve(fault);
                         free_fault(fault);
                         return nullptr;
                     },
                     &result));
    // The thread writes into a local variable of this function, so it must be joined before the
    // value is read or the function returns. The initial -1 is no verdict, and a chain always
    // passes a change of a on to f, hence 0.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(0, result);
}

} // namespace
