// Phase assignment on networks built by hand and generated: the records
// and saves of the setup, single inversions against saves computed afresh,
// the searches (cost and function), the dump and the consistency check.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "phase/phase_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// The truth table of every output over the inputs.
std::string functions_of(network_t* network) {
    std::vector<node_t*> leaves;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        leaves.push_back((node_t*)item->data);
    std::string text;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* po = (node_t*)item->data;
        text += std::string(po->name) + "=" + network_test::truth_table(po, leaves) + " ";
    }
    return text;
}

// The row of the node named `name`, or null.
sm_row_t* row_named(phase_t* phase, const char* name) {
    for (sm_row_t* row : phase->rows)
        if (std::string(node_name(phase_record_of(row)->node)) == name)
            return row;
    return nullptr;
}

// Inputs a .. e; n = a b read by g1 = i c, g2 = i d, g3 = i e through the
// one inverter i = n'; a and b each also drive an output through an
// inverter.
struct ThroughInverter {
    network_t* network = network_alloc();
    ThroughInverter() {
        node_t* a = add_input(network, "a");
        node_t* b = add_input(network, "b");
        node_t* c = add_input(network, "c");
        node_t* d = add_input(network, "d");
        node_t* e = add_input(network, "e");
        node_t* n = add_internal(network, "n", {a, b}, {"11"});
        node_t* i = add_internal(network, "i", {n}, {"0"});
        add_output(network, add_internal(network, "g1", {i, c}, {"11"}), "o1");
        add_output(network, add_internal(network, "g2", {i, d}, {"11"}), "o2");
        add_output(network, add_internal(network, "g3", {i, e}, {"11"}), "o3");
        add_output(network, add_internal(network, "na", {a}, {"0"}), "oa");
        add_output(network, add_internal(network, "nb", {b}, {"0"}), "ob");
    }
    ~ThroughInverter() { network_free(network); }
};

// Inputs a .. d; n = x y is read by g1 = i c through i = n' and directly
// by g2 = n d. With `through`, x and y are the inverters ia = a', ib = b'
// and a and b drive outputs directly; else x = a, y = b and a and b drive
// outputs through inverters.
network_t* both_uses(bool through) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* d = add_input(network, "d");
    node_t* x = through ? add_internal(network, "ia", {a}, {"0"}) : a;
    node_t* y = through ? add_internal(network, "ib", {b}, {"0"}) : b;
    node_t* n = add_internal(network, "n", {x, y}, {"11"});
    node_t* i = add_internal(network, "i", {n}, {"0"});
    add_output(network, add_internal(network, "g1", {i, c}, {"11"}), "o1");
    add_output(network, add_internal(network, "g2", {n, d}, {"11"}), "o2");
    add_output(network, through ? a : add_internal(network, "na", {a}, {"0"}), "oa");
    add_output(network, through ? b : add_internal(network, "nb", {b}, {"0"}), "ob");
    return network;
}

// Every save and the cost equal the ones computed afresh.
void expect_up_to_date(phase_t* phase) {
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        int pos = record->pos, neg = record->neg;
        phase_count_comp(row);
        EXPECT_EQ(record->pos, pos) << node_name(record->node);
        EXPECT_EQ(record->neg, neg) << node_name(record->node);
        EXPECT_EQ(record->save, phase_compute_save(phase, row)) << node_name(record->node);
    }
    EXPECT_NEAR(phase->cost, phase_compute_cost(phase), 1e-9);
}

