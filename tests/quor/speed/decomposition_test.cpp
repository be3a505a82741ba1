// Timing-driven decomposition: AND trees that combine the earliest inputs
// first, AND-OR decomposition, the kernel and double-cube divisor searches
// and the decomposition of a node in a subnetwork of its own.
#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <set>

#include "command/command.h"
#include "extract/extract.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

const bool started = quor_test::start_environment_once();

// A network with the given arrival (rise and fall) at some of its inputs,
// its speed arrivals computed under the unit model.
network_ptr with_arrivals(const char* blif, const std::map<std::string, double>& arrivals,
                          speed_options_t* options) {
    network_ptr network = network_of_blif(blif);
    for (const auto& [name, time] : arrivals) {
        node_t* input = node_named(network.get(), name.c_str());
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, time);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, time);
    }
    EXPECT_EQ(speed_delay_trace(network.get(), options), 1);
    return network;
}

// "name:depth" of every input below the node, depth counting the internal
// nodes on the longest path up to and including the node.
std::string input_depths(node_t* node) {
    std::map<std::string, int> depths;
    std::function<void(node_t*, int)> walk = [&](node_t* current, int depth) {
        if (current->type == NODE_PI) {
            depths[current->name] = std::max(depths[current->name], depth);
            return;
        }
        for (int i = 0; i < node_num_fanin(current); i++)
            walk(node_get_fanin(current, i), depth + 1);
    };
    walk(node, 0);
    std::string text;
    for (const auto& [name, depth] : depths)
        text += name + ":" + std::to_string(depth) + " ";
    return text;
}

// The node computing an output.
node_t* driver_of(network_t* network, const char* output) {
    return node_get_fanin(node_named(network, output), 0);
}

int widest_internal_node(network_t* network) {
    int widest = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL) widest =
        std::max(widest, node_num_fanin(node));
    return widest;
}

int single_fanin_nodes(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL && node_num_fanin(node) == 1)
        count++;
    return count;
}

const char* const AND4 = ".model and4\n.inputs a b c d\n.outputs f\n"
                         ".names a b c d f\n1111 1\n.end\n";
// A kernel (a+b)(c+d) beside a single literal.
const char* const KERNEL_AND_LITERAL = ".model kern\n.inputs a b c d e\n.outputs f\n"
                                       ".names a b c d e f\n1-1-- 1\n1--1- 1\n-11-- 1\n"
                                       "-1-1- 1\n----1 1\n.end\n";
// Cubes with complemented literals and a single-literal cube.
const char* const MIXED_CUBES = ".model mixed\n.inputs a b c d e\n.outputs f\n"
                                ".names a b c d e f\n11--- 1\n--01- 1\n----1 1\n0-0-0 1\n.end\n";

TEST(AndDecomposition, EarliestInputsMeetFirst) {
    struct tree_case {
        std::map<std::string, double> arrivals;
        const char* depths;
    } cases[] = {
        {{{"a", 3}, {"b", 0}, {"c", 2}, {"d", 1}}, "a:1 b:3 c:2 d:3 "},
        {{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}, "a:3 b:3 c:2 d:1 "},
        // equal arrivals: the first in fanin order is the best, the next the
        // second; the pair arrives later than the two inputs left
        {{}, "a:2 b:2 c:2 d:2 "},
        {{{"a", 5}, {"b", 5}, {"c", 5}, {"d", 0}}, "a:2 b:2 c:2 d:2 "},
        {{{"a", 0}, {"b", 0}, {"c", 2}, {"d", 3}}, "a:3 b:3 c:2 d:1 "},
    };
    for (const tree_case& c : cases) {
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        network_ptr network = with_arrivals(AND4, c.arrivals, &options);
        std::string before = functions_of(network.get());
        node_t* f = driver_of(network.get(), "f");
        ASSERT_EQ(speed_and_decomp(network.get(), f, &options, 0), 1);
        EXPECT_EQ(input_depths(f), c.depths);
        EXPECT_EQ(widest_internal_node(network.get()), 2);
        EXPECT_EQ(functions_of(network.get()), before);
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
        /* the new nodes are timed: the root arrives one unit after its later fanin */
        delay_time_t arrival;
        speed_delay_arrival_time(f, &options, &arrival);
        double latest = 0;
        for (const auto& [name, time] : c.arrivals)
            latest = std::max(latest, time);
        EXPECT_GE(arrival.rise, latest + 1);
    }
}

