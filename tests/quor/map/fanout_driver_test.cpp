// The fanout optimisation driver on small networks bound by hand: the
// choice between a signal and its complement as the source, the choice
// among algorithms, which signals are optimised, area recovery of a class
// with one gate, and buffers met by the per-node step.
#include <csignal>

#include "map/fanout_internal.h"
#include "map/map_driver_internal.h"
#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

const bool started = quor_test::start_environment_once();

// A node bound to a gate of the current library over named nodes.
struct binding_row {
    const char* node;
    const char* gate;
    std::vector<const char*> fanins;
};

class FanoutDriver : public ::testing::Test {
  protected:
    void TearDown() override {
        map_free_delay_info();
        fanout_opt_free_fanout_algs();
    }
    // Reads the library and the network, binds the nodes by the rows, and
    // gives the inputs arrival 0 and drive 0.1, the outputs required time
    // 100 and load 1.
    void load(const char* library, const char* blif, const std::vector<binding_row>& rows) {
        read_library(library);
        network = read_network(blif);
        for (const binding_row& row : rows) {
            std::vector<node_t*> fanins;
            for (const char* name : row.fanins)
                fanins.push_back(node(name));
            bind(node(row.node), row.gate, fanins);
        }
        lsGen_t* gen;
        node_t* terminal;
        foreach_primary_input(network.get(), gen, terminal) {
            for (int parameter : {DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL})
                delay_set_parameter(terminal, (delay_param_t)parameter, 0.0);
            for (int parameter : {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL})
                delay_set_parameter(terminal, (delay_param_t)parameter, 0.1);
        }
        foreach_primary_output(network.get(), gen, terminal) {
            for (int parameter : {DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL})
                delay_set_parameter(terminal, (delay_param_t)parameter, 100.0);
            delay_set_parameter(terminal, DELAY_OUTPUT_LOAD, 1.0);
        }
        options.library = lib_get_library();
        options.no_warning = 1;
        map_alloc_delay_info(network.get(), &options);
    }
    // A node by name; for an output, the node driving it.
    node_t* node(const char* name) {
        node_t* found = network_find_node(network.get(), name);
        EXPECT_NE(found, nullptr) << name;
        return found && found->type == NODE_PO ? found->fanin[0] : found;
    }
    void bind(node_t* target, const char* gate_name, const std::vector<node_t*>& fanins) {
        lib_gate_t* gate = lib_get_gate(lib_get_library(), (char*)gate_name);
        ASSERT_NE(gate, nullptr) << gate_name;
        map_t* r = map_record_of(target);
        r->gate = gate;
        r->ninputs = (int)fanins.size();
        FREE(r->fanin_binding);
        r->fanin_binding = ALLOC(node_t*, fanins.size());
        for (size_t i = 0; i < fanins.size(); i++)
            r->fanin_binding[i] = fanins[i];
    }
    // The driver's preparation with only the named algorithms enabled: the
    // virtual network flattened and timed, the outputs' own required times
    // set and carried back through the given gate nodes.
    void prepare(std::vector<const char*> algorithms, const std::vector<const char*>& sinks_first = {}) {
        fanout_opt::global = options;
        fanout_opt::global.fanout_algs = fanout_opt_get_fanout_alg((int)algorithms.size(), (char**)algorithms.data());
        fanout_log_init(&fanout_opt::global);
        fanout_opt_init_algorithms((array_t*)fanout_opt::global.fanout_algs, network.get());
        virtual_network_setup_gate_links(network.get(), options);
        virtual_network_remove_wires(network.get());
        virtual_network_flatten(network.get());
        virtual_delay_compute_arrival_times(network.get(), options);
        virtual_delay_set_po_required(network.get());
        for (const char* name : sinks_first)
            virtual_delay_compute_node_required_time(node(name));
    }
    map_t* record(const char* name) { return map_record_of(node(name)); }

    network_ptr network{nullptr, network_free};
    map_options_t options = DEFAULT_OPTIONS;
};

// nand_and_complement.blif: p = !(a b), q = !p, y = !(p c), z = !(q c),
// and d read by nothing.
const std::vector<binding_row> NAND_ROWS = {{"p", "nand2", {"a", "b"}},
                                            {"y", "nand2", {"p", "c"}},
                                            {"z", "nand2", {"q", "c"}}};

