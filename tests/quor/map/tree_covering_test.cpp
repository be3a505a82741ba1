// Tree covering run step by step as the mapping driver runs it: subject
// graphs decomposed into the library's form, premapped, covered in every
// mode and built into mapped networks that compute the same functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "map_test_support.h"
#include "phase/phase.h"

namespace {

using namespace map_test;

// Runs tree covering one step at a time on small and random networks and checks what each step
// leaves behind. Equations, BLIF text or hand-built nodes become a subject graph, premapping puts
// a map_t record on the nodes, covering picks a gate for them, and building turns the picks into a
// new network. The records carry the data between these steps, so the source network has to
// outlive them. Mode and other options sit in shared state that must be set before premapping, and
// failures are read from the shared error string. Comparing functions before and after shows that
// the logic is kept.
network_ptr network_of_eqn(const std::string& text) { return owned(read_eqn_string(text.c_str())); }

// The options of a covering run in a mode, with the internal fanout the
// driver gives an area run without fanout optimisation.
map_options_t options_for(double mode, int internal_fanout = 11) {
    // Fields not set here keep the values of DEFAULT_OPTIONS; tests that need a threshold, debug
    // level or inverter setting change the returned copy.
    map_options_t options = DEFAULT_OPTIONS;
    options.mode = mode;
    options.internal_fanout = internal_fanout;
    return options;
}

// The driver's steps up to premapping: the library's decomposition, the
// form check, inverter pairs, constants merged and premapping. The result of
// premapping, 0 or 1.
int premap(network_t* network, library_t* library, const map_options_t& options = options_for(0)) {
    // The network is rewritten in place, so a caller that wants to compare functions has to record
    // them before this call. The library's nand_flag picks the form: two-input nodes end up as OR
    // nodes for a NAND library and as AND nodes otherwise.
    decomp_quick_network(network);
    if (library->nand_flag)
        decomp_tech_network(network, 0, 2);
    else
        decomp_tech_network(network, 2, 0);
    add_inv_network(network);
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. A wrong form is
    // therefore reported with the checker's message while the remaining steps still run.
    EXPECT_EQ(map_check_form(network, library->nand_flag), 1) << error_string();
    if (library->add_inverters)
        map_add_inverter(network, 1);
    patch_constant_cells(network);
    // Premapping takes no options argument and reads them from this shared setting, for instance
    // the threshold behind the critical flags. Calling it later would premap with the options of
    // the previous run.
    tree_map_set_options(options);
    // Clears messages left by earlier steps, so that the error string afterwards holds only what
    // premapping reported. Tests compare that string as a whole.
    error_init();
    return do_tree_premap(network, library);
}

// Premapping, covering and building: the mapped network, or null.
network_ptr mapped(network_t* network, library_t* library, const map_options_t& options) {
    // Either failure gives a null pointer and leaves the reason in the error string, so callers
    // test the result before using it and print error_string() with the failure.
    if (premap(network, library, options) != 1)
        return owned(nullptr);
    if (tree_map(network, library, options) != 1)
        return owned(nullptr);
    // The built network is a separate object. The records on the source network still point to its
    // nodes, which is how a test can relate the two.
    return owned(map_build_network(network));
}

std::vector<node_t*> internal_nodes(network_t* network) {
    std::vector<node_t*> nodes;
    // Collects the nodes into a vector first, so callers can loop over them without walking the
    // network's own list. Primary inputs and outputs are left out.
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (((node_t*)item->data)->type == NODE_INTERNAL)
            nodes.push_back((node_t*)item->data);
    return nodes;
}

// Gate names of the internal nodes of a mapped network, with counts.
std::map<std::string, int> gate_counts(network_t* network) {
    std::map<std::string, int> counts;
    for (node_t* node : internal_nodes(network))
        counts[lib_gate_of(node) ? lib_gate_of(node)->name : "<none>"]++;
    return counts;
}

/* ------------------------------------------------------------------------ */
/* Premapping                                                                */
/* ------------------------------------------------------------------------ */

TEST(MapPremap, ConstantCellsMergeIntoTheFirst) {
    start_map();
    network_ptr network = network_of_eqn("o1 = 1; o2 = 1; o3 = 0; o4 = !a;");
    // Counts on the current network at each call, so the same lambda serves before and after the
    // merge.
    auto count = [&](node_function_t constant) {
        int found = 0;
        for (node_t* node : internal_nodes(network.get()))
            found += node_function(node) == constant;
        return found;
    };
    // Makes sure there is something to merge: o1 and o2 begin with a constant 1 node each, while
    // o3 has the only constant 0, which must survive.
    ASSERT_EQ(count(FUNC_ONE), 2);
    std::string before = functions_of(network.get());
    patch_constant_cells(network.get());
    EXPECT_EQ(count(FUNC_ONE), 1);
    EXPECT_EQ(count(FUNC_ZERO), 1);
    EXPECT_EQ(functions_of(network.get()), before);
    // One constant node being left is not enough; both outputs have to be driven by that same
    // node.
    EXPECT_EQ(network_get_po(network.get(), 0)->fanin[0],
              network_get_po(network.get(), 1)->fanin[0]);
}

// Two-input nodes take the gate of the subject graph's own form; a library
// without it lends its first two-input gate to the records only, so no node
// changes its function.
TEST(MapPremap, NodesKeepTheirFunctions) {
    start_map();
    // In the third case the graph is in NOR form but the library has only nand2. The gate is then
    // recorded on AND nodes it does not implement, which is why bound is false there.
    struct {
        std::string library;
        int use_nand;
        const char* two_input;
        bool bound;
    } cases[] = {
        {BASE_LIBRARY, 0, "nor2", true},
        {BASE_LIBRARY, 1, "nand2", true},
        {"GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n" + genlib_gate("inv", "1", "O=!a;") +
             genlib_gate("nand2", "2", "O=!(a*b);"),
         0, "nand2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.two_input + std::string(c.use_nand ? " nand form" : " nor form"));
        library_ptr library = no_library();
        ASSERT_EQ(load_genlib(c.library, library, c.use_nand).status, 1);
        network_ptr network = network_of_eqn("s = a*!b + !a*b + c; t = !(a*c);");
        std::string before = functions_of(network.get());
        ASSERT_EQ(premap(network.get(), library.get()), 1);
        EXPECT_EQ(functions_of(network.get()), before);
        for (node_t* node : internal_nodes(network.get())) {
            map_t* record = map_record_of(node);
            ASSERT_NE(record->gate, nullptr) << node->name;
            // The equations contain no constants, so an internal node has either one input, an
            // inverter, or two.
            if (node->nin == 1) {
                EXPECT_STREQ(record->gate->name, "inv");
                continue;
            }
            EXPECT_STREQ(record->gate->name, c.two_input);
            // The node's function follows the form of the graph, not the recorded gate. In the
            // third case the record says nand2 while the node is still an AND, so its logic has
            // not been touched.
            EXPECT_EQ(node_function(node), c.use_nand ? FUNC_OR : FUNC_AND);
            // A gate that fits the node's own form leaves the record without pin bindings. The
            // lent nand2 instead brings two, which must be the node's fanins in their order.
            EXPECT_EQ(record->ninputs, c.bound ? 0 : 2);
            if (!c.bound) {
                EXPECT_EQ(std::vector<node_t*>(record->fanin_binding, record->fanin_binding + 2),
                          std::vector<node_t*>(node->fanin, node->fanin + 2));
            }
        }
    }
}

TEST(MapPremap, MissingBaseGates) {
    start_map();
    const std::string inv = genlib_gate("inv", "1", "O=!a;");
    const std::string nor2 = genlib_gate("nor2", "2", "O=!(a+b);");
    const std::string zero = "GATE zero 0 O=CONST0;\n", one = "GATE one 0 O=CONST1;\n";
    // Each library lacks exactly one of the four base gates: a two-input gate, an inverter,
    // constant 0 or constant 1.
    struct {
        std::string library;
        const char* message;
    } cases[] = {
        {zero + one + inv, "library error: cannot find 2-input nand-gate\n"},
        {zero + one + nor2, "library error: cannot find inverter\n"},
        {one + inv + nor2, "library error: cannot find constant 0 cell\n"},
        {zero + inv + nor2, "library error: cannot find constant 1 cell\n"},
    };
    for (const auto& c : cases) {
        library_ptr library = no_library();
        ASSERT_EQ(load_genlib(c.library, library).status, 1);
        // A single inverter needs neither constants nor a two-input gate, yet premapping still
        // fails. The base gates are demanded of the library whatever the network uses.
        network_ptr network = network_of_eqn("o = !a;");
        EXPECT_EQ(premap(network.get(), library.get()), 0);
        EXPECT_STREQ(error_string(), c.message);
    }
}

// Inputs start the covering with no cost at their traced arrival, every
// other node unknown; the threshold of the run decides the critical flags.
TEST(MapPremap, CostsArrivalsAndCriticalFlags) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY, library).status, 1);
    // The limits are far beyond the times of such a small network, so the first flags no node as
    // critical and the second flags all of them, with no need to know actual slacks.
    for (double threshold : {-1e9, 1e9}) {
        network_ptr network = network_of_eqn("o = a*b + c;");
        map_options_t options = options_for(2.0);
        options.threshold = threshold;
        ASSERT_EQ(premap(network.get(), library.get(), options), 1);
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = (node_t*)item->data;
            map_t* record = map_record_of(node);
            if (node->type == NODE_PI) {
                EXPECT_EQ(record->cost, 0.0);
                EXPECT_EQ(record->arrival.rise, delay_arrival_time(node).rise);
            } else {
                // A cost of -1 marks a node that has not been covered yet; it cannot be confused
                // with a real cost, as 0 is what inputs carry. The infinite arrival likewise
                // stands for a time not known so far.
                EXPECT_EQ(record->cost, -1.0);
                EXPECT_EQ(record->arrival.rise, PLUS_INFINITY.rise);
                EXPECT_EQ(record->arrival.fall, PLUS_INFINITY.fall);
            }
            EXPECT_EQ(record->load, delay_load(node));
            EXPECT_EQ(record->critical, threshold > 0 ? 1 : 0) << node->name;
        }
    }
}