// A cube f over `literals` inputs, read in shuffled order and mixed phases,
// beside a node g sharing some of its inputs (so the inputs feed other
// nodes too); with `internal_fanin` one of f's fanins is a node m reading
// two inputs.
std::string wide_cube_blif(int literals, bool internal_fanin) {
    std::vector<std::string> inputs;
    for (int i = 0; i < literals; i++)
        inputs.push_back("x" + std::to_string(i));
    std::string blif = ".model wide\n.inputs";
    for (const std::string& name : inputs)
        blif += " " + name;
    blif += "\n.outputs f g\n.names x0 x2 g\n1- 1\n-1 1\n";
    if (internal_fanin) {
        blif += ".names x0 x1 m\n11 1\n";
        inputs[1] = "m";
    }
    std::shuffle(inputs.begin(), inputs.end(), std::mt19937(literals));
    std::string row;
    blif += ".names";
    for (int i = 0; i < literals; i++) {
        blif += " " + inputs[i];
        row += i % 3 == 1 ? '0' : '1';
    }
    return blif + " f\n" + row + " 1\n.end\n";
}

// What a decomposition leaves in the network, node by node in the network's
// order, nodes named by position (the two routes name their new nodes
// apart): type, terminal names, fanins, the cover word by word with its
// flags, the fanout records, the stored arrivals and loads.
std::string network_state(network_t* network) {
    std::map<node_t*, int> position;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) position.emplace(node, (int)position.size());
    std::string state;
    foreach_node(network, gen, node) {
        state += "\n" + std::to_string(node->type) + " ";
        if (node->type != NODE_INTERNAL)
            state += node->name;
        state += " fanins";
        for (int i = 0; i < node->nin; i++)
            state += " " + std::to_string(position[node->fanin[i]]);
        if (node->F) {
            state += " cover " + std::to_string(node->F->count) + "x" +
                     std::to_string(node->F->set_words) + "/" + std::to_string(node->F->sf_size) +
                     " active " + std::to_string(node->F->active_sets) + ":";
            for (int c = 0; c < node->F->count; c++)
                for (int w = 0; w < node->F->set_words; w++)
                    state += " " + std::to_string(sf_set(node->F, c)[w]);
        }
        state += " flags " + std::to_string(node->fanins_distinct) +
                 std::to_string(node->cover_minimal) + " fanouts";
        lsGen_t* fanouts;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(node, fanouts, fanout, pin) state +=
            " " + std::to_string(position[fanout]) + ":" + std::to_string(pin);
        char times[96];
        snprintf(times, sizeof times, " arrival %g %g load %g",
                 delay_get_parameter(node, DELAY_ARRIVAL_RISE),
                 delay_get_parameter(node, DELAY_ARRIVAL_FALL), delay_load(node));
        state += times;
    }
    return state;
}

