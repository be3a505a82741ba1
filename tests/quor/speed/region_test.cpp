// Region networks: the engine's network copy, collapse regions by each
// region method, fanout regions with their load limits, and the lookups by
// terminal name.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "../network/network_test_support.h"
#include "speed/speed_internal.h"
#include "speed_test_support.h"

namespace {

using namespace speed_test;

// Cuts small region networks out of larger ones and checks them against their source, and tests
// the network copy on its own. A region's inputs and outputs carry the name of a source node with
// a pin number after # or %, and the helpers use these names to lead a region's terminals back to
// the source. Regions depend on timing, so a network is traced and its critical threshold set
// before a region is cut. Regions and copies belong to the caller, and the tests free them.
const bool started = quor_test::start_environment_once();

// The network as write_blif writes it.
std::string blif_text(network_t* network) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    write_blif(stream, network, 0, 0);
    // The buffer and its size are settled only when the stream is flushed or closed, so the close
    // must come before the text is read.
    fclose(stream);
    std::string result(text, size);
    // open_memstream allocates the buffer with malloc and leaves it to the caller; the string
    // above already has its own copy.
    free(text);
    return result;
}

// Traced under the options' model with the critical slack set.
void trace(network_t* network, speed_options_t* options) {
    // A failed ASSERT leaves only this helper, and the calling test goes on. It also requires the
    // helper to return void.
    ASSERT_EQ(delay_trace(network, options->model), 1);
    // Comes after the trace, so that the threshold belongs to the present timing.
    set_speed_thresh(network, options);
}

// A set drops order and repeats, so comparisons made with it say which nodes were taken, not in
// what sequence.
std::set<std::string> names_of(array_t* nodes) {
    std::set<std::string> names;
    for (int i = 0; i < array_length(nodes); i++)
        names.insert(node_long_name(array_item(node_t*, nodes, i)));
    return names;
}

std::set<std::string> collapse_names(node_t* root, speed_options_t* options) {
    // The search needs a table to record levels in; the tests look only at the nodes, so it is
    // dropped with the array.
    st_table_t* levels = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* nodes = new_speed_collapse_bfs(root, options, levels);
    std::set<std::string> names = names_of(nodes);
    array_free(nodes);
    st_free_table(levels);
    return names;
}

// Keeps the order of the inputs, which the tests compare along with the names.
std::vector<std::string> input_names(network_t* network) {
    std::vector<std::string> names;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) names.push_back(node_long_name(node));
    return names;
}

// 1 when the region's output computes what `root` computes from the nodes
// its inputs stand for.
bool region_computes_root(network_t* region, node_t* root) {
    std::vector<node_t*> region_leaves, source_leaves;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(region, gen, input) {
        region_leaves.push_back(input);
        // Each region input is paired with its source node by base name, so "a#0" leads to a. The
        // two lists grow together, so position i is the same variable in both truth tables.
        source_leaves.push_back(nsp_network_find_node(node_network(root), node_long_name(input)));
    }
    node_t* output = network_get_po(region, 0);
    // Compares functions, not structure, so a region may be built differently from its source and
    // still pass.
    return network_test::truth_table(output, region_leaves) ==
           network_test::truth_table(root, source_leaves);
}

// One small model with many kinds of record: a clock with an event, a latch, a state graph with
// its codes, and an external don't-care network. A copy that loses one of them should write a
// different text.
const char* SEQUENTIAL = ".model seq\n.inputs a b\n.outputs o\n"
                         ".clock clk\n.cycle 10\n.clock_event 50 r'clk\n"
                         ".latch n s re clk 1\n"
                         ".names a s n\n11 1\n.names n b o\n1- 1\n-1 1\n"
                         ".start_kiss\n.i 2\n.o 1\n.p 1\n.s 1\n.r q\n-- q q 1\n.end_kiss\n.latch_order s\n.code q 1\n"
                         ".exdc\n.inputs a b\n.outputs o\n.names a b o\n11 1\n.end\n";