/* ------------------------------------------------------------------------ */
/* Covering                                                                  */
/* ------------------------------------------------------------------------ */

// The base library with a slow AND gate of less area than NAND and inverter.
const std::string AND_LIBRARY = "GATE zero 0 O=CONST0;\n"
                                "GATE one 0 O=CONST1;\n" +
                                genlib_gate("inv", "1", "O=!a;") +
                                genlib_gate("nand2", "2", "O=!(a*b);") +
                                "GATE and2 2.5 O=a*b;\nPIN * NONINV 1 999 5 0.2 5 0.2\n";

// The base library with complex gates.
const std::string RICH_LIBRARY =
    BASE_LIBRARY + genlib_gate("and2", "3", "O=a*b;") + genlib_gate("or2", "3", "O=a+b;") +
    genlib_gate("aoi21", "3", "O=!(a*b+c);") + genlib_gate("oai22", "4", "O=!((a+b)*(c+d));") +
    genlib_gate("xor2", "5", "O=a*!b+!a*b;") + genlib_gate("buf", "2", "O=a;");

// A full adder: s is 1 for an odd number of ones and co for at least two. All three inputs feed
// both outputs and are needed in both polarities by s, which gives shared signals and several
// inverters to cover.
const std::string FULL_ADDER = ".model fa\n.inputs a b c\n.outputs s co\n"
                               ".names a b c s\n100 1\n010 1\n001 1\n111 1\n"
                               ".names a b c co\n11- 1\n1-1 1\n-11 1\n.end\n";