// The AND tree built directly leaves the network (nodes, covers bit for bit,
// fanout lists, arrivals, loads and messages) as pairing through the cover
// algebra does.
TEST(AndDecomposition, DirectTreeEqualsTheAlgebra) {
    struct tree_case {
        int literals;
        delay_model_t model;
        bool internal_fanin;
        bool untimed_fanin; // m's arrival cleared: every read of it warns
        bool flags_unset;   // f's cover not known to be minimal, nor its fanins distinct
    } cases[] = {
        {3, DELAY_MODEL_UNIT, false, false, false},
        {4, DELAY_MODEL_UNIT_FANOUT, false, false, true},
        {9, DELAY_MODEL_UNIT, true, false, false},
        {40, DELAY_MODEL_UNIT_FANOUT, true, false, false},
        {40, DELAY_MODEL_UNIT, true, true, false},
        {300, DELAY_MODEL_UNIT, false, false, true},
        {300, DELAY_MODEL_UNIT_FANOUT, true, false, false},
    };
    for (const tree_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.literals) + " literals, model " + std::to_string(c.model));
        speed_options_t options = options_for(c.model);
        std::string result[2], messages[2];
        for (int direct : {0, 1}) {
            network_ptr network = network_of_blif(wide_cube_blif(c.literals, c.internal_fanin).c_str());
            lsGen_t* gen;
            node_t* input;
            int i = 0;
            foreach_primary_input(network.get(), gen, input) {
                delay_set_parameter(input, DELAY_ARRIVAL_RISE, (i * 7) % 3);
                delay_set_parameter(input, DELAY_ARRIVAL_FALL, (i++ * 5) % 3);
            }
            ASSERT_EQ(speed_delay_trace(network.get(), &options), 1);
            if (c.untimed_fanin)
                speed_reset_arrival_time(node_named(network.get(), "m"));
            node_t* f = driver_of(network.get(), "f");
            if (c.flags_unset)
                f->fanins_distinct = f->cover_minimal = 0;
            messages[direct] = quor_streams_of([&] {
                if (direct) {
                    speed_and_decomp(network.get(), f, &options, 0);
                    return;
                }
                while (node_num_literal(f) > 2)
                    speed_pair_by_substitution(network.get(), f, &options);
                delay_time_t arrival;
                speed_single_level_update(f, &options, &arrival);
            }).first;
            result[direct] = network_state(network.get());
            EXPECT_EQ(widest_internal_node(network.get()), 2);
            EXPECT_EQ(network_check(network.get()), 1) << error_string();
        }
        EXPECT_EQ(result[1], result[0]);
        EXPECT_EQ(messages[1], messages[0]);
        EXPECT_EQ(messages[0].empty(), !c.untimed_fanin);
    }
}

TEST(AndDecomposition, SmallNodesAndInversion) {
    struct small_case {
        const char* rows; // the cover of f over a b
        int invert;
        node_function_t function; // f's function afterwards
        int internal;             // internal nodes afterwards
        const char* table;        // f's truth table over a b afterwards
    } cases[] = {
        {"11 1\n", 0, FUNC_AND, 1, "0001"},
        {"11 1\n", 1, FUNC_INV, 2, "1110"}, // an AND and an inverter of it
        {"0- 1\n", 1, FUNC_BUF, 1, "0011"},
        {"", 1, FUNC_ONE, 1, "1111"}, // a constant is only complemented
        {"", 0, FUNC_ZERO, 1, "0000"},
    };
    for (const small_case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " invert " + std::to_string(c.invert));
        std::string blif =
            std::string(".model s\n.inputs a b\n.outputs f\n.names a b f\n") + c.rows + ".end\n";
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        network_ptr network = with_arrivals(blif.c_str(), {}, &options);
        node_t* f = driver_of(network.get(), "f");
        ASSERT_EQ(speed_and_decomp(network.get(), f, &options, c.invert), 1);
        EXPECT_EQ(node_function(f), c.function);
        EXPECT_EQ(network_num_internal(network.get()), c.internal);
        EXPECT_EQ(functions_of(network.get()), std::string("f=") + c.table + " ");
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
    }
}

TEST(AndOrDecomposition, TwoInputLogicOfTheSameFunction) {
    for (int add_inv : {0, 1}) {
        SCOPED_TRACE("add_inv " + std::to_string(add_inv));
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.add_inv = add_inv;
        network_ptr network = with_arrivals(MIXED_CUBES, {{"e", 4}}, &options);
        std::string before = functions_of(network.get());
        node_t* f = driver_of(network.get(), "f");
        ASSERT_EQ(speed_and_or_decomp(network.get(), f, &options), 1);
        EXPECT_EQ(functions_of(network.get()), before);
        EXPECT_EQ(widest_internal_node(network.get()), 2);
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
        /* the root inverts an AND; the single-literal cube stays a node of
           its own only with explicit inverters */
        EXPECT_EQ(node_function(f), FUNC_INV);
        EXPECT_EQ(single_fanin_nodes(network.get()), add_inv ? 2 : 1);
    }
}

