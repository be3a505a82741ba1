// Random networks built and edited (nodes added, replaced and deleted, fanins
// patched, names changed) and compared after every step with a plain model
// of what the network should hold: node order, fanins, fanouts in order,
// both name tables and network_check.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "network/network.h"
#include "network_test_support.h"

namespace {

using namespace network_test;

// The model: nodes in network order, each with its long name and fanins;
// a node's fanouts are the (reader, pin) pairs in the order they were made.
struct model_t {
    std::vector<node_t*> order;
    std::vector<std::pair<node_t*, std::vector<std::pair<node_t*, int>>>> fanouts;

    std::vector<std::pair<node_t*, int>>& fanouts_of(node_t* node) {
        for (auto& entry : fanouts)
            if (entry.first == node)
                return entry.second;
        fanouts.push_back({node, {}});
        return fanouts.back().second;
    }
    void add_reader(node_t* node) {
        for (int i = node->nin - 1; i >= 0; i--)
            fanouts_of(node->fanin[i]).push_back({node, i});
    }
    void drop_reader(node_t* node, int pin, node_t* fanin) {
        auto& list = fanouts_of(fanin);
        list.erase(std::find(list.begin(), list.end(), std::make_pair(node, pin)));
    }
    void forget(node_t* node) {
        order.erase(std::find(order.begin(), order.end(), node));
        for (int i = 0; i < node->nin; i++)
            drop_reader(node, i, node->fanin[i]);
    }
};

// Every node agrees with the model and the network passes its check.
void expect_matches(network_t* network, model_t& model, const std::string& step) {
    SCOPED_TRACE(step);
    std::vector<node_t*> listed;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        listed.push_back((node_t*)item->data);
    ASSERT_EQ(listed, model.order);
    for (node_t* node : model.order) {
        /* fanouts in order */
        std::vector<std::pair<node_t*, int>> fanouts;
        for (lsHandle_t* item = node->fanout->first; item; item = item->next)
            fanouts.push_back({((fanout_t*)item->data)->fanout, ((fanout_t*)item->data)->pin});
        EXPECT_EQ(fanouts, model.fanouts_of(node)) << node->name;
        /* both names find the node */
        EXPECT_EQ(network_find_node(network, node->name), node);
        char* found = nullptr;
        EXPECT_TRUE(st_lookup(network->short_name_table, node->short_name, &found));
        EXPECT_EQ((node_t*)found, node);
    }
    EXPECT_EQ(network->name_table->num_entries, (int)model.order.size());
    EXPECT_EQ(network->short_name_table->num_entries, (int)model.order.size());
    EXPECT_TRUE(network_check(network)) << error_string();
}

// A random cover text over n fanins.
std::vector<std::string> random_cubes(std::mt19937& random, int n) {
    std::vector<std::string> cubes(1 + random() % 3);
    for (std::string& cube : cubes)
        for (int k = 0; k < n; k++)
            cube += "01-"[random() % 3];
    return cubes;
}

// The node brought to what the node check asks: no cube inside another,
// every fanin used.
node_t* minimal(node_t* node) {
    node_scc(node);
    node_minimum_base(node);
    return node;
}

node_t* add_minimal(network_t* network, const char* name, const std::vector<node_t*>& fanins,
                    const std::vector<std::string>& cubes) {
    node_t* node = minimal(node_of(name, fanins, cubes));
    network_add_node(network, node);
    return node;
}

// n distinct random nodes of the model that are not outputs.
std::vector<node_t*> random_fanins(std::mt19937& random, const model_t& model, int n) {
    std::vector<node_t*> candidates;
    for (node_t* node : model.order)
        if (node->type != NODE_PO)
            candidates.push_back(node);
    std::shuffle(candidates.begin(), candidates.end(), random);
    candidates.resize(std::min<std::size_t>(n, candidates.size()));
    return candidates;
}

TEST(NetworkEdit, RandomEditsKeepTheStructureTheModelDescribes) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        network_t* network = network_alloc();
        model_t model;
        int made = 0;

        /* inputs, then internal nodes over earlier nodes */
        for (int i = 0; i < 6; i++) {
            std::string name = "i" + std::to_string(i);
            model.order.push_back(add_input(network, name.c_str()));
        }
        for (int k = 0; k < 40; k++) {
            std::vector<node_t*> fanins = random_fanins(random, model, 2 + random() % 3);
            std::string name = "n" + std::to_string(made++);
            node_t* node = add_minimal(network, name.c_str(), fanins,
                                       random_cubes(random, (int)fanins.size()));
            model.order.push_back(node);
            model.add_reader(node);
        }
        expect_matches(network, model, "built");

