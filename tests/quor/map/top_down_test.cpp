// The "top_down" fanout algorithm: sources it cannot serve, the drive of a
// copied primary input, and the translation of the buffered source network
// into a fanout tree with its cost.
#include <map>

#include "map/fanout_internal.h"
#include "fanout_problem_support.h"
#include "map_delay_test_support.h"
#include "speed/speed.h"

namespace {

using namespace map_delay_test;

const bool started = quor_test::start_environment_once();

// The fanout delay model over buffer_two_inverters.genlib (buf; inv1 load
// 1, block 1, drive 0.2; inv2 load 2, block 0.5, drive 0.1; nand2) with
// input a of nand_plain.blif as the signal, driving with 1.0 per unit load.
class TopDown : public fanout_problem_test::FanoutSourceTest {
  protected:
    void SetUp() override {
        FanoutSourceTest::SetUp();
        set_source_drive(1.0);
        alg.name = (char*)"top_down";
        top_down_init(network.get(), &alg);
    }
    void TearDown() override {
        FanoutSourceTest::TearDown();
        current_root_node = nullptr;
    }
    std::vector<gate_link_t> sinks(int count, double first_required, int first_pin) {
        std::vector<gate_link_t> links;
        for (int i = 0; i < count; i++)
            links.push_back({z, first_pin + i, 1.0, {first_required + 3.0 * i, first_required + 3.0 * i}});
        return links;
    }
    // A complement of a bound to the named gate.
    node_t* complement_of_a(const char* gate_name) {
        node_t* q = node_literal(a, 0);
        network_add_node(network.get(), q);
        buf_add_implementation(q, lib_get_gate(lib_get_library(), gate_name));
        map_record_of(a)->complement_node = q;
        return q;
    }
    fanout_alg_t alg{};
};

TEST_F(TopDown, SourcesItCannotServe) {
    /* z has no gate: no usable source */
    current_root_node = z;
    sink_pair unbound(sinks(3, 1.0, 0), {});
    fanout_cost_t cost;
    EXPECT_EQ(alg.optimize(unbound.pair, tree, &cost), 0);

    /* a complement outside the delay model's inverters */
    current_root_node = a;
    fanout_delay_add_source(a, 0);
    complement_of_a("buf");
    sink_pair both(sinks(2, 1.0, 0), sinks(2, 1.0, 2));
    EXPECT_EQ(alg.optimize(both.pair, tree, &cost), 0);
    EXPECT_EQ(array_length(tree), 0);

    /* a source of polarity 1 without complement cannot serve the sinks of
       set 0 (they were once driven straight from the root) */
    fanout_delay_free_sources();
    map_record_of(a)->complement_node = nullptr;
    fanout_delay_add_source(a, 1);
    sink_pair other_only(sinks(3, 1.0, 0), {});
    EXPECT_EQ(alg.optimize(other_only.pair, tree, &cost), 0);
    EXPECT_EQ(array_length(tree), 0);
}

TEST_F(TopDown, InputCopyDrive) {
    struct Row {
        double own;     // DELAY_NOT_SET: none
        double network; // the default drive, DELAY_NOT_SET: none
        double copied;
    } rows[] = {
        {0.7, 0.3, 0.7},
        {DELAY_NOT_SET, 0.3, 0.3},
        {DELAY_NOT_SET, DELAY_NOT_SET, 0.0},
    };
    node_t* b = network_find_node(network.get(), "b");
    for (const Row& row : rows) {
        delay_set_parameter(b, DELAY_DRIVE_RISE, row.own);
        delay_set_parameter(b, DELAY_DRIVE_FALL, row.own);
        delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_RISE, row.network);
        delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_FALL, row.network);
        network_ptr scratch(network_alloc(), network_free);
        node_t* copy = top_down_input_copy(scratch.get(), b);
        EXPECT_EQ(copy->type, NODE_PI);
        EXPECT_DOUBLE_EQ(delay_get_parameter(copy, DELAY_DRIVE_RISE), row.copied);
        EXPECT_DOUBLE_EQ(delay_get_parameter(copy, DELAY_DRIVE_FALL), row.copied);
    }
}

// Counts the sinks below a tree node by the parity of the inverters above.
void count_sinks(fanout_node_t* node, int polarity, std::map<gate_link_t*, int>& seen,
                 std::map<gate_link_t*, int>& parity, double* area, bool root) {
    if (node->type == FANOUT_SINK) {
        seen[node->sink]++;
        parity[node->sink] = polarity;
        return;
    }
    if (!root) {
        polarity ^= fanout_delay_get_buffer_polarity(node->gate);
        *area += fanout_delay_get_area(node->gate);
    }
    for (int k = 0; k < node->n_children; k++)
        count_sinks(node->children[k], polarity, seen, parity, area, false);
}

TEST_F(TopDown, TreeServesEverySinkOnceInItsPolarity) {
    struct Row {
        int polarity; // the source's in the delay model
        int positive, negative;
        bool buffers; // the tree has buffer nodes
    } rows[] = {
        {0, 12, 0, true},
        {0, 6, 6, true},
        {0, 2, 9, true},
        {1, 0, 12, true},
        {1, 6, 6, true},
        {1, 9, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.polarity * 10000 + row.positive * 100 + row.negative);
        current_root_node = a;
        fanout_delay_add_source(a, row.polarity);
        if ((row.polarity ? row.positive : row.negative) > 0)
            complement_of_a("inv1");
        sink_pair sets(sinks(row.positive, 1.0, 0), sinks(row.negative, 2.0, row.positive));
        array_t* result = fanout_tree_alloc();
        fanout_cost_t cost;
        ASSERT_EQ(alg.optimize(sets.pair, result, &cost), 1);
        fanout_tree_add_edges(result);
        fanout_node_t* root = fanout_tree_node(result, 0);
        EXPECT_EQ(root->gate, first_source());

        std::map<gate_link_t*, int> seen, parity;
        double area = 0.0;
        count_sinks(root, row.polarity, seen, parity, &area, true);
        for (int k = 0; k < 2; k++)
            for (int i = 0; i < sets.pair[k].n_sinks; i++) {
                gate_link_t* link = array_item(gate_link_t*, sets.pair[k].sorted, i);
                EXPECT_EQ(seen[link], 1);
                EXPECT_EQ(parity[link], k);
            }
        EXPECT_EQ((int)seen.size(), row.positive + row.negative);
        int other = row.polarity ? row.positive : row.negative;
        EXPECT_EQ(array_length(result) > row.positive + row.negative + 1 + (other > 0), row.buffers);
        delay_time_t required = map_compute_fanout_tree_req_time(result);
        expect_time(cost.slack, required.rise, required.fall);
        EXPECT_DOUBLE_EQ(cost.area, area);
        fanout_tree_free(result, 0);
        fanout_delay_free_sources();
        map_record_of(a)->complement_node = nullptr;
    }
}

TEST_F(TopDown, OddModeWarnsAndKeepsItsValue) {
    struct Row {
        int mode;
        const char* out;
    } rows[] = {
        {7, "WARNING: lowest bit of mode for top_down ignored\n"},
        {6, ""},
    };
    for (const Row& row : rows) {
        fanout_alg_settings::top_down_mode = row.mode;
        EXPECT_EQ(quor_test::quor_streams_of([&] { top_down_init(network.get(), &alg); }).first,
                  row.out);
        EXPECT_EQ(fanout_alg_settings::top_down_mode, row.mode);
    }
    fanout_alg_settings::top_down_mode = 6;
}

} // namespace
