// Depth-first orders and the cycle test: the orders of small networks, the
// depth bounds of the transitive fanin and fanout, the exact order of the
// plain recursive search on random networks, a chain of a million nodes on
// the default stack, the cycle reports and stops, and the visit marks.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "error/error.h"
#include "network/network.h"
#include "network/network_internal.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::names_of;

constexpr int whole_network = 1073741823;

/* ------------------------------------------------------------------------ */
/* Small networks                                                            */
/* ------------------------------------------------------------------------ */

network_t* input_to_output() {
    network_t* network = network_alloc();
    add_output(network, add_input(network, "i"), "o");
    return network;
}

network_t* unused_input() {
    network_t* network = network_alloc();
    node_t* i = add_input(network, "i");
    add_input(network, "u");
    add_output(network, i, "o");
    return network;
}

network_t* node_feeding_two_outputs() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* f = add_internal(network, "f", {a, b}, {"11"});
    add_output(network, f, "o1");
    add_output(network, f, "o2");
    return network;
}

// Inputs a, b; a constant c; f = a b, g = f c; h = b' read by nobody;
// outputs o1 (g) and o2 (a).
network_t* constant_and_unused_node() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_internal(network, "c", {}, {""});
    node_t* f = add_internal(network, "f", {a, b}, {"11"});
    node_t* g = add_internal(network, "g", {f, c}, {"11"});
    add_internal(network, "h", {b}, {"0"});
    add_output(network, g, "o1");
    add_output(network, a, "o2");
    return network;
}

// A loop a -> b -> a fed by input i; with an output o reading a unless
// `unobserved`.
network_t* loop(bool unobserved = false) {
    network_t* network = network_alloc();
    node_t* i = add_input(network, "i");
    node_t* a = add_internal(network, "a", {i, i}, {"11"});
    node_t* b = add_internal(network, "b", {a}, {"1"});
    node_patch_fanin_index(a, 1, b);
    if (!unobserved)
        add_output(network, a, "o");
    return network;
}

TEST(Dfs, OrdersOfSmallNetworks) {
    struct Case {
        const char* what;
        std::function<network_t*()> build;
        const char* dfs;
        const char* from_input;
        int acyclic;
    };
    const Case cases[] = {
        {"empty network", network_alloc, "", "", 1},
        {"one input feeding one output", input_to_output, "i o", "o i", 1},
        {"an input that drives nothing is a root both ways", unused_input, "i o u", "o i u", 1},
        {"a node feeding two outputs comes once, before the first", node_feeding_two_outputs,
         "a b f o1 o2", "o1 o2 f a b", 1},
        {"constants and unused nodes are roots", constant_and_unused_node, "a b f c g o1 o2 h",
         "o1 g f o2 a h b c", 1},
        {"a loop that reaches no output is left out", [] { return loop(true); }, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = c.build();
        EXPECT_EQ(names_of(network_dfs(network)), c.dfs);
        EXPECT_EQ(names_of(network_special_dfs(network)), c.dfs);
        if (c.acyclic) {
            EXPECT_EQ(names_of(network_dfs_from_input(network)), c.from_input);
        }
        error_init();
        EXPECT_EQ(network_is_acyclic(network), c.acyclic);
        EXPECT_STREQ(error_string(), c.acyclic ? ""
                                               : "error: network contains a cycle\n"
                                                 "node 'a' is on the cycle\n"
                                                 "node 'b' is on the cycle\n");
        network_free(network);
    }
}

// A node reading an input of another network: the order takes that input
// too, where it is read, also after the other network was ordered (its
// input then carries that order's number).
TEST(Dfs, FaninsOutsideTheNetworkAreOrderedToo) {
    network_t* other = network_alloc();
    node_t* y = add_input(other, "y");
    add_output(other, y, "p");
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* f = add_internal(network, "f", {a, y}, {"11"});
    add_output(network, f, "o");
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round ? "after the other network's order" : "first");
        EXPECT_EQ(names_of(network_dfs(network)), "a y f o");
        EXPECT_EQ(names_of(network_special_dfs(network)), "a y f o");
        EXPECT_EQ(names_of(network_dfs(other)), "y p");
    }
    node_patch_fanin(f, y, a); // y's fanout record goes before the networks
    network_free(network);
    network_free(other);
}

