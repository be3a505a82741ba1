// The records of a test-generation run: the option parser, the run record's
// counts and control-line note, the simulation table (positions, reset
// state, cube codes, evaluation against the node functions), the node
// records of the clause writer and the release functions.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <random>

#include "../exact_text.h"
#include "../quor_streams.h"
#include "atpg_test_support.h"

namespace {

using atpg_test::find;
using atpg_test::read_fixture;
using atpg_test::AtpgRun;

// The call happens while globals are initialised, in order of definition, so it precedes the
// registration of the tests below.
const bool started = atpg_test::start_once();

// One command line, the return value wanted from the parser (1 accepted, 0 refused) and a check of
// the options, which is null for the refused lines.
struct OptionCase {
    std::vector<const char*> args;
    int expected;
    std::function<void(atpg_options_t*)> check;
};

// Puts the command name in front, as the parser takes its arguments in the argv form.
int parse(atpg_info_t* info, const std::vector<const char*>& args) {
    std::vector<char*> argv = {(char*)"atpg"};
    for (const char* a : args)
        argv.push_back((char*)a);
    return set_atpg_options(info, (int)argv.size(), argv.data());
}

TEST(AtpgOptions, Table) {
    // The numeric options are tried on both sides of their bounds: -n takes 32 but neither 33 nor
    // 0, -T takes 0 and 31536000 but not -1 or 31536001, -d goes down to -1, and -y down to 0. A
    // second file name is refused as well.
    const OptionCase cases[] = {
        {{},
         1,
         [](atpg_options_t* o) {
             EXPECT_EQ(0, o->quick);
             EXPECT_EQ(1, o->reverse_fault_sim);
             EXPECT_EQ(0, o->use_internal_states);
             EXPECT_EQ(0, o->all_by_pmt);
             EXPECT_EQ(32, o->n_sim_sequences);
             EXPECT_EQ(1, o->deterministic_prop);
             EXPECT_EQ(1, o->random_prop);
             EXPECT_EQ(-1, o->rtg_depth);
             EXPECT_EQ(20, o->prop_length);
             EXPECT_EQ(1, o->n_random_prop);
             EXPECT_EQ(1, o->fault_sim);
             EXPECT_EQ(0, o->fast_sat);
             EXPECT_EQ(1, o->rtg);
             EXPECT_EQ(1, o->use_product_machines);
             EXPECT_EQ(0, o->tech_decomp);
             EXPECT_EQ(0, o->timeout);
             EXPECT_EQ(0, o->verbosity);
             EXPECT_EQ(0, o->print_sequences);
             EXPECT_EQ(nullptr, o->fp);
             EXPECT_EQ(0, o->force_comb);
         }},
        {{"-c", "-D", "-f", "-F", "-h", "-r", "-R", "-p", "-t"},
         1,
         [](atpg_options_t* o) {
             EXPECT_EQ(1, o->force_comb);
             EXPECT_EQ(0, o->deterministic_prop);
             EXPECT_EQ(0, o->fault_sim);
             EXPECT_EQ(0, o->reverse_fault_sim);
             EXPECT_EQ(1, o->fast_sat);
             EXPECT_EQ(0, o->rtg);
             EXPECT_EQ(0, o->random_prop);
             EXPECT_EQ(0, o->use_product_machines);
             EXPECT_EQ(1, o->tech_decomp);
         }},
        {{"-q"},
         1,
         [](atpg_options_t* o) {
             // One letter changes two options: quick mode also turns off the product machines that
             // are on by default.
             EXPECT_EQ(1, o->quick);
             EXPECT_EQ(0, o->use_product_machines);
         }},
        {{"-d", "5", "-y", "0", "-z", "3", "-v", "2", "-n", "32", "-T", "0"},
         1,
         [](atpg_options_t* o) {
             EXPECT_EQ(5, o->rtg_depth);
             EXPECT_EQ(0, o->prop_length);
             EXPECT_EQ(3, o->n_random_prop);
             EXPECT_EQ(2, o->verbosity);
             EXPECT_EQ(32, o->n_sim_sequences);
             EXPECT_EQ(0, o->timeout);
         }},
        {{"-T", "31536000", "-d", "-1"},
         1,
         [](atpg_options_t* o) {
             EXPECT_EQ(31536000, o->timeout);
             // The lowest depth accepted is the default value itself.
             EXPECT_EQ(-1, o->rtg_depth);
         }},
        {{"-n", "33"}, 0, nullptr},
        {{"-n", "0"}, 0, nullptr},
        {{"-n", "x"}, 0, nullptr},
        {{"-T", "31536001"}, 0, nullptr},
        {{"-T", "-1"}, 0, nullptr},
        {{"-d", "-2"}, 0, nullptr},
        {{"-y", "-1"}, 0, nullptr},
        {{"one.pat", "two.pat"}, 0, nullptr},
        {{"-"},
         1,
         [](atpg_options_t* o) {
             // A dash selects standard output in place of a named file, and still turns printing
             // on.
             EXPECT_EQ(stdout, o->fp);
             EXPECT_EQ(1, o->print_sequences);
         }},
    };
    for (const OptionCase& c : cases) {
        // Every case gets a fresh record, so options set by one cannot leak into the defaults
        // expected by the next.
        network_t* network = network_alloc();
        atpg_info_t* info = atpg_info_init(network);
        std::string args;
        for (const char* a : c.args)
            args += std::string(a) + " ";
        EXPECT_EQ(c.expected, parse(info, c.args)) << args;
        if (c.check)
            c.check(info->atpg_opt);
        // The file name is released separately here, while the record that holds it still exists.
        FREE(info->atpg_opt->real_filename);
        atpg_free_info(info);
        network_free(network);
    }
}

TEST(AtpgOptions, UnknownLetterAndUnopenableFile) {
    network_t* network = network_alloc();
    atpg_info_t* info = atpg_info_init(network);
    // A capture has to be read back before another can begin, hence the two separate pairs.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, parse(info, {"-k"}));
    EXPECT_EQ("atpg: unknown option k\n", testing::internal::GetCapturedStderr());

    testing::internal::CaptureStderr();
    EXPECT_EQ(0, parse(info, {"/nonexistent_dir_for_atpg/x.pat"}));
    EXPECT_EQ("/nonexistent_dir_for_atpg/x.pat: No such file or directory\n",
              testing::internal::GetCapturedStderr());
    // A failed open leaves no file name behind, so this test has none to free.
    EXPECT_EQ(nullptr, info->atpg_opt->real_filename);
    atpg_free_info(info);
    network_free(network);
}

TEST(AtpgRunRecord, CountsAndControlNote) {
    auto latched = quor_test::quor_streams_of([] {
        network_t* network = read_fixture("latched.blif");
        atpg_info_t* info = atpg_info_init(network);
        // Latch ends count as primary inputs and outputs: 2 real inputs and 3 latch outputs make
        // 5, and 2 real outputs and 3 latch inputs make 5.
        EXPECT_EQ(5, info->n_pi);
        EXPECT_EQ(5, info->n_po);
        EXPECT_EQ(2, info->n_real_pi);
        EXPECT_EQ(2, info->n_real_po);
        EXPECT_EQ(3, info->n_latch);
        EXPECT_EQ(0, info->control_node_table->num_entries);
        atpg_free_info(info);
        network_free(network);
    });
    // With no control nodes in the table the note must not appear.
    EXPECT_EQ("", latched.first);

    auto ctrl = quor_test::quor_streams_of([] {
        network_t* network = read_fixture("ctrl.blif");
        atpg_info_t* info = atpg_info_init(network);
        // A null value pointer makes st_lookup test for membership alone.
        for (const char* name : {"g", "c", "d"})
            EXPECT_TRUE(st_lookup(info->control_node_table, (char*)find(network, name), nullptr))
                << name;
        EXPECT_EQ(1, info->n_latch);
        EXPECT_EQ(1, info->n_real_po);
        atpg_free_info(info);
        network_free(network);
    });
    EXPECT_EQ("NOTE: faults on clock lines and other latch control lines will not be tested.\n",
              ctrl.first);
}

TEST(AtpgSimulationTable, PositionsAndResetState) {
    AtpgRun run(read_fixture("latched.blif"));
    atpg_sim_sat_info_t* sim = run.sim;
    EXPECT_EQ(3, sim->n_latch);
    EXPECT_EQ(2, sim->n_real_pi);
    EXPECT_EQ(2, sim->n_real_po);

    /* latch i at position i for both ends, in latch order */
    int i = 0;
    // Inputs and outputs are numbered separately from 0, so the two ends of a latch can share
    // position i. That lets a next-state word at output i be carried over to input i.
    for (lsHandle_t* item = run.network->latch->first; item; item = item->next, i++) {
        latch_t* latch = (latch_t*)item->data;
        // Starting from -1 keeps a failed lookup from being taken for position 0.
        int in = -1, out = -1;
        EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)latch->latch_input, &in));
        EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)latch->latch_output, &out));
        EXPECT_EQ(i, in);
        EXPECT_EQ(i, out);
        // Any nonzero initial value resets to all ones, so 2 is treated like 1 in all 32 slots.
        EXPECT_EQ(latch->initial_value != 0 ? ~0u : 0u, sim->reset_state[i]);
        // pi_index and po_index lead from a position to the node's place in the simulation table,
        // while index_table leads from a node to its position.
        EXPECT_EQ(atpg_sim_index(latch->latch_output), sim->pi_index[i]);
        EXPECT_EQ(atpg_sim_index(latch->latch_input), sim->po_index[i]);
    }
    EXPECT_EQ(~0u, sim->reset_state[0]); // initial value 1
    EXPECT_EQ(0u, sim->reset_state[1]);  // 0
    EXPECT_EQ(~0u, sim->reset_state[2]); // 2

    /* then the real inputs and outputs in list order */
    int position = -1;
    // The real inputs follow the 3 latches, so a is at 3 and b at 4; on the output side f and g
    // take 3 and 4 in the same way.
    EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)find(run.network, "a"), &position));
    EXPECT_EQ(3, position);
    EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)find(run.network, "b"), &position));
    EXPECT_EQ(4, position);
    EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)find(run.network, "f"), &position));
    EXPECT_EQ(3, position);
    EXPECT_TRUE(st_lookup_int(sim->index_table, (char*)find(run.network, "g"), &position));
    EXPECT_EQ(4, position);
    // The table is keyed by node, so the 5 inputs and 5 outputs give 10 entries even though their
    // positions overlap.
    EXPECT_EQ(10, sim->index_table->num_entries);
}

