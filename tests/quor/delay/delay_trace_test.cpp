// The timing analysis: traces of small networks under the unit models, the
// delay errors that end an analysis (also one nested in another), the
// latest output and the queries between analyses.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "delay/delay_internal.h"
#include "delay_test_support.h"
#include "error/error.h"
#include "network/network_internal.h"
#include "util/util.h"

namespace {

using namespace delay_test;

// Google Test makes a new fixture object for each test, so SetUp runs each time, but the static
// flag in start_delay lets the registration happen only once in the process.
class DelayTrace : public testing::Test {
  protected:
    void SetUp() override { start_delay(); }
};

// One row of the table test. build makes a fresh network that the test loop frees, and times is
// the whole text expected from times_of, so the order of the nodes in the network's list counts as
// well as their times.
struct TraceCase {
    const char* what;
    std::function<network_t*()> build;
    delay_model_t model;
    const char* times;
};

// The chain with parameters set on it first.
std::function<network_t*()> chain_with(std::function<void(network_t*)> set) {
    // set is captured by copy, because the returned function is called only after chain_with has
    // returned and its parameter is gone.
    return [set] {
        // The chain is complete before set runs, so set may look up nodes by name, as the case
        // that gives out its own required time does.
        network_t* network = inverter_chain();
        set(network);
        return network;
    };
}

// Under the unit model each inverter adds 1, and the load counts gate inputs only, so x3, read
// just by an output, has load 0. With no required time given, out is required at its own arrival,
// 3, and the slack is 0 all the way back. The nested-analysis test expects this text too.
const char unit_chain_times[] = "a a=(0 0) q=(0 0) s=(0 0) l=1\n"
                                "x1 a=(1 1) q=(1 1) s=(0 0) l=1\n"
                                "x2 a=(2 2) q=(2 2) s=(0 0) l=1\n"
                                "x3 a=(3 3) q=(3 3) s=(0 0) l=0\n"
                                "out a=(3 3) q=(3 3) s=(0 0) l=0\n";

TEST_F(DelayTrace, TimesOfSmallNetworks) {
    const TraceCase cases[] = {
        {"unit model, an input without settings driving three inverters", inverter_chain,
         DELAY_MODEL_UNIT, unit_chain_times},
        {"unit-fanout model: the input arrives at 0.2 x (1.0 + wire load), each inverter adds "
         "1.0 + 0.2 x its load",
         chain_with(
             [](network_t* n) { delay_set_default_parameter(n, DELAY_WIRE_LOAD_SLOPE, 0.5); }),
         DELAY_MODEL_UNIT_FANOUT,
         "a a=(0.3 0.3) q=(0.3 0.3) s=(0 0) l=1.5\n"
         "x1 a=(1.6 1.6) q=(1.6 1.6) s=(0 0) l=1.5\n"
         "x2 a=(2.9 2.9) q=(2.9 2.9) s=(0 0) l=1.5\n"
         "x3 a=(4 4) q=(4 4) s=(0 0) l=0.5\n"
         "out a=(4 4) q=(4 4) s=(0 0) l=0\n"},
        {"unit-fanout model: an output without a load of its own drives the default",
         chain_with(
             [](network_t* n) { delay_set_default_parameter(n, DELAY_DEFAULT_OUTPUT_LOAD, 3.0); }),
         DELAY_MODEL_UNIT_FANOUT,
         "a a=(0.2 0.2) q=(0.2 0.2) s=(0 0) l=1\n"
         "x1 a=(1.4 1.4) q=(1.4 1.4) s=(0 0) l=1\n"
         "x2 a=(2.6 2.6) q=(2.6 2.6) s=(0 0) l=1\n"
         "x3 a=(4.2 4.2) q=(4.2 4.2) s=(0 0) l=3\n"
         "out a=(4.2 4.2) q=(4.2 4.2) s=(0 0) l=0\n"},
        {"unit-fanout model: a node read by a gate and an output drives the gate's input and "
         "the output's default load",
         [] {
             network_t* network = network_alloc();
             node_t* x = add_internal(network, "x", {add_input(network, "a")}, {"0"});
             add_output(network, add_internal(network, "y", {x}, {"0"}), "o1");
             // This second reader brings x's load to 1 + 3 = 4, so x arrives at 0.2 + 1 + 0.8 = 2.
             // Both outputs are required at the latest output arrival, 3.6, which leaves o2 a
             // slack of 1.6, while x keeps the tighter 3.6 - 1.6 = 2 that comes back through y.
             add_output(network, x, "o2");
             delay_set_default_parameter(network, DELAY_DEFAULT_OUTPUT_LOAD, 3.0);
             return network;
         },
         DELAY_MODEL_UNIT_FANOUT,
         "a a=(0.2 0.2) q=(0.2 0.2) s=(0 0) l=1\n"
         "x a=(2 2) q=(2 2) s=(0 0) l=4\n"
         "y a=(3.6 3.6) q=(3.6 3.6) s=(0 0) l=3\n"
         "o1 a=(3.6 3.6) q=(3.6 3.6) s=(0 0) l=0\n"
         "o2 a=(2 2) q=(3.6 3.6) s=(1.6 1.6) l=0\n"},
        {"an inverting input takes its rise arrival from the fanin's fall",
         [] {
             network_t* network = network_alloc();
             node_t* a = add_input(network, "a");
             // The edges are set far apart so that a swap shows: x rises at 5 + 1 = 6 and falls at
             // 1 + 1 = 2. The required time is the later edge, 6, for both edges, so going back a
             // is required at 5 and has slack 4 on its rise and 0 on its fall.
             delay_set_parameter(a, DELAY_ARRIVAL_RISE, 1.0);
             delay_set_parameter(a, DELAY_ARRIVAL_FALL, 5.0);
             add_output(network, add_internal(network, "x", {a}, {"0"}), "out");
             return network;
         },
         DELAY_MODEL_UNIT,
         "a a=(1 5) q=(5 5) s=(4 0) l=1\n"
         "x a=(6 2) q=(6 6) s=(0 4) l=0\n"
         "out a=(6 2) q=(6 6) s=(0 4) l=0\n"},
        {"a binate input takes the later of its fanin's edges",
         [] {
             network_t* network = network_alloc();
             node_t* a = add_input(network, "a");
             node_t* b = add_input(network, "b");
             delay_set_parameter(a, DELAY_ARRIVAL_RISE, 1.0);
             delay_set_parameter(a, DELAY_ARRIVAL_FALL, 5.0);
             // The cubes 10 and 01 use each input both true and complemented, so either edge of a
             // can cause either edge of y. Both edges of y therefore arrive at max(1, 5) + 1 = 6,
             // and b, at 0, never decides.
             add_output(network, add_internal(network, "y", {a, b}, {"10", "01"}), "out");
             return network;
         },
         DELAY_MODEL_UNIT,
         "a a=(1 5) q=(5 5) s=(4 0) l=1\n"
         "b a=(0 0) q=(5 5) s=(5 5) l=1\n"
         "y a=(6 6) q=(6 6) s=(0 0) l=0\n"
         "out a=(6 6) q=(6 6) s=(0 0) l=0\n"},
        {"a constant node arrives at minus infinity",
         [] {
             network_t* network = network_alloc();
             // A node without fanins has no arrival to take a maximum over, so it keeps the
             // starting value of minus infinity. The slack is still 0, because DELAY_INFINITY is a
             // finite number and equal values cancel.
             node_t* c = node_constant(1);
             c->name = util_strsav("c");
             network_add_node(network, c);
             add_output(network, c, "out");
             return network;
         },
         DELAY_MODEL_UNIT,
         "c a=(-INF -INF) q=(-INF -INF) s=(0 0) l=0\n"
         "out a=(-INF -INF) q=(-INF -INF) s=(0 0) l=0\n"},
        {"a default required time with only the rise given is ignored",
         chain_with([](network_t* n) {
             // Only one edge is set, so the result must be the same text as for a chain with no
             // required time at all.
             delay_set_default_parameter(n, DELAY_DEFAULT_REQUIRED_RISE, 10.0);
         }),
         DELAY_MODEL_UNIT, unit_chain_times},
        {"a default required time with both edges given", chain_with([](network_t* n) {
             // With both edges set, 10 replaces the latest arrival as the starting point: x3 is
             // required at 10, x2 at 9, x1 at 8 and a at 7, a slack of 7 at each node.
             delay_set_default_parameter(n, DELAY_DEFAULT_REQUIRED_RISE, 10.0);
             delay_set_default_parameter(n, DELAY_DEFAULT_REQUIRED_FALL, 10.0);
         }),
         DELAY_MODEL_UNIT,
         "a a=(0 0) q=(7 7) s=(7 7) l=1\n"
         "x1 a=(1 1) q=(8 8) s=(7 7) l=1\n"
         "x2 a=(2 2) q=(9 9) s=(7 7) l=1\n"
         "x3 a=(3 3) q=(10 10) s=(7 7) l=0\n"
         "out a=(3 3) q=(10 10) s=(7 7) l=0\n"},
        {"the default arrival, and an output's own required time", chain_with([](network_t* n) {
             delay_set_default_parameter(n, DELAY_DEFAULT_ARRIVAL_RISE, 2.0);
             delay_set_default_parameter(n, DELAY_DEFAULT_ARRIVAL_FALL, 2.0);
             delay_set_default_parameter(n, DELAY_DEFAULT_REQUIRED_RISE, 10.0);
             delay_set_default_parameter(n, DELAY_DEFAULT_REQUIRED_FALL, 10.0);
             // The output's own 8 takes precedence over the default 10 set just above. The arrival
             // of 2 at a moves out to 5, so the slack is 8 - 5 = 3 along the whole chain.
             node_t* out = network_find_node(n, "out");
             delay_set_parameter(out, DELAY_REQUIRED_RISE, 8.0);
             delay_set_parameter(out, DELAY_REQUIRED_FALL, 8.0);
         }),
         DELAY_MODEL_UNIT,
         "a a=(2 2) q=(5 5) s=(3 3) l=1\n"
         "x1 a=(3 3) q=(6 6) s=(3 3) l=1\n"
         "x2 a=(4 4) q=(7 7) s=(3 3) l=1\n"
         "x3 a=(5 5) q=(8 8) s=(3 3) l=0\n"
         "out a=(5 5) q=(8 8) s=(3 3) l=0\n"},
        {"without outputs, fanout-free nodes are required at infinity",
         [] {
             network_t* network = network_alloc();
             // x has no fanout and there is no output to set a limit, so its required time stays
             // at infinity. Infinity is the finite value 1073741824 here: a is required one unit
             // earlier, at 1073741823, which prints as a number and not as INF.
             add_internal(network, "x", {add_input(network, "a")}, {"0"});
             return network;
         },
         DELAY_MODEL_UNIT,
         "a a=(0 0) q=(1073741823 1073741823) s=(1073741823 1073741823) l=1\n"
         "x a=(1 1) q=(INF INF) s=(1073741823 1073741823) l=0\n"},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = c.build();
        // The trace has to come first, since times_of only reads the times that the analysis left
        // on the nodes.
        EXPECT_EQ(delay_trace(network, c.model), 1);
        EXPECT_EQ(times_of(network), c.times);
        network_free(network);
    }
}

TEST_F(DelayTrace, RequiredTimesFollowEachInputsOwnPhase) {
    /* a node reading its first inputs positive and its last complemented,
       under an output required at rise 8, fall 10: the required times go
       back through each input in its own phase, for nodes of few inputs and
       of more than the trace notes phases for at once */
    for (int inputs : {2, 32, 33}) {
        SCOPED_TRACE(inputs);
        network_t* network = network_alloc();
        std::vector<node_t*> fanins;
        for (int i = 0; i < inputs; i++)
            fanins.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));
        // For 2 inputs the full cube is 10, for 33 it is thirty-two ones and a zero, so only the
        // last input is inverting.
        std::string cube(inputs - 1, '1');
        node_t* z = add_internal(network, "z", fanins, {cube + "0"});
        node_t* out = add_output(network, z, "out");
        delay_set_parameter(out, DELAY_REQUIRED_RISE, 8.0);
        delay_set_parameter(out, DELAY_REQUIRED_FALL, 10.0);
        /* z drives no load, so each input adds 1 under both models */
        for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT}) {
            // The same network is traced under both models in turn, so the second pass also checks
            // that times from the first are replaced.
            SCOPED_TRACE(model);
            ASSERT_EQ(delay_trace(network, model), 1);
            // A positive input keeps the edges in place: rise 8 - 1 = 7, fall 10 - 1 = 9. The
            // complemented last input swaps them: its rise causes z's fall, giving 10 - 1 = 9, and
            // its fall causes z's rise, giving 8 - 1 = 7.
            EXPECT_EQ(time_text(delay_required_time(fanins[0])), "(7 9)");
            EXPECT_EQ(time_text(delay_required_time(fanins.back())), "(9 7)");
        }
        network_free(network);
    }
}