// f = a b: the AND gate (2.5) is smaller than NAND and inverter (3.0) but
// slower; threshold mode covers a critical node for delay, others for area.
TEST(MapCovering, ModesChooseBetweenAreaAndDelay) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(AND_LIBRARY, library).status, 1);
    // The and2 costs 2.5 against 2 + 1 = 3 for nand2 with an inverter, but its block delay is 5.
    // Mode 0 therefore takes and2 and mode 1 the pair. In mode 2 the threshold of 1e9 makes the
    // node critical and gives the delay choice, and -1e9 gives the area choice.
    struct {
        double mode;
        double threshold;
        std::map<std::string, int> gates;
        double area;
    } cases[] = {
        {0.0, 0.0, {{"and2", 1}}, 2.5},
        {1.0, 0.0, {{"inv", 1}, {"nand2", 1}}, 3.0},
        {2.0, 1e9, {{"inv", 1}, {"nand2", 1}}, 3.0},
        {2.0, -1e9, {{"and2", 1}}, 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " threshold " +
                     std::to_string(c.threshold));
        network_ptr network = network_of_eqn("f = a*b;");
        map_options_t options = options_for(c.mode);
        options.threshold = c.threshold;
        network_ptr result = mapped(network.get(), library.get(), options);
        ASSERT_TRUE(result);
        EXPECT_EQ(gate_counts(result.get()), c.gates);
        // The estimate is shared state left by the latest covering run, so it has to be read
        // before another network is mapped.
        EXPECT_DOUBLE_EQ(treemap::area_estimate, c.area);
        EXPECT_EQ(functions_of(result.get()), "f=0001 ");
    }
}

TEST(MapCovering, CompareCostInEveryMode) {
    start_map();
    struct {
        double mode;
        double area1, arrival1, area2, arrival2;
        int critical;
        // 1 means that the second pair of area and arrival replaces the first.
        int better;
    } cases[] = {
        /* weighted 0.5: cost 3 beats cost 3.5; equal costs go by area */
        {0.5, 2, 5, 4, 2, 0, 1},
        {0.5, 4, 2, 2, 5, 0, 0},
        {0.5, 4, 2, 2, 4, 0, 1},
        /* area: area first, then arrival; a full tie keeps the first */
        {0.0, 3, 5, 2, 9, 0, 1},
        {0.0, 3, 5, 3.00001, 4, 0, 1},
        {0.0, 3, 5, 3, 5.00001, 0, 0},
        /* delay: arrival first, then area */
        {1.0, 2, 5, 9, 4, 0, 1},
        {1.0, 2, 5, 1, 5.00005, 0, 1},
        {1.0, 2, 5, 2, 5, 0, 0},
        /* threshold: critical nodes for delay, others for area */
        {2.0, 2, 5, 3, 4, 1, 1},
        {2.0, 2, 5, 3, 4, 0, 0},
    };
    for (const auto& c : cases) {
        // compare_cost gets only the critical flag as an argument; the mode comes from the shared
        // options, which must be set anew for each row.
        tree_map_set_options(options_for(c.mode));
        EXPECT_EQ(compare_cost(c.area1, c.arrival1, c.area2, c.arrival2, c.critical), c.better)
            << c.mode << ": " << c.area1 << "/" << c.arrival1 << " vs " << c.area2 << "/"
            << c.arrival2;
    }
}

