// Helpers of the tests of the fanout tree algorithms: a fanout problem set
// up directly (a library made current, the delay model prepared, primary
// input a of nand_plain.blif as the source with a chosen drive), sinks at
// pins of z, the shape of a tree as text, and the cost recomputed from a
// tree.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "map/fanout_internal.h"
#include "map_delay_test_support.h"

namespace fanout_tree_test {

using namespace map_delay_test;

// Makes the genlib text the current library (through a scratch file).
inline void read_library_text(const std::string& text) {
    std::string path = testing::TempDir() + "fanout_library_XXXXXX";
    int fd = mkstemp(&path[0]);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    network_t* network = network_alloc();
    std::string line = "read_library " + path;
    EXPECT_EQ(com_execute(&network, line.c_str()), 0) << text;
    network_free(network);
    unlink(path.c_str());
}

class FanoutProblem : public ::testing::Test {
  protected:
    // The delay model over the current library (no load limits); a with
    // the given drive and arrival 0.
    void prepare(double drive = 0.0) {
        map_options_t options = DEFAULT_OPTIONS;
        options.enforce_load_limit = 0;
        fanout_delay_init(&options);
        prepared = true;
        a = network_find_node(network.get(), "a");
        z = network_find_node(network.get(), "z");
        delay_set_parameter(a, DELAY_DRIVE_RISE, drive);
        delay_set_parameter(a, DELAY_DRIVE_FALL, drive);
        delay_set_parameter(a, DELAY_ARRIVAL_RISE, 0.0);
        delay_set_parameter(a, DELAY_ARRIVAL_FALL, 0.0);
    }
    void TearDown() override {
        if (!prepared)
            return;
        fanout_delay_free_sources();
        fanout_delay_end();
    }
    int first_source() {
        int n[6];
        fanout_delay_get_n_gates(n);
        return n[FIRST_SOURCE];
    }
    // Sinks at z, pins first_pin.., of the given loads and required times.
    std::vector<gate_link_t> sinks(const std::vector<std::pair<double, delay_time_t>>& list, int first_pin = 0) {
        std::vector<gate_link_t> links;
        for (const auto& [load, required] : list)
            links.push_back({z, first_pin++, load, required});
        return links;
    }
    network_ptr network = read_network("nand_plain.blif");
    node_t* a = nullptr;
    node_t* z = nullptr;
    bool prepared = false;
};

// The linked tree as text: a root as "src", a buffer by its gate's name, a
// sink by its pin, children in parentheses.
inline std::string tree_shape(fanout_node_t* node) {
    if (node->type == FANOUT_SINK)
        return std::to_string(node->sink->pin);
    std::string text = node->type == FANOUT_SOURCE ? "src" : fanout_delay_get_gate(node->gate)->name;
    text += "(";
    for (int k = 0; k < node->n_children; k++)
        text += (k ? "," : "") + tree_shape(node->children[k]);
    return text + ")";
}

inline std::string tree_shape(array_t* tree) {
    std::string text;
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++)
        text += (i ? " " : "") + tree_shape(array_item(fanout_node_t*, roots, i));
    array_free(roots);
    return text;
}

// Appends the tree written as tree_shape writes it ("src" is the source
// entry given; pins name the sinks among links) and links it.
inline void insert_shape(array_t* tree, const std::string& shape, int source, std::vector<gate_link_t>& links) {
    size_t at = 0;
    std::function<void()> node = [&]() {
        size_t end = shape.find_first_of("(),", at);
        std::string word = shape.substr(at, end - at);
        at = end;
        if (end == std::string::npos || shape[end] != '(') {
            for (gate_link_t& link : links)
                if (link.pin == std::stoi(word))
                    fanout_tree_insert_sink(tree, &link);
            return;
        }
        int gate = word == "src" ? source : fanout_delay_get_buffer_index(lib_get_gate(lib_get_library(), word.c_str()));
        int index = fanout_tree_insert_gate(tree, gate, 0);
        int children = 0;
        at++;
        while (shape[at] != ')') {
            node();
            children++;
            if (shape[at] == ',')
                at++;
        }
        at++;
        fanout_tree_node(tree, index)->n_children = children;
    };
    node();
    fanout_tree_add_edges(tree);
}

inline double subtree_area(fanout_node_t* node) {
    double area = node->type == FANOUT_BUFFER ? fanout_delay_get_area(node->gate) : 0.0;
    for (int k = 0; k < node->n_children; k++)
        area += subtree_area(node->children[k]);
    return area;
}

// The cost of a linked tree as fanout_tree_check times it: the roots'
// worst required times and the area of its buffers.
inline fanout_cost_t checked_cost(array_t* tree) {
    fanout_tree_check(tree, nullptr, nullptr);
    fanout_cost_t cost = {PLUS_INFINITY, 0.0};
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        cost.slack.rise = fmin(cost.slack.rise, root->required.rise);
        cost.slack.fall = fmin(cost.slack.fall, root->required.fall);
        cost.area += subtree_area(root);
    }
    array_free(roots);
    return cost;
}

} // namespace fanout_tree_test
