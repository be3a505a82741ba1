// Recursive fanout buffering through the mapper's interface: repowering, the
// unbalanced split and the balanced partition on small source networks,
// checked for the functions at the sinks, the binding of every new node and
// the worst slack of the result.
#include <algorithm>

#include "../network/network_test_support.h"
#include "buffer_test_support.h"
#include "map/map_internal.h"

namespace {

using namespace buffer_test;

// Runs fanout buffering on small hand-built networks and compares functions, gates, node counts
// and slack with what is expected. The fixture first makes a library current; a source_problem
// then binds gates from it, adds the sinks and fills the record that the buffering calls take.
// That record points into the network and the entry vector of the same object, so the object has
// to outlive the run. Some tests go through buf_map_interface, while others call the recursion or
// the balanced step directly to choose the aim and watch the counter.
const bool started = quor_test::start_environment_once();

constexpr int POS = DELAY_PHASE_NONINVERTING;
constexpr int NEG = DELAY_PHASE_INVERTING;

struct sink {
    int phase;
    double required;
    double load;
};

// A source network as the top-down fanout optimiser builds it: inputs x
// and y, the root bound to `gate` over them, the complement (inv1) when a
// sink wants it, one primary output per sink with its required time and
// load, and the problem record with the timing of root and complement.
struct source_problem {
    // Owns the nodes that the raw pointers below and those in entries refer to, so none of them
    // may be used after this object is gone.
    network_ptr network{network_alloc(), network_free};
    node_t* x;
    node_t* y;
    node_t* root;
    node_t* inv = nullptr;
    // Positive sinks come first, then negative ones. data keeps the address of the first element,
    // so nothing may be appended once the constructor has filled data.
    std::vector<buf_fanout_entry_t> entries;
    buf_fanout_data_t data{};

    source_problem(const char* gate_name, const std::vector<sink>& sinks, int mode) {
        network_t* n = network.get();
        buf_init_top_down(n, mode, 0);
        library_t* library = lib_get_library();
        x = network_test::add_input(n, "x");
        y = network_test::add_input(n, "y");
        root = network_test::add_internal(n, "root", {x, y}, {"11"});
        buf_add_implementation(root, lib_get_gate(library, gate_name));
        int npos = 0, nneg = 0;
        for (const sink& s : sinks)
            (s.phase == POS ? npos : nneg)++;
        // Without a negative sink inv stays null, and time_sources reads that as having no
        // complement to time.
        if (nneg > 0) {
            inv = node_literal(root, 0);
            network_add_node(n, inv);
            buf_add_implementation(inv, lib_get_gate(library, "inv1"));
        }
        // Going through the phases outside and the sinks inside groups the entries by phase, which
        // the split at npos relies on. For sinks_of(2, 3, 1, 2) entries 0 to 4 are positive with
        // required times 4.0, 4.1, 30, 31, 32, and entries 5 to 7 are negative with 5.0, 30, 31.
        for (int phase : {POS, NEG})
            for (const sink& s : sinks) {
                if (s.phase != phase)
                    continue;
                node_t* po = network_add_fake_primary_output(n, phase == POS ? root : inv);
                delay_set_parameter(po, DELAY_REQUIRED_RISE, s.required);
                delay_set_parameter(po, DELAY_REQUIRED_FALL, s.required);
                delay_set_parameter(po, DELAY_OUTPUT_LOAD, s.load);
                entries.push_back({0, s.load, po, {s.required, s.required}, phase});
            }
        // Filled after the last push_back, because growing the vector could move its storage.
        // DELAY_INFINITY leaves the input load of the root unlimited until a test lowers
        // max_ip_load.
        data = {root, root, inv, entries.data(), npos, nneg, DELAY_INFINITY};
        time_sources(npos);
    }

