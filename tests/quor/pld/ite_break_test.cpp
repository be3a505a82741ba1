// Breaking mapped ITEs into basic blocks: the functions kept, at most eight
// inputs per block, one node per block, records released, pattern 8 as one
// block, and the pattern check.
#include <gtest/gtest.h>

#include <string>

#include "../command/child_process.h"
#include "act_test_support.h"
#include "command/command.h"
#include "pld/ite_internal.h"

namespace {

// Tests that break mapped networks into basic blocks, mostly by comparing the result with a second
// network built from the same BLIF. Tests that run a whole command or expect the process to end
// work in a child process and hand their numbers back as printed text, which the parent parses and
// checks. The record test instead works in this process, on a hand-built ITE and on a mapped
// adder, so that it can look at the records directly. This constant starts the environment once,
// during static initialization, before a test body runs.
const bool environment = quor_test::start_environment_once();

using act_test::random_blif;
using pld_test::network_ptr;

TEST(IteBreak, BlocksComputeTheNetwork) {
    for (const char* options : {"ite_map -r -s", "ite_map -m 0 -r -s", "ite_map -r -o -s",
                                "ite_map -r -V -1 -s", "ite_map -r -u -c -s"}) {
        for (unsigned seed : {1u, 2u}) {
            std::string blif = random_blif(seed, 24);
            quor_test::ChildRun run = quor_test::run_in_child([&] {
                // com_execute takes the address of the pointer, so the network is held raw here
                // and freed by hand, while the untouched twin stays in a smart pointer.
                network_t* network = pld_test::network_of_blif(blif).release();
                network_ptr original = pld_test::network_of_blif(blif);
                com_execute(&network, options);
                /* the same functions, at most eight inputs a block, one node a block */
                int same = pld_test::same_functions(network, original.get()) ? 1 : 0;
                int narrow = xln_is_network_feasible(network, 8);
                printf("%d %d %d\n", same, narrow, network_num_nonzero_cost_nodes(network));
                network_free(network);
                return 0;
            });
            // The last report counts, since the text may occur more than once. The 14 added below
            // is the length of "block count = ", which leaves atoi at the digits.
            std::size_t at = run.out.rfind("block count = ");
            ASSERT_NE(at, std::string::npos) << options << run.out << run.err;
            int blocks = atoi(run.out.c_str() + at + 14);
            int same = -1, narrow = -1, nodes = -1;
            // The child prints its three numbers right after the command returns, so they are
            // expected on the line following the block count.
            sscanf(run.out.c_str() + run.out.find('\n', at) + 1, "%d %d %d", &same, &narrow, &nodes);
            EXPECT_EQ(same, 1) << options << " seed " << seed;
            EXPECT_EQ(narrow, 1) << options << " seed " << seed;
            EXPECT_EQ(nodes, blocks) << options << " seed " << seed;
            EXPECT_EQ(run.status, 0) << run.err;
        }
    }
}

TEST(IteBreak, RecordsAndPatternEight) {
    ACT_ITE_DEBUG = ACT_ITE_STATISTICS = 0;
    act_is_or_used = 1;
    // The cover reads ac + a'bc + a'b'd, so o is c when a or b is 1 and d otherwise.
    network_ptr network = pld_test::network_of_blif(
        ".model m\n.inputs a b c d\n.outputs o\n.names a b c d o\n1-1- 1\n011- 1\n00-1 1\n.end\n");
    node_t* node = pld_test::internal_named(network.get(), "o");
    node_t* in[4];
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; i++)
        in[i] = pld_test::node_named(network.get(), names[i]);

    /* (a + b) ? c : d written as ITE(a, T, ITE(b, T, K)), pattern 8 at the root */
    ite_0 = ite_alloc();
    // The two constant vertices are globals that have to exist before the ITE is built and mapped.
    // Only ite_1 needs its value set here.
    ite_1 = ite_alloc();
    ite_1->value = ITE_ONE;
    ite_vertex_t* T = ite_buffer(in[2]);
    ite_vertex_t* K = ite_buffer(in[3]);
    // Both branches share the one vertex T. With a = 0 and b = 1 the outer ITE goes to the inner
    // one, which picks T and so gives c; with a = b = 0 it gives K, which is d.
    ite_vertex_t* root = my_shannon_ite(ite_new_literal(in[0]), T,
                                        my_shannon_ite(ite_new_literal(in[1]), T, K));
    ite_cost_t* record = act_free_ite_node(node);
    record->ite = root;
    record->cost = act_ite_make_tree_and_map(node);
    // Set after the mapping call, so that the break sees pattern 8 whatever that call left in the
    // root.
    root->pattern_num = 8;
    record->cost = 2; /* so that it is broken */
    int before = network_num_internal(network.get());
    act_map_options_t* options = act_map_options_alloc();
    options->map_method = 1;
    // Cleared so that the count of 1 checked below comes from this break alone.
    num_or_patterns = 0;
    EXPECT_EQ(act_ite_break_node(node, options), 1);
    EXPECT_EQ(network_num_internal(network.get()), before); /* one block: the node itself */
    EXPECT_EQ(num_or_patterns, 1);
    EXPECT_EQ(record->ite, nullptr);
    network_ptr original = pld_test::network_of_blif(
        ".model m\n.inputs a b c d\n.outputs o\n.names a b c d o\n1-1- 1\n011- 1\n00-1 1\n.end\n");
    EXPECT_TRUE(pld_test::same_functions(network.get(), original.get()));