TEST_F(DelayTrace, LatestOutputKeepsTheEarlierOnTies) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    delay_set_parameter(b, DELAY_ARRIVAL_RISE, 0.0);
    // Only b's fall is late. o1 arrives at (1 1), while o2 and o3 both arrive at (1 3), so the
    // later edge decides and the two tie.
    delay_set_parameter(b, DELAY_ARRIVAL_FALL, 2.0);
    add_output(network, add_internal(network, "x", {a}, {"1"}), "o1");
    add_output(network, add_internal(network, "y", {b}, {"1"}), "o2");
    add_output(network, add_internal(network, "z", {a, b}, {"11"}), "o3");
    ASSERT_EQ(delay_trace(network, DELAY_MODEL_UNIT), 1);

    /* o2 and o3 both arrive at 3 */
    double latest = 0.0;
    node_t* output = delay_latest_output(network, &latest);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->name, "o2");
    EXPECT_EQ(latest, 3.0);
    network_free(network);

    /* no outputs */
    network = network_alloc();
    add_input(network, "a");
    // This network was never traced. With no output to look at, the function returns null but
    // still writes minus infinity to latest, overwriting the 3 left from above.
    EXPECT_EQ(delay_latest_output(network, &latest), nullptr);
    EXPECT_EQ(latest, -DELAY_INFINITY);
    network_free(network);
}