// A NOR-form subject graph by hand: g = nor(a, b) feeds r1 = !g and
// r2 = nor(g, c).
struct shared_node_graph {
    network_ptr network = owned(network_alloc());
    // These point into the network held above and are valid only as long as it is.
    node_t *g, *r1, *r2;

    // The nodes are already in NOR form, so tests hand this graph directly to do_tree_premap,
    // without decomposition and without inverter pairs that would change the expected costs. The
    // node g has two fanouts, which makes it a shared node between two trees.
    shared_node_graph() {
        network_set_name(network.get(), "shared");
        node_t* a = add_input(network.get(), "a");
        node_t* b = add_input(network.get(), "b");
        node_t* c = add_input(network.get(), "c");
        g = add_internal(network.get(), "g", {a, b}, {"00"});
        r1 = add_internal(network.get(), "r1", {g}, {"0"});
        r2 = add_internal(network.get(), "r2", {g, c}, {"00"});
        add_output(network.get(), r1, "o1");
        add_output(network.get(), r2, "o2");
    }
};

// Internal fanout 11 charges each fanout a share of a shared node's cover;
// 0 leaves it to the node's own tree.
TEST(MapCovering, SharedNodeCostByInternalFanout) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY, library, 0, 0).status, 1);
    for (int fanout : {11, 0}) {
        shared_node_graph graph;
        map_options_t options = options_for(0, fanout);
        // The premap helper is bypassed here, so the options have to be set by hand before
        // do_tree_premap.
        tree_map_set_options(options);
        ASSERT_EQ(do_tree_premap(graph.network.get(), library.get()), 1);
        ASSERT_EQ(tree_map(graph.network.get(), library.get(), options), 1) << error_string();
        EXPECT_EQ(map_record_of(graph.g)->cost, 2.0);
        // The nor2 at g has area 2 and two fanouts. With internal fanout 11 each of them is
        // charged 2 / 2 = 1, so r1 costs 1 + 1 = 2 and r2 costs 2 + 1 = 3. With 0 they cost just
        // their own gates, 1 and 2.
        EXPECT_EQ(map_record_of(graph.r1)->cost, fanout ? 2.0 : 1.0);
        EXPECT_EQ(map_record_of(graph.r2)->cost, fanout ? 3.0 : 2.0);
    }
}

TEST(MapCovering, DebugLevelsPrintChoicesAndMatches) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY, library, 0, 0).status, 1);
    // Indexed by debug level, so slot 0 stays empty.
    std::string printed[4];
    for (int debug : {1, 2, 3}) {
        // Each level gets a graph of its own, since covering leaves its choices in the records of
        // the nodes.
        shared_node_graph graph;
        map_options_t options = options_for(0, 0);
        options.verbose = debug;
        tree_map_set_options(options);
        ASSERT_EQ(do_tree_premap(graph.network.get(), library.get()), 1);
        printed[debug] = quorout_of([&] { tree_map(graph.network.get(), library.get(), options); });
    }
    // Level 1 prints one line per covered node. The nodes r1 and r2 appear as {o1} and {o2}, after
    // the outputs they drive. The areas are those of the single gates, because internal fanout 0
    // leaves g out of their cost.
    EXPECT_EQ(printed[1], "Best match at g is nor2 area= 2.00 arrival=( 1.40  1.40)\n"
                          "Best match at {o1} is inv area= 1.00 arrival=( 2.40  2.40)\n"
                          "Best match at {o2} is nor2 area= 2.00 arrival=( 2.40  2.40)\n");
    // Level 2 adds the matches tried, printed ahead of the choice at the same node. Level 3 adds
    // to each match which graph node stands for which node of the gate's pattern, and only there
    // does "Graph node=" appear.
    EXPECT_NE(printed[2].find("    match of nor2 at g (area= 2.00 arrival= 1.40)\n"
                              "Best match at g is nor2"),
              std::string::npos)
        << printed[2];
    EXPECT_EQ(printed[2].find("Graph node="), std::string::npos);
    EXPECT_NE(printed[3].find("    match of inv at {o1} (area= 1.00 arrival= 2.40)\n"
                              "        Graph node=         g <---> (in)  prim_node="),
              std::string::npos)
        << printed[3];
    EXPECT_NE(printed[3].find("        Graph node=      {o1} <---> (out) prim_node="),
              std::string::npos);
}

// An inverter of a shared signal already in the cover makes further
// inverters of it free, unless inverter optimisation is off.
TEST(MapCovering, FreeInvertersOnlyWithInverterOptimisation) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY, library).status, 1);
    for (int inverter_opt : {1, 0}) {
        network_ptr network = network_of_blif(FULL_ADDER);
        map_options_t options = options_for(0, 0);
        options.inverter_opt = inverter_opt;
        ASSERT_EQ(premap(network.get(), library.get(), options), 1);
        ASSERT_EQ(tree_map(network.get(), library.get(), options), 1);
        int free_inverters = 0, paid_inverters = 0;
        for (node_t* node : internal_nodes(network.get())) {
            map_t* record = map_record_of(node);
            // A free inverter has the gate inv but cost 0. Some paid ones must exist in both runs,
            // as the first inverter of a signal has to be bought before others can share it.
            if (record->gate && strcmp(record->gate->name, "inv") == 0)
                (record->cost == 0.0 ? free_inverters : paid_inverters)++;
        }
        EXPECT_EQ(free_inverters > 0, inverter_opt == 1);
        EXPECT_GT(paid_inverters, 0);
    }
}