    /* records: broken nodes hold nothing, nodes of one block keep their match */
    network_ptr adder = pld_test::network_of_fixture("adder4.blif");
    // The adder's smart pointer remains the owner, so the command has to edit this network in
    // place and not put another one behind the pointer.
    network_t* mapped = adder.get();
    com_execute(&mapped, "ite_map -m 0 -r");
    lsGen_t* gen;
    node_t* n;
    int kept = 0;
    foreach_node(mapped, gen, n) {
        if (node_type(n) != NODE_INTERNAL)
            continue;
        ite_cost_t* r = ite_record_of(n);
        EXPECT_EQ(r->ite, nullptr);
        EXPECT_EQ(r->act, nullptr);
        EXPECT_EQ(r->network, nullptr);
        kept += r->match != nullptr;
    }
    // Without this check the test would also pass if no node had kept a match.
    EXPECT_GT(kept, 0);
    act_map_options_free(options);
}

TEST(IteBreak, WrongPatternStopsUnderTrace) {
    // The expected outcome is that the process ends inside the break, which would take the test
    // runner with it. Status 1 instead of the final 0 shows that the lambda never reached its
    // return.
    quor_test::ChildRun run = quor_test::run_in_child([] {
        network_ptr network = pld_test::network_of_fixture("adder4.blif");
        act_map_options_t* options = act_map_options_alloc();
        options->map_method = 1;
        options->partial_matching = 1;
        act_ite_map_network(network.get(), options);
        lsGen_t* gen;
        node_t* n;
        foreach_node(network.get(), gen, n) {
            ite_cost_t* r = node_type(n) == NODE_INTERNAL ? ite_record_of(n) : nullptr;
            // Only nodes with an ITE that costs more than one block are spoiled, as these are the
            // ones that have to be broken up by their pattern.
            if (r && r->ite && r->cost > 1)
                r->ite->pattern_num = -1;
        }
        // Tracing is switched on only after the mapping, since the pattern check is expected to
        // report under trace.
        ACT_ITE_DEBUG = 1;
        act_ite_break_network(network.get(), options);
        return 0;
    });
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(" has wrong pattern num\n"), std::string::npos) << run.out;
}

TEST(IteBreak, MultiplexerNetworks) {
    for (const char* options : {"_ite_mux", "_ite_mux -R 1.5", "_ite_mux -R 0.2 -o", "_ite_mux -m 2"}) {
        std::string blif = random_blif(4, 24);
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            network_t* network = pld_test::network_of_blif(blif).release();
            network_ptr original = pld_test::network_of_blif(blif);
            int before = network_num_internal(network);
            com_execute(&network, options);
            /* the same functions; multiplexers of at most three inputs, or
               (-m 2, nothing to splice) the network as it was */
            int same = pld_test::same_functions(network, original.get()) ? 1 : 0;
            int narrow = xln_is_network_feasible(network, 3);
            printf("%d %d %d\n", same, narrow, network_num_internal(network) - before);
            network_free(network);
            return 0;
        });
        // Parsing starts at the very beginning of the output, so the command must print nothing to
        // standard output ahead of the three numbers.
        int same = -1, narrow = -1, added = -1;
        sscanf(run.out.c_str(), "%d %d %d", &same, &narrow, &added);
        EXPECT_EQ(same, 1) << options << run.err;
        if (std::string(options) == "_ite_mux -m 2") {
            EXPECT_EQ(added, 0);
        } else {
            EXPECT_EQ(narrow, 1) << options;
            EXPECT_GT(added, 0) << options;
        }
    }
}

TEST(IteBreak, ActRecordsBreakByTheActPatterns) {
    /* every node given the ACT alternative (heuristic 2), then broken */
    for (const char* fixture : {"adder4.blif", "rk.blif", "wide7.blif"}) {
        std::string blif = quor_test::file_text(pld_test::fixture_path(fixture));
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            network_t* network = pld_test::network_of_blif(blif).release();
            network_ptr original = pld_test::network_of_blif(blif);
            act_is_or_used = 1;
            act_map_options_t* options = act_map_options_alloc();
            options->heuristic_num = 2;
            options->partial_matching = 1;
            // The depth-first order puts fanins before their fanouts, so a node is mapped after
            // the nodes that feed it.
            array_t* order = network_dfs(network);
            int blocks = 0, acts = 0;
            for (int i = 0; i < array_length(order); i++) {
                node_t* node = array_item(node_t*, order, i);
                blocks += act_ite_map_node(node, options);
                /* ACT records of more than one block, the ones broken */
                acts += node_type(node) == NODE_INTERNAL && ite_record_of(node)->act != nullptr &&
                        ite_record_of(node)->cost > 1;
            }
            array_free(order);
            act_ite_break_network(network, options);
            int same = pld_test::same_functions(network, original.get()) ? 1 : 0;
            printf("%d %d %d %d %d\n", same, xln_is_network_feasible(network, 8), acts, blocks,
                   network_num_nonzero_cost_nodes(network));
            act_map_options_free(options);
            network_free(network);
            return 0;
        });
        // nodes and blocks start at different values, so the equality check below fails if the
        // child printed nothing; with -1 for both it would hold.
        int same = -1, narrow = -1, acts = -1, blocks = -1, nodes = -2;
        sscanf(run.out.c_str(), "%d %d %d %d %d", &same, &narrow, &acts, &blocks, &nodes);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(same, 1) << fixture;
        EXPECT_EQ(narrow, 1) << fixture;
        EXPECT_GT(acts, 0) << fixture;
        EXPECT_EQ(nodes, blocks) << fixture;
    }
}

} // namespace