// Input a, internal x, y, and the output out in a line.
network_t* two_gate_line() {
    // The gates are plain nodes with no library gate attached, which is what makes the library
    // model fail, and x is the first gate the analysis reaches, so the message names it.
    network_t* network = network_alloc();
    node_t* x = add_internal(network, "x", {add_input(network, "a")}, {"1"});
    add_output(network, add_internal(network, "y", {x}, {"1"}), "out");
    return network;
}

TEST_F(DelayTrace, DelayErrorsEndTheAnalysisWithTheMessage) {
    const struct {
        delay_model_t model;
        const char* message;
    } cases[] = {
        {DELAY_MODEL_LIBRARY, "cannot use library model: node 'x' not mapped\n"},
        {DELAY_MODEL_MAPPED, "Mapped Delay model: no current library\n"},
        {DELAY_MODEL_UNKNOWN, "get_pin_delay: bad model type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        network_t* network = two_gate_line();
        error_init();
        // Text is left in the error buffer on purpose: the exact comparison below fails if a delay
        // error adds to old text instead of replacing it.
        error_append("earlier text\n");
        EXPECT_EQ(delay_trace(network, c.model), 0);
        EXPECT_EQ(std::string(error_string()), c.message);
        network_free(network);
    }
}

// The analysis run inside the outer one by the arrival hook: its network,
// model and result.
network_t* nested_network = nullptr;
delay_model_t nested_model = DELAY_MODEL_UNIT;
// -1 means the nested analysis has not run yet, as delay_trace gives 0 or 1. These are globals
// because the hook lambda captures nothing.
int nested_result = -1;

TEST_F(DelayTrace, AnErrorInANestedAnalysisEndsOnlyThatOne) {
    nested_network = two_gate_line();
    delay_arrival_hook = [](node_t* node, delay_model_t) {
        // The hook is global and is called for the nodes of the nested analysis too, while
        // nested_result is still -1. The name test prevents endless recursion, since the nested
        // network has no node x2.
        if (nested_result == -1 && std::string(node->name) == "x2")
            nested_result = delay_trace(nested_network, nested_model);
    };
    const struct {
        delay_model_t nested;
        int result;
    } cases[] = {{DELAY_MODEL_LIBRARY, 0}, {DELAY_MODEL_UNIT, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nested);
        nested_model = c.nested;
        // Without this reset the hook would skip the nested run in the second case and the old
        // result would be compared.
        nested_result = -1;
        network_t* network = inverter_chain();
        EXPECT_EQ(delay_trace(network, DELAY_MODEL_UNIT), 1);
        EXPECT_EQ(nested_result, c.result);
        // The nested run happens halfway through the chain, so x3 and out are computed after it.
        // The full text proves that the outer analysis carried on with its own model and state,
        // also after the nested one failed.
        EXPECT_EQ(times_of(network), unit_chain_times);
        network_free(network);
    }
    // The hook outlives the test, so it must be cleared or it would run in the analyses of later
    // tests.
    delay_arrival_hook = nullptr;
    network_free(nested_network);
}

// The names of the nodes in the order the analysis takes them.
std::string visit_order;

TEST_F(DelayTrace, TakesTheNodesInTheNetworksDepthFirstOrder) {
    /* fanins taken in fanin order (y reads c before x), a node read by two
       outputs, an output read from an input, an unread node (v) after the
       outputs' cones, and a node (w) only the unread node reads */
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    node_t* y = add_internal(network, "y", {c, x}, {"1-", "-1"});
    node_t* z = add_internal(network, "z", {y, a}, {"10"});
    node_t* w = add_internal(network, "w", {b}, {"0"});
    // The order follows from the outputs: o1 leads to z, z to y, and y to c, then x with a and b.
    // This gives c a b x y z, after which the other outputs add only themselves. v comes last,
    // preceded by w, its only fanin not yet taken.
    add_internal(network, "v", {w, z}, {"11"});
    add_output(network, z, "o1");
    add_output(network, x, "o2");
    add_output(network, z, "o3");
    add_output(network, c, "o4");

    /* the same order whether or not the depth-first searches' stamps have
       run out */
    int saved_stamp = 0;
    for (bool stamps_out : {false, true}) {
        SCOPED_TRACE(stamps_out ? "stamps run out" : "stamps");
        if (stamps_out) {
            saved_stamp = dfs_next_stamp;
            // Just below the largest int, so that the searches in this pass meet the end of the
            // stamp range, where the counter cannot simply keep rising.
            dfs_next_stamp = INT_MAX - 1;
        }
        visit_order.clear();
        delay_arrival_hook = [](node_t* node, delay_model_t) {
            visit_order += (visit_order.empty() ? "" : " ") + std::string(node->name);
        };
        EXPECT_EQ(delay_trace(network, DELAY_MODEL_UNIT), 1);
        delay_arrival_hook = nullptr;
        // Comparing with network_dfs shows that the two agree in the same stamp state; the fixed
        // text on the next line also catches a change made to both alike.
        EXPECT_EQ(visit_order, network_test::names_of(network_dfs(network)));
        EXPECT_EQ(visit_order, "c a b x y z o1 o2 o3 o4 w v");
    }
    dfs_next_stamp = saved_stamp; // no stamp was taken meanwhile
    network_free(network);
}

TEST_F(DelayTrace, ANegativeFanoutCountIsADelayError) {
    // The error is raised inside the hook, so it passes through a caller's function in the middle
    // of the analysis and must still make delay_trace return 0 with the message kept.
    delay_arrival_hook = [](node_t* node, delay_model_t) { compute_wire_load(node->network, -1); };
    network_t* network = inverter_chain();
    EXPECT_EQ(delay_trace(network, DELAY_MODEL_UNIT), 0);
    EXPECT_STREQ(error_string(), "compute_wire_load: node with non-positive fanout");
    delay_arrival_hook = nullptr;
    network_free(network);
}

// Input a, buffer x driving the inverters y and z, each to an output.
network_t* fanout_pair() {
    network_t* network = network_alloc();
    node_t* x = add_internal(network, "x", {add_input(network, "a")}, {"1"});
    add_output(network, add_internal(network, "y", {x}, {"0"}), "o1");
    add_output(network, add_internal(network, "z", {x}, {"0"}), "o2");
    return network;
}

// A node's required time is the earliest its fanouts allow, the first
// fanout's when two allow equal times: even a zero and a minus zero, which
// the later output (taken first going backwards) would otherwise give.
TEST_F(DelayTrace, EqualRequiredTimesOfBothSignsGiveTheFirstFanouts) {
    // The two zeros compare equal, so the required times tie and only the sign bit shows which
    // output's value was kept. The outputs add no delay, so the sign reaches x unchanged.
    const struct { double first, second; } cases[] = {{-0.0, 0.0}, {0.0, -0.0}};
    for (const auto& c : cases)
        for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT}) {
            SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second) +
                         ", model " + std::to_string(model));
            network_t* network = network_alloc();
            node_t* x = add_internal(network, "x", {add_input(network, "a")}, {"1"});
            node_t* o1 = add_output(network, x, "o1");
            node_t* o2 = add_output(network, x, "o2");
            for (auto [output, time] : {std::pair{o1, c.first}, std::pair{o2, c.second}}) {
                delay_set_parameter(output, DELAY_REQUIRED_RISE, time);
                delay_set_parameter(output, DELAY_REQUIRED_FALL, time);
            }
            ASSERT_EQ(delay_trace(network, model), 1);
            delay_time_t required = delay_required_time(x);
            EXPECT_EQ(required.rise, 0.0);
            EXPECT_EQ(std::signbit(required.rise), std::signbit(c.first));
            EXPECT_EQ(std::signbit(required.fall), std::signbit(c.first));
            network_free(network);
        }
}