// A random network of up to 8 inputs and a few outputs.
network_ptr random_network(std::mt19937& random) {
    network_ptr network = owned(network_alloc());
    network_set_name(network.get(), "random");
    std::vector<node_t*> nodes;
    // Gives 2 to 8 inputs; the internal nodes below number 3 to 12.
    int inputs = 2 + (int)(random() % 7);
    for (int i = 0; i < inputs; i++)
        nodes.push_back(add_input(network.get(), ("i" + std::to_string(i)).c_str()));
    int internal = 3 + (int)(random() % 10);
    const char literals[] = "01-";
    for (int k = 0; k < internal; k++) {
        int fanins = 1 + (int)(random() % 3);
        std::vector<node_t*> chosen;
        // Fanins are drawn from the inputs and the nodes made so far, which keeps the network free
        // of cycles. Duplicates are drawn again, unless the pool is no larger than the number
        // wanted: with two nodes and three fanins the loop would otherwise not end. The first draw
        // cannot be a duplicate, so there is at least one fanin.
        while ((int)chosen.size() < fanins) {
            node_t* fanin = nodes[random() % nodes.size()];
            if (std::find(chosen.begin(), chosen.end(), fanin) == chosen.end())
                chosen.push_back(fanin);
            else if ((int)nodes.size() <= fanins)
                break;
        }
        std::vector<std::string> cubes;
        for (int c = 1 + (int)(random() % 3); c > 0; c--) {
            std::string cube;
            for (size_t j = 0; j < chosen.size(); j++)
                cube += literals[random() % 3];
            cubes.push_back(cube);
        }
        nodes.push_back(
            add_internal(network.get(), ("n" + std::to_string(k)).c_str(), chosen, cubes));
    }
    // At least three internal nodes exist, so the last three entries are internal nodes and not
    // inputs. Earlier nodes may end up without any fanout.
    for (int k = 0; k < 3; k++)
        add_output(network.get(), nodes[nodes.size() - 1 - k], ("o" + std::to_string(k)).c_str());
    // Random cubes can be redundant; a cube of dashes alone, for example, makes its node constant
    // 1 whatever its fanins are.
    network_test::reduce_nodes(network.get());
    return network;
}

TEST(MapCovering, RandomNetworksKeepTheirFunctionsInEveryMode) {
    start_map();
    struct {
        std::string library;
        int use_nand;
    } libraries[] = {{BASE_LIBRARY, 0}, {BASE_LIBRARY, 1}, {RICH_LIBRARY, 0}, {RICH_LIBRARY, 1}};
    // One generator with a fixed seed runs through all libraries, rounds and modes. Adding a case
    // or changing the number of draws therefore changes the networks of everything after it.
    std::mt19937 random(7);
    for (const auto& l : libraries) {
        library_ptr library = no_library();
        ASSERT_EQ(load_genlib(l.library, library, l.use_nand).status, 1);
        for (int round = 0; round < 10; round++) {
            for (double mode : {0.0, 1.0, 0.5, 2.0}) {
                // Each mode gets a new network, because premapping rewrites the one it is given.
                // The functions are recorded before that happens.
                network_ptr network = random_network(random);
                std::string before = functions_of(network.get());
                // Only the area run charges shared nodes to their fanouts; the other modes use
                // internal fanout 0. The threshold of 3.0 matters for mode 2, which uses it to
                // tell critical nodes from others.
                map_options_t options = options_for(mode, mode == 0.0 ? 11 : 0);
                options.threshold = 3.0;
                network_ptr result = mapped(network.get(), library.get(), options);
                ASSERT_TRUE(result)
                    << error_string() << " library " << &l - libraries << " mode " << mode;
                EXPECT_EQ(functions_of(result.get()), before) << "mode " << mode;
                /* mapped unless no node with fanins is left */
                bool gate_nodes = false;
                // A random network can shrink to constants, whose nodes have no fanins. The
                // network type is then expected to be 0 rather than 2.
                for (node_t* node : internal_nodes(result.get()))
                    gate_nodes |= node->nin > 0;
                EXPECT_EQ(map_get_network_type(result.get()), gate_nodes ? 2 : 0);
            }
        }
    }
}

/* ------------------------------------------------------------------------ */
/* Latches                                                                   */
/* ------------------------------------------------------------------------ */

std::string flip_flop(const char* name, const char* type) {
    // The gate has one data pin D, one clock pin and area 5. The type word is inserted as given,
    // so the caller chooses the edge or level.
    return std::string("LATCH ") + name + " 5 Q=D;\nPIN D NONINV 1 999 1 0.2 1 0.2\nSEQ Q ANY " +
           type + "\nCONTROL CLK 1 999 1 0.2 1 0.2\nCONSTRAINT D 0.2 0.2\n";
}