TEST_F(FanoutDriver, SourceChoiceBetweenASignalAndItsComplement) {
    struct Case {
        const char* what;
        binding_row q;
        const char* winner;     // keeps its own sink and drives the inverter
        const char* winner_gate;
        const char* loser;      // leaves the virtual network
        const char* own_sink;   // read directly from the winner
        const char* other_sink; // read through the new inverter
    } cases[] = {
        /* an inverter made only to complement p is no source: it is rebuilt */
        {"q an inverter of p", {"q", "inv", {"p"}}, "p", "nand2", "q", "y", "z"},
        /* q roots a gate of its own; the two single sources tie (one
           inverter each, times met) and the later, q, wins */
        {"q a gate of two inputs", {"q", "and2", {"a", "b"}}, "q", "and2", "p", "z", "y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<binding_row> rows = NAND_ROWS;
        rows.push_back(c.q);
        load("nand_inv_and2.genlib", "nand_and_complement.blif", rows);
        prepare({"noalg"}, {"y", "z"});
        ASSERT_EQ(record("p")->complement_node, node("q"));
        int internal = network_num_internal(network.get());

        EXPECT_EQ(fanout_map_optimal(node("p")), 1);

        EXPECT_EQ(record(c.loser)->gate, nullptr);
        EXPECT_EQ(record(c.winner)->gate->name, std::string(c.winner_gate));
        EXPECT_EQ(record(c.own_sink)->fanin_binding[0], node(c.winner));
        node_t* inverter = record(c.other_sink)->fanin_binding[0];
        ASSERT_EQ(network_num_internal(network.get()), internal + 1);
        EXPECT_EQ(map_record_of(inverter)->gate->name, std::string("inv"));
        EXPECT_EQ(map_record_of(inverter)->fanin_binding[0], node(c.winner));
        EXPECT_EQ(gate_link_n_elts(node(c.winner)), 2);
        map_free_delay_info();
        fanout_opt_free_fanout_algs();
    }
}

// Replaces the optimisation of the first two enabled algorithms, recording
// the tree each was given.
struct scripted_algorithms {
    enum behaviour { DIRECT, REFUSE };
    static inline array_t* given[2] = {nullptr, nullptr};
    static inline behaviour script[2] = {DIRECT, DIRECT};

    template <int I> static int optimize(fanout_info_t* pair, array_t* tree, fanout_cost_t* cost) {
        given[I] = tree;
        return script[I] == DIRECT ? noalg_optimize(pair, tree, cost) : 0;
    }
};

TEST_F(FanoutDriver, AlgorithmChoiceKeepsTheEarlierOnTies) {
    struct Case {
        scripted_algorithms::behaviour first, second;
        int chosen;
    } cases[] = {
        {scripted_algorithms::DIRECT, scripted_algorithms::DIRECT, 0},
        {scripted_algorithms::REFUSE, scripted_algorithms::DIRECT, 1},
        {scripted_algorithms::DIRECT, scripted_algorithms::REFUSE, 0},
        {scripted_algorithms::REFUSE, scripted_algorithms::REFUSE, -1},
    };
    std::vector<binding_row> rows = NAND_ROWS;
    rows.push_back({"q", "inv", {"p"}});
    load("nand_inv_and2.genlib", "nand_and_complement.blif", rows);
    prepare({"noalg", "lt_trees"}, {"y", "z"});
    array_t* algs = (array_t*)fanout_opt::global.fanout_algs;
    fanout_alg_at(algs, 0)->optimize = scripted_algorithms::optimize<0>;
    fanout_alg_at(algs, 1)->optimize = scripted_algorithms::optimize<1>;
    sink_pair sets({{node("y"), 0, 1.0, {50, 50}}, {node("z"), 0, 1.0, {60, 60}}}, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 2 + c.second);
        scripted_algorithms::script[0] = c.first;
        scripted_algorithms::script[1] = c.second;
        fanout_solution_t solution = {{nullptr, nullptr}, {ZERO_DELAY, 0.0}};
        fanout_single_source_optimal(node("p"), sets.pair, 0, &solution);
        EXPECT_EQ(solution.tree[0], c.chosen < 0 ? nullptr : scripted_algorithms::given[c.chosen]);
        EXPECT_EQ(solution.tree[1], nullptr);
        if (c.chosen < 0) {
            expect_time(solution.cost.slack, MINUS_INFINITY.rise, MINUS_INFINITY.fall);
        } else {
            EXPECT_EQ(array_length(solution.tree[0]), 3);
            EXPECT_DOUBLE_EQ(solution.cost.area, 0.0);
            fanout_tree_free(solution.tree[0], 0);
        }
    }
}