// A node read by a node of another network: its required time takes that
// reader's too (as its record stands), in both networks' analyses.
TEST_F(DelayTrace, AReaderInAnotherNetworkCountsForTheRequiredTime) {
    network_t* other = network_alloc();
    node_t* w = add_internal(other, "w", {add_input(other, "y")}, {"0"});
    add_output(other, w, "p");
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    // f reads w across the network boundary, so w has two fanouts, p in its own network and f in
    // this one. f arrives at 2, one unit after w's 1.
    node_t* f = add_internal(network, "f", {a, w}, {"11"});
    node_t* o = add_output(network, add_internal(network, "g", {f}, {"0"}), "o");
    delay_set_parameter(o, DELAY_REQUIRED_RISE, -5.0);
    delay_set_parameter(o, DELAY_REQUIRED_FALL, -5.0);
    ASSERT_EQ(delay_trace(network, DELAY_MODEL_UNIT), 1);
    EXPECT_EQ(times_of(network), "a a=(0 0) q=(-7 -7) s=(-7 -7) l=1\n"
                                 "f a=(2 2) q=(-6 -6) s=(-8 -8) l=1\n"
                                 "g a=(3 3) q=(-5 -5) s=(-8 -8) l=0\n"
                                 "o a=(3 3) q=(-5 -5) s=(-8 -8) l=0\n");
    // This trace relies on the one before it, which left f required at -6. w takes the earlier of
    // p's 1 and f's -6 - 1 = -7, so y is required at -8, while p, which f does not affect, keeps
    // slack 0.
    ASSERT_EQ(delay_trace(other, DELAY_MODEL_UNIT), 1);
    EXPECT_EQ(times_of(other), "y a=(0 0) q=(-8 -8) s=(-8 -8) l=1\n"
                               "w a=(1 1) q=(-7 -7) s=(-8 -8) l=1\n"
                               "p a=(1 1) q=(1 1) s=(0 0) l=0\n");
    node_patch_fanin(f, w, a); // w's fanout record goes before the networks
    network_free(network);
    network_free(other);
}