// n = a q drives a latch clocked by clk; o = !q.
const std::string LATCHED = ".model seq\n.inputs a clk\n.outputs o\n"
                            ".latch n q re clk 0\n"
                            ".names a q n\n11 1\n.names q o\n0 1\n.end\n";

// Takes the first latch in the list without a check, so the network must contain at least one.
latch_t* only_latch(network_t* network) { return (latch_t*)network->latch->first->data; }

// The caller's text has to define n, the next state of a rising-edge latch with output q. It may
// use q as an input to form feedback.
std::string latched(const std::string& next_state) {
    return ".model seq\n.inputs a d e clk\n.outputs o p\n.latch n q re clk 0\n" + next_state +
           ".names q o\n0 1\n.end\n";
}

// Keeps its state while E is 0, since N = D*E + Q*!E feeds the output Q back. A match is valid
// only if the signal bound to Q is the output of the latch being covered.
const std::string HOLD_FLIP_FLOP = "LATCH hold 6 N=D*E+Q*!E;\nPIN * NONINV 1 999 1 0.2 1 0.2\n"
                                   "SEQ N Q RISING_EDGE\nCONTROL CLK 1 999 1 0.2 1 0.2\n"
                                   "CONSTRAINT * 0.2 0.2\n";

// Next states of the latch: the hold flip-flop matches with its feedback
// on q; on another signal its feedback does not; and with its data input
// depending on q its latch output is not unique.
TEST(MapLatchCovering, SequentialFilterRejectsWithReasons) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY + flip_flop("dff", "RISING_EDGE") +
                              flip_flop("dff_f", "FALLING_EDGE") + HOLD_FLIP_FLOP,
                          library)
                  .status,
              1);
    // The first row is n = d e + !d q, which fits hold with d as the enable and e as the data. The
    // second has the input a where q is needed. In the third, n = x e + !e q with x = q a, so q
    // also reaches the gate through its data pin. In the last two rows dff is used instead.
    struct {
        const char* next_state;
        const char* gate;
        const char* reject; // after "\t--REJECT hold at <latch input>"
    } cases[] = {
        {".names d e q n\n11- 1\n0-1 1\n", "hold", nullptr},
        {".names d e a n\n11- 1\n-01 1\n", "dff",
         ": Latch outputs don't match\n\t\t[[Graph latch output = q, Prim latch output = "},
        {".names q a x\n11 1\n.names x e q n\n11- 1\n-01 1\n.names x p\n1 1\n", "dff",
         ": Latch output is not unique\n\t\t[[Multiple latch ouputs are "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next_state);
        // At level -4 the rejections are printed; at -3 the same covering must run without any
        // output.
        for (int debug : {-4, -3}) {
            network_ptr network = network_of_blif(latched(c.next_state));
            ASSERT_TRUE(network);
            map_options_t options = options_for(0);
            options.verbose = debug;
            ASSERT_EQ(premap(network.get(), library.get(), options), 1) << error_string();
            node_t* input = only_latch(network.get())->latch_input;
            // Taken after premapping and before covering, because covering puts a new node between
            // the latch input and its driver.
            std::string root = node_name(input);
            std::string printed = quorout_of([&] {
                EXPECT_EQ(tree_map(network.get(), library.get(), options), 1) << error_string();
            });
            // The latch gate is found on the driver of the latch input and not on the latch input
            // itself.
            EXPECT_STREQ(lib_gate_of(node_get_fanin(input, 0))->name, c.gate);
            if (debug == -3) {
                EXPECT_EQ(printed, "");
                continue;
            }
            // A flip-flop is turned down for two different reasons: at nodes that do not feed a
            // latch because it is sequential, and at the latch input when its edge is the wrong
            // one, as for dff_f here.
            EXPECT_NE(printed.find("\t--REJECT dff: Need combinational gate at "),
                      std::string::npos);
            EXPECT_NE(printed.find("\t--REJECT dff_f: Gate type mismatch at " + root + "\n"),
                      std::string::npos);
            if (c.reject) {
                EXPECT_NE(printed.find("\t--REJECT hold at " + root + c.reject), std::string::npos)
                    << printed;
            }
        }
    }
}