TEST(AndOrDecomposition, BuffersAndInvertersMoveIntoTheirFanouts) {
    network_ptr network = network_of_blif(".model ph\n.inputs a b\n.outputs f g\n"
                                          ".names a n\n0 1\n.names n b f\n11 1\n"
                                          ".names b m\n1 1\n.names m g\n0 1\n.end\n");
    std::string before = functions_of(network.get());
    speed_adjust_phase(network.get());
    EXPECT_EQ(functions_of(network.get()), before);
    EXPECT_EQ(network_check(network.get()), 1) << error_string();
    /* n goes into f; m into its inverter; the inverter driving g stays */
    EXPECT_EQ(network_find_node(network.get(), "n"), nullptr);
    EXPECT_EQ(network_find_node(network.get(), "m"), nullptr);
    EXPECT_EQ(network_num_internal(network.get()), 2);
}

TEST(DivisorDecomposition, CandidateValuesAndTheCriticalityLimit) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_ptr network =
        with_arrivals(KERNEL_AND_LITERAL, {{"a", 2}, {"b", 4}, {"e", 10}}, &options);
    node_t* f = driver_of(network.get(), "f");
    auto literal = [&](const char* name) {
        return node_literal(node_named(network.get(), name), 1);
    };
    auto sum = [&](const char* x, const char* y) {
        node_t *p = literal(x), *q = literal(y);
        node_t* s = node_or(p, q);
        node_free(p);
        node_free(q);
        return s;
    };
    struct value_case {
        node_t* divisor;
        node_t* quotient;
        double t, a;
    } cases[] = {
        {sum("a", "b"), sum("c", "d"), 0.1 * 2 + 0.9 * 4, 2},
        {sum("c", "d"), sum("a", "b"), 0.0, 2},
        {sum("a", "b"), node_constant(0), 0.1 * 2 + 0.9 * 4, 0},
        {literal("e"), sum("a", "b"), 10000.0, 10000.0}, // too few fanins to divide
    };
    for (const value_case& c : cases) {
        double t, a;
        node_evaluate(c.divisor, c.quotient, &options, &t, &a);
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(a, c.a);
        node_free(c.divisor);
        node_free(c.quotient);
    }

    /* attempt 0 sits just below the latest input, every further one 5% of
       the spread lower; inputs arriving together give no limit */
    EXPECT_DOUBLE_EQ(speed_criticality_limit(f, &options, 0), 10 - 10 * 0.0001);
    EXPECT_DOUBLE_EQ(speed_criticality_limit(f, &options, 2), 10 - 10 * 0.1001);
    network_ptr level = with_arrivals(KERNEL_AND_LITERAL, {}, &options);
    EXPECT_EQ(speed_criticality_limit(driver_of(level.get(), "f"), &options, 0), 10000.0);
}

// One of the divisor searches run on a node of a network.
using divisor_search_t = int (*)(network_t*, node_t*, speed_options_t*, int);

// A node of `cubes` distinct random cubes of `size` literals over n inputs
// (cubes of one size never contain one another), the inputs arriving at
// 0 to 9.
std::string random_cover_blif(int n, int cubes, int size, unsigned seed) {
    std::mt19937 random(seed);
    std::set<std::string> rows;
    while ((int)rows.size() < cubes) {
        std::string row(n, '-');
        for (int placed = 0; placed < size;) {
            int i = (int)(random() % n);
            if (row[i] == '-') {
                row[i] = random() % 3 == 0 ? '0' : '1';
                placed++;
            }
        }
        rows.insert(row);
    }
    std::string blif = ".model r\n.inputs", names = ".names";
    for (int i = 0; i < n; i++) {
        blif += " x" + std::to_string(i);
        names += " x" + std::to_string(i);
    }
    blif += "\n.outputs f\n" + names + " f\n";
    for (const std::string& row : rows)
        blif += row + " 1\n";
    return blif + ".end\n";
}

// Every kernel and subkernel of a node priced on masks and through its
// nodes, as the search would price it.
struct pricing_check_t {
    node_t* node;
    speed_options_t* options;
    double limit;
    speed_kernel_pricing_t pricing;
    int priced = 0, kernels = 0;
};

