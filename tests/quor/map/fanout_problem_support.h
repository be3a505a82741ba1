// Helpers of the tests of the tree-building fanout algorithms: a fanout
// problem set up by hand over a fixture library's buffers and inverters
// with primary input a as the source, a compact text of a tree's shape, a
// check that a tree serves every sink once in its polarity, and the
// required time a tree's root gets when the tree is re-timed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "map/fanout_internal.h"
#include "map_delay_test_support.h"

namespace fanout_problem_test {

using namespace map_delay_test;

// The fanout delay model over buffer_two_inverters.genlib: 0 buf (load 1,
// block 1, drive 0.3), 1 inv1 (load 1, block 1, drive 0.2), 2 inv2 (load
// 2, block 0.5, drive 0.1); then the sources. Input a of nand_plain.blif is
// the source candidate, z the node the sinks lie at; tree is empty.
class FanoutSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        read_library("buffer_two_inverters.genlib");
        map_options_t options = DEFAULT_OPTIONS;
        fanout_delay_init(&options);
        a = network_find_node(network.get(), "a");
        z = network_find_node(network.get(), "z");
        tree = fanout_tree_alloc();
    }
    void TearDown() override {
        fanout_tree_free(tree, 0);
        fanout_delay_free_sources();
        fanout_delay_end();
    }
    void set_source_drive(double drive) {
        delay_set_parameter(a, DELAY_DRIVE_RISE, drive);
        delay_set_parameter(a, DELAY_DRIVE_FALL, drive);
    }
    void set_source_arrival(double arrival) {
        delay_set_parameter(a, DELAY_ARRIVAL_RISE, arrival);
        delay_set_parameter(a, DELAY_ARRIVAL_FALL, arrival);
    }
    int first_source() {
        int n[6];
        fanout_delay_get_n_gates(n);
        return n[FIRST_SOURCE];
    }
    // Sinks at z with consecutive pins from first_pin, each {load, required}.
    std::vector<gate_link_t> sinks(const std::vector<std::pair<double, delay_time_t>>& list, int first_pin = 0) {
        std::vector<gate_link_t> links;
        for (const auto& [load, required] : list)
            links.push_back({z, first_pin++, load, required});
        return links;
    }
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = nullptr;
    node_t* z = nullptr;
    array_t* tree = nullptr;
};

// The source a arrives at 0 with the drive given to set_source_drive (0 at
// first) and a load limit of 999.
class FanoutProblem : public FanoutSourceTest {
  protected:
    void SetUp() override {
        FanoutSourceTest::SetUp();
        set_source_drive(0.0);
        set_source_arrival(0.0);
        delay_set_parameter(a, DELAY_MAX_INPUT_LOAD, 999.0);
    }
    // Adds a as the source of the polarity; its delay-model index.
    int add_source(int polarity) {
        fanout_delay_add_source(a, polarity);
        int n[6];
        fanout_delay_get_n_gates(n);
        return n[END_GATES] - 1;
    }
    // n sinks of the load required at the same time.
    std::vector<gate_link_t> equal_sinks(int n, double load, double required, int first_pin = 0) {
        return sinks(std::vector<std::pair<double, delay_time_t>>(n, {load, {required, required}}), first_pin);
    }
};

inline void shape_rec(fanout_node_t* node, std::string* text) {
    if (node->type == FANOUT_SINK) {
        *text += std::to_string(node->sink->pin);
        return;
    }
    *text += node->type == FANOUT_SOURCE ? std::string("s") : std::to_string(node->gate);
    *text += "[";
    for (int k = 0; k < node->n_children; k++) {
        if (k > 0)
            *text += " ";
        shape_rec(node->children[k], text);
    }
    *text += "]";
}

// The linked tree as text: a root "s[...]", a buffer by its delay-model
// index "2[...]", a sink by its pin; roots separated by "; ".
inline std::string tree_shape(array_t* tree) {
    fanout_tree_add_edges(tree);
    array_t* roots = fanout_tree_get_root_node(tree);
    std::string text;
    for (int i = 0; i < array_length(roots); i++) {
        if (i > 0)
            text += "; ";
        shape_rec(array_item(fanout_node_t*, roots, i), &text);
    }
    array_free(roots);
    return text;
}

inline void serve_rec(fanout_node_t* node, int polarity, std::map<gate_link_t*, std::vector<int>>* served) {
    if (node->type == FANOUT_SINK) {
        (*served)[node->sink].push_back(polarity);
        return;
    }
    if (node->type == FANOUT_BUFFER && fanout_delay_get_buffer_polarity(node->gate))
        polarity = 1 - polarity;
    for (int k = 0; k < node->n_children; k++)
        serve_rec(node->children[k], polarity, served);
}

// "" when the tree (linked here) serves every sink of the pair exactly
// once and in its set's polarity, else what is wrong.
inline std::string serving_fault(array_t* tree, fanout_info_t* pair) {
    fanout_tree_add_edges(tree);
    std::map<gate_link_t*, std::vector<int>> served;
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        serve_rec(root, fanout_delay_get_source_polarity(root->gate), &served);
    }
    array_free(roots);
    int expected = 0;
    for (int k = 0; k < 2; k++) {
        for (int i = 0; i < pair[k].n_sinks; i++) {
            gate_link_t* sink = array_item(gate_link_t*, pair[k].sorted, i);
            expected++;
            auto found = served.find(sink);
            if (found == served.end() || found->second.size() != 1)
                return "sink " + std::to_string(sink->pin) + " not served exactly once";
            if (found->second[0] != k)
                return "sink " + std::to_string(sink->pin) + " served in the wrong polarity";
        }
    }
    if ((int)served.size() != expected)
        return "the tree serves sinks of no set";
    return "";
}

// The required time of the first root after re-timing the linked tree.
inline delay_time_t rechecked_required(array_t* tree) {
    fanout_tree_add_edges(tree);
    fanout_tree_check(tree, nullptr, nullptr);
    return fanout_tree_node(tree, 0)->required;
}

inline void expect_near_time(delay_time_t time, delay_time_t expected) {
    EXPECT_NEAR(time.rise, expected.rise, 1e-6);
    EXPECT_NEAR(time.fall, expected.fall, 1e-6);
}

} // namespace fanout_problem_test
