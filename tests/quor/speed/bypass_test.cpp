// The generalized bypass transform: node records, the searches for
// bypasses, the construction of one bypass, the buckets of the cutset
// weights and the whole transform on carry chains.
#include <climits>
#include <regex>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using speed_test::network_of_blif;
using speed_test::network_ptr;
using speed_test::node_named;
using speed_test::read_fixture;

// Checks the bypass transform in stages: edge records first, then the two searches, the building
// of one bypass, and finally whole runs on carry chains. The searches leave their results in
// global tables, so records_t sets these up for one network and clears them before the next is
// examined. Tests that change a network duplicate it beforehand and prove the two equal with BDDs
// afterwards. A search needs the records, and the records need arrival and required times that are
// already in place.
const bool started = quor_test::start_environment_once();

// The trace has to come first, since delay_latest_output reads the arrival times it leaves on the
// nodes.
double latest(network_t* network, delay_model_t model = DELAY_MODEL_UNIT) {
    double value;
    delay_trace(network, model);
    delay_latest_output(network, &value);
    return value;
}

// The records of a network traced under the unit model.
struct records_t {
    network_t* network;
    // Reads the timing at once, so default required times must be set before a records_t is made.
    explicit records_t(network_t* n) : network(n) { gbx_init_node_table(n, DELAY_MODEL_UNIT); }
    // In the tests a records_t is declared after its network and so destroyed before it, while the
    // nodes the tables refer to still exist. The global list of bypasses is null when no search
    // ran, hence the check.
    ~records_t() {
        gbx_clean_node_table(network);
        clean_global_tables();
        if (bypasses) {
            // Frees just the data of each item; the handles stay valid for the walk until
            // lsDestroy drops them.
            for (lsHandle_t* item = bypasses->first; item; item = item->next)
                free_bypass((gbx_bypass_t*)item->data);
            lsDestroy(bypasses, nullptr);
            // Reset so that a later records_t, for instance in the second round of a loop over
            // both searches, does not free the same list again.
            bypasses = nullptr;
        }
    }
};

// The start of a bypass is not in its node list: a path from a through x1 and x2 yields x1, x2.
std::vector<std::string> path_names(gbx_bypass_t* bypass) {
    std::vector<std::string> names;
    for (lsHandle_t* item = bypass->nodes->first; item; item = item->next)
        names.push_back(node_long_name((node_t*)item->data));
    return names;
}

// A chain x1 .. x4 from a, each AND with a side input arriving at 0; x4
// drives the output.
const char* CHAIN4 = ".model c4\n.inputs a s1 s2 s3 s4\n.outputs o\n.input_arrival a 3 3\n"
                     ".names a s1 x1\n11 1\n.names x1 s2 x2\n11 1\n.names x2 s3 x3\n11 1\n"
                     ".names x3 s4 x4\n11 1\n.names x4 o\n1 1\n.end\n";

TEST(BypassRecords, EdgeSlacksByPhase) {
    network_ptr network = network_of_blif(".model p\n.inputs a b c\n.outputs x y z\n"
                                          ".input_arrival a 1 3\n"
                                          ".names a b x\n11 1\n.names a b y\n01 1\n"
                                          ".names a c z\n10 1\n01 1\n.end\n");
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 10.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 10.0);
    records_t records(network.get());
    node_t* a = network_find_node(network.get(), "a");
    struct phase_case {
        const char* output;
        int phase;
    };
    // The three gates read a in different ways: x = a b follows it (0), y = a' b inverts it (1),
    // and z, an exclusive or, uses it in both phases (2).
    for (const phase_case& c : {phase_case{"x", 0}, phase_case{"y", 1}, phase_case{"z", 2}}) {
        node_t* node = node_get_fanin(node_named(network.get(), c.output), 0);
        EXPECT_EQ(retrieve_phase(node, a), c.phase) << c.output;
        delay_time_t r = delay_required_time(node);
        delay_time_t d = delay_node_pin(node, 0, DELAY_MODEL_UNIT);
        delay_time_t t = delay_arrival_time(a);
        // In phase 2 either edge of a can cause either edge of the output, so the worst value of
        // each part is combined: earliest required time, largest delay and latest arrival, which
        // is 3 for a with arrivals 1 and 3. A required time of 10 and a delay of 1 would leave 10
        // - 1 - 3 = 6.
        double expected;
        if (c.phase == 0)
            expected = std::min(r.rise - d.rise - t.rise, r.fall - d.fall - t.fall);
        else if (c.phase == 1)
            expected = std::min(r.rise - d.fall - t.rise, r.fall - d.rise - t.fall);
        else
            expected = std::min(r.rise, r.fall) - std::max(d.rise, d.fall) - std::max(t.rise, t.fall);
        EXPECT_DOUBLE_EQ(retrieve_slack(node, a), expected) << c.output;
        EXPECT_EQ(gbx_weight(node, a), 1.0);
    }
}