TEST_F(DelayTrace, QueriesBetweenAnalyses) {
    network_t* network = fanout_pair();
    ASSERT_EQ(delay_trace(network, DELAY_MODEL_UNIT_FANOUT), 1);
    node_t* a = network_find_node(network, "a");
    node_t* x = network_find_node(network, "x");
    node_t* y = network_find_node(network, "y");
    node_t* o1 = network_find_node(network, "o1");
    ASSERT_EQ(times_of(network), "a a=(0.2 0.2) q=(0.2 0.2) s=(0 0) l=1\n"
                                 "x a=(1.6 1.6) q=(1.6 1.6) s=(0 0) l=2\n"
                                 "y a=(2.6 2.6) q=(2.6 2.6) s=(0 0) l=0\n"
                                 "o1 a=(2.6 2.6) q=(2.6 2.6) s=(0 0) l=0\n"
                                 "z a=(2.6 2.6) q=(2.6 2.6) s=(0 0) l=0\n"
                                 "o2 a=(2.6 2.6) q=(2.6 2.6) s=(0 0) l=0\n");

    /* delays through one input: no block for an input, none for an output */
    EXPECT_EQ(time_text(delay_node_pin(a, 0, DELAY_MODEL_UNIT_FANOUT)), "(0.2 0.2)");
    // The block delay of 1 plus 0.2 x the load of 2 from y and z.
    EXPECT_EQ(time_text(delay_node_pin(x, 0, DELAY_MODEL_UNIT_FANOUT)), "(1.4 1.4)");
    EXPECT_EQ(time_text(delay_node_pin(o1, 0, DELAY_MODEL_UNIT_FANOUT)), "(0 0)");
    EXPECT_EQ(delay_compute_fo_load(x, DELAY_MODEL_UNIT_FANOUT), 2.0);

    /* required and slack times of wires */
    delay_time_t time = {-1.0, -1.0};
    // The required time at the wire is the node's own less the delay through that input, 2.6 - 1 =
    // 1.6 for y. The slack then subtracts x's arrival, also 1.6. For the output nothing is
    // subtracted, and for the input a it is 0.2 - 0.2 = 0.
    EXPECT_EQ(delay_wire_required_time(y, 0, DELAY_MODEL_UNIT_FANOUT, &time), 1);
    EXPECT_EQ(time_text(time), "(1.6 1.6)");
    EXPECT_EQ(delay_wire_slack_time(y, 0, DELAY_MODEL_UNIT_FANOUT, &time), 1);
    EXPECT_EQ(time_text(time), "(0 0)");
    EXPECT_EQ(delay_wire_required_time(o1, 0, DELAY_MODEL_UNIT_FANOUT, &time), 1);
    EXPECT_EQ(time_text(time), "(2.6 2.6)");
    EXPECT_EQ(delay_wire_required_time(a, 0, DELAY_MODEL_UNIT_FANOUT, &time), 1);
    EXPECT_EQ(time_text(time), "(0 0)");
    // Marker values: y has no input 1 and no node has input -1, so both calls return 0 and must
    // leave time as it was.
    time = {-1.0, -1.0};
    EXPECT_EQ(delay_wire_required_time(y, 1, DELAY_MODEL_UNIT_FANOUT, &time), 0);
    EXPECT_EQ(delay_wire_slack_time(o1, -1, DELAY_MODEL_UNIT_FANOUT, &time), 0);
    EXPECT_EQ(time_text(time), "(-1 -1)");

    /* one fanout's share: 0.2 x its pin load, also behind an input */
    EXPECT_EQ(time_text(delay_fanout_contribution(x, 0, y, DELAY_MODEL_UNIT_FANOUT)), "(0.2 0.2)");
    EXPECT_EQ(time_text(delay_fanout_contribution(a, 0, x, DELAY_MODEL_UNIT_FANOUT)), "(0.2 0.2)");
    // y is not a fanout of a, so it has no share in a's delay.
    EXPECT_EQ(time_text(delay_fanout_contribution(a, 0, y, DELAY_MODEL_UNIT_FANOUT)), "(0 0)");

    /* a node's arrival recomputed at another load; its pins marked stale */
    ((delay_node_t*)x->delay_slot)->pin_tag = DELAY_MODEL_MAPPED;
    // The given load replaces the real one of 2, so x arrives at 0.2 + 1 + 0.2 x 5 = 2.2, and 5 is
    // stored as its load. The tag was set to another model just above so that the change to
    // unknown can be seen.
    delay_compute_atime(x, DELAY_MODEL_UNIT_FANOUT, 5.0);
    EXPECT_EQ(time_text(delay_arrival_time(x)), "(2.2 2.2)");
    EXPECT_EQ(delay_load(x), 5.0);
    EXPECT_EQ(((delay_node_t*)x->delay_slot)->pin_tag, DELAY_MODEL_UNKNOWN);
    network_free(network);
}

