// Fanout problem records: the sink order and the running sums of a sink
// set, the cost rule on a table of cases, and the sources of the current
// signal for the top-down algorithm.
#include "../network/network_test_support.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

const bool started = quor_test::start_environment_once();

// The sort key is the smaller of the rise and fall required times, so {5, 7}, {6, 5}, {5, 9} and
// {8, 5} tie at 5 although their edges differ. The larger load then goes first, and the lower pin
// settles what is left.
TEST(FanoutInfo, SinkOrderBreaksTiesByLoadThenPin) {
    /* pins name the sinks: required (rise, fall) and load */
    sink_set set({{nullptr, 0, 1.0, {5, 7}},
                  {nullptr, 1, 2.0, {6, 5}},
                  {nullptr, 2, 2.0, {5, 9}},
                  {nullptr, 3, 1.0, {3, 4}},
                  {nullptr, 4, 1.0, {8, 5}},
                  {nullptr, 5, 3.0, {4.5, 4}}});
    // The loop below reads six sorted entries, so a wrong count has to stop the test here.
    ASSERT_EQ(set.info.n_sinks, 6);
    std::vector<int> order;
    for (int i = 0; i < 6; i++)
        order.push_back(set.sorted(i)->pin);
    /* 3 (3), 5 (4), then required 5: loads 2, 2, 1, 1 by pin */
    EXPECT_EQ(order, (std::vector<int>{3, 5, 1, 2, 0, 4}));
}

// The pin is compared before the node: even nodes hold pin 0 and odd ones pin 1, so the even nodes
// come first as a group.
TEST(FanoutInfo, SinksOtherwiseAlikeKeepTheOrderTheirNodesWereMade) {
    std::vector<node_t*> nodes;
    for (int i = 0; i < 8; i++)
        nodes.push_back(node_alloc());
    /* two pins, listed newest node first */
    std::vector<gate_link_t> links;
    // Against this listing, a sort that merely kept ties in input order would give nodes 6, 4, 2,
    // 0 for pin 0 and fail.
    for (int i = 7; i >= 0; i--)
        links.push_back({nodes[i], i % 2, 1.0, {5, 5}});
    sink_set set(links);
    std::vector<node_t*> order;
    for (int i = 0; i < 8; i++)
        order.push_back(set.sorted(i)->sink);
    EXPECT_EQ(order, (std::vector<node_t*>{nodes[0], nodes[2], nodes[4], nodes[6], nodes[1], nodes[3], nodes[5],
                                           nodes[7]}));
    // The nodes were never added to a network, so the test has to free them itself.
    for (node_t* node : nodes)
        node_free(node);
}

TEST(FanoutInfo, SinksEqualUpToThePinFollowTheirNodesIds) {
    /* three nodes made in turn; their sinks listed against that order */
    node_t* nodes[3] = {node_alloc(), node_alloc(), node_alloc()};
    // The sink without a node is listed second but must come out ahead of the real nodes.
    sink_set set({{nodes[2], 0, 1.0, {5, 5}}, {nullptr, 0, 1.0, {5, 5}}, {nodes[0], 0, 1.0, {5, 5}},
                  {nodes[1], 0, 1.0, {5, 5}}});
    std::vector<node_t*> order;
    for (int i = 0; i < 4; i++)
        order.push_back(set.sorted(i)->sink);
    EXPECT_EQ(order, (std::vector<node_t*>{nullptr, nodes[0], nodes[1], nodes[2]}));
    for (node_t* node : nodes)
        node_free(node);
}

TEST(FanoutInfo, RunningSumsOfFourSinks) {
    sink_set set({{nullptr, 0, 1.0, {10, 12}},
                  {nullptr, 1, 2.5, {4, 9}},
                  {nullptr, 2, 0.5, {7, 6}},
                  {nullptr, 3, 4.0, {8, 20}}});
    /* order: 1 (4), 2 (6), 3 (8), 0 (10) */
    const double cumulative[] = {0.0, 2.5, 3.0, 7.0, 8.0};
    // There is one entry more than there are sinks: entry i is the load of the first i sorted
    // sinks, so entry 0 is 0 and entry 4 equals the total.
    for (int i = 0; i <= 4; i++)
        EXPECT_DOUBLE_EQ(set.info.cumulative_load[i], cumulative[i]) << i;
    EXPECT_DOUBLE_EQ(set.info.total_load, 8.0);
    // Entry i is the minimum over sorted sinks i to the last, with rise and fall taken separately.
    // Entry 0 is {4, 6}: rise 4 from sink 1 {4, 9}, fall 6 from sink 2 {7, 6}.
    const delay_time_t minima[] = {{4, 6}, {7, 6}, {8, 12}, {10, 12}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        expect_time(set.info.min_required[i], minima[i].rise, minima[i].fall);
    }
}

// With no sinks even cumulative_load[0] cannot be read, so code using a set must look at n_sinks
// before indexing.
TEST(FanoutInfo, EmptySinkSetAllocatesNothing) {
    sink_set set({});
    EXPECT_EQ(set.info.n_sinks, 0);
    EXPECT_EQ(set.info.total_load, 0.0);
    EXPECT_EQ(set.info.sorted, nullptr);
    EXPECT_EQ(set.info.cumulative_load, nullptr);
    EXPECT_EQ(set.info.min_required, nullptr);
}