TEST(AtpgSimulationTable, ControlLinesHaveNoPosition) {
    // The capture swallows the note printed for a network with control lines.
    quor_test::quor_streams_of([] {
        AtpgRun run(read_fixture("ctrl.blif"));
        lsGen_t* gen;
        node_t* node;
        foreach_primary_output(run.network, gen, node) {
            if (network_is_control(run.network, node)) {
                EXPECT_FALSE(st_lookup(run.sim->index_table, (char*)node, nullptr));
            }
        }
    });
}

TEST(AtpgSimulationTable, EntriesCubeCodesAndMasks) {
    AtpgRun run(read_fixture("red.blif"));
    atpg_sim_sat_info_t* sim = run.sim;
    // Two inputs, y, x, the OR and the output f.
    EXPECT_EQ(6, sim->n_nodes);
    for (int i = 0; i < sim->n_nodes; i++) {
        atpg_sim_node_t* entry = &sim->sim_nodes[i];
        EXPECT_EQ(i, entry->index);
        EXPECT_EQ(i, atpg_sim_index(entry->node));
        // Strictly rising indices mean that the fanouts are in table order and none is listed
        // twice.
        for (int k = 1; k < entry->num_fanout; k++)
            EXPECT_LT(entry->fanout_index[k - 1], entry->fanout_index[k]);
        // These are the neutral masks: an OR with 0 and an AND with all ones leave the computed
        // value as it is.
        EXPECT_EQ(0u, entry->or_mask);
        EXPECT_EQ(~0u, entry->and_mask);
    }
    /* y = a b': codes 1 then 0 */
    atpg_sim_node_t* y = &sim->sim_nodes[atpg_sim_index(find(run.network, "y"))];
    ASSERT_EQ(1, y->num_cubes);
    // Code 1 is a plain literal, 0 a complemented one and 2 a fanin absent from the cube.
    EXPECT_EQ(1, y->cube_codes[0]);
    EXPECT_EQ(0, y->cube_codes[1]);
    /* the OR: one cube per fanin, the other fanin absent */
    node_t* f_driver = node_get_fanin(find(run.network, "f"), 0);
    atpg_sim_node_t* f = &sim->sim_nodes[atpg_sim_index(f_driver)];
    // The codes lie cube after cube, with one per fanin, so 2 cubes over 2 fanins take 4 places: 1
    // 2 is the first cube and 2 1 the second.
    ASSERT_EQ(2, f->num_cubes);
    EXPECT_EQ(std::vector<int>({1, 2, 2, 1}),
              std::vector<int>(f->cube_codes, f->cube_codes + 4));
}