int check_kernel_price(node_t* kernel, node_t* cokernel, void* arg) {
    pricing_check_t* check = (pricing_check_t*)arg;
    check->kernels++;
    speed_kernel_price_t price;
    if (speed_kernel_price(check->pricing, kernel, &price)) {
        check->priced++;
        /* through the nodes */
        speed_kernel_price_t expected;
        if (check->options->del_crit_cubes)
            speed_del_critical_cubes(kernel, check->options, check->limit);
        node_t* remainder = nullptr;
        node_t* quotient = node_function(kernel) == FUNC_ZERO
                               ? nullptr
                               : node_div(check->node, kernel, &remainder);
        if (quotient && node_function(quotient) != FUNC_ONE) {
            if (check->options->del_crit_cubes)
                speed_del_critical_cubes(quotient, check->options, check->limit);
            expected.candidates = 2;
            node_evaluate(kernel, quotient, check->options, &expected.kernel_t, &expected.kernel_a);
            if (node_function(quotient) == FUNC_ZERO)
                expected.quotient_t = expected.quotient_a = 10000.0;
            else
                node_evaluate(quotient, kernel, check->options, &expected.quotient_t,
                              &expected.quotient_a);
        }
        EXPECT_EQ(price.candidates, expected.candidates) << node_num_cube(kernel) << " cubes";
        if (price.candidates == 2 && expected.candidates == 2) {
            EXPECT_EQ(price.kernel_t, expected.kernel_t);
            EXPECT_EQ(price.kernel_a, expected.kernel_a);
            EXPECT_EQ(price.quotient_t, expected.quotient_t);
            EXPECT_EQ(price.quotient_a, expected.quotient_a);
        }
        if (quotient)
            node_free(quotient);
        if (remainder)
            node_free(remainder);
    }
    node_free(kernel);
    node_free(cokernel);
    return 1;
}

// A kernel handed over as cubes is priced as its node is.
int check_cubes_price(const ex_kernel_cubes_t* kernel, void* arg) {
    pricing_check_t* check = (pricing_check_t*)arg;
    node_t* node = ex_kernel_cubes_to_node(check->node, kernel);
    speed_kernel_price_t by_cubes, by_node;
    bool priced = speed_kernel_price_cubes(check->pricing, kernel, &by_cubes);
    EXPECT_EQ(priced, speed_kernel_price(check->pricing, node, &by_node));
    if (priced) {
        EXPECT_EQ(by_cubes.candidates, by_node.candidates);
        if (by_cubes.candidates == 2) {
            EXPECT_EQ(by_cubes.kernel_t, by_node.kernel_t);
            EXPECT_EQ(by_cubes.kernel_a, by_node.kernel_a);
            EXPECT_EQ(by_cubes.quotient_t, by_node.quotient_t);
            EXPECT_EQ(by_cubes.quotient_a, by_node.quotient_a);
        }
    }
    node_free(node);
    return 1;
}

// A random node (cubes of one size over inputs arriving at 0 to 9) set up
// for pricing under a lateness limit.
struct pricing_case {
    int inputs, cubes, size;
    double limit; // inputs arriving later are late
    int del_crit_cubes;
    unsigned seed;
};

void for_each_priced_node(const std::vector<pricing_case>& cases,
                          const std::function<void(pricing_check_t&)>& check_node) {
    for (const pricing_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cubes) + " cubes, limit " + std::to_string(c.limit));
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.del_crit_cubes = c.del_crit_cubes;
        std::map<std::string, double> arrivals;
        for (int i = 0; i < c.inputs; i++)
            arrivals["x" + std::to_string(i)] = (i * 7) % 10;
        network_ptr network = with_arrivals(
            random_cover_blif(c.inputs, c.cubes, c.size, c.seed).c_str(), arrivals, &options);
        pricing_check_t check{driver_of(network.get(), "f"), &options, c.limit, {}};
        ASSERT_TRUE(speed_kernel_pricing_init(check.node, &options, c.limit, &check.pricing));
        check_node(check);
    }
}

