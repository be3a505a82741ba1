// Tree covering run step by step as the mapping driver runs it: subject
// graphs decomposed into the library's form, premapped, covered in every
// mode and built into mapped networks that compute the same functions.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "decomp/decomp.h"
#include "map_test_support.h"
#include "phase/phase.h"

namespace {

using namespace map_test;

// Constants, an inverter, NAND and NOR gates and a rising-edge flip-flop.
const std::string BASE_LIBRARY = "GATE zero 0 O=CONST0;\n"
                                 "GATE one 0 O=CONST1;\n" +
                                 genlib_gate("inv", "1", "O=!a;") +
                                 genlib_gate("nand2", "2", "O=!(a*b);") +
                                 genlib_gate("nor2", "2", "O=!(a+b);");

// Makes a loaded library current while a test runs.
struct current_library {
    explicit current_library(library_t* library) { lib_current_library = library; }
    ~current_library() { lib_current_library = nullptr; }
};

network_ptr network_of_blif(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    read_register_filename(nullptr);
    return owned(network);
}

network_ptr network_of_eqn(const std::string& text) { return owned(read_eqn_string(text.c_str())); }

// The options of a covering run in a mode, with the internal fanout the
// driver gives an area run without fanout optimisation.
map_options_t options_for(double mode, int internal_fanout = 11) {
    map_options_t options = DEFAULT_OPTIONS;
    options.mode = mode;
    options.internal_fanout = internal_fanout;
    return options;
}

// The driver's steps up to premapping: the library's decomposition, the
// form check, inverter pairs, constants merged and premapping. The result of
// premapping, 0 or 1.
int premap(network_t* network, library_t* library, const map_options_t& options = options_for(0)) {
    decomp_quick_network(network);
    if (library->nand_flag)
        decomp_tech_network(network, 0, 2);
    else
        decomp_tech_network(network, 2, 0);
    add_inv_network(network);
    EXPECT_EQ(map_check_form(network, library->nand_flag), 1) << error_string();
    if (library->add_inverters)
        map_add_inverter(network, 1);
    patch_constant_cells(network);
    tree_map_set_options(options);
    error_init();
    return do_tree_premap(network, library);
}

// Premapping, covering and building: the mapped network, or null.
network_ptr mapped(network_t* network, library_t* library, const map_options_t& options) {
    if (premap(network, library, options) != 1)
        return owned(nullptr);
    if (tree_map(network, library, options) != 1)
        return owned(nullptr);
    return owned(map_build_network(network));
}

std::vector<node_t*> internal_nodes(network_t* network) {
    std::vector<node_t*> nodes;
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
    auto count = [&](node_function_t constant) {
        int found = 0;
        for (node_t* node : internal_nodes(network.get()))
            found += node_function(node) == constant;
        return found;
    };
    ASSERT_EQ(count(FUNC_ONE), 2);
    std::string before = functions_of(network.get());
    patch_constant_cells(network.get());
    EXPECT_EQ(count(FUNC_ONE), 1);
    EXPECT_EQ(count(FUNC_ZERO), 1);
    EXPECT_EQ(functions_of(network.get()), before);
    EXPECT_EQ(network_get_po(network.get(), 0)->fanin[0], network_get_po(network.get(), 1)->fanin[0]);
}

// Two-input nodes take the gate of the subject graph's own form; a library
// without it lends its first two-input gate to the records only, so no node
// changes its function.
TEST(MapPremap, NodesKeepTheirFunctions) {
    start_map();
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
            if (node->nin == 1) {
                EXPECT_STREQ(record->gate->name, "inv");
                continue;
            }
            EXPECT_STREQ(record->gate->name, c.two_input);
            EXPECT_EQ(node_function(node), c.use_nand ? FUNC_OR : FUNC_AND);
            EXPECT_EQ(record->ninputs, c.bound ? 0 : 2);
            if (!c.bound)
                EXPECT_EQ(std::vector<node_t*>(record->fanin_binding, record->fanin_binding + 2),
                          std::vector<node_t*>(node->fanin, node->fanin + 2));
        }
    }
}

TEST(MapPremap, MissingBaseGates) {
    start_map();
    const std::string inv = genlib_gate("inv", "1", "O=!a;");
    const std::string nor2 = genlib_gate("nor2", "2", "O=!(a+b);");
    const std::string zero = "GATE zero 0 O=CONST0;\n", one = "GATE one 0 O=CONST1;\n";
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
                EXPECT_EQ(record->cost, -1.0);
                EXPECT_EQ(record->arrival.rise, PLUS_INFINITY.rise);
                EXPECT_EQ(record->arrival.fall, PLUS_INFINITY.fall);
            }
            EXPECT_EQ(record->load, delay_load(node));
            EXPECT_EQ(record->critical, threshold > 0 ? 1 : 0) << node->name;
        }
    }
}

} // namespace