    // The required times at the inputs of root and complement.
    void time_sources(int npos) {
        // Works backwards from the sinks: first the complement, whose required time and input load
        // then count as one more load on the root, then the root itself. Timing the root first
        // would miss that load.
        double auto_route = buf_get_auto_route();
        delay_time_t pos_req = buf_earliest_required(entries.data(), 0, npos);
        double pos_load = 0.0;
        for (int i = 0; i < npos; i++)
            pos_load += entries[i].load;
        delay_pin_t* root_pin = lib_gate_of(root)->delay_info[0];
        buf_set_prev_drive(root, {0.0, 0.0});
        buf_set_prev_phase(root, POS);
        delay_time_t inv_req = {0.0, 0.0};
        double inv_load = 0.0;
        if (inv) {
            int nneg = (int)entries.size() - npos;
            delay_time_t neg_req = buf_earliest_required(entries.data() + npos, 0, nneg);
            double neg_load = 0.0;
            for (int i = npos; i < (int)entries.size(); i++)
                neg_load += entries[i].load;
            delay_pin_t* pin = lib_gate_of(inv)->delay_info[0];
            inv_req = neg_req;
            // Changes inv_req in place, from the time needed at the output of the complement to
            // the time needed at its input.
            sp_subtract_delay(pin->phase, pin->block, pin->drive, neg_load, &inv_req);
            buf_set_required_time_at_input(inv, inv_req);
            buf_set_prev_drive(inv, root_pin->drive);
            buf_set_prev_phase(inv, root_pin->phase);
            inv_load = pin->load + auto_route;
        }
        // With no complement inv_req is still the initial 0.0, which is no real requirement and
        // would compete with a true one such as 4.0; the next test therefore puts pos_req back.
        delay_time_t required = buf_earlier(inv_req, pos_req);
        if (!inv)
            required = pos_req;
        sp_subtract_delay(root_pin->phase, root_pin->block, root_pin->drive, pos_load + inv_load,
                          &required);
        buf_set_required_time_at_input(root, required);
    }

    // The smallest slack over the outputs under the mapped model.
    double worst_slack() {
        EXPECT_TRUE(delay_trace(network.get(), DELAY_MODEL_MAPPED));
        double worst = DELAY_INFINITY;
        lsGen_t* gen;
        node_t* po;
        foreach_primary_output(network.get(), gen, po) {
            delay_time_t slack = delay_slack_time(po);
            worst = std::min(worst, std::min(slack.rise, slack.fall));
        }
        return worst;
    }

    // Faults of the result: a sink with the wrong function, an internal
    // node without gate or without fanout.
    std::string faults() {
        // Collects the faults as text instead of stopping at the first one, so comparing with the
        // empty string prints the whole list when a test fails.
        std::string text;
        for (const buf_fanout_entry_t& entry : entries) {
            std::string table = network_test::truth_table(entry.fanout, {x, y});
            // The root is a NAND of x and y: the table runs over 00, 01, 10, 11 and is 0 just for
            // 11. Negative sinks must see the complement, 0001.
            const char* wanted = entry.phase == POS ? "1110" : "0001";
            if (table != wanted)
                text += std::string(entry.fanout->name) + " computes " + table + "; ";
        }
        lsGen_t* gen;
        node_t* node;
        foreach_node(network.get(), gen, node) {
            if (node->type != NODE_INTERNAL)
                continue;
            if (!lib_gate_of(node))
                text += std::string(node->name) + " unbound; ";
            if (node_num_fanout(node) == 0)
                text += std::string(node->name) + " drives nothing; ";
        }
        return text;
    }