TEST(FanoutInfo, CostRule) {
    struct Case {
        const char* what;
        fanout_cost_t a, b;
        int better;
    } cases[] = {
        {"violating incumbent: larger by the margin", {{-1.9, 5}, 9}, {{-2, 3}, 1}, 1},
        {"violating incumbent: larger by less", {{-1.99995, 5}, 1}, {{-2, 3}, 9}, 0},
        {"violating incumbent: equal, smaller area", {{-2, 3}, 1}, {{3, -2}, 9}, 0},
        {"violating incumbent: worse", {{-3, 0}, 1}, {{-2, 0}, 9}, 0},
        {"violating incumbent: fall counts", {{5, -1}, 9}, {{-1.5, 5}, 1}, 1},
        {"meeting incumbent: violating candidate", {{-0.001, 5}, 1}, {{0, 0}, 9}, 0},
        {"meeting incumbent: smaller area", {{-0.00005, 5}, 1}, {{2, 2}, 9}, 1},
        {"meeting incumbent: larger area", {{5, 5}, 9}, {{2, 2}, 1}, 0},
        {"meeting incumbent: equal area", {{5, 5}, 1}, {{2, 2}, 1}, 0},
        {"incumbent within the margin of 0", {{-0.00009, 5}, 1}, {{-0.00009, 5}, 2}, 1},
        {"incumbent within the margin, candidate violating",
         {{-0.0002, 5}, 1},
         {{-0.00009, 5}, 2},
         0},
        {"empty incumbent", {{-50, -50}, 100}, {MINUS_INFINITY, 1073741824.0}, 1},
    };
    for (Case& c : cases)
        EXPECT_EQ(fanout_opt_is_better_cost(&c.a, &c.b), c.better) << c.what;
}

TEST(FanoutInfo, SourcesOfTheCurrentSignal) {
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = network_find_node(network.get(), "a");
    node_t* b = network_find_node(network.get(), "b");
    // The covers make p = a b and q = !a + !b, so q really is the complement of p.
    node_t* p = network_test::add_internal(network.get(), "p", {a, b}, {"11"});
    node_t* q = network_test::add_internal(network.get(), "q", {a, b}, {"0-", "-0"});
    map_alloc(p);
    map_alloc(q);
    // The gate bound to a node decides whether it can be a source: the two-input gate makes it
    // usable, the inverter does not.
    test_gate two("and2", {pin({1, 1}, {1, 1}, DELAY_PHASE_NONINVERTING),
                           pin({1, 1}, {1, 1}, DELAY_PHASE_NONINVERTING)});
    test_gate one("inv", {pin({1, 1}, {1, 1}, DELAY_PHASE_INVERTING)});

    enum q_kind { ABSENT, INPUT, USABLE, NOT_USABLE };
    struct Case {
        bool p_usable;
        q_kind q;
        const char* root; // "p", "q" or null (the complement node itself for "q")
        const char* inverse;
    } cases[] = {
        {true, ABSENT, "p", "q"},  {true, INPUT, "p", "q"},
        {true, USABLE, "p", "q"},  {true, NOT_USABLE, "p", "q"},
        {false, ABSENT, "q", "p"}, {false, INPUT, "q", "p"},
        {false, USABLE, "q", "p"}, {false, NOT_USABLE, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p_usable) + " " + std::to_string(c.q));
        map_record_of(p)->gate = c.p_usable ? &two.gate : &one.gate;
        // For INPUT, a stands in as the complement only because it is a primary input; its
        // function does not matter here.
        node_t* complement = c.q == ABSENT ? nullptr : c.q == INPUT ? a : q;
        map_record_of(q)->gate = c.q == USABLE ? &two.gate : &one.gate;
        map_record_of(p)->complement_node = complement;
        // Both queries take no argument and read this global, so it must be set before they are
        // called.
        current_root_node = p;
        // The name "q" means whatever complement this case has. With ABSENT it is null, so an
        // unusable p gives a null root but still p as the inverse, whereas NOT_USABLE gives null
        // for both.
        auto node_of = [&](const char* name) -> node_t* {
            if (!name)
                return nullptr;
            return name[0] == 'p' ? p : complement;
        };
        EXPECT_EQ(fanout_opt_get_root(), node_of(c.root));
        EXPECT_EQ(fanout_opt_get_root_inv(), node_of(c.inverse));
    }
    /* a primary input is a usable root */
    map_record_of(a)->complement_node = nullptr;
    current_root_node = a;
    EXPECT_EQ(fanout_opt_get_root(), a);
    // The global would otherwise keep pointing into a network that is freed when the test ends.
    current_root_node = nullptr;
    // The gates are locals declared after the network and so are destroyed before it; the records
    // must not still point at them by then.
    map_record_of(p)->gate = nullptr;
    map_record_of(q)->gate = nullptr;
}

} // namespace