// Inputs a, b, z; f = a b, constant c, g = f c, d reads b, a, b; a chain
// z -> y -> x with n reading x and y; outputs o1 (g) and o2 (a).
network_t* bounded_search_network() {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* z = add_input(network, "z");
    node_t* f = add_internal(network, "f", {a, b}, {"11"});
    node_t* c = add_internal(network, "c", {}, {""});
    node_t* g = add_internal(network, "g", {f, c}, {"11"});
    add_internal(network, "d", {b, a, b}, {"1-1"});
    node_t* y = add_internal(network, "y", {z}, {"1"});
    node_t* x = add_internal(network, "x", {y}, {"1"});
    add_internal(network, "n", {x, y}, {"11"});
    add_output(network, g, "o1");
    add_output(network, a, "o2");
    return network;
}

TEST(Dfs, TransitiveFaninAndFanoutFollowTheirBounds) {
    struct Case {
        const char* what;
        bool fanin;
        const char* node;
        int level;
        const char* expected;
    };
    const Case cases[] = {
        {"fanins at level 1", true, "g", 1, "f c"},
        {"level 0 is empty", true, "g", 0, ""},
        {"a negative level is empty", true, "g", -3, ""},
        {"two levels", true, "g", 2, "a b f c"},
        {"the whole cone", true, "o1", whole_network, "a b f c g"},
        {"repeated fanins once, in fanin order", true, "d", 1, "b a"},
        {"finished under a smaller bound, not revisited", true, "n", 2, "y x"},
        {"a bound that reaches the bottom", true, "n", 3, "z y x"},
        {"fanouts at level 1, in list order", false, "a", 1, "f d o2"},
        {"fanouts at two levels", false, "a", 2, "g f d o2"},
        {"a reader of two pins once", false, "b", 1, "f d"},
        {"fanout level 0 is empty", false, "z", 0, ""},
        {"fanouts of fanouts within the bound", false, "z", 2, "x n y"},
    };
    network_t* network = bounded_search_network();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* node = network_find_node(network, c.node);
        array_t* order = c.fanin ? network_tfi(node, c.level) : network_tfo(node, c.level);
        EXPECT_EQ(names_of(order), c.expected);
    }
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* The recursive search as the reference order                               */
/* ------------------------------------------------------------------------ */

// The plain recursive search over fanins or fanouts: marks 1 on the path, 0
// finished.
struct RecursiveSearch {
    bool fanouts;
    std::map<node_t*, int> mark;
    std::vector<node_t*> order;

    std::vector<node_t*> neighbours(node_t* node) {
        std::vector<node_t*> next;
        if (!fanouts)
            next.assign(node->fanin, node->fanin + node->nin);
        else
            for (lsHandle_t* item = node->fanout->first; item; item = item->next)
                next.push_back(((fanout_t*)item->data)->fanout);
        return next;
    }

    bool visit(node_t* node, int bound) {
        if (bound <= 0)
            return true;
        auto found = mark.find(node);
        if (found != mark.end())
            return found->second == 0;
        mark[node] = 1;
        if (bound != 1)
            for (node_t* next : neighbours(node))
                if (!visit(next, bound - 1))
                    return false;
        mark[node] = 0;
        order.push_back(node);
        return true;
    }

    void root(node_t* node) {
        if (mark.count(node))
            return;
        mark[node] = 1;
        for (node_t* next : neighbours(node))
            visit(next, whole_network);
        mark[node] = 0;
        order.push_back(node);
    }

    std::string names() const {
        std::string text;
        for (node_t* node : order)
            text += (text.empty() ? "" : " ") + std::string(node->name);
        return text;
    }
};