// Kernels priced on literal masks get the figures their nodes get: the
// kernel and the quotient reduced to cubes on early inputs, division,
// delay estimates and literal savings; kernels handed over as cubes the
// figures of their nodes.
TEST(DivisorDecomposition, KernelsPricedOnMasksAsThroughTheirNodes) {
    std::vector<pricing_case> cases = {
        {6, 12, 2, 10000.0, 1, 12}, {8, 30, 3, 5.5, 1, 30}, {10, 60, 4, 7.5, 1, 60},
        {10, 60, 4, 3.5, 0, 60},    {12, 80, 5, 8.5, 1, 80},
        /* masks of two and of four words */
        {40, 60, 5, 5.5, 1, 60},    {70, 90, 4, 6.5, 1, 90},
    };
    for_each_priced_node(cases, [](pricing_check_t& check) {
        ex_kernel_gen(check.node, check_kernel_price, &check);
        ex_subkernel_gen(check.node, check_kernel_price, 0, &check);
        EXPECT_GT(check.priced, check.kernels / 2);
        ex_kernel_cubes_gen(check.node, check_cubes_price, &check);
        ex_subkernel_cubes_gen(check.node, check_cubes_price, 0, &check);
    });
}

// Every double-cube divisor of a node priced on masks and through its nodes.
struct twocube_check_t {
    pricing_check_t* check;
    int priced = 0, offered = 0, divisors = 0;
};

void expect_same_2c_price(const speed_2c_price_t& got, const speed_2c_price_t& expected) {
    EXPECT_EQ(got.offered, expected.offered);
    if (got.offered && expected.offered) {
        EXPECT_EQ(got.divisor_t, expected.divisor_t);
        EXPECT_EQ(got.divisor_a, expected.divisor_a);
        EXPECT_EQ(got.quotient_t, expected.quotient_t);
        EXPECT_EQ(got.quotient_a, expected.quotient_a);
    }
}

// An offered divisor priced from its cubes, from its node and through the
// nodes.
int check_2c_price(const fx_2c_offer_t* offer, void**, void* arg) {
    twocube_check_t* twocube = (twocube_check_t*)arg;
    pricing_check_t* check = twocube->check;
    twocube->divisors++;
    node_t* divisor = fx_2c_offer_node(offer);
    speed_2c_price_t by_cubes, by_masks, by_nodes;
    bool priced = speed_2c_price_cubes(check->pricing, &offer->cubes, &by_cubes);
    EXPECT_EQ(priced, speed_2c_price(check->pricing, divisor, &by_masks));
    if (priced) {
        twocube->priced++;
        speed_2c_price_by_nodes(check->node, divisor, check->options, check->limit, &by_nodes);
        expect_same_2c_price(by_cubes, by_nodes);
        expect_same_2c_price(by_masks, by_nodes);
        twocube->offered += by_nodes.offered;
    }
    node_free(divisor);
    return 1;
}

// Double-cube divisors priced on literal masks get the figures their nodes
// get: both reduced to cubes on early inputs, divided, evaluated, divisors
// of one early fanin and quotients of one early fanin or the constant 1
// not offered.
TEST(DivisorDecomposition, DoubleCubeDivisorsPricedOnMasksAsThroughTheirNodes) {
    std::vector<pricing_case> cases = {
        {5, 10, 2, 10000.0, 1, 11}, {6, 14, 2, 5.5, 1, 15}, {8, 30, 3, 5.5, 1, 31},
        {8, 30, 3, 5.5, 0, 31},     {10, 60, 4, 7.5, 1, 61}, {12, 80, 3, 2.5, 1, 81},
        /* masks of two words */
        {40, 60, 3, 5.5, 1, 61},
    };
    for_each_priced_node(cases, [](pricing_check_t& check) {
        twocube_check_t twocube{&check};
        EXPECT_EQ(fx_2c_kernel_best_of_offers(check.node, check_2c_price, &twocube), nullptr);
        EXPECT_EQ(twocube.priced, twocube.divisors);
        EXPECT_GT(twocube.offered, 0);
    });
}