TEST(AtpgSimulationTable, ConstantsAndEmptyCovers) {
    network_t* network = network_alloc();
    // A node without fanins whose cover has one empty cube is the constant 1.
    node_t* one = network_test::add_internal(network, "one", {}, {""});
    network_test::add_output(network, one, "f");
    AtpgRun run(network);
    atpg_sim_node_t* entry = &run.sim->sim_nodes[atpg_sim_index(one)];
    entry->eval(entry);
    EXPECT_EQ(~0u, entry->value);
    // Clearing bit 5 of the AND mask forces slot 5 to 0 and leaves the other 31 patterns at 1.
    // Evaluation must not alter the mask, as checked below.
    entry->and_mask &= ~(1u << 5);
    entry->eval(entry);
    EXPECT_EQ(~(1u << 5), entry->value);
    EXPECT_EQ(~(1u << 5), entry->and_mask);

    /* an entry without cubes gives its OR mask */
    atpg_sim_node_t empty = {};
    empty.or_mask = 0x1234u;
    empty.and_mask = ~0u;
    // The function is called directly, since a zeroed entry has no eval pointer. No cubes means 0,
    // the full AND mask keeps it 0, and the OR mask then puts in 0x1234.
    atpg_eval_sim_node(&empty);
    EXPECT_EQ(0x1234u, empty.value);
}

