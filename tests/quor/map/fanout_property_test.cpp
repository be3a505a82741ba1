// Every fanout algorithm of the table on random problems (1 to 40 sinks,
// both polarities, random loads, required times and source drives, one to
// three buffer and inverter sizes): its tree serves every sink once in the
// polarity it asks for, its cost is the tree's, the peephole pass keeps
// both true, and the single-source search never loses to "noalg".
#include <map>
#include <random>
#include <sstream>

#include "fanout_tree_test_support.h"

namespace {

using namespace fanout_tree_test;

const bool started = quor_test::start_environment_once();

// A library of nb buffers and ni inverters of random sizes and delays.
std::string random_library(std::mt19937& random, int nb, int ni) {
    std::uniform_real_distribution<double> area(1, 4), load(0.5, 3), block(0.2, 1.5), drive(0.05, 0.5);
    std::ostringstream text;
    for (int i = 0; i < nb + ni; i++) {
        bool inverter = i >= nb;
        text << "GATE " << (inverter ? "inv" : "buf") << i << " " << area(random) << " O=" << (inverter ? "!a" : "a")
             << ";\nPIN a " << (inverter ? "INV " : "NONINV ") << load(random) << " 999 " << block(random) << " "
             << drive(random) << " " << block(random) << " " << drive(random) << "\n";
    }
    text << "GATE nand2 2 O=!(a*b);\nPIN * INV 1 999 1 0.2 1 0.2\n";
    return text.str();
}

// Walks the tree: every sink reached once in the polarity of its set, only
// buffers below the one root of the source. Empty when it holds.
std::string serving_faults(array_t* tree, fanout_info_t* pair, int source) {
    std::ostringstream faults;
    std::map<gate_link_t*, int> expected, reached;
    for (int s = 0; s < 2; s++)
        for (int i = 0; i < pair[s].n_sinks; i++)
            expected[array_item(gate_link_t*, pair[s].sorted, i)] = s;
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    std::function<void(fanout_node_t*, int)> walk = [&](fanout_node_t* node, int polarity) {
        if (node->type == FANOUT_SINK) {
            auto it = expected.find(node->sink);
            if (it == expected.end())
                faults << "a sink of no set; ";
            else if (it->second != polarity)
                faults << "pin " << node->sink->pin << " in polarity " << polarity << "; ";
            reached[node->sink]++;
            return;
        }
        if (node->type == FANOUT_BUFFER) {
            if (node->gate < 0 || node->gate >= n_gates[FIRST_SOURCE])
                faults << "a buffer of gate " << node->gate << "; ";
            else if (node->gate >= n_gates[N_BUFFERS])
                polarity = 1 - polarity;
        }
        for (int k = 0; k < node->n_children; k++)
            walk(node->children[k], polarity);
    };
    array_t* roots = fanout_tree_get_root_node(tree);
    if (array_length(roots) != 1 || array_item(fanout_node_t*, roots, 0)->gate != source)
        faults << array_length(roots) << " roots; ";
    else
        walk(array_item(fanout_node_t*, roots, 0), fanout_delay_get_source_polarity(source));
    array_free(roots);
    for (const auto& [sink, set] : expected)
        if (reached[sink] != 1)
            faults << "pin " << sink->pin << " reached " << reached[sink] << " times; ";
    return faults.str();
}

void expect_cost_of_tree(const fanout_cost_t& cost, array_t* tree, const std::string& where) {
    fanout_cost_t checked = checked_cost(tree);
    EXPECT_NEAR(cost.slack.rise, checked.slack.rise, 1e-6) << where;
    EXPECT_NEAR(cost.slack.fall, checked.slack.fall, 1e-6) << where;
    EXPECT_NEAR(cost.area, checked.area, 1e-6) << where;
}

class RandomProblems : public FanoutProblem {
  protected:
    void TearDown() override {
        FanoutProblem::TearDown();
        fanout_opt_free_fanout_algs();
    }
};

TEST_F(RandomProblems, EveryAlgorithmServesEverySinkOnceAtTheCostOfItsTree) {
    std::mt19937 random(64);
    std::uniform_real_distribution<double> load(0.2, 4), required(-3, 15), drive(0, 1), arrival(0, 2);
    array_t* algs = fanout_opt_get_fanout_alg(0, nullptr);
    /* every algorithm that builds trees ("fanout_dump" only writes files) */
    for (int i = 0; i < array_length(algs); i++)
        fanout_alg_at(algs, i)->on = strcmp(fanout_alg_at(algs, i)->name, "fanout_dump") != 0;
    fanout_opt::global = DEFAULT_OPTIONS;
    fanout_opt::global.fanout_algs = algs;
    std::map<std::string, int> served; // trees per algorithm

    for (int library = 0; library < 8; library++) {
        int nb = library % 4, ni = 1 + library % 3;
        read_library_text(random_library(random, nb, ni));
        prepare(drive(random));
        /* the algorithms prepared over this library (top_down's buffering
           takes its units from it) */
        quor_test::quor_streams_of([&] { fanout_opt_init_algorithms(algs, network.get()); });
        current_root_node = a;
        for (int problem = 0; problem < 25; problem++) {
            /* the sinks: all of one polarity, of the other, or mixed */
            int n = 1 + random() % 40, mix = random() % 3;
            std::vector<gate_link_t> sets[2];
            for (int pin = 0; pin < n; pin++) {
                int s = mix == 2 ? (int)(random() % 2) : mix;
                sets[s].push_back({z, pin, load(random), {required(random), required(random)}});
            }
            sink_pair pair(sets[0], sets[1]);
            int polarity = random() % 2;
            delay_set_parameter(a, DELAY_ARRIVAL_RISE, arrival(random));
            delay_set_parameter(a, DELAY_ARRIVAL_FALL, arrival(random));

            fanout_cost_t noalg_cost = {MINUS_INFINITY, 0.0};
            quor_test::quor_streams_of([&] {
                for (int i = 0; i < array_length(algs); i++) {
                    fanout_alg_t* alg = fanout_alg_at(algs, i);
                    if (!alg->on)
                        continue;
                    std::ostringstream where;
                    where << alg->name << ", library " << library << ", problem " << problem;
                    fanout_delay_add_source(a, polarity);
                    int source = first_source();
                    array_t* tree = fanout_tree_alloc();
                    fanout_cost_t cost;
                    if (alg->optimize(pair.pair, tree, &cost)) {
                        served[alg->name]++;
                        fanout_tree_add_edges(tree);
                        EXPECT_EQ(serving_faults(tree, pair.pair, source), "") << where.str();
                        expect_cost_of_tree(cost, tree, where.str());
                        fanout_tree_peephole_optimize(tree, &cost, pair.pair, 0);
                        EXPECT_EQ(serving_faults(tree, pair.pair, source), "") << where.str() << ", peephole";
                        expect_cost_of_tree(cost, tree, where.str() + ", peephole");
                        if (strcmp(alg->name, "noalg") == 0)
                            noalg_cost = cost;
                    }
                    fanout_tree_free(tree, 0);
                    fanout_delay_free_sources();
                }
            });

            /* the search over all of them, "noalg" included */
            fanout_solution_t solution = {{nullptr, nullptr}, {MINUS_INFINITY, 0.0}};
            quor_test::quor_streams_of([&] { fanout_single_source_optimal(a, pair.pair, polarity, &solution); });
            ASSERT_NE(solution.tree[polarity], nullptr) << library << " " << problem;
            EXPECT_FALSE(fanout_opt_is_better_cost(&noalg_cost, &solution.cost)) << library << " " << problem;
            fanout_tree_free(solution.tree[polarity], 0);
        }
        fanout_delay_end();
        prepared = false;
    }
    /* the algorithms built so far serve problems */
    EXPECT_GT(served["noalg"], 0);
    EXPECT_GT(served["bottom_up"], 0);
    EXPECT_GT(served["top_down"], 0);
}

} // namespace