TEST(BypassSearch, TracesKeepTheHeaviestBypassPerLastNode) {
    for (int search : {1, 2}) {
        SCOPED_TRACE(search);
        network_ptr network = network_of_blif(CHAIN4);
        records_t records(network.get());
        lsList_t* found = search == 1 ? new_find_bypass_nodes(network.get(), 0.5, 0.5, 0)
                                      : newer_find_bypass_nodes(network.get(), 0.5, 0.5, 0);
        // Fatal, because the loop below would pass without checking anything on an empty list.
        ASSERT_GT(lsLength(found), 0);
        for (lsHandle_t* item = found->first; item; item = item->next) {
            gbx_bypass_t* bypass = (gbx_bypass_t*)item->data;
            EXPECT_GT(bypass->weight, 0.0);
            // The chain consists of AND gates reading their inputs uncomplemented, so no path in
            // it can invert.
            EXPECT_EQ(bypass->inverting, 0);
            /* no trace reaches into the output */
            for (lsHandle_t* node = bypass->nodes->first; node; node = node->next)
                EXPECT_NE(((node_t*)node->data)->type, NODE_PO);
            /* the table keeps the heaviest bypass of each last node */
            char* kept;
            // The table is keyed by the node pointer itself. Several bypasses may end at one node,
            // so the kept one can differ from the one at hand but must weigh at least as much.
            ASSERT_TRUE(st_lookup(bypass_table, (char*)bypass->last, &kept));
            EXPECT_GE(((gbx_bypass_t*)kept)->weight, bypass->weight);
        }
    }
}

TEST(BypassSearch, ExpensiveMultiplexersAndBranchesStopPaths) {
    network_ptr network = network_of_blif(CHAIN4);
    {
        // The inner scope clears the global tables before the second network gets its own records.
        records_t records(network.get());
        // A multiplexer delay of 10.0 is more than the whole chain of four unit-delay gates could
        // save, so no bypass pays.
        lsList_t* found = new_find_bypass_nodes(network.get(), 0.5, 10.0, 0);
        EXPECT_EQ(lsLength(found), 0);
    }

    /* x2 with a second critical reader stops the older search there */
    network_ptr branched = network_of_blif(
        ".model b\n.inputs a s1 s2 s3 s4 s5\n.outputs o p\n.input_arrival a 3 3\n"
        ".names a s1 x1\n11 1\n.names x1 s2 x2\n11 1\n.names x2 s3 x3\n11 1\n"
        ".names x3 s4 x4\n11 1\n.names x4 o\n1 1\n.names x2 s5 y3\n11 1\n.names y3 s4 y4\n11 1\n"
        ".names y4 p\n1 1\n.end\n");
    records_t records(branched.get());
    lsList_t* found = new_find_bypass_nodes(branched.get(), 0.5, 0.5, 0);
    node_t* x2 = network_find_node(branched.get(), "x2");
    char* value;
    // The path up to x2 is still a bypass of its own; the branch just keeps it from being extended
    // to x3.
    ASSERT_TRUE(st_lookup(bypass_table, (char*)x2, &value));
    EXPECT_EQ(path_names((gbx_bypass_t*)value), (std::vector<std::string>{"x1", "x2"}));
    for (lsHandle_t* item = found->first; item; item = item->next) {
        std::vector<std::string> names = path_names((gbx_bypass_t*)item->data);
        bool both = false;
        // Comparing k + 1 with the size, rather than k with size - 1, keeps the unsigned
        // arithmetic from wrapping on an empty path.
        for (size_t k = 0; k + 1 < names.size(); k++)
            both = both || (names[k] == "x2" && names[k + 1] == "x3");
        EXPECT_FALSE(both);
    }
}