TEST(DivisorDecomposition, LateInputsStayNearTheOutput) {
    struct search_case {
        const char* name;
        divisor_search_t search;
        const char* blif;
        std::map<std::string, double> arrivals;
        int del_crit_cubes;
        int add_inv;
        const char* late; // an input that must end within two levels of f
    } cases[] = {
        {"kernel", speed_decomp_network, KERNEL_AND_LITERAL, {{"e", 10}}, 1, 0, "e"},
        {"kernel", speed_decomp_network, KERNEL_AND_LITERAL, {{"e", 10}}, 0, 0, "e"},
        {"kernel", speed_decomp_network, KERNEL_AND_LITERAL, {{"e", 10}}, 1, 1, nullptr},
        {"kernel", speed_decomp_network, KERNEL_AND_LITERAL, {}, 1, 0, nullptr},
        {"kernel", speed_decomp_network, MIXED_CUBES, {{"a", 3}}, 1, 0, nullptr},
        {"kernel", speed_decomp_network, AND4, {{"d", 1}}, 1, 0, nullptr},
        {"2c", speed_2c_decomp, KERNEL_AND_LITERAL, {{"e", 10}}, 1, 0, "e"},
        {"2c", speed_2c_decomp, KERNEL_AND_LITERAL, {{"e", 10}}, 0, 0, "e"},
        {"2c", speed_2c_decomp, KERNEL_AND_LITERAL, {{"e", 10}}, 1, 1, nullptr},
        {"2c", speed_2c_decomp, KERNEL_AND_LITERAL, {}, 1, 0, nullptr},
        {"2c", speed_2c_decomp, MIXED_CUBES, {{"a", 3}}, 1, 0, nullptr},
        {"2c", speed_2c_decomp, AND4, {{"d", 1}}, 1, 0, nullptr},
    };
    for (const search_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.blif + " del_crit_cubes " +
                     std::to_string(c.del_crit_cubes) + " add_inv " + std::to_string(c.add_inv));
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.del_crit_cubes = c.del_crit_cubes;
        options.add_inv = c.add_inv;
        network_ptr network = with_arrivals(c.blif, c.arrivals, &options);
        std::string before = functions_of(network.get());
        node_t* f = driver_of(network.get(), "f");
        ASSERT_EQ(c.search(network.get(), f, &options, 0), 1);
        EXPECT_EQ(functions_of(network.get()), before);
        EXPECT_EQ(widest_internal_node(network.get()), 2);
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
        if (c.late) {
            std::string depths = input_depths(f);
            EXPECT_NE(depths.find(std::string(c.late) + ":2 "), std::string::npos) << depths;
        }
    }
}

TEST(DivisorDecomposition, DebugTraceNamesTheChoices) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.debug = 1;
    for (divisor_search_t search : {speed_decomp_network, speed_2c_decomp}) {
        network_ptr network = with_arrivals(KERNEL_AND_LITERAL, {{"e", 10}}, &options);
        node_t* f = driver_of(network.get(), "f");
        std::string out = quor_streams_of([&] { search(network.get(), f, &options, 0); }).first;
        EXPECT_EQ(out.rfind("   Decomposing node \n", 0), 0u) << out;
        EXPECT_NE(out.find("\tInput arrival times \n\ta at 0.00 , b at 0.00 , c at 0.00 , \n\td at "
                           "0.00 , e at 10.00, \n"),
                  std::string::npos)
            << out;
        EXPECT_NE(
            out.find(search == speed_2c_decomp ? "\tBest 2c-kernel is  " : "\tBest divisor is  "),
            std::string::npos)
            << out;
    }
}

// A decomposition array spliced into the network in place of the node (the
// new nodes added from the inputs' side, the node's readers moved to the new
// root); the terminal copies are freed.
void splice(network_t* network, node_t* node, array_t* copies) {
    std::vector<node_t*> internal, terminals;
    for (int i = 0; i < array_length(copies); i++) {
        node_t* copy = array_item(node_t*, copies, i);
        (copy->type == NODE_INTERNAL ? internal : terminals).push_back(copy);
    }
    for (auto copy = internal.rbegin(); copy != internal.rend(); ++copy) {
        FREE((*copy)->name);
        FREE((*copy)->short_name);
        network_add_node(network, *copy);
    }
    for (node_t* fanout : node_fanouts(node))
        node_patch_fanin(fanout, node, array_item(node_t*, copies, 1));
    network_delete_node(network, node);
    for (node_t* terminal : terminals)
        node_free(terminal);
    array_free(copies);
}