        for (int step = 0; step < 120; step++) {
            int kind = random() % 5;
            std::vector<node_t*> internal;
            for (node_t* node : model.order)
                if (node->type == NODE_INTERNAL)
                    internal.push_back(node);
            node_t* node = internal[random() % internal.size()];
            std::string what;
            if (kind == 0) {
                /* a new node */
                std::vector<node_t*> fanins = random_fanins(random, model, 2 + random() % 2);
                std::string name = "n" + std::to_string(made++);
                node_t* added = add_minimal(network, name.c_str(), fanins,
                                            random_cubes(random, (int)fanins.size()));
                model.order.push_back(added);
                model.add_reader(added);
                what = "add " + name;
            } else if (kind == 1 && model.fanouts_of(node).empty()) {
                /* delete a node nothing reads */
                what = std::string("delete ") + node->name;
                model.forget(node);
                network_delete_node(network, node);
            } else if (kind == 2 && node->nin > 0 &&
                       node_get_fanin_index(node, model.order[step % 6]) < 0) {
                /* patch a fanin to an input it does not read yet */
                int pin = random() % node->nin;
                node_t* input = model.order[step % 6];
                what = std::string("patch ") + node->name;
                model.drop_reader(node, pin, node->fanin[pin]);
                node_patch_fanin_index(node, pin, input);
                model.fanouts_of(input).push_back({node, pin});
            } else if (kind == 3) {
                /* new long and short names */
                std::string name = "renamed" + std::to_string(made++);
                // several letters: no name the network makes up looks so
                std::string short_name = "short" + std::to_string(made);
                what = std::string("rename ") + node->name;
                network_change_node_name(network, node, util_strsav(name.c_str()));
                network_change_node_short_name(network, node, util_strsav(short_name.c_str()));
                EXPECT_EQ(network_find_node(network, name.c_str()), node);
            } else {
                /* the node's function replaced by one over other fanins */
                std::vector<node_t*> fanins = random_fanins(random, model, 2);
                if (std::find(fanins.begin(), fanins.end(), node) != fanins.end())
                    continue;
                what = std::string("replace ") + node->name;
                for (int i = 0; i < node->nin; i++)
                    model.drop_reader(node, i, node->fanin[i]);
                node_t* function = minimal(node_of(nullptr, fanins, random_cubes(random, 2)));
                node_replace(node, function);
                model.add_reader(node);
            }
            expect_matches(network, model, what);
        }
        network_free(network);
    }
}

// A node's network and list handle as each step leaves them: the handle is
// the node's item of the network list while it is listed; a network or
// handle given by hand reads back until the usual value is given again.
TEST(NetworkEdit, NodeNetworkAndHandleFollowTheNodeList) {
    network_t* network = network_alloc();
    network_t* other = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* loose = node_of("loose", {}, {""});
    network_t* copy = nullptr;
    // After the step's action, the node reads `network` as its network and
    // is listed in `home`'s node list (home null: listed nowhere).
    struct step_t {
        const char* what;
        std::function<void()> act;
        std::function<node_t*()> node;
        std::function<network_t*()> network, home;
    };
    auto none = []() -> network_t* { return nullptr; };
    auto first = [&] { return network; };
    const step_t steps[] = {
        {"a new node", [] {}, [&] { return loose; }, none, none},
        {"a listed node", [] {}, [&] { return a; }, first, first},
        {"a node lent to a network", [&] { loose->network = network; }, [&] { return loose; },
         first, none},
        {"the loan ended", [&] { loose->network = nullptr; }, [&] { return loose; }, none, none},
        {"a listed node given another network", [&] { a->network = other; }, [&] { return a; },
         [&] { return other; }, first},
        {"its own network again", [&] { a->network = network; }, [&] { return a; }, first,
         first},
        {"a node added", [&] { network_add_node(network, loose); }, [&] { return loose; }, first,
         first},
        {"a node of a copy", [&] { copy = network_dup(network); }, [&] { return b->copy; },
         [&] { return copy; }, [&] { return copy; }},
    };
    for (const step_t& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        node_t* node = step.node();
        lsHandle_t* handle = node->net_handle;
        EXPECT_EQ((network_t*)node->network, step.network());
        EXPECT_EQ(node_network(node), step.network());
        if (network_t* home = step.home()) {
            ASSERT_NE(handle, nullptr);
            EXPECT_EQ(handle->data, (lsGeneric)node);
            EXPECT_EQ(handle->list, home->nodes);
        } else {
            EXPECT_EQ(handle, nullptr);
        }
    }

    /* a handle set by hand reads back, and the own one ends it */
    lsHandle_t* own = b->net_handle;
    b->net_handle = a->net_handle;
    EXPECT_EQ((lsHandle_t*)b->net_handle, (lsHandle_t*)a->net_handle);
    EXPECT_FALSE(network_check(network));
    b->net_handle = own;
    EXPECT_EQ(b->net_handle->data, (lsGeneric)b);
    EXPECT_TRUE(network_check(network)) << error_string();
    EXPECT_TRUE(network_check(copy)) << error_string();

    /* deleting a node leaves the others listed in order */
    network_delete_node(network, a);
    EXPECT_EQ(names_of(network->nodes), "b loose");
    EXPECT_TRUE(network_check(network)) << error_string();
    network_free(copy);
    network_free(other);
    network_free(network);
}

} // namespace