TEST(SpeedNetworkDup, CopiesEveryRecordAndSharesNoMemory) {
    // Has to outlive both networks, since the source and its copy refer to a gate of this library.
    loaded_library library;
    network_t* source = network_of_blif(SEQUENTIAL).release();
    ASSERT_NE(source, nullptr);
    delay_set_parameter(network_find_node(source, "a"), DELAY_ARRIVAL_RISE, 1.5);
    delay_set_default_parameter(source, DELAY_DEFAULT_OUTPUT_LOAD, 2.0);
    node_t* n = network_find_node(source, "n");
    lib_gate_t* nand2 = lib_get_gate(library.library.get(), "nand2");
    ASSERT_NE(nand2, nullptr);
    buf_add_implementation(n, nand2);
    // Called for its side effect: it leaves a factored form in the node's slot. Without it the
    // later check for an empty slot in the copy would prove nothing.
    factor_num_literal(n);
    ASSERT_NE(n->factor_slot, nullptr);
    ASSERT_NE(source->stg, nullptr);
    ASSERT_NE(source->dc_network, nullptr);
    // Taken before the copy is made, so it also serves as the reference once the source has been
    // freed.
    std::string before = blif_text(source);

    network_t* copy = speed_network_dup(source);
    lsGen_t* gen;
    node_t* node;
    foreach_node(source, gen, node) {
        // The duplication leaves in each source node a pointer to its counterpart, which is how
        // the two networks are matched here.
        ASSERT_NE(node->copy, nullptr);
        EXPECT_EQ(node->copy->network, copy);
        EXPECT_STREQ(node_long_name(node->copy), node_long_name(node));
    }
    // Fetched now because n goes away with the source.
    node_t* n_copy = n->copy;
    // The gate is the same object, not a duplicate: gates belong to the library, not to the
    // network.
    EXPECT_EQ(lib_gate_of(n_copy), nand2);
    // The factored form is not carried over; the copy starts with an empty slot.
    EXPECT_EQ(n_copy->factor_slot, nullptr);
    EXPECT_EQ(lsLength(copy->latch), 1);
    // Freed before the copy is examined, so that a pointer still leading into the source would
    // have a chance to show up.
    network_free(source);

    /* with the source gone, the copy writes what the source wrote */
    EXPECT_EQ(blif_text(copy), before);
    EXPECT_EQ(delay_get_parameter(network_find_node(copy, "a"), DELAY_ARRIVAL_RISE), 1.5);
    EXPECT_TRUE(network_check(copy)) << error_string();
    network_free(copy);
    EXPECT_EQ(speed_network_dup(nullptr), nullptr);
}

// y reads n1 and a, n1 reads a and b; z reads m, m an inverter of k, k an
// AND of c and d; w reads the critical x and the early v.
const char* SHAPES = ".model shapes\n.inputs a b c d e f g\n.outputs y z w\n"
                     ".names a b n1\n11 1\n.names n1 a y\n11 1\n"
                     ".names c d k\n11 1\n.names k m\n0 1\n.names m e z\n11 1\n"
                     ".names a b c d x1\n1111 1\n.names x1 e x\n11 1\n.names f g v\n11 1\n"
                     ".names x v w\n11 1\n.end\n";

TEST(CollapseRegion, MethodsAndDistances) {
    network_ptr network = network_of_blif(SHAPES);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    trace(network.get(), &options);
    // The name "w" finds the output terminal; the region starts at the logic node that drives it.
    node_t* w = node_get_fanin(node_named(network.get(), "w"), 0);
    node_t* z = node_get_fanin(node_named(network.get(), "z"), 0);

    struct method_case {
        int method;
        int dist;
        node_t* root;
        std::set<std::string> internal; // besides the root
    };
    // Under unit delays x arrives at 2 and v at 1, so w at 3 waits for x and v has slack 1. Method
    // 0 leaves v out, while methods 1 and 2 take it in at the same distance. Method 3 from z at
    // distance 1 goes on through the inverter m to k.
    for (const method_case& c : {method_case{0, 1, w, {"x"}}, method_case{1, 1, w, {"x", "v"}},
                                 method_case{0, 2, w, {"x", "x1"}},
                                 method_case{2, 1, w, {"x", "v"}}, method_case{0, 1, z, {"m"}},
                                 method_case{3, 1, z, {"m", "k"}}}) {
        SCOPED_TRACE(std::to_string(c.method) + " d=" + std::to_string(c.dist));
        options.region_flag = c.method;
        options.dist = c.dist;
        std::set<std::string> expected = c.internal;
        // The root always belongs to its region, so the cases list only the other nodes.
        expected.insert(node_long_name(c.root));
        EXPECT_EQ(collapse_names(c.root, &options), expected);
    }
}