TEST(AtpgSimulationTable, EvaluationMatchesTheNodeFunctions) {
    // The fixed seed gives the same networks on every run, so a failing trial can be repeated.
    std::mt19937 random(5);
    for (int trial = 0; trial < 30; trial++) {
        // This gives 2 to 10 inputs, and the next line asks for 5 to 24 nodes.
        int n_inputs = 2 + (int)(random() % 9);
        network_t* network = atpg_test::random_network(random, n_inputs, 5 + (int)(random() % 20));
        AtpgRun run(network);
        atpg_sim_sat_info_t* sim = run.sim;
        std::map<std::string, atpg_test::word_t> inputs;
        lsGen_t* gen;
        node_t* pi;
        foreach_primary_input(network, gen, pi) {
            // One random word per input tries 32 patterns at once. The same word goes to the table
            // and, by name, to the independent evaluator.
            unsigned w = (unsigned)random();
            sim->sim_nodes[atpg_sim_index(pi)].value = w;
            inputs[pi->name] = w;
        }
        // A single pass in index order is enough because fanins come before the nodes that use
        // them. Evaluating an input must leave the word stored in it unchanged.
        for (int i = 0; i < sim->n_nodes; i++)
            sim->sim_nodes[i].eval(&sim->sim_nodes[i]);
        atpg_test::Evaluator evaluator(network);
        std::vector<atpg_test::word_t> expected = evaluator.run(inputs);
        for (int i = 0; i < sim->n_nodes; i++) {
            node_t* node = sim->sim_nodes[i].node;
            // The cast compares the low bits that both sides have, and the two tables are matched
            // by node because their orders need not agree.
            ASSERT_EQ((unsigned)expected[evaluator.position[node]], sim->sim_nodes[i].value)
                << trial << " " << node->name;
        }
    }
}

TEST(AtpgSimulationTable, FatalNodes) {
    network_t* network = network_alloc();
    node_t* a = network_test::add_input(network, "a");
    node_t* b = network_test::add_input(network, "b");
    // A node with two fanins and no cubes; the setup accepts no such node and must abort.
    node_t* undefined = network_test::add_internal(network, "u", {a, b}, {});
    network_test::add_output(network, undefined, "f");
    atpg_info_t* info = atpg_info_init(network);
    parse(info, {});
    atpg_sim_sat_info_t* sim = atpg_sim_sat_info_init(network, info);
    // This comes first, as atpg_comb_sim_setup fills in the table prepared here.
    atpg_sim_setup(sim);
    // EXPECT_EXIT runs the statement in a child process, so the abort does not touch this process
    // and sim can be used again for the second case.
    EXPECT_EXIT(atpg_comb_sim_setup(sim), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file atpg/atpg_init.c, line 909\n"
                                 "unexpected node type\n"));

    /* a cover field 00 in a complex node */
    undefined->F = network_test::cover_of(2, {"10", "01"});
    set_remove(sf_set(undefined->F, 0), 0);
    set_remove(sf_set(undefined->F, 0), 1);
    EXPECT_EXIT(atpg_comb_sim_setup(sim), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file atpg/atpg_init.c, line 937\nbad literal\n"));
    // The contents are taken down in reverse order of setup, and the record itself is freed last,
    // before the run record it was made from.
    atpg_sim_unsetup(sim);
    atpg_sim_free(sim);
    FREE(sim);
    atpg_free_info(info);
    network_free(network);
}