TEST(BypassSearch, InvertingPathsAndTheirPrintout) {
    network_ptr network = network_of_blif(
        ".model i\n.inputs a s1 s2 s3\n.outputs o\n.input_arrival a 3 3\n"
        ".names a s1 x1\n01 1\n.names x1 s2 x2\n11 1\n.names x2 s3 x3\n11 1\n.names x3 o\n1 1\n.end\n");
    records_t records(network.get());
    lsList_t* found = new_find_bypass_nodes(network.get(), 0.5, 0.5, 0);
    gbx_bypass_t* bypass = nullptr;
    for (lsHandle_t* item = found->first; item; item = item->next)
        if (((gbx_bypass_t*)item->data)->first == network_find_node(network.get(), "a"))
            bypass = (gbx_bypass_t*)item->data;
    ASSERT_NE(bypass, nullptr);
    // x1 = a' s1 inverts once and the ANDs after it do not, so the parity of the path is odd.
    EXPECT_EQ(bypass->inverting, 1);
    testing::internal::CaptureStdout();
    print_bypass(bypass);
    std::string out = testing::internal::GetCapturedStdout();
    // The whole output must match, but the weight, the node count and the last node are left open
    // because they depend on how far the search extends the path.
    EXPECT_TRUE(std::regex_match(out, std::regex("Inverting Bypass: weight [0-9.]+ nodes [0-9]+ first "
                                                 "node a last node [^ ]+\nNodes: x1 x2 [^\n]*\n")))
        << out;
}

TEST(BypassConstruction, TheConditionIsTheSensitisationOfThePath) {
    /* x1 = a s1, x2 = x1 + s2, x3 = x2 s3: a change of a reaches x3 where
       s1 s2' s3 */
    network_ptr network = network_of_blif(
        ".model t\n.inputs a s1 s2 s3\n.outputs o\n.input_arrival a 3 3\n"
        ".names a s1 x1\n11 1\n.names x1 s2 x2\n1- 1\n-1 1\n.names x2 s3 x3\n11 1\n"
        ".names x3 o\n1 1\n.end\n");
    // Taken before the transform, which edits the network in place and would leave nothing to
    // compare with.
    network_ptr original(network_dup(network.get()), network_free);
    records_t records(network.get());
    lsList_t* found = new_find_bypass_nodes(network.get(), 0.5, 0.5, 0);
    node_t* a = network_find_node(network.get(), "a");
    gbx_bypass_t* bypass = nullptr;
    // Several bypasses can start at a. The heaviest is wanted, and it must span at least x1, x2
    // and x3, or the condition would not involve all three side inputs.
    for (lsHandle_t* item = found->first; item; item = item->next)
        if (((gbx_bypass_t*)item->data)->first == a &&
            (!bypass || ((gbx_bypass_t*)item->data)->weight > bypass->weight))
            bypass = (gbx_bypass_t*)item->data;
    ASSERT_NE(bypass, nullptr);
    ASSERT_GE(lsLength(bypass->nodes), 3);
    EXPECT_EQ(take_bypass(bypass, network.get(), 0, 2.0, 2.0), 1);
    EXPECT_EQ(ntbdd_verify_network(network.get(), original.get(), 0, 1), 1) << error_string();

    /* the multiplexer selects a where s1 s2' s3 */
    ASSERT_EQ(node_num_fanout(a), 1);
    node_t* mux = node_fanouts(a).front();
    std::vector<node_t*> leaves;
    for (const char* name : {"s1", "s2", "s3"})
        leaves.push_back(network_find_node(network.get(), name));
    bool found_condition = false;
    // Looks through the inputs because the order of the multiplexer's pins is not assumed. In
    // 00000100 the sole 1 is at index 5, binary 101, meaning s1 = 1, s2 = 0, s3 = 1: an AND passes
    // a change while its side input is 1, an OR while it is 0.
    for (int i = 0; i < node_num_fanin(mux); i++)
        if (node_get_fanin(mux, i) != a)
            found_condition = found_condition ||
                              network_test::truth_table(node_get_fanin(mux, i), leaves) == "00000100";
    EXPECT_TRUE(found_condition);
}

