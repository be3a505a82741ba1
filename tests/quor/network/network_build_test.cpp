// Networks built with their names entered in one pass at the end against
// the same networks built with the names entered node by node: the same
// names, the same name tables in the same order and the same name counters;
// outputs named at once against outputs named twice; and latches made
// without a search of the latch table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "latch/latch.h"
#include "network/network.h"
#include "network/network_build.h"
#include "network_test_support.h"

namespace {

using namespace network_test;

// One node of a build: its kind ('i' input, 'n' internal node reading the
// two nodes before it, 'o' fake output of the node before it, 'l' latch
// from a fake output of the node before it to a new input, which is then
// the node before the next one, 'f' no node: the
// node before it looked up by its name), and the names it brings: "" none
// (drawn when it is added), "+k" / "-k" the made-up long name k places
// after / before the long-name counter at the start, or the short name of
// the drawn form k places after the short-name counter; other texts as they
// are.
struct spec_t {
    char kind;
    const char* long_name;
    const char* short_name;
};

struct case_t {
    const char* title;
    std::vector<spec_t> specs;
    bool waits_to_the_end; // nothing entered before the names are entered at the end
};

std::string drawn_short_name(int index) {
    std::string name(1, (char)('a' + index % 26));
    return index < 26 ? name : name + std::to_string(index / 26 - 1);
}

char* brought_name(const char* text, int start, bool long_name) {
    if (!*text)
        return nullptr;
    if (text[0] != '+' && text[0] != '-')
        return util_strsav(text);
    int at = start + atoi(text);
    return util_strsav(long_name ? ("[" + std::to_string(at) + "]").c_str()
                                 : drawn_short_name(at).c_str());
}

// The built network's names, node by node, and both tables in their order.
struct outcome_t {
    std::vector<std::string> names;
    std::vector<std::string> tables;
    bool waited;
    int long_counter, short_counter;
};

// A case made twice from the same name counters, the old way and the new
// (`make(long_start, short_start, new_way)`): the same names, tables and
// counters are expected. The new way's outcome.
template <typename make_t> outcome_t same_both_ways(make_t make) {
    int long_start, short_start;
    node_name_counters(&long_start, &short_start);
    outcome_t old_way = make(long_start, short_start, false);
    node_advance_name_counters(long_start - old_way.long_counter,
                               short_start - old_way.short_counter);
    outcome_t new_way = make(long_start, short_start, true);
    EXPECT_EQ(new_way.names, old_way.names);
    EXPECT_EQ(new_way.tables, old_way.tables);
    EXPECT_EQ(new_way.long_counter, old_way.long_counter);
    EXPECT_EQ(new_way.short_counter, old_way.short_counter);
    return new_way;
}

std::vector<std::string> table_order(st_table_t* table) {
    std::vector<std::string> order;
    st_generator_t* gen = st_init_gen(table);
    char *key, *record;
    while (st_gen(gen, &key, &record))
        order.push_back(std::string(key) + "=" + ((node_t*)record)->name);
    st_free_gen(gen);
    return order;
}

outcome_t build(const case_t& test, int long_start, int short_start, bool defer) {
    network_t* network = network_alloc();
    if (defer) {
        EXPECT_EQ(network_defer_names(network), 1);
    }
    std::vector<node_t*> made;
    for (const spec_t& spec : test.specs) {
        node_t* last = made.empty() ? nullptr : made.back();
        if (spec.kind == 'f') {
            EXPECT_EQ(network_find_node(network, last->name), last);
            continue;
        }
        node_t* node;
        if (spec.kind == 'o' || spec.kind == 'l') {
            node = network_add_fake_primary_output(network, last);
        } else {
            node = spec.kind == 'i' ? node_of(nullptr, {})
                                    : node_of(nullptr, {made[made.size() - 2], last}, {"11"});
            node->name = brought_name(spec.long_name, long_start, true);
            node->short_name = brought_name(spec.short_name, short_start, false);
            if (spec.kind == 'i')
                network_add_primary_input(network, node);
            else
                network_add_node(network, node);
        }
        made.push_back(node);
        if (spec.kind == 'l') {
            node_t* output = node_alloc();
            network_add_primary_input(network, output);
            latch_t* latch = network_create_new_latch(network, node, output);
            EXPECT_EQ(latch_from_node(node), latch);
            EXPECT_EQ(latch_from_node(output), latch);
            made.push_back(output);
        }
    }
    outcome_t outcome;
    outcome.waited = network->name_table->num_entries == 0;
    if (defer)
        network_enter_deferred_names(network);
    for (node_t* node : made)
        outcome.names.push_back(std::string(node->name) + "/" + node->short_name);
    outcome.tables = table_order(network->name_table);
    std::vector<std::string> short_order = table_order(network->short_name_table);
    outcome.tables.insert(outcome.tables.end(), short_order.begin(), short_order.end());
    EXPECT_EQ(invariant_faults(network), "");
    node_name_counters(&outcome.long_counter, &outcome.short_counter);
    network_free(network);
    return outcome;
}

TEST(NetworkBuild, NamesEnteredAtTheEndAreThoseEnteredNodeByNode) {
    const std::vector<case_t> cases = {
        {"drawn names only",
         {{'i', "", ""}, {'i', "", ""}, {'n', "", ""}, {'l', "", ""}, {'o', "", ""}},
         true},
        {"plain names brought",
         {{'i', "a", "p"}, {'i', "b", ""}, {'n', "c", "q"}, {'l', "", ""}},
         true},
        {"made-up and short names drawn before the start",
         {{'i', "-5", "-3"}, {'i', "-4", ""}, {'n', "", "-2"}},
         true},
        {"a made-up name a later node draws",
         {{'i', "", ""}, {'i', "+2", ""}, {'n', "", ""}, {'n', "", ""}, {'o', "", ""}},
         false},
        {"a made-up name drawn already", {{'i', "", ""}, {'i', "+0", ""}, {'n', "", ""}}, false},
        {"a short name a later node draws",
         {{'i', "", ""}, {'i', "x", "+2"}, {'n', "", ""}, {'n', "y", ""}},
         false},
        {"a look-up while the names wait", {{'i', "", ""}, {'f', "", ""}, {'i', "", ""}}, false},
    };
    node_advance_name_counters(100, 100); // room for the names before the start
    for (const case_t& test : cases) {
        SCOPED_TRACE(test.title);
        outcome_t at_the_end = same_both_ways([&](int long_start, int short_start, bool defer) {
            return build(test, long_start, short_start, defer);
        });
        EXPECT_EQ(at_the_end.waited, test.waits_to_the_end);
    }
}

TEST(NetworkBuild, NamesWaitOnlyInANewNetworkOneAtATime) {
    network_t* first = network_alloc();
    network_t* second = network_alloc();
    add_input(second, "in");
    EXPECT_EQ(network_defer_names(second), 0);
    EXPECT_EQ(network_defer_names(first), 1);
    network_t* third = network_alloc();
    EXPECT_EQ(network_defer_names(third), 0);
    add_input(first, "a");
    network_free(first); // the waiting ends with the network
    EXPECT_EQ(network_defer_names(third), 1);
    network_enter_deferred_names(third);
    network_free(second);
    network_free(third);
}

// A named output added at once against the same output added with drawn
// names and renamed: an input and an internal node with their own names, a
// name to give the output; "+k" is a made-up long name k places after the
// long-name counter at the start, or the short name of the drawn form k
// places after the short-name counter; 'i' or 'n', the driver.
struct named_case_t {
    const char* title;
    const char* input_short;
    const char* node_long;
    const char* output_name;
    char driver;
};

// Every node's names, the output's driver and place in the output list,
// both tables' entries in sorted order and the name counters.
outcome_t named_output(const named_case_t& test, int long_start, int short_start, bool at_once) {
    network_t* network = network_alloc();
    node_t* input = node_of(nullptr, {});
    input->name = brought_name("in", long_start, true);
    input->short_name = brought_name(test.input_short, short_start, false);
    network_add_primary_input(network, input);
    node_t* node = node_of(nullptr, {input}, {"1"});
    node->name = brought_name(test.node_long, long_start, true);
    network_add_node(network, node);
    node_t* driver = test.driver == 'i' ? input : node;
    char* name = brought_name(test.output_name, long_start, true);
    node_t* output;
    if (at_once) {
        output = network_add_named_primary_output(network, driver, name);
    } else {
        output = network_add_primary_output(network, driver);
        if (driver->type == NODE_PI)
            network_swap_names(network, driver, output);
        network_change_node_name(network, output, util_strsav(name));
    }
    FREE(name);
    outcome_t outcome;
    for (node_t* made : {input, node, output})
        outcome.names.push_back(std::string(made->name) + "/" + made->short_name);
    outcome.names.push_back(output->fanin[0] == driver ? "driven" : "not driven");
    outcome.names.push_back(network_get_po(network, 0) == output ? "listed" : "not listed");
    for (st_table_t* table : {network->name_table, network->short_name_table}) {
        std::vector<std::string> entries = table_order(table);
        std::sort(entries.begin(), entries.end());
        outcome.tables.insert(outcome.tables.end(), entries.begin(), entries.end());
    }
    EXPECT_EQ(invariant_faults(network), "");
    node_name_counters(&outcome.long_counter, &outcome.short_counter);
    network_free(network);
    return outcome;
}

TEST(NetworkBuild, NamedOutputIsTheRenamedOutput) {
    const std::vector<named_case_t> cases = {
        {"an internal driver", "", "n", "out", 'n'},
        {"an input driver", "", "n", "out", 'i'},
        {"the drawn long names taken", "", "+0", "out", 'i'},
        {"the drawn short name taken", "+1", "n", "out", 'n'},
        {"the driver's own long name", "", "n", "n", 'n'},
        {"the long name drawn for an input's output", "", "n", "+0", 'i'},
    };
    node_advance_name_counters(100, 100);
    for (const named_case_t& test : cases) {
        SCOPED_TRACE(test.title);
        same_both_ways([&](int long_start, int short_start, bool at_once) {
            return named_output(test, long_start, short_start, at_once);
        });
    }
}

TEST(NetworkBuild, NewLatchIsTheLatchNetworkCreateLatchMakes) {
    network_t* searched = network_alloc();
    network_t* direct = network_alloc();
    for (network_t* network : {searched, direct}) {
        node_t* in = add_input(network, "in");
        for (int i = 0; i < 3; i++) {
            node_t* input = network_add_fake_primary_output(network, in);
            node_t* output = node_of(("q" + std::to_string(i)).c_str(), {});
            network_add_primary_input(network, output);
            latch_t* latch;
            if (network == searched)
                network_create_latch(network, &latch, input, output);
            else
                latch = network_create_new_latch(network, input, output);
            EXPECT_EQ(latch_from_node(input), latch);
            EXPECT_EQ(latch_from_node(output), latch);
            EXPECT_EQ(latch->latch_input, input);
            EXPECT_EQ(latch->latch_output, output);
            in = output;
        }
        EXPECT_EQ(lsLength(network->latch), 3);
        EXPECT_EQ(invariant_faults(network), "");
    }
    network_free(searched);
    network_free(direct);
}

} // namespace
