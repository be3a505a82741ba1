// Equivalent nets: the classes under the reachable states, the choice of
// the source, the moves through an inverter, and the class report.
#include "seqbdd_test_support.h"

namespace {

using seqbdd_test::read_text;

const bool started = ntbdd_test::start_once();

prl_options_t options_with_verbose(int verbose) {
    std::string v = std::to_string(verbose);
    char name[] = "equiv_nets", flag[] = "-v";
    char* argv[] = {name, flag, &v[0]};
    int argc = 3;
    char** args = argv;
    prl_options_t options;
    EXPECT_EQ(Prl_FillOptions(&options, &argc, &args), 0);
    return options;
}

// What the transformation and the sweep print on quorout and quorerr.
std::pair<std::string, std::string> run_equiv_nets_streams(network_t* network, int verbose) {
    prl_options_t options = options_with_verbose(verbose);
    return quor_test::quor_streams_of([&] {
        Prl_EquivNets(network, &options);
        network_sweep(network);
    });
}

std::string run_equiv_nets(network_t* network, int verbose) {
    return run_equiv_nets_streams(network, verbose).first;
}

TEST(EquivNets, ThreeNetsInTwoClassesReportHalfEach) {
    network_t* network =
        read_text(".model t\n.inputs a b\n.outputs x y\n.names a x\n0 1\n.names b y\n1 1\n.end\n");
    std::string out = run_equiv_nets(network, 1);
    EXPECT_NE(out.find("Report on net equivalence classes:\nTotal Number of Classes: 2\n"
                       "classes of size 1: 1 50.00%\nclasses of size 2: 1 50.00%\n"
                       "collapse equivalent nets ... \n"),
              std::string::npos)
        << out;
    network_free(network);
}

TEST(EquivNets, ComplementMovesToTheInverterOfTheInputSource) {
    /* n = a' (an internal node) and m = a' b + a' b' = a': x reads n, y reads m */
    network_t* network = read_text(".model t\n.inputs a b\n.outputs x y\n.names a n\n0 1\n"
                                   ".names a b m\n00 1\n01 1\n.names n b x\n11 1\n"
                                   ".names m b y\n10 1\n.end\n");
    std::string out = run_equiv_nets(network, 1);
    EXPECT_NE(out.find("source a depth=0 cost=0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("move fanout of node n to node a (inverted -> "), std::string::npos) << out;
    EXPECT_NE(out.find("move fanout of node a to node a \n"), std::string::npos) << out;
    /* one inverter of a is left; n and m are swept away */
    EXPECT_EQ(network_find_node(network, "n"), nullptr);
    EXPECT_EQ(network_find_node(network, "m"), nullptr);
    network_free(network);
}

TEST(EquivNets, InverterNoMemberNeedsIsSwept) {
    network_t* network = read_text(".model t\n.inputs a b\n.outputs x\n.names a b n\n11 1\n"
                                   ".names a b m\n11 1\n.names n m x\n11 1\n.end\n");
    run_equiv_nets(network, 0);
    /* n and m merge into n; x = n n collapses; no inverter survives */
    EXPECT_EQ(network_num_internal(network), 1);
    network_free(network);
}

TEST(EquivNets, ConstantDontCareNetworks) {
    struct {
        const char* value;
        const char* classes;
        const char* err;
    } cases[] = {
        /* nothing reachable: every net in one class */
        {"1", "Total Number of Classes: 1\n", ""},
        /* no unreachable state: only equal nets would merge */
        {"0", "Total Number of Classes: 3\n",
         "no reachability information found in don't care network\n"},
    };
    for (auto& c : cases) {
        network_t* network = seqbdd_test::read_blif("ring.blif");
        std::string dc = std::string(".model dc\n.outputs d\n.names d\n") + c.value + "\n.end\n";
        Prl_StoreAsSingleOutputDcNetwork(network, read_text(dc));
        auto [out, err] = run_equiv_nets_streams(network, 1);
        EXPECT_EQ(err, c.err);
        EXPECT_NE(out.find(c.classes), std::string::npos) << out;
        EXPECT_EQ(network->dc_network, nullptr);
        network_free(network);
    }
}

TEST(EquivNets, CostAndDepthCountSharedFaninsPerPath) {
    network_t* network = read_text(".model t\n.inputs a b\n.outputs x\n.names a b n\n11 1\n"
                                   ".names n a p\n11 1\n.names n p x\n11 1\n.end\n");
    st_table_t* costs = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* depths = st_init_table(st_ptrcmp, st_ptrhash);
    node_t* x = seqbdd_test::find(network, "x");
    compute_node_cost_rec(x, costs, depths);
    int depth = -1, cost = -1;
    node_t* p = seqbdd_test::find(network, "p");
    st_lookup_int(depths, (const char*)p, &depth);
    st_lookup_int(costs, (const char*)p, &cost);
    /* p: one fanout, 2 literals; n has two fanouts and costs 0 */
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(cost, 2);
    st_free_table(costs);
    st_free_table(depths);
    network_free(network);
}

} // namespace