// y = x + e x' reads x in both phases, so the search counts the edge as
// inverting, yet y follows x wherever a change of x passes (e'): the
// multiplexer must take a itself.
TEST(BypassConstruction, TheParityIsTakenFromTheFunctionsOnThePath) {
    network_ptr network = network_of_blif(".model t\n.inputs a s e\n.outputs o\n.input_arrival a 3 3\n"
                                          ".names a s x\n11 1\n.names x e y\n1- 1\n01 1\n"
                                          ".names y o\n1 1\n.end\n");
    network_ptr original(network_dup(network.get()), network_free);
    records_t records(network.get());
    node_t* a = network_find_node(network.get(), "a");
    node_t* x = network_find_node(network.get(), "x");
    // Built by hand instead of searched for, so that the path a, x, y and its parity are fixed.
    // The edge from x to y is what turns inverting to 1.
    gbx_bypass_t* bypass = new_bypass(a, x, 2.0, 0.0, 0);
    bypass_add_node(bypass, network_find_node(network.get(), "y"), x, 1.0);
    ASSERT_EQ(bypass->inverting, 1);
    EXPECT_EQ(take_bypass(bypass, network.get(), 0, 2.0, 2.0), 1);
    // Trusting the recorded parity would fail here: with s = 1, e = 0 and a = 1 the output is 1,
    // but a multiplexer fed with a' would give 0.
    EXPECT_EQ(ntbdd_verify_network(network.get(), original.get(), 0, 1), 1) << error_string();
    // This bypass never enters the global list, so records_t does not free it.
    free_bypass(bypass);
}

TEST(BypassConstruction, BucketsClampNegativeSlacksAndSaturate) {
    // The results fit the second argument minus the slack, cut to an integer, with a negative
    // slack counted as 0: 1.0 - 0.8 gives 0, 1.0 - 0.0 gives 1, and -5.0 with 2.0 gives 2.
    EXPECT_EQ(gbx_bucket_of(0.8, 1.0), 0);
    EXPECT_EQ(gbx_bucket_of(0.0, 1.0), 1);
    EXPECT_EQ(gbx_bucket_of(-0.1, 1.0), 1);
    EXPECT_EQ(gbx_bucket_of(-5.0, 2.0), 2);
    // Each weight is the previous one times the previous count plus one: 10, then 10 * (2 + 1) =
    // 30, then 30 * (3 + 1) = 120. One node of a bucket thus outweighs all nodes of the lower
    // buckets together, here 2 * 10 + 3 * 30 = 110 against 120.
    std::vector<int> weights = gbx_bucket_weights({2, 3, 1}, 10);
    EXPECT_EQ(weights, (std::vector<int>{10, 30, 120}));
    // 1000000 * 1000001 does not fit an int, so the second weight stops at INT_MAX and the third
    // stays there instead of wrapping to a negative value.
    weights = gbx_bucket_weights({1000000, 1000000, 5}, 1000000);
    EXPECT_EQ(weights[0], 1000000);
    EXPECT_EQ(weights[1], INT_MAX);
    EXPECT_EQ(weights[2], INT_MAX);

    /* a network whose nodes all have negative slack runs a cutset pass */
    network_ptr network = network_of_blif(read_fixture("carry8.blif"));
    // Set before gbx_init_node_table, which takes the slacks from the timing.
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 2.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 2.0);
    network_ptr original(network_dup(network.get()), network_free);
    gbx_init_node_table(network.get(), DELAY_MODEL_UNIT);
    do_gbx_transform(network.get(), 1.0, 2.0, 0, 1, 2.0);
    gbx_clean_node_table(network.get());
    EXPECT_EQ(ntbdd_verify_network(network.get(), original.get(), 0, 1), 1) << error_string();
}