    int internal_nodes() {
        int count = 0;
        lsGen_t* gen;
        node_t* node;
        foreach_node(network.get(), gen, node) count += node->type == NODE_INTERNAL;
        return count;
    }
};

class BufferRecur : public ::testing::Test {
  protected:
    // A library that cannot be read is a fatal failure in SetUp, so googletest skips the test body
    // instead of binding missing gates.
    void SetUp() override { read_library("buffering_library.genlib"); }
    // The problem objects are locals of the test bodies, so their networks are already gone when
    // the library holding their gates is freed here. Clearing the pointer keeps the next test from
    // seeing the freed library.
    void TearDown() override {
        buf_free_buffers(buf_map_options());
        lib_free(lib_current_library);
        lib_current_library = nullptr;
    }
};

// Critical sinks sit 0.1 apart from 4.0 (positive) or 5.0 (negative), lax ones 1 apart from 30.0,
// so each group is in ascending order. The wide gap is what gives the unbalanced split something
// to gain.
std::vector<sink> sinks_of(int critical, int lax, int negative_critical, int negative_lax) {
    std::vector<sink> sinks;
    for (int i = 0; i < critical; i++)
        sinks.push_back({POS, 4.0 + 0.1 * i, 1.0});
    for (int i = 0; i < lax; i++)
        sinks.push_back({POS, 30.0 + i, 1.0});
    for (int i = 0; i < negative_critical; i++)
        sinks.push_back({NEG, 5.0 + 0.1 * i, 1.0});
    for (int i = 0; i < negative_lax; i++)
        sinks.push_back({NEG, 30.0 + i, 1.0});
    return sinks;
}

TEST_F(BufferRecur, SinksKeepTheirFunctionsAndSlackNeverWorsens) {
    struct Row {
        const char* name;
        std::vector<sink> sinks;
        // A bit mask of the allowed transformations: 1 repowers, 2 splits unbalanced, 4 partitions
        // in balance; 6 is both kinds of split and 7 adds repowering.
        int mode;
        bool improves; // the worst slack gets strictly better
    } rows[] = {
        {"unbalanced positive", sinks_of(2, 8, 0, 0), 2, true},
        {"unbalanced both", sinks_of(2, 6, 1, 6), 6, true},
        {"balanced only", sinks_of(0, 12, 0, 0), 4, false},
        {"balanced both polarities", sinks_of(6, 0, 6, 0), 4, false},
        {"all transformations", sinks_of(3, 9, 2, 5), 7, true},
        {"critical negatives", sinks_of(0, 4, 3, 9), 6, true},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        source_problem problem("nand2", row.sinks, row.mode);
        double before = problem.worst_slack();
        int applied = buf_map_interface(problem.network.get(), &problem.data);
        double after = problem.worst_slack();
        EXPECT_EQ(problem.faults(), "");
        // The small tolerance absorbs rounding; a real gain has to exceed the larger 1e-6 below.
        EXPECT_GE(after, before - 1e-9);
        if (row.improves) {
            EXPECT_GT(applied, 0);
            EXPECT_GT(after, before + 1e-6);
        }
    }
}

TEST_F(BufferRecur, TraceOfARun) {
    source_problem problem("nand2", sinks_of(2, 3, 1, 2), 7);
    buf_map_options()->debug = 11;
    std::string trace = quorout_of([&] { buf_map_interface(problem.network.get(), &problem.data); });
    // rfind with position 0 can match just at the start, so this tests a prefix. The 8 nodes are
    // the 2 + 3 + 1 + 2 sinks, and the first two printed are the critical positives at 4.0 and
    // 4.1.
    EXPECT_EQ(trace.rfind("******Iteration 1 -- 8 nodes -- aim to save 10000.000:10000.000\n"
                          "\tRequired time and Load distribution (max_ip_load = 1073741824.000) \n"
                          " 4.000:4.000  @ (+) 1.000    4.100:4.100  @ (+) 1.000   \n",
                          0),
              0u)
        << trace;
    for (const char* line : {"\tCOMPUTING BEST VERSION OF CELL\n", "Trans3 can get ",
                             "Transformation 3 data ----\n", "NOTE: There are 0 load_limit violations\n"})
        EXPECT_NE(trace.find(line), std::string::npos) << line;
    EXPECT_EQ(problem.faults(), "");
}

TEST_F(BufferRecur, NothingToGainLeavesTheNetwork) {
    source_problem problem("nand2", sinks_of(2, 8, 0, 0), 6);
    int counter = 0;
    int nodes = problem.internal_nodes();
    // Calls the recursion directly to pass an aim of 0.0 for both edges. The trace above shows the
    // interface asking for 10000 instead, which would let it look for gains.
    EXPECT_EQ(sp_buffer_recur(problem.network.get(), buf_map_options(), &problem.data, {0.0, 0.0},
                              &counter),
              0);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(problem.internal_nodes(), nodes);
}

TEST_F(BufferRecur, SingleFanoutOnlyRepowers) {
    struct Row {
        int mode;
        double max_ip_load;
        const char* gate;
    } rows[] = {
        {7, DELAY_INFINITY, "nand2x"}, /* the stronger version drives 8 loads faster */
        {7, 1.5, "nand2"},             /* its input load is too large */
        {6, DELAY_INFINITY, "nand2"},  /* the root keeps its gate without repowering */
    };
    for (const Row& row : rows) {
        source_problem problem("nand2", {{POS, 0.0, 8.0}}, row.mode);
        // Has to follow the construction, which sets the limit to DELAY_INFINITY.
        problem.data.max_ip_load = row.max_ip_load;
        int applied = buf_map_interface(problem.network.get(), &problem.data);
        EXPECT_STREQ(lib_get_gate_name(problem.root), row.gate);
        // The return value counts applied changes: swapping the gate for nand2x is one, keeping
        // nand2 is none.
        EXPECT_EQ(applied, std::string(row.gate) == "nand2x" ? 1 : 0);
        EXPECT_EQ(problem.internal_nodes(), 1);
        EXPECT_EQ(problem.faults(), "");
    }
}

TEST_F(BufferRecur, SplitTurnedOffLeavesTheFanouts) {
    /* repowering only: the fanouts stay where they are */
    source_problem problem("nand2", sinks_of(2, 8, 0, 0), 1);
    // The result is ignored because repowering may or may not happen; the check is that the root
    // still drives its 2 + 8 sinks itself.
    buf_map_interface(problem.network.get(), &problem.data);
    EXPECT_EQ(problem.internal_nodes(), 1);
    EXPECT_EQ(node_num_fanout(problem.root), 10);
}

TEST_F(BufferRecur, BalancedPartitionGroupSizes) {
    /* five equal positive fanouts with an aim nothing reaches at once: b
       feeds two group inverters with two and three fanouts, the most
       critical first */
    std::vector<sink> sinks;
    for (int i = 0; i < 5; i++)
        sinks.push_back({POS, 3.0 + 0.01 * i, 2.0});
    source_problem problem("nand2", sinks, 4);
    buf_options_t* options = buf_map_options();
    int counter = 0;
    // Running sums with a leading 0, one longer than the number of sinks: five loads of 2.0 give
    // 0, 2, 4, 6, 8, 10. With no negative sinks just the 0.0 remains.
    std::vector<double> cum_pos = buf_cumulative_loads(problem.entries.data(), 5);
    std::vector<double> cum_neg = {0.0};
    // A copy of the pin data of the present gate is the single candidate version, so the step
    // cannot gain by choosing another gate.
    delay_pin_t version = *lib_gate_of(problem.root)->delay_info[0];
    double area = 2.0;
    int applied = buf_evaluate_trans2(problem.network.get(), options, &problem.data, &version,
                                      &area, 1, cum_pos.data(), cum_neg.data(), {0.5, 0.5},
                                      &counter);
    ASSERT_GE(applied, 1);
    // These counts are fatal checks because the lookups by index below need the fanouts to exist.
    ASSERT_EQ(node_num_fanout(problem.root), 1);
    node_t* b = node_get_fanout(problem.root, 0);
    ASSERT_EQ(node_num_fanout(b), 2);
    node_t* first = node_get_fanout(b, 0);
    node_t* second = node_get_fanout(b, 1);
    EXPECT_EQ(node_num_fanout(first), 2);
    EXPECT_EQ(node_num_fanout(second), 3);
    // Entry 0 has the earliest required time, 3.00, and so belongs in the smaller group, whose
    // inverter drives less load.
    EXPECT_EQ(node_get_fanin(problem.entries[0].fanout, 0), first);
    EXPECT_EQ(problem.faults(), "");
}

TEST_F(BufferRecur, NoBalancedPartitionOfSingletons) {
    source_problem problem("nand2", {{POS, 3.0, 1.0}, {NEG, 3.0, 1.0}}, 4);
    int counter = 0;
    std::vector<double> cum_pos = {0.0, 1.0}, cum_neg = {0.0, 1.0};
    delay_pin_t version = *lib_gate_of(problem.root)->delay_info[0];
    double area = 2.0;
    EXPECT_EQ(buf_evaluate_trans2(problem.network.get(), buf_map_options(), &problem.data,
                                  &version, &area, 1, cum_pos.data(), cum_neg.data(), {5.0, 5.0},
                                  &counter),
              0);
    // The counter moves although nothing was applied, unlike in the run without an aim, where it
    // stays 0.
    EXPECT_EQ(counter, 1);
    // The two nodes are the root and its complement, both there from the start.
    EXPECT_EQ(problem.internal_nodes(), 2);
}

} // namespace
