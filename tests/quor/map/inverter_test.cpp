// Inverters around mapping: the base-form check, inverter pairs and the
// removal of serial and parallel inverters, each change keeping every
// output's function.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "error/error.h"
#include "map_test_support.h"

namespace {

using map_test::functions_of;
using network_test::fanouts_of;
using network_test::invariant_faults;

// Walks the network's node list and asks node_function about each node, so the count goes by what
// a node computes and not by its name. The comparison yields 0 or 1, which is added to the count.
int count_of(network_t* network, node_function_t function) {
    int count = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        count += node_function((node_t*)item->data) == function;
    return count;
}

class MapInverter : public ::testing::Test {
  protected:
    // The network member is allocated while the fixture is constructed, so it already exists when
    // this runs. The two inputs are added to it here, and each test then builds its own gates on
    // top of them.
    void SetUp() override {
        map_test::start_map();
        error_init();
        network_set_name(network, "net");
        a = map_test::add_input(network, "a");
        b = map_test::add_input(network, "b");
    }
    void TearDown() override { network_free(network); }

    node_t* node(const char* name, const std::vector<node_t*>& fanins,
                 const std::vector<std::string>& cubes) {
        return map_test::add_internal(network, name, fanins, cubes);
    }
    // The single cube "0" makes the output 1 just when the fanin is 0, which is an inverter.
    node_t* inverter(const char* name, node_t* fanin) { return node(name, {fanin}, {"0"}); }
    void output(node_t* driver, const char* name) { map_test::add_output(network, driver, name); }