// The carry chain of a ripple adder of `bits` bits alone, named as in
// carry8.blif: g = a b, p = a + b, t = p c, c(i+1) = g + t.
std::string carry_chain(int bits) {
    std::string text = ".model carry\n.inputs cin";
    for (const char* operand : {"a", "b"})
        for (int i = 0; i < bits; i++)
            text += " " + std::string(operand) + std::to_string(i);
    text += "\n.outputs cout\n";
    for (int i = 0; i < bits; i++) {
        std::string k = std::to_string(i), a = "a" + k, b = "b" + k;
        // The first bit reads cin and the last drives cout; the carries between them are c1 up to
        // c(bits - 1).
        std::string carry_in = i == 0 ? "cin" : "c" + k;
        std::string carry_out = i == bits - 1 ? "cout" : "c" + std::to_string(i + 1);
        text += ".names " + a + " " + b + " g" + k + "\n11 1\n";
        text += ".names " + a + " " + b + " p" + k + "\n1- 1\n-1 1\n";
        text += ".names p" + k + " " + carry_in + " t" + k + "\n11 1\n";
        text += ".names g" + k + " t" + k + " " + carry_out + "\n1- 1\n-1 1\n";
    }
    return text + ".end\n";
}

// Without a cutset the newer search finds overlapping bypasses on the
// longer chains: one taken first moves the readers of a later one's path
// node to its multiplexer, and the later one must then be left alone.
TEST(BypassTransform, CarryChainsGetNoSlowerAndKeepTheirFunction) {
    struct transform_case {
        const char* name;
        std::string text;
        int search;
        int cutset;
        delay_model_t model;
    };
    const std::string carry8 = read_fixture("carry8.blif");
    for (const transform_case& c :
         {transform_case{"carry8 older", carry8, 1, 0, DELAY_MODEL_UNIT},
          transform_case{"carry8 newer", carry8, 2, 0, DELAY_MODEL_UNIT},
          transform_case{"carry8 older cutset", carry8, 1, 1, DELAY_MODEL_UNIT},
          transform_case{"carry16 newer", carry_chain(16), 2, 0, DELAY_MODEL_UNIT},
          transform_case{"carry16 newer unit-fanout", carry_chain(16), 2, 0, DELAY_MODEL_UNIT_FANOUT}}) {
        SCOPED_TRACE(c.name);
        // The transform takes the address of the pointer and so may replace the network. The
        // unique_ptr therefore gives up ownership, and the test frees whatever the pointer holds
        // at the end.
        network_t* network = network_of_blif(c.text).release();
        network_ptr original(network_dup(network), network_free);
        // Measured under the model the transform works with; another model could rank the two
        // networks differently.
        double before = latest(network, c.model);
        testing::internal::CaptureStdout();
        do_bypass_transform(&network, 1.0, 0, 2.0, c.model, c.search, 0, c.cutset);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_LE(latest(network, c.model), before + 1e-9);
        EXPECT_EQ(ntbdd_verify_network(network, original.get(), 0, 1), 1) << error_string();
        /* two-input gates under the unit models */
        lsGen_t* gen;
        node_t* node;
        // The multiplexers and conditions must have been broken into small gates too, or a wide
        // node would count as one unit of delay and make the result look faster than it is.
        foreach_node(network, gen, node) EXPECT_LE(node_num_fanin(node), 2);
        network_free(network);
    }
}

TEST(BypassTransform, VerboseRunsReportOnStandardOutput) {
    network_t* network = network_of_blif(read_fixture("carry8.blif")).release();
    testing::internal::CaptureStdout();
    // The last four arguments are the model, the search, the verbosity and the cutset switch, so
    // this is the older search with reporting on and no cutset.
    do_bypass_transform(&network, 1.0, 0, 2.0, 0, 1, 1, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Searching for bypasses, delay = "), std::string::npos) << out;
    network_free(network);

    /* a network already at its target is left alone */
    network_t* flat = network_of_blif(".model f\n.inputs a\n.outputs o\n.names a o\n1 1\n.end\n").release();
    network_ptr same(network_dup(flat), network_free);
    testing::internal::CaptureStdout();
    do_bypass_transform(&flat, 1.0, 0, 2.0, 0, 1, 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The copy was made before the run, so equal counts show that no multiplexer was added.
    EXPECT_EQ(network_num_internal(flat), network_num_internal(same.get()));
    network_free(flat);
}

} // namespace