TEST(CollapseRegion, TheRegionNetwork) {
    network_ptr network = network_of_blif(SHAPES);
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    options.region_flag = 1;
    options.dist = 2;
    trace(network.get(), &options);
    node_t* y = node_get_fanin(node_named(network.get(), "y"), 0);
    delay_set_parameter(node_named(network.get(), "y"), DELAY_OUTPUT_LOAD, 3.0);
    // The output load was changed after the first trace, so the timing is computed again before
    // the region is cut.
    ASSERT_EQ(delay_trace(network.get(), options.model), 1);

    /* a read at two positions is one input, named at the first met */
    double dup_area = -1;
    network_t* region = sp_get_network_to_collapse(y, &options, &dup_area);
    ASSERT_NE(region, nullptr);
    // Node n1 reads a at pin 0 and b at pin 1, while y reads a at pin 1. Both reads of a share one
    // input, which keeps the number 0 from n1.
    EXPECT_EQ(input_names(region), (std::vector<std::string>{"a#0", "b#1"}));
    // The variable started at -1, so 0 was written by the call. Nothing is duplicated, because n1
    // feeds y alone.
    EXPECT_EQ(dup_area, 0.0);
    EXPECT_STREQ(network_name(region), node_long_name(y));
    node_t* output = network_get_po(region, 0);
    EXPECT_STREQ(node_long_name(output), node_long_name(y));
    // The region's output stands in for all that y drives in the full network, so it takes over
    // that load.
    EXPECT_EQ(delay_get_parameter(output, DELAY_OUTPUT_LOAD), delay_load(y));
    EXPECT_TRUE(region_computes_root(region, y));
    network_free(region);

    /* a primary input gets no region */
    EXPECT_EQ(sp_get_network_to_collapse(node_named(network.get(), "a"), &options, &dup_area),
              nullptr);
}

TEST(CollapseRegion, RegionsOfTheAdderComputeTheirRoots) {
    network_ptr network = network_of_blif(read_fixture("adder8.blif"));
    // Options are made anew for each method and the network traced again, so no setting carries
    // over from one method to the next.
    for (int method = 0; method < 4; method++) {
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.region_flag = method;
        trace(network.get(), &options);
        lsGen_t* gen;
        node_t* node;
        foreach_node(network.get(), gen, node) {
            // Only critical logic nodes are tried; terminals have no logic to collapse.
            if (node->type != NODE_INTERNAL || !speed_critical(node, &options))
                continue;
            double dup_area;
            network_t* region = sp_get_network_to_collapse(node, &options, &dup_area);
            // The method and the distance change how far a region reaches, but its output must
            // compute the root's function in every case.
            EXPECT_TRUE(region_computes_root(region, node)) << node_long_name(node);
            for (const std::string& name : input_names(region))
                EXPECT_NE(name.find('#'), std::string::npos);
            network_free(region);
        }
    }
}

// g drives three pins: x pin 0, y pin 0 and z pin 1; a also feeds u.
const char* FANOUTS = ".model fo\n.inputs a b c d\n.outputs x y z u\n"
                      ".names a b g\n11 1\n.names g c x\n11 1\n.names g y\n0 1\n"
                      ".names d g z\n11 1\n.names a c u\n11 1\n.end\n";

TEST(FanoutRegion, AnOutputPerPinAndAnInputPerFanin) {
    network_ptr network = network_of_blif(FANOUTS);
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    // Required times are set before the trace so that they reach the pins, where the region's
    // outputs take theirs from.
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 6.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 6.0);
    trace(network.get(), &options);
    node_t* g = network_find_node(network.get(), "g");

    network_t* region = buf_get_fanout_network(g, &options);
    ASSERT_NE(region, nullptr);
    // The inputs are g's own fanins with their pin numbers, a at 0 and b at 1.
    EXPECT_EQ(input_names(region), (std::vector<std::string>{"a#0", "b#1"}));
    std::map<std::string, node_t*> outputs;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(region, gen, output) outputs[node_long_name(output)] = output;
    ASSERT_EQ(outputs.size(), 3u);
    struct sink_pin {
        const char* output;
        int pin;
    };
    for (const sink_pin& p : {sink_pin{"x", 0}, sink_pin{"y", 0}, sink_pin{"z", 1}}) {
        node_t* sink = node_get_fanin(node_named(network.get(), p.output), 0);
        // An output is named after the sink node and the pin that g drives there, with % where
        // inputs have #. For z the pin is 1, since d comes first.
        std::string name = sp_terminal_name(node_long_name(sink), '%', p.pin);
        SCOPED_TRACE(name);
        // Checked before the map is indexed: looking up a name that is not there would insert a
        // null pointer.
        ASSERT_EQ(outputs.count(name), 1u);
        delay_time_t required;
        // This is the time required at the sink's input pin, after the sink's own delay has been
        // taken off, and not the time at its output.
        ASSERT_TRUE(delay_wire_required_time(sink, p.pin, options.model, &required));
        EXPECT_EQ(delay_get_parameter(outputs[name], DELAY_REQUIRED_RISE), required.rise);
        EXPECT_EQ(delay_get_parameter(outputs[name], DELAY_REQUIRED_FALL), required.fall);
        EXPECT_EQ(delay_get_parameter(outputs[name], DELAY_OUTPUT_LOAD),
                  get_pin_delay(sink, p.pin, options.model)->load);
    }
    node_t* a_input = network_find_node(region, "a#0");
    node_t* b_input = network_find_node(region, "b#1");
    EXPECT_NE(b_input, nullptr); // b keeps its input in the region
    EXPECT_EQ(delay_get_parameter(a_input, DELAY_ARRIVAL_RISE), 1000.0);
    EXPECT_EQ(delay_get_parameter(a_input, DELAY_ARRIVAL_FALL), 1000.0);
    // The input's load limit comes from nsp_get_load_limit for the same pin; the end of this test
    // checks that function by itself.
    EXPECT_EQ(delay_get_parameter(a_input, DELAY_MAX_INPUT_LOAD), nsp_get_load_limit(g, 0, &options));
    EXPECT_TRUE(network_check(region)) << error_string();
    network_free(region);

    /* b has one fanout: 10000 times the pin load; a shares its signal
       with u, so the limit is the pin load plus what keeps u no worse */
    double pin_load = get_pin_delay(g, 1, options.model)->load;
    EXPECT_EQ(nsp_get_load_limit(g, 1, &options), pin_load * 10000);
    double limit = nsp_get_load_limit(g, 0, &options);
    // The limit must exceed the pin load by at least 1e-6; the 1e-12 only allows for rounding in
    // the sum.
    EXPECT_GE(limit, get_pin_delay(g, 0, options.model)->load + 1e-6 - 1e-12);
}