// Only a falling-edge flip-flop for a rising-edge latch: it is used with a
// warning, and the clock goes through a new inverter.
TEST(MapLatchCovering, OppositePolarityLatchWithClockInverter) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY + flip_flop("dff_f", "FALLING_EDGE"), library).status, 1);
    for (int no_warning : {0, 1}) {
        network_ptr network = network_of_blif(LATCHED);
        latch_t* latch = only_latch(network.get());
        ASSERT_NE(latch->control, nullptr);
        map_options_t options = options_for(0);
        options.no_warning = no_warning;
        ASSERT_EQ(premap(network.get(), library.get(), options), 1);
        // The clock driver is remembered before covering, since covering replaces this fanin with
        // the inverter.
        node_t* clock = node_get_fanin(latch->control, 0);
        std::string root = node_name(latch->latch_input);
        auto streams =
            quor_streams_of([&] { EXPECT_EQ(tree_map(network.get(), library.get(), options), 1); });
        EXPECT_EQ(streams.second, no_warning ? ""
                                             : "warning: no RISING_EDGE type latch matches at " +
                                                   root + " (opposite polarity latch used)\n");
        // The latch takes on the edge of the gate used. Together with the inverted clock this
        // keeps the behaviour: a falling edge after the inverter is a rising edge of clk.
        EXPECT_EQ(latch->synch_type, FALLING_EDGE);
        EXPECT_STREQ(lib_gate_of(node_get_fanin(latch->latch_input, 0))->name, "dff_f");

        /* the clock inverter */
        node_t* inverter = node_get_fanin(latch->control, 0);
        EXPECT_EQ(node_function(inverter), FUNC_INV);
        EXPECT_EQ(node_get_fanin(inverter, 0), clock);
        // The inverter is added during covering and so missed premapping. Its record must still be
        // complete, with gate, cost and input binding, because building works from the records.
        map_t* record = map_record_of(inverter);
        EXPECT_STREQ(record->gate->name, "inv");
        EXPECT_EQ(record->cost, 1.0);
        ASSERT_EQ(record->ninputs, 1);
        EXPECT_EQ(record->fanin_binding[0], clock);
    }
}

TEST(MapLatchCovering, NodesWithoutAnyMatchFail) {
    start_map();
    const std::string no_nor = "GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n" +
                               genlib_gate("inv", "1", "O=!a;") +
                               genlib_gate("nand2", "2", "O=!(a*b);");
    // An active-high latch cannot replace an edge-triggered one, even with the clock inverted. The
    // next two rows offer dff_f, which would serve a rising-edge latch, but the latch type is
    // changed so that no opposite polarity applies. An asynchronous latch is reported as lacking a
    // gate, not a latch.
    struct {
        std::string library;
        int latch_type; // -1: no change
        const char* message;
    } cases[] = {
        {BASE_LIBRARY + flip_flop("dl", "ACTIVE_HIGH"), -1, "library error: no latch matches at "},
        {BASE_LIBRARY + flip_flop("dff_f", "FALLING_EDGE"), UNKNOWN,
         "library error: no latch matches at "},
        {BASE_LIBRARY + flip_flop("dff_f", "FALLING_EDGE"), ASYNCH,
         "library error: no gate matches at "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message + std::to_string(c.latch_type));
        library_ptr library = no_library();
        ASSERT_EQ(load_genlib(c.library, library).status, 1);
        network_ptr network = network_of_blif(LATCHED);
        latch_t* latch = only_latch(network.get());
        ASSERT_EQ(premap(network.get(), library.get()), 1);
        // Changed after premapping, so only covering sees the new type.
        if (c.latch_type >= 0)
            latch->synch_type = c.latch_type;
        /* messages name nodes of any length (an output is named after its driver) */
        std::string long_name(3000, 'n');
        node_t* driver = node_get_fanin(latch->latch_input, 0);
        // Both the long and the short name are replaced, so that the long text appears whichever
        // naming mode is active.
        network_change_node_name(network.get(), driver, util_strsav(long_name.c_str()));
        network_change_node_short_name(network.get(), driver, util_strsav(long_name.c_str()));
        std::string root = node_name(latch->latch_input);
        // Confirms that the latch input really takes its name from the renamed driver; the name is
        // longer than 3000 characters because something is added around it.
        ASSERT_GT(root.size(), long_name.size());
        error_init();
        EXPECT_EQ(tree_map(network.get(), library.get(), options_for(0)), 0);
        EXPECT_EQ(error_string(), c.message + root + "\n");
    }

    /* a NOR node of a library without NOR gate and without inverter pairs */
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(no_nor, library, 0, 0).status, 1);
    shared_node_graph graph;
    tree_map_set_options(options_for(0));
    // Premapping still succeeds, as it lends nand2 to the NOR nodes. The lack of a fitting gate
    // comes to light only in covering, which stops at g.
    ASSERT_EQ(do_tree_premap(graph.network.get(), library.get()), 1);
    error_init();
    EXPECT_EQ(tree_map(graph.network.get(), library.get(), options_for(0)), 0);
    EXPECT_STREQ(error_string(), "library error: no gate matches at g\n");
}