TEST(AtpgNodeRecords, OrdersAndRelease) {
    network_t* network = read_fixture("red.blif");
    atpg_sat_node_info_setup(network);
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        atpg_node_info_t* info = atpg_node_info(node);
        // A node's order is its position in the depth-first array, so fanins have lower numbers
        // than the nodes they feed.
        EXPECT_EQ(i, info->order);
        // -1 marks a variable that has not been assigned; 0 could not serve if it were a valid
        // variable number.
        EXPECT_EQ(-1, info->good_var);
        EXPECT_EQ(-1, info->faulty_var);
        EXPECT_EQ(-1, info->diff_var);
        EXPECT_EQ(-1, info->current_var);
        EXPECT_EQ(node_num_fanin(node), info->num_fanin);
        EXPECT_EQ(node_num_fanout(node), info->num_fanout);
        // fanin_order holds indices into node->fanin, while fanout_order below holds the nodes
        // themselves. Both are sorted by rising order.
        for (int k = 1; k < info->num_fanin; k++)
            EXPECT_LT(atpg_node_info(node->fanin[info->fanin_order[k - 1]])->order,
                      atpg_node_info(node->fanin[info->fanin_order[k]])->order);
        for (int k = 1; k < info->num_fanout; k++)
            EXPECT_LT(atpg_node_info(info->fanout_order[k - 1])->order,
                      atpg_node_info(info->fanout_order[k])->order);
    }
    array_free(order);

    /* the SAT part: set up and freed with the simulation record */
    atpg_sim_sat_info_t bare = {};
    // A record without a network gets no solver, and releasing it must still work.
    atpg_sat_init(&bare);
    EXPECT_EQ(nullptr, bare.sat);
    atpg_sat_free(&bare);

    atpg_sim_sat_info_t sim = {};
    sim.network = network;
    // The records made by the direct setup above go first, because atpg_sat_init attaches its own
    // to the same nodes.
    atpg_free_node_info(network);
    atpg_sat_init(&sim);
    EXPECT_NE(nullptr, sim.sat);
    atpg_sat_free(&sim);
    lsGen_t* gen;
    node_t* node;
    // The slots are back to null after the release, so nothing later can follow one to freed
    // memory.
    foreach_node(network, gen, node) EXPECT_EQ(nullptr, node->atpg_slot);
    network_free(network);
}

TEST(AtpgRunRecord, ReleaseLeavesFaultListsToTheCaller) {
    network_t* network = read_fixture("red.blif");
    atpg_info_t* info = atpg_info_init(network);
    parse(info, {});
    atpg_gen_faults(info);
    info->tested_faults = lsCreate();
    fault_t* first;
    // Moves one fault to the tested list, so that both lists have contents when the record is
    // released.
    lsDelBegin(info->faults, (lsGeneric*)&first);
    lsNewEnd(info->tested_faults, (lsGeneric)first, nullptr);
    // The list pointers are saved now, as info can no longer be read after atpg_free_info.
    lsList_t* faults = info->faults;
    lsList_t* tested = info->tested_faults;
    // The pattern is handed to the table as its key, and the test keeps no pointer to it.
    st_insert(info->redund_table, (char*)new_fault_pattern(first->node, nullptr, 1), nullptr);
    atpg_free_info(info);
    // Of the 10 target faults, 9 remain here and the one moved is in the other list.
    EXPECT_EQ(9, lsLength(faults));
    EXPECT_EQ(1, lsLength(tested));
    lsDestroy(faults, (lsFreeFn)free_fault);
    lsDestroy(tested, (lsFreeFn)free_fault);
    network_free(network);
}

TEST(AtpgRunRecord, FaultPatternsCompareByLineAndValue) {
    network_t* network = read_fixture("red.blif");
    node_t* x = find(network, "x");
    node_t* a = find(network, "a");
    fault_pattern_t p = {x, a, 1}, q = {x, a, 1}, r = {x, nullptr, 1}, s = {x, a, 0};
    // p and q are separate objects with equal fields, so comparing addresses would tell them
    // apart. Equal keys must also hash alike, or a lookup with a fresh pattern would miss a stored
    // one.
    EXPECT_EQ(0, st_fpcmp((char*)&p, (char*)&q));
    EXPECT_EQ(st_fphash((char*)&p, 101), st_fphash((char*)&q, 101));
    // A null fanin means the output of x, a different line from its pin a. Hashes are not compared
    // for unequal patterns, since those may collide.
    EXPECT_NE(0, st_fpcmp((char*)&p, (char*)&r));
    EXPECT_NE(0, st_fpcmp((char*)&p, (char*)&s));
    network_free(network);
}

} // namespace