TEST(PhaseSetup, NodeReadOnlyThroughOneInverter) {
    ThroughInverter net;
    phase_t* phase = phase_setup(net.network);
    sm_row_t* n = row_named(phase, "n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(phase_record_of(n)->pos, 3);
    EXPECT_EQ(phase_record_of(n)->neg, 0);
    EXPECT_EQ(phase_record_of(n)->save, 1); // T = +1, a and b keep their inverters
    EXPECT_EQ(row_named(phase, "i"), nullptr);
    EXPECT_EQ(row_named(phase, "na"), nullptr);
    EXPECT_EQ(network_cost(phase), 3.0);
    EXPECT_FALSE(phase_record_of(row_named(phase, "a"))->invertible);

    /* the quick descent inverts n alone */
    phase_quick_descent(phase);
    EXPECT_TRUE(phase_record_of(n)->inverted);
    EXPECT_EQ(network_cost(phase), 2.0);
    expect_up_to_date(phase);
    phase_free(phase);
}

TEST(PhaseSetup, NodeWithBothUses) {
    struct Case {
        const char* what;
        bool through;
        int save;
        int inverted;
    };
    const Case cases[] = {
        {"fanins read directly: nothing to gain, value 0 is not taken", false, 0, 0},
        {"fanins read through inverters: inverted for their sake", true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = both_uses(c.through);
        phase_t* phase = phase_setup(network);
        sm_row_t* n = row_named(phase, "n");
        EXPECT_EQ(phase_record_of(n)->pos, 1);
        EXPECT_EQ(phase_record_of(n)->neg, 1);
        EXPECT_EQ(phase_record_of(n)->save, c.save);
        phase_quick_descent(phase);
        EXPECT_EQ(phase_record_of(n)->inverted, c.inverted);
        expect_up_to_date(phase);
        phase_free(phase);
        network_free(network);
    }
}

TEST(PhaseSetup, ElementReachedBothWaysHasPhaseTwo) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* n = add_internal(network, "n", {a, b}, {"11"});
    node_t* i = add_internal(network, "i", {n}, {"0"});
    node_t* buffer = add_internal(network, "k", {n}, {"1"});
    add_output(network, add_internal(network, "g", {i, buffer}, {"1-", "-1"}), "o");
    phase_t* phase = phase_setup(network);
    sm_row_t* row = row_named(phase, "n");
    ASSERT_EQ(row->length, 1);
    EXPECT_EQ(phase_of(row->first_col), 2);
    EXPECT_EQ(phase_record_of(row)->pos, 1);
    EXPECT_EQ(phase_record_of(row)->neg, 1);
    phase_free(phase);
    network_free(network);
}

TEST(PhasePrint, FirstNetwork) {
    ThroughInverter net;
    phase_t* phase = phase_setup(net.network);
    std::string out = quor_test::quor_streams_of([&] { phase_print(phase); }).first;
    EXPECT_EQ(out, "\n"
                   "r# name pos,neg,save,inverted,invertible,marked elements\n"
                   " 0     a  1,1, 0,n,n,u   0(n) 1({oa})\n"
                   " 1     b  1,1, 0,n,n,u   0(n) 1({ob})\n"
                   " 2     c  0,1,-1,n,n,u   0({o1})\n"
                   " 3     d  0,1,-1,n,n,u   0({o2})\n"
                   " 4     e  0,1,-1,n,n,u   0({o3})\n"
                   " 5     n  3,0, 1,n,i,u   1({o1}) 1({o2}) 1({o3})\n"
                   " 6  {o1}  0,1,-2,n,i,u   0({o1})\n"
                   " 7  {o2}  0,1,-2,n,i,u   0({o2})\n"
                   " 8  {o3}  0,1,-2,n,i,u   0({o3})\n"
                   "cost =      3\n");
    phase_free(phase);
}

TEST(PhaseInvert, NonInvertibleRowStops) {
    ThroughInverter net;
    phase_t* phase = phase_setup(net.network);
    EXPECT_DEATH(phase_invert(phase, row_named(phase, "a")),
                 "phase_invert: try to invert an non-invertible node");
    phase_free(phase);
}

// Saves and cost after any sequence of inversions equal those computed
// afresh, on generated networks with buffer and inverter chains.
TEST(PhaseInvert, IncrementalSavesMatchRecomputed) {
    std::mt19937 random(7);
    int inversions = 0;
    for (unsigned seed = 1; seed <= 40; seed++) {
        SCOPED_TRACE(seed);
        network_t* network = network_test::generated_network(8 + (int)(seed % 23), seed, true);
        network_test::reduce_nodes(network);
        phase_t* phase = phase_setup(network);
        std::vector<sm_row_t*> invertible;
        for (sm_row_t* row : phase->rows)
            if (phase_record_of(row)->invertible)
                invertible.push_back(row);
        for (int step = 0; step < 20 && !invertible.empty(); step++) {
            phase_invert(phase, invertible[random() % invertible.size()]);
            expect_up_to_date(phase);
            inversions++;
        }
        phase_free(phase);
        network_free(network);
    }
    EXPECT_GT(inversions, 400);
}

// The searches keep every output's function; good phase ends no higher
// than the quick descent, random greedy no higher than its start.
TEST(PhaseSearch, CostsAndFunctions) {
    for (unsigned seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        network_t* network = network_test::generated_network(30 + 10 * (int)seed, seed, true);
        network_test::reduce_nodes(network);
        std::string functions = functions_of(network);

        phase_t* quick = phase_setup(network);
        double start = network_cost(quick);
        phase_quick_descent(quick);
        phase_t* good = phase_setup(network);
        phase_good_search(good);
        EXPECT_LE(network_cost(good), network_cost(quick));
        expect_up_to_date(good);
        phase_t* random = phase_setup(network);
        phase_t* best = phase_random_greedy_search(random, 5);
        EXPECT_LE(network_cost(best), start);
        expect_up_to_date(best);
        for (phase_t* phase : {quick, good, random, best})
            phase_free(phase);

        for (void (*search)(network_t*) : {phase_quick, phase_good}) {
            network_t* copy = network_dup(network);
            search(copy);
            EXPECT_EQ(functions_of(copy), functions);
            EXPECT_EQ(network_test::invariant_faults(copy), "");
            network_free(copy);
        }
        network_t* copy = network_dup(network);
        phase_random_greedy(copy, 3);
        EXPECT_EQ(functions_of(copy), functions);
        network_free(copy);
        network_free(network);
    }
}

TEST(PhaseSearch, RandomGreedyTracesEachIteration) {
    ThroughInverter net;
    phase_trace = 1;
    std::string out = quor_test::quor_streams_of([&] { phase_random_greedy(net.network, 3); }).first;
    phase_trace = 0;
    int lines = 0;
    for (std::size_t at = 0; (at = out.find('\n', at)) != std::string::npos; at++)
        lines++;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(out.find("inverting"), std::string::npos);
    EXPECT_EQ(out.find("  1 random assignment: "), 0u);
    EXPECT_NE(out.find("\n  3 random assignment: "), std::string::npos);
}

TEST(PhaseCheck, CorruptedSaveIsReported) {
    ThroughInverter net;
    phase_check = 1;
    phase_check_failed = 0;
    phase_corrupt_next_save("n");
    phase_t* phase = nullptr;
    std::string err = quor_test::quor_streams_of([&] { phase = phase_setup(net.network); }).second;
    phase_check = 0;
    EXPECT_EQ(err, "inv_save(n         ) recorded: 2, computed: 1\n"
                   "Did not pass phase consistency check\n");
    EXPECT_EQ(phase_check_failed, 1);
    phase_free(phase);
    phase_check_failed = 0;
}

} // namespace