// After covering, the latch's gate sits on a new node between the latch
// input and its driver, and the new node carries the driver's name.
TEST(MapLatchCovering, LatchGateMovesOffTheInput) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(BASE_LIBRARY + flip_flop("dff", "RISING_EDGE"), library).status, 1);
    network_ptr network = network_of_blif(LATCHED);
    node_t* input = only_latch(network.get())->latch_input;
    ASSERT_EQ(premap(network.get(), library.get()), 1);
    node_t* driver = node_get_fanin(input, 0);
    // Copied into a string because covering hands this name to the new node, after which the
    // driver's own name can no longer be relied on.
    std::string driver_name = driver->name;
    ASSERT_EQ(tree_map(network.get(), library.get(), options_for(0)), 1);

    node_t* moved = node_get_fanin(input, 0);
    EXPECT_NE(moved, driver);
    EXPECT_EQ(node_get_fanin(moved, 0), driver);
    EXPECT_EQ(driver_name, moved->name);
    // The gate leaves the record of the latch input, so the flip-flop is not counted or built
    // twice. The input bindings stay there, which lets the last check compare them with those of
    // the new node.
    EXPECT_EQ(map_record_of(input)->gate, nullptr);
    map_t* record = map_record_of(moved);
    EXPECT_STREQ(record->gate->name, "dff");
    ASSERT_EQ(record->ninputs, 1);
    EXPECT_EQ(record->fanin_binding[0], map_record_of(input)->fanin_binding[0]);
}

/* ------------------------------------------------------------------------ */
/* Building the mapped network                                               */
/* ------------------------------------------------------------------------ */

TEST(MapBuildNetwork, GatesOverTheBuiltInputsAndTerminalSettings) {
    start_map();
    library_ptr library = no_library();
    ASSERT_EQ(load_genlib(RICH_LIBRARY, library).status, 1);
    network_ptr network = network_of_blif(FULL_ADDER);
    std::string before = functions_of(network.get());
    node_t* a = network_find_node(network.get(), "a");
    node_t* s = network_find_node(network.get(), "s");
    // Rise and fall get different values throughout, so a mix-up of the two would show. All
    // settings are made on the source network before mapping.
    delay_set_parameter(a, DELAY_DRIVE_RISE, 0.5);
    delay_set_parameter(a, DELAY_DRIVE_FALL, 0.75);
    delay_set_parameter(a, DELAY_ARRIVAL_RISE, 2.0);
    delay_set_parameter(a, DELAY_ARRIVAL_FALL, 3.0);
    delay_set_parameter(s, DELAY_REQUIRED_RISE, 10.0);
    delay_set_parameter(s, DELAY_REQUIRED_FALL, 11.0);
    delay_set_parameter(s, DELAY_OUTPUT_LOAD, 4.0);
    network_ptr result = mapped(network.get(), library.get(), options_for(0));
    ASSERT_TRUE(result);

    EXPECT_STREQ(network_name(result.get()), "fa");
    EXPECT_EQ(functions_of(result.get()), before);
    EXPECT_EQ(lib_network_is_mapped(result.get()), 1);

    /* the terminals keep their settings */
    delay_time_t time;
    double load;
    node_t* a_copy = network_find_node(result.get(), "a");
    // The same variable is reused for several queries, so each one must be seen to succeed before
    // its values are read; otherwise old values could pass.
    ASSERT_TRUE(delay_get_pi_drive(a_copy, &time));
    EXPECT_EQ(time.rise, 0.5);
    EXPECT_EQ(time.fall, 0.75);
    ASSERT_TRUE(delay_get_pi_arrival_time(a_copy, &time));
    EXPECT_EQ(time.rise, 2.0);
    EXPECT_EQ(time.fall, 3.0);
    node_t* s_copy = network_find_node(result.get(), "s");
    ASSERT_TRUE(delay_get_po_required_time(s_copy, &time));
    EXPECT_EQ(time.rise, 10.0);
    EXPECT_EQ(time.fall, 11.0);
    ASSERT_TRUE(delay_get_po_load(s_copy, &load));
    EXPECT_EQ(load, 4.0);

    /* a node per chosen match, named like its root, over the nodes built for the binding */
    int wires = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        // A node may have no record or no gate, hence the tests before the name is read. A wire
        // match with a mapped_node shows that it was resolved to an existing node.
        map_t* record = map_record_of((node_t*)item->data);
        wires += record && record->gate && record->mapped_node &&
                 strcmp(record->gate->name, "**wire**") == 0;
    }
    EXPECT_GT(wires, 0); // wire matches whose input's node stands for them
    for (node_t* node : internal_nodes(result.get())) {
        // Built nodes keep the name of the node their match is rooted at, which makes a lookup by
        // name lead back to the record.
        node_t* root = network_find_node(network.get(), node->name);
        ASSERT_NE(root, nullptr) << node->name;
        map_t* record = map_record_of(root);
        EXPECT_EQ(record->mapped_node, node);
        EXPECT_EQ(lib_gate_of(node), record->gate);
        EXPECT_STRNE(record->gate->name, "**wire**");
        ASSERT_EQ(node->nin, record->ninputs);
        for (int j = 0; j < node->nin; j++) {
            // A binding names a node of the subject graph, so its mapped_node gives the
            // counterpart in the new network. If the bound node is a wire, that is the node built
            // for the wire's input. Pin order must be kept, as gates such as aoi21 are not
            // symmetric.
            node_t* built = map_record_of(record->fanin_binding[j])->mapped_node;
            EXPECT_EQ(node_get_fanin(node, j), built) << node->name << " pin " << j;
        }
    }
}

} // namespace