TEST_F(FanoutDriver, WhichSignalsAreOptimised) {
    struct Case {
        const char* what;
        const char* signal;
        int allow_single_sink;
        int noalg_min_size;
        int optimised;
    } cases[] = {
        {"one sink", "y", 1, 1, 1},
        {"one sink, not allowed", "y", 0, 1, 0},
        {"no sink", "d", 1, 1, 0},
        {"two sinks", "c", 0, 1, 1},
        {"no algorithm serves two sinks", "c", 1, 100, 0},
        {"an inverter without complement is no source", "q", 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<binding_row> rows = NAND_ROWS;
        rows.push_back({"q", "inv", {"p"}});
        load("nand_inv_and2.genlib", "nand_and_complement.blif", rows);
        options.allow_single_sink = c.allow_single_sink;
        prepare({"noalg"}, {"y", "z"});
        fanout_alg_at((array_t*)fanout_opt::global.fanout_algs, 0)->min_size = c.noalg_min_size;
        int links = gate_link_n_elts(node(c.signal));
        int internal = network_num_internal(network.get());
        EXPECT_EQ(fanout_map_optimal(node(c.signal)), c.optimised);
        /* the direct connection: nothing added, every sink still linked */
        EXPECT_EQ(network_num_internal(network.get()), internal);
        EXPECT_EQ(gate_link_n_elts(node(c.signal)), links);
        map_free_delay_info();
        fanout_opt_free_fanout_algs();
    }
}

TEST_F(FanoutDriver, AreaRecoveryResizesAndRetimesOneGateClasses) {
    /* buffer_two_inverters.genlib: nand2 alone in its class, inv1 and inv2
       in one; n1 = nand2(a, b), n2 = inv2(n1), z = nand2(n2, n1) */
    load("buffer_two_inverters.genlib", "nand_chain.blif",
         {{"n1", "nand2", {"a", "b"}}, {"n2", "inv2", {"n1"}}, {"z", "nand2", {"n2", "n1"}}});
    fanout_opt::global = options;
    virtual_network_setup_gate_links(network.get(), options);
    virtual_delay_compute_arrival_times(network.get(), options);
    delay_time_t before = record("z")->arrival;

    fanout_area_recover(network.get());

    /* the smaller inverter meets the times; the nand gates keep theirs */
    EXPECT_EQ(record("n2")->gate->name, std::string("inv1"));
    EXPECT_EQ(record("n1")->gate->name, std::string("nand2"));
    EXPECT_EQ(record("z")->gate->name, std::string("nand2"));
    /* n1 now drives 1 + 1 (pin loads): 0.1 at a, then 1 + 0.2 * 2 */
    EXPECT_DOUBLE_EQ(record("n1")->load, 2.0);
    expect_time(record("n1")->arrival, 1.5, 1.5);
    /* inv1 at load 1: 1 + 0.2 after n1 */
    expect_time(record("n2")->arrival, 2.7, 2.7);
    /* z re-timed from its fanins' new arrivals: 1 + 0.2 * 1 after n2 */
    expect_time(record("z")->fanin_arrivals[0], 2.7, 2.7);
    expect_time(record("z")->fanin_arrivals[1], 1.5, 1.5);
    expect_time(record("z")->arrival, 3.9, 3.9);
    EXPECT_GT(record("z")->arrival.rise, before.rise);
}

TEST_F(FanoutDriver, ABufferNodeIsAnInternalError) {
    load("nand_inv_and2.genlib", "nand_plain.blif", {{"z", "nand2", {"a", "b"}}});
    node_t* buffer = node_literal(node("a"), 1);
    network_add_node(network.get(), buffer);
    map_alloc(buffer);
    options.fanout_opt = 1;
    EXPECT_EXIT(fanout_optimization(network.get(), options), testing::KilledBySignal(SIGABRT),
                fatal_report("map/fanout_opt", "should not be any buffers in underlying network"));
}

} // namespace