    network_t* network = network_alloc();
    node_t* a;
    node_t* b;
};

TEST_F(MapInverter, CheckFormAcceptsOnlyTheBaseGates) {
    // A nand_flag of 1 asks for the NAND form and 0 for the NOR form. In the cubes each row is a
    // product with one position per fanin and the rows are ORed: "0-" and "-0" give !a + !b, the
    // NAND, while "00" gives !a !b, the NOR. The same NAND cubes therefore pass under one flag and
    // fail under the other.
    struct Case {
        int nand_flag;
        int nin;
        std::vector<std::string> cubes;
        int expected;
        const char* message;
    };
    const std::vector<Case> cases = {
        {1, 2, {"0-", "-0"}, 1, ""},
        {0, 2, {"00"}, 1, ""},
        {1, 1, {"0"}, 1, ""},
        {1, 0, {}, 1, ""},
        // the node is shown by its display name, the output it drives
        {1, 2, {"11"}, 0, "\"net\": '{o}' is not a 1 or 2-input nand gate\n"},
        {0, 2, {"0-", "-0"}, 0, "\"net\": '{o}' is not a 1 or 2-input nor gate\n"},
        {1, 2, {"1-", "-0"}, 0, "\"net\": '{o}' is not a 1 or 2-input nand gate\n"},
        {1, 1, {"1"}, 0, "\"net\": '{o}' is not a 1 or 2-input nand gate\n"},
        {1, 3, {"0--", "-0-", "--0"}, 0, "\"net\": '{o}' is not a 1 or 2-input nand gate\n"},
    };
    for (const Case& c : cases) {
        // The constant case has no cubes, so cubes[0] may be read only after the empty check.
        SCOPED_TRACE(c.cubes.empty() ? "constant" : c.cubes[0]);
        network_t* net = network_alloc();
        network_set_name(net, "net");
        std::vector<node_t*> fanins;
        const char* names[] = {"a", "b", "c"};
        for (int i = 0; i < c.nin; i++)
            fanins.push_back(map_test::add_input(net, names[i]));
        // A case without inputs leaves g null here, and the block below makes it from a constant
        // node that is named and added to the network by hand.
        node_t* g = c.nin == 0 ? nullptr : map_test::add_internal(net, "g", fanins, c.cubes);
        if (!g) {
            g = node_constant(1);
            g->name = util_strsav("g");
            network_add_node(net, g);
        }
        map_test::add_output(net, g, "o");
        // Clearing the error text just before the check means that the comparison sees this
        // check's message alone; an accepted network must leave it empty.
        error_init();
        EXPECT_EQ(map_check_form(net, c.nand_flag), c.expected);
        EXPECT_EQ(std::string(error_string()), c.message);
        network_free(net);
    }
}

TEST_F(MapInverter, SingleFanoutInputGetsPairsOnlyWithAll) {
    // o = nand(a, b): each input and the gate have one fanout
    output(node("g", {a, b}, {"0-", "-0"}), "o");
    // The functions of the outputs are recorded before any change, as the baseline for the
    // comparison after the inverters are in.
    std::string before = functions_of(network);
    // With 0, signals that have a single fanout are left alone. Here a, b and g each have one, so
    // the count stays at zero and the six inverters counted below all come from the second call.
    map_add_inverter(network, 0);
    EXPECT_EQ(count_of(network, FUNC_INV), 0);

    map_add_inverter(network, 1);
    // a and b: main inverter plus one for the gate; g: main plus one for o
    EXPECT_EQ(count_of(network, FUNC_INV), 6);
    EXPECT_EQ(functions_of(network), before);
    EXPECT_EQ(invariant_faults(network), "");
}

TEST_F(MapInverter, SecondInverterFanoutIsMerged) {
    // g = nand(a, b) drives x through i1 and y and h through i2
    node_t* g = node("g", {a, b}, {"0-", "-0"});
    // Both inverters read g, so they carry the same signal !g. The test expects i1 to survive and
    // i2 to disappear.
    node_t* i1 = inverter("i1", g);
    node_t* i2 = inverter("i2", g);
    output(i1, "x");
    output(i2, "y");
    output(node("h", {i2, a}, {"0-", "-0"}), "z");
    std::string before = functions_of(network);

    map_add_inverter(network, 0);
    // From here on the pointer i2 must not be used, since its node is gone. The nodes needed later
    // are reached through i1 or looked up by name.
    EXPECT_EQ(network_find_node(network, "i2"), nullptr);
    EXPECT_EQ(fanouts_of(g), "i1:0");
    // x and y read the main inverter; h reads it through two more inverters
    std::string readers = fanouts_of(i1);
    // Searching for substrings leaves the order of the readers open and allows for the further
    // inverter that i1 also feeds on the way to h.
    EXPECT_NE(readers.find("x:0"), std::string::npos);
    EXPECT_NE(readers.find("y:0"), std::string::npos);
    node_t* h = network_find_node(network, "h");
    // Fanin 0 of h used to be i2. It is now the second of two inverters behind i1, and two
    // inversions cancel, so h still receives !g.
    node_t* via = node_get_fanin(h, 0);
    EXPECT_EQ(node_function(via), FUNC_INV);
    EXPECT_EQ(node_get_fanin(node_get_fanin(via, 0), 0), i1);
    EXPECT_EQ(functions_of(network), before);
    EXPECT_EQ(invariant_faults(network), "");
}

TEST_F(MapInverter, RemovesSerialAndParallelInverters) {
    struct Case {
        const char* name;
        bool serial; // three in series; else two on one signal
    };
    for (const Case c : {Case{"serial", true}, Case{"parallel", false}}) {
        SCOPED_TRACE(c.name);
        network_t* net = network_alloc();
        network_set_name(net, "net");
        node_t* x = map_test::add_input(net, "x");
        node_t* y = map_test::add_input(net, "y");
        node_t* g = map_test::add_internal(net, "g", {x, y}, {"0-", "-0"});
        if (c.serial) {
            // The chain runs g, i1, i2, i3, o. Three inversions equal one, so a single inverter
            // between g and o is enough to keep the function.
            node_t* i1 = map_test::add_internal(net, "i1", {g}, {"0"});
            node_t* i2 = map_test::add_internal(net, "i2", {i1}, {"0"});
            map_test::add_output(net, map_test::add_internal(net, "i3", {i2}, {"0"}), "o");
        } else {
            // Here both inverters compute !g for different outputs, so one of them can drive both
            // o and p.
            map_test::add_output(net, map_test::add_internal(net, "i1", {g}, {"0"}), "o");
            map_test::add_output(net, map_test::add_internal(net, "i2", {g}, {"0"}), "p");
        }
        std::string before = functions_of(net);
        // the bypassed chain's head is merged with the last inverter on g,
        // so no node is dead at the end
        std::string printed =
            map_test::quorout_of([&] { EXPECT_EQ(map_remove_inverter(net, nullptr), 0); });
        // With a null report function the removal must print nothing, not even the phase headings
        // that the report test below expects.
        EXPECT_EQ(printed, "");
        EXPECT_EQ(count_of(net, FUNC_INV), 1);
        EXPECT_EQ(functions_of(net), before);
        EXPECT_EQ(invariant_faults(net), "");
        network_free(net);
    }
}

TEST_F(MapInverter, ReportPrecedesEachPhase) {
    output(inverter("i1", a), "o");
    output(inverter("i2", a), "p");
    // The lambda passed below captures nothing, and a static variable can be used in it without a
    // capture. Being static it keeps its value between runs of the test, hence the separate reset
    // on the next line.
    static int reports;
    reports = 0;
    std::string printed = map_test::quorout_of([&] {
        map_remove_inverter(network,
                            [](network_t*) { fprintf(quorout, "report %d\n", ++reports); });
    });
    EXPECT_EQ(printed, ">>> before removing serial inverters <<<\nreport 1\n"
                       ">>> before removing parallel inverters <<<\nreport 2\n");
    // i1 and i2 both invert a, so the parallel phase merges them into one.
    EXPECT_EQ(count_of(network, FUNC_INV), 1);
}

} // namespace
