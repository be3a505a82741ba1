// The collapsed target fault list: checkpoint lines, equivalent faults
// merged at AND and OR gates, complex nodes whole, control logic left out.
#include <gtest/gtest.h>

#include "../quor_streams.h"
#include "atpg_test_support.h"

namespace {

using atpg_test::describe_all;
using atpg_test::read_fixture;
using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Runs start_once during the set-up of globals, before the tests registered below can start.
const bool started = atpg_test::start_once();

using Faults = std::vector<std::string>;

// Takes over the network and frees it. The faults are turned into text first, because they refer
// to nodes and go away with the list. The stream capture keeps the note about control lines out of
// the test output.
Faults target_faults(network_t* network) {
    Faults out;
    quor_test::quor_streams_of([&] {
        atpg_info_t* info = atpg_info_init(network);
        atpg_gen_faults(info);
        out = describe_all(info->faults);
        // The list is destroyed here because atpg_free_info does not release it.
        lsDestroy(info->faults, (lsFreeFn)free_fault);
        atpg_free_info(info);
    });
    network_free(network);
    return out;
}

// A two-input gate g with inputs a (fanin 0) and b (fanin 1).
network_t* gate(const std::vector<std::string>& cubes) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    // g drives nothing but the output f and each input has g as its one fanout, so there are no
    // separate branch lines to list.
    add_output(network, add_internal(network, "g", {a, b}, cubes), "f");
    return network;
}

// A stem s (a buffer of input a) feeding two AND gates as fanin 1.
network_t* stem_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    // s has one fanin, so its own faults fold into those of a and the expected list has no entry
    // for s. Its two branches into g1 and g2 are separate lines and keep entries.
    node_t* s = add_internal(network, "s", {a}, {"0"});
    add_output(network, add_internal(network, "g1", {b, s}, {"11"}), "f1");
    add_output(network, add_internal(network, "g2", {c, s}, {"11"}), "f2");
    return network;
}

// The node is the majority of a, b and c, neither an AND nor an OR, so nothing is merged at it.
// That gives 6 pin faults, 2 output faults and 6 input faults, 14 in all, although each input
// feeds a single gate.
network_t* complex_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    add_output(network, add_internal(network, "m", {a, b, c}, {"11-", "-11", "1-1"}), "f");
    return network;
}

// The lists are compared in order as well as in content, so a change in the order in which lines
// are visited fails this test too.
TEST(AtpgFaults, TargetLists) {
    struct Case {
        const char* name;
        // A function rather than a network, because target_faults frees what it is given and the
        // network should exist just for its own case.
        std::function<network_t*()> build;
        Faults expected;
    };
    // At an AND, a stuck-at-0 on either input equals the output stuck at 0, so one of them stays:
    // (a, out, 0) is kept and (b, out, 0) is dropped. At an OR the same holds for stuck-at-1. In
    // red.blif y is a b', so (y, b, 1) equals (y, a, 0) and (y, b, 0) remains, while at x, which
    // is a b, (x, b, 1) remains.
    const Case cases[] = {
        {"red.blif", [] { return read_fixture("red.blif"); },
         {"(y, a, 0)", "(y, a, 1)", "(y, b, 0)", "(x, a, 0)", "(x, a, 1)", "(x, b, 1)",
          "(b, out, 0)", "(b, out, 1)", "(a, out, 0)", "(a, out, 1)"}},
        {"inputs and outputs only", [] { return read_fixture("io_only.blif"); },
         {"(b, out, 0)", "(b, out, 1)", "(a, out, 0)", "(a, out, 1)"}},
        {"AND: input feeding fanin 1 only",
         [] { return gate({"11"}); },
         {"(b, out, 1)", "(a, out, 0)", "(a, out, 1)"}},
        {"NAND as an OR of complemented literals",
         [] { return gate({"0-", "-0"}); },
         {"(b, out, 1)", "(a, out, 0)", "(a, out, 1)"}},
        {"OR of positive literals",
         [] { return gate({"1-", "-1"}); },
         {"(b, out, 0)", "(a, out, 1)", "(a, out, 0)"}},
        {"a stem feeding two AND gates as fanin 1", stem_network,
         {"(g2, s, 1)", "(c, out, 0)", "(c, out, 1)", "(g1, s, 1)", "(a, out, 0)",
          "(a, out, 1)", "(b, out, 0)", "(b, out, 1)"}},
        {"complex node", complex_network,
         {"(m, a, 0)", "(m, a, 1)", "(m, b, 0)", "(m, b, 1)", "(m, c, 0)", "(m, c, 1)",
          "(m, out, 0)", "(m, out, 1)", "(c, out, 0)", "(c, out, 1)", "(b, out, 0)",
          "(b, out, 1)", "(a, out, 0)", "(a, out, 1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Faults faults = target_faults(c.build());
        EXPECT_EQ(c.expected, faults);
    }
}

TEST(AtpgFaults, ControlLogicHasNoFaults) {
    // Each fault reads "(node, line, value)", so searching for "(g," finds faults at the pins and
    // the output of g but not faults of another node that has g as fanin.
    Faults faults = target_faults(read_fixture("ctrl.blif"));
    for (const std::string& fault : faults) {
        EXPECT_EQ(std::string::npos, fault.find("(g,")) << fault;
        EXPECT_EQ(std::string::npos, fault.find("(c,")) << fault;
        EXPECT_EQ(std::string::npos, fault.find("(d,")) << fault;
    }
    // Without this the loop would pass on an empty list.
    EXPECT_FALSE(faults.empty());
}

TEST(AtpgFaults, NodeFaultsOfAnArrayFromTheLastEntry) {
    network_t* network = read_fixture("red.blif");
    atpg_info_t* info = atpg_info_init(network);
    array_t* nodes = array_make(node_t*, 2);
    array_store_last(node_t*, nodes, network_find_node(network, "x"));
    array_store_last(node_t*, nodes, network_find_node(network, "a"));
    // No merging takes place here: x gives both values at its two pins and its output, 6 faults,
    // and the input a gives 2. The array is worked from its end, so a comes first although x was
    // stored first.
    atpg_gen_node_faults(info, nodes);
    EXPECT_EQ(Faults({"(a, out, 0)", "(a, out, 1)", "(x, a, 0)", "(x, a, 1)", "(x, b, 0)",
                      "(x, b, 1)", "(x, out, 0)", "(x, out, 1)"}),
              describe_all(info->faults));
    for (lsHandle_t* item = info->faults->first; item; item = item->next) {
        fault_t* fault = (fault_t*)item->data;
        EXPECT_EQ(FAULT_UNTESTED, fault->status);
        EXPECT_EQ(0, fault->is_covered);
        EXPECT_EQ(nullptr, fault->sequence);
        // A fault at a node's output has no fanin and carries index -1; otherwise the index is the
        // position of the fanin in the node.
        EXPECT_EQ(fault->fanin ? node_get_fanin_index(fault->node, fault->fanin) : -1,
                  fault->fanin_index);
    }
    array_free(nodes);
    lsDestroy(info->faults, (lsFreeFn)free_fault);
    atpg_free_info(info);
    network_free(network);
}

} // namespace