TEST(NodeDecomposition, BestAttemptComesBackAsNewNodes) {
    loaded_library library;
    struct attempts_case {
        int num_tries;
        int add_inv;
        delay_model_t model;
    } cases[] = {
        {1, 0, DELAY_MODEL_UNIT},   {3, 0, DELAY_MODEL_UNIT},
        {3, 1, DELAY_MODEL_UNIT},   {0, 0, DELAY_MODEL_UNIT}, // no attempt asked for: one is made
        {3, 0, DELAY_MODEL_MAPPED},                           // timed with the cached library gates
    };
    for (const attempts_case& c : cases) {
        SCOPED_TRACE("num_tries " + std::to_string(c.num_tries) + " add_inv " +
                     std::to_string(c.add_inv) + " model " + std::to_string(c.model));
        speed_options_t options = options_for(c.model);
        options.num_tries = c.num_tries;
        options.add_inv = c.add_inv;
        speed_set_delay_data(&options, 0);
        network_ptr network =
            with_arrivals(KERNEL_AND_LITERAL, {{"a", 1}, {"c", 3}, {"e", 6}}, &options);
        std::string before = functions_of(network.get());
        node_t* f = driver_of(network.get(), "f");
        array_t* copies = speed_decomp(f, &options, 1);
        ASSERT_NE(copies, nullptr);
        EXPECT_EQ(array_item(node_t*, copies, 0)->type, NODE_PO);
        EXPECT_EQ(array_item(node_t*, copies, 1)->type, NODE_INTERNAL);
        EXPECT_EQ(options.library_accl, 0);
        splice(network.get(), f, copies);
        EXPECT_EQ(network_check(network.get()), 1) << error_string();
        EXPECT_EQ(functions_of(network.get()), before);
        EXPECT_EQ(widest_internal_node(network.get()), 2);
    }

    /* the same with default options for a weight and a model */
    network_ptr network = network_of_blif(MIXED_CUBES);
    std::string before = functions_of(network.get());
    EXPECT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    node_t* f = driver_of(network.get(), "f");
    splice(network.get(), f, speed_decomp_interface(f, 0.5, DELAY_MODEL_UNIT));
    EXPECT_EQ(functions_of(network.get()), before);
    EXPECT_EQ(widest_internal_node(network.get()), 2);
}

TEST(NodeDecomposition, DebugListsEveryAttemptAndTheBest) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.num_tries = 3;
    options.debug = 1;
    network_ptr network = with_arrivals(KERNEL_AND_LITERAL, {{"a", 1}, {"e", 6}}, &options);
    node_t* f = driver_of(network.get(), "f");
    array_t* copies = nullptr;
    std::pair<std::string, std::string> texts;
    {
        /* an alias of the interpreter never runs from inside the engine */
        network_t* scratch = network_alloc();
        com_execute(&scratch, "alias p echo ALIAS-RAN");
        texts = quor_streams_of([&] { copies = speed_decomp(f, &options, 1); });
        com_execute(&scratch, "unalias p");
        network_free(scratch);
    }
    std::string out = texts.first;
    splice(network.get(), f, copies);

    /* "i => delay" per attempt (between the attempts' traces), then the
       first attempt of the least delay */
    std::vector<double> delays;
    std::regex attempt("([0-9]) => ([0-9.]+)\t");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), attempt);
         it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(std::stoi((*it)[1]), (int)delays.size());
        delays.push_back(std::stod((*it)[2]));
    }
    ASSERT_EQ(delays.size(), 3u) << out;
    std::smatch best;
    ASSERT_TRUE(std::regex_search(out, best, std::regex(" BEST is ([0-9])\n"))) << out;
    EXPECT_EQ(std::stoi(best[1]), std::min_element(delays.begin(), delays.end()) - delays.begin());
    /* the decomposed copy follows, printed as `print` prints it */
    size_t header = out.find("After decomposition ----- \n");
    ASSERT_NE(header, std::string::npos);
    std::string listing = out.substr(header);
    EXPECT_NE(listing.find(" = "), std::string::npos) << listing;
    EXPECT_EQ(out.find("ALIAS-RAN"), std::string::npos);
    EXPECT_EQ(texts.second.find("unknown command"), std::string::npos) << texts.second;
}

} // namespace