std::string recursive_dfs(network_t* network) {
    RecursiveSearch search{false, {}, {}};
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        search.root((node_t*)item->data);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_PO && lsLength(node->fanout) == 0)
            search.root(node);
    }
    return search.names();
}

std::string recursive_dfs_from_input(network_t* network) {
    RecursiveSearch search{true, {}, {}};
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        search.root((node_t*)item->data);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_PI && node->nin == 0)
            search.root(node);
    }
    return search.names();
}

std::string recursive_transitive(node_t* node, int level, bool fanouts) {
    RecursiveSearch search{fanouts, {}, {}};
    for (node_t* next : search.neighbours(node))
        search.visit(next, level);
    return search.names();
}

// Both kinds of marks: stamps in the nodes, and (seeds 4 to 6, after the
// stamps run out in the first searches of seed 4) the visit marks.
TEST(Dfs, RandomNetworksGiveTheOrderOfTheRecursiveSearch) {
    int saved_stamp = dfs_next_stamp;
    for (unsigned seed = 1; seed <= 6; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (seed == 4)
            dfs_next_stamp = INT_MAX - 5;
        network_t* network = network_test::generated_network(400, seed);

        /* a constant with a reader, and an unused input */
        node_t* constant = add_internal(network, nullptr, {}, {""});
        add_internal(network, nullptr, {constant, network_get_pi(network, 0)}, {"1-", "-0"});
        add_input(network, "unused");

        EXPECT_EQ(names_of(network_dfs(network)), recursive_dfs(network));
        EXPECT_EQ(names_of(network_special_dfs(network)), recursive_dfs(network));
        EXPECT_EQ(names_of(network_dfs_from_input(network)), recursive_dfs_from_input(network));
        EXPECT_EQ(network_is_acyclic(network), 1);

        /* cones of every tenth node at several bounds */
        int k = 0;
        for (lsHandle_t* item = network->nodes->first; item; item = item->next, k++) {
            if (k % 10)
                continue;
            node_t* node = (node_t*)item->data;
            for (int level : {1, 2, 3, 5, whole_network}) {
                EXPECT_EQ(names_of(network_tfi(node, level)),
                          recursive_transitive(node, level, false));
                EXPECT_EQ(names_of(network_tfo(node, level)),
                          recursive_transitive(node, level, true));
            }
        }
        network_free(network);
    }
    EXPECT_GT(dfs_next_stamp, INT_MAX - 5);
    dfs_next_stamp = saved_stamp; // the stamped nodes are all released
}

/* ------------------------------------------------------------------------ */
/* Deep networks on the default stack                                        */
/* ------------------------------------------------------------------------ */