TEST(FanoutRegion, AnInputWithoutDriveTakesTheDefault) {
    network_ptr network = network_of_blif(FANOUTS);
    speed_options_t options = options_for(DELAY_MODEL_UNIT_FANOUT);
    trace(network.get(), &options);
    node_t* c = network_find_node(network.get(), "c");
    // The value -1 means that no default is set. It has to come first, because a default stays on
    // the network once it has been given.
    for (double drive : {-1.0, 0.7}) {
        if (drive >= 0) {
            delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_RISE, drive);
            delay_set_default_parameter(network.get(), DELAY_DEFAULT_DRIVE_FALL, drive);
        }
        network_t* region = buf_get_fanout_network(c, &options);
        // A primary input has no fanins, so the region starts from c itself, under its plain name
        // without a pin number.
        node_t* copy = network_find_node(region, "c");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->type, NODE_PI);
        EXPECT_EQ(delay_get_parameter(copy, DELAY_DRIVE_RISE), drive >= 0 ? drive : 0.0);
        // Input c feeds the nodes behind x and u, one pin each, which makes two outputs.
        EXPECT_EQ(network_num_po(region), 2);
        network_free(region);
    }
}

TEST(RegionNames, LookupsThroughTheTerminalNames) {
    network_ptr network = network_of_blif(FANOUTS);
    EXPECT_EQ(nsp_base_name("g#3"), "g");
    EXPECT_EQ(nsp_base_name("x%0"), "x");
    // With both marks present the name is cut at the first one.
    EXPECT_EQ(nsp_base_name("a#1%2"), "a");
    // Only the base name counts in this lookup: g has no pin 7 and is found all the same.
    EXPECT_EQ(nsp_network_find_node(network.get(), "g#7"), network_find_node(network.get(), "g"));
    EXPECT_EQ(nsp_network_find_node(network.get(), "nosuch#1"), nullptr);
    node_t* sink;
    int pin;
    EXPECT_EQ(nsp_get_orig_edge(network.get(), "g%1", &sink, &pin), network_find_node(network.get(), "g"));
    // The pin is read back from the number after the % mark.
    EXPECT_EQ(pin, 1);
    // Hashed and compared by content, so equal names match even when they are stored at different
    // addresses.
    st_table_t* aliases = st_init_table(strcmp, st_strhash);
    st_insert(aliases, "old", (char*)"older");
    st_insert(aliases, "older", (char*)"g");
    // Aliases are followed more than one step: old leads to older, older leads to g, and only g is
    // a node of the network.
    EXPECT_EQ(nsp_find_equiv_node(network.get(), aliases, "old"), network_find_node(network.get(), "g"));
    st_free_table(aliases);
    node_t* g = network_find_node(network.get(), "g");
    // The fanouts of g are logic nodes, so the answer is 0; the node behind y drives an output
    // terminal directly and gives 1.
    EXPECT_EQ(new_speed_is_fanout_po(g), 0);
    EXPECT_EQ(new_speed_is_fanout_po(node_get_fanin(node_named(network.get(), "y"), 0)), 1);
    // The call prints its message and returns null. The inner check runs while the output is being
    // captured, the outer one compares the text.
    EXPECT_EQ(quor_streams_of([] { EXPECT_EQ(nsp_get_dual_network(nullptr, nullptr), nullptr); }).first,
              "Cannot yet get the dual network\n");
}

} // namespace