TEST_F(DelayTrace, MapSimulateCombinesEveryInput) {
    // At load 2 this pin delays the rise by 1 + 0.5 x 2 = 2 and the fall by 2 + 0.5 x 2 = 3.
    delay_pin_t inverting = {{1.0, 2.0}, {0.5, 0.5}, DELAY_PHASE_INVERTING, 1.0, 0.0, {0, 0}};
    delay_pin_t no_phase = inverting;
    no_phase.phase = DELAY_PHASE_NOT_GIVEN;
    delay_pin_t either = inverting;
    either.phase = DELAY_PHASE_NEITHER;
    // With two inverting pins the rise is max(1 + 2, 0 + 2) = 3 and the fall max(0 + 3, 3 + 3) =
    // 6. When the second pin takes either edge, late counts as 3 for both, giving 3 + 2 = 5 and 3
    // + 3 = 6.
    delay_time_t early = {0.0, 1.0}, late = {3.0, 0.0};
    delay_time_t* arrivals[] = {&early, &late};

    const struct {
        const char* what;
        // How many entries of pins and arrivals are used; the entries past it are fillers and must
        // not affect the result.
        int count;
        delay_pin_t* pins[2];
        const char* arrival;
    } cases[] = {
        {"no inputs", 0, {&inverting, &inverting}, "(-INF -INF)"},
        {"inverting inputs at load 2", 2, {&inverting, &inverting}, "(3 6)"},
        {"an input without phase counts for nothing", 2, {&inverting, &no_phase}, "(3 3)"},
        {"only inputs without phase", 1, {&no_phase, &no_phase}, "(-INF -INF)"},
        {"either edge", 2, {&inverting, &either}, "(5 6)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // c is const, so its array is copied to get pointer slots that are not const for the call.
        delay_pin_t* pins[2] = {c.pins[0], c.pins[1]};
        EXPECT_EQ(time_text(delay_map_simulate(c.count, arrivals, pins, 2.0)), c.arrival);
    }
}

} // namespace