TEST(Dfs, ChainOfAMillionNodesOnTheDefaultStack) {
    const int length = 1000000;
    network_t* network = network_alloc();
    node_t* input = add_input(network, "in");
    node_t* previous = input;
    node_t* first = nullptr;
    for (int k = 0; k < length; k++) {
        previous = add_internal(network, nullptr, {previous}, {"1"});
        if (!first)
            first = previous;
    }
    node_t* output = add_output(network, previous, "out");

    /* every order walks the whole chain */
    struct Order {
        const char* what;
        array_t* order;
        int size;
        node_t* first;
        node_t* last;
    };
    const Order orders[] = {
        {"network_dfs", network_dfs(network), length + 2, input, output},
        {"network_special_dfs", network_special_dfs(network), length + 2, input, output},
        {"network_dfs_from_input", network_dfs_from_input(network), length + 2, output, input},
        {"network_tfi", network_tfi(output, whole_network), length + 1, input, previous},
        {"network_tfo", network_tfo(input, whole_network), length + 1, output, first},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        ASSERT_EQ(array_length(o.order), o.size);
        EXPECT_EQ(array_item(node_t*, o.order, 0), o.first);
        EXPECT_EQ(array_item_last(node_t*, o.order), o.last);
        array_free(o.order);
    }
    EXPECT_EQ(network_is_acyclic(network), 1);

    /* closed into a loop, the whole path is reported */
    node_patch_fanin(first, input, previous);
    error_init();
    EXPECT_EQ(network_is_acyclic(network), 0);
    std::string report = error_string();
    int lines = 0;
    for (char c : report)
        lines += c == '\n';
    EXPECT_EQ(lines, 1 + length);
    error_cleanup();
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Cycles stop the orders                                                    */
/* ------------------------------------------------------------------------ */

// The fatal report of network/dfs with any line number.
std::string dfs_stop(const std::string& message) {
    std::string head = quor_test::exact("Fatal error: file network/dfs, line ");
    std::string tail = quor_test::exact("\n" + message + "\n");
    return head.substr(0, head.size() - 1) + "[0-9]+" + tail.substr(1);
}

TEST(DfsDeath, EveryOrderStopsOnACycle) {
    struct Case {
        const char* what;
        std::function<void(network_t*)> run;
        const char* message;
    };
    const Case cases[] = {
        {"network_dfs", [](network_t* n) { network_dfs(n); },
         "network_dfs: network contains a cycle\n"},
        {"network_special_dfs", [](network_t* n) { network_special_dfs(n); },
         "network_dfs: network contains a cycle\n"},
        {"network_dfs_from_input", [](network_t* n) { network_dfs_from_input(n); },
         "network_dfs_from_input: network contains a cycle\n"},
        {"network_tfi", [](network_t* n) { network_tfi(network_find_node(n, "a"), whole_network); },
         "network_tfi: network contains a cycle\n"},
        {"network_tfo", [](network_t* n) { network_tfo(network_find_node(n, "a"), whole_network); },
         "network_tfo: network contains a cycle\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(loop()), testing::KilledBySignal(SIGABRT), dfs_stop(c.message));
    }
}

TEST(Dfs, CycleReportNamesThePathFromTheOutputsDriver) {
    network_t* network = loop();
    error_init();
    EXPECT_EQ(network_is_acyclic(network), 0);
    EXPECT_STREQ(error_string(), "error: network contains a cycle\n"
                                 "node '{o}' is on the cycle\n"
                                 "node 'b' is on the cycle\n");
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Visit marks                                                               */
/* ------------------------------------------------------------------------ */

// Marks entered for node addresses in pool order and scattered, past the
// room asked for (the table grows), against a plain map: each address keeps
// its own mark, a second entry finds the first, and nothing else is found.
TEST(VisitMarks, KeepEachNodesMarkAcrossGrowth) {
    std::vector<node_t*> nodes;
    for (int i = 0; i < 3000; i++)
        nodes.push_back(node_alloc());
    struct Case {
        const char* what;
        int expected;
        int stride; // order of entry: every stride-th node, round after round
    } cases[] = {{"sized for all", 3000, 1}, {"grows from nothing", 0, 1}, {"scattered", 10, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        visit_marks_t marks;
        visit_marks_init(&marks, c.expected);
        std::map<node_t*, unsigned char> model;
        for (int start = 0; start < c.stride; start++)
            for (int i = start; i < (int)nodes.size(); i += c.stride) {
                unsigned char* mark;
                unsigned char value = (unsigned char)(i % 3);
                ASSERT_EQ(visit_marks_find_or_add(&marks, nodes[i], &mark, value), 1);
                model[nodes[i]] = value;
                if (i % 5 == 0) { // changed in place, as a finished node is
                    *mark = (unsigned char)(value + 1);
                    model[nodes[i]] = *mark;
                }
            }
        EXPECT_EQ(marks.count, model.size());
        for (const auto& [node, value] : model) {
            unsigned char* mark;
            ASSERT_EQ(visit_marks_find_or_add(&marks, node, &mark, 9), 0);
            EXPECT_EQ(*mark, value);
        }
        EXPECT_EQ(marks.count, model.size());
        visit_marks_free(&marks);
    }
    for (node_t* node : nodes)
        node_free(node);
}

} // namespace
